#pragma once
// AudioClip: sound as float PCM in [-1, 1], channels interleaved.
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "engine/io/asset.h"

namespace engine {

// Frames of a long sound decoded a window at a time, for a clip too long to hold whole.
class AudioStream {
 public:
  virtual ~AudioStream() = default;
  // Up to `frames` interleaved frames from the current place; fewer (0 at the end or on a
  // broken stretch, read as silence) when no more can be had.
  virtual int Read(float* out, int frames) = 0;
  virtual bool Seek(int frame) = 0;
};

class AudioClip : public Asset {
 public:
  static constexpr const char* kAssetKind = "sound";
  static constexpr int kDefaultFrequency = 44100;

  // lengthSamples per channel, at least 1; channels 1..8; frequency 1000..192000 samples per
  // second (std::invalid_argument otherwise). Starts silent.
  static std::shared_ptr<AudioClip> Create(const std::string& name, int lengthSamples, int channels = 1,
                                           int frequency = kDefaultFrequency);
  AudioClip(int lengthSamples, int channels, int frequency);
  // A clip whose values `make` gives when they are first read, clamped as SetData clamps them:
  // a scene holds clips it may never play, and playing a recipe out costs far more than reading
  // it. Missing values are silence, extra ones dropped.
  AudioClip(int lengthSamples, int channels, int frequency, std::function<std::vector<float>()> make);
  // A streamed clip: each voice reads it through its own stream from `open`, and data() stays
  // empty. `open` may return null when the source has gone (read as silence).
  using StreamOpener = std::function<std::unique_ptr<AudioStream>()>;
  AudioClip(int lengthSamples, int channels, int frequency, StreamOpener open);
  const char* kind() const override { return kAssetKind; }
  bool streamed() const { return static_cast<bool>(open_); }
  std::unique_ptr<AudioStream> OpenStream() const { return open_ ? open_() : nullptr; }

  int frequency() const { return frequency_; }
  int channels() const { return channels_; }
  int samples() const { return samples_; }  // per channel
  float length() const { return static_cast<float>(samples_) / static_cast<float>(frequency_); }
  const std::vector<float>& data() const {
    Make();
    return data_;
  }

  // Copies interleaved values in from a sample offset, clamped to [-1, 1]; values past the end
  // are dropped. False (and nothing written) when the offset is outside the clip or the data
  // holds no whole number of frames.
  bool SetData(const std::vector<float>& data, int offsetSamples);
  // Fills `data` from a sample offset; past the end it reads silence. A streamed clip decodes
  // just that stretch. SetData is refused on a streamed clip. False for an offset
  // outside the clip or a size that is no whole number of frames.
  bool GetData(std::vector<float>& data, int offsetSamples) const;

 private:
  void Make() const;  // safe from any thread: the mixer's device reads from its own
  int samples_;
  int channels_;
  int frequency_;
  mutable std::once_flag made_;
  mutable std::function<std::vector<float>()> make_;
  mutable std::vector<float> data_;
  StreamOpener open_;
};

}  // namespace engine
