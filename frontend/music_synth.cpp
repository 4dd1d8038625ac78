/*
 * Renders two pieces of music into sample buffers by adding up notes. Each piece lays out a Score
 * with one intro bar and eight loop bars, then walks its chord table and places pads, basses,
 * plucks and drums at times in seconds. An instrument is a function from time since the note began
 * to a sample value, and the Score adds the envelope's end and the wrapping. The closing step
 * scales the whole buffer to a common peak and marks the loop points.
 */
#include "frontend/music_synth.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace frontend {

namespace {

constexpr int kRate = 22050;
constexpr float kTwoPi = 6.28318530718f;

// Note 69 is 440 Hz and every 12 notes double it, so note 57 gives 220 Hz and note 45 gives 110
// Hz.
float midiHz(int note) { return 440.0f * std::pow(2.0f, static_cast<float>(note - 69) / 12.0f); }

// A piece under construction: an intro of `introSamples`, then a loop of
// `loopSamples`. Anything written past the loop's end wraps onto its start.
class Score {
 public:
  Score(std::size_t introSamples, std::size_t loopSamples)
      : intro_(introSamples), loop_(loopSamples), samples_(introSamples + loopSamples, 0.0f) {}

  void add(std::size_t at, float v) {
    // With an intro of 100 samples and a loop of 1000, position 1150 becomes 100 + 1050 % 1000 =
    // 150. The loop length must not be zero.
    if (at >= intro_) at = intro_ + (at - intro_) % loop_;
    samples_[at] += v;
  }

  // A note from `start` seconds for `length` seconds (plus its release).
  template <class Voice>
  void note(float start, float length, float release, Voice voice) {
    const auto from = static_cast<std::size_t>(start * kRate);
    const auto n = static_cast<std::size_t>((length + release) * kRate);
    for (std::size_t i = 0; i < n; ++i) {
      const float x = static_cast<float>(i) / kRate;
      // Full level up to `length`, then a straight fade to zero. With length 0.05 and release 0.5,
      // the factor at 0.3 s is 1 - 0.25 / 0.5 = 0.5. Ending a note without the fade would click.
      const float env = x < length ? 1.0f : std::max(0.0f, 1.0f - (x - length) / release);
      add(from + i, env * voice(x));
    }
  }

  PcmClip finish(float level) {
    // The small starting value keeps the division below defined for a silent score. Because
    // everything is divided by the peak, the instruments' levels matter just relative to each
    // other.
    float peak = 1e-6f;
    for (float v : samples_) peak = std::max(peak, std::fabs(v));
    PcmClip c;
    c.sampleRate = kRate;
    c.samples.resize(samples_.size());
    for (std::size_t i = 0; i < samples_.size(); ++i) c.samples[i] = level * samples_[i] / peak;
    c.loopStart = intro_;
    c.loopEnd = intro_ + loop_;
    return c;
  }

