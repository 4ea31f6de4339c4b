#pragma once
// The mixer: voices of clips summed into interleaved float frames at the output rate, each
// resampled from its clip's rate, with its own volume and looping. Thread-safe: the audio
// device pulls from its own thread while the game starts and stops voices.
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

namespace engine {

class AudioClip;

class AudioMixer {
 public:
  explicit AudioMixer(int frequency = 44100, int channels = 2);
  // The mixer that audio sources play on.
  static AudioMixer& global();
  // Drops every voice and sets the output format.
  void Reset(int frequency, int channels = 2);

  int frequency() const { return frequency_; }
  int channels() const { return channels_; }

  // Returns the voice's id (0 for a null or empty clip).
  int Play(std::shared_ptr<const AudioClip> clip, float volume, bool loop);
  void Stop(int voice);
  bool IsPlaying(int voice) const;
  void SetVolume(int voice, float volume);
  void SetLoop(int voice, bool loop);
  int voiceCount() const;

  // Writes `frames` interleaved frames (the sum of the voices, clipped to [-1, 1]) and moves
  // every voice on by that much; finished voices end.
  void Mix(float* out, int frames);
  // Moves on by `seconds` without keeping the samples (when no device is listening).
  void Advance(double seconds);

 private:
  struct Voice {
    int id;
    std::shared_ptr<const AudioClip> clip;
    double position;  // in clip frames
    float volume;
    bool loop;
  };
  mutable std::mutex mutex_;
  std::vector<Voice> voices_;
  std::vector<float> scratch_;
  int frequency_, channels_;
  int nextId_ = 1;
  double advanceDebt_ = 0;
};

}  // namespace engine
