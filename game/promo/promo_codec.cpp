#include "game/promo/promo_codec.h"

#include <stdexcept>

#include "game/common/nrbf/mapping.h"
#include "game/common/nrbf/reader.h"
#include "game/common/nrbf/writer.h"
#include "game/state/profile_codec.h"

using nrbf::PrimitiveType;
using nrbf::TypeRef;
using nrbf::Value;

namespace {

// The promotion classes live in the same code library as the profile's.
std::string library() { return std::string(kProfileLibrary); }

TypeRef entryType() { return TypeRef::userClass("PromoDataSerializeableScript", library()); }
TypeRef entryArrayType() { return TypeRef::userClass("PromoDataSerializeableScript[]", library()); }

nrbf::Schema::Members rootMembers() {
  return {{"PromoListList", TypeRef::systemClass(nrbf::listTypeName("PromoDataSerializeableScript", library()))}};
}

nrbf::Schema::Members entryMembers() {
  return {{"Id", TypeRef::of(PrimitiveType::Int32)},
          {"gameLink", TypeRef::string()},
          {"isPromoClicked", TypeRef::of(PrimitiveType::Boolean)}};
}

struct Classes {
  nrbf::ClassInfo root = nrbf::userClass("PromoDataSrialized", library(), rootMembers());
  nrbf::ClassInfo entry = nrbf::userClass("PromoDataSerializeableScript", library(), entryMembers());
  nrbf::ClassInfo list = nrbf::listClass("PromoDataSerializeableScript", library(), entryArrayType());
  TypeRef element = entryType();
};

const Classes& classes() {
  static const Classes c;
  return c;
}

nrbf::Schema makeSchema() {
  nrbf::Schema s;
  s.addClass("PromoDataSrialized", rootMembers());
  s.addClass("PromoDataSerializeableScript", entryMembers());
  s.addList("PromoDataSerializeableScript", entryArrayType());
  const Classes& c = classes();
  for (const nrbf::ClassInfo* info : {&c.root, &c.entry, &c.list}) s.addWritten(*info);
  return s;
}

}  // namespace

const nrbf::Schema& promoSchema() {
  static const nrbf::Schema schema = makeSchema();
  return schema;
}

std::string encodePromo(const PromoDataSrialized& promo) {
  const Classes& c = classes();
  nrbf::GraphBuilder b;
  std::vector<Value> entries;
  entries.reserve(promo.PromoListList.size());
  for (const auto& e : promo.PromoListList) {
    entries.push_back(Value::object(
        b.addClass(&c.entry, {Value::int32(e.Id), b.string(e.gameLink), Value::boolean(e.isPromoClicked)})));
  }
  Value list = b.list(&c.list, c.element, std::move(entries));
  return nrbf::write(b.take(b.addClass(&c.root, {list})));
}

PromoDataSrialized decodePromo(std::string_view bytes) {
  const nrbf::Graph g = nrbf::read(bytes, promoSchema());
  const nrbf::ClassReader r(g, Value::object(g.root), "PromoDataSrialized", "PromoDataSrialized");
  PromoDataSrialized promo;
  auto entries = r.list("PromoListList", classes().element);
  promo.PromoListList.reserve(entries.size());
  for (std::size_t i = 0; i < entries.size(); ++i) {
    const nrbf::ClassReader er(g, entries[i], "PromoDataSerializeableScript",
                               "PromoDataSrialized.PromoListList", i);
    auto& e = promo.PromoListList.emplace_back();
    er.get("Id", e.Id);
    er.get("gameLink", e.gameLink);
    er.get("isPromoClicked", e.isPromoClicked);
  }
  return promo;
}

PromoFile::PromoFile(kv::Log& log) : file_(log, "Promodata.Gd") {}

PromoLoad PromoFile::load(const std::string& path) {
  PromoLoad result;
  nrbf::FileLoad f = file_.load(path, [&](std::string_view bytes) { result.promo = decodePromo(bytes); });
  result.status = f.status;
  if (f.status != nrbf::LoadStatus::Loaded) result.promo = PromoDataSrialized{};
  result.error = std::move(f.error);
  result.keptAs = std::move(f.keptAs);
  return result;
}

kv::FileResult PromoFile::save(const std::string& path, const PromoDataSrialized& promo) {
  const std::string bytes = encodePromo(promo);
  return file_.save(path, bytes, [](std::string_view written) {
    if (encodePromo(decodePromo(written)) != written)
      throw std::runtime_error("the promotion data reads back with different values");
  });
}
