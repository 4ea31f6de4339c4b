// The mixer pulled directly, and audio sources on it through the frame.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_mixer.h"
#include "engine/audio/audio_source.h"
#include "engine/core/frame_record.h"

namespace engine {
namespace {

constexpr int kRate = 8000;

std::shared_ptr<AudioClip> Constant(const char* name, float value, int samples, int channels = 1) {
  auto c = AudioClip::Create(name, samples, channels, kRate);
  c->SetData(std::vector<float>(static_cast<size_t>(samples * channels), value), 0);
  return c;
}

std::vector<float> Pull(AudioMixer& m, int frames) {
  std::vector<float> out(static_cast<size_t>(frames) * m.channels());
  m.Mix(out.data(), frames);
  return out;
}

TEST(AudioMixer, OverlappingOneShotsAddUp) {
  AudioMixer m(kRate, 2);
  m.Play(Constant("a", 0.25f, 100), 1, false);
  auto first = Pull(m, 10);
  m.Play(Constant("b", 0.5f, 100), 0.5f, false);  // starts 10 frames later
  auto rest = Pull(m, 120);
  EXPECT_FLOAT_EQ(first[0], 0.25f);
  EXPECT_FLOAT_EQ(first[1], 0.25f);  // mono on both channels
  struct Case {
    int frame;  // of `rest`
    float want;
  };
  const Case cases[] = {{0, 0.5f}, {89, 0.5f}, {90, 0.25f}, {99, 0.25f}, {100, 0.0f}, {119, 0.0f}};
  for (const Case& c : cases) EXPECT_FLOAT_EQ(rest[static_cast<size_t>(c.frame) * 2], c.want) << "frame " << c.frame;
  EXPECT_EQ(m.voiceCount(), 0);
}

TEST(AudioMixer, SumsClipResampleAndLoop) {
  AudioMixer m(kRate, 2);
  m.Play(Constant("loud", 0.8f, 10), 1, false);
  m.Play(Constant("loud2", 0.8f, 10), 1, false);
  EXPECT_FLOAT_EQ(Pull(m, 1)[0], AudioMixer::kCeiling);  // held under full scale by the limiter

  AudioMixer half(kRate * 2, 1);  // a clip at half the output rate lasts twice as many frames
  half.Play(Constant("slow", 0.5f, 10), 1, false);
  auto out = Pull(half, 30);
  EXPECT_FLOAT_EQ(out[19], 0.5f);
  EXPECT_FLOAT_EQ(out[20], 0.0f);

  AudioMixer looping(kRate, 1);
  int id = looping.Play(Constant("loop", 0.5f, 10), 1, true);
  auto l = Pull(looping, 35);
  EXPECT_FLOAT_EQ(l[34], 0.5f);
  EXPECT_TRUE(looping.IsPlaying(id));
  looping.Stop(id);
  EXPECT_FALSE(looping.IsPlaying(id));
}

TEST(AudioMixer, StereoClipsKeepTheirChannels) {
  AudioMixer m(kRate, 2);
  auto c = AudioClip::Create("st", 4, 2, kRate);
  c->SetData({0.1f, -0.1f, 0.2f, -0.2f, 0.3f, -0.3f, 0.4f, -0.4f}, 0);
  m.Play(c, 1, false);
  auto out = Pull(m, 2);
  EXPECT_EQ(out, (std::vector<float>{0.1f, -0.1f, 0.2f, -0.2f}));
}

TEST(AudioMixer, ANewVoicePastTheLimitTakesTheOldestOfItsClip) {
  AudioMixer m(kRate, 1);
  auto clip = Constant("hit", 0.1f, 1000);
  auto other = Constant("music", 0.1f, 1000);
  const int music = m.Play(other, 1, true);
  std::vector<int> ids;
  for (int i = 0; i <= AudioMixer::kVoicesPerClip; ++i) {
    ids.push_back(m.Play(clip, 1, false));
    Pull(m, 1);
  }
  EXPECT_FALSE(m.IsPlaying(ids[0]));
  for (size_t i = 1; i < ids.size(); ++i) EXPECT_TRUE(m.IsPlaying(ids[i])) << i;
  EXPECT_TRUE(m.IsPlaying(music));
  EXPECT_EQ(m.voiceCount(), AudioMixer::kVoicesPerClip + 1);
  // The voice given up fades out within a few milliseconds instead of stopping dead.
  const int fade = static_cast<int>(AudioMixer::kStealSeconds * kRate);
  auto out = Pull(m, fade + 1);
  EXPECT_GT(out[0], 0.5f);  // four hits and the music, the fifth hit nearly gone
  EXPECT_FLOAT_EQ(out[fade], 0.5f);
}

TEST(AudioMixer, TheLimiterLetsQuietSoundThroughOnceAPeakHasPassed) {
  AudioMixer m(kRate, 1);
  m.Play(Constant("bang", 0.9f, 80), 1, false);
  m.Play(Constant("bang2", 0.9f, 80), 1, false);
  auto loud = Pull(m, 80);
  for (float v : loud) EXPECT_LE(v, AudioMixer::kCeiling);
  m.Play(Constant("hum", 0.5f, 2 * kRate), 1, false);
  auto after = Pull(m, kRate);
  EXPECT_LT(after[0], 0.5f);          // still coming back from the peak
  EXPECT_FLOAT_EQ(after.back(), 0.5f);  // a second later: untouched
}

// Headless the mixer only keeps time; a voice must be where playing it out would have left it.
TEST(AudioMixer, AdvancingWithoutADeviceLeavesVoicesWherePlayingWould) {
  struct Case {
    int clipRate;   // the output runs at kRate
    bool loop;
    int frames;     // output frames advanced
    float next;     // the next sample, or -1: the voice has ended
  };
  const Case cases[] = {{kRate, false, 7, 0.7f},      {kRate, false, 10, -1},  {kRate, true, 13, 0.3f},
                        {kRate, true, 1000003, 0.3f}, {kRate / 2, false, 14, 0.7f}, {kRate / 2, false, 20, -1},
                        {kRate / 2, true, 26, 0.3f}};
  for (const Case& c : cases) {
    auto ramp = AudioClip::Create("ramp", 10, 1, c.clipRate);
    ramp->SetData({0.0f, 0.1f, 0.2f, 0.3f, 0.4f, 0.5f, 0.6f, 0.7f, 0.8f, 0.9f}, 0);
    AudioMixer m(kRate, 1);
    const int id = m.Play(ramp, 1, c.loop);
    m.Advance(static_cast<double>(c.frames) / kRate);
    if (c.next < 0) {
      EXPECT_FALSE(m.IsPlaying(id)) << c.clipRate << " " << c.frames;
    } else {
      ASSERT_TRUE(m.IsPlaying(id)) << c.clipRate << " " << c.frames;
      EXPECT_NEAR(Pull(m, 1)[0], c.next, 1e-5f) << c.clipRate << " " << c.frames;
    }
  }
}

// A decoder that waits in Read until the test lets it go (or three seconds pass), as a slow
// disk or a costly stretch of a compressed file would.
struct Gate {
  std::mutex mutex;
  std::condition_variable opened;
  bool open = false;
  std::atomic<bool> reading{false};
  void Open() {
    std::lock_guard lock(mutex);
    open = true;
    opened.notify_all();
  }
};
class GatedStream : public AudioStream {
 public:
  explicit GatedStream(Gate& g) : gate_(g) {}
  int Read(float* out, int frames) override {
    gate_.reading = true;
    std::unique_lock lock(gate_.mutex);
    gate_.opened.wait_for(lock, std::chrono::seconds(3), [this] { return gate_.open; });
    std::fill(out, out + frames, 0.1f);
    return frames;
  }
  bool Seek(int) override { return true; }

