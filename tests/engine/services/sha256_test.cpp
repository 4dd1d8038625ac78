/*
 * Checks sha256Hex against known digests, and isSha256Hex against texts that are wrong in length,
 * case or alphabet.
 */
#include "engine/services/sha256.h"

#include <gtest/gtest.h>

namespace kv {
namespace {

TEST(Sha256, KnownDigestsAndTheirSpelling) {
  EXPECT_EQ(sha256Hex(""), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
  EXPECT_EQ(sha256Hex("abc"), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
  EXPECT_EQ(sha256Hex(std::string("a\0b", 3)), sha256Hex(std::string("a\0b", 3)));
  // The digest must cover the bytes after the nul, not stop there as a C string would.
  EXPECT_NE(sha256Hex(std::string("a\0b", 3)), sha256Hex("a"));

  // 'g' follows 'f' and '/' precedes '0' in ASCII, so both probe the edges of the accepted ranges.
  struct Case {
    std::string text;
    bool ok;
  } cases[] = {{sha256Hex("abc"), true},
               {std::string(64, 'f'), true},
               {std::string(63, 'a'), false},
               {std::string(65, 'a'), false},
               {std::string(64, 'A'), false},
               {std::string(63, 'a') + "g", false},
               {std::string(63, 'a') + "/", false},
               {"", false}};
  for (const Case& c : cases) EXPECT_EQ(isSha256Hex(c.text), c.ok) << c.text;
}

}  // namespace
}  // namespace kv
