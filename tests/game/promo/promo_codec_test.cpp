// Promodata.Gd: content round trip, shared strings, damaged bytes, the file.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "game/common/nrbf/reader.h"
#include "game/common/nrbf/writer.h"
#include "game/promo/promo_codec.h"
#include "tests/support/test_world.h"

namespace {

// The first and third entries are equal, so their link is the one text that two entries share. The
// second link holds UTF-8 characters of two, three and four bytes, and the fourth link is empty.
PromoDataSrialized sample() {
  const std::string store = "https://store.example/apps/details?id=com.example.";
  return {{{1, store + "ramp", false},
           {2, store + "caf\xC3\xA9-\xE6\x97\xA5\xE6\x9C\xAC-\xF0\x9F\x9A\x97", true},
           {1, store + "ramp", false},  // the same game twice
           {3, "", false}}};
}

// Moves on by one character after each match, so overlapping matches count too: "aa" is found
// twice in "aaa".
std::size_t occurrences(const std::string& hay, const std::string& needle) {
  std::size_t n = 0;
  for (auto at = hay.find(needle); at != std::string::npos; at = hay.find(needle, at + 1)) ++n;
  return n;
}

TEST(PromoCodec, RoundTripsEntriesAndWritesASharedTextOnce) {
  const PromoDataSrialized p = sample();
  const std::string bytes = encodePromo(p);
  EXPECT_EQ(decodePromo(bytes), p);
  // Two entries hold this link but the bytes hold it once, so the later entry has to get its text
  // from the earlier one when read back.
  EXPECT_EQ(occurrences(bytes, "com.example.ramp"), 1u);
  EXPECT_EQ(decodePromo(encodePromo({})), PromoDataSrialized{});
  // Tries each proper prefix, from no bytes up to one byte short. An exception of another type
  // than nrbf::Error fails as well.
  for (std::size_t n = 0; n < bytes.size(); ++n)
    EXPECT_THROW(decodePromo(std::string_view(bytes).substr(0, n)), nrbf::Error) << "length " << n;
}

TEST(PromoCodec, NullLinkReadsAsEmptyAndWrongTypesNameTheField) {
  nrbf::Graph g = nrbf::read(encodePromo(sample()), promoSchema());
  std::vector<std::uint32_t> entries;
  // The kind is tested first because classInfo is only looked at for class objects. The positions
  // are taken to follow list order, so entries[1] is PromoListList[1] in the message below.
  for (std::uint32_t i = 0; i < g.objects.size(); ++i)
    if (g.objects[i].kind == nrbf::Object::Kind::Class && g.objects[i].classInfo->name == "PromoDataSerializeableScript")
      entries.push_back(i);
  ASSERT_EQ(entries.size(), 4u);
  g.objects[entries[0]].values[1] = nrbf::Value::null();
  EXPECT_EQ(decodePromo(nrbf::write(g)).PromoListList[0].gameLink, "");

  g.objects[entries[1]].values[1] = nrbf::Value::int32(5);
  // The class description is copied before the type of its second member, gameLink, is changed, so
  // an entry that shares the old description still declares a string.
  nrbf::ClassInfo edited = *g.objects[entries[1]].classInfo;
  edited.memberTypes[1] = nrbf::TypeRef::object();
  g.objects[entries[1]].classInfo = g.addClass(std::move(edited));
  try {
    decodePromo(nrbf::write(g));
    ADD_FAILURE() << "accepted";
  } catch (const nrbf::Error& e) {
    EXPECT_NE(std::string(e.what()).find("PromoDataSrialized.PromoListList[1].gameLink: expected a string, found Int32"),
              std::string::npos)
        << e.what();
  }
}

TEST(PromoFile, KeepsUnreadableFilesAsideAndSavesAtomically) {
  kv::test::TempDir dir;
  kv::Log log;
  log.setStderr(false);
  kv::LogCapture lines(log);
  PromoFile file(log);
  const std::string path = dir.file("Promodata.Gd");
  EXPECT_EQ(file.load(path).status, PromoLoad::Status::Missing);

  ASSERT_TRUE(file.save(path, sample()));
  PromoLoad loaded = file.load(path);
  EXPECT_EQ(loaded.status, PromoLoad::Status::Loaded);
  EXPECT_EQ(loaded.promo, sample());

  // The length is given because a plain C string would end at the leading zero byte. The temporary
  // stream closes at the end of this statement, so the bytes are in the file before load runs.
  std::ofstream(path, std::ios::binary | std::ios::trunc) << std::string("\x00\x01\x02", 3);
  PromoLoad bad = file.load(path);
  EXPECT_EQ(bad.status, PromoLoad::Status::Unreadable);
  EXPECT_TRUE(bad.promo.PromoListList.empty());
  EXPECT_EQ(bad.keptAs.rfind(path + ".unreadable-", 0), 0u);
  EXPECT_TRUE(std::filesystem::exists(bad.keptAs));
  // The file was moved, not copied, so a later save to this path cannot overwrite the kept bytes.
  EXPECT_FALSE(std::filesystem::exists(path));
  EXPECT_TRUE(lines.contains("Promodata.Gd: cannot read"));
}

}  // namespace
