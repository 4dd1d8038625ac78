// The replay file: round trip, what a damaged or hostile file gets, and the
// interpolated poses a ghost follows.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "game/replay/replay_file.h"
#include "tests/support/test_world.h"

using namespace replay;

namespace {

// A short attempt: a few runs with every kind of field and flag, 23 steps.
Replay sample() {
  Replay r;
  ReplayHeader& h = r.header;
  h.gameVersion = "1.0.0";
  h.mode = GAME_MODES::MEGA;
  h.level = 4;
  h.survival = true;
  h.vehicle = 3;
  h.upgradeLevel = 2;
  // Wider than 32 bits, so a seed cut to half its size on the way does not compare equal.
  h.seed = 0x123456789abcdefULL;
  h.recordedAt = 1766000000;
  h.outcome = Outcome::Won;
  h.stars = 2;
  h.clock = 41.25f;
  h.health = 63.5f;
  // The tiny z would vanish if positions were rounded to a few decimals, and the rotation has
  // length 1 to within float rounding.
  h.finalPose = {{1.5f, -2.25f, 1e-7f}, kv::Quat{0.1f, 0.2f, 0.3f, 0.927362f}};
  h.gold = 120, h.cash = 640, h.xp = 230;
  h.splits = {3.5f, 9.25f};
  // More than the clock of 41.25, as in a drive whose clock went back at a revive.
  h.driven = 52.5f;
  h.build = "gcc 12; x86_64; fp-contract=off";
  // The steps rise and stay within the attempt's 23, as decode() demands; the hostile cases below
  // break both rules.
  h.decisions = {{Decision::Kind::ReviveOffered, 8}, {Decision::Kind::ReviveAccepted, 9}, {Decision::Kind::Revived, 20}};
  StepInput a;
  StepInput b{255, 0, 0, -32767, true, false, false};
  StepInput c{17, 200, 255, 1234, false, true, true};
  // The runs add up to 10 + 1 + 7 + 5 = 23 steps, and the header takes its count from them so that
  // the two agree.
  r.inputs = {{a, 10}, {b, 1}, {c, 7}, {a, 5}};
  h.steps = r.inputSteps();
  // One pose for every fifth step, starting at step 0: 23 steps give poses at 0, 5, 10, 15 and 20.
  // A file with another number of poses is refused.
  for (int i = 0; i < 5; ++i)
    r.poses.push_back({{static_cast<float>(i), 0.5f, -3.0f * i}, kv::Quat::angleAxis(20.0f * i, {0, 1, 0})});
  return r;
}

}  // namespace

TEST(ReplayFile, RoundTripsEveryField) {
  const Replay in = sample();
  Replay out;
  std::string error;
  ASSERT_TRUE(decode(encode(in), out, error)) << error;
  const ReplayHeader &a = in.header, &b = out.header;
  EXPECT_EQ(b.gameVersion, a.gameVersion);
  EXPECT_EQ(b.mode, a.mode);
  EXPECT_EQ(b.level, a.level);
  EXPECT_EQ(b.survival, a.survival);
  EXPECT_EQ(b.vehicle, a.vehicle);
  EXPECT_EQ(b.upgradeLevel, a.upgradeLevel);
  EXPECT_EQ(b.seed, a.seed);
  EXPECT_EQ(b.recordedAt, a.recordedAt);
  EXPECT_EQ(b.outcome, a.outcome);
  EXPECT_EQ(b.stars, a.stars);
  EXPECT_EQ(b.clock, a.clock);
  EXPECT_EQ(b.health, a.health);
  EXPECT_EQ(b.steps, a.steps);
  EXPECT_EQ(b.finalPose.position, a.finalPose.position);  // exact: a replay compares it bit for bit
  EXPECT_EQ(b.finalPose.rotation, a.finalPose.rotation);
  EXPECT_EQ(std::vector<int>({b.gold, b.cash, b.xp}), std::vector<int>({a.gold, a.cash, a.xp}));
  EXPECT_EQ(b.splits, a.splits);
  EXPECT_EQ(b.driven, a.driven);
  EXPECT_EQ(b.build, a.build);
  EXPECT_EQ(b.decisions, a.decisions);
  // Not a field that is stored by itself: it follows from the decisions, so it shows that they
  // were understood and not just copied.
  EXPECT_TRUE(b.revived());
  ASSERT_EQ(out.inputs.size(), in.inputs.size());
  for (std::size_t i = 0; i < in.inputs.size(); ++i) {
    EXPECT_EQ(out.inputs[i].input, in.inputs[i].input) << i;
    EXPECT_EQ(out.inputs[i].steps, in.inputs[i].steps) << i;
  }
  ASSERT_EQ(out.poses.size(), in.poses.size());
  for (std::size_t i = 0; i < in.poses.size(); ++i) {
    EXPECT_EQ(out.poses[i].position, in.poses[i].position);
    // Unlike the final pose, the sampled rotations may come back slightly changed. They turn about
    // the y axis alone, so y and w tell everything.
    EXPECT_NEAR(out.poses[i].rotation.y, in.poses[i].rotation.y, 1e-4f);
    EXPECT_NEAR(out.poses[i].rotation.w, in.poses[i].rotation.w, 1e-4f);
  }
  // What was read writes the same bytes: a copied replay stays the same file.
  EXPECT_EQ(encode(out), encode(in));
}

