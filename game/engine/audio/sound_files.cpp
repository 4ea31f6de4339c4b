#include "engine/audio/sound_files.h"

#include <algorithm>
#include <array>
#include <climits>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include <nlohmann/json.hpp>
#include <vorbis/vorbisfile.h>

#include "engine/io/asset_files.h"
#include "engine/io/assets.h"
#include "engine/io/recipe_reader.h"

namespace engine {

namespace {

// The top byte is widened to unsigned before its shift, since a value of 128 or more would land in
// the sign bit of an int. Bytes 44 AC 00 00 (hex) give 44100.
uint32_t Le32(const uint8_t* p) { return p[0] | p[1] << 8 | p[2] << 16 | static_cast<uint32_t>(p[3]) << 24; }
uint16_t Le16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }

// Callers narrow the frame count to int afterwards, so this has to come first. The rate is checked
// before it divides, and a count of -1, from an Ogg stream that cannot seek, fails as holding no
// sound. At 44100 the limit in seconds is met first, at 635040000 frames; at 192000 it is INT_MAX,
// after about 3.1 hours.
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

// Follows fread: whole items only, and the count of items is returned. With 10 bytes left and
// items of 4, two are copied. The subtraction cannot wrap because neither this nor MemSeek lets
// `at` pass `size`.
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
  // A refused seek leaves the position as it was. The end itself is a valid target, as
  // libvorbisfile seeks there to find the stream's length.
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

// A stream's last page carries the end-of-stream flag. The decoder takes any page as the end of
// what there is to play, so a file cut short would play shortened with no word; the tail of the
// file is looked at instead: its last whole page (found backwards, its checksum right) must be
// the last of its stream.
uint32_t OggChecksum(const uint8_t* page, size_t size) {
  static const auto table = [] {
    std::array<uint32_t, 256> t{};
    for (uint32_t i = 0; i < 256; ++i) {
      uint32_t r = i << 24;
      for (int k = 0; k < 8; ++k) r = r & 0x80000000u ? r << 1 ^ 0x04C11DB7u : r << 1;
      t[i] = r;
    }
    return t;
  }();
  uint32_t crc = 0;
  for (size_t i = 0; i < size; ++i) {
    const uint8_t byte = i >= 22 && i < 26 ? 0 : page[i];  // the checksum's own bytes count as zero
    crc = crc << 8 ^ table[(crc >> 24 ^ byte) & 0xFF];
  }
  return crc;
}

// The most a file's end is read for that: two pages of the largest size.
constexpr size_t kOggTailBytes = 2 * (27 + 255 + 255 * 255);

// `tail` holds the last bytes of the file.
bool OggEndsItsStream(const uint8_t* tail, size_t size) {
  for (size_t at = size >= 27 ? size - 27 + 1 : 0; at-- > 0;) {
    if (std::memcmp(tail + at, "OggS", 4) != 0 || tail[at + 4] != 0) continue;
    const size_t segments = tail[at + 26];
    if (at + 27 + segments > size) continue;
    size_t length = 27 + segments;
    for (size_t i = 0; i < segments; ++i) length += tail[at + 27 + i];
    if (at + length > size || OggChecksum(tail + at, length) != Le32(tail + at + 22)) continue;
    return (tail[at + 5] & 0x04) != 0;
  }
  return false;
}

void CheckOggEnd(const uint8_t* bytes, size_t size, const std::string& label) {
  const size_t from = size > kOggTailBytes ? size - kOggTailBytes : 0;
  if (!OggEndsItsStream(bytes + from, size - from))
    throw AssetError(label + ": cut short (the Ogg stream has no last page)");
}

void CheckOggFileEnd(const std::string& path) {
  std::unique_ptr<FILE, int (*)(FILE*)> f(std::fopen(path.c_str(), "rb"), std::fclose);
  std::error_code ec;
  const auto size = std::filesystem::file_size(path, ec);
  if (!f || ec) throw AssetError(path + ": cannot be opened");
  const size_t from = size > kOggTailBytes ? static_cast<size_t>(size) - kOggTailBytes : 0;
  std::vector<uint8_t> tail(static_cast<size_t>(size) - from);
  if (fseeko(f.get(), static_cast<off_t>(from), SEEK_SET) != 0 || std::fread(tail.data(), 1, tail.size(), f.get()) != tail.size())
    throw AssetError(path + ": cannot be read");
  CheckOggEnd(tail.data(), tail.size(), path);
}

// One open decoder; the clip's format is the first link's, and a later link that differs ends it.
class VorbisStream : public AudioStream {
 public:
  ~VorbisStream() override {
    // ov_clear may run only on a file that was opened; a failed open leaves nothing to release.
    if (open_) ov_clear(&vf_);
  }
  // Opens from memory (the memory must outlive the stream) or from a file.
  bool OpenMemory(const uint8_t* bytes, size_t size, int* error) {
    memory_ = Memory{bytes, size};
    // The decoder keeps the pointer to memory_, which is why it is a member and not a local. There
    // is no close callback because the bytes belong to the caller.
    ov_callbacks cb{MemRead, MemSeek, nullptr, MemTell};
    *error = ov_open_callbacks(&memory_, &vf_, nullptr, 0, cb);
    open_ = *error == 0;
    return Setup();
  }
  bool OpenFile(const std::string& path, int* error) {
    std::error_code ec;
    // Opened again for each voice: a pipe put in the file's place would hold the game up.
    FILE* f = std::filesystem::is_regular_file(path, ec) ? std::fopen(path.c_str(), "rb") : nullptr;
    if (!f) {
      *error = OV_EREAD;
      return false;
    }
    *error = ov_open_callbacks(f, &vf_, nullptr, 0, OV_CALLBACKS_DEFAULT);
    if (*error != 0) {
      std::fclose(f);  // not taken on failure
      return false;
    }
    // From here the FILE belongs to the decoder, and ov_clear closes it through the default
    // callbacks.
    open_ = true;
    return Setup();
  }
  int channels() const { return channels_; }
  long rate() const { return rate_; }
  long long frames() const { return frames_; }

