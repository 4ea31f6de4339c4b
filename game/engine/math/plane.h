#pragma once
#include <cmath>

#include "engine/math/ray.h"
#include "engine/math/vector3.h"

namespace engine {

// Points p with Dot(normal, p) + distance == 0. The normal side is the positive one.
struct Plane {
  Vector3 normal = Vector3::up();
  float distance = 0.0f;

  Plane() = default;
  Plane(const Vector3& normal_, float distance_) : normal(normal_.normalized()), distance(distance_) {}
  Plane(const Vector3& normal_, const Vector3& point)
      : normal(normal_.normalized()), distance(-Vector3::Dot(normal, point)) {}
  // Normal is Cross(b - a, c - a).
  Plane(const Vector3& a, const Vector3& b, const Vector3& c)
      : Plane(Vector3::Cross(b - a, c - a), a) {}

  float GetDistanceToPoint(const Vector3& p) const { return Vector3::Dot(normal, p) + distance; }
  bool GetSide(const Vector3& p) const { return GetDistanceToPoint(p) > 0.0f; }
  bool SameSide(const Vector3& a, const Vector3& b) const { return GetSide(a) == GetSide(b); }
  Vector3 ClosestPointOnPlane(const Vector3& p) const { return p - normal * GetDistanceToPoint(p); }
  Plane flipped() const { return Plane(-normal, -distance); }

  // enter is the distance along the ray to the plane. Hits behind the origin return false with a
  // negative enter; a ray parallel to the plane returns false with enter 0.
  bool Raycast(const Ray& ray, float& enter) const {
    float along = Vector3::Dot(ray.direction, normal);
    float toPlane = -GetDistanceToPoint(ray.origin);
    if (std::fabs(along) < 1e-7f) {
      enter = 0.0f;
      return false;
    }
    enter = toPlane / along;
    return enter > 0.0f;
  }
};

}  // namespace engine
