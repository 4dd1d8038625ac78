/*
 * Builds binary record streams byte by byte in memory. The append methods write to one string in
 * call order and return the builder, so a whole stream reads as a single chain. Numbers go in
 * little-endian, and nothing checks that the records fit together, so a test can also build broken
 * streams.
 */
#pragma once
// Hand-made record streams for the object-graph reader's tests.
#include <bit>
#include <cstdint>
#include <string>
#include <stdexcept>
#include <string_view>

#include "game/common/nrbf/records.h"

namespace nrbf::test {

class Bytes {
 public:
  Bytes& u8(std::uint8_t v) {
    s_.push_back(static_cast<char>(v));
    return *this;
  }
  Bytes& rec(RecordType t) { return u8(static_cast<std::uint8_t>(t)); }
  Bytes& i32(std::int32_t v) {
    // The cast to unsigned makes the shift bring in zeros; -1 comes out as four FF bytes.
    for (int i = 0; i < 4; ++i) u8(static_cast<std::uint8_t>(static_cast<std::uint32_t>(v) >> (8 * i)));
    return *this;
  }
  Bytes& f32(float f) { return i32(std::bit_cast<std::int32_t>(f)); }
  Bytes& f64(double d) {
    auto b = std::bit_cast<std::uint64_t>(d);
    for (int i = 0; i < 8; ++i) u8(static_cast<std::uint8_t>(b >> (8 * i)));
    return *this;
  }
  // The length goes first, seven bits a byte, low bits first, with the top bit set while more
  // follow: 300 becomes AC 02, and empty text is a single 00.
  Bytes& str(std::string_view text) {
    auto n = static_cast<std::uint32_t>(text.size());
    while (n >= 0x80) {
      u8(static_cast<std::uint8_t>((n & 0x7F) | 0x80));
      n >>= 7;
    }
    u8(static_cast<std::uint8_t>(n));
    return raw(text);
  }
  Bytes& raw(std::string_view bytes) {
    s_.append(bytes);
    return *this;
  }
  Bytes& header(std::int32_t root = 1) { return rec(RecordType::SerializationHeader).i32(root).i32(-1).i32(1).i32(0); }
  Bytes& library(std::int32_t id, std::string_view name) { return rec(RecordType::BinaryLibrary).i32(id).str(name); }
  Bytes& end() { return rec(RecordType::MessageEnd); }
  // A system class record with one typed member: the usual small object of these tests.
  Bytes& oneMember(std::int32_t id, std::string_view name, std::string_view member, BinaryType type,
                   std::uint8_t primitive = 0) {
    rec(RecordType::SystemClassWithMembersAndTypes).i32(id).str(name).i32(1).str(member);
    u8(static_cast<std::uint8_t>(type));
    // Only these two types get a further byte; the member's value is left for the caller to
    // append.
    if (type == BinaryType::Primitive || type == BinaryType::PrimitiveArray) u8(primitive);
    return *this;
  }

  const std::string& bytes() const { return s_; }
  operator std::string() const { return s_; }

 private:
  std::string s_;
};

// Offset of the first occurrence of needle; fails the test if there is none.
inline std::size_t offsetOf(const std::string& hay, const std::string& needle, std::size_t from = 0) {
  auto at = hay.find(needle, from);
  if (at == std::string::npos) throw std::logic_error("pattern not found in the test bytes");
  return at;
}

inline std::string le32(std::int32_t v) { return Bytes().i32(v).bytes(); }

}  // namespace nrbf::test