  // Fills `out` with interleaved frames and returns how many were written. One decoder call may
  // yield fewer than asked, so it loops until the request is met, the stream ends or fails, or the
  // format changes. A result below `frames` is therefore possible, and 0 means nothing more came.
  int Read(float* out, int frames) override {
    int got = 0;
    // A stream that makes no progress (holes, broken packets) is given up on, never spun on.
    for (int stalls = 0; got < frames && stalls < 8;) {
      float** pcm = nullptr;
      int link = 0;
      long n = ov_read_float(&vf_, &pcm, frames - got, &link);
      if (n == OV_HOLE) {
        // Only holes in a row count: eight end the read, while decoded frames set the count back
        // to 0.
        ++stalls;
        continue;
      }
      if (n <= 0) break;
      vorbis_info* info = ov_info(&vf_, link);
      // The frames just decoded are dropped here, as their layout would not fit the caller's
      // buffer, which is sized for channels_.
      if (!info || info->channels != channels_ || info->rate != rate_) break;
      // The decoder hands out one array per channel, woven together here: in stereo, channel 1 of
      // frame 3 goes to out[7].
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
    // Link -1 asks for the current link, which is the first one just after opening.
    vorbis_info* info = ov_info(&vf_, -1);
    if (!info) return false;
    channels_ = info->channels;
    rate_ = info->rate;
    // The total spans all links of a chained file. It can be known only when the stream can seek;
    // -1 marks it unknown, and CheckFormat then refuses it.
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

// Reads from the stream's present position, so it expects one that has just been opened.
std::shared_ptr<AudioClip> DecodeWhole(VorbisStream& s, const std::string& label) {
  CheckFormat(label, s.frames(), s.channels(), s.rate());
  const int frames = static_cast<int>(s.frames());
  auto clip = std::make_shared<AudioClip>(frames, s.channels(), static_cast<int>(s.rate()));
  // The buffer starts as zeros, so a stream that breaks off early keeps its announced length and
  // ends in silence.
  std::vector<float> pcm(static_cast<size_t>(frames) * s.channels());
  int got = 0;
  while (got < frames) {
    // Asks for at most 65536 frames at a time: 100000 frames take requests of 65536 and then
    // 34464, if each is met in full.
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
    // Copied rather than cast, since a sample may lie at an address not aligned for a float.
    std::memcpy(&f, p, 4);
    // NaN and infinity become silence, so they cannot spread into whatever is summed with them.
    return std::isfinite(f) ? f : 0.0f;
  }
  switch (bits) {
    // 8-bit WAV samples are unsigned with silence at 128: 0 gives -1 and 255 gives about 0.992.
    // The wider sizes are signed.
    case 8: return (static_cast<float>(p[0]) - 128.0f) / 128.0f;
    case 16: return static_cast<float>(static_cast<int16_t>(Le16(p))) / 32768.0f;
    case 24: {
      // The three bytes go to the top of the word so that their sign bit becomes bit 31, and the
      // 32-bit divisor then fits. Bytes 00 00 80 (hex) give -1.
      int32_t v = static_cast<int32_t>(static_cast<uint32_t>(p[0]) << 8 | static_cast<uint32_t>(p[1]) << 16 |
                                       static_cast<uint32_t>(p[2]) << 24);
      return static_cast<float>(v) / 2147483648.0f;
    }
    default: return static_cast<float>(static_cast<int32_t>(Le32(p))) / 2147483648.0f;
  }
}

// Where a WAV file keeps its samples and how they are laid out.
struct WavLayout {
  int channels = 0;
  long rate = 0;
  int bits = 0;
  bool isFloat = false;
  size_t dataAt = 0;  // the first sample's offset in the file
  long long frames = 0;
  // One sample for each channel: 16-bit stereo takes 4 bytes.
  size_t frameBytes() const { return static_cast<size_t>(bits / 8) * static_cast<size_t>(channels); }
  // Lets a streamed clip notice that its file is laid out differently from when it was loaded.
  bool operator==(const WavLayout&) const = default;
};

// The chunks of a file of `size` bytes, read through `read(at, out, n)` (false when the n bytes
// at `at` cannot be had): the whole file in memory, or a file read a piece at a time.
template <class ReadAt>
WavLayout ParseWav(const ReadAt& read, size_t size, const std::string& label) {
  uint8_t head[12];
  if (size < 12 || !read(0, head, 12) || std::memcmp(head, "RIFF", 4) != 0 || std::memcmp(head + 8, "WAVE", 4) != 0)
    throw AssetError(label + ": not a WAV file");
  uint8_t fmt[40];
  size_t fmtLength = 0;
  bool haveFmt = false, haveData = false;
  size_t dataAt = 0, dataSize = 0;
  for (size_t at = 12; at + 8 <= size;) {
    uint8_t chunk[8];
    if (!read(at, chunk, 8)) break;
    const size_t length = Le32(chunk + 4);
    const size_t room = size - at - 8;
    if (std::memcmp(chunk, "fmt ", 4) == 0) {
      if (length < 16 || length > room) throw AssetError(label + ": broken format chunk");
      fmtLength = length;
      if (!read(at + 8, fmt, std::min(length, sizeof fmt))) throw AssetError(label + ": broken format chunk");
      haveFmt = true;
    } else if (std::memcmp(chunk, "data", 4) == 0) {
      dataAt = at + 8;
      if (length > room)
        throw AssetError(label + ": cut short (its samples take " + std::to_string(length) + " bytes, " +
                         std::to_string(room) + " are left in the file)");
      dataSize = length;
      haveData = true;
      break;
    }
    if (length > room) break;
    at += 8 + length + (length & 1);
  }
  if (!haveFmt) throw AssetError(label + ": no format chunk");
  if (!haveData) throw AssetError(label + ": no data chunk");
  WavLayout w;
  int format = Le16(fmt);
  w.channels = Le16(fmt + 2);
  w.rate = static_cast<long>(Le32(fmt + 4));
  w.bits = Le16(fmt + 14);
  // An extensible format names its real one in the first two bytes of its sub-format.
  if (format == 0xFFFE && fmtLength >= 40 && Le16(fmt + 16) >= 22) format = Le16(fmt + 24);
  w.isFloat = format == 3;
  if (!(format == 1 && (w.bits == 8 || w.bits == 16 || w.bits == 24 || w.bits == 32)) && !(w.isFloat && w.bits == 32))
    throw AssetError(label + ": format " + std::to_string(format) + " of " + std::to_string(w.bits) +
                     " bits (PCM of 8, 16, 24 or 32 bits and 32-bit float are read)");
  if (w.channels < 1 || w.channels > 8)
    throw AssetError(label + ": " + std::to_string(w.channels) + " channels (1 to 8 are played)");
  w.dataAt = dataAt;
  w.frames = static_cast<long long>(dataSize / w.frameBytes());
  CheckFormat(label, w.frames, w.channels, w.rate);
  return w;
}

// `frames` whole frames of samples as floats.
void WavSamples(const uint8_t* bytes, size_t frames, const WavLayout& w, float* out) {
  // Counts single samples, not frames: 100 stereo frames are 200 values.
  const size_t values = frames * static_cast<size_t>(w.channels), step = static_cast<size_t>(w.bits / 8);
  for (size_t i = 0; i < values; ++i) out[i] = PcmValue(bytes + i * step, w.bits, w.isFloat);
}

// A WAV file read a window at a time, for a sound too long to hold whole.
class WavStream : public AudioStream {
 public:
  // Null when the file cannot be opened or is no longer laid out as `expected`.
  static std::unique_ptr<WavStream> Open(const std::string& path, const WavLayout* expected, WavLayout* layout,
                                         std::string* why) {
    // The constructor is private, so make_unique cannot reach it.
    std::unique_ptr<WavStream> s(new WavStream);
    std::error_code ec;
    // Opened again for each voice: a pipe put in the file's place would hold the game up.
    if (std::filesystem::is_regular_file(path, ec)) s->file_.reset(std::fopen(path.c_str(), "rb"));
    // Also resets `ec`, so the test below sees whether this call worked.
    const auto size = std::filesystem::file_size(path, ec);
    if (!s->file_ || ec) {
      if (why) *why = path + ": cannot be opened";
      return nullptr;
    }
    auto read = [f = s->file_.get()](size_t at, void* out, size_t n) {
      return fseeko(f, static_cast<off_t>(at), SEEK_SET) == 0 && std::fread(out, 1, n, f) == n;
    };
    // A file that no longer parses throws AssetError from here, while one that parses to another
    // layout gives null. Callers have to handle both.
    s->layout_ = ParseWav(read, static_cast<size_t>(size), path);
    if (expected && !(s->layout_ == *expected)) return nullptr;
    if (layout) *layout = s->layout_;
    // Parsing left the file position among the headers; this moves it to the first sample.
    return s->Seek(0) ? std::move(s) : nullptr;
  }

  int Read(float* out, int frames) override {
    // Capped by the frames left in the data chunk, or chunks stored after it would be played as
    // sound.
    frames = static_cast<int>(std::min<long long>(frames, layout_.frames - at_));
    if (frames <= 0) return 0;
    bytes_.resize(static_cast<size_t>(frames) * layout_.frameBytes());
    const size_t got = std::fread(bytes_.data(), layout_.frameBytes(), static_cast<size_t>(frames), file_.get());
    WavSamples(bytes_.data(), got, layout_, out);
    // Moves by the frames really read, so a file that has become shorter does not put the count
    // ahead.
    at_ += static_cast<long long>(got);
    return static_cast<int>(got);
  }
  bool Seek(int frame) override {
    // The frame just past the last is accepted; a Read from there returns 0.
    if (frame < 0 || frame > layout_.frames) return false;
    const auto at = static_cast<off_t>(layout_.dataAt + static_cast<size_t>(frame) * layout_.frameBytes());
    if (fseeko(file_.get(), at, SEEK_SET) != 0) return false;
    at_ = frame;
    return true;
  }

 private:
  WavStream() = default;
  struct Close {
    void operator()(FILE* f) const { std::fclose(f); }
  };
  std::unique_ptr<FILE, Close> file_;
  WavLayout layout_;
  long long at_ = 0;  // the next frame read
  std::vector<uint8_t> bytes_;
};

// Auto streams only above the limit: at 44100, 882000 frames are exactly 20 seconds and are
// decoded whole, and one frame more is streamed. The rate must already have passed CheckFormat, as
// it divides here.
bool Streamed(StreamChoice stream, long long frames, long rate) {
  const double seconds = static_cast<double>(frames) / static_cast<double>(rate);
  return stream == StreamChoice::Always || (stream == StreamChoice::Auto && seconds > kStreamAboveSeconds);
}

}  // namespace

std::shared_ptr<AudioClip> DecodeWav(const uint8_t* bytes, size_t size, const std::string& label) {
  auto read = [&](size_t at, void* out, size_t n) {
    // `at` is tested first so that size - at cannot wrap below zero.
    if (at > size || n > size - at) return false;
    std::memcpy(out, bytes + at, n);
    return true;
  };
  const WavLayout w = ParseWav(read, size, label);
  // ParseWav has held the frame count within int and the rate within its range, so these casts
  // lose nothing.
  auto clip = std::make_shared<AudioClip>(static_cast<int>(w.frames), w.channels, static_cast<int>(w.rate));
  std::vector<float> pcm(static_cast<size_t>(w.frames) * w.channels);
  WavSamples(bytes + w.dataAt, static_cast<size_t>(w.frames), w, pcm.data());
  clip->SetData(pcm, 0);
  return clip;
}

std::shared_ptr<AudioClip> DecodeOgg(const uint8_t* bytes, size_t size, const std::string& label) {
  VorbisStream s;
  int error = 0;
  if (!s.OpenMemory(bytes, size, &error)) throw AssetError(label + ": " + VorbisError(error));
  CheckOggEnd(bytes, size, label);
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
    WavLayout w;
    std::string why;
    if (!WavStream::Open(path, nullptr, &w, &why)) throw AssetError(why);
    if (!Streamed(stream, w.frames, w.rate)) {
      std::vector<uint8_t> bytes = ReadAssetFile(path, kMaxSoundFileBytes);
      return DecodeWav(bytes.data(), bytes.size(), path);
    }
    return std::make_shared<AudioClip>(static_cast<int>(w.frames), w.channels, static_cast<int>(w.rate),
                                       [path, w]() -> std::unique_ptr<AudioStream> {
                                         // A file changed under us since it was loaded plays as silence.
                                         try {
                                           return WavStream::Open(path, &w, nullptr, nullptr);
                                         } catch (const AssetError&) {
                                           return nullptr;
                                         }
                                       });
  }
  if (std::memcmp(head, "OggS", 4) != 0) throw AssetError(path + ": neither WAV nor Ogg Vorbis");
  auto s = std::make_unique<VorbisStream>();
  int error = 0;
  if (!s->OpenFile(path, &error)) throw AssetError(path + ": " + VorbisError(error));
  CheckOggFileEnd(path);
  CheckFormat(path, s->frames(), s->channels(), s->rate());
  if (!Streamed(stream, s->frames(), s->rate())) return DecodeWhole(*s, path);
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
  // Without a "stream" field the length decides; true or false overrides it either way.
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
