#include "engine/audio/audio_mixer.h"

#include <algorithm>
#include <cmath>

#include "engine/audio/audio_clip.h"

namespace engine {

AudioMixer::AudioMixer(int frequency, int channels) : frequency_(frequency), channels_(std::max(1, channels)) {}

AudioMixer& AudioMixer::global() {
  static AudioMixer m;
  return m;
}

void AudioMixer::Reset(int frequency, int channels) {
  std::lock_guard lock(mutex_);
  voices_.clear();
  frequency_ = frequency;
  channels_ = std::max(1, channels);
  advanceDebt_ = 0;
  gain_ = 1;
}

bool AudioMixer::Finished(const Voice& v) {
  return v.fadeLeft < 0 || (!v.loop && v.position >= v.clip->samples());
}

int AudioMixer::Play(std::shared_ptr<const AudioClip> clip, float volume, bool loop) {
  if (!clip || clip->samples() <= 0) return 0;
  clip->data();  // a clip made on first read is made here, not on the device's thread
  std::shared_ptr<AudioStream> stream = clip->OpenStream();
  std::lock_guard lock(mutex_);
  // Voices are kept oldest first, so the first live one of this clip is the one to give up.
  int same = 0;
  Voice* oldest = nullptr;
  const double window = static_cast<double>(clip->restartWindow) * clip->frequency();
  for (Voice& v : voices_)
    if (v.clip == clip && v.fadeLeft == 0 && !Finished(v)) {
      if (v.position < window) return 0;
      if (!oldest) oldest = &v;
      ++same;
    }
  if (same >= kVoicesPerClip) oldest->fadeLeft = std::max(1, static_cast<int>(kStealSeconds * frequency_));
  int id = nextId_++;
  voices_.push_back({id, std::move(clip), 0.0, volume, loop, 0, std::move(stream), {}, 0, 0, {}});
  return id;
}

void AudioMixer::Stop(int voice) {
  std::lock_guard lock(mutex_);
  std::erase_if(voices_, [voice](const Voice& v) { return v.id == voice; });
}

bool AudioMixer::IsPlaying(int voice) const {
  std::lock_guard lock(mutex_);
  return std::any_of(voices_.begin(), voices_.end(),
                     [voice](const Voice& v) { return v.id == voice && v.fadeLeft == 0 && !Finished(v); });
}

void AudioMixer::SetVolume(int voice, float volume) {
  std::lock_guard lock(mutex_);
  for (Voice& v : voices_)
    if (v.id == voice) v.volume = volume;
}

void AudioMixer::SetLoop(int voice, bool loop) {
  std::lock_guard lock(mutex_);
  for (Voice& v : voices_)
    if (v.id == voice) v.loop = loop;
}

int AudioMixer::voiceCount() const {
  std::lock_guard lock(mutex_);
  return static_cast<int>(
      std::count_if(voices_.begin(), voices_.end(), [](const Voice& v) { return v.fadeLeft == 0 && !Finished(v); }));
}

const float* AudioMixer::StreamedFrame(Voice& v, int i) {
  const int cc = v.clip->channels();
  const int end = v.windowStart + v.windowFrames;
  if (i >= v.windowStart && i < end) return &v.window[static_cast<size_t>(i - v.windowStart) * cc];
  if (!v.stream) return nullptr;
  constexpr int kWindow = 4096;
  v.window.resize(static_cast<size_t>(kWindow) * cc);
  int kept = 0;
  if (i == end && v.windowFrames > 0) {
    // Playing on: the last frame stays, as the frame before the one asked for still blends in.
    std::copy_n(v.window.begin() + static_cast<std::ptrdiff_t>(v.windowFrames - 1) * cc, cc, v.window.begin());
    kept = 1;
  } else if (!v.stream->Seek(i)) {
    v.windowFrames = 0;
    return nullptr;
  }
  v.windowStart = i - kept;
  int got = std::max(0, v.stream->Read(v.window.data() + static_cast<size_t>(kept) * cc, kWindow - kept));
  v.windowFrames = kept + got;
  if (v.windowStart == 0 && got > 0) v.head.assign(v.window.begin(), v.window.begin() + cc);
  return got > 0 ? &v.window[static_cast<size_t>(kept) * cc] : nullptr;
}

void AudioMixer::Mix(float* out, int frames) {
  std::lock_guard lock(mutex_);
  const int oc = channels_;
  std::fill(out, out + static_cast<size_t>(frames) * oc, 0.0f);
  const float stealFrames = std::max(1.0f, kStealSeconds * static_cast<float>(frequency_));
  for (Voice& v : voices_) {
    const AudioClip& c = *v.clip;
    const std::vector<float>& data = c.data();
    const int cc = c.channels(), length = c.samples();
    const double step = static_cast<double>(c.frequency()) / frequency_;
    for (int f = 0; f < frames; ++f) {
      if (v.position >= length) {
        if (!v.loop) break;
        v.position = std::fmod(v.position, static_cast<double>(length));
      }
      float volume = v.volume;
      if (v.fadeLeft > 0) {
        volume *= static_cast<float>(v.fadeLeft) / stealFrames;
        if (--v.fadeLeft == 0) {
          v.fadeLeft = -1;  // faded out: removed below
          break;
        }
      }
      // Linear between neighbouring frames; a looping clip wraps to its start.
      const int i0 = static_cast<int>(v.position);
      const bool seam = i0 + 1 >= length && v.loop;
      const int i1 = i0 + 1 < length ? i0 + 1 : (seam ? 0 : i0);
      const float t = static_cast<float>(v.position - i0);
      if (c.streamed()) {
        const float* fa = StreamedFrame(v, i0);
        const float* fb = fa;
        if (fa && seam && !v.head.empty()) {
          fb = v.head.data();  // the window is at the end; the start was kept when it was read
        } else if (fa && i1 != i0) {
          const float* next = StreamedFrame(v, i1);
          // i1 may have slid the window on; i0 is still in it, first.
          fa = StreamedFrame(v, i0);
          fb = next ? next : fa;
        }
        if (fa) {
          for (int ch = 0; ch < oc; ++ch) {
            const int src = cc == 1 ? 0 : std::min(ch, cc - 1);
            out[static_cast<size_t>(f) * oc + ch] += (fa[src] + (fb[src] - fa[src]) * t) * volume;
          }
        }
        v.position += step;
        continue;
      }
      for (int ch = 0; ch < oc; ++ch) {
        // Mono feeds every output channel; extra clip channels beyond the output are dropped.
        const int src = cc == 1 ? 0 : std::min(ch, cc - 1);
        const float a = data[static_cast<size_t>(i0) * cc + src];
        const float b = data[static_cast<size_t>(i1) * cc + src];
        out[static_cast<size_t>(f) * oc + ch] += (a + (b - a) * t) * volume;
      }
      v.position += step;
    }
  }
  std::erase_if(voices_, Finished);

  // The limiter: the gain drops at once to what keeps this frame's peak at the ceiling, and
  // comes back smoothly. Sound under the ceiling passes untouched once the gain is back at 1.
  const float release = 1.0f - std::exp(-1.0f / (kReleaseSeconds * static_cast<float>(frequency_)));
  for (int f = 0; f < frames; ++f) {
    float* frame = out + static_cast<size_t>(f) * oc;
    float peak = 0;
    for (int ch = 0; ch < oc; ++ch) peak = std::max(peak, std::fabs(frame[ch]));
    if (gain_ < 1) {
      gain_ += (1 - gain_) * release;
      if (gain_ > 0.9999f) gain_ = 1;
    }
    if (peak * gain_ > kCeiling) gain_ = kCeiling / peak;
    if (gain_ < 1)
      for (int ch = 0; ch < oc; ++ch) frame[ch] *= gain_;
    // Only a non-finite sample could still be out of range.
    for (int ch = 0; ch < oc; ++ch) frame[ch] = std::clamp(frame[ch], -kCeiling, kCeiling);
  }
}

void AudioMixer::Advance(double seconds) {
  advanceDebt_ += seconds * frequency_;
  const int frames = static_cast<int>(advanceDebt_);
  advanceDebt_ -= frames;
  if (frames <= 0) return;
  // Where Mix would leave each voice, in one step per voice: nobody hears the samples.
  std::lock_guard lock(mutex_);
  for (Voice& v : voices_) {
    if (v.fadeLeft > 0) {
      v.fadeLeft = v.fadeLeft > frames ? v.fadeLeft - frames : -1;
      if (v.fadeLeft < 0) continue;
    }
    const double length = static_cast<double>(v.clip->samples());
    const double step = static_cast<double>(v.clip->frequency()) / frequency_;
    if (v.position >= length && !v.loop) continue;
    v.position += frames * step;
    if (v.loop && v.position >= length) v.position = std::fmod(v.position, length);
  }
  std::erase_if(voices_, Finished);
}

}  // namespace engine
