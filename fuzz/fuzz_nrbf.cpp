// Fuzzes the object-graph reader and the two file mappings. Besides crashes
// and sanitizer reports it checks these properties:
//  - any graph the reader accepts, the writer writes, and that reads back and
//    writes to the same bytes again;
//  - a profile or promotion file that decodes re-encodes to bytes that decode
//    and encode to themselves;
//  - the direct codecs and the generic graph codecs agree: the same values or
//    the same error for the input, the same bytes for what was read.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "fuzz/fuzz_target.h"
#include "game/common/nrbf/reader.h"
#include "game/common/nrbf/writer.h"
#include "game/promo/promo_codec.h"
#include "game/state/profile_codec.h"

namespace {

const nrbf::Schema& bothSchemas() {
  static const nrbf::Schema schema = [] {
    nrbf::Schema s = profileSchema();
    s.merge(promoSchema());
    return s;
  }();
  return schema;
}

using fuzz::require;

PlayerDataSerializeable profile(int vehicles, int levels, int environments) {
  PlayerDataSerializeable p;
  p.PlayerGold = 100;
  p.PlayerCash = 100;
  for (int i = 1; i <= vehicles; ++i)
    p.CarsList.push_back({i, 1000 * (i - 1), 1500, i % 6, 120.5f, 22, 55.25f, 40, i > 1, i % 6 == 5});
  for (int i = 0; i < levels; ++i) p.StarsList.push_back(i % 4);
  for (int i = 1; i <= environments; ++i) p.envioronmentList.push_back({i, 1500 * (i - 1), i > 1});
  return p;
}

template <class Decode, class Encode>
void mappingRoundTrip(std::string_view bytes, Decode decode, Encode encode) {
  std::string once;
  try {
    once = encode(decode(bytes));
  } catch (const nrbf::Error&) {
    return;
  }
  require(encode(decode(once)) == once);
}

template <class T, class Direct, class Generic, class Encode, class EncodeGraph>
void codecsAgree(std::string_view bytes, Direct direct, Generic generic, Encode encode, EncodeGraph encodeGraph) {
  T a{}, b{};
  std::string ea, eb;
  try {
    a = direct(bytes);
  } catch (const nrbf::Error& e) {
    ea = e.what();
  }
  try {
    b = generic(bytes);
  } catch (const nrbf::Error& e) {
    eb = e.what();
  }
  require(ea == eb);
  // Compared as bytes, so that a NaN read alike counts as alike.
  if (ea.empty()) require(encodeGraph(a) == encodeGraph(b) && encode(a) == encodeGraph(a));
}

}  // namespace

// Profiles and promotion files of several shapes.
std::vector<fuzz::Seed> fuzz::seeds() {
  return {{"profile-typical", encodeProfile(profile(5, 15, 3))},
          {"profile-empty", encodeProfile(profile(0, 0, 0))},
          {"profile-one-each", encodeProfile(profile(1, 1, 1))},
          {"profile-large", encodeProfile(profile(40, 400, 3))},
          {"promo-empty", encodePromo({})},
          {"promo-shared", encodePromo({{{1, "https://store.example/?id=a", false},
                                         {2, "https://store.example/?id=caf\xC3\xA9", true},
                                         {1, "https://store.example/?id=a", true}}})}};
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  nrbf::Graph graph;
  bool accepted = true;
  try {
    graph = nrbf::read(bytes, bothSchemas());
  } catch (const nrbf::Error&) {
    accepted = false;
  }
  if (accepted) {
    // The rewrite may hold what was inline or in short runs in more records.
    nrbf::Limits roomy;
    roomy.minSlots = std::size_t{1} << 22;
    const std::string written = nrbf::write(graph);
    require(nrbf::write(nrbf::read(written, bothSchemas(), roomy)) == written);
  }
  mappingRoundTrip(bytes, decodeProfile, encodeProfile);
  mappingRoundTrip(bytes, decodePromo, encodePromo);
  codecsAgree<PlayerDataSerializeable>(bytes, decodeProfile, decodeProfileGraph, encodeProfile, encodeProfileGraph);
  codecsAgree<PromoDataSrialized>(bytes, decodePromo, decodePromoGraph, encodePromo, encodePromoGraph);
  return 0;
}
