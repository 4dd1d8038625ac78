/*
 * Turns the player profile into the bytes of its save file and back. There are two routes: a
 * direct one, which copies ready-made byte pieces and puts the counts and values between them, and
 * a generic one, which goes through an object graph and a schema. Encoding a profile takes the
 * direct route; decoding tries it first and falls back to the graph when the bytes are laid out
 * differently. Both routes take class names, members and types from the same tables, built once on
 * first use, so member order must agree between the tables, both encoders and the direct reader.
 */
#include "game/state/profile_codec.h"


#include <optional>

#include "game/common/nrbf/fast_io.h"
#include "game/common/nrbf/mapping.h"
#include "game/common/nrbf/reader.h"
#include "game/common/nrbf/writer.h"

using nrbf::PrimitiveType;
using nrbf::TypeRef;
using nrbf::Value;

namespace {

// The library name is part of every user type and of the list type names built from them, so all
// of them take it from here.
std::string library() { return std::string(kProfileLibrary); }

TypeRef int32Type() { return TypeRef::of(PrimitiveType::Int32); }
TypeRef boolType() { return TypeRef::of(PrimitiveType::Boolean); }
TypeRef singleType() { return TypeRef::of(PrimitiveType::Single); }
TypeRef carType() { return TypeRef::userClass("PlayerCar", library()); }
TypeRef environmentType() { return TypeRef::userClass("PlayerEnvironment", library()); }
// A list is a system class, but its type name contains the element's class and library. The same
// element names must therefore be used here, in Classes and in makeSchema.
TypeRef carListType() { return TypeRef::systemClass(nrbf::listTypeName("PlayerCar", library())); }
TypeRef starListType() { return TypeRef::systemClass(nrbf::listTypeName("System.Int32", nrbf::kCoreLibrary)); }
TypeRef environmentListType() { return TypeRef::systemClass(nrbf::listTypeName("PlayerEnvironment", library())); }

using Members = nrbf::Schema::Members;

// Member lists in declaration order: the order the file stores them in.
Members profileMembers() {
  // The direct route writes and reads the values without their names, in exactly this order.
  // Swapping two int32 entries here alone would still give a well-formed file, but with the two
  // values exchanged. A change here needs the same change in encodeProfileGraph, encodeProfile and
  // readFixedLayout.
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

// Ten members, in the order in which both encoders list a vehicle's values. The count also enters
// the slot estimate in readFixedLayout, as 10 per vehicle.
Members carMembers() {
  return {{"ID", int32Type()},           {"UnlockPrice", int32Type()},  {"UpgradePrice", int32Type()},
          {"UpgradeLevel", int32Type()}, {"Speed", singleType()},       {"Acceleration", singleType()},
          {"Control", singleType()},     {"N2O", singleType()},         {"isLocked", boolType()},
          {"isFullyUpgraded", boolType()}};
}

// Three members per environment, which readFixedLayout counts as 3 slots each.
Members environmentMembers() {
  return {{"ID", int32Type()}, {"UnlockPrice", int32Type()}, {"isLocked", boolType()}};
}

// The class records our writer uses; built once, never changed.
struct Classes {
  nrbf::ClassInfo profile = nrbf::userClass("PlayerDataSerializeable", library(), profileMembers());
  nrbf::ClassInfo car = nrbf::userClass("PlayerCar", library(), carMembers());
  nrbf::ClassInfo environment = nrbf::userClass("PlayerEnvironment", library(), environmentMembers());
  // The last argument is the type of the list's backing array: an array of the class for vehicles
  // and environments, a primitive array for the stars. It has to match what makeSchema registers
  // for the same list.
  nrbf::ClassInfo carList = nrbf::listClass("PlayerCar", library(), TypeRef::userClass("PlayerCar[]", library()));
  nrbf::ClassInfo starList =
      nrbf::listClass("System.Int32", nrbf::kCoreLibrary, TypeRef::primitiveArray(PrimitiveType::Int32));
  nrbf::ClassInfo environmentList =
      nrbf::listClass("PlayerEnvironment", library(), TypeRef::userClass("PlayerEnvironment[]", library()));
  // Element types kept ready for the graph encoder and decoder, which would otherwise build these
  // named types again on each call.
  TypeRef carElement = carType();
  TypeRef environmentElement = environmentType();
};

const Classes& classes() {
  // Initialized on the first call, and by one thread only even if several arrive together. Graph
  // objects hold pointers to these records, so they must stay at a fixed address.
  static const Classes c;
  return c;
}

// Lists what the generic reader is given to accept: the three classes with their members, the
// three list types with their backing arrays, and the exact class records that our own encoders
// use.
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
  // Building the schema calls classes(), so that static is complete before this one and is
  // destroyed after it.
  static const nrbf::Schema schema = makeSchema();
  return schema;
}

// The generic encoder: builds the elements first, then the lists that hold them, then the root
// that holds the lists. encodeProfile does not pass through here, so a new member has to be added
// to both.
std::string encodeProfileGraph(const PlayerDataSerializeable& p) {
  const Classes& c = classes();
  nrbf::GraphBuilder b;
  std::vector<Value> cars;
  cars.reserve(p.CarsList.size());
  for (const PlayerCar& car : p.CarsList) {
    // The values are matched to carMembers() by position, not by name.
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
  // The root comes last because its values include the three list values made above. Their places,
  // fifth to seventh, are those in profileMembers().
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

// The generic decoder, which looks members up by name. It is the fallback for files whose object
// numbering or record order differs from the fixed layout.
PlayerDataSerializeable decodeProfileGraph(std::string_view bytes) {
  const nrbf::Graph g = nrbf::read(bytes, profileSchema());
  const nrbf::ClassReader r(g, Value::object(g.root), "PlayerDataSerializeable", "PlayerDataSerializeable");
  PlayerDataSerializeable p;
  r.get("PlayerGold", p.PlayerGold);
  r.get("PlayerCash", p.PlayerCash);
  r.get("Rank", p.Rank);
  r.get("xpoints", p.xpoints);
  const Classes& c = classes();
  // Passing the expected element type lets the list be checked against it before the loop reads
  // any vehicle.
  auto cars = r.list("CarsList", c.carElement);
  p.CarsList.reserve(cars.size());
  for (std::size_t i = 0; i < cars.size(); ++i) {
    const nrbf::ClassReader cr(g, cars[i], "PlayerCar", "PlayerDataSerializeable.CarsList", i);
    // The reference is good only until the vector reallocates. The reserve above prevents that,
    // and each pass uses only its own reference.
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

// The fixed layout. The formatter numbers objects in the order it first meets
// them: the root 1, the library 2, the three lists 3-5, their arrays 6-8, then
// the vehicles from 9 and the environments after them. Everything but the
// counts and the values is the same in every file, so those bytes are made
// once; a file that is laid out otherwise goes to the generic reader.
namespace {

using nrbf::ByteCursor;
using nrbf::ByteSink;
using nrbf::RecordType;

// Class records and array element types name their library by this id, so it must be the id given
// to the library record in makeLayout.
constexpr std::int32_t kLibraryId = 2;
constexpr std::int32_t kFirstElementId = 9;

// The constant bytes are cut wherever a count or value of the profile falls, so writer and reader
// can both walk the same pieces in the same order and handle only the gaps themselves. The star
// array has no piece here: its few bytes are written out in code.
struct Layout {
  std::string head;        // header, library, the root's class record up to its values
  std::string listRefs;    // the three list members: references 3, 4, 5
  std::string carList;     // list 3's record up to _size, with _items as reference 6
  std::string starList;    // list 4's, _items reference 7
  std::string environmentList;  // list 5's, _items reference 8
  std::string carArray;    // array 6 up to its length
  std::string carElement;  // its element type
  // Array 8, in two pieces like array 6, because the length stands between them.
  std::string environmentArray;
  std::string environmentElement;
  std::string carClass;    // a vehicle's class record after its id
  std::string environmentClass;
};

// Stops right after the _items reference, because the next two fields, _size and _version, depend
// on the profile.
void listRecord(ByteSink& s, const nrbf::ClassInfo& info, std::int32_t id, std::int32_t itemsId) {
  s.record(RecordType::SystemClassWithMembersAndTypes);
  s.i32(id);
  nrbf::classMetadata(s, info, kLibraryId);
  s.record(RecordType::MemberReference);
  s.i32(itemsId);
}

// The head of an array of class references: record type, id, array kind and number of dimensions.
// The length comes next and varies, so the element type that follows it is made separately by
// elementType.
void referenceArrayHead(ByteSink& s, std::int32_t id) {
  s.record(RecordType::BinaryArray);
  s.i32(id);
  s.u8(0);  // single
  s.i32(1);
}

// Names the class of one element, such as PlayerCar, and not the array type PlayerCar[] that the
// list's _items member is declared with.
void elementType(ByteSink& s, std::string_view className) {
  s.u8(static_cast<std::uint8_t>(nrbf::BinaryType::Class));
  s.string(className);
  s.i32(kLibraryId);
}

// Makes the pieces with the same record and metadata helpers for all classes. Since both
// encodeProfile and readFixedLayout use the result, a change in the member tables reaches the
// class records of both, but not the values they handle one by one.
Layout makeLayout() {
  const Classes& c = classes();
  Layout l;
  {
    ByteSink s(l.head);
    nrbf::header(s);
    s.record(RecordType::BinaryLibrary);
    s.i32(kLibraryId);
    s.string(library());
    s.record(RecordType::ClassWithMembersAndTypes);
    // The root's id. Its member values follow the class metadata directly, so the head ends here
    // and PlayerGold comes next.
    s.i32(1);
    nrbf::classMetadata(s, c.profile, kLibraryId);
  }
  {
    ByteSink s(l.listRefs);
    // Ids in member order: CarsList is 3, StarsList 4 and envioronmentList 5. The list records
    // written below must carry the same ids.
    for (std::int32_t id : {3, 4, 5}) {
      s.record(RecordType::MemberReference);
      s.i32(id);
    }
  }
  ByteSink carList(l.carList), starList(l.starList), environmentList(l.environmentList);
  listRecord(carList, c.carList, 3, 6);
  listRecord(starList, c.starList, 4, 7);
  listRecord(environmentList, c.environmentList, 5, 8);
  ByteSink carArray(l.carArray), environmentArray(l.environmentArray);
  referenceArrayHead(carArray, 6);
  referenceArrayHead(environmentArray, 8);
  ByteSink carElement(l.carElement), environmentElement(l.environmentElement);
  elementType(carElement, "PlayerCar");
  elementType(environmentElement, "PlayerEnvironment");
  ByteSink carClass(l.carClass), environmentClass(l.environmentClass);
  nrbf::classMetadata(carClass, c.car, kLibraryId);
  nrbf::classMetadata(environmentClass, c.environment, kLibraryId);
  return l;
}

const Layout& layout() {
  static const Layout l = makeLayout();
  return l;
}

// The first object of a class carries its class record, the others point at it.
void elementRecord(ByteSink& s, std::int32_t id, std::int32_t firstId, const std::string& classBytes) {
  // With firstId 9, object 9 carries the full class record, while object 10 writes only its own id
  // and then 9. The values follow in either case.
  if (id == firstId) {
    s.record(RecordType::ClassWithMembersAndTypes);
    s.i32(id);
    s.bytes(classBytes);
  } else {
    s.record(RecordType::ClassWithId);
    s.i32(id);
    s.i32(firstId);
  }
}

// The reading counterpart of elementRecord; the two must change together. A mismatch marks the
// cursor as failed, and the caller checks that.
void expectElementRecord(ByteCursor& c, std::int32_t id, std::int32_t firstId, const std::string& classBytes) {
  if (id == firstId) {
    c.expectRecord(RecordType::ClassWithMembersAndTypes);
    c.expectI32(id);
    c.expect(classBytes);
  } else {
    c.expectRecord(RecordType::ClassWithId);
    c.expectI32(id);
    c.expectI32(firstId);
  }
}

// Fills a reference array: consecutive ids for the elements in use, then nulls for the spare
// slots. With firstId 9, count 3 and capacity 4 it writes references to 9, 10 and 11 and one null.
void referenceElements(ByteSink& s, std::int32_t firstId, std::size_t count, std::size_t capacity) {
  for (std::size_t i = 0; i < count; ++i) {
    s.record(RecordType::MemberReference);
    s.i32(firstId + static_cast<std::int32_t>(i));
  }
  // Capacity must not be below count, or this unsigned subtraction wraps to a huge number.
  s.nullRun(capacity - count);
}

void expectReferenceElements(ByteCursor& c, std::int32_t firstId, std::size_t count, std::size_t capacity) {
  // Stops at the first mismatch, so a damaged file does not cost a pass over the whole count.
  for (std::size_t i = 0; i < count && c.ok(); ++i) {
    c.expectRecord(RecordType::MemberReference);
    c.expectI32(firstId + static_cast<std::int32_t>(i));
  }
  c.nullSlots(capacity - count);
}

// A list's array length: the capacity the writer's list had, which is ours
// (listCapacity) or anything the other writer's list grew or was made to;
// at least the list's size.
std::size_t arrayLength(ByteCursor& c, std::size_t size) {
  const std::int32_t length = c.i32();
  // The negative test has to come first: cast to size_t, -1 would be a huge length and pass the
  // comparison with size.
  if (length < 0 || static_cast<std::size_t>(length) < size) c.fail();
  // After a failure the result is 0, which can be less than size. Callers must therefore test the
  // cursor before they compute the spare slots as length minus size.
  return c.ok() ? static_cast<std::size_t>(length) : 0;
}

// A list's _size (then its _version, which nobody reads), if it is sane.
std::size_t listSize(ByteCursor& c) {
  const std::int32_t size = c.i32();
  // Reads past _version, so that the cursor stands at the next piece.
  c.i32();
  if (size < 0) c.fail();
  return c.ok() ? static_cast<std::size_t>(size) : 0;
}

// Reads a file that follows the fixed layout piece by piece. Any difference gives nullopt rather
// than an error, because the file may still be a valid profile in another layout. The cursor
// remembers a failure, so the reads run on without individual checks, and the values count only
// once a later check has passed.
std::optional<PlayerDataSerializeable> readFixedLayout(std::string_view bytes, const nrbf::Limits& limits) {
  if (bytes.size() > limits.maxBytes) return std::nullopt;
  const Layout& l = layout();
  ByteCursor c(bytes);
  PlayerDataSerializeable p;
  c.expect(l.head);
  p.PlayerGold = c.i32();
  p.PlayerCash = c.i32();
  p.Rank = c.i32();
  p.xpoints = c.i32();
  // The list references stand between xpoints and CurrentSelectedVehicle because the lists are the
  // fifth to seventh members. The lists' contents come after the whole root.
  c.expect(l.listRefs);
  p.CurrentSelectedVehicle = c.i32();
  p.CurrentMode = c.i32();
  p.CurrentEnvironment = c.i32();
  p.SelectedControl = c.i32();
  p.isSoundOn = c.boolean();
  p.isPromoClicked = c.boolean();
  p.currentSelectLevel = c.i32();
  p.isRateUSDone = c.boolean();
  p.isNotFirstTime = c.boolean();
  p.isRemoveAds = c.boolean();
  p.LastUnlockedLevel = c.i32();
  p.LastUnlockedRaceModeLevel = c.i32();
  p.currentSelectRaceModeLevel = c.i32();
  p.BestTime = c.single();
  c.expect(l.carList);
  const std::size_t cars = listSize(c);
  c.expect(l.starList);
  const std::size_t stars = listSize(c);
  c.expect(l.environmentList);
  const std::size_t environments = listSize(c);
  // The counts are used from here on, so a failure in any read above must be caught first.
  if (!c.ok()) return std::nullopt;
  // Every element takes at least four bytes of the file, so a count the bytes
  // left cannot hold is no profile of ours; and near the reader's limits the
  // generic reader decides.
  if (cars > c.left() / 4 || stars > c.left() / 4 || environments > c.left() / 4) return std::nullopt;
  // The fixed records add up to 16: header, library, root, three lists, three arrays, the end
  // record and six references among them. Each element adds its own record, and the doubling
  // leaves room for its reference in the array.
  if (2 * (16 + cars + environments) > limits.maxRecords) return std::nullopt;
  // The arrays' lengths are read as they come; the slots they and the
  // elements take stay well inside the generic reader's budget.
  std::size_t slots = 30 + 10 * cars + 3 * environments;
  // The 30 slots equal the root's 21 members plus _items, _size and _version for each of three
  // lists. With 2 vehicles and 1 environment the sum starts at 30 + 20 + 3 = 53.
  const std::size_t budget = nrbf::slotBudget(limits, bytes.size());
  // Each call adds to the running total, so it must be made once per array. From 53 slots, a
  // vehicle array of length 4 makes 57, which needs a budget of at least 114. A failed cursor
  // returns false before anything is added.
  auto withinBudget = [&](std::size_t length) { return c.ok() && 2 * (slots += length) <= budget; };

  // Environments are numbered directly after the vehicles: with 10 vehicles, ids 9 to 18 are taken
  // and the first environment is 19. Without vehicles it is 9.
  const auto firstEnvironment = kFirstElementId + static_cast<std::int32_t>(cars);
  c.expect(l.carArray);
  const std::size_t carCapacity = arrayLength(c, cars);
  // Must precede expectReferenceElements: it also rejects a failed length, whose 0 would make the
  // count of spare slots wrap.
  if (!withinBudget(carCapacity)) return std::nullopt;
  c.expect(l.carElement);
  expectReferenceElements(c, kFirstElementId, cars, carCapacity);
  c.expectRecord(RecordType::ArraySinglePrimitive);
  c.expectI32(7);
  const std::size_t starCapacity = arrayLength(c, stars);
  c.expectU8(static_cast<std::uint8_t>(nrbf::PrimitiveType::Int32));
  // Every slot of this array takes four bytes, used or spare, so the length can be checked against
  // the bytes left. Dividing the bytes avoids overflow from multiplying the length.
  if (!withinBudget(starCapacity) || starCapacity > c.left() / 4) return std::nullopt;
  p.StarsList.resize(stars);
  c.int32s(p.StarsList.data(), stars);
  // Spare slots lie beyond the list's _size, so their contents are passed over unchecked and need
  // not be zero.
  c.skip(4 * (starCapacity - stars));
  c.expect(l.environmentArray);
  const std::size_t environmentCapacity = arrayLength(c, environments);
  if (!withinBudget(environmentCapacity)) return std::nullopt;
  c.expect(l.environmentElement);
  expectReferenceElements(c, firstEnvironment, environments, environmentCapacity);
  if (!c.ok()) return std::nullopt;

  // The vehicles are read only now, in id order, since the arrays hold just references to them.
  // The count has already been held to a quarter of the bytes then left, which bounds this
  // allocation.
  p.CarsList.resize(cars);
  for (std::size_t i = 0; i < cars && c.ok(); ++i) {
    expectElementRecord(c, kFirstElementId + static_cast<std::int32_t>(i), kFirstElementId, l.carClass);
    PlayerCar& car = p.CarsList[i];
    car.ID = c.i32();
    car.UnlockPrice = c.i32();
    car.UpgradePrice = c.i32();
    car.UpgradeLevel = c.i32();
    car.Speed = c.single();
    car.Acceleration = c.single();
    car.Control = c.single();
    car.N2O = c.single();
    car.isLocked = c.boolean();
    car.isFullyUpgraded = c.boolean();
  }
  p.envioronmentList.resize(environments);
  for (std::size_t i = 0; i < environments && c.ok(); ++i) {
    expectElementRecord(c, firstEnvironment + static_cast<std::int32_t>(i), firstEnvironment, l.environmentClass);
    PlayerEnvironment& e = p.envioronmentList[i];
    e.ID = c.i32();
    e.UnlockPrice = c.i32();
    e.isLocked = c.boolean();
  }
  c.expectRecord(RecordType::MessageEnd);
  // Bytes after the end record also rule out the fixed layout.
  if (!c.atEnd()) return std::nullopt;
  return p;
}

}  // namespace

// Writes the same sequence that readFixedLayout expects: root, lists, the three arrays, vehicles,
// environments, end record. Changing the order or width of a value in one without the other would
// send our own files to the generic reader, or mix up values.
std::string encodeProfile(const PlayerDataSerializeable& p) {
  const Layout& l = layout();
  const std::size_t cars = p.CarsList.size(), stars = p.StarsList.size(), environments = p.envioronmentList.size();
  // Array lengths are capacities, not sizes, as in a list that grew while it was filled. The spare
  // slots are written too.
  const std::size_t carCapacity = nrbf::listCapacity(cars), starCapacity = nrbf::listCapacity(stars),
                    environmentCapacity = nrbf::listCapacity(environments);
  std::string out;
  // All of it, so the string never grows: a large profile would otherwise
  // move to a fresh (and page-faulting) block on every save.
  const std::size_t fixed = l.head.size() + l.listRefs.size() + l.carList.size() + l.starList.size() +
                            l.environmentList.size() + l.carArray.size() + l.carElement.size() +
                            l.environmentArray.size() + l.environmentElement.size() + l.carClass.size() +
                            l.environmentClass.size();
  // A vehicle after the first takes 9 bytes of record and 34 of values, 43 in all, within the 45
  // allowed; an environment takes 9 + 9 = 18. Array references take 5 bytes each. The root's
  // values, the list counts, the array lengths and the remaining small records come to 100 bytes,
  // within the 128.
  out.reserve(fixed + 128 + 4 * starCapacity + 5 * (carCapacity + environmentCapacity) + 10 +
              45 * cars + 18 * environments);
  ByteSink s(out);
  s.bytes(l.head);
  s.i32(p.PlayerGold);
  s.i32(p.PlayerCash);
  s.i32(p.Rank);
  s.i32(p.xpoints);
  s.bytes(l.listRefs);
  s.i32(p.CurrentSelectedVehicle);
  s.i32(p.CurrentMode);
  s.i32(p.CurrentEnvironment);
  s.i32(p.SelectedControl);
  s.boolean(p.isSoundOn);
  s.boolean(p.isPromoClicked);
  s.i32(p.currentSelectLevel);
  s.boolean(p.isRateUSDone);
  s.boolean(p.isNotFirstTime);
  s.boolean(p.isRemoveAds);
  s.i32(p.LastUnlockedLevel);
  s.i32(p.LastUnlockedRaceModeLevel);
  s.i32(p.currentSelectRaceModeLevel);
  s.single(p.BestTime);
  // Each list: _size, and _version counting the additions that built it.
  for (auto [record, size] : {std::pair{&l.carList, cars}, {&l.starList, stars}, {&l.environmentList, environments}}) {
    s.bytes(*record);
    s.i32(static_cast<std::int32_t>(size));
    s.i32(static_cast<std::int32_t>(size));
  }
  const auto firstEnvironment = kFirstElementId + static_cast<std::int32_t>(cars);
  s.bytes(l.carArray);
  s.i32(static_cast<std::int32_t>(carCapacity));
  s.bytes(l.carElement);
  referenceElements(s, kFirstElementId, cars, carCapacity);
  // In a primitive array the length comes before the element type, and the values follow without
  // records of their own.
  s.record(RecordType::ArraySinglePrimitive);
  s.i32(7);
  s.i32(static_cast<std::int32_t>(starCapacity));
  s.u8(static_cast<std::uint8_t>(nrbf::PrimitiveType::Int32));
  s.int32s(p.StarsList.data(), stars);
  // Spare star slots are written as zeros, four bytes each, because a primitive array has no null
  // records to stand for them.
  s.zeros(4 * (starCapacity - stars));
  s.bytes(l.environmentArray);
  s.i32(static_cast<std::int32_t>(environmentCapacity));
  s.bytes(l.environmentElement);
  referenceElements(s, firstEnvironment, environments, environmentCapacity);
  // Vehicles precede environments so that objects appear in ascending id order. The first of each
  // kind carries its class record; an empty list leaves that record out of the file altogether.
  for (std::size_t i = 0; i < cars; ++i) {
    elementRecord(s, kFirstElementId + static_cast<std::int32_t>(i), kFirstElementId, l.carClass);
    const PlayerCar& car = p.CarsList[i];
    s.i32(car.ID);
    s.i32(car.UnlockPrice);
    s.i32(car.UpgradePrice);
    s.i32(car.UpgradeLevel);
    s.single(car.Speed);
    s.single(car.Acceleration);
    s.single(car.Control);
    s.single(car.N2O);
    s.boolean(car.isLocked);
    s.boolean(car.isFullyUpgraded);
  }
  for (std::size_t i = 0; i < environments; ++i) {
    elementRecord(s, firstEnvironment + static_cast<std::int32_t>(i), firstEnvironment, l.environmentClass);
    const PlayerEnvironment& e = p.envioronmentList[i];
    s.i32(e.ID);
    s.i32(e.UnlockPrice);
    s.boolean(e.isLocked);
  }
  s.record(RecordType::MessageEnd);
  return out;
}

PlayerDataSerializeable decodeProfile(std::string_view bytes) {
  // The direct reader gives no reason when it declines, so the generic reader starts again from
  // the first byte and its verdict on the file is the one that counts.
  if (auto p = readFixedLayout(bytes, nrbf::Limits{})) return std::move(*p);
  return decodeProfileGraph(bytes);
}

// The direct route alone, without the fallback. An empty result means only that the bytes do not
// fit the fixed layout or its limits, not that the file is unreadable.
std::optional<PlayerDataSerializeable> decodeProfileDirect(std::string_view bytes) {
  return readFixedLayout(bytes, nrbf::Limits{});
}
