/*
 * Plays sounds for game objects by asking the global mixer for voices and keeping only their ids.
 * Property changes, stops and play queries go back to the mixer under those ids; an id whose voice
 * has ended matches nothing, and neither does 0, so stale ids do no harm. The module at the end
 * drives the same mixer: SDL's callback pulls samples from it on the device's thread, or, with no
 * device, each frame's end moves it on by game time.
 */
#include "engine/audio/audio_source.h"

#include <SDL2/SDL.h>
#include <dlfcn.h>

#include "engine/audio/audio_mixer.h"
#include "engine/core/frame_record.h"
#include "engine/core/log.h"
#include "engine/core/time.h"

namespace engine {

ENGINE_REGISTER_TYPE(AudioSource)

namespace {
// While the device is opened, the system's sound library (which SDL loads itself) keeps its
// complaints to itself: on a machine without a sound card it prints a screenful of them before
// SDL's own reason, which our one warning already carries.
class QuietSoundLibrary {
 public:
  QuietSoundLibrary() {
#ifdef __linux__  // the library is Linux's; elsewhere (the browser) there is none to load
    lib_ = dlopen("libasound.so.2", RTLD_LAZY | RTLD_LOCAL);
    if (lib_) set_ = reinterpret_cast<SetHandler>(dlsym(lib_, "snd_lib_error_set_handler"));
    if (set_) set_(&Drop);
#endif
  }
  ~QuietSoundLibrary() {
    // The handler goes back before the library reference is dropped, and each step is skipped if
    // the load or lookup found nothing.
    if (set_) set_(nullptr);  // the library's own handler again
    if (lib_) dlclose(lib_);
  }
  QuietSoundLibrary(const QuietSoundLibrary&) = delete;
  QuietSoundLibrary& operator=(const QuietSoundLibrary&) = delete;

 private:
  using Handler = void (*)(const char*, int, const char*, int, const char*, ...);
  using SetHandler = int (*)(Handler);
  static void Drop(const char*, int, const char*, int, const char*, ...) {}
  void* lib_ = nullptr;
  SetHandler set_ = nullptr;
};
}  // namespace

void AudioSource::Describe(TypeInfo<AudioSource>& t) {
  t.summary("Plays clips from a game object on the global mixer.");
  t.field("clip", &AudioSource::clip).doc("the sound it plays; `sound/NAME`")
      .field("playOnAwake", &AudioSource::playOnAwake).doc("start playing the clip when the object starts")
      .property("volume", &AudioSource::volume, &AudioSource::setVolume).doc("0 silent to 1 full")
      .property("loop", &AudioSource::loop, &AudioSource::setLoop).doc("start the clip again when it ends");
}

// The mixer's voices hold their own clip references, so a looping one would sound on after its
// source if not stopped here.
AudioSource::~AudioSource() {
  AudioMixer& m = AudioMixer::global();
  m.Stop(voice_);
  for (int id : oneShots_) m.Stop(id);
}

void AudioSource::OnComponentAwake() {
  if (playOnAwake && clip) Play();
}

void AudioSource::OnComponentDisable() {
  AudioMixer& m = AudioMixer::global();
  m.Stop(voice_);
  voice_ = 0;
  for (int id : oneShots_) m.Stop(id);
  oneShots_.clear();
}

// With no voice playing this only stores the value, which the next Play passes on. One-shots
// already started keep their volume.
void AudioSource::setVolume(float v) {
  volume_ = std::clamp(v, 0.0f, 1.0f);
  AudioMixer::global().SetVolume(voice_, volume_);
}

void AudioSource::setLoop(bool l) {
  loop_ = l;
  AudioMixer::global().SetLoop(voice_, l);
}

void AudioSource::Play() {
  AudioMixer& m = AudioMixer::global();
  // Once voice_ is overwritten the old voice could no longer be stopped, so it ends first.
  m.Stop(voice_);
  voice_ = m.Play(clip, volume_, loop_);
  if (clip) FrameRecord::sounds().push_back({gameObject() ? gameObject()->name : "", clip->name, false});
}

void AudioSource::Stop() {
  AudioMixer::global().Stop(voice_);
  voice_ = 0;
}

void AudioSource::PlayOneShot(std::shared_ptr<AudioClip> oneShot, float volumeScale) {
  if (!oneShot) return;
  AudioMixer& m = AudioMixer::global();
  // Ended one-shots are dropped here, so the list does not grow with every shot.
  std::erase_if(oneShots_, [&m](int id) { return !m.IsPlaying(id); });
  oneShots_.push_back(m.Play(oneShot, volume_ * volumeScale, false));
  FrameRecord::sounds().push_back({gameObject() ? gameObject()->name : "", oneShot->name, true});
}

bool AudioSource::isPlaying() const { return voice_ != 0 && AudioMixer::global().IsPlaying(voice_); }

AudioModule::AudioModule(bool headless) : headless_(headless) {
  if (headless) {
    // Nothing would listen to a device; closing one waits out its thread's last buffer.
    AudioMixer::global().Reset(AudioClip::kDefaultFrequency, 2);
    return;
  }
  // Lives until the constructor returns, so it covers both the subsystem's start and the device's
  // opening.
  QuietSoundLibrary quiet;
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    Log::Warning(std::string("audio: ") + SDL_GetError() + "; playing silently");
    return;
  }
  SDL_AudioSpec want{}, have{};
  want.freq = 44100;
  want.format = AUDIO_F32SYS;
  want.channels = 2;
  want.samples = 1024;
  want.callback = &AudioModule::Callback;
  // Allowing no changes (the last 0) makes SDL convert for the hardware, so the callback gets the
  // float format asked for.
  device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
  if (!device_) {
    Log::Warning(std::string("audio: ") + SDL_GetError() + "; playing silently");
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return;
  }
  // The device opens paused, so the mixer has its format before the first callback.
  AudioMixer::global().Reset(have.freq, have.channels);
  SDL_PauseAudioDevice(device_, 0);
}

AudioModule::~AudioModule() {
  if (device_) {
    SDL_CloseAudioDevice(device_);
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
  }
}

void AudioModule::Callback(void*, uint8_t* stream, int bytes) {
  AudioMixer& mixer = AudioMixer::global();
  // Bytes to frames: 8192 bytes are 2048 floats, or 1024 stereo frames.
  mixer.Mix(reinterpret_cast<float*>(stream), bytes / static_cast<int>(sizeof(float)) / mixer.channels());
}

void AudioModule::EndFrame() {
  // At 44100 Hz a frame of 0.02 s moves voices on by 882 output frames. With a device, Mix moves
  // them and only the freeing is left.
  if (headless_ || !device_) AudioMixer::global().Advance(Time::deltaTime());
  else
    AudioMixer::global().ReleaseFinished();
}

}  // namespace engine
