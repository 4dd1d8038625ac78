/*
 * Computes the frontend's sound effects as float samples at 22050 Hz from sines, decaying
 * envelopes and seeded noise. A request enters at synthesizeClip, which lowercases the name, finds
 * its builder in the table of generators and runs it; a name the table lacks goes on to the music
 * synthesizer. Builders start from a silent clip and either write each sample themselves or let
 * tone and whoosh add layers to it. The noise seeds are fixed, so a name gives the same samples on
 * each call.
 */
#include "frontend/sound_synth.h"

#include "frontend/music_synth.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <functional>
#include <map>

namespace frontend {

namespace {

constexpr int kRate = 22050;
constexpr float kTwoPi = 6.28318530718f;

// Small deterministic generator for noise and random phases.
class Noise {
 public:
  explicit Noise(std::uint32_t seed) : state_(seed) {}
  float next() {  // -1..1
    // The state wraps modulo 2^32. Its top 24 bits fit a float exactly, and dividing by 2^23 gives
    // 0 up to just below 2, so the result lies in [-1, 1).
    state_ = state_ * 1664525u + 1013904223u;
    return static_cast<float>(state_ >> 8) / static_cast<float>(1u << 23) - 1.0f;
  }

 private:
  std::uint32_t state_;
};

PcmClip blank(float seconds) {
  PcmClip c;
  c.sampleRate = kRate;
  // The sample count is rounded down: 0.05 s gives 1102 samples, not 1102.5.
  c.samples.assign(static_cast<std::size_t>(seconds * kRate), 0.0f);
  return c;
}

float t(std::size_t i) { return static_cast<float>(i) / kRate; }

// A decaying tone of a few harmonics starting at `start` seconds.
void tone(PcmClip& c, float start, float freq, float decay, float level, float length) {
  const auto from = static_cast<std::size_t>(start * kRate);
  // A tone that would outlast the clip is cut at the clip's end, and one that starts past the end
  // adds nothing.
  const auto to = std::min(c.samples.size(), static_cast<std::size_t>((start + length) * kRate));
  for (std::size_t i = from; i < to; ++i) {
    const float x = t(i - from);
    // The ramp x * 400 reaches 1 after 2.5 ms, so the tone rises from zero instead of starting
    // with a click.
    const float env = std::exp(-x * decay) * std::min(1.0f, x * 400.0f);
    const float w = std::sin(kTwoPi * freq * x) + 0.3f * std::sin(kTwoPi * 2 * freq * x) + 0.1f * std::sin(kTwoPi * 3 * freq * x);
    // Samples are added, not set, so tones may overlap each other and a whoosh. The three sines
    // can sum to at most 1.4, so one tone stays within 1.4 × level.
    c.samples[i] += level * env * w;
  }
}

// A periodic, noise-like loop: harmonics of 1 Hz between lo and hi with
// random phases and a spectral tilt, so one second repeats without a seam.
PcmClip band(float lo, float hi, float tilt, float level, std::uint32_t seed) {
  PcmClip c = blank(1.0f);
  Noise rnd(seed);
  std::vector<float> acc(c.samples.size(), 0.0f);
  const int stride = std::max(1, static_cast<int>((hi - lo) / 200));  // at most ~200 partials
  // Partials stay on whole hertz, which gives each a whole number of cycles in the second; a
  // fractional frequency would jump where the loop restarts. For 500 to 1500 the stride is 5,
  // giving 201 partials. `lo` must be at least 1, since the amplitude divides by f.
  for (int f = static_cast<int>(lo); f <= static_cast<int>(hi); f += stride) {
    // The random factor runs from 0.2 to 1, and the tilt weakens higher partials: with lo 500 and
    // tilt 0.6, the one at 1500 Hz has about 0.52 of the weight of the lowest. Amplitude is drawn
    // before phase, and swapping the draws would change the sound.
    const float amp = std::pow(lo / static_cast<float>(f), tilt) * (0.6f + 0.4f * rnd.next());
    const float phase = rnd.next() * kTwoPi;
    for (std::size_t i = 0; i < acc.size(); ++i) acc[i] += amp * std::sin(kTwoPi * f * t(i) + phase);
  }
  // Scaling by the measured peak makes the loudest sample equal `level` however many partials were
  // added. The tiny starting value keeps the division below defined for silence.
  float peak = 1e-6f;
  for (float v : acc) peak = std::max(peak, std::fabs(v));
  for (std::size_t i = 0; i < acc.size(); ++i) c.samples[i] = level * acc[i] / peak;
  return c;
}

// Noise swelling and fading over `length` seconds while a one-pole filter
// opens and closes: air rushing past.
void whoosh(PcmClip& c, float length, float level, std::uint32_t seed) {
  Noise rnd(seed);
  float low = 0;
  const auto n = std::min(c.samples.size(), static_cast<std::size_t>(length * kRate));
  for (std::size_t i = 0; i < n; ++i) {
    const float x = t(i) / length;
    const float env = std::sin(kTwoPi * 0.5f * x);
    // The filter coefficient goes from 0.04 at the ends to 0.34 in the middle, so the noise is
    // brightest when it is loudest.
    low += (0.04f + 0.3f * env) * (rnd.next() - low);
    c.samples[i] += level * env * env * low * 3.0f;
  }
}

PcmClip checkpoint() {
  // The chime of the pick, over the whoosh of driving through.
  PcmClip c = blank(0.55f);
  whoosh(c, 0.45f, 0.3f, 17);
  tone(c, 0.0f, 987.8f, 9, 0.35f, 0.55f);
  tone(c, 0.09f, 1318.5f, 7, 0.35f, 0.46f);
  // Each tone can reach 0.35 × 1.4 = 0.49, so two of them with the whoosh on top may pass full
  // scale.
  for (float& v : c.samples) v = std::clamp(v, -0.95f, 0.95f);
  return c;
}

PcmClip landing() {
  // A low thud of the suspension bottoming out, with a little rattle.
  PcmClip c = blank(0.45f);
  Noise rnd(21);
  float low = 0;
  for (std::size_t i = 0; i < c.samples.size(); ++i) {
    const float x = t(i);
    low += 0.08f * (rnd.next() - low);
    // The factor before x slides from 70 to 40 during the first sixth of a second and then holds.
    // It has no step there, so the sine's phase stays continuous.
    const float thud = std::sin(kTwoPi * (70.0f - 30.0f * std::min(1.0f, x * 6)) * x) * std::exp(-x * 9.0f);
    c.samples[i] = std::clamp(0.8f * thud + 1.6f * low * std::exp(-x * 14.0f), -0.95f, 0.95f);
  }
  return c;
}

PcmClip scrape() {
  // Metal dragged along: bright noise in grains.
  PcmClip c = blank(0.35f);
  Noise rnd(29);
  float low = 0, prev = 0;
  for (std::size_t i = 0; i < c.samples.size(); ++i) {
    const float x = t(i);
    const float n = rnd.next();
    low += 0.35f * (n - low);
    // The difference between successive filtered samples keeps mainly the high frequencies. `prev`
    // must be updated after this, or the difference would be zero.
    const float high = low - prev;
    prev = low;
    // The product of the 37 Hz and 11 Hz sines moves the gain irregularly between 0.2 and 1.
    const float grain = 0.6f + 0.4f * std::sin(kTwoPi * 37.0f * x) * std::sin(kTwoPi * 11.0f * x);
    const float env = std::min(1.0f, x * 60.0f) * std::exp(-x * 7.0f);
    c.samples[i] = std::clamp(2.2f * env * grain * (0.6f * low + 1.2f * high), -0.9f, 0.9f);
  }
  return c;
}

PcmClip engineHum() {
  // 1 s of a 45 Hz firing pulse with its harmonics and a little rumble.
  PcmClip c = blank(1.0f);
  const float amps[] = {1.0f, 0.6f, 0.45f, 0.3f, 0.22f, 0.12f, 0.08f};
  for (std::size_t i = 0; i < c.samples.size(); ++i) {
    float v = 0;
    // The harmonics are whole multiples of 45 Hz, up to 315 Hz, so the one-second loop closes
    // without a jump. The loop bound must match the number of entries in amps.
    for (int h = 0; h < 7; ++h) v += amps[h] * std::sin(kTwoPi * 45.0f * (h + 1) * t(i) + h * 0.7f);
    c.samples[i] = v;
  }
  // The rumble is also one second long, so one index serves both clips; giving the hum another
  // length would break that.
  PcmClip rumble = band(20, 300, 1.2f, 1.0f, 7);
  float peak = 1e-6f;
  for (std::size_t i = 0; i < c.samples.size(); ++i) {
    c.samples[i] += 0.35f * rumble.samples[i];
    peak = std::max(peak, std::fabs(c.samples[i]));
  }
  for (float& v : c.samples) v = 0.45f * v / peak;
  return c;
}

PcmClip click() {
  PcmClip c = blank(0.05f);
  Noise rnd(3);
  for (std::size_t i = 0; i < c.samples.size(); ++i) {
    // At the clip's end, 0.05 s, the envelope is down to e^-6, about 0.0025, so the cut is not
    // heard.
    const float env = std::exp(-t(i) * 120.0f);
    c.samples[i] = 0.4f * env * (0.7f * std::sin(kTwoPi * 1800.0f * t(i)) + 0.3f * rnd.next());
  }
  return c;
}

PcmClip crash() {
  PcmClip c = blank(0.8f);
  Noise rnd(11);
  float low = 0;
  for (std::size_t i = 0; i < c.samples.size(); ++i) {
    const float x = t(i);
    low += 0.18f * (rnd.next() - low);  // one-pole low-pass noise
    const float thump = std::sin(kTwoPi * 55.0f * x) * std::exp(-x * 10.0f);
    c.samples[i] = 0.8f * std::exp(-x * 5.0f) * low * 2.5f + 0.5f * thump;
    c.samples[i] = std::clamp(c.samples[i], -0.95f, 0.95f);
  }
  return c;
}

PcmClip explosion() {
  // A crack, then a long low roar that rolls off.
  PcmClip c = blank(2.2f);
  Noise rnd(31);
  float low = 0, lower = 0;
  for (std::size_t i = 0; i < c.samples.size(); ++i) {
    const float x = t(i);
    const float n = rnd.next();
    low += 0.25f * (n - low);
    // Both filters take the same noise sample. The smaller coefficient keeps only the deepest
    // part, which also fades more slowly and carries the tail.
    lower += 0.03f * (n - lower);
    const float crack = n * std::exp(-x * 40.0f);
    const float roar = (1.5f * low * std::exp(-x * 3.0f) + 5.0f * lower * std::exp(-x * 1.4f)) * std::min(1.0f, x * 80.0f);
    const float boom = std::sin(kTwoPi * (48.0f - 14.0f * std::min(1.0f, x)) * x) * std::exp(-x * 2.5f);
    c.samples[i] = std::clamp(0.6f * crack + 0.7f * roar + 0.6f * boom, -0.95f, 0.95f);
  }
  return c;
}

PcmClip beep(float freq, float length) {
  PcmClip c = blank(length);
  for (std::size_t i = 0; i < c.samples.size(); ++i) {
    const float x = t(i);
    // The gain rises over 5 ms and falls over the last 33 ms, so both ends meet silence. A 0.18 s
    // beep is at full level from 0.005 s to about 0.147 s.
    const float env = std::min(1.0f, x * 200.0f) * std::min(1.0f, (length - x) * 30.0f);
    c.samples[i] = 0.3f * env * (std::sin(kTwoPi * freq * x) + 0.25f * std::sin(kTwoPi * 3 * freq * x));
  }
  return c;
}

PcmClip notes(const std::vector<float>& freqs, float spacing, float level, float decay) {
  // Two notes 0.07 s apart make a 0.64 s clip. The second would last until 0.67 s, so tone cuts
  // its faded tail.
  PcmClip c = blank(spacing * static_cast<float>(freqs.size()) + 0.5f);
  for (std::size_t k = 0; k < freqs.size(); ++k) tone(c, spacing * static_cast<float>(k), freqs[k], decay, level, 0.6f);
  return c;
}

// The table holds functions, not clips, so nothing is synthesized until it is asked for. Keys must
// be lower case, because synthesizeClip lowercases the name before looking it up.
const std::map<std::string, std::function<PcmClip()>>& generators() {
  static const std::map<std::string, std::function<PcmClip()>> table = {
      {"checkpoint", checkpoint},
      {"engine", engineHum},
      {"click", click},
      {"crash", crash},
      {"skid", [] { return band(500, 1500, 0.6f, 0.3f, 5); }},
      {"nitro", [] { return band(150, 3000, 0.9f, 0.35f, 9); }},
      {"wind", [] { return band(60, 1400, 1.5f, 0.4f, 13); }},
      {"landing", landing},
      {"scrape", scrape},
      {"countdown", [] { return beep(660, 0.18f); }},
      {"go", [] { return beep(1320, 0.45f); }},
      {"star", [] { return notes({1568.0f, 2093.0f}, 0.07f, 0.3f, 8); }},
      {"coin", [] { return notes({987.8f, 1318.5f}, 0.08f, 0.3f, 10); }},
      {"pickup", [] { return notes({784.0f, 1046.5f, 1568.0f}, 0.06f, 0.3f, 9); }},
      {"purchase", [] { return notes({1046.5f, 1318.5f, 1568.0f, 2093.0f}, 0.07f, 0.28f, 6); }},
      {"locked", [] { return notes({233.1f, 185.0f}, 0.12f, 0.32f, 9); }},
      {"explosion", explosion},
      {"win", [] { return notes({523.3f, 659.3f, 784.0f, 1046.5f}, 0.14f, 0.3f, 5); }},
      {"lose", [] { return notes({392.0f, 329.6f, 261.6f}, 0.2f, 0.28f, 4); }},
  };
  return table;
}

}  // namespace

const std::vector<std::string>& synthesizedClipNames() {
  static const std::vector<std::string> names = [] {
    std::vector<std::string> n;
    // The names come out in the map's alphabetical order, not in the order of the table.
    for (auto& [name, fn] : generators()) n.push_back(name);
    return n;
  }();
  return names;
}

PcmClip synthesizeClip(const std::string& name) {
  std::string key = name;
  // The parameter is unsigned char because std::tolower is undefined for negative values other
  // than EOF, which a plain char may hold.
  std::transform(key.begin(), key.end(), key.begin(), [](unsigned char ch) { return static_cast<char>(std::tolower(ch)); });
  auto it = generators().find(key);
  return it == generators().end() ? synthesizeMusic(key) : it->second();
}

}  // namespace frontend
