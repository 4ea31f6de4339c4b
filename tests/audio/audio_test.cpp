// The mixer pulled directly, and audio sources on it through the frame.
#include <gtest/gtest.h>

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
  EXPECT_FLOAT_EQ(Pull(m, 1)[0], 1.0f);  // clipped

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

}  // namespace
}  // namespace engine
