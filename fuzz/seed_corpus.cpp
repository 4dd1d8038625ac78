// Writes the fuzzer's seed corpus with our own writer: profiles and
// promotion files of several shapes. Usage: nrbf_seed_corpus DIR
#include <fstream>
#include <iostream>
#include <string>

#include "game/promo/promo_codec.h"
#include "game/state/profile_codec.h"

namespace {

// Builds the same profile for the same counts. A count of 0 leaves that list empty.
PlayerDataSerializeable profile(int vehicles, int levels, int environments) {
  PlayerDataSerializeable p;
  p.PlayerGold = 100;
  p.PlayerCash = 100;
  // Numbering starts at 1. The first entry gets 1000 * 0 = 0 and a false i > 1, while entry 5 has
  // 5 % 6 == 5 and so a true last flag.
  for (int i = 1; i <= vehicles; ++i)
    p.CarsList.push_back({i, 1000 * (i - 1), 1500, i % 6, 120.5f, 22, 55.25f, 40, i > 1, i % 6 == 5});
  for (int i = 0; i < levels; ++i) p.StarsList.push_back(i % 4);
  for (int i = 1; i <= environments; ++i) p.envioronmentList.push_back({i, 1500 * (i - 1), i > 1});
  return p;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: nrbf_seed_corpus DIR\n";
    return 2;
  }
  const std::string dir = argv[1];
  // Binary mode keeps the encoded bytes free of newline translation. DIR must exist already, since
  // opening a stream creates no directory.
  auto put = [&](const std::string& name, const std::string& bytes) {
    std::ofstream(dir + "/" + name, std::ios::binary) << bytes;
  };
  put("profile-typical", encodeProfile(profile(5, 15, 3)));
  put("profile-empty", encodeProfile(profile(0, 0, 0)));
  put("profile-one-each", encodeProfile(profile(1, 1, 1)));
  put("profile-large", encodeProfile(profile(40, 400, 3)));
  put("promo-empty", encodePromo({}));
  // Repeats an id and a string and includes a two-byte UTF-8 character.
  put("promo-shared", encodePromo({{{1, "https://store.example/?id=a", false},
                                    {2, "https://store.example/?id=caf\xC3\xA9", true},
                                    {1, "https://store.example/?id=a", true}}}));
  return 0;
}
