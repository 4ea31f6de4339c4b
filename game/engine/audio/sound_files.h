#pragma once
// Sounds read from files: WAV (PCM of 8, 16, 24 or 32 bits, or 32-bit float) and Ogg Vorbis. A
// manifest entry names the file:
//   "sound": {"theme": {"file": "sounds/theme.ogg", "stream": true}}
// and a sound no manifest names is looked for as sounds/NAME.wav (.ogg) in the asset folders.
// Clips keep the file's rate; the mixer resamples them to its own as they play. A file longer
// than kStreamAboveSeconds, WAV or Ogg, is streamed unless its entry says otherwise: each voice
// reads it a window at a time from the file. Every problem throws AssetError naming the file.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include <nlohmann/json_fwd.hpp>

#include "engine/audio/audio_clip.h"

namespace engine {

inline constexpr float kStreamAboveSeconds = 20;
inline constexpr size_t kMaxSoundFileBytes = 256u << 20;
// The longest sound taken, streamed or not: no real file is longer, a lying header often is.
inline constexpr double kMaxSoundSeconds = 4 * 3600;

enum class StreamChoice { Auto, Always, Never };

std::shared_ptr<AudioClip> DecodeWav(const uint8_t* bytes, size_t size, const std::string& label);
// Decoded whole, from memory.
std::shared_ptr<AudioClip> DecodeOgg(const uint8_t* bytes, size_t size, const std::string& label);
// By the file's first bytes, not its name.
std::shared_ptr<AudioClip> ReadSoundFile(const std::string& path, StreamChoice stream = StreamChoice::Auto);
std::shared_ptr<AudioClip> ReadSoundEntry(const nlohmann::json& entry);

}  // namespace engine
