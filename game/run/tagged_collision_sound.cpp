/*
 * Filters collisions by the tag of the other object's transform and plays the clip at volume 1
 * through the audio source on its own object. The source is looked up at each matching hit, so a
 * missing one throws at that moment and not when the scene starts.
 */
#include "run/tagged_collision_sound.h"

#include "engine/audio/audio_source.h"
#include "engine/core/game_object.h"
#include "engine/core/transform.h"
#include "engine/physics/collision.h"
#include "literals.h"

namespace game {

using namespace engine;

void TaggedCollisionSound::Describe(TypeInfo<TaggedCollisionSound>& t) {
  t.summary("Plays a clip whenever its object collides with an object of one tag.");
  t.field("impactClip", &TaggedCollisionSound::impactClip).doc("played when something with the tag hits it; `sound/NAME`");
}
ENGINE_REGISTER_TYPE(TaggedCollisionSound)

void TaggedCollisionSound::OnCollisionEnter(const Collision& collision) {
  if (collision.transform->tag() != literals::impactSoundTag) return;
  auto* a = GetComponent<AudioSource>();
  if (!a) throw MissingReferenceError("'" + gameObject()->name + "' has no audio source");
  a->PlayOneShot(impactClip, 1.0f);
}

}  // namespace game
