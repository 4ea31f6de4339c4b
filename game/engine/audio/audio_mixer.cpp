#include "engine/audio/audio_mixer.h"

#include <algorithm>
#include <cmath>
#include <iterator>

#include "engine/audio/audio_clip.h"

namespace engine {

AudioMixer::AudioMixer(int frequency, int channels) : frequency_(frequency), channels_(std::max(1, channels)) {}

AudioMixer& AudioMixer::global() {
  static AudioMixer m;
  return m;
}

void AudioMixer::Reset(int frequency, int channels) {
  {
    std::lock_guard lock(mutex_);
    Retire(voices_.begin());
    frequency_ = frequency;
    channels_ = std::max(1, channels);
    advanceDebt_ = 0;
    gain_ = 1;
  }
  ReleaseFinished();
}

bool AudioMixer::Finished(const Voice& v) {
  return v.fadeLeft < 0 || (!v.loop && v.position >= v.clip->samples());
}

void AudioMixer::Retire(std::vector<std::unique_ptr<Voice>>::iterator first) {
  std::move(first, voices_.end(), std::back_inserter(finished_));
  voices_.erase(first, voices_.end());
}

void AudioMixer::ReleaseFinished() {
  std::vector<std::unique_ptr<Voice>> doomed;
  {
    std::lock_guard lock(mutex_);
    if (mixing_)
      return;  // the device's thread may be reading one of them; the next call frees them
    doomed.swap(finished_);
  }
  // Freed here, outside the lock: a clip's last reference may go with its voice.
}

size_t AudioMixer::finishedWaiting() const {
  std::lock_guard lock(mutex_);
  return finished_.size();
}

int AudioMixer::Play(std::shared_ptr<const AudioClip> clip, float volume, bool loop) {
  ReleaseFinished();
  if (!clip || clip->samples() <= 0) return 0;
  clip->data();  // a clip made on first read is made here, not on the device's thread
  auto voice = std::make_unique<Voice>(
      Voice{0, std::move(clip), 0.0, volume, loop, 0, false, nullptr, {}, 0, 0, {}});
  voice->stream = voice->clip->OpenStream();
  std::lock_guard lock(mutex_);
  // Voices are kept oldest first, so the first live one of this clip is the one to give up.
  int same = 0;
  Voice* oldest = nullptr;
  for (const auto& v : voices_)
    if (v->clip == voice->clip && v->fadeLeft == 0 && !v->steal && !Finished(*v)) {
      if (!oldest) oldest = v.get();
      ++same;
    }
  if (same >= kVoicesPerClip) oldest->steal = true;
  voice->id = nextId_++;
  voices_.push_back(std::move(voice));
  return voices_.back()->id;
}

void AudioMixer::Stop(int voice) {
  {
    std::lock_guard lock(mutex_);
    Retire(std::stable_partition(voices_.begin(), voices_.end(),
                                 [voice](const auto& v) { return v->id != voice; }));
  }
  ReleaseFinished();
}

bool AudioMixer::IsPlaying(int voice) const {
  std::lock_guard lock(mutex_);
  return std::any_of(voices_.begin(), voices_.end(), [voice](const auto& v) {
    return v->id == voice && v->fadeLeft == 0 && !v->steal && !Finished(*v);
  });
}

void AudioMixer::SetVolume(int voice, float volume) {
  std::lock_guard lock(mutex_);
  for (const auto& v : voices_)
    if (v->id == voice) v->volume = volume;
}

void AudioMixer::SetLoop(int voice, bool loop) {
  std::lock_guard lock(mutex_);
  for (const auto& v : voices_)
    if (v->id == voice) v->loop = loop;
}

int AudioMixer::voiceCount() const {
  std::lock_guard lock(mutex_);
  return static_cast<int>(std::count_if(voices_.begin(), voices_.end(), [](const auto& v) {
    return v->fadeLeft == 0 && !v->steal && !Finished(*v);
  }));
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

void AudioMixer::MixVoice(Job& j, float* out, int frames, int oc, int frequency) {
  Voice& v = *j.voice;
  const AudioClip& c = *v.clip;
  const std::vector<float>& data = c.data();
  const int cc = c.channels(), length = c.samples();
  const double step = static_cast<double>(c.frequency()) / frequency;
  const float stealFrames = std::max(1.0f, kStealSeconds * static_cast<float>(frequency));
  for (int f = 0; f < frames; ++f) {
    if (j.position >= length) {
      if (!j.loop) break;
      j.position = std::fmod(j.position, static_cast<double>(length));
    }
    float volume = j.volume;
    if (j.fadeLeft > 0) {
      volume *= static_cast<float>(j.fadeLeft) / stealFrames;
      if (--j.fadeLeft == 0) {
        j.fadeLeft = -1;  // faded out: it ends
        break;
      }
    }
    // Linear between neighbouring frames; a looping clip wraps to its start.
    const int i0 = static_cast<int>(j.position);
    const bool seam = i0 + 1 >= length && j.loop;
    const int i1 = i0 + 1 < length ? i0 + 1 : (seam ? 0 : i0);
    const float t = static_cast<float>(j.position - i0);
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
      j.position += step;
      continue;
    }
    for (int ch = 0; ch < oc; ++ch) {
      // Mono feeds every output channel; extra clip channels beyond the output are dropped.
      const int src = cc == 1 ? 0 : std::min(ch, cc - 1);
      const float a = data[static_cast<size_t>(i0) * cc + src];
      const float b = data[static_cast<size_t>(i1) * cc + src];
      out[static_cast<size_t>(f) * oc + ch] += (a + (b - a) * t) * volume;
    }
    j.position += step;
  }
}

void AudioMixer::Mix(float* out, int frames) {
  int oc, frequency;
  float gain;
  {
    std::lock_guard lock(mutex_);
    oc = channels_;
    frequency = frequency_;
    gain = gain_;
    mixing_ = true;
    jobs_.clear();
    for (const auto& v : voices_) {
      if (v->steal) {
        v->steal = false;
        if (v->fadeLeft == 0)
          v->fadeLeft = std::max(1, static_cast<int>(kStealSeconds * frequency_));
      }
      jobs_.push_back({v.get(), v->position, v->volume, v->loop, v->fadeLeft});
    }
  }
  // Decoding and summing without the lock: a stopped voice stays allocated while mixing_ holds.
  std::fill(out, out + static_cast<size_t>(frames) * oc, 0.0f);
  for (Job& j : jobs_) MixVoice(j, out, frames, oc, frequency);
  LimitInPlace(out, frames, oc, frequency, gain);
  std::lock_guard lock(mutex_);
  for (const Job& j : jobs_) {
    j.voice->position = j.position;
    j.voice->fadeLeft = j.fadeLeft;
  }
  jobs_.clear();
  mixing_ = false;
  if (frequency == frequency_) gain_ = gain;
  Retire(std::stable_partition(voices_.begin(), voices_.end(),
                               [](const auto& v) { return !Finished(*v); }));
}

void AudioMixer::LimitInPlace(float* out, int frames, int oc, int frequency, float& gain) {
  // The limiter: the gain drops at once to what keeps this frame's peak at the ceiling, and
  // comes back smoothly. Sound under the ceiling passes untouched once the gain is back at 1.
  const float release = 1.0f - std::exp(-1.0f / (kReleaseSeconds * static_cast<float>(frequency)));
  for (int f = 0; f < frames; ++f) {
    float* frame = out + static_cast<size_t>(f) * oc;
    float peak = 0;
    for (int ch = 0; ch < oc; ++ch) peak = std::max(peak, std::fabs(frame[ch]));
    if (gain < 1) {
      gain += (1 - gain) * release;
      if (gain > 0.9999f) gain = 1;
    }
    if (peak * gain > kCeiling) gain = kCeiling / peak;
    if (gain < 1)
      for (int ch = 0; ch < oc; ++ch) frame[ch] *= gain;
    // Only a non-finite sample could still be out of range.
    for (int ch = 0; ch < oc; ++ch) frame[ch] = std::clamp(frame[ch], -kCeiling, kCeiling);
  }
}

void AudioMixer::Advance(double seconds) {
  {
    std::lock_guard lock(mutex_);
    advanceDebt_ += seconds * frequency_;
    const int frames = static_cast<int>(advanceDebt_);
    advanceDebt_ -= frames;
    if (frames <= 0) return;
    // Where Mix would leave each voice, in one step per voice: nobody hears the samples.
    for (const auto& voice : voices_) {
      Voice& v = *voice;
      if (v.steal) {
        v.steal = false;
        if (v.fadeLeft == 0) v.fadeLeft = std::max(1, static_cast<int>(kStealSeconds * frequency_));
      }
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
    Retire(std::stable_partition(voices_.begin(), voices_.end(),
                                 [](const auto& v) { return !Finished(*v); }));
  }
  ReleaseFinished();
}

}  // namespace engine
