#pragma once
// The mixer: voices of clips summed into interleaved float frames at the output rate, each
// resampled from its clip's rate, with its own volume and looping. Thread-safe: the audio
// device pulls from its own thread while the game starts and stops voices. The device's thread
// holds the lock only to take the voices and to hand their places back, never while it decodes
// or sums, so Play and Stop do not wait for a streamed clip's decoder; and it never frees a
// voice: those that end or are stopped wait for ReleaseFinished on the game's thread, so a
// clip's last reference is never dropped on the device's thread.
//
// Many copies of one clip at once (every obstacle sounding at the end of a run) say nothing more
// than a few do: past kVoicesPerClip the oldest voice of that clip fades out quickly to make
// room. What is left is kept under full scale by a limiter, so a pile of sounds never clips.
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

namespace engine {

class AudioClip;
class AudioStream;

class AudioMixer {
 public:
  static constexpr int kVoicesPerClip = 4;
  static constexpr float kCeiling = 0.95f;         // the limiter's highest output level
  static constexpr float kReleaseSeconds = 0.08f;  // how fast its gain comes back after a peak
  static constexpr float kStealSeconds = 0.005f;   // fade of a voice given up for a newer one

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
  // Voices playing, not counting those fading out after being given up.
  int voiceCount() const;

  // Writes `frames` interleaved frames (the sum of the voices, limited to kCeiling) and moves
  // every voice on by that much; finished voices end. Called from the device's thread.
  void Mix(float* out, int frames);
  // Moves on by `seconds` without keeping the samples (when no device is listening).
  void Advance(double seconds);
  // Frees the voices that ended or were stopped, with their clips' references (the game's thread:
  // Play, Stop, Reset, Advance and the audio module's end of frame call it).
  void ReleaseFinished();
  size_t finishedWaiting() const;  // voices ended and not yet freed

 private:
  struct Voice {
    int id;
    std::shared_ptr<const AudioClip> clip;
    double position;  // in clip frames
    float volume;
    bool loop;
    int fadeLeft = 0;  // frames left of the fade-out of a voice given up; 0: not fading
    bool steal = false;  // given up for a newer voice: the fade starts at the next mix
    // A streamed clip's own decoder and the frames it last decoded, from windowStart on. Only
    // the mixing thread touches these once the voice is playing.
    std::shared_ptr<AudioStream> stream;
    std::vector<float> window;
    int windowStart = 0, windowFrames = 0;
    std::vector<float> head;  // its first frame, which a loop blends into at its end
  };
  // What Mix takes of a voice under the lock and works on without it.
  struct Job {
    Voice* voice;
    double position;
    float volume;
    bool loop;
    int fadeLeft;
  };
  // Frame i of a streamed voice (null: silence), decoding the next window when it must.
  static const float* StreamedFrame(Voice& v, int i);
  static bool Finished(const Voice& v);
  static void MixVoice(Job& job, float* out, int frames, int channels, int frequency);
  static void LimitInPlace(float* out, int frames, int channels, int frequency, float& gain);
  void Retire(std::vector<std::unique_ptr<Voice>>::iterator first);  // moves [first, end) aside

  mutable std::mutex mutex_;
  std::vector<std::unique_ptr<Voice>> voices_;    // oldest first
  std::vector<std::unique_ptr<Voice>> finished_;  // ended or stopped, freed by ReleaseFinished
  std::vector<Job> jobs_;                         // Mix's, kept for its capacity
  bool mixing_ = false;  // Mix is working on voices outside the lock: none may be freed
  int frequency_, channels_;
  int nextId_ = 1;
  double advanceDebt_ = 0;
  float gain_ = 1;  // the limiter's
};

}  // namespace engine