TEST(ReplayFile, QuantizedInputIsWhatTheVehicleGets) {
  // Recording gives the vehicle the quantized value back, so quantizing it
  // again must change nothing; out-of-range values are clamped, non-finite ones are 0.
  struct Case {
    // The two types order their fields differently: steer is third here but fourth in StepInput,
    // with the handbrake the other way round. Pedals scale to 0..255 and steer to -32767..32767,
    // so 0.5 becomes 128, 0.25 becomes 64 and a steer of 0.3333 becomes 10921.
    vehicle::DriveInput in;
    StepInput expected;
  } cases[] = {
      {{1, 0, -1, 0, true}, {255, 0, 0, -32767, true}},
      {{0.5f, 0.25f, 0.3333f, 0}, {128, 64, 0, 10921}},
      {{7, -3, 2, 9, false}, {255, 0, 255, 32767, false}},
      {{NAN, INFINITY, NAN, NAN, false}, {0, 0, 0, 0, false}},
  };
  for (const Case& c : cases) {
    const StepInput q = quantize(c.in);
    EXPECT_EQ(q, c.expected) << c.in.throttle << " " << c.in.steer;
    // If a second pass moved a value by even one unit, the recorded input and the one driven with
    // would drift apart.
    EXPECT_EQ(quantize(toDriveInput(q)), q);
  }
}

TEST(ReplayFile, ATruncatedOrDamagedFileIsRefusedWithAReason) {
  const std::string bytes = encode(sample());
  Replay out;
  // Every length from empty to one byte short is tried, so each field gets cut somewhere, and
  // decode() must stop with a reason each time.
  for (std::size_t n = 0; n < bytes.size(); ++n) {
    std::string error;
    EXPECT_FALSE(decode(std::string_view(bytes).substr(0, n), out, error)) << n;
    EXPECT_FALSE(error.empty()) << n;
  }
  // Starts behind the mark and the format number, which have errors of their own. Bytes 6 and 7
  // belong to the header size, so damage there must also be reported as a checksum error and not
  // as a wrong size.
  for (std::size_t i = 6; i < bytes.size(); i += 7) {
    std::string damaged = bytes;
    // XOR with a value other than 0 changes the byte whatever it was, so no round tests an
    // undamaged file.
    damaged[i] = static_cast<char>(damaged[i] ^ 0x5A);
    std::string error;
    EXPECT_FALSE(decode(damaged, out, error)) << i;
    EXPECT_NE(error.find("checksum"), std::string::npos) << i << ": " << error;
  }
  std::string error;
  EXPECT_FALSE(decode("PK\3\4 something else", out, error));
  EXPECT_EQ(error, "not a replay file");
  std::string later = bytes;
  // The checksum no longer fits either, yet the format must be the reason given: a reader cannot
  // know how an unknown format is checked.
  later[4] = 9;  // a format this reader does not know
  EXPECT_FALSE(decode(later, out, error));
  EXPECT_NE(error.find("format 9"), std::string::npos) << error;
}