 private:
  Gate& gate_;
};

// The device's thread mixes while the game's thread plays and stops voices.
TEST(AudioMixer, TheDevicesThreadNeitherHoldsUpPlayAndStopNorFreesAClip) {
  AudioMixer m(kRate, 1);
  Gate gate;
  std::atomic<std::thread::id> freedOn{};
  std::atomic<int> freed{0};
  auto streamed = std::shared_ptr<AudioClip>(
      new AudioClip(kRate * 60, 1, kRate, [&gate] { return std::make_unique<GatedStream>(gate); }),
      [&](AudioClip* c) {
        freedOn = std::this_thread::get_id();
        ++freed;
        delete c;
      });
  const int voice = m.Play(std::move(streamed), 1, false);
  std::atomic<bool> stop{false};
  std::thread device([&] {
    std::vector<float> out(256);
    while (!stop) m.Mix(out.data(), 256);
  });
  while (!gate.reading) std::this_thread::yield();

  // The decoder is busy on the device's thread; the game's calls go through at once.
  const auto start = std::chrono::steady_clock::now();
  const int other = m.Play(Constant("other", 0.25f, kRate / 100), 1, false);
  m.Stop(voice);
  const bool otherPlays = m.IsPlaying(other);
  const double waited =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  EXPECT_LT(waited, 1.0);
  EXPECT_TRUE(otherPlays);
  // The stopped voice is still being read: it is not freed, though nothing else holds its clip.
  m.ReleaseFinished();
  EXPECT_EQ(freed, 0);

  gate.Open();
  while (m.voiceCount() > 0)
    std::this_thread::yield();  // the short clip ends on the device's thread
  stop = true;
  device.join();
  EXPECT_EQ(freed, 0);
  EXPECT_EQ(m.finishedWaiting(), 2u);
  m.ReleaseFinished();
  EXPECT_EQ(freed, 1);
  EXPECT_EQ(freedOn.load(), std::this_thread::get_id());
  EXPECT_EQ(m.finishedWaiting(), 0u);
}

class AudioSourceTest : public testing::Test {
 protected:
  void SetUp() override {
    AudioMixer::global().Reset(kRate, 2);
    FrameRecord::Clear();
    eng_.AddModule(&audio_);
    source_ = GameObject::Create("Speaker")->AddComponent<AudioSource>();
  }
  void TearDown() override { FrameRecord::Clear(); }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) eng_.RunFrame(0.01f);
  }
  AudioModule audio_{true};
  Engine eng_;
  AudioSource* source_ = nullptr;
};

