#include "engine/audio/sound_files.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include <nlohmann/json.hpp>
#include <vorbis/vorbisfile.h>

#include "engine/scene/asset_files.h"
#include "engine/scene/assets.h"
#include "engine/scene/recipe_reader.h"

namespace engine {

namespace {

uint32_t Le32(const uint8_t* p) { return p[0] | p[1] << 8 | p[2] << 16 | static_cast<uint32_t>(p[3]) << 24; }
uint16_t Le16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }

void CheckFormat(const std::string& label, long long frames, int channels, long rate) {
  if (channels < 1 || channels > 8) throw AssetError(label + ": " + std::to_string(channels) + " channels (1 to 8 are played)");
  if (rate < 1000 || rate > 192000) throw AssetError(label + ": " + std::to_string(rate) + " samples a second (1000 to 192000 are played)");
  if (frames < 1) throw AssetError(label + ": holds no sound");
  if (static_cast<double>(frames) / static_cast<double>(rate) > kMaxSoundSeconds || frames > INT_MAX)
    throw AssetError(label + ": claims " + std::to_string(frames) + " frames, longer than any sound taken");
}

// --- Ogg Vorbis through libvorbisfile -------------------------------------------------------

struct Memory {
  const uint8_t* bytes;
  size_t size, at = 0;
};

size_t MemRead(void* out, size_t size, size_t count, void* source) {
  auto* m = static_cast<Memory*>(source);
  if (size == 0) return 0;
  size_t n = std::min(count, (m->size - m->at) / size);
  std::memcpy(out, m->bytes + m->at, n * size);
  m->at += n * size;
  return n;
}
int MemSeek(void* source, ogg_int64_t offset, int whence) {
  auto* m = static_cast<Memory*>(source);
  long long base = whence == SEEK_SET ? 0 : whence == SEEK_CUR ? static_cast<long long>(m->at) : static_cast<long long>(m->size);
  long long to = base + offset;
  if (to < 0 || to > static_cast<long long>(m->size)) return -1;
  m->at = static_cast<size_t>(to);
  return 0;
}
long MemTell(void* source) { return static_cast<long>(static_cast<Memory*>(source)->at); }

const char* VorbisError(int code) {
  switch (code) {
    case OV_ENOTVORBIS: return "not Ogg Vorbis";
    case OV_EVERSION: return "an unknown Vorbis version";
    case OV_EBADHEADER: return "a broken Vorbis header";
    case OV_EREAD: return "cannot be read";
    default: return "a broken Ogg stream";
  }
}

// One open decoder; the clip's format is the first link's, and a later link that differs ends it.
class VorbisStream : public AudioStream {
 public:
  ~VorbisStream() override {
    if (open_) ov_clear(&vf_);
  }
  // Opens from memory (the memory must outlive the stream) or from a file.
  bool OpenMemory(const uint8_t* bytes, size_t size, int* error) {
    memory_ = Memory{bytes, size};
    ov_callbacks cb{MemRead, MemSeek, nullptr, MemTell};
    *error = ov_open_callbacks(&memory_, &vf_, nullptr, 0, cb);
    open_ = *error == 0;
    return Setup();
  }
  bool OpenFile(const std::string& path, int* error) {
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) {
      *error = OV_EREAD;
      return false;
    }
    *error = ov_open_callbacks(f, &vf_, nullptr, 0, OV_CALLBACKS_DEFAULT);
    if (*error != 0) {
      std::fclose(f);  // not taken on failure
      return false;
    }
    open_ = true;
    return Setup();
  }
  int channels() const { return channels_; }
  long rate() const { return rate_; }
  long long frames() const { return frames_; }

  int Read(float* out, int frames) override {
    int got = 0;
    // A stream that makes no progress (holes, broken packets) is given up on, never spun on.
    for (int stalls = 0; got < frames && stalls < 8;) {
      float** pcm = nullptr;
      int link = 0;
      long n = ov_read_float(&vf_, &pcm, frames - got, &link);
      if (n == OV_HOLE) {
        ++stalls;
        continue;
      }
      if (n <= 0) break;
      vorbis_info* info = ov_info(&vf_, link);
      if (!info || info->channels != channels_ || info->rate != rate_) break;
      for (long i = 0; i < n; ++i)
        for (int ch = 0; ch < channels_; ++ch) out[static_cast<size_t>(got + i) * channels_ + ch] = pcm[ch][i];
      got += static_cast<int>(n);
      stalls = 0;
    }
    return got;
  }
  bool Seek(int frame) override { return ov_pcm_seek(&vf_, frame) == 0; }