// The first format had no time driven, build or decisions: such a file reads
// as it was written, and one whose clock went back held a revive it could not
// record.
TEST(ReplayFile, TheFirstFormatIsReadAsItWasWritten) {
  auto firstFormat = [](Replay r) {
    // With the build text and the decisions empty, what the newer format adds to the header has a
    // fixed size of six bytes and can be cut out below.
    r.header.build.clear();
    r.header.decisions.clear();
    std::string bytes = encode(r);
    // Takes off the 4 byte checksum, which is worked out again once the edits are done.
    bytes.resize(bytes.size() - 4);
    // The header's new tail: the time driven, an empty build text, no decisions.
    const std::uint32_t headerSize = static_cast<unsigned char>(bytes[6]) | static_cast<unsigned char>(bytes[7]) << 8;
    // The header starts at byte 10. With a size of 100 it fills bytes 10 to 109, and bytes 104 to
    // 109 go. The size stored in bytes 6 and 7 is lowered by the same six, or the parts after the
    // header would be read from the wrong place.
    bytes.erase(10 + headerSize - 6, 6);
    bytes[4] = 1;
    bytes[6] = static_cast<char>((headerSize - 6) & 0xFF), bytes[7] = static_cast<char>((headerSize - 6) >> 8);
    // Must come after all the edits, as it covers the changed format number and size too. It is
    // appended lowest byte first.
    const std::uint32_t crc = crc32(bytes);
    for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<char>(crc >> (8 * i)));
    return bytes;
  };
  const struct {
    std::vector<float> splits;
    // Together with the splits this shows whether the clock went back: in the second case the
    // split 2.0 follows 9.25, in the third the attempt ends at 4.0 although a split was taken at
    // 9.25.
    float clock;
    bool revived;
  } cases[] = {{{3.5f, 9.25f}, 41.25f, false}, {{3.5f, 9.25f, 2.0f}, 41.25f, true}, {{3.5f, 9.25f}, 4.0f, true}};
  for (const auto& c : cases) {
    Replay r = sample();
    r.header.splits = c.splits;
    r.header.clock = c.clock;
    Replay out;
    std::string error;
    ASSERT_TRUE(decode(firstFormat(r), out, error)) << error;
    EXPECT_EQ(out.header.format, 1);
    EXPECT_EQ(out.header.driven, c.clock) << "the clock was the whole drive";
    EXPECT_TRUE(out.header.build.empty());
    EXPECT_EQ(out.header.splits, c.splits);
    // With no decisions in the file, the times are the only sign of a revive, and revived() has to
    // take it into account as well.
    EXPECT_EQ(out.header.unrecordedRevive(), c.revived) << c.clock;
    EXPECT_EQ(out.header.revived(), c.revived);
    EXPECT_EQ(out.inputs.size(), r.inputs.size());
  }
}

TEST(ReplayFile, AHostileFileWithAGoodChecksumIsRefused) {
  // Each of these passes the checksum (it is encoded as it stands) but says
  // something a recording cannot.
  struct Case {
    const char* what;
    std::function<void(Replay&)> spoil;
  } cases[] = {
      {"more steps in the runs than the attempt", [](Replay& r) { r.inputs[0].steps = 1000000; }},
      {"fewer steps in the runs", [](Replay& r) { r.header.steps += 50; }},
      {"an empty run", [](Replay& r) { r.inputs[1].steps = 0; }},
      {"poses missing", [](Replay& r) { r.poses.pop_back(); }},
      {"an attempt over an hour", [](Replay& r) { r.header.steps = kMaxSteps + 1; }},
      {"a level 0", [](Replay& r) { r.header.level = 0; }},
      {"an unknown mode", [](Replay& r) { r.header.mode = static_cast<GAME_MODES>(7); }},
      {"four stars", [](Replay& r) { r.header.stars = 4; }},
      {"a NaN clock", [](Replay& r) { r.header.clock = NAN; }},
      {"an infinite position", [](Replay& r) { r.poses[2].position.x = INFINITY; }},
      {"a zero fixed step", [](Replay& r) { r.header.fixedDeltaTime = 0; }},
      {"a long version text", [](Replay& r) { r.header.gameVersion = std::string(5000, 'v'); }},
      {"too many splits", [](Replay& r) { r.header.splits.assign(5000, 1.0f); }},
      {"an unknown decision", [](Replay& r) { r.header.decisions[1].kind = static_cast<Decision::Kind>(9); }},
      {"decisions out of order", [](Replay& r) { r.header.decisions[2].step = 3; }},
      {"a decision after the end", [](Replay& r) { r.header.decisions[2].step = r.header.steps + 1; }},
  };
  for (const Case& c : cases) {
    // A fresh sample for each case, so that the one spoiled value is the only reason for a
    // refusal.
    Replay r = sample();
    c.spoil(r);
    Replay out;
    std::string error;
    // For instance, the added 50 make the header claim 73 steps while the runs hold 23, and the
    // last decision moved to step 3 comes after one at step 9.
    EXPECT_FALSE(decode(encode(r), out, error)) << c.what;
    EXPECT_FALSE(error.empty()) << c.what;
  }
}

