/*
 * Runs in LateUpdate so that the ray starts from where the target ended up this frame. One
 * downward ray decides whether the patch shows, where it lies, how large it is and what height
 * holds.
 */
#include "run/ground_shadow.h"

#include <algorithm>

#include "engine/core/game_object.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics.h"
#include "engine/render/mesh_renderer.h"

namespace game {

using namespace engine;

void GroundShadow::Describe(TypeInfo<GroundShadow>& t) {
  t.summary("A soft dark patch on whatever solid ground lies under its target, so the player sees where the runner is and how high it jumps.");
  t.field("target", &GroundShadow::target).doc("whose shadow this is");
  t.field("size", &GroundShadow::size).doc("width on the ground under a standing target, units");
  t.field("reach", &GroundShadow::reach).doc("greatest height above the ground that still casts, units");
  t.field("lift", &GroundShadow::lift).doc("gap above the surface, so the two never fight, units");
  t.field("height", &GroundShadow::height).doc("of the target above the surface under it; `reach` when none is in reach");
}
ENGINE_REGISTER_TYPE(GroundShadow)

void GroundShadow::LateUpdate() {
  auto* r = GetComponent<MeshRenderer>();
  Transform* t = target.get();
  if (!t) {
    if (r) r->setEnabled(false);
    height = reach;
    return;
  }
  // From a little above the target's origin, so ground it stands in is still found.
  const Vector3 from = t->position() + Vector3(0, 0.5f, 0);
  const RaycastHit* ground = nullptr;
  std::vector<RaycastHit> hits = Physics::RaycastAll(from, Vector3::down(), reach + 0.5f);
  // The target's own object tree (a model, the body that carries it) casts, it does not catch.
  const Transform* tree = t->root();
  // The first hit outside the target's tree is taken, so this relies on RaycastAll returning the
  // nearest hits first. The pointer refers into hits and is good only while that list lives.
  for (const RaycastHit& h : hits)
    if (h.collider && h.collider->transform()->root() != tree) {
      ground = &h;
      break;
    }
  if (r) r->setEnabled(ground != nullptr);
  if (!ground) {
    height = reach;
    return;
  }
  // The ray started 0.5 above the target, so that much comes off: a distance of 2.5 means height
  // 2. Ground found above the target's origin would give a negative value and counts as 0.
  height = std::max(0.0f, ground->distance - 0.5f);
  transform()->setPosition(ground->point + ground->normal * lift);
  // With size 1.6 and reach 8, height 2 gives 1.6 * (1 - 0.6 * 0.25) = 1.36, and full reach gives
  // 0.64. The reach must not be zero, since it divides here.
  const float k = size * (1 - 0.6f * std::clamp(height / reach, 0.0f, 1.0f));
  transform()->setLocalScale(Vector3(k, 1, k));
}

}  // namespace game
