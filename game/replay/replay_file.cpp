/*
 * Turns a recorded attempt into a compact byte string and back, and answers questions about it,
 * such as the pose at a given time or a hash of the drive. encode fills a Writer and closes with a
 * checksum. decode checks size, magic, format and checksum first, then walks the same fields in
 * the same order through a Reader. The Reader remembers its first failure, so parsing code can
 * read several fields and check ok() afterwards. Nothing in the bytes names a field, so a change
 * on the writing side needs its match on the reading side and a thought for older formats.
 */
#include "game/replay/replay_file.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstring>

#include "engine/physics/physics.h"
#include "engine/services/sha256.h"

namespace replay {

namespace {

// NaN and both infinities become 0, so an infinite input counts as released and not as fully
// pressed. The test comes first because std::clamp hands NaN back unchanged.
float clamp01(float v) { return std::clamp(std::isfinite(v) ? v : 0.0f, 0.0f, 1.0f); }

// Rounds to the nearest step: 0.5 gives 127.5, which lround takes to 128, and toDriveInput turns
// that into about 0.502.
std::uint8_t toByte(float v) { return static_cast<std::uint8_t>(std::lround(clamp01(v) * 255.0f)); }

// ---- writing ----

class Writer {
 public:
  std::string out;
  void u8(std::uint8_t v) { out.push_back(static_cast<char>(v)); }
  // Low byte first, by shifts and not by copying memory, so the file is the same whatever the
  // machine's byte order.
  void u16(std::uint16_t v) { u8(v & 0xFF), u8(v >> 8); }
  void u32(std::uint32_t v) {
    for (int i = 0; i < 4; ++i) u8(static_cast<std::uint8_t>(v >> (8 * i)));
  }
  void u64(std::uint64_t v) {
    for (int i = 0; i < 8; ++i) u8(static_cast<std::uint8_t>(v >> (8 * i)));
  }
  void i32(std::int32_t v) { u32(static_cast<std::uint32_t>(v)); }
  // Writes the bit pattern, so the float comes back exactly.
  void f32(float v) { u32(std::bit_cast<std::uint32_t>(v)); }
  // Seven bits a byte, lowest first, the top bit set while more follow. 300 becomes 0xAC 0x02: the
  // low seven bits 0x2C with 0x80 added, then 300 >> 7 = 2.
  void varint(std::uint32_t v) {
    while (v >= 0x80) u8(static_cast<std::uint8_t>(v | 0x80)), v >>= 7;
    u8(static_cast<std::uint8_t>(v));
  }
  void text(const std::string& s) {
    varint(static_cast<std::uint32_t>(s.size()));
    out += s;
  }
  void vec(kv::Vec3 v) { f32(v.x), f32(v.y), f32(v.z); }
  void quat(kv::Quat q) { f32(q.x), f32(q.y), f32(q.z), f32(q.w); }
};

// The scale is 32767 on both sides, so 0 is exact, -1 and 1 mirror each other, and -32768 is never
// produced. decode relies on this when it refuses such a steering value.
std::int16_t toShort(float v) { return static_cast<std::int16_t>(std::lround(std::clamp(v, -1.0f, 1.0f) * 32767.0f)); }

// The order here is the format: readHeader must read the same fields with the same widths.
void writeHeader(Writer& w, const ReplayHeader& h) {
  w.text(h.gameVersion);
  w.i32(static_cast<std::int32_t>(h.mode));
  w.i32(h.level);
  w.u8(h.survival ? 1 : 0);
  w.i32(h.vehicle);
  w.i32(h.upgradeLevel);
  w.u64(h.seed);
  w.f32(h.fixedDeltaTime);
  w.u64(static_cast<std::uint64_t>(h.recordedAt));
  w.u8(static_cast<std::uint8_t>(h.outcome));
  w.i32(h.stars);
  w.f32(h.clock);
  w.f32(h.health);
  w.u32(h.steps);
  w.vec(h.finalPose.position);
  w.quat(h.finalPose.rotation);
  w.i32(h.gold), w.i32(h.cash), w.i32(h.xp);
  w.varint(static_cast<std::uint32_t>(h.splits.size()));
  for (float s : h.splits) w.f32(s);
  // Format 2 begins here. readHeader stops just before this point for format 1, so these fields
  // have to stay behind all the older ones.
  w.f32(h.driven);
  w.text(h.build);
  w.varint(static_cast<std::uint32_t>(h.decisions.size()));
  for (const Decision& d : h.decisions) w.u8(static_cast<std::uint8_t>(d.kind)), w.varint(d.step);
}

}  // namespace

// Hashes the mode, the level and every pose sample; inputs, results and dates stay out. Changing
// what goes in, or its order, changes the print of every existing drive.
std::string drivePrint(const Replay& replay) {
  std::string bytes;
  bytes.reserve(16 + replay.poses.size() * 7 * sizeof(float));
  auto put = [&bytes](const void* p, std::size_t n) { bytes.append(static_cast<const char*>(p), n); };
  // Widened to a fixed 32 bits, so the hashed bytes do not depend on the enum's underlying type.
  const auto mode = static_cast<std::int32_t>(replay.header.mode);
  put(&mode, sizeof mode);
  put(&replay.header.level, sizeof replay.header.level);
  for (const Pose& sample : replay.poses) {
    // Rounded as the file rounds it, so an attempt still in memory prints the same as that attempt
    // after encode and decode.
    const Pose p = asStored(sample);
    const float f[] = {p.position.x, p.position.y, p.position.z, p.rotation.x, p.rotation.y, p.rotation.z, p.rotation.w};
    put(f, sizeof f);
  }
  return kv::sha256Hex(bytes);
}

// Must use the same rounding as encode and the same division as decode. Applying it twice changes
// nothing more, since k / 32767 rounds back to k. The rotation is not normalized here.
Pose asStored(const Pose& p) {
  const kv::Quat q = p.rotation;
  return {p.position, kv::Quat{toShort(q.x) / 32767.0f, toShort(q.y) / 32767.0f, toShort(q.z) / 32767.0f,
                               toShort(q.w) / 32767.0f}};
}

namespace {

// Bits of a run's change mask. The fields that follow the mask are stored in this order, and
// decode refuses any higher bit.
enum Field : std::uint8_t { kThrottle = 1, kBrake = 2, kHandbrake = 4, kSteer = 8, kFlags = 16 };

// Packs the four switches into one byte. decode unpacks the same bits, so the two must change
// together.
std::uint8_t flagsOf(const StepInput& s) {
  return static_cast<std::uint8_t>((s.nitro ? 1 : 0) | (s.reset ? 2 : 0) | (s.camera ? 4 : 0) | (s.skip ? 8 : 0));
}

// ---- reading ----

class Reader {
 public:
  // Keeps a view of the bytes and a reference to the caller's error string; both must outlive the
  // reader.
  Reader(std::string_view bytes, std::string& error) : bytes_(bytes), error_(error) {}
  bool ok() const { return ok_; }
  std::size_t offset() const { return at_; }
  // Only the first failure is written down, as later ones are mostly its consequences. Returns
  // false so that a caller can fail and return in one statement.
  bool fail(const std::string& why) {
    if (ok_) error_ = why + " (at byte " + std::to_string(at_) + ")";
    ok_ = false;
    return false;
  }
  // Every read passes through here. After a failure nothing more is consumed, and the number
  // readers return zeros. at_ never exceeds the size, so the subtraction cannot wrap, whereas at_
  // + n might.
  bool take(std::size_t n, const char*& p) {
    if (!ok_) return false;
    if (bytes_.size() - at_ < n) return fail("the file ends early");
    p = bytes_.data() + at_;
    at_ += n;
    return true;
  }
  std::uint8_t u8() {
    const char* p = nullptr;
    return take(1, p) ? static_cast<std::uint8_t>(*p) : 0;
  }
  std::uint16_t u16() {
    // Read in a statement of its own, because the operands of | have no fixed order of evaluation
    // and the low byte must come first.
    const std::uint16_t lo = u8();
    return static_cast<std::uint16_t>(lo | (u8() << 8));
  }
  std::uint32_t u32() {
    std::uint32_t v = 0;
    for (int i = 0; i < 4; ++i) v |= static_cast<std::uint32_t>(u8()) << (8 * i);
    return v;
  }
  std::uint64_t u64() {
    std::uint64_t v = 0;
    for (int i = 0; i < 8; ++i) v |= static_cast<std::uint64_t>(u8()) << (8 * i);
    return v;
  }
  std::int32_t i32() { return static_cast<std::int32_t>(u32()); }
  // Refuses NaN and infinity, naming the field through what. The value is returned even then, so
  // callers must look at ok().
  float f32(const char* what) {
    const float v = std::bit_cast<float>(u32());
    if (ok_ && !std::isfinite(v)) fail(std::string(what) + " is not a finite number");
    return v;
  }
  std::uint32_t varint() {
    std::uint32_t v = 0;
    for (int shift = 0; shift < 35 && ok_; shift += 7) {
      const std::uint8_t b = u8();
      // The fifth byte has room for only bits 28 to 31. Anything above 0x0F would overflow 32 bits
      // or announce a sixth byte.
      if (shift == 28 && b > 0x0F) return fail("a count is too large"), 0;
      v |= static_cast<std::uint32_t>(b & 0x7F) << shift;
      if (!(b & 0x80)) return v;
    }
    return fail("a count is malformed"), 0;
  }
  std::string text(std::size_t maxSize, const char* what) {
    const std::uint32_t n = varint();
    // The length is held against the limit before any string is made from it.
    if (ok_ && n > maxSize) return fail(std::string(what) + " is too long"), std::string();
    const char* p = nullptr;
    return take(n, p) ? std::string(p, n) : std::string();
  }
  kv::Vec3 vec(const char* what) {
    // Declarators in one declaration are evaluated left to right, which keeps x, y, z in file
    // order.
    const float x = f32(what), y = f32(what), z = f32(what);
    return {x, y, z};
  }
  kv::Quat quat(const char* what) {
    const float x = f32(what), y = f32(what), z = f32(what), w = f32(what);
    return {x, y, z, w};
  }