 private:
  bool Setup() {
    if (!open_) return false;
    vorbis_info* info = ov_info(&vf_, -1);
    if (!info) return false;
    channels_ = info->channels;
    rate_ = info->rate;
    frames_ = ov_seekable(&vf_) ? ov_pcm_total(&vf_, -1) : -1;
    return true;
  }
  OggVorbis_File vf_{};
  Memory memory_{nullptr, 0};
  bool open_ = false;
  int channels_ = 0;
  long rate_ = 0;
  long long frames_ = 0;
};

std::shared_ptr<AudioClip> DecodeWhole(VorbisStream& s, const std::string& label) {
  CheckFormat(label, s.frames(), s.channels(), s.rate());
  const int frames = static_cast<int>(s.frames());
  auto clip = std::make_shared<AudioClip>(frames, s.channels(), static_cast<int>(s.rate()));
  std::vector<float> pcm(static_cast<size_t>(frames) * s.channels());
  int got = 0;
  while (got < frames) {
    int n = s.Read(pcm.data() + static_cast<size_t>(got) * s.channels(), std::min(frames - got, 65536));
    if (n <= 0) break;
    got += n;
  }
  if (got == 0) throw AssetError(label + ": no sound could be decoded");
  clip->SetData(pcm, 0);
  return clip;
}

// --- WAV ----------------------------------------------------------------------------------

float PcmValue(const uint8_t* p, int bits, bool isFloat) {
  if (isFloat) {
    float f;
    std::memcpy(&f, p, 4);
    return std::isfinite(f) ? f : 0.0f;
  }
  switch (bits) {
    case 8: return (static_cast<float>(p[0]) - 128.0f) / 128.0f;
    case 16: return static_cast<float>(static_cast<int16_t>(Le16(p))) / 32768.0f;
    case 24: {
      int32_t v = static_cast<int32_t>(static_cast<uint32_t>(p[0]) << 8 | static_cast<uint32_t>(p[1]) << 16 |
                                       static_cast<uint32_t>(p[2]) << 24);
      return static_cast<float>(v) / 2147483648.0f;
    }
    default: return static_cast<float>(static_cast<int32_t>(Le32(p))) / 2147483648.0f;
  }
}

}  // namespace

std::shared_ptr<AudioClip> DecodeWav(const uint8_t* bytes, size_t size, const std::string& label) {
  if (size < 12 || std::memcmp(bytes, "RIFF", 4) != 0 || std::memcmp(bytes + 8, "WAVE", 4) != 0)
    throw AssetError(label + ": not a WAV file");
  const uint8_t* fmt = nullptr;
  size_t fmtLength = 0;
  const uint8_t* data = nullptr;
  size_t dataSize = 0;
  for (size_t at = 12; at + 8 <= size;) {
    const uint8_t* chunk = bytes + at;
    const size_t length = Le32(chunk + 4);
    const size_t room = size - at - 8;
    if (std::memcmp(chunk, "fmt ", 4) == 0) {
      if (length < 16 || length > room) throw AssetError(label + ": broken format chunk");
      fmt = chunk + 8;
      fmtLength = length;
    } else if (std::memcmp(chunk, "data", 4) == 0) {
      data = chunk + 8;
      dataSize = std::min(length, room);  // a file cut short keeps what it has
      break;
    }
    if (length > room) break;
    at += 8 + length + (length & 1);
  }
  if (!fmt) throw AssetError(label + ": no format chunk");
  if (!data) throw AssetError(label + ": no data chunk");
  int format = Le16(fmt);
  const int channels = Le16(fmt + 2);
  const long rate = static_cast<long>(Le32(fmt + 4));
  const int bits = Le16(fmt + 14);
  // An extensible format names its real one in the first two bytes of its sub-format.
  if (format == 0xFFFE && fmtLength >= 40 && Le16(fmt + 16) >= 22) format = Le16(fmt + 24);
  const bool isFloat = format == 3;
  if (!(format == 1 && (bits == 8 || bits == 16 || bits == 24 || bits == 32)) && !(isFloat && bits == 32))
    throw AssetError(label + ": format " + std::to_string(format) + " of " + std::to_string(bits) +
                     " bits (PCM of 8, 16, 24 or 32 bits and 32-bit float are read)");
  if (channels < 1 || channels > 8) throw AssetError(label + ": " + std::to_string(channels) + " channels (1 to 8 are played)");
  const size_t frameBytes = static_cast<size_t>(bits / 8) * channels;
  const long long frames = static_cast<long long>(dataSize / frameBytes);
  CheckFormat(label, frames, channels, rate);
  auto clip = std::make_shared<AudioClip>(static_cast<int>(frames), channels, static_cast<int>(rate));
  std::vector<float> pcm(static_cast<size_t>(frames) * channels);
  for (size_t i = 0; i < pcm.size(); ++i) pcm[i] = PcmValue(data + i * (bits / 8), bits, isFloat);
  clip->SetData(pcm, 0);
  return clip;
}

