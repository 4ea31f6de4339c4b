/*
 * Keeps a clip's samples as a buffer zeroed at construction, as a buffer filled by a function on
 * first use, or as a stream opened for each GetData. The constructors delegate to the one that
 * checks the arguments. Make runs the function once, and both SetData and GetData call it before
 * they touch a buffer.
 */
#include "engine/audio/audio_clip.h"

#include <algorithm>
#include <stdexcept>

namespace engine {

std::shared_ptr<AudioClip> AudioClip::Create(const std::string& name, int lengthSamples, int channels,
                                             int frequency) {
  auto clip = std::make_shared<AudioClip>(lengthSamples, channels, frequency);
  clip->name = name;
  return clip;
}

AudioClip::AudioClip(int lengthSamples, int channels, int frequency)
    : AudioClip(lengthSamples, channels, frequency, std::function<std::vector<float>()>()) {}

AudioClip::AudioClip(int lengthSamples, int channels, int frequency, std::function<std::vector<float>()> make)
    : samples_(lengthSamples), channels_(channels), frequency_(frequency), make_(std::move(make)) {
  if (lengthSamples < 1) throw std::invalid_argument("a clip needs at least one sample");
  if (channels < 1 || channels > 8) throw std::invalid_argument("a clip has 1 to 8 channels, not " + std::to_string(channels));
  if (frequency < 1000 || frequency > 192000)
    throw std::invalid_argument("a clip plays 1000 to 192000 samples a second, not " + std::to_string(frequency));
  if (!make_) data_.assign(static_cast<size_t>(lengthSamples) * static_cast<size_t>(channels), 0.0f);
}

AudioClip::AudioClip(int lengthSamples, int channels, int frequency, StreamOpener open)
    : AudioClip(lengthSamples, channels, frequency, std::function<std::vector<float>()>([] { return std::vector<float>(); })) {
  open_ = std::move(open);
  // Spends the once flag now, so a later data() cannot bring the buffer back. The zeros it assigns
  // are dropped just below.
  Make();  // nothing to hold: data() stays empty
  data_.clear();
  data_.shrink_to_fit();
}

void AudioClip::Make() const {
  std::call_once(made_, [this] {
    if (!make_) return;
    std::vector<float> values = make_();
    // Lets go of whatever the function captured. If the call above throws, the once flag stays
    // unset and the next read tries again.
    make_ = nullptr;
    data_.assign(static_cast<size_t>(samples_) * static_cast<size_t>(channels_), 0.0f);
    const size_t n = std::min(values.size(), data_.size());
    for (size_t i = 0; i < n; ++i) data_[i] = std::clamp(values[i], -1.0f, 1.0f);
  });
}

bool AudioClip::SetData(const std::vector<float>& data, int offsetSamples) {
  if (open_) return false;
  if (offsetSamples < 0 || offsetSamples >= samples_ || data.size() % static_cast<size_t>(channels_) != 0) return false;
  // Must come before the copy: a first read afterwards would run the function and overwrite the
  // new values.
  Make();
  size_t start = static_cast<size_t>(offsetSamples) * static_cast<size_t>(channels_);
  // Counts values, not frames: in a stereo clip of 10 samples, offset 8 starts at value 16 of 20,
  // so 4 of 6 given values fit.
  size_t n = std::min(data.size(), data_.size() - start);
  for (size_t i = 0; i < n; ++i) data_[start + i] = std::clamp(data[i], -1.0f, 1.0f);
  return true;
}

bool AudioClip::GetData(std::vector<float>& data, int offsetSamples) const {
  if (offsetSamples < 0 || offsetSamples >= samples_ || data.size() % static_cast<size_t>(channels_) != 0) return false;
  if (open_) {
    std::fill(data.begin(), data.end(), 0.0f);
    std::unique_ptr<AudioStream> stream = open_();
    // Still true without a stream, as the buffer already holds silence.
    if (!stream || !stream->Seek(offsetSamples)) return true;
    const int want = std::min(static_cast<int>(data.size() / static_cast<size_t>(channels_)), samples_ - offsetSamples);
    // A read may return fewer frames than asked, so it repeats until the stretch is full; stopping
    // at 0 keeps an ended stream from looping forever.
    for (int got = 0; got < want;) {
      int n = stream->Read(data.data() + static_cast<size_t>(got) * channels_, want - got);
      if (n <= 0) break;
      got += n;
    }
    for (float& v : data) v = std::clamp(v, -1.0f, 1.0f);
    return true;
  }
  Make();
  size_t start = static_cast<size_t>(offsetSamples) * static_cast<size_t>(channels_);
  size_t n = std::min(data.size(), data_.size() - start);
  std::copy_n(data_.begin() + static_cast<std::ptrdiff_t>(start), n, data.begin());
  std::fill(data.begin() + static_cast<std::ptrdiff_t>(n), data.end(), 0.0f);
  return true;
}

}  // namespace engine
