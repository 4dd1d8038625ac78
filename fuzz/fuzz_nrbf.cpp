// Fuzzes the object-graph reader and the two file mappings. Besides crashes
// and sanitizer reports it checks two properties:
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

void require(bool ok) {
  if (!ok) std::abort();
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