 private:
  std::size_t intro_, loop_;
  std::vector<float> samples_;
};

// Instruments: functions of the time since the note began.
auto pad(float hz, float level) {
  return [hz, level](float x) {
    const float attack = std::min(1.0f, x / 0.25f);
    // The second voice is 0.4 % sharp: at 440 Hz it runs at 441.76 Hz, so the two drift in and out
    // of phase about 1.8 times a second.
    const float detune = 1.004f;
    return level * attack *
           (std::sin(kTwoPi * hz * x) + 0.5f * std::sin(kTwoPi * hz * detune * x + 1.0f) +
            0.25f * std::sin(kTwoPi * 2 * hz * x) + 0.12f * std::sin(kTwoPi * 3 * hz / detune * x));
  };
}

auto pluck(float hz, float level, float decay) {
  return [hz, level, decay](float x) {
    // The attack reaches full level after 1/300 s, short enough to sound struck but without the
    // click of a sudden start.
    const float env = std::exp(-x * decay) * std::min(1.0f, x * 300.0f);
    return level * env * (std::sin(kTwoPi * hz * x) + 0.35f * std::sin(kTwoPi * 2 * hz * x) + 0.15f * std::sin(kTwoPi * 4 * hz * x));
  };
}

auto bass(float hz, float level) {
  return [hz, level](float x) {
    const float env = std::min(1.0f, x * 200.0f) * (0.6f + 0.4f * std::exp(-x * 6.0f));
    // The cube of a sine contains its third harmonic, so the last term below brightens the tone.
    const float body = std::sin(kTwoPi * hz * x);
    return level * env * (body + 0.3f * std::sin(kTwoPi * 2 * hz * x) + 0.2f * body * body * body);
  };
}

auto kick(float level) {
  return [level](float x) {
    // The frequency term starts at 135 Hz and falls towards 45 Hz, which gives the thump.
    const float f = 45.0f + 90.0f * std::exp(-x * 30.0f);
    return level * std::exp(-x * 9.0f) * std::sin(kTwoPi * f * x);
  };
}

// Noise for hats and snares: the same seed gives the same hit every bar.
auto noiseHit(float level, float decay, float brightness, std::uint32_t seed) {
  return [level, decay, brightness, seed](float x) {
    // The noise is a hash of the sample's index, so the voice needs no running state and can be
    // copied freely.
    std::uint32_t s = seed + static_cast<std::uint32_t>(x * kRate) * 2654435761u;
    s ^= s >> 13;
    s *= 1274126177u;
    // The top 24 bits divided by 2^23 span 0 to just under 2, so n lies from -1 to just under 1.
    const float n = static_cast<float>(s >> 8) / static_cast<float>(1u << 23) - 1.0f;
    const float tone = std::sin(kTwoPi * 190.0f * x);
    return level * std::exp(-x * decay) * (brightness * n + (1 - brightness) * tone);
  };
}

struct Chord {
  int root;                 // MIDI note of the bass
  // The arpeggio patterns index entries 0 to 3, so each chord needs at least four notes.
  std::vector<int> notes;   // of the pad and the arpeggio
};

// Easy-going: 96 beats a minute, a pad, a soft bass and a plucked arpeggio.
PcmClip menuMusic() {
  // A beat is 0.625 s and a bar 2.5 s, so the eight chords loop over 20 s, or 441000 samples.
  const float beat = 60.0f / 96.0f, bar = 4 * beat;
  const std::vector<Chord> chords = {
      {48, {60, 64, 67, 71}}, {45, {57, 60, 64, 67}}, {41, {57, 60, 65, 69}}, {43, {59, 62, 67, 71}},
      {48, {60, 64, 67, 72}}, {45, {57, 60, 64, 69}}, {41, {60, 65, 69, 72}}, {43, {59, 62, 65, 67}},
  };
  const float intro = bar;
  Score s(static_cast<std::size_t>(intro * kRate), static_cast<std::size_t>(bar * chords.size() * kRate));
  // Intro: the first chord swelling in.
  for (int n : chords[0].notes) s.note(0, bar * 0.9f, 0.6f, pad(midiHz(n), 0.05f));
  for (std::size_t k = 0; k < chords.size(); ++k) {
    const Chord& c = chords[k];
    const float at = intro + bar * static_cast<float>(k);
    for (int n : c.notes) s.note(at, bar * 0.95f, 0.8f, pad(midiHz(n), 0.05f));
    s.note(at, beat * 1.8f, 0.3f, bass(midiHz(c.root), 0.22f));
    // Seven semitones above the root is its fifth, played halfway through the third beat.
    s.note(at + 2.5f * beat, beat * 1.2f, 0.3f, bass(midiHz(c.root + 7), 0.16f));
    const int pattern[8] = {0, 2, 1, 3, 2, 1, 3, 2};
    for (int i = 0; i < 8; ++i)
      s.note(at + beat * 0.5f * static_cast<float>(i), 0.05f, 0.5f,
             pluck(midiHz(c.notes[static_cast<std::size_t>(pattern[i])] + 12), 0.07f, 5.0f));
    for (int i = 0; i < 4; ++i) s.note(at + beat * static_cast<float>(i) + beat * 0.5f, 0.02f, 0.05f, noiseHit(0.03f, 40, 0.9f, 7));
  }
  return s.finish(0.8f);
}

// Driving: 132 beats a minute, four on the floor, rolling eighth-note bass,
// a sixteenth-note arpeggio and a snare on two and four.
PcmClip levelMusic() {
  const float beat = 60.0f / 132.0f, bar = 4 * beat;
  const std::vector<Chord> chords = {
      {45, {57, 60, 64, 69}}, {41, {57, 60, 65, 69}}, {48, {55, 60, 64, 67}}, {43, {55, 59, 62, 67}},
      {45, {57, 60, 64, 72}}, {41, {60, 65, 69, 72}}, {38, {57, 62, 65, 69}}, {40, {56, 59, 64, 68}},
  };
  const float intro = bar;
  Score s(static_cast<std::size_t>(intro * kRate), static_cast<std::size_t>(bar * chords.size() * kRate));
  // Intro: kick and hats alone, the bass coming in on the last beat.
  for (int i = 0; i < 4; ++i) {
    s.note(beat * static_cast<float>(i), 0.3f, 0.05f, kick(0.5f));
    s.note(beat * (static_cast<float>(i) + 0.5f), 0.02f, 0.04f, noiseHit(0.06f, 60, 0.95f, 3));
  }
  s.note(3.5f * beat, beat * 0.4f, 0.05f, bass(midiHz(45), 0.2f));
  for (std::size_t k = 0; k < chords.size(); ++k) {
    const Chord& c = chords[k];
    const float at = intro + bar * static_cast<float>(k);
    for (int n : c.notes) s.note(at, bar * 0.9f, 0.3f, pad(midiHz(n), 0.025f));
    for (int i = 0; i < 8; ++i) {
      // Off-beat eighths jump an octave up, which makes the bass roll.
      const int octave = i % 2 == 1 ? 12 : 0;
      s.note(at + beat * 0.5f * static_cast<float>(i), beat * 0.4f, 0.04f, bass(midiHz(c.root + octave), 0.2f));
    }
    const int pattern[4] = {0, 1, 2, 3};
    for (int i = 0; i < 16; ++i) {
      // Sixteen steps run through the four notes four times, the last two rounds an octave higher.
      const int n = c.notes[static_cast<std::size_t>(pattern[i % 4])] + (i >= 8 ? 12 : 0);
      s.note(at + beat * 0.25f * static_cast<float>(i), 0.03f, 0.25f, pluck(midiHz(n), 0.05f, 9.0f));
    }
    for (int i = 0; i < 4; ++i) {
      s.note(at + beat * static_cast<float>(i), 0.3f, 0.05f, kick(0.5f));
      s.note(at + beat * (static_cast<float>(i) + 0.5f), 0.02f, 0.04f, noiseHit(0.06f, 60, 0.95f, 3));
      if (i % 2 == 1) s.note(at + beat * static_cast<float>(i), 0.12f, 0.05f, noiseHit(0.16f, 18, 0.75f, 11));
    }
  }
  return s.finish(0.8f);
}

}  // namespace

const std::vector<std::string>& synthesizedMusicNames() {
  // These names must match the ones synthesizeMusic compares against; a new piece has to be added
  // in both places.
  static const std::vector<std::string> names{"music_menu", "music_level"};
  return names;
}

PcmClip synthesizeMusic(const std::string& name) {
  // The piece is rendered anew on each call, so callers should keep the clip.
  if (name == "music_menu") return menuMusic();
  if (name == "music_level") return levelMusic();
  return {};
}

}  // namespace frontend