TEST(ReplayFile, FilesAreWrittenWholeAndAnUnreadableOneNamesItself) {
  kv::test::TempDir dir;
  const std::string path = dir.file("a.kvr");
  ASSERT_TRUE(writeReplayFile(path, sample()));
  Replay back;
  ASSERT_TRUE(readReplayFile(path, back));
  EXPECT_EQ(back.header.seed, sample().header.seed);
  kv::FileResult missing = readReplayFile(dir.file("none.kvr"), back);
  EXPECT_FALSE(missing);
  // The message has to carry the file's name, so that a log line tells which replay could not be
  // read.
  EXPECT_NE(missing.error.find("none.kvr"), std::string::npos) << missing.error;
}

TEST(ReplayFile, PosesAreInterpolatedOnTheirTenthOfASecond) {
  Replay r;
  // With steps of 0.02 seconds and a pose every five steps, the three poses stand at 0, 0.1 and
  // 0.2 seconds.
  r.header.fixedDeltaTime = 0.02f;
  r.poses = {{{0, 0, 0}, kv::Quat::identity()}, {{10, 0, 0}, kv::Quat::angleAxis(90, {0, 1, 0})},
             {{10, 0, 20}, kv::Quat::angleAxis(90, {0, 1, 0})}};
  struct Case {
    double at;
    kv::Vec3 expected;
  } cases[] = {{0, {0, 0, 0}}, {0.05, {5, 0, 0}}, {0.1, {10, 0, 0}}, {0.125, {10, 0, 5}},
               {0.2, {10, 0, 20}}, {5.0, {10, 0, 20}}, {-1.0, {0, 0, 0}}};
  // 0.125 is a quarter of the way from the second pose to the third, so z is 5. Times before the
  // first pose or after the last hold that pose instead of running on.
  for (const Case& c : cases) {
    const kv::Vec3 p = r.poseAt(c.at).position;
    EXPECT_NEAR(p.x, c.expected.x, 1e-4f) << c.at;
    EXPECT_NEAR(p.z, c.expected.z, 1e-4f) << c.at;
  }
  // Halfway between the first two samples the heading is halfway too.
  const kv::Quat half = r.poseAt(0.05).rotation;
  // 45 degrees gives y 0.3827 and w 0.9239. A plain average of the two rotations, not brought back
  // to length 1, would give 0.3536 and 0.8536 and fail.
  const kv::Quat expected = kv::Quat::angleAxis(45, {0, 1, 0});
  EXPECT_NEAR(half.y, expected.y, 1e-4f);
  EXPECT_NEAR(half.w, expected.w, 1e-4f);
}

TEST(ReplayFile, TapeRunLengthCodesAndSamplesPoses) {
  Tape tape;
  const StepInput idle, gas{255};
  // Steps 0 to 6 are idle and 7 to 11 have full throttle, so equal neighbours must join into runs
  // of 7 and 5. The position holds the step number, which tells below which steps were sampled.
  for (int i = 0; i < 12; ++i) tape.step(i < 7 ? idle : gas, {{static_cast<float>(i), 0, 0}, {}});
  ASSERT_EQ(tape.runs().size(), 2u);
  EXPECT_EQ(tape.runs()[0].steps, 7u);
  EXPECT_EQ(tape.runs()[1].steps, 5u);
  ASSERT_EQ(tape.poses().size(), 3u);  // steps 0, 5 and 10
  EXPECT_EQ(tape.poses()[2].position.x, 10);
  TapeReader reader(tape.runs());
  int gasSteps = 0;
  // Reads exactly as many steps as were recorded, so the reader must be done afterwards, neither
  // earlier nor later.
  for (int i = 0; i < 12; ++i) gasSteps += reader.next().throttle == 255;
  EXPECT_EQ(gasSteps, 5);
  EXPECT_TRUE(reader.done());
  EXPECT_EQ(reader.next().handbrake, 255);  // parked after the end
}
