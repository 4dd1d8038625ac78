// The save files' direct codecs against the generic object-graph codec: the
// same bytes for every shape of profile and promotion list, the same values
// or the same error for every damaged file.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "game/common/nrbf/reader.h"
#include "game/promo/promo_codec.h"
#include "game/state/profile_codec.h"
#include "tests/game/state/profile_fixtures.h"

namespace {

PlayerDataSerializeable shapedProfile(int cars, int levels, int environments) {
  PlayerDataSerializeable p = profile_test::everyFieldSet();
  p.CarsList.clear();
  for (int i = 1; i <= cars; ++i)
    p.CarsList.push_back({i, i * 700, i * 50, i % 6, 1.5f * i, -2.0f * i, 0.25f, 1e9f, i % 2 == 0, i % 3 == 0});
  p.StarsList.clear();
  for (int i = 0; i < levels; ++i) p.StarsList.push_back(i % 4 - (i % 7 == 6 ? 9 : 0));
  p.envioronmentList.clear();
  for (int i = 1; i <= environments; ++i) p.envioronmentList.push_back({i, -i, i % 2 == 1});
  return p;
}

// What a decoder made of some bytes: the value, or the error's text.
template <class T>
std::string outcome(const std::function<T(std::string_view)>& decode, std::string_view bytes, T& value) {
  try {
    value = decode(bytes);
    return "read";
  } catch (const nrbf::Error& e) {
    return e.what();
  }
}

TEST(FixedLayoutCodec, ProfilesOfEveryShapeMatchTheGraphCodec) {
  // Counts around the list growth steps (0, 4, 8, 16, ...) and the null runs
  // they leave: none, one, a one-byte count, a four-byte count.
  for (int cars : {0, 1, 3, 4, 5, 8, 9, 300})
    for (int levels : {0, 1, 4, 15, 16, 17, 400, 10000})
      for (int environments : {0, 1, 3, 5}) {
        SCOPED_TRACE(testing::Message() << cars << " cars, " << levels << " levels, " << environments << " envs");
        const PlayerDataSerializeable p = shapedProfile(cars, levels, environments);
        const std::string bytes = encodeProfile(p);
        ASSERT_EQ(bytes, encodeProfileGraph(p));
        EXPECT_EQ(decodeProfile(bytes), p);
        EXPECT_EQ(decodeProfileGraph(bytes), p);
      }
}

TEST(FixedLayoutCodec, PromotionListsOfEveryShapeMatchTheGraphCodec) {
  const std::vector<PromoDataSrialized> cases = {
      {},
      {{{1, "https://store.example/?id=a", false}}},
      // Shared texts are one string object; an empty text is a string too.
      {{{1, "a", true}, {2, "b", false}, {1, "a", false}, {3, "", true}, {4, "", false}, {2, "b", true}}},
      // Non-ASCII links go through the generic reader, with the same result.
      {{{7, "https://store.example/?id=\xc3\xa9t\xc3\xa9", true}, {8, std::string(200, 'x'), false}}},
  };
  for (const PromoDataSrialized& promo : cases) {
    const std::string bytes = encodePromo(promo);
    ASSERT_EQ(bytes, encodePromoGraph(promo));
    EXPECT_EQ(decodePromo(bytes), promo);
  }
  PromoDataSrialized many;
  for (int i = 0; i < 600; ++i) many.PromoListList.push_back({i % 9, "link-" + std::to_string(i % 13), i % 5 == 0});
  const std::string bytes = encodePromo(many);
  ASSERT_EQ(bytes, encodePromoGraph(many));
  EXPECT_EQ(decodePromo(bytes), many);
}

// Every single-byte change of a file reads the same through both readers:
// equal values, or the same error at the same place.
template <class T>
void expectReadersAgreeOnEveryDamage(const std::string& bytes, std::function<T(std::string_view)> direct,
                                     std::function<T(std::string_view)> generic) {
  int accepted = 0;
  for (std::size_t at = 0; at < bytes.size(); ++at) {
    for (unsigned char flip : {0x01, 0x80, 0xFF}) {
      std::string damaged = bytes;
      damaged[at] = static_cast<char>(damaged[at] ^ flip);
      T a{}, b{};
      const std::string ra = outcome(direct, damaged, a), rb = outcome(generic, damaged, b);
      ASSERT_EQ(ra, rb) << "byte " << at << " ^ " << int(flip);
      if (ra == "read") {
        ASSERT_EQ(a, b) << "byte " << at << " ^ " << int(flip);
        ++accepted;
      }
    }
  }
  EXPECT_GT(accepted, 0);  // value bytes change values without breaking the file
}

TEST(FixedLayoutCodec, DamagedFilesReadAlikeThroughBothReaders) {
  expectReadersAgreeOnEveryDamage<PlayerDataSerializeable>(encodeProfile(shapedProfile(5, 15, 3)), decodeProfile,
                                                           decodeProfileGraph);
  expectReadersAgreeOnEveryDamage<PromoDataSrialized>(
      encodePromo({{{1, "a", true}, {2, "bb", false}, {1, "a", false}}}), decodePromo, decodePromoGraph);
}

TEST(FixedLayoutCodec, TruncatedAndExtendedFilesReadAlike) {
  const std::string bytes = encodeProfile(shapedProfile(9, 17, 3));
  for (std::size_t n = 0; n <= bytes.size() + 1; ++n) {
    std::string cut = n <= bytes.size() ? bytes.substr(0, n) : bytes + '\x0b';
    PlayerDataSerializeable a, b;
    ASSERT_EQ(outcome<PlayerDataSerializeable>(decodeProfile, cut, a),
              outcome<PlayerDataSerializeable>(decodeProfileGraph, cut, b))
        << n << " bytes";
  }
}

}  // namespace
