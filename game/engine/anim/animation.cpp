/*
 * Plays clips by mixing the curves of the enabled states and writing the result to transforms and
 * component fields. Clips become states by name, and Bind turns their curves into tracks, one per
 * driven object or field, that record which curve each state contributes. In each frame
 * AnimationModule calls Step, which samples and writes the pose and only then advances the states.
 * The tables are indexed by a state's position in states_, so code that adds, removes or replaces
 * a state must clear bound_ to have them rebuilt before the next write.
 */
#include "engine/anim/animation.h"

#include <algorithm>
#include <cmath>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/core/transform.h"
#include "engine/core/type_info.h"

namespace engine {

ENGINE_REGISTER_TYPE(Animation)

void Animation::Describe(TypeInfo<Animation>& t) {
  t.summary("Plays clips on an object and the objects below it.");
  t.field("clip", &Animation::clip).doc("the default clip: Play() and playAutomatically")
      .field("clips", &Animation::clips).doc("Every clip it can play, each a state by the clip's name.")
      .field("playAutomatically", &Animation::playAutomatically).doc("play the default clip when it is enabled")
      .field("wrapMode", &Animation::wrapMode).doc("of new states; Default takes each clip's")
      .method("Play", &Animation::PlayByName)
      .method("CrossFade", &Animation::CrossFadeByName)
      .method("Blend", &Animation::BlendByName)
      .method("Stop", &Animation::StopByName);
}

Animation::Animation() = default;

Animation::~Animation() {
  // The module keeps plain pointers, so an entry left behind would be stepped after the component
  // is gone.
  if (module_) module_->Remove(this);
}

void Animation::OnComponentAwake() { SyncClips(); }

void Animation::OnComponentEnable() {
  module_ = AnimationModule::Get();
  if (module_) module_->Add(this);
  // A component added by a script gets its clip after this: it starts at the next step.
  autoPlayPending_ = playAutomatically;
  // A state that is already enabled is left to run on. Disabling the component does not touch the
  // states, so playback then resumes where it was.
  if (playAutomatically && clip && !isPlaying()) Play();
}

void Animation::OnComponentDisable() {
  if (module_) module_->Remove(this);
  module_ = nullptr;
}

// ---- states ----------------------------------------------------------------------------------

void Animation::SyncClips() {
  // The first clip of a name wins, and the default clip is added before the list. A different clip
  // that shares a name with an existing state is passed over; AddClip is the way to replace it.
  auto add = [this](const std::shared_ptr<AnimationClip>& c) {
    if (!c) return;
    for (auto& s : states_)
      if (s->name() == c->name) return;
    states_.push_back(std::make_unique<AnimationState>(c->name, c, wrapMode));
    bound_ = false;
  };
  add(clip);
  for (auto& c : clips) add(c);
}

const std::vector<std::unique_ptr<AnimationState>>& Animation::states() {
  SyncClips();
  return states_;
}

AnimationState* Animation::GetState(std::string_view name) {
  // The first pass looks only at known states, which spares the usual call a sync; a miss syncs
  // once and looks again.
  for (int pass = 0; pass < 2; ++pass) {
    for (auto& s : states_)
      if (s->name() == name) return s.get();
    if (pass == 0) SyncClips();  // clips set since the last look
  }
  return nullptr;
}

void Animation::AddClip(std::shared_ptr<AnimationClip> c, const std::string& name) {
  if (!c) return;
  for (auto& s : states_)
    if (s->name() == name) {
      // Only the clip is exchanged: the state keeps its time, weight and enabled flag, and
      // pointers to it stay good.
      s->clip_ = std::move(c);
      bound_ = false;
      return;
    }
  states_.push_back(std::make_unique<AnimationState>(name, std::move(c), wrapMode));
  bound_ = false;
}

// Clears the name from the states, the list and the default clip alike, because SyncClips would
// otherwise bring the state back from whichever still held it. Pointers obtained from GetState for
// this name are dead afterwards.
void Animation::RemoveClip(std::string_view name) {
  std::erase_if(states_,
                [name](const std::unique_ptr<AnimationState>& s) { return s->name() == name; });
  std::erase_if(clips,
                [name](const std::shared_ptr<AnimationClip>& c) { return c && c->name == name; });
  if (clip && clip->name == name) clip.reset();
  bound_ = false;
}

int Animation::GetClipCount() { return static_cast<int>(states().size()); }

namespace {
bool InScope(const AnimationState& s, const AnimationState& chosen, PlayMode mode) {
  return &s != &chosen && (mode == PlayMode::StopAll || s.layer == chosen.layer);
}
}  // namespace

bool Animation::Play(PlayMode mode) { return clip && Play(clip->name, mode); }

// A clip that is still running is not restarted: its time is kept and only its weight is set to
// full. Other states are stopped within the same layer, or in all layers with StopAll.
bool Animation::Play(std::string_view name, PlayMode mode) {
  AnimationState* s = GetState(name);
  if (!s) {
    Log::Warning("Animation of '" + gameObject()->name + "': no clip named '" + std::string(name) +
                 "' to play");
    return false;
  }
  for (auto& other : states_)
    if (InScope(*other, *s, mode)) other->Stop();
  if (s->reachedEnd_) s->Stop();  // a clip that has run out starts over
  s->enabled = true;
  s->setWeight(1);
  return true;
}

void Animation::CrossFade(std::string_view name, float fadeLength, PlayMode mode) {
  if (fadeLength <= 0) {
    Play(name, mode);
    return;
  }
  AnimationState* s = GetState(name);
  if (!s) {
    Log::Warning("Animation of '" + gameObject()->name + "': no clip named '" + std::string(name) +
                 "' to fade to");
    return;
  }
  // The same cross-fade asked for again keeps its schedule; a new one starts every fade afresh
  // from the present weights, so weights that summed to one go on summing to one.
  const bool underWay = s->enabled && ((s->fade_.active && s->fade_.to == 1) ||
                                       (!s->fade_.active && s->weight_ == 1));
  // underWay has to be worked out before this point, as enabling the state and clearing its fade
  // change the very flags it tests.
  if (s->reachedEnd_) s->Stop();
  if (!underWay) s->fade_.active = false;
  s->enabled = true;
  s->FadeTo(1, fadeLength, false);
  for (auto& other : states_) {
    // States that are not enabled add nothing to the pose, so there is nothing to fade out.
    if (!other->enabled || !InScope(*other, *s, mode)) continue;
    if (!underWay) other->fade_.active = false;
    other->FadeTo(0, fadeLength, true);
  }
}

// Other states are left alone, so the weights of a layer may add up to more than one; Mix scales
// them down when the pose is written.
void Animation::Blend(std::string_view name, float targetWeight, float fadeLength) {
  AnimationState* s = GetState(name);
  if (!s) {
    Log::Warning("Animation of '" + gameObject()->name + "': no clip named '" + std::string(name) +
                 "' to blend");
    return;
  }
  if (s->reachedEnd_) s->Stop();
  s->enabled = true;
  s->FadeTo(targetWeight, fadeLength, false);
}

void Animation::Stop() {
  for (auto& s : states_) s->Stop();
}
void Animation::Stop(std::string_view name) {
  if (AnimationState* s = GetState(name)) s->Stop();
}
void Animation::Rewind() {
  for (auto& s : states_) s->time = 0;
}
void Animation::Rewind(std::string_view name) {
  if (AnimationState* s = GetState(name)) s->time = 0;
}

bool Animation::isPlaying() {
  SyncClips();
  // Enabled is all that counts here: a state at weight 0 is playing too.
  for (auto& s : states_)
    if (s->enabled) return true;
  return false;
}
bool Animation::IsPlaying(std::string_view name) {
  AnimationState* s = GetState(name);
  return s && s->enabled;
}

// ---- binding ---------------------------------------------------------------------------------

Animation::TransformTrack& Animation::TrackOf(Transform* t) {
  // The rest pose is read once, when the object first gets a track. The returned reference holds
  // only until the next call, since push_back may move the tracks.
  for (auto& tr : transformTracks_)
    if (tr.target.get() == t) return tr;
  TransformTrack tr;
  tr.target = t;
  tr.restPosition = t->localPosition();
  tr.restRotation = t->localRotation();
  tr.restEuler = t->localEulerAngles();
  tr.restScale = t->localScale();
  transformTracks_.push_back(std::move(tr));
  return transformTracks_.back();
}

// Tracks outlive rebinding, so a number keeps the rest value it had before anything moved it.
void Animation::Bind() {
  bound_ = true;
  // In the tables -1 means that the state has no curve for that number. Tracks no clip drives any
  // more stay with driven at 0, which makes Write pass over them.
  std::array<int16_t, kTransformChannels> none;
  none.fill(-1);
  for (auto& tr : transformTracks_) {
    tr.curves.assign(states_.size(), none);
    tr.driven = 0;
  }
  for (auto& f : fieldTracks_) f.curves.assign(states_.size(), -1);
  auto complain = [this](const AnimationState& s, const ClipCurve& c, const std::string& what) {
    Log::Warning("Animation of '" + gameObject()->name + "': clip '" + s.name() + "' drives " +
                 (c.path.empty() ? std::string("its own object") : "'" + c.path + "'") + ", " +
                 what + "; that curve is left out");
  };
  for (size_t si = 0; si < states_.size(); ++si) {
    AnimationState& s = *states_[si];
    if (!s.clip_) continue;
    // The version is noted even if some curves are then left out, so their warnings come once per
    // binding and not in every frame.
    s.boundVersion_ = s.clip_->version();
    const auto& curves = s.clip_->curves();
    for (size_t ci = 0; ci < curves.size(); ++ci) {
      const ClipCurve& c = curves[ci];
      Transform* t = c.path.empty() ? transform() : transform()->Find(c.path);
      if (!t) {
        complain(s, c, "which is not below it");
        continue;
      }
      if (!c.component) {
        TransformTrack& tr = TrackOf(t);
        // A track made just now has an empty table; for an older one the resize changes nothing.
        tr.curves.resize(states_.size(), none);
        // Channels 0 to 2 are position, 3 to 5 rotation and 6 to 8 scale. If curve 4 of state 1
        // drives position y, curves[1][1] becomes 4 and bit 1 of driven is set. A second curve of
        // the same clip on that channel replaces the first.
        tr.curves[si][static_cast<int>(c.channel)] = static_cast<int16_t>(ci);
        tr.driven |= static_cast<uint16_t>(1u << static_cast<int>(c.channel));
        continue;
      }
      Component* target = t->gameObject()->GetComponent(*c.component);
      if (!target) {
        complain(s, c, "which has no " + c.component->name);
        continue;
      }
      const FieldDesc* field = c.component->FindField(c.property);
      FieldTrack* track = nullptr;
      // Clips that drive the same field share one track; with a track each, the last one written
      // would win instead of being blended.
      for (auto& f : fieldTracks_)
        if (f.target.get() == target && f.field == field) track = &f;
      if (!track) {
        Value rest = field->read(target);
        if (!rest.isNumber() && rest.data.index() != 1) {
          complain(s, c, "whose " + c.property + " is not a number");
          continue;
        }
        // The index of the value's type is kept because Write has to hand back the same kind: 1 is
        // written as a bool, 2 as a whole number, others as floating point.
        fieldTracks_.push_back({Ref<Component>(target), field, rest.number(),
                                std::vector<int16_t>(states_.size(), -1),
                                static_cast<int>(rest.data.index())});
        track = &fieldTracks_.back();
      }
      track->curves[si] = static_cast<int16_t>(ci);
    }
  }
}

// ---- the frame -------------------------------------------------------------------------------

// Mixes one animated number (or rotation) over the playing states: `driven(s)` tells whether
// state s drives it, `add(s, share)` adds its value with that share of the whole, and `rest(r)`
// adds the rest value with the share no layer took. False when no playing state drives it.
template <class Driven, class Add, class Rest>
bool Animation::Mix(Driven driven, Add&& add, Rest&& rest) const {
  // Layers take their share from the top down. With weight 0.25 in the upper layer and 0.6 twice
  // in the lower, the upper takes 0.25 and the lower the remaining 0.75, split into 0.375 each
  // because its sum of 1.2 counts as 1. Were the lower layer a single state at 0.5, it would take
  // 0.375 and leave 0.375 to the rest value. Once nothing remains, lower layers are not looked at.
  float remaining = 1;
  bool any = false;
  for (size_t i = 0; i < order_.size() && remaining > 0;) {
    const int layer = states_[order_[i]]->layer;
    size_t end = i;
    float sum = 0;
    for (; end < order_.size() && states_[order_[end]]->layer == layer; ++end)
      if (driven(order_[end])) {
        sum += states_[order_[end]]->weight_;
        any = true;  // at weight 0 too: a state that has just faded out hands the number back
      }
    // A sum of 0 is skipped to avoid dividing by it; the whole remainder passes on to the next
    // layer.
    if (sum > 0) {
      const float share = remaining * std::min(sum, 1.0f);
      for (size_t k = i; k < end; ++k)
        if (driven(order_[k])) add(order_[k], share * states_[order_[k]]->weight_ / sum);
      remaining -= share;
    }
    i = end;
  }
  if (any && remaining > 0) rest(remaining);
  return any;
}

void Animation::Write() {
  order_.clear();
  // A state at weight 0 gets in only if it has reached its end. Mix then still counts it as
  // driving, so with no other contribution the rest value is written.
  for (size_t i = 0; i < states_.size(); ++i)
    if (states_[i]->enabled && (states_[i]->weight_ > 0 || states_[i]->reachedEnd_) &&
        states_[i]->clip_)
      order_.push_back(static_cast<int>(i));
  // With nothing to mix, the objects keep their last pose and are free for other code to move.
  if (order_.empty()) return;
  // Highest layer first, in state order within a layer: an insertion sort of a handful, which
  // (unlike std::stable_sort) allocates nothing.
  for (size_t i = 1; i < order_.size(); ++i)
    for (size_t j = i; j > 0 && states_[order_[j - 1]]->layer < states_[order_[j]]->layer; --j)
      std::swap(order_[j - 1], order_[j]);
  sampleTimes_.resize(states_.size());
  // The time is taken once per state, so all its curves are read at the same moment.
  for (int s : order_) sampleTimes_[s] = states_[s]->SampleTime();
  auto value = [this](int s, int curve) {
    return states_[s]->clip_->curves()[static_cast<size_t>(curve)].curve.Evaluate(sampleTimes_[s]);
  };

  for (TransformTrack& tr : transformTracks_) {
    Transform* t = tr.target.get();
    if (!t) continue;
    // Position and scale mix axis by axis, so one layer may drive an axis another leaves alone.
    auto axes = [&](int first, const Vector3& rest, Vector3 current) {
      bool changed = false;
      for (int a = 0; a < 3; ++a) {
        const int ch = first + a;
        // An axis no clip drives keeps its present value, not the rest value, so a script may go
        // on moving it.
        if (!(tr.driven & (1u << ch))) continue;
        float v = 0;
        if (Mix([&](int s) { return tr.curves[s][ch] >= 0; },
                [&](int s, float w) { v += w * value(s, tr.curves[s][ch]); },
                [&](float r) { v += r * rest[a]; })) {
          current[a] = v;
          changed = true;
        }
      }
      return std::pair{changed, current};
    };
    // `driven` in octal is one digit each for position, rotation and scale (scale first).
    if (tr.driven & 0007)
      if (auto [changed, p] = axes(0, tr.restPosition, t->localPosition()); changed)
        t->setLocalPosition(p);
    if (tr.driven & 0700)
      if (auto [changed, s] = axes(6, tr.restScale, t->localScale()); changed) t->setLocalScale(s);
    if (!(tr.driven & 0070)) continue;

    // A rotation is the state's Euler angles, the undriven ones at rest, mixed as quaternions.
    Quaternion sum(0, 0, 0, 0);
    auto accumulate = [&sum](Quaternion q, float w) {
      // q and -q are the same rotation, but added up they cancel: (0, 0, 0, 1) and (0, 0, 0, -1)
      // at half each would give zero. Turning q to the side of the sum prevents that. The first
      // one meets a zero sum and is taken as it is.
      if (Quaternion::Dot(sum, q) < 0) q = Quaternion(-q.x, -q.y, -q.z, -q.w);
      sum = Quaternion(sum.x + q.x * w, sum.y + q.y * w, sum.z + q.z * w, sum.w + q.w * w);
    };
    auto drivesRotation = [&](int s) {
      return tr.curves[s][3] >= 0 || tr.curves[s][4] >= 0 || tr.curves[s][5] >= 0;
    };
    // The weighted sum of differing unit quaternions is shorter than one, hence the normalizing
    // before it is set.
    if (Mix(
            drivesRotation,
            [&](int s, float w) {
              Vector3 e = tr.restEuler;
              for (int a = 0; a < 3; ++a)
                if (tr.curves[s][3 + a] >= 0) e[a] = value(s, tr.curves[s][3 + a]);
              accumulate(Quaternion::Euler(e), w);
            },
            [&](float r) { accumulate(tr.restRotation, r); }))
      t->setLocalRotation(sum.normalized());
  }

  for (FieldTrack& f : fieldTracks_) {
    Component* c = f.target.get();
    if (!c) continue;
    // Mixed as a double whatever the field's type, and rounded only at the end: 2 and 5 with
    // shares 0.75 and 0.25 give 2.75, which a whole-number field receives as 3.
    double v = 0;
    if (!Mix([&](int s) { return f.curves[s] >= 0; },
             [&](int s, float w) { v += w * value(s, f.curves[s]); },
             [&](float r) { v += r * f.rest; }))
      continue;
    // Whole-number and on/off fields take the nearest value the blend gives.
    if (f.kind == 1)
      f.field->write(c, Value(v >= 0.5));
    else if (f.kind == 2)
      f.field->write(c, Value(static_cast<int64_t>(std::lround(v))));
    else
      f.field->write(c, Value(v));
  }
}

void Animation::Sample() {
  // The sync comes first because it may add states, and Write indexes the tracks by state. The
  // version comparison catches clips whose curves were edited since the last binding, which bound_
  // does not tell.
  SyncClips();
  bool stale = !bound_;
  for (auto& s : states_) stale = stale || (s->clip_ && s->boundVersion_ != s->clip_->version());
  if (stale) Bind();
  Write();
}

void Animation::Step(float dt) {
  if (autoPlayPending_) {
    autoPlayPending_ = false;
    // The second chance for playAutomatically. The conditions are tested again, as a script may
    // have set the clip, started another or turned the option off since enabling.
    if (playAutomatically && clip && !isPlaying()) Play();
  }
  bool any = false;
  for (auto& s : states_) any = any || s->enabled;
  if (!any) return;
  // Sampled before advancing, so a clip just started shows its first moment, and a state whose
  // Advance returns false has its pose written once more before it stops.
  Sample();
  for (auto& s : states_)
    if (s->enabled && !s->Advance(dt)) s->Stop();
}

// ---- the module ------------------------------------------------------------------------------

AnimationModule* AnimationModule::Get() {
  Engine* e = Engine::current();
  if (!e) return nullptr;
  if (auto* m = e->FindModule<AnimationModule>()) return m;
  // The engine owns the module, so the pointer handed out must not be deleted.
  return static_cast<AnimationModule*>(e->AddOwnedModule(std::make_unique<AnimationModule>()));
}

void AnimationModule::Add(Animation* a) {
  // A component listed twice would be advanced twice per frame and play at double speed.
  if (std::find(animations_.begin(), animations_.end(), a) == animations_.end())
    animations_.push_back(a);
}

void AnimationModule::Remove(Animation* a) {
  auto it = std::find(animations_.begin(), animations_.end(), a);
  if (it == animations_.end()) return;
  // During a step the slot is only emptied, because erasing would shift the later entries and make
  // the loop skip one. Animate sweeps out the empty slots afterwards.
  if (stepping_) {
    *it = nullptr;
    holes_ = true;
  } else {
    animations_.erase(it);
  }
}

void AnimationModule::Animate() {
  if (animations_.empty()) return;
  const float dt = Time::deltaTime();
  stepping_ = true;
  // Goes by index and reads the size anew each time, since a step may add components and move the
  // list. One added that way is stepped in the same frame.
  for (size_t i = 0; i < animations_.size(); ++i)
    if (Animation* a = animations_[i])
      Engine::Guard(a, "the animation step", [a, dt] { a->Step(dt); });
  stepping_ = false;
  if (holes_) {
    std::erase(animations_, nullptr);
    holes_ = false;
  }
}

}  // namespace engine
