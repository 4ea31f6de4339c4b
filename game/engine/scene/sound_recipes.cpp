#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <numbers>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/audio/sound_files.h"
#include "engine/io/asset_files.h"
#include "engine/scene/asset_recipes.h"
#include "engine/io/assets.h"
#include "engine/io/recipe_reader.h"

namespace engine {

namespace {
constexpr int kRate = AudioClip::kDefaultFrequency;
constexpr float kMinDuration = 0.001f;
constexpr float kMaxDuration = 60;
constexpr float kTwoPi = 2 * std::numbers::pi_v<float>;

enum class Wave { Sine, Square, Triangle, Saw };

Wave ReadWave(RecipeReader& r) {
  std::string w = r.Choice("wave", {"sine", "square", "triangle", "saw"}, "sine");
  return w == "sine" ? Wave::Sine : w == "square" ? Wave::Square : w == "triangle" ? Wave::Triangle : Wave::Saw;
}

// The fractional part of a phase from 0 to 2: the same as fmod, and exact, far cheaper.
template <class T>
T Wrap(T phase) {
  return phase >= 1 ? phase - 1 : phase;
}

// One period over phase 0..1; every wave but the square starts at zero going up.
float Oscillator(Wave wave, float phase) {
  switch (wave) {
    case Wave::Sine: return std::sin(kTwoPi * phase);
    case Wave::Square: return phase < 0.5f ? 1.0f : -1.0f;
    case Wave::Triangle: return 1 - 4 * std::fabs(Wrap(phase + 0.25f) - 0.5f);
    case Wave::Saw: return 2 * Wrap(phase + 0.5f) - 1;
  }
  return 0;
}

struct Envelope {
  float attack, release;
  // Ramps in and out linearly; when the ramps overlap the lower one wins, so short notes never click.
  float Gain(float t, float duration) const {
    float g = 1;
    // Past the ramps a quotient is one or more and changes nothing: most samples skip them.
    if (attack > 0 && t < attack) g = std::min(g, t / attack);
    if (release > 0 && duration - t < release) g = std::min(g, (duration - t) / release);
    return std::clamp(g, 0.0f, 1.0f);
  }
};

Envelope ReadEnvelope(RecipeReader& r, float attack, float release) {
  return Envelope{r.Number("attack", attack, 0, kMaxDuration), r.Number("release", release, 0, kMaxDuration)};
}

int SampleCount(float seconds) { return std::max(1, static_cast<int>(std::lround(seconds * kRate))); }

// A clip of n samples that `make` plays out when the clip is first read.
std::shared_ptr<AudioClip> Clip(int n, std::function<std::vector<float>()> make) {
  return std::make_shared<AudioClip>(n, 1, kRate, std::move(make));
}

// A sweep from one pitch to another; equal frequencies make a steady tone. Pitch moves
// geometrically, which the ear hears as even.
std::vector<float> Sweep(float from, float to, float duration, float volume, Wave wave, const Envelope& env) {
  int n = SampleCount(duration);
  std::vector<float> pcm(static_cast<size_t>(n));
  // A steady tone's pitch is `from` exactly, as the power of one would give it.
  const bool steady = from == to;
  const float steadyStep = from / kRate;
  double phase = 0;
  for (int i = 0; i < n; ++i) {
    float t = static_cast<float>(i) / kRate;
    pcm[static_cast<size_t>(i)] = volume * env.Gain(t, duration) * Oscillator(wave, static_cast<float>(phase));
    const float step = steady ? steadyStep : from * std::pow(to / from, t / duration) / kRate;
    phase = Wrap(phase + step);  // pitches stay below the sample rate: a step is under one period
  }
  return pcm;
}

std::vector<float> Noise(float duration, float decay, float lowpass, uint32_t seed, float volume, const Envelope& env) {
  int n = SampleCount(duration);
  std::vector<float> pcm(static_cast<size_t>(n));
  // xorshift32: the same clip on every run and every platform.
  uint32_t state = seed ? seed : 1;
  float smooth = lowpass > 0 ? 1 - std::exp(-kTwoPi * lowpass / kRate) : 1;
  float y = 0, peak = 0;
  for (int i = 0; i < n; ++i) {
    state ^= state << 13;
    state ^= state >> 17;
    state ^= state << 5;
    float white = static_cast<float>(state >> 8) / static_cast<float>(1 << 23) - 1;
    y += smooth * (white - y);
    float t = static_cast<float>(i) / kRate;
    float g = env.Gain(t, duration) * (decay > 0 ? std::exp(-t / decay) : 1.0f);
    pcm[static_cast<size_t>(i)] = y * g;
    peak = std::max(peak, std::fabs(y * g));
  }
  // Filtering takes level away; scale back so `volume` is the loudest sample.
  if (peak > 0)
    for (float& s : pcm) s *= volume / peak;
  return pcm;
}

struct Note {
  float hz, seconds;  // hz 0: a rest
};

std::vector<Note> ReadNotes(const nlohmann::json& notes) {
  auto fail = [](const std::string& where, const nlohmann::json& got) {
    throw AssetError("'notes'" + where + ": expected [[hz, seconds], ...] with hz 0 (a rest) or 20 to 20000 and " +
                     "seconds from 0.001 to 60, got " + got.dump());
  };
  if (!notes.is_array() || notes.empty()) fail("", notes);
  double total = 0;
  for (size_t k = 0; k < notes.size(); ++k) {
    const auto& note = notes[k];
    std::string where = "[" + std::to_string(k) + "]";
    if (!note.is_array() || note.size() != 2 || !note[0].is_number() || !note[1].is_number()) fail(where, note);
    double hz = note[0].get<double>(), seconds = note[1].get<double>();
    if (!(hz == 0 || (hz >= 20 && hz <= 20000)) || !(seconds >= kMinDuration && seconds <= kMaxDuration)) fail(where, note);
    total += seconds;
  }
  if (total > kMaxDuration) throw AssetError("'notes': longer than 60 seconds in all");
  std::vector<Note> out;
  for (const auto& note : notes) out.push_back({note[0].get<float>(), note[1].get<float>()});
  return out;
}

int SampleCount(const std::vector<Note>& notes) {
  int n = 0;
  for (const Note& note : notes) n += SampleCount(note.seconds);
  return n;
}

std::vector<float> Sequence(const std::vector<Note>& notes, float volume, Wave wave, const Envelope& env) {
  std::vector<float> pcm;
  for (const Note& note : notes) {
    // A rest is a note at no volume, so the timing stays the same.
    const bool rest = note.hz == 0;
    const float hz = rest ? 440.0f : note.hz;
    std::vector<float> part = Sweep(hz, hz, note.seconds, rest ? 0.0f : volume, wave, env);
    pcm.insert(pcm.end(), part.begin(), part.end());
  }
  return pcm;
}

// The recipe is read, and its errors thrown, at once; the samples wait for the first read.
std::shared_ptr<AudioClip> FromRecipe(const nlohmann::json& json) {
  RecipeReader r(json);
  std::string recipe = r.Choice("recipe", {"tone", "chirp", "noise", "sequence"}, nullptr);
  float volume = r.Number("volume", 0.5f, 0, 1);
  if (recipe == "tone" || recipe == "chirp") {
    bool tone = recipe == "tone";
    float from = r.Number(tone ? "frequency" : "from", 440, 20, 20000);
    float to = tone ? from : r.Number("to", 880, 20, 20000);
    float duration = r.Number("duration", 0.2f, kMinDuration, kMaxDuration);
    Wave wave = ReadWave(r);
    Envelope env = ReadEnvelope(r, 0.005f, 0.05f);
    r.Finish();
    return Clip(SampleCount(duration), [=] { return Sweep(from, to, duration, volume, wave, env); });
  }
  if (recipe == "noise") {
    float duration = r.Number("duration", 0.3f, kMinDuration, kMaxDuration);
    float decay = r.Number("decay", 0, 0, kMaxDuration);
    float lowpass = r.Number("lowpass", 0, 20, 20000);  // none when absent
    uint32_t seed = static_cast<uint32_t>(r.Integer("seed", 0x5eed, 1, 0x7fffffff));
    Envelope env = ReadEnvelope(r, 0.001f, 0.01f);
    r.Finish();
    return Clip(SampleCount(duration), [=] { return Noise(duration, decay, lowpass, seed, volume, env); });
  }
  const nlohmann::json& field = r.Field("notes");
  Wave wave = ReadWave(r);
  Envelope env = ReadEnvelope(r, 0.005f, 0.03f);
  r.Finish();
  std::vector<Note> notes = ReadNotes(field);
  const int n = SampleCount(notes);
  return Clip(n, [notes = std::move(notes), volume, wave, env] { return Sequence(notes, volume, wave, env); });
}
}  // namespace

std::shared_ptr<AudioClip> MakeSoundAsset(const std::string& name, const nlohmann::json* recipe) {
  std::shared_ptr<AudioClip> clip;
  if (recipe && recipe->is_object() && recipe->contains("file")) {
    clip = ReadSoundEntry(*recipe);
  } else if (recipe) {
    clip = FromRecipe(*recipe);
  } else if (std::string file = FindAssetFile("sounds", name, {".wav", ".ogg"}); !file.empty()) {
    clip = ReadSoundFile(file);
  } else if (name == "click") {
    clip = Clip(SampleCount(0.03f),
                [] { return Sweep(1500, 1500, 0.03f, 0.6f, Wave::Sine, Envelope{0.001f, 0.025f}); });
  } else {
    throw AssetError("no manifest names it and there is no such built-in (click)");
  }
  clip->name = name;
  return clip;
}

}  // namespace engine
