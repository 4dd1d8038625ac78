// The mixer, the generated sounds, and audio sources turned into voices.
#include <cmath>
#include <fstream>

#include <gtest/gtest.h>

#include "frontend/audio_output.h"
#include "frontend/audio_space.h"
#include "frontend/sound_synth.h"
#include "tests/support/test_world.h"

namespace frontend {
namespace {

// With a constant level, an output sample is simply that level times the gains applied, so the
// expected numbers can be worked out by hand. The default rate matches the 1000 Hz mixers below,
// where at pitch 1 one sample lasts one frame.
std::shared_ptr<const PcmClip> constant(float value, int samples, int rate = 1000) {
  auto c = std::make_shared<PcmClip>();
  c->samples.assign(static_cast<std::size_t>(samples), value);
  c->sampleRate = rate;
  return c;
}

// The output is interleaved stereo: frame i has its left sample at 2 * i and its right at 2 * i +
// 1. Mixing also moves the voices on, so successive calls continue where the last one ended.
std::vector<float> mix(Mixer& m, int frames) {
  std::vector<float> out(static_cast<std::size_t>(frames) * 2);
  m.mix(out.data(), frames);
  return out;
}

// Stereo frames that carry sound.
int audible(const std::vector<float>& s) {
  int n = 0;
  for (std::size_t i = 0; i < s.size(); i += 2) n += std::fabs(s[i]) > 1e-4f ? 1 : 0;
  return n;
}

TEST(MixerTest, VolumeMasterAndClamp) {
  Mixer m(1000);
  // The parameters are volume, pitch and loop, so the first expected sample is 0.5 * 0.5 = 0.25.
  m.play(constant(0.5f, 1000), {0.5f, 1, false});
  auto out = mix(m, 10);
  EXPECT_FLOAT_EQ(out[0], 0.25f);
  EXPECT_FLOAT_EQ(out[1], 0.25f) << "both channels";
  m.play(constant(0.9f, 1000), {1, 1, false});
  m.play(constant(0.9f, 1000), {1, 1, false});
  // Unclamped, the three voices would add up to 0.25 + 0.9 + 0.9 = 2.05.
  out = mix(m, 10);
  EXPECT_FLOAT_EQ(out[0], 1.0f) << "clamped";
  m.setMasterVolume(0);
  out = mix(m, 100);  // ramps down within a few milliseconds
  // size() - 2 is the left sample of the last frame, by which time the ramp is over.
  EXPECT_FLOAT_EQ(out[out.size() - 2], 0.0f);
  EXPECT_GT(out[0], 0.0f) << "the change ramps instead of clicking";
}

TEST(MixerTest, PitchChangesDurationOnceClipsEndLoopsGoOn) {
  Mixer m(1000);
  const auto clip = constant(0.5f, 100);
  const auto once = m.play(clip, {1, 2, false});
  auto out = mix(m, 100);
  // 100 samples read two at a time last 50 frames. The tolerance of one frame leaves room for how
  // the clip's last sample is treated.
  EXPECT_NEAR(audible(out), 50, 1) << "twice the pitch, half the time";
  EXPECT_FALSE(m.isPlaying(once));
  EXPECT_EQ(m.voiceCount(), 0u);

  const auto loop = m.play(clip, {1, 0.5f, true});
  out = mix(m, 500);
  // At half pitch one pass lasts 200 frames, so 500 audible frames are possible only if the clip
  // wraps round.
  EXPECT_EQ(audible(out), 500);
  EXPECT_TRUE(m.isPlaying(loop));
  // isPlaying turns false at once, but the voice stays in the mixer while it fades. It takes
  // another mix before voiceCount drops.
  m.stop(loop);
  EXPECT_FALSE(m.isPlaying(loop));
  out = mix(m, 100);
  EXPECT_FLOAT_EQ(out[out.size() - 2], 0.0f);
  EXPECT_EQ(m.voiceCount(), 0u) << "a stopped voice is removed once silent";
}

TEST(MixerTest, ResamplesToTheOutputRateAndMakesRoomWhenFull) {
  Mixer m(2000);
  // 100 samples at 1000 Hz are 0.1 s, or 200 frames at 2000 Hz. Mixing 400 frames puts the end of
  // the clip inside the buffer.
  m.play(constant(0.5f, 100, 1000), {1, 1, false});
  EXPECT_NEAR(audible(mix(m, 400)), 200, 1) << "a 1 kHz clip lasts twice as many 2 kHz frames";
  for (std::size_t i = 0; i < Mixer::kMaxVoices + 5; ++i) m.play(constant(0.01f, 1000), {1, 1, true});
  EXPECT_EQ(m.voiceCount(), Mixer::kMaxVoices);
  // Voice id 0 means that nothing was started.
  EXPECT_EQ(m.play(std::make_shared<PcmClip>(), {}), 0u) << "an empty clip plays nothing";
}

TEST(MixerTest, PansLoopsBetweenLoopPointsAndFollowsBuses) {
  Mixer m(1000);
  Mixer::Params left{1, 1, false};
  left.pan = -1;
  m.play(constant(0.5f, 1000), left);
  auto out = mix(m, 10);
  EXPECT_FLOAT_EQ(out[0], 0.5f);
  EXPECT_FLOAT_EQ(out[1], 0.0f) << "hard left leaves the right side silent";
  // Stopping only begins a fade, so 100 frames are mixed to clear the old voice before the next
  // clip's samples are checked.
  m.stopAll();
  mix(m, 100);

  // An intro of 0.1 then a loop region of 0.9 that repeats without the intro.
  auto clip = std::make_shared<PcmClip>();
  clip->sampleRate = 1000;
  // Each resize fills only the samples it adds, giving 0.1 in 0 to 9, 0.9 in 10 to 29 and -0.5 in
  // 30 to 39. With the loop from 10 up to 20, frames 0 to 9 play the intro and later frames stay
  // at 0.9.
  clip->samples.assign(10, 0.1f);
  clip->samples.resize(30, 0.9f);
  clip->loopStart = 10;
  clip->loopEnd = 20;  // the tail past the loop end is never heard while looping
  clip->samples.resize(40, -0.5f);
  m.play(clip, {1, 1, true});
  out = mix(m, 100);
  EXPECT_FLOAT_EQ(out[2 * 5], 0.1f);
  int intro = 0, tail = 0;
  // Counting starts after the first pass through the intro. From there a small positive value
  // would mean a return to sample 0, and a negative one a run past the loop end.
  for (std::size_t i = 2 * 10; i < out.size(); i += 2) {
    intro += out[i] < 0.5f && out[i] > 0 ? 1 : 0;
    tail += out[i] < 0 ? 1 : 0;
  }
  EXPECT_EQ(intro, 0) << "the loop goes back to its start, not the clip's";
  EXPECT_EQ(tail, 0);

  m.setBusVolume(Bus::Effects, 0.5f);
  out = mix(m, 100);
  // 0.9 * 0.5 = 0.45, read from the last frame so that the volume ramp has finished.
  EXPECT_NEAR(out[out.size() - 2], 0.45f, 1e-5f);
  m.setBusVolume(Bus::Music, 0);
  EXPECT_NEAR(mix(m, 10)[0], 0.45f, 1e-5f) << "the music bus leaves effects alone";
}

TEST(MixerTest, AFullBudgetGivesWayToMoreImportantSoundsOnly) {
  Mixer m(1000);
  std::vector<Mixer::VoiceId> ids;
  for (std::size_t i = 0; i < Mixer::kMaxVoices; ++i) {
    Mixer::Params p{0.01f, 1, true};
    // A larger number means less important. Voice 3, at 200, is therefore the one to give way,
    // while a new sound at 250 finds nothing below it and is refused.
    p.priority = i == 3 ? 200 : 128;
    ids.push_back(m.play(constant(0.5f, 100), p));
  }
  Mixer::Params minor{1, 1, false};
  minor.priority = 250;
  EXPECT_EQ(m.play(constant(0.5f, 100), minor), 0u) << "no voice is less important";
  Mixer::Params major{1, 1, false};
  major.priority = 10;
  EXPECT_NE(m.play(constant(0.5f, 100), major), 0u);
  EXPECT_FALSE(m.isPlaying(ids[3])) << "the least important voice made room";
  EXPECT_TRUE(m.isPlaying(ids[2]));
  EXPECT_EQ(m.voiceCount(), Mixer::kMaxVoices);
}

TEST(AudioSpace, DistancePanAndDoppler) {
  kv::test::TestWorld world;
  auto& source = world->createObject("S").AddComponent<kv::AudioSource>();
  source.spatialBlend = 1;
  source.minDistance = 5;
  source.maxDistance = 200;
  // The ear is at the origin and the second vector is its right-hand direction: a source at x = 10
  // pans to +kMaxPan.
  const Listener ear{{0, 0, 0}, {1, 0, 0}, {}};
  struct Case {
    const char* what;
    kv::Vec3 at, velocity;
    float gain, pan, pitch;  // a negative pitch: only "above 1" (2) or "below 1" (0.5) is checked
  };
  // The expected gain is minDistance over distance, held at 1 inside the minimum and 0 beyond the
  // maximum: 5 / 10 = 0.5 and 5 / 20 = 0.25, while a distance of 3 gives 1 and 250 gives 0.
  const Case cases[] = {
      {"near, ahead", {0, 0, 3}, {}, 1, 0, 1},
      {"twice the minimum", {0, 0, 10}, {}, 0.5f, 0, 1},
      {"beyond the maximum", {0, 0, 250}, {}, 0, 0, 1},
      {"left", {-10, 0, 0}, {}, 0.5f, -kMaxPan, 1},
      {"right", {10, 0, 0}, {}, 0.5f, kMaxPan, 1},
      {"coming closer", {0, 0, 20}, {0, 0, -30}, 0.25f, 0, -2},
      {"going away", {0, 0, 20}, {0, 0, 30}, 0.25f, 0, -0.5f},
      {"passing sideways", {0, 0, 20}, {30, 0, 0}, 0.25f, 0, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const Placement p = place(ear, c.at, c.velocity, source);
    EXPECT_NEAR(p.gain, c.gain, 1e-4f);
    EXPECT_NEAR(p.pan, c.pan, 1e-4f);
    // With sound travelling at about 343 m/s, 30 m/s gives roughly 343 / 313 = 1.10 approaching
    // and 343 / 373 = 0.92 receding, so both bounds leave some slack.
    if (c.pitch == -2) EXPECT_GT(p.pitch, 1.08f) << "a noticeable rise at 30 m/s";
    else if (c.pitch == -0.5f) EXPECT_LT(p.pitch, 0.93f);
    else EXPECT_NEAR(p.pitch, c.pitch, 1e-4f);
  }
  source.spatialBlend = 0;
  // This position and velocity would change gain, pan and pitch if the source were spatial.
  const Placement flat = place(ear, {-10, 0, 50}, {0, 0, -30}, source);
  EXPECT_EQ(flat.gain, 1);
  EXPECT_EQ(flat.pan, 0);
  EXPECT_EQ(flat.pitch, 1) << "a 2D source is heard as is";
}

TEST(SoundSynth, EveryNamedSoundIsAudibleInRangeAndLoopsLoopSeamlessly) {
  for (const std::string& name : synthesizedClipNames()) {
    SCOPED_TRACE(name);
    const PcmClip c = synthesizeClip(name);
    ASSERT_GT(c.samples.size(), 100u);
    float peak = 0;
    for (float s : c.samples) peak = std::max(peak, std::fabs(s));
    EXPECT_GT(peak, 0.1f);
    EXPECT_LE(peak, 1.0f);
  }
  for (const char* loop : {"engine", "skid", "nitro", "wind"}) {
    SCOPED_TRACE(loop);
    const PcmClip c = synthesizeClip(loop);
    // The step from the last sample to the first is like any other step.
    float maxStep = 0;
    // The largest step between neighbouring samples is the yardstick for the seam. A jump from
    // last to first well beyond it would be heard as a click on each repeat.
    for (std::size_t i = 1; i < c.samples.size(); ++i) maxStep = std::max(maxStep, std::fabs(c.samples[i] - c.samples[i - 1]));
    EXPECT_LE(std::fabs(c.samples.front() - c.samples.back()), maxStep * 1.05f);
  }
  EXPECT_FALSE(synthesizeClip("Checkpoint").samples.empty()) << "names are case-insensitive";
  EXPECT_TRUE(synthesizeClip("no-such-sound").samples.empty());
}

TEST(MusicSynth, EachPieceHasAnIntroAndALoopThatRepeatsWithoutASeam) {
  for (const char* name : {"music_menu", "music_level"}) {
    SCOPED_TRACE(name);
    const PcmClip c = synthesizeClip(name);
    ASSERT_GT(c.samples.size(), static_cast<std::size_t>(10 * c.sampleRate)) << "long enough not to tire";
    ASSERT_GT(c.loopStart, 0u) << "an intro before the loop";
    // loopEnd is exclusive, so the last sample of the loop is loopEnd - 1. These pieces have no
    // tail after it.
    ASSERT_EQ(c.loopEnd, c.samples.size());
    float peak = 0, maxStep = 0;
    for (std::size_t i = 1; i < c.samples.size(); ++i) {
      peak = std::max(peak, std::fabs(c.samples[i]));
      maxStep = std::max(maxStep, std::fabs(c.samples[i] - c.samples[i - 1]));
    }
    EXPECT_GT(peak, 0.3f);
    EXPECT_LE(peak, 1.0f);
    // Going round: from the loop's last sample to its first is like any other step.
    EXPECT_LE(std::fabs(c.samples[c.loopStart] - c.samples[c.loopEnd - 1]), maxStep);
    // Quiet stretches are rare: it plays all along.
    int silentSeconds = 0;
    // Looks at whole seconds of the loop only; a remainder shorter than a second is not judged.
    // One sample of 0.05 or more is enough for a second to count as playing.
    for (std::size_t from = c.loopStart; from + c.sampleRate <= c.loopEnd; from += c.sampleRate) {
      float loud = 0;
      for (std::size_t i = from; i < from + c.sampleRate; ++i) loud = std::max(loud, std::fabs(c.samples[i]));
      silentSeconds += loud < 0.05f ? 1 : 0;
    }
    EXPECT_EQ(silentSeconds, 0);
  }
}

// Writes a 16-bit PCM WAV file with a 44-byte header. samples holds the channels interleaved, so
// its size is frames times channels. Integers are written as they lie in memory, which matches the
// format's little-endian order only on a little-endian host.
void writeWav16(const std::string& path, int rate, int channels, const std::vector<short>& samples) {
  std::ofstream f(path, std::ios::binary);
  auto u32 = [&](unsigned v) { f.write(reinterpret_cast<const char*>(&v), 4); };
  auto u16 = [&](unsigned short v) { f.write(reinterpret_cast<const char*>(&v), 2); };
  const unsigned bytes = static_cast<unsigned>(samples.size() * 2);
  f.write("RIFF", 4);
  // The RIFF size leaves out the first 8 bytes of the file: 36 bytes of header remain, plus the
  // data. Six samples make 12 bytes of data and a size of 48.
  u32(36 + bytes);
  f.write("WAVEfmt ", 8);
  u32(16);
  u16(1);
  u16(static_cast<unsigned short>(channels));
  u32(static_cast<unsigned>(rate));
  // Bytes per second, then below it bytes per frame: 8000 Hz stereo gives 8000 * 2 * 2 = 32000 and
  // 2 * 2 = 4.
  u32(static_cast<unsigned>(rate * channels * 2));
  u16(static_cast<unsigned short>(channels * 2));
  u16(16);
  f.write("data", 4);
  u32(bytes);
  f.write(reinterpret_cast<const char*>(samples.data()), bytes);
}

// Sources turned into voices; the test mixes by hand instead of a device.
class AudioOutputTest : public ::testing::Test {
 protected:
  AudioOutputTest() : audio(world.log(), {world.dataDir().path()}, false) {
    source = &world->createObject("Speaker").AddComponent<kv::AudioSource>();
    source->clip = clipOf(44100);  // a second at the mixer's rate
  }
  // Clips made here have a level of 0.2, so the loudness expected in these tests is 0.2 times the
  // gains in force.
  static std::shared_ptr<kv::AudioClip> clipOf(int samples) {
    auto c = std::make_shared<kv::AudioClip>();
    c->sampleRate = 44100;
    c->samples.assign(static_cast<std::size_t>(samples), 0.2f);
    return c;
  }
  // Collects the scene into a fresh snapshot and hands it to the output, so a change to a source
  // or to the audio settings is heard only after the next sync. The fixed step of 1/60 s is also
  // what turns a source's movement between two calls into a speed.
  void sync() {
    SceneSnapshot snapshot;
    SceneCollector().collect(world.engine(), snapshot);
    audio.sync(snapshot, world->audio(), 1.0f / 60);
  }
  // Volume changes ramp, so the last sample shows the settled level, provided enough frames are
  // mixed. The frames also use up the clip: a test must stay below its length unless it wants the
  // end or the source loops.
  float mixed(int frames) {  // the last left sample
    return mix(audio.mixer(), frames)[static_cast<std::size_t>(frames - 1) * 2];
  }
  // The order of these members matters: audio is constructed with world's log and data directory,
  // so world must come first. It is then also destroyed last.
  kv::test::TestWorld world;
  AudioOutput audio;
  kv::AudioSource* source = nullptr;
};

TEST_F(AudioOutputTest, PlayingSourcesHaveOneVoiceThatFollowsThem) {
  sync();
  EXPECT_EQ(audio.mixer().voiceCount(), 0u);
  source->Play();
  sync();
  // A second sync without a new Play must keep the voice it has rather than add another.
  sync();
  EXPECT_EQ(audio.mixer().voiceCount(), 1u);
  EXPECT_NEAR(mixed(100), 0.2f, 1e-5f);

  source->volume = 0.5f;
  sync();
  EXPECT_NEAR(mixed(1000), 0.1f, 1e-5f);
  world->audio().masterVolume = 0;
  sync();
  EXPECT_NEAR(mixed(1000), 0.0f, 1e-5f) << "master volume";
  world->audio().masterVolume = 1;
  source->mute = true;
  sync();
  EXPECT_NEAR(mixed(1000), 0.0f, 1e-5f) << "muted";
  source->mute = false;

  source->Stop();
  sync();
  // Stop lets the voice fade, so frames have to be mixed before it leaves the mixer.
  mixed(1000);
  EXPECT_EQ(audio.mixer().voiceCount(), 0u);
}

TEST_F(AudioOutputTest, ClipPlayedOnceStaysSilentUntilPlayedAgain) {
  source->clip = clipOf(500);
  source->Play();
  sync();
  // 500 samples at the mixer's own rate end well within these 1000 frames. Two syncs follow, to
  // show that the finished play is remembered and not just skipped once.
  mixed(1000);  // the clip ends
  sync();
  sync();
  EXPECT_EQ(audio.mixer().voiceCount(), 0u) << "still isPlaying in the model, but not started over";
  source->Play();
  sync();
  EXPECT_EQ(audio.mixer().voiceCount(), 1u);

  source->Play();  // again while playing: starts over, the old voice fades out
  sync();
  EXPECT_EQ(audio.mixer().voiceCount(), 2u);
  // Long enough for the old voice to fade and for the new one to play its 500 samples to the end.
  mixed(1000);
  EXPECT_EQ(audio.mixer().voiceCount(), 0u);
}

TEST_F(AudioOutputTest, OneShotsOutliveTheirSourceWhichFallsSilentWhenInactive) {
  // Looping rules out the clip's own end as the reason for the source's silence later. The
  // one-shot has 44100 samples and outlasts the 2100 frames mixed here.
  source->loop = true;
  source->Play();
  source->PlayOneShot(clipOf(44100));
  sync();
  EXPECT_TRUE(source->takeOneShots().empty()) << "one-shots are taken from the model";
  EXPECT_EQ(audio.mixer().voiceCount(), 2u);
  source->gameObject().SetActive(false);
  sync();
  mixed(2000);
  EXPECT_EQ(audio.mixer().voiceCount(), 1u) << "only the one-shot goes on";
  EXPECT_NEAR(mixed(100), 0.2f, 1e-5f);
}

TEST_F(AudioOutputTest, PlacedSourcesAreHeardFromTheCameraAndMusicFollowsItsLevelAndDuck) {
  auto& eye = world->createObject("Eye");
  eye.AddComponent<kv::Camera>();
  source->spatialBlend = 1;
  source->minDistance = 2;
  source->loop = true;
  source->transform().setPosition({-4, 0, 0});  // to the camera's left, twice the minimum away
  source->Play();
  sync();
  auto out = mix(audio.mixer(), 100);
  // The gain is 2 / 4 = 0.5, so the left side gets 0.2 * 0.5 = 0.1. Panning left keeps that side
  // whole and scales the right by 1 - kMaxPan. Indices 198 and 199 are the two sides of the last
  // of 100 frames.
  EXPECT_NEAR(out[198], 0.1f, 1e-4f) << "left, at half loudness";
  EXPECT_NEAR(out[199], 0.1f * (1 - kMaxPan), 1e-4f);
  eye.transform().setRotation(kv::Quat::euler(0, 180, 0));  // turned round: now on the right
  sync();
  // More frames than before, so the ramp to the new pan has ended by the samples compared.
  out = mix(audio.mixer(), 1000);
  EXPECT_LT(out[1998], out[1999]);

  source->spatialBlend = 0;
  source->group = kv::AudioGroup::Music;
  world->audio().musicVolume = 0.5f;
  sync();
  // The group level gives 0.2 * 0.5 = 0.1, and the duck then multiplies it again by 0.5 to 0.05.
  EXPECT_NEAR(mixed(1000), 0.1f, 1e-4f);
  audio.setMusicDuck(0.5f);
  sync();
  EXPECT_NEAR(mixed(1000), 0.05f, 1e-4f) << "ducked under the music level";
  world->audio().userVolume = 0;
  sync();
  EXPECT_NEAR(mixed(1000), 0.0f, 1e-5f) << "the player's master level";
}

TEST_F(AudioOutputTest, ASourceComingCloserSoundsHigherAndGoingAwayLower) {
  world->createObject("Eye").AddComponent<kv::Camera>();
  source->spatialBlend = 1;
  source->clip = clipOf(4410);  // 0.1 s: a higher pitch plays it in fewer frames
  // Returns how many frames a clip lasts for a source moving at a steady speed: 0.5 m per sync of
  // 1/60 s is 30 m/s. The source is silent while it moves, yet its speed is measured. The 40 syncs
  // also outlast the false speed caused by the jump back to z = 100.
  auto framesHeard = [&](float metresPerFrame) {
    source->transform().setPosition({0, 0, 100});
    for (int i = 0; i < 40; ++i) {  // the measured speed settles
      source->transform().setPosition(source->transform().position() + kv::Vec3{0, 0, metresPerFrame});
      sync();
    }
    source->Play();
    sync();
    int n = 0;
    // The threshold is low because a source this far away may be very quiet. Both channels are
    // counted, hence the division by 2. 8000 frames exceed the longest case, so the voice is gone
    // before the next call.
    for (float v : mix(audio.mixer(), 8000)) n += std::fabs(v) > 1e-6f ? 1 : 0;
    return n / 2;
  };
  const int still = framesHeard(0);
  EXPECT_NEAR(still, 4410, 2);
  // Taking sound at about 343 m/s, the clip lasts near 4410 * 313 / 343 = 4024 frames approaching
  // and 4410 * 373 / 343 = 4796 receding.
  EXPECT_LT(framesHeard(-0.5f), still * 0.93) << "30 m/s towards the camera";
  EXPECT_GT(framesHeard(0.5f), still * 1.07) << "30 m/s away";
}

TEST_F(AudioOutputTest, ClipsComeFromSamplesFilesOrTheirName) {
  EXPECT_EQ(audio.pcmFor(source->clip)->samples.size(), 44100u);

  // Six values in two channels make three frames. 16384 is half of the 16-bit full scale of 32768,
  // and both sides are equal, so the mono samples are 0.5, -0.5 and 0.
  writeWav16(world.dataDir().file("beep.wav"), 8000, 2, {16384, 16384, -16384, -16384, 0, 0});
  auto wav = std::make_shared<kv::AudioClip>();
  wav->path = "beep.wav";  // relative to the asset directory
  auto pcm = audio.pcmFor(wav);
  ASSERT_NE(pcm, nullptr);
  EXPECT_EQ(pcm->sampleRate, 8000);
  ASSERT_EQ(pcm->samples.size(), 3u) << "stereo mixed down to mono";
  EXPECT_NEAR(pcm->samples[0], 0.5f, 0.01f);
  EXPECT_NEAR(pcm->samples[1], -0.5f, 0.01f);

  // With neither samples nor a path, the clip's name selects a generated sound.
  auto named = std::make_shared<kv::AudioClip>();
  named->name = "engine";
  ASSERT_NE(audio.pcmFor(named), nullptr);
  EXPECT_FALSE(audio.pcmFor(named)->samples.empty());

  auto missing = std::make_shared<kv::AudioClip>();
  missing->path = "nowhere.wav";
  // A file that cannot be loaded gives null and leaves its path in the log; it does not throw.
  EXPECT_EQ(audio.pcmFor(missing), nullptr);
  EXPECT_TRUE(world.logs().contains("nowhere.wav"));
}

TEST_F(AudioOutputTest, SoundsMadeInTheBackgroundAreTheSoundsMadeOnDemand) {
  audio.prepareGeneratedSounds();
  audio.prepareGeneratedSounds();  // once
  for (const char* name : {"music_menu", "engine", "checkpoint"}) {
    SCOPED_TRACE(name);
    auto clip = std::make_shared<kv::AudioClip>();
    clip->name = name;
    auto pcm = audio.pcmFor(clip);
    ASSERT_NE(pcm, nullptr);
    const PcmClip direct = synthesizeClip(name);
    // Exact comparison of floats is intended: a sound must not depend on which thread made it.
    EXPECT_EQ(pcm->samples, direct.samples);
    EXPECT_EQ(pcm->loopStart, direct.loopStart);
    EXPECT_EQ(pcm->loopEnd, direct.loopEnd);
    EXPECT_EQ(audio.pcmFor(clip), pcm) << "kept";
  }
  auto unknown = std::make_shared<kv::AudioClip>();
  unknown->name = "no_such_sound";
  // An unknown name gives null here, whereas synthesizeClip returns an empty clip for one.
  EXPECT_EQ(audio.pcmFor(unknown), nullptr);
  // A loop asked for while its sound is still being made starts once it is.
  auto music = std::make_shared<kv::AudioClip>();
  music->name = "music_level";
  source->clip = music;
  source->loop = true;
  source->Play();
  sync();
  ASSERT_NE(audio.pcmFor(music), nullptr);  // taken from the thread, or made here if it is not done
  // The first sync may or may not have found the sound ready. Either way there must be exactly one
  // voice now: started late, or kept from before.
  sync();
  EXPECT_EQ(audio.mixer().voiceCount(), 1u);
  // An output that goes away while its sounds are still being made stops
  // the making (the destructor joins the thread).
  AudioOutput brief(world.log(), {world.dataDir().path()}, false);
  // Nothing waits for the sounds here, so brief is destroyed at the end of the test with work
  // possibly in progress. That happens before the fixture's world, whose log it was given, goes
  // away.
  brief.prepareGeneratedSounds();
}

}  // namespace
}  // namespace frontend
