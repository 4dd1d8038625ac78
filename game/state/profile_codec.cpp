#include "game/state/profile_codec.h"


#include "game/common/nrbf/mapping.h"
#include "game/common/nrbf/reader.h"
#include "game/common/nrbf/writer.h"

using nrbf::PrimitiveType;
using nrbf::TypeRef;
using nrbf::Value;

namespace {

std::string library() { return std::string(kProfileLibrary); }

TypeRef int32Type() { return TypeRef::of(PrimitiveType::Int32); }
TypeRef boolType() { return TypeRef::of(PrimitiveType::Boolean); }
TypeRef singleType() { return TypeRef::of(PrimitiveType::Single); }
TypeRef carType() { return TypeRef::userClass("PlayerCar", library()); }
TypeRef environmentType() { return TypeRef::userClass("PlayerEnvironment", library()); }
TypeRef carListType() { return TypeRef::systemClass(nrbf::listTypeName("PlayerCar", library())); }
TypeRef starListType() { return TypeRef::systemClass(nrbf::listTypeName("System.Int32", nrbf::kCoreLibrary)); }
TypeRef environmentListType() { return TypeRef::systemClass(nrbf::listTypeName("PlayerEnvironment", library())); }

using Members = nrbf::Schema::Members;

// Member lists in declaration order: the order the file stores them in.
Members profileMembers() {
  return {{"PlayerGold", int32Type()},
          {"PlayerCash", int32Type()},
          {"Rank", int32Type()},
          {"xpoints", int32Type()},
          {"CarsList", carListType()},
          {"StarsList", starListType()},
          {"envioronmentList", environmentListType()},
          {"CurrentSelectedVehicle", int32Type()},
          {"CurrentMode", int32Type()},
          {"CurrentEnvironment", int32Type()},
          {"SelectedControl", int32Type()},
          {"isSoundOn", boolType()},
          {"isPromoClicked", boolType()},
          {"currentSelectLevel", int32Type()},
          {"isRateUSDone", boolType()},
          {"isNotFirstTime", boolType()},
          {"isRemoveAds", boolType()},
          {"LastUnlockedLevel", int32Type()},
          {"LastUnlockedRaceModeLevel", int32Type()},
          {"currentSelectRaceModeLevel", int32Type()},
          {"BestTime", singleType()}};
}

Members carMembers() {
  return {{"ID", int32Type()},           {"UnlockPrice", int32Type()},  {"UpgradePrice", int32Type()},
          {"UpgradeLevel", int32Type()}, {"Speed", singleType()},       {"Acceleration", singleType()},
          {"Control", singleType()},     {"N2O", singleType()},         {"isLocked", boolType()},
          {"isFullyUpgraded", boolType()}};
}

Members environmentMembers() {
  return {{"ID", int32Type()}, {"UnlockPrice", int32Type()}, {"isLocked", boolType()}};
}

// The class records our writer uses; built once, never changed.
struct Classes {
  nrbf::ClassInfo profile = nrbf::userClass("PlayerDataSerializeable", library(), profileMembers());
  nrbf::ClassInfo car = nrbf::userClass("PlayerCar", library(), carMembers());
  nrbf::ClassInfo environment = nrbf::userClass("PlayerEnvironment", library(), environmentMembers());
  nrbf::ClassInfo carList = nrbf::listClass("PlayerCar", library(), TypeRef::userClass("PlayerCar[]", library()));
  nrbf::ClassInfo starList =
      nrbf::listClass("System.Int32", nrbf::kCoreLibrary, TypeRef::primitiveArray(PrimitiveType::Int32));
  nrbf::ClassInfo environmentList =
      nrbf::listClass("PlayerEnvironment", library(), TypeRef::userClass("PlayerEnvironment[]", library()));
  TypeRef carElement = carType();
  TypeRef environmentElement = environmentType();
};

const Classes& classes() {
  static const Classes c;
  return c;
}

nrbf::Schema makeSchema() {
  nrbf::Schema s;
  s.addClass("PlayerDataSerializeable", profileMembers());
  s.addClass("PlayerCar", carMembers());
  s.addClass("PlayerEnvironment", environmentMembers());
  s.addList("PlayerCar", TypeRef::userClass("PlayerCar[]", library()));
  s.addList("System.Int32", TypeRef::primitiveArray(PrimitiveType::Int32));
  s.addList("PlayerEnvironment", TypeRef::userClass("PlayerEnvironment[]", library()));
  const Classes& c = classes();
  for (const nrbf::ClassInfo* info : {&c.profile, &c.car, &c.environment, &c.carList, &c.starList, &c.environmentList})
    s.addWritten(*info);
  return s;
}

}  // namespace

const nrbf::Schema& profileSchema() {
  static const nrbf::Schema schema = makeSchema();
  return schema;
}

