#pragma once
// AudioSource: plays clips from a game object on the global mixer. Play restarts with the
// current clip; one-shots overlap it and each other. Every play is noted in the frame record.
#include <memory>
#include <vector>

#include "engine/audio/audio_clip.h"
#include "engine/core/component.h"
#include "engine/core/engine.h"

namespace engine {

class AudioSource : public Behaviour {
  ENGINE_TYPE(AudioSource, Behaviour)
 public:
  static void Describe(TypeInfo<AudioSource>& t);
  ~AudioSource() override;

  std::shared_ptr<AudioClip> clip;
  bool playOnAwake = true;

  float volume() const { return volume_; }
  void setVolume(float v);
  bool loop() const { return loop_; }
  void setLoop(bool l);

  void Play();
  void Stop();  // the clip started by Play; one-shots run out by themselves
  void PlayOneShot(std::shared_ptr<AudioClip> oneShot, float volumeScale = 1.0f);
  bool isPlaying() const;

 protected:
  void OnComponentAwake() override;
  void OnComponentDisable() override;

 private:
  int voice_ = 0;
  std::vector<int> oneShots_;
  float volume_ = 1;
  bool loop_ = false;
};

// Opens the audio device and feeds it from the mixer. Headless there is no device: the mixer
// runs on game time, frame by frame, so what plays and ends is the same every run.
class AudioModule : public EngineModule {
 public:
  explicit AudioModule(bool headless);
  ~AudioModule() override;
  void EndFrame() override;
  bool deviceOpen() const { return device_ != 0; }

 private:
  static void Callback(void*, uint8_t* stream, int bytes);
  uint32_t device_ = 0;
  bool headless_;
};

}  // namespace engine
