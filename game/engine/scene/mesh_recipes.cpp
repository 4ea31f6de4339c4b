/*
 * Builds meshes from JSON recipes or from the bare name of a shape. MakeMeshAsset wraps a bare
 * name in a recipe of its own, so both ways run through FromRecipe, which reads the fields of the
 * chosen shape, calls Finish and then creates the mesh.
 */
#include <sstream>

#include <nlohmann/json.hpp>

#include "engine/render/mesh_primitives.h"
#include "engine/scene/asset_recipes.h"
#include "engine/io/assets.h"
#include "engine/io/recipe_reader.h"

namespace engine {

namespace {
constexpr float kMinLength = 0.001f;
constexpr float kMaxLength = 10000;

std::shared_ptr<Mesh> FromRecipe(RecipeReader& r) {
  std::string shape = r.Choice("recipe", {"cube", "sphere", "capsule", "cylinder", "plane", "quad"}, nullptr);
  std::shared_ptr<Mesh> mesh;
  if (shape == "cube") {
    auto s = r.Numbers("size", {1, 1, 1}, kMinLength, kMaxLength);
    r.Finish();
    mesh = CreateCubeMesh(Vector3{s[0], s[1], s[2]});
  } else if (shape == "plane" || shape == "quad") {
    bool plane = shape == "plane";
    // A plane defaults to 10 by 10 units in 10 segments, a quad to 1 by 1; a quad does not ask for
    // "segments" at all.
    auto s = r.Numbers("size", plane ? std::vector<float>{10, 10} : std::vector<float>{1, 1}, kMinLength, kMaxLength);
    int quads = plane ? r.Integer("segments", 10, 1, 256) : 1;
    r.Finish();
    mesh = plane ? CreatePlaneMesh(Vector2{s[0], s[1]}, quads) : CreateQuadMesh(Vector2{s[0], s[1]});
  } else {
    float radius = r.Number("radius", 0.5f, kMinLength, kMaxLength);
    int segments = r.Integer("segments", 24, 4, 256);
    float height = shape == "sphere" ? 0 : r.Number("height", 2, kMinLength, kMaxLength);
    r.Finish();
    // The height includes both round ends: radius 1.5 with the default height of 2 is refused,
    // since the ends alone take 3.
    if (shape == "capsule" && height < 2 * radius) {
      std::ostringstream msg;
      msg << "'height' " << height << " is less than twice 'radius' " << radius << " (the two round ends)";
      throw AssetError(msg.str());
    }
    if (shape == "sphere") mesh = CreateSphereMesh(radius, segments);
    else if (shape == "capsule") mesh = CreateCapsuleMesh(height, radius, segments);
    else mesh = CreateCylinderMesh(height, radius, segments);
  }
  return mesh;
}
}  // namespace

std::shared_ptr<Mesh> MakeMeshAsset(const std::string& name, const nlohmann::json* recipe) {
  std::shared_ptr<Mesh> mesh;
  if (recipe) {
    RecipeReader r(*recipe);
    mesh = FromRecipe(r);
  } else {
    // A built-in is its shape's recipe with every default.
    nlohmann::json byName = {{"recipe", name}};
    try {
      RecipeReader r(byName);
      mesh = FromRecipe(r);
    } catch (const AssetError&) {
      // The reader's own message would speak of a 'recipe' field nobody wrote, so it is replaced
      // by one about the name.
      throw AssetError("no manifest names it and there is no such built-in (cube, sphere, capsule, cylinder, plane, quad)");
    }
  }
  mesh->name = name;
  return mesh;
}

}  // namespace engine
