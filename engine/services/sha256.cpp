/*
 * Hashes bytes through OpenSSL's one-shot digest and spells the result in lowercase hex, with
 * matching checks for such text.
 */
#include "engine/services/sha256.h"

#include <openssl/evp.h>

#include <stdexcept>

namespace kv {

std::string sha256Hex(std::string_view bytes) {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  if (EVP_Digest(bytes.data(), bytes.size(), digest, &length, EVP_sha256(), nullptr) != 1 || length != 32)
    throw std::runtime_error("SHA-256 cannot be computed");
  static constexpr char kHex[] = "0123456789abcdef";
  std::string out(2 * length, '0');
  for (unsigned int i = 0; i < length; ++i) {
    // High half first: byte 0xa7 becomes "a7".
    out[2 * i] = kHex[digest[i] >> 4];
    out[2 * i + 1] = kHex[digest[i] & 15];
  }
  return out;
}

bool isLowerHex(std::string_view text, std::size_t length) {
  // The length is exact, so empty text passes only for length 0; uppercase digits fail below.
  if (text.size() != length) return false;
  for (char c : text)
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
  return true;
}

bool isSha256Hex(std::string_view text) { return isLowerHex(text, 64); }

}  // namespace kv
