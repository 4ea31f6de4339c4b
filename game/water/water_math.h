#pragma once
// The plane math both water systems share: the mirror about the water plane, the water plane in
// a camera's view space, and a projection whose near plane is that plane.
#include "engine/math/matrix4x4.h"
#include "engine/math/vector3.h"
#include "engine/math/vector4.h"

namespace game::water {

// The reflection about the plane (a, b, c, d) with (a, b, c) of unit length: a·x + b·y + c·z + d = 0.
engine::Matrix4x4 ReflectionMatrix(const engine::Vector4& plane);

// The plane through p + n × offset with normal n × side, in the view space of worldToCamera.
engine::Vector4 CameraSpacePlane(const engine::Matrix4x4& worldToCamera, const engine::Vector3& p, const engine::Vector3& n,
                                 float side, float offset);

// P with its near plane replaced by the view-space plane c, so that what lies on c's negative
// side is clipped away while the far plane and the picture's x and y stay as they were.
engine::Matrix4x4 ObliqueProjection(engine::Matrix4x4 projection, const engine::Vector4& c);

}  // namespace game::water
