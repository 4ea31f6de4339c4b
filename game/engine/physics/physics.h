#pragma once
// Physics: world-wide settings and scene queries. Queries see every transform change, enabled
// or added collider up to the moment they are made. They never hit triggers.
#include <vector>

#include "engine/core/engine_context.h"
#include "engine/math/mathf.h"
#include "engine/math/ray.h"
#include "engine/math/vector3.h"
#include "engine/physics/raycast_hit.h"

namespace engine {

class Collider;

// The world-wide settings of one engine's physics.
struct PhysicsSettings {
  Vector3 gravity{0.0f, -9.81f, 0.0f};
};

class Physics {
 public:
  static constexpr int kIgnoreRaycastLayer = 2;
  static constexpr int kWaterLayer = 4;
  static constexpr int kAllLayers = -1;
  static constexpr int kDefaultRaycastLayers = ~(1 << kIgnoreRaycastLayer);

  static const Vector3& gravity() { return EngineContext::Peek<PhysicsSettings>().gravity; }
  static void setGravity(const Vector3& g) { EngineContext::Current<PhysicsSettings>().gravity = g; }

  static bool Raycast(const Vector3& origin, const Vector3& direction, RaycastHit* hit = nullptr,
                      float maxDistance = Mathf::Infinity, int layerMask = kDefaultRaycastLayers);
  static bool Raycast(const Ray& ray, RaycastHit* hit = nullptr, float maxDistance = Mathf::Infinity,
                      int layerMask = kDefaultRaycastLayers);
  static bool Linecast(const Vector3& start, const Vector3& end, RaycastHit* hit = nullptr,
                       int layerMask = kDefaultRaycastLayers);
  // Every hit along the ray, nearest first.
  static std::vector<RaycastHit> RaycastAll(const Vector3& origin, const Vector3& direction,
                                            float maxDistance = Mathf::Infinity,
                                            int layerMask = kDefaultRaycastLayers);
  static std::vector<RaycastHit> RaycastAll(const Ray& ray, float maxDistance = Mathf::Infinity,
                                            int layerMask = kDefaultRaycastLayers);
  // Non-trigger colliders overlapping a sphere.
  static std::vector<Collider*> OverlapSphere(const Vector3& center, float radius,
                                              int layerMask = kAllLayers);
};

}  // namespace engine
