#pragma once
// Byte-level helpers for the record layouts our own classes always take.
// A fixed-shape codec writes its records straight into the output with
// ByteSink and reads them back with ByteCursor, which never throws: any byte
// that is not where the layout puts it makes the cursor fail, and the caller
// then hands the file to the generic reader, which accepts every layout and
// reports what is wrong.
#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "game/common/nrbf/graph.h"
#include "game/common/nrbf/records.h"

namespace nrbf {

static_assert(std::endian::native == std::endian::little);

class ByteSink {
 public:
  explicit ByteSink(std::string& out) : out_(out) {}

  void record(RecordType t) { out_.push_back(static_cast<char>(t)); }
  void u8(std::uint8_t v) { out_.push_back(static_cast<char>(v)); }
  void i32(std::int32_t v) {
    char b[4];
    std::memcpy(b, &v, 4);
    out_.append(b, 4);
  }
  void single(float v) { i32(std::bit_cast<std::int32_t>(v)); }
  void boolean(bool v) { u8(v ? 1 : 0); }
  // A length-prefixed string: 7-bit groups of the byte count, low group first.
  void string(std::string_view s) {
    auto n = static_cast<std::uint32_t>(s.size());
    while (n >= 0x80) {
      out_.push_back(static_cast<char>((n & 0x7F) | 0x80));
      n >>= 7;
    }
    out_.push_back(static_cast<char>(n));
    out_.append(s);
  }
  void bytes(std::string_view b) { out_.append(b); }
  // Int32 values as one copy of their little-endian bytes.
  void int32s(const std::int32_t* v, std::size_t n) {
    if (n == 0) return;  // an empty vector's data() may be null
    out_.append(reinterpret_cast<const char*>(v), n * sizeof(std::int32_t));
  }
  void zeros(std::size_t n) { out_.append(n, '\0'); }
  // The unused slots of a reference array, as the formatter writes a run of
  // nulls: one on its own, up to 255 with a one-byte count, more with four.
  void nullRun(std::size_t run) {
    if (run == 0) return;
    if (run == 1) {
      record(RecordType::ObjectNull);
    } else if (run < 256) {
      record(RecordType::ObjectNullMultiple256);
      u8(static_cast<std::uint8_t>(run));
    } else {
      record(RecordType::ObjectNullMultiple);
      i32(static_cast<std::int32_t>(run));
    }
  }
  std::string& out() { return out_; }

 private:
  std::string& out_;
};

class ByteCursor {
 public:
  explicit ByteCursor(std::string_view in) : in_(in) {}

  bool ok() const { return ok_; }
  bool atEnd() const { return ok_ && pos_ == in_.size(); }
  std::size_t left() const { return in_.size() - pos_; }

  // The next bytes must be exactly these.
  void expect(std::string_view b) {
    if (!ok_ || left() < b.size() || in_.compare(pos_, b.size(), b) != 0) return failNow();
    pos_ += b.size();
  }
  void expectRecord(RecordType t) { expectU8(static_cast<std::uint8_t>(t)); }
  void expectU8(std::uint8_t v) {
    if (!ok_ || left() < 1 || static_cast<std::uint8_t>(in_[pos_]) != v) return failNow();
    ++pos_;
  }
  void expectI32(std::int32_t v) {
    if (i32() != v) failNow();
  }
  std::int32_t i32() {
    if (!ok_ || left() < 4) return failNow(), 0;
    std::int32_t v;
    std::memcpy(&v, in_.data() + pos_, 4);
    pos_ += 4;
    return v;
  }
  float single() { return std::bit_cast<float>(i32()); }
  bool boolean() {
    if (!ok_ || left() < 1) return failNow(), false;
    return in_[pos_++] != 0;
  }
  // A length-prefixed string of plain ASCII (anything else is left to the
  // generic reader, which checks UTF-8 strictly).
  std::string_view asciiString(std::size_t maxBytes) {
    std::uint32_t n = 0;
    for (int shift = 0;; shift += 7) {
      if (!ok_ || left() < 1 || shift > 28) return failNow(), std::string_view{};
      auto b = static_cast<std::uint8_t>(in_[pos_++]);
      n |= static_cast<std::uint32_t>(b & 0x7F) << shift;
      if (!(b & 0x80)) break;
    }
    if (n > maxBytes || n > left()) return failNow(), std::string_view{};
    std::string_view s = in_.substr(pos_, n);
    for (char c : s)
      if (static_cast<unsigned char>(c) >= 0x80) return failNow(), std::string_view{};
    pos_ += n;
    return s;
  }
  // n Int32 values copied out in one go.
  void int32s(std::int32_t* out, std::size_t n) {
    if (!ok_ || left() / 4 < n) return failNow();
    if (n == 0) return;  // an empty vector's data() may be null
    std::memcpy(out, in_.data() + pos_, n * 4);
    pos_ += n * 4;
  }
  // n bytes nobody reads (the spare capacity of a primitive array).
  void skip(std::size_t n) {
    if (!ok_ || left() < n) return failNow();
    pos_ += n;
  }
  // That many null slots of a reference array, however the writer put them:
  // single ObjectNull records or runs of either null-run record, in any mix
  // (a run of 0, or longer than the slots left, is no file of ours).
  void nullSlots(std::size_t slots) {
    while (slots > 0 && ok_) {
      if (left() < 1) return failNow();
      const auto t = static_cast<RecordType>(in_[pos_++]);
      std::size_t run = 0;
      if (t == RecordType::ObjectNull) run = 1;
      else if (t == RecordType::ObjectNullMultiple256 && left() >= 1) run = static_cast<std::uint8_t>(in_[pos_++]);
      else if (t == RecordType::ObjectNullMultiple) run = static_cast<std::size_t>(std::max(i32(), 0));
      if (run == 0 || run > slots) return failNow();
      slots -= run;
    }
  }
  void fail() { failNow(); }

 private:
  void failNow() { ok_ = false; }

  std::string_view in_;
  std::size_t pos_ = 0;
  bool ok_ = true;
};

// The part of a typed class record after its object id, as the generic
// writer lays it out: name, member names, member types and their extra
// information, and the library for a user class. Every Class-typed member and
// the class itself are in the library with libraryId.
inline void classMetadata(ByteSink& s, const ClassInfo& info, std::int32_t libraryId) {
  s.string(info.name);
  s.i32(static_cast<std::int32_t>(info.memberNames.size()));
  for (const auto& n : info.memberNames) s.string(n);
  for (const auto& t : info.memberTypes) s.u8(static_cast<std::uint8_t>(t.binaryType));
  for (const auto& t : info.memberTypes) {
    switch (t.binaryType) {
      case BinaryType::Primitive:
      case BinaryType::PrimitiveArray: s.u8(static_cast<std::uint8_t>(t.primitive)); break;
      case BinaryType::SystemClass: s.string(t.className); break;
      case BinaryType::Class:
        s.string(t.className);
        s.i32(libraryId);
        break;
      default: break;
    }
  }
  if (!info.library.empty()) s.i32(libraryId);
}

// The serialization header of a graph whose root has id 1.
inline void header(ByteSink& s) {
  s.record(RecordType::SerializationHeader);
  s.i32(1);
  s.i32(-1);
  s.i32(1);
  s.i32(0);
}

}  // namespace nrbf