TEST_F(AudioSourceTest, PlayRestartsWithTheCurrentClip) {
  source_->clip = Constant("first", 0.25f, 1000);
  source_->Play();
  AudioMixer& m = AudioMixer::global();
  Pull(m, 10);
  source_->clip = Constant("second", 0.5f, 1000);
  source_->Play();
  EXPECT_EQ(m.voiceCount(), 1);
  EXPECT_FLOAT_EQ(Pull(m, 1)[0], 0.5f);
  ASSERT_EQ(FrameRecord::sounds().size(), 2u);
  EXPECT_EQ(FrameRecord::sounds()[1].object, "Speaker");
  EXPECT_EQ(FrameRecord::sounds()[1].clip, "second");
  EXPECT_FALSE(FrameRecord::sounds()[1].oneShot);
}

TEST_F(AudioSourceTest, IsPlayingEndsAfterTheClipUnlessLooping) {
  source_->clip = Constant("tone", 0.1f, kRate / 10);  // 0.1 s
  struct Case {
    bool loop;
    int frames;  // of 0.01 s
    bool playing;
  };
  const Case cases[] = {{false, 5, true}, {false, 12, false}, {true, 12, true}, {true, 50, true}};
  for (const Case& c : cases) {
    source_->setLoop(c.loop);
    source_->Play();
    EXPECT_TRUE(source_->isPlaying());
    Frames(c.frames);
    EXPECT_EQ(source_->isPlaying(), c.playing) << "loop " << c.loop << ", " << c.frames << " frames";
  }
  source_->Stop();
  EXPECT_FALSE(source_->isPlaying());
}

TEST_F(AudioSourceTest, OneShotsOverlapThePlayingClipAndAreRecorded) {
  source_->clip = Constant("music", 0.1f, 1000);
  source_->setVolume(0.5f);
  source_->Play();
  source_->PlayOneShot(Constant("blip", 0.4f, 1000), 0.5f);
  source_->PlayOneShot(Constant("blip", 0.4f, 1000));
  // 0.1 * 0.5 + 0.4 * 0.25 + 0.4 * 0.5
  EXPECT_FLOAT_EQ(Pull(AudioMixer::global(), 1)[0], 0.35f);
  std::vector<bool> oneShot;
  for (const SoundRecord& s : FrameRecord::sounds()) oneShot.push_back(s.oneShot);
  EXPECT_EQ(oneShot, (std::vector<bool>{false, true, true}));
  source_->Stop();  // the one-shots run on
  EXPECT_EQ(AudioMixer::global().voiceCount(), 2);
  Object::DestroyImmediate(source_->gameObject());
  EXPECT_EQ(AudioMixer::global().voiceCount(), 0);
}

// The end of a run sounds every obstacle's hit each frame: the piles of one clip stay a few
// voices, under full scale, and every play is still in the trace.
TEST_F(AudioSourceTest, TwoHundredOneShotsOfOneClipInAFrameStayWithinTheLimitAndUnderFullScale) {
  auto square = AudioClip::Create("hurt", kRate / 4, 1, kRate);
  std::vector<float> wave(kRate / 4);
  for (size_t i = 0; i < wave.size(); ++i) wave[i] = (i / 20) % 2 ? -0.9f : 0.9f;
  square->SetData(wave, 0);
  for (int i = 0; i < 200; ++i) source_->PlayOneShot(square);
  EXPECT_EQ(FrameRecord::sounds().size(), 200u);
  EXPECT_LE(AudioMixer::global().voiceCount(), AudioMixer::kVoicesPerClip);
  auto out = Pull(AudioMixer::global(), kRate / 4);
  float peak = 0;
  for (float v : out) peak = std::max(peak, std::fabs(v));
  EXPECT_LT(peak, 1.0f);
  EXPECT_GT(peak, 0.9f);  // limited, not silenced
}

}  // namespace
}  // namespace engine
