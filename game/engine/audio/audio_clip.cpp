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
    : AudioClip(lengthSamples, channels, frequency, nullptr) {}

AudioClip::AudioClip(int lengthSamples, int channels, int frequency, std::function<std::vector<float>()> make)
    : samples_(lengthSamples), channels_(channels), frequency_(frequency), make_(std::move(make)) {
  if (lengthSamples < 1) throw std::invalid_argument("a clip needs at least one sample");
  if (channels < 1 || channels > 8) throw std::invalid_argument("a clip has 1 to 8 channels, not " + std::to_string(channels));
  if (frequency < 1000 || frequency > 192000)
    throw std::invalid_argument("a clip plays 1000 to 192000 samples a second, not " + std::to_string(frequency));
  if (!make_) data_.assign(static_cast<size_t>(lengthSamples) * static_cast<size_t>(channels), 0.0f);
}

void AudioClip::Make() const {
  std::call_once(made_, [this] {
    if (!make_) return;
    std::vector<float> values = make_();
    make_ = nullptr;
    data_.assign(static_cast<size_t>(samples_) * static_cast<size_t>(channels_), 0.0f);
    const size_t n = std::min(values.size(), data_.size());
    for (size_t i = 0; i < n; ++i) data_[i] = std::clamp(values[i], -1.0f, 1.0f);
  });
}

bool AudioClip::SetData(const std::vector<float>& data, int offsetSamples) {
  if (offsetSamples < 0 || offsetSamples >= samples_ || data.size() % static_cast<size_t>(channels_) != 0) return false;
  Make();
  size_t start = static_cast<size_t>(offsetSamples) * static_cast<size_t>(channels_);
  size_t n = std::min(data.size(), data_.size() - start);
  for (size_t i = 0; i < n; ++i) data_[start + i] = std::clamp(data[i], -1.0f, 1.0f);
  return true;
}

bool AudioClip::GetData(std::vector<float>& data, int offsetSamples) const {
  if (offsetSamples < 0 || offsetSamples >= samples_ || data.size() % static_cast<size_t>(channels_) != 0) return false;
  Make();
  size_t start = static_cast<size_t>(offsetSamples) * static_cast<size_t>(channels_);
  size_t n = std::min(data.size(), data_.size() - start);
  std::copy_n(data_.begin() + static_cast<std::ptrdiff_t>(start), n, data.begin());
  std::fill(data.begin() + static_cast<std::ptrdiff_t>(n), data.end(), 0.0f);
  return true;
}

}  // namespace engine