 private:
  std::string_view bytes_;
  std::string& error_;
  std::size_t at_ = 0;
  bool ok_ = true;
};

// Expects a freshly reset header, since splits and decisions are appended. The checks ask ok()
// first so that the zeros of a failed read are not judged as values.
bool readHeader(Reader& r, ReplayHeader& h, std::uint16_t format) {
  h.format = format;
  h.gameVersion = r.text(64, "the game version");
  const std::int32_t mode = r.i32();
  if (r.ok() && (mode < 0 || mode > 2)) return r.fail("the game mode " + std::to_string(mode) + " is unknown");
  h.mode = static_cast<GAME_MODES>(mode);
  h.level = r.i32();
  if (r.ok() && (h.level < 1 || h.level > 9999)) return r.fail("the level " + std::to_string(h.level) + " is out of range");
  h.survival = r.u8() != 0;
  h.vehicle = r.i32();
  if (r.ok() && (h.vehicle < 1 || h.vehicle > 999)) return r.fail("the vehicle " + std::to_string(h.vehicle) + " is out of range");
  h.upgradeLevel = r.i32();
  if (r.ok() && (h.upgradeLevel < 0 || h.upgradeLevel > 5)) return r.fail("the upgrade level is out of range");
  h.seed = r.u64();
  h.fixedDeltaTime = r.f32("the fixed step");
  if (r.ok() && !(h.fixedDeltaTime > 0.001f && h.fixedDeltaTime < 1.0f)) return r.fail("the fixed step is out of range");
  h.recordedAt = static_cast<std::int64_t>(r.u64());
  const std::uint8_t outcome = r.u8();
  if (r.ok() && outcome > 2) return r.fail("the outcome is unknown");
  h.outcome = static_cast<Outcome>(outcome);
  h.stars = r.i32();
  if (r.ok() && (h.stars < 0 || h.stars > 3)) return r.fail("the stars are out of range");
  h.clock = r.f32("the clock");
  h.health = r.f32("the health");
  h.steps = r.u32();
  // This limit also bounds the rest of the file: decode accepts no more runs than steps, and one
  // pose for every kPoseEverySteps of them.
  if (r.ok() && h.steps > kMaxSteps) return r.fail("the attempt is longer than an hour");
  h.finalPose.position = r.vec("the final position");
  h.finalPose.rotation = r.quat("the final rotation");
  h.gold = r.i32(), h.cash = r.i32(), h.xp = r.i32();
  const std::uint32_t splits = r.varint();
  if (r.ok() && splits > 1000) return r.fail("there are too many splits");
  for (std::uint32_t i = 0; i < splits && r.ok(); ++i) h.splits.push_back(r.f32("a split"));
  if (format < 2) {
    // Format 1 has no separate driving time, so the clock stands in; build and decisions stay
    // empty.
    h.driven = h.clock;
    return r.ok();
  }
  h.driven = r.f32("the time driven");
  h.build = r.text(200, "the build");
  const std::uint32_t decisions = r.varint();
  if (r.ok() && decisions > 1000) return r.fail("there are too many decisions");
  for (std::uint32_t i = 0; i < decisions && r.ok(); ++i) {
    const std::uint8_t kind = r.u8();
    const std::uint32_t step = r.varint();
    if (r.ok() && (kind < 1 || kind > 4)) return r.fail("a decision is unknown");
    // Equal steps are allowed, since an offer and its answer can fall on the same step; going back
    // is not. A decision may also stand at h.steps, after the last step driven.
    if (r.ok() && (step > h.steps || (!h.decisions.empty() && step < h.decisions.back().step)))
      return r.fail("a decision's step is out of order");
    h.decisions.push_back({static_cast<Decision::Kind>(kind), step});
  }
  return r.ok();
}

// The compiler and its version, the physics library's, the architecture, and
// the contraction the build was told to use (the build system passes it on),
// with the fused multiply-add the target has when contraction is on.
std::string describeBuild() {
  std::string s;
#if defined(__clang__)
  // Asked before gcc because clang defines __GNUC__ too.
  s = "clang " __clang_version__;
#elif defined(__GNUC__)
  s = "gcc " __VERSION__;
#else
  s = "unknown compiler";
#endif
  const int physics = kv::Physics::libraryVersion();
  // The version is split at the hundreds: 504 gives "5.4".
  s += "; physics " + std::to_string(physics / 100) + "." + std::to_string(physics % 100);
#if defined(__x86_64__)
  s += "; x86_64";
#elif defined(__aarch64__)
  s += "; aarch64";
#elif defined(__i386__)
  s += "; i386";
#else
  s += "; other architecture";
#endif
#ifdef KORVATH_FP_CONTRACT_OFF
  s += "; fp-contract=off";
#else
  s += "; fp-contract=on";
#if defined(__FMA__) || defined(__FP_FAST_FMA) || defined(__FP_FAST_FMAF)
  s += " with fma";  // products and sums fused: other numbers than a build without
#endif
#endif
  return s;
}

}  // namespace

// Pedals and steering are rounded here; reset, camera and skip stay false, as only nitro is taken
// from the switches.
StepInput quantize(const vehicle::DriveInput& in) {
  StepInput s;
  s.throttle = toByte(in.throttle);
  s.brake = toByte(in.brake);
  s.handbrake = toByte(in.handbrake);
  // Clamping would let NaN through to lround, so a steering value that is not finite becomes
  // straight ahead.
  s.steer = toShort(std::isfinite(in.steer) ? in.steer : 0.0f);
  s.nitro = in.nitro;
  return s;
}

// The inverse scaling of quantize. Driving on its result, live and in a replay alike, is what
// gives both the same numbers.
vehicle::DriveInput toDriveInput(const StepInput& s) {
  vehicle::DriveInput d;
  d.throttle = s.throttle / 255.0f;
  d.brake = s.brake / 255.0f;
  d.handbrake = s.handbrake / 255.0f;
  d.steer = s.steer / 32767.0f;
  d.nitro = s.nitro;
  return d;
}

const std::string& simulationBuild() {
  // Built on the first call and kept for the life of the program, so the reference stays valid.
  static const std::string build = describeBuild();
  return build;
}

// Newer files answer from their recorded decisions; format 1 can only be judged by its clock.
bool ReplayHeader::revived() const {
  for (const Decision& d : decisions)
    if (d.kind == Decision::Kind::Revived) return true;
  return unrecordedRevive();
}

// A revive restarts the clock, so times that should rise fall instead. Splits of 30, 55, 12 show
// it between checkpoints; splits of 30, 55 with a final clock of 20 show it after the last one.
// Without splits the answer is false.
bool ReplayHeader::unrecordedRevive() const {
  if (format >= 2) return false;
  for (std::size_t i = 1; i < splits.size(); ++i)
    if (splits[i] < splits[i - 1]) return true;
  return !splits.empty() && clock < splits.back();
}

const char* toString(Outcome o) {
  switch (o) {
    case Outcome::Won: return "Won";
    case Outcome::Lost: return "Lost";
    default: return "Unfinished";
  }
}

std::uint32_t crc32(std::string_view bytes) {
  // One entry for each byte value, computed on the first call, so the loop below takes a byte at a
  // time instead of a bit.
  static const std::array<std::uint32_t, 256> table = [] {
    std::array<std::uint32_t, 256> t{};
    for (std::uint32_t i = 0; i < 256; ++i) {
      std::uint32_t c = i;
      for (int k = 0; k < 8; ++k) c = c & 1 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
      t[i] = c;
    }
    return t;
  }();
  std::uint32_t c = 0xFFFFFFFFu;
  for (unsigned char b : bytes) c = table[(c ^ b) & 0xFF] ^ (c >> 8);
  return c ^ 0xFFFFFFFFu;
}

std::uint32_t Replay::inputSteps() const {
  // Summed in 64 bits and capped, so that huge runs cannot wrap round to a small total.
  std::uint64_t n = 0;
  for (const InputRun& r : inputs) n += r.steps;
  return static_cast<std::uint32_t>(std::min<std::uint64_t>(n, UINT32_MAX));
}

// With samples 0.1 s apart, 0.25 s gives at = 2.5: halfway between samples 2 and 3. Negative times
// give the first sample, times at or past the last sample give the last one, and a recording
// without samples gives the header's final pose.
Pose Replay::poseAt(double seconds) const {
  if (poses.empty()) return header.finalPose;
  const double interval = header.fixedDeltaTime * kPoseEverySteps;
  const double at = std::max(0.0, seconds / interval);
  const std::size_t i = static_cast<std::size_t>(at);
  if (i + 1 >= poses.size()) return {poses.back().position, poses.back().rotation.normalized()};
  const float t = static_cast<float>(at - static_cast<double>(i));
  return {kv::lerp(poses[i].position, poses[i + 1].position, t), kv::slerp(poses[i].rotation, poses[i + 1].rotation, t)};
}

std::string encode(const Replay& replay) {
  Writer w;
  w.out = "KVRP";
  w.u16(kFormatVersion);
  // Written apart because its length goes in front of it.
  Writer header;
  writeHeader(header, replay.header);
  w.u32(static_cast<std::uint32_t>(header.out.size()));
  w.out += header.out;

  w.u32(static_cast<std::uint32_t>(replay.inputs.size()));
  // Both sides start from a default StepInput, so the first run too stores only what differs from
  // it. Full throttle for 120 steps from rest takes three bytes: mask 1, 255, 120.
  StepInput last;
  for (const InputRun& run : replay.inputs) {
    const StepInput& s = run.input;
    std::uint8_t mask = 0;
    if (s.throttle != last.throttle) mask |= kThrottle;
    if (s.brake != last.brake) mask |= kBrake;
    if (s.handbrake != last.handbrake) mask |= kHandbrake;
    if (s.steer != last.steer) mask |= kSteer;
    if (flagsOf(s) != flagsOf(last)) mask |= kFlags;
    w.u8(mask);
    if (mask & kThrottle) w.u8(s.throttle);
    if (mask & kBrake) w.u8(s.brake);
    if (mask & kHandbrake) w.u8(s.handbrake);
    if (mask & kSteer) w.u16(static_cast<std::uint16_t>(s.steer));
    if (mask & kFlags) w.u8(flagsOf(s));
    w.varint(run.steps);
    last = s;
  }

  // Poses: the position as it is, the rotation in 16 bits a component.
  w.u32(static_cast<std::uint32_t>(replay.poses.size()));
  for (const Pose& p : replay.poses) {
    w.vec(p.position);
    const kv::Quat q = p.rotation;
    for (float c : {q.x, q.y, q.z, q.w}) w.u16(static_cast<std::uint16_t>(toShort(c)));
  }
  // Must come last: the checksum covers everything before it, magic and version included.
  w.u32(crc32(w.out));
  // Moved explicitly, as a member of a local object would otherwise be copied.
  return std::move(w.out);
}

// On failure out may be partly filled and must not be used.
bool decode(std::string_view bytes, Replay& out, std::string& error) {
  out = {};
  if (bytes.size() > kMaxFileBytes) return error = "the file is larger than a replay can be", false;
  if (bytes.size() < 4 || bytes.substr(0, 4) != "KVRP") return error = "not a replay file", false;
  // Ten bytes are the magic, the version and the checksum; fewer would make the reads from the end
  // overlap the start.
  if (bytes.size() < 10) return error = "the file ends early (at byte " + std::to_string(bytes.size()) + ")", false;
  // Each char goes through unsigned char first; where char is signed, a byte from 0x80 up would
  // otherwise spread ones over the higher bits.
  const std::uint32_t stored = static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[bytes.size() - 4])) |
                               static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[bytes.size() - 3])) << 8 |
                               static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[bytes.size() - 2])) << 16 |
                               static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[bytes.size() - 1])) << 24;
  // The checksum is left out of the view, so no field can be read from it.
  Reader r(bytes.substr(0, bytes.size() - 4), error);
  const char* skip = nullptr;
  // Already compared above; taken again so that the offsets in messages count from the start of
  // the file.
  r.take(4, skip);
  const std::uint16_t format = r.u16();
  // Asked before the checksum, so a file in an unknown format is reported as that.
  if (format < 1 || format > kFormatVersion)
    return error = "the replay format " + std::to_string(format) + " is not known to this game (it reads 1 to " +
                   std::to_string(kFormatVersion) + ")",
           false;
  if (crc32(bytes.substr(0, bytes.size() - 4)) != stored)
    return error = "the file is damaged or cut short (its checksum does not match)", false;

  const std::uint32_t headerSize = r.u32();
  const std::size_t headerStart = r.offset();
  if (!readHeader(r, out.header, format)) return false;
  // readHeader does not use the stored length; a mismatch means the two sides disagree on the
  // fields.
  if (r.offset() - headerStart != headerSize) return r.fail("the header's length does not match its content");

  const std::uint32_t runs = r.u32();
  // Each run covers at least one step, so this holds before anything is reserved for the runs.
  if (r.ok() && runs > out.header.steps) return r.fail("there are more input runs than steps");
  // In 64 bits, since a single run may claim up to 2^32 - 1 steps and a narrower sum could wrap
  // past the check below.
  std::uint64_t steps = 0;
  StepInput last;
  out.inputs.reserve(r.ok() ? runs : 0);
  for (std::uint32_t i = 0; i < runs && r.ok(); ++i) {
    // Fields whose bit is not in the mask carry over from the run before.
    StepInput s = last;
    const std::uint8_t mask = r.u8();
    if (mask & ~0x1F) return r.fail("an input run is malformed");
    if (mask & kThrottle) s.throttle = r.u8();
    if (mask & kBrake) s.brake = r.u8();
    if (mask & kHandbrake) s.handbrake = r.u8();
    if (mask & kSteer) s.steer = static_cast<std::int16_t>(r.u16());
    if (mask & kFlags) {
      const std::uint8_t f = r.u8();
      if (f & ~0x0F) return r.fail("an input run is malformed");
      s.nitro = f & 1, s.reset = f & 2, s.camera = f & 4, s.skip = f & 8;
    }
    if (s.steer < -32767) return r.fail("a steering value is out of range");
    const std::uint32_t n = r.varint();
    if (r.ok() && n == 0) return r.fail("an input run is empty");
    steps += n;
    if (steps > out.header.steps) return r.fail("the inputs run past the attempt's steps");
    out.inputs.push_back({s, n});
    last = s;
  }
  if (r.ok() && steps != out.header.steps) return r.fail("the inputs cover fewer steps than the attempt");

  const std::uint32_t poses = r.u32();
  // Samples fall on steps 0, 5, 10 and so on, as Tape takes them. So 5 steps have 1 pose, 6 have
  // 2, and 12 have (12 - 1) / 5 + 1 = 3.
  const std::uint32_t expected = out.header.steps == 0 ? 0 : (out.header.steps - 1) / kPoseEverySteps + 1;
  if (r.ok() && poses != expected)
    return r.fail("there are " + std::to_string(poses) + " poses for " + std::to_string(out.header.steps) + " steps");
  out.poses.reserve(r.ok() ? poses : 0);
  for (std::uint32_t i = 0; i < poses && r.ok(); ++i) {
    Pose p;
    p.position = r.vec("a position");
    // Kept as stored (poseAt normalizes), so that a replay read and written
    // again keeps its bytes.
    float c[4];
    for (float& v : c) v = static_cast<std::int16_t>(r.u16()) / 32767.0f;
    p.rotation = kv::Quat{c[0], c[1], c[2], c[3]};
    out.poses.push_back(p);
  }
  // The loops above simply stop when a read fails; the failure is turned into a result here.
  if (!r.ok()) return false;
  if (r.offset() != bytes.size() - 4) return r.fail("there are bytes after the poses");
  return true;
}

kv::FileResult writeReplayFile(const std::string& path, const Replay& replay) {
  return kv::writeFileAtomically(path, encode(replay));
}

// The size limit is passed to the read as well as checked in decode. Errors of either step come
// back with the path in front.
kv::FileResult readReplayFile(const std::string& path, Replay& out) {
  std::string bytes;
  kv::FileResult read = kv::readWholeFile(path, bytes, kMaxFileBytes);
  if (!read) return kv::FileResult::failure(path + ": " + read.error);
  std::string error;
  if (!decode(bytes, out, error)) return kv::FileResult::failure(path + ": " + error);
  return {};
}

}  // namespace replay
