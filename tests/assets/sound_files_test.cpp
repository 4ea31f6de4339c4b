/*
 * Builds WAV and Ogg files in memory, writes them to the fixture's folder and checks what the
 * readers make of them: length, sample values, whether the clip is streamed, and the error for a
 * broken file. Streaming is tested by comparison, playing the same file decoded whole and streamed
 * through separate mixers that must give the same output. The broken WAV files are cut or patched
 * from a good one, so their byte offsets depend on the header layout that Wav writes.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <numbers>

#include "asset_fixture.h"
#include "engine/audio/audio_mixer.h"
#include "engine/audio/sound_files.h"
#include "ogg_writer.h"

namespace engine {
namespace {

using testing_assets::AssetFolder;
using testing_assets::EncodeOgg;

// Low byte first. Masking keeps the low 16 bits, so a negative sample comes out in two's
// complement: -32767 becomes 01 80.
void Put16(std::vector<uint8_t>& b, int v) {
  b.push_back(static_cast<uint8_t>(v & 255));
  b.push_back(static_cast<uint8_t>((v >> 8) & 255));
}
void Put32(std::vector<uint8_t>& b, uint32_t v) {
  for (int i = 0; i < 4; ++i) b.push_back(static_cast<uint8_t>(v >> (8 * i)));
}
// Reads exactly four characters and writes no terminator, which is why "fmt " needs its trailing
// space.
void Tag(std::vector<uint8_t>& b, const char* t) {
  for (int i = 0; i < 4; ++i) b.push_back(static_cast<uint8_t>(t[i]));
}

// A WAV file image; `samples` are the raw little-endian sample bytes.
std::vector<uint8_t> Wav(int format, int channels, int rate, int bits, const std::vector<uint8_t>& samples) {
  std::vector<uint8_t> b;
  Tag(b, "RIFF");
  // The RIFF size leaves out its own 8-byte header: 4 bytes of "WAVE", 24 of the format chunk and
  // 8 of the data chunk's header make 36. Four sample bytes give 40 here and a file of 48 bytes.
  Put32(b, static_cast<uint32_t>(36 + samples.size()));
  Tag(b, "WAVE");
  Tag(b, "fmt ");
  Put32(b, 16);
  Put16(b, format);
  Put16(b, channels);
  Put32(b, static_cast<uint32_t>(rate));
  Put32(b, static_cast<uint32_t>(rate * channels * bits / 8));
  Put16(b, channels * bits / 8);
  Put16(b, bits);
  Tag(b, "data");
  Put32(b, static_cast<uint32_t>(samples.size()));
  b.insert(b.end(), samples.begin(), samples.end());
  return b;
}

// Copies the floats as they lie in memory, which is the file's byte order on a little-endian
// machine.
std::vector<uint8_t> Floats(std::initializer_list<float> values) {
  std::vector<uint8_t> b(values.size() * 4);
  std::memcpy(b.data(), std::data(values), b.size());
  return b;
}

// Expected values are the stored integers over half their range. 8-bit samples are unsigned around
// 128, so 192 gives 64 / 128 = 0.5; the wider ones are signed, so the 24-bit bytes 00 00 E0 give
// -0x200000 / 0x800000 = -0.25.
TEST_F(AssetFolder, WavLengthAndFirstSamplesInEverySampleFormat) {
  struct Case {
    const char* what;
    int format, channels, bits;
    std::vector<uint8_t> samples;
    std::vector<float> want;  // interleaved
  } cases[] = {
      {"8-bit", 1, 1, 8, {128, 255, 0, 192}, {0, 127 / 128.0f, -1, 0.5f}},
      {"16-bit stereo", 1, 2, 16, {0x00, 0x40, 0x00, 0xC0, 0xFF, 0x7F, 0x00, 0x80}, {0.5f, -0.5f, 32767 / 32768.0f, -1}},
      {"24-bit", 1, 1, 24, {0, 0, 0x40, 0, 0, 0xE0}, {0.5f, -0.25f}},
      {"32-bit", 1, 1, 32, {0, 0, 0, 0x20, 0, 0, 0, 0xA0}, {0.25f, -0.75f}},
      {"float", 3, 2, 32, Floats({0.125f, -0.625f, 1, 0}), {0.125f, -0.625f, 1, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto clip = ReadSoundFile(Write("s.wav", Wav(c.format, c.channels, 22050, c.bits, c.samples)));
    EXPECT_EQ(clip->channels(), c.channels);
    EXPECT_EQ(clip->frequency(), 22050);
    // samples() counts frames, not values: the four 16-bit stereo values make two.
    EXPECT_EQ(clip->samples(), static_cast<int>(c.want.size()) / c.channels);
    for (size_t i = 0; i < c.want.size(); ++i) EXPECT_FLOAT_EQ(clip->data()[i], c.want[i]) << i;
  }
}

std::vector<float> Sine(int frames, int rate, float hz) {
  std::vector<float> pcm(static_cast<size_t>(frames));
  for (int i = 0; i < frames; ++i) pcm[static_cast<size_t>(i)] = 0.5f * std::sin(2 * std::numbers::pi_v<float> * hz * i / rate);
  return pcm;
}

TEST_F(AssetFolder, OggLengthAndFirstSamples) {
  const int rate = 44100, frames = rate / 2;
  std::vector<float> pcm = Sine(frames, rate, 440);
  Write("sounds/tone.ogg", EncodeOgg(pcm, 1, rate));
  Assets::AddFolder(dir_.string());
  auto clip = Assets::Get<AudioClip>("tone");  // found by name under sounds/
  EXPECT_EQ(clip->samples(), frames);
  EXPECT_EQ(clip->frequency(), rate);
  EXPECT_FALSE(clip->streamed());
  // Vorbis is lossy: the wave comes back close, not exact.
  for (int i = 200; i < 400; ++i) EXPECT_NEAR(clip->data()[static_cast<size_t>(i)], pcm[static_cast<size_t>(i)], 0.03f) << i;
}

std::vector<uint8_t> Pcm16(const std::vector<float>& values) {
  std::vector<uint8_t> b;
  for (float v : values) Put16(b, static_cast<int>(std::lround(v * 32767)));
  return b;
}

TEST_F(AssetFolder, StreamedSoundsPlayAsTheirWholeDecodeAcrossWindowsAndTheLoopSeam) {
  // Three windows' worth and more; the wave ends far from where it starts, so a seam that
  // blends the last frame into anything but the first is heard.
  const int rate = 22050, frames = 3 * 4096 + 500;
  std::vector<float> stereo;
  // The right channel is the left inverted at half strength, so swapped or merged channels show
  // up.
  for (float v : Sine(frames, rate, 310)) stereo.insert(stereo.end(), {v, -v * 0.5f});
  ASSERT_GT(std::fabs(stereo[stereo.size() - 2] - stereo[0]), 0.1f);
  struct File {
    const char* name;
    std::vector<uint8_t> bytes;
  } files[] = {{"long.ogg", EncodeOgg(stereo, 2, rate)}, {"long.wav", Wav(1, 2, rate, 16, Pcm16(stereo))}};
  for (const File& file : files) {
    SCOPED_TRACE(file.name);
    std::string path = Write(file.name, file.bytes);
    auto whole = ReadSoundFile(path, StreamChoice::Never);
    auto streamed = ReadSoundFile(path, StreamChoice::Always);
    ASSERT_TRUE(streamed->streamed());
    EXPECT_FALSE(whole->streamed());
    EXPECT_TRUE(streamed->data().empty());
    EXPECT_EQ(streamed->samples(), whole->samples());

    // At the clip's own rate output frames land on its frames; at another each output frame
    // blends two, the last and the first at the loop's seam.
    for (int mixRate : {rate, 48000})
      for (bool loop : {false, true}) {
        SCOPED_TRACE(std::to_string(mixRate) + (loop ? " looping" : " once"));
        // Output frames for one pass of the clip, or two and a half when looping, which crosses
        // the seam twice. Looping at 48000 gives 5 * 12788 / 2 = 31970 clip frames, then 69594
        // output frames. The product before the last division reaches 1,534,560,000, so a much
        // longer clip or higher rate would overflow int.
        const int out = (loop ? 5 : 2) * frames / 2 * mixRate / rate;
        auto mix = [&](std::shared_ptr<AudioClip> clip) {
          // Each run gets its own mixer, so both clips start at frame 0 with no other voice
          // sounding.
          AudioMixer m(mixRate, 2);
          m.Play(clip, 1, loop);
          std::vector<float> pcm(static_cast<size_t>(out) * 2);
          // Pulls 1000 frames at a time and whatever is left at the end. 1000 does not divide
          // 4096, so a window can run out in the middle of a pull.
          for (int at = 0; at < out; at += 1000) m.Mix(pcm.data() + static_cast<size_t>(at) * 2, std::min(1000, out - at));
          return pcm;
        };
        std::vector<float> a = mix(whole), b = mix(streamed);
        for (size_t i = 0; i < a.size(); ++i) ASSERT_NEAR(a[i], b[i], 1e-6f) << "frame " << i / 2;
      }
    // A stretch read from the middle of a streamed clip, as GetData reads it.
    std::vector<float> part(20);
    // The offset is in frames while `part` counts floats: 20 floats are 10 stereo frames, which
    // start at index 5000 * 2 of the whole decode.
    ASSERT_TRUE(streamed->GetData(part, 5000));
    for (size_t i = 0; i < part.size(); ++i) EXPECT_NEAR(part[i], whole->data()[5000 * 2 + i], 1e-6f);
  }
}

TEST_F(AssetFolder, LongWavFilesAreStreamedUnlessTheEntrySaysOtherwise) {
  // 8-bit mono at the lowest rate played: a file of seconds that costs next to nothing.
  auto seconds = [&](double s) { return Write("s.wav", Wav(1, 1, 1000, 8, std::vector<uint8_t>(static_cast<size_t>(s * 1000), 128))); };
  // Every call to `seconds` overwrites the same s.wav, so each file must be read before the next
  // is made. The lengths sit one second either side of the limit.
  EXPECT_FALSE(ReadSoundFile(seconds(kStreamAboveSeconds - 1))->streamed());
  EXPECT_TRUE(ReadSoundFile(seconds(kStreamAboveSeconds + 1))->streamed());
  EXPECT_FALSE(ReadSoundFile(seconds(kStreamAboveSeconds + 1), StreamChoice::Never)->streamed());
  EXPECT_TRUE(ReadSoundFile(seconds(1), StreamChoice::Always)->streamed());
}

TEST_F(AssetFolder, BadSoundsAreRefusedNamingTheFile) {
  std::vector<uint8_t> ogg = EncodeOgg(Sine(4000, 22050, 200), 1, 22050);
  std::vector<uint8_t> wav = Wav(1, 1, 22050, 16, {0, 0, 1, 0});
  // Overwrites bytes in a copy without growing it, so `at` plus the patch must stay within the 48
  // bytes of `wav`. In that layout the format chunk's size is at 16, the format at 20, channels at
  // 22, the rate at 24 and the data size at 40. Patching 40 with {0, 0, 1, 0} claims 65536 sample
  // bytes where 4 follow.
  auto patched = [&](size_t at, std::vector<uint8_t> with) {
    std::vector<uint8_t> b = wav;
    for (size_t i = 0; i < with.size(); ++i) b[at + i] = with[i];
    return b;
  };
  std::vector<uint8_t> garbled = ogg;
  // The first 30 bytes stay intact, so the file still opens with Ogg's "OggS" mark and the damage
  // comes later.
  for (size_t i = 30; i < garbled.size(); i += 7) garbled[i] ^= 0x5A;
  struct Case {
    const char* file;
    std::vector<uint8_t> bytes;
    const char* says;
  } cases[] = {
      {"short.wav", {'R', 'I'}, "too short"},
      {"riff.wav", std::vector<uint8_t>(wav.begin(), wav.begin() + 12), "no format"},
      {"nodata.wav", std::vector<uint8_t>(wav.begin(), wav.begin() + 36), "no data"},
      {"adpcm.wav", patched(20, {2, 0}), "format 2"},
      {"mute.wav", patched(22, {0, 0}), "channels"},
      {"slow.wav", patched(24, {10, 0, 0, 0}), "samples a second"},
      {"hugefmt.wav", patched(16, {0xFF, 0xFF, 0xFF, 0x7F}), "broken format"},
      {"cut-samples.wav", std::vector<uint8_t>(wav.begin(), wav.end() - 1), "cut short"},
      {"claims-more.wav", patched(40, {0, 0, 1, 0}), "cut short"},
      {"cut.ogg", std::vector<uint8_t>(ogg.begin(), ogg.begin() + 60), ""},
      {"nine-tenths.ogg", std::vector<uint8_t>(ogg.begin(), ogg.begin() + long(ogg.size() * 9 / 10)), "cut short"},
      {"garbled.ogg", garbled, ""},
      {"text.ogg", {'h', 'e', 'l', 'l', 'o', '!'}, "neither WAV nor Ogg"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    std::string path = Write(c.file, c.bytes);
    // Whole, streamed from the file, and decoded from memory as a model's sound would be.
    for (StreamChoice stream : {StreamChoice::Never, StreamChoice::Always}) {
      try {
        // Must throw: the line after it is reached only if the file was accepted. An exception of
        // another type is not caught here and fails the test as well.
        ReadSoundFile(path, stream);
        ADD_FAILURE() << "accepted";
      } catch (const AssetError& e) {
        EXPECT_NE(std::string(e.what()).find(path), std::string::npos) << e.what();
        EXPECT_NE(std::string(e.what()).find(c.says), std::string::npos) << e.what();
      }
    }
    // text.ogg has six bytes and so comes through here too: DecodeOgg has to refuse data that is
    // not Ogg by itself, without ReadSoundFile's check of the file type.
    if (std::string(c.file).ends_with(".ogg") && c.bytes.size() > 4) {
      EXPECT_THROW(DecodeOgg(c.bytes.data(), c.bytes.size(), c.file), AssetError);
    }
  }
}

}  // namespace
}  // namespace engine
