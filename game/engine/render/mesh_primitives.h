#pragma once
// Meshes made from a few numbers, centred on the origin, with normals, uv, tangents and bounds.
// Round shapes stand along y; `segments` counts the steps around.
#include <memory>

#include "engine/math/vector2.h"
#include "engine/math/vector3.h"
#include "engine/render/mesh.h"

namespace engine {

// 24 vertices: each face has its own normal and the full uv square.
std::shared_ptr<Mesh> CreateCubeMesh(const Vector3& size);
// segments around, segments / 2 from pole to pole.
std::shared_ptr<Mesh> CreateSphereMesh(float radius, int segments);
// height from end to end, at least 2 * radius.
std::shared_ptr<Mesh> CreateCapsuleMesh(float height, float radius, int segments);
std::shared_ptr<Mesh> CreateCylinderMesh(float height, float radius, int segments);
// In x-z facing up, quads by quads, uv across the whole plane.
std::shared_ptr<Mesh> CreatePlaneMesh(const Vector2& size, int quads);
// In x-y facing -z: its front shows to a camera looking down +z.
std::shared_ptr<Mesh> CreateQuadMesh(const Vector2& size);

}  // namespace engine