std::string encodeProfile(const PlayerDataSerializeable& p) {
  const Classes& c = classes();
  nrbf::GraphBuilder b;
  std::vector<Value> cars;
  cars.reserve(p.CarsList.size());
  for (const PlayerCar& car : p.CarsList) {
    cars.push_back(Value::object(b.addClass(
        &c.car, {Value::int32(car.ID), Value::int32(car.UnlockPrice), Value::int32(car.UpgradePrice),
                Value::int32(car.UpgradeLevel), Value::single(car.Speed), Value::single(car.Acceleration),
                Value::single(car.Control), Value::single(car.N2O), Value::boolean(car.isLocked),
                Value::boolean(car.isFullyUpgraded)})));
  }
  std::vector<Value> stars;
  stars.reserve(p.StarsList.size());
  for (std::int32_t s : p.StarsList) stars.push_back(Value::int32(s));
  std::vector<Value> environments;
  environments.reserve(p.envioronmentList.size());
  for (const PlayerEnvironment& e : p.envioronmentList) {
    environments.push_back(Value::object(
        b.addClass(&c.environment, {Value::int32(e.ID), Value::int32(e.UnlockPrice), Value::boolean(e.isLocked)})));
  }
  Value carList = b.list(&c.carList, c.carElement, std::move(cars));
  Value starList = b.list(&c.starList, int32Type(), std::move(stars));
  Value environmentList = b.list(&c.environmentList, c.environmentElement, std::move(environments));
  std::uint32_t root = b.addClass(
      &c.profile,
      {Value::int32(p.PlayerGold), Value::int32(p.PlayerCash), Value::int32(p.Rank), Value::int32(p.xpoints), carList,
       starList, environmentList, Value::int32(p.CurrentSelectedVehicle), Value::int32(p.CurrentMode),
       Value::int32(p.CurrentEnvironment), Value::int32(p.SelectedControl), Value::boolean(p.isSoundOn),
       Value::boolean(p.isPromoClicked), Value::int32(p.currentSelectLevel), Value::boolean(p.isRateUSDone),
       Value::boolean(p.isNotFirstTime), Value::boolean(p.isRemoveAds), Value::int32(p.LastUnlockedLevel),
       Value::int32(p.LastUnlockedRaceModeLevel), Value::int32(p.currentSelectRaceModeLevel),
       Value::single(p.BestTime)});
  return nrbf::write(b.take(root));
}

PlayerDataSerializeable decodeProfile(std::string_view bytes) {
  const nrbf::Graph g = nrbf::read(bytes, profileSchema());
  const nrbf::ClassReader r(g, Value::object(g.root), "PlayerDataSerializeable", "PlayerDataSerializeable");
  PlayerDataSerializeable p;
  r.get("PlayerGold", p.PlayerGold);
  r.get("PlayerCash", p.PlayerCash);
  r.get("Rank", p.Rank);
  r.get("xpoints", p.xpoints);
  const Classes& c = classes();
  auto cars = r.list("CarsList", c.carElement);
  p.CarsList.reserve(cars.size());
  for (std::size_t i = 0; i < cars.size(); ++i) {
    const nrbf::ClassReader cr(g, cars[i], "PlayerCar", "PlayerDataSerializeable.CarsList", i);
    PlayerCar& car = p.CarsList.emplace_back();
    cr.get("ID", car.ID);
    cr.get("UnlockPrice", car.UnlockPrice);
    cr.get("UpgradePrice", car.UpgradePrice);
    cr.get("UpgradeLevel", car.UpgradeLevel);
    cr.get("Speed", car.Speed);
    cr.get("Acceleration", car.Acceleration);
    cr.get("Control", car.Control);
    cr.get("N2O", car.N2O);
    cr.get("isLocked", car.isLocked);
    cr.get("isFullyUpgraded", car.isFullyUpgraded);
  }
  auto stars = r.list("StarsList", int32Type());
  p.StarsList.reserve(stars.size());
  for (const Value& s : stars) p.StarsList.push_back(s.asInt32());
  auto environments = r.list("envioronmentList", c.environmentElement);
  p.envioronmentList.reserve(environments.size());
  for (std::size_t i = 0; i < environments.size(); ++i) {
    const nrbf::ClassReader er(g, environments[i], "PlayerEnvironment",
                               "PlayerDataSerializeable.envioronmentList", i);
    PlayerEnvironment& e = p.envioronmentList.emplace_back();
    er.get("ID", e.ID);
    er.get("UnlockPrice", e.UnlockPrice);
    er.get("isLocked", e.isLocked);
  }
  r.get("CurrentSelectedVehicle", p.CurrentSelectedVehicle);
  r.get("CurrentMode", p.CurrentMode);
  r.get("CurrentEnvironment", p.CurrentEnvironment);
  r.get("SelectedControl", p.SelectedControl);
  r.get("isSoundOn", p.isSoundOn);
  r.get("isPromoClicked", p.isPromoClicked);
  r.get("currentSelectLevel", p.currentSelectLevel);
  r.get("isRateUSDone", p.isRateUSDone);
  r.get("isNotFirstTime", p.isNotFirstTime);
  r.get("isRemoveAds", p.isRemoveAds);
  r.get("LastUnlockedLevel", p.LastUnlockedLevel);
  r.get("LastUnlockedRaceModeLevel", p.LastUnlockedRaceModeLevel);
  r.get("currentSelectRaceModeLevel", p.currentSelectRaceModeLevel);
  r.get("BestTime", p.BestTime);
  return p;
}
