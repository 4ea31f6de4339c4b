#pragma once
// Animation: plays clips on an object and the objects below it. Every clip is a state named
// after it; playing states are blended by weight and written to their transforms and fields
// once a frame, after Update and the coroutines and before LateUpdate, so LateUpdate (cameras
// that follow) sees this frame's pose and an Update that moves an animated property is
// overridden.
//
// Blending, for each animated number: the highest layer takes its states' total weight (at most
// all of it), shared between them in proportion to their weights; each lower layer takes the
// same share of what is left. What no layer takes keeps the value the number had when the
// animation first bound it (its rest value). A number that no playing state drives is left to
// the scripts. Rotations blend as rotations, not angle by angle.
#include <array>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/anim/animation_clip.h"
#include "engine/anim/animation_state.h"
#include "engine/core/component.h"
#include "engine/core/engine.h"
#include "engine/math/quaternion.h"
#include "engine/math/vector3.h"

namespace engine {

struct FieldDesc;
class AnimationModule;

// Which states Play and CrossFade stop (or fade out).
enum class PlayMode { StopSameLayer, StopAll };

class Animation : public Behaviour {
  ENGINE_TYPE(Animation, Behaviour)
 public:
  static void Describe(TypeInfo<Animation>& t);
  Animation();
  ~Animation() override;

  // Every clip it can play, each a state by the clip's name.
  std::vector<std::shared_ptr<AnimationClip>> clips;
  std::shared_ptr<AnimationClip> clip;    // the default clip: Play() and playAutomatically
  bool playAutomatically = true;          // play the default clip when it is enabled
  WrapMode wrapMode = WrapMode::Default;  // of new states; Default takes each clip's

  // The state of a clip by name, or null.
  AnimationState* operator[](std::string_view name) { return GetState(name); }
  AnimationState* GetState(std::string_view name);
  const std::vector<std::unique_ptr<AnimationState>>& states();
  // Adds a clip as a state of that name (a clip already of that name is replaced).
  void AddClip(std::shared_ptr<AnimationClip> c, const std::string& name);
  void RemoveClip(std::string_view name);
  int GetClipCount();

  // Plays the default clip, or a state by name, at full weight at once; the others of its layer
  // (or all) stop. A state already playing carries on from its time. False when there is none.
  bool Play(PlayMode mode = PlayMode::StopSameLayer);
  bool Play(std::string_view name, PlayMode mode = PlayMode::StopSameLayer);
  // Fades the state in to weight 1 over `fadeLength` seconds while the others of its layer (or
  // all) fade out and stop. Asking again for the fade under way keeps its schedule.
  void CrossFade(std::string_view name, float fadeLength = 0.3f,
                 PlayMode mode = PlayMode::StopSameLayer);
  // Fades one state towards a weight, leaving the others alone.
  void Blend(std::string_view name, float targetWeight = 1, float fadeLength = 0.3f);
  void Stop();  // every state: stopped, rewound, weight 0
  void Stop(std::string_view name);
  void Rewind();
  void Rewind(std::string_view name);
  // Writes the pose of the playing states at their present times now, without advancing them.
  void Sample();

  bool isPlaying();
  bool IsPlaying(std::string_view name);

  // The frame's animation step: writes the pose, then advances times and fades by `dt`.
  void Step(float dt);

 protected:
  void OnComponentAwake() override;
  void OnComponentEnable() override;
  void OnComponentDisable() override;

 private:
  // Operations by name for SendMessage and Invoke: an empty name means the default clip (Play)
  // or every state (Stop).
  void PlayByName(const std::string& name) { name.empty() ? (void)Play() : (void)Play(name); }
  void CrossFadeByName(const std::string& name) { CrossFade(name); }
  void BlendByName(const std::string& name) { Blend(name); }
  void StopByName(const std::string& name) { name.empty() ? Stop() : Stop(std::string_view(name)); }

  struct TransformTrack {
    Ref<Transform> target;
    Vector3 restPosition, restEuler, restScale;
    Quaternion restRotation;
    std::vector<std::array<int16_t, kTransformChannels>> curves;  // per state; -1: not driven
    uint16_t driven = 0;  // a bit per channel that some state drives
  };
  struct FieldTrack {
    Ref<Component> target;
    const FieldDesc* field;
    double rest;
    std::vector<int16_t> curves;  // per state
    int kind;                     // the rest Value's alternative: on/off, whole or real
  };

  void SyncClips();
  void Bind();
  void Write();
  TransformTrack& TrackOf(Transform* t);
  template <class Driven, class Add, class Rest>
  bool Mix(Driven driven, Add&& add, Rest&& rest) const;

  std::vector<std::unique_ptr<AnimationState>> states_;
  std::vector<TransformTrack> transformTracks_;
  std::vector<FieldTrack> fieldTracks_;
  // Per frame: the playing states by layer, highest first, and their sample times.
  std::vector<int> order_;
  std::vector<float> sampleTimes_;
  bool bound_ = false;
  bool autoPlayPending_ = false;
  AnimationModule* module_ = nullptr;  // while enabled
};

// Runs every enabled Animation's step in the frame (after Update and coroutines).
class AnimationModule : public EngineModule {
 public:
  static AnimationModule* Get();  // creates the module on first use
  void Animate() override;
  void Add(Animation* a);
  void Remove(Animation* a);

 private:
  std::vector<Animation*> animations_;
  bool stepping_ = false;
  bool holes_ = false;
};

}  // namespace engine
