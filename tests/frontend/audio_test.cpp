// The mixer, the generated sounds, and audio sources turned into voices.
#include <cmath>
#include <fstream>

#include <gtest/gtest.h>

#include "frontend/audio_output.h"
#include "frontend/sound_synth.h"
#include "tests/support/test_world.h"

namespace frontend {
namespace {

std::shared_ptr<const PcmClip> constant(float value, int samples, int rate = 1000) {
  auto c = std::make_shared<PcmClip>();
  c->samples.assign(static_cast<std::size_t>(samples), value);
  c->sampleRate = rate;
  return c;
}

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
  m.play(constant(0.5f, 1000), {0.5f, 1, false});
  auto out = mix(m, 10);
  EXPECT_FLOAT_EQ(out[0], 0.25f);
  EXPECT_FLOAT_EQ(out[1], 0.25f) << "both channels";
  m.play(constant(0.9f, 1000), {1, 1, false});
  m.play(constant(0.9f, 1000), {1, 1, false});
  out = mix(m, 10);
  EXPECT_FLOAT_EQ(out[0], 1.0f) << "clamped";
  m.setMasterVolume(0);
  out = mix(m, 100);  // ramps down within a few milliseconds
  EXPECT_FLOAT_EQ(out[out.size() - 2], 0.0f);
  EXPECT_GT(out[0], 0.0f) << "the change ramps instead of clicking";
}

TEST(MixerTest, PitchChangesDurationOnceClipsEndLoopsGoOn) {
  Mixer m(1000);
  const auto clip = constant(0.5f, 100);
  const auto once = m.play(clip, {1, 2, false});
  auto out = mix(m, 100);
  EXPECT_NEAR(audible(out), 50, 1) << "twice the pitch, half the time";
  EXPECT_FALSE(m.isPlaying(once));
  EXPECT_EQ(m.voiceCount(), 0u);

  const auto loop = m.play(clip, {1, 0.5f, true});
  out = mix(m, 500);
  EXPECT_EQ(audible(out), 500);
  EXPECT_TRUE(m.isPlaying(loop));
  m.stop(loop);
  EXPECT_FALSE(m.isPlaying(loop));
  out = mix(m, 100);
  EXPECT_FLOAT_EQ(out[out.size() - 2], 0.0f);
  EXPECT_EQ(m.voiceCount(), 0u) << "a stopped voice is removed once silent";
}

TEST(MixerTest, ResamplesToTheOutputRateAndMakesRoomWhenFull) {
  Mixer m(2000);
  m.play(constant(0.5f, 100, 1000), {1, 1, false});
  EXPECT_NEAR(audible(mix(m, 400)), 200, 1) << "a 1 kHz clip lasts twice as many 2 kHz frames";
  for (std::size_t i = 0; i < Mixer::kMaxVoices + 5; ++i) m.play(constant(0.01f, 1000), {1, 1, true});
  EXPECT_EQ(m.voiceCount(), Mixer::kMaxVoices);
  EXPECT_EQ(m.play(std::make_shared<PcmClip>(), {}), 0u) << "an empty clip plays nothing";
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
  for (const char* loop : {"engine", "skid", "nitro"}) {
    SCOPED_TRACE(loop);
    const PcmClip c = synthesizeClip(loop);
    // The step from the last sample to the first is like any other step.
    float maxStep = 0;
    for (std::size_t i = 1; i < c.samples.size(); ++i) maxStep = std::max(maxStep, std::fabs(c.samples[i] - c.samples[i - 1]));
    EXPECT_LE(std::fabs(c.samples.front() - c.samples.back()), maxStep * 1.05f);
  }
  EXPECT_FALSE(synthesizeClip("Checkpoint").samples.empty()) << "names are case-insensitive";
  EXPECT_TRUE(synthesizeClip("no-such-sound").samples.empty());
}

void writeWav16(const std::string& path, int rate, int channels, const std::vector<short>& samples) {
  std::ofstream f(path, std::ios::binary);
  auto u32 = [&](unsigned v) { f.write(reinterpret_cast<const char*>(&v), 4); };
  auto u16 = [&](unsigned short v) { f.write(reinterpret_cast<const char*>(&v), 2); };
  const unsigned bytes = static_cast<unsigned>(samples.size() * 2);
  f.write("RIFF", 4);
  u32(36 + bytes);
  f.write("WAVEfmt ", 8);
  u32(16);
  u16(1);
  u16(static_cast<unsigned short>(channels));
  u32(static_cast<unsigned>(rate));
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
  static std::shared_ptr<kv::AudioClip> clipOf(int samples) {
    auto c = std::make_shared<kv::AudioClip>();
    c->sampleRate = 44100;
    c->samples.assign(static_cast<std::size_t>(samples), 0.2f);
    return c;
  }
  void sync() {
    SceneSnapshot snapshot;
    SceneCollector().collect(world.engine(), snapshot);
    audio.sync(snapshot, world->audio().masterVolume);
  }
  float mixed(int frames) {  // the last left sample
    return mix(audio.mixer(), frames)[static_cast<std::size_t>(frames - 1) * 2];
  }
  kv::test::TestWorld world;
  AudioOutput audio;
  kv::AudioSource* source = nullptr;
};

TEST_F(AudioOutputTest, PlayingSourcesHaveOneVoiceThatFollowsThem) {
  sync();
  EXPECT_EQ(audio.mixer().voiceCount(), 0u);
  source->Play();
  sync();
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
  mixed(1000);
  EXPECT_EQ(audio.mixer().voiceCount(), 0u);
}

TEST_F(AudioOutputTest, ClipPlayedOnceStaysSilentUntilPlayedAgain) {
  source->clip = clipOf(500);
  source->Play();
  sync();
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
  mixed(1000);
  EXPECT_EQ(audio.mixer().voiceCount(), 0u);
}

TEST_F(AudioOutputTest, OneShotsOutliveTheirSourceWhichFallsSilentWhenInactive) {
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

TEST_F(AudioOutputTest, ClipsComeFromSamplesFilesOrTheirName) {
  EXPECT_EQ(audio.pcmFor(source->clip)->samples.size(), 44100u);

  writeWav16(world.dataDir().file("beep.wav"), 8000, 2, {16384, 16384, -16384, -16384, 0, 0});
  auto wav = std::make_shared<kv::AudioClip>();
  wav->path = "beep.wav";  // relative to the asset directory
  auto pcm = audio.pcmFor(wav);
  ASSERT_NE(pcm, nullptr);
  EXPECT_EQ(pcm->sampleRate, 8000);
  ASSERT_EQ(pcm->samples.size(), 3u) << "stereo mixed down to mono";
  EXPECT_NEAR(pcm->samples[0], 0.5f, 0.01f);
  EXPECT_NEAR(pcm->samples[1], -0.5f, 0.01f);

  auto named = std::make_shared<kv::AudioClip>();
  named->name = "engine";
  ASSERT_NE(audio.pcmFor(named), nullptr);
  EXPECT_FALSE(audio.pcmFor(named)->samples.empty());

  auto missing = std::make_shared<kv::AudioClip>();
  missing->path = "nowhere.wav";
  EXPECT_EQ(audio.pcmFor(missing), nullptr);
  EXPECT_TRUE(world.logs().contains("nowhere.wav"));
}

}  // namespace
}  // namespace frontend