std::shared_ptr<AudioClip> DecodeOgg(const uint8_t* bytes, size_t size, const std::string& label) {
  VorbisStream s;
  int error = 0;
  if (!s.OpenMemory(bytes, size, &error)) throw AssetError(label + ": " + VorbisError(error));
  return DecodeWhole(s, label);
}

std::shared_ptr<AudioClip> ReadSoundFile(const std::string& path, StreamChoice stream) {
  uint8_t head[4] = {};
  std::error_code ec;
  if (!std::filesystem::is_regular_file(path, ec)) throw AssetError(path + ": no such file");
  {
    std::unique_ptr<FILE, int (*)(FILE*)> f(std::fopen(path.c_str(), "rb"), std::fclose);
    if (!f) throw AssetError(path + ": cannot be opened");
    if (std::fread(head, 1, 4, f.get()) != 4) throw AssetError(path + ": too short to be a sound");
  }
  if (std::memcmp(head, "RIFF", 4) == 0) {
    std::vector<uint8_t> bytes = ReadAssetFile(path, kMaxSoundFileBytes);
    return DecodeWav(bytes.data(), bytes.size(), path);
  }
  if (std::memcmp(head, "OggS", 4) != 0) throw AssetError(path + ": neither WAV nor Ogg Vorbis");
  auto s = std::make_unique<VorbisStream>();
  int error = 0;
  if (!s->OpenFile(path, &error)) throw AssetError(path + ": " + VorbisError(error));
  CheckFormat(path, s->frames(), s->channels(), s->rate());
  const double seconds = static_cast<double>(s->frames()) / static_cast<double>(s->rate());
  if (stream == StreamChoice::Never || (stream == StreamChoice::Auto && seconds <= kStreamAboveSeconds))
    return DecodeWhole(*s, path);
  // The first window must decode, or the file is refused now rather than heard as silence.
  std::vector<float> probe(static_cast<size_t>(1024) * s->channels());
  if (s->Read(probe.data(), 1024) <= 0) throw AssetError(path + ": no sound could be decoded");
  const int channels = s->channels();
  const long rate = s->rate();
  return std::make_shared<AudioClip>(static_cast<int>(s->frames()), channels, static_cast<int>(rate),
                                     [path, channels, rate]() -> std::unique_ptr<AudioStream> {
                                       auto v = std::make_unique<VorbisStream>();
                                       int e = 0;
                                       // A file changed under us since it was loaded plays as silence.
                                       if (!v->OpenFile(path, &e) || v->channels() != channels || v->rate() != rate)
                                         return nullptr;
                                       return v;
                                     });
}

std::shared_ptr<AudioClip> ReadSoundEntry(const nlohmann::json& entry) {
  RecipeReader r(entry);
  const nlohmann::json& file = r.Field("file");
  if (!file.is_string()) throw AssetError("'file' should be the path of a sound");
  StreamChoice stream = StreamChoice::Auto;
  if (r.Has("stream")) {
    const nlohmann::json& j = r.Field("stream");
    if (!j.is_boolean()) throw AssetError("'stream' should be true or false");
    stream = j.get<bool>() ? StreamChoice::Always : StreamChoice::Never;
  }
  r.Finish();
  return ReadSoundFile(file.get<std::string>(), stream);
}

}  // namespace engine
