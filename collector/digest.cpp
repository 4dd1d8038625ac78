/*
 * Turns bytes into base64 text and back with OpenSSL's block calls, and hex names into the numbers
 * the board's tables are searched by.
 */
#include "collector/digest.h"

#include <openssl/evp.h>

#include <cstdint>

namespace collector {

std::string base64Encode(std::string_view bytes) {
  // Four characters per started three bytes: 4 bytes give 8. The encoder's closing zero falls on
  // the string's own terminator.
  std::string out(4 * ((bytes.size() + 2) / 3), '\0');
  const int n = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data()),
                                reinterpret_cast<const unsigned char*>(bytes.data()), static_cast<int>(bytes.size()));
  out.resize(static_cast<std::size_t>(n));
  return out;
}

std::optional<std::string> base64Decode(std::string_view text) {
  if (text.size() % 4 != 0) return std::nullopt;
  std::string out(text.size() / 4 * 3, '\0');
  const int n = EVP_DecodeBlock(reinterpret_cast<unsigned char*>(out.data()),
                                reinterpret_cast<const unsigned char*>(text.data()), static_cast<int>(text.size()));
  if (n < 0) return std::nullopt;
  // The block decoder counts the padding as zero bytes.
  std::size_t size = static_cast<std::size_t>(n);
  // TQ== decodes to 3 bytes; its two = take that down to 1.
  for (std::size_t i = text.size(); i > 0 && text[i - 1] == '=' && size > 0; --i) --size;
  out.resize(size);
  return out;
}

// Shorter text gives a smaller number, ff being 255.
std::uint64_t hexPrefix64(std::string_view text) {
  std::uint64_t v = 0;
  for (std::size_t i = 0; i < 16 && i < text.size(); ++i) {
    const char c = text[i];
    v = (v << 4) | static_cast<std::uint64_t>(c <= '9' ? c - '0' : c - 'a' + 10);
  }
  return v;
}

}  // namespace collector
