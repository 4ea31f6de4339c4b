/*
 * Ties the built-in asset kinds to the functions that make them. Textures, meshes and sounds are
 * passed on to their makers, while a model is read from its manifest entry or from a file found by
 * name. The registration at the end hands Assets a pointer to the function instead of calling it.
 */
#include "engine/scene/builtin_assets.h"

#include "engine/core/registration.h"
#include "engine/scene/asset_recipes.h"
#include "engine/io/asset_files.h"
#include "engine/io/assets.h"
#include "engine/scene/model.h"

namespace engine {

void RegisterBuiltinAssetKinds() {
  Assets::RegisterKind(Texture2D::kAssetKind, [](const std::string& name, const nlohmann::json* recipe) {
    return std::shared_ptr<Asset>(MakeTextureAsset(name, recipe));
  });
  Assets::RegisterKind(Mesh::kAssetKind, [](const std::string& name, const nlohmann::json* recipe) {
    return std::shared_ptr<Asset>(MakeMeshAsset(name, recipe));
  });
  Assets::RegisterKind(AudioClip::kAssetKind, [](const std::string& name, const nlohmann::json* recipe) {
    return std::shared_ptr<Asset>(MakeSoundAsset(name, recipe));
  });
  Assets::RegisterKind(Model::kAssetKind, [](const std::string& name, const nlohmann::json* recipe) {
    if (recipe) return std::shared_ptr<Asset>(Model::ReadEntry(*recipe));
    std::string file = FindAssetFile("models", name, {".glb", ".gltf", ".obj", ".fbx"});
    // Without a source reader the converted file is enough: this gives the path the source would
    // have, and Model::Read works out the converted file from it.
    if (file.empty() && !Model::ReadsSources()) file = Model::ConvertedByName(name);
    if (file.empty()) throw AssetError("no manifest names it and there is no models/" + name + ".glb (.gltf, .obj, .fbx)");
    return std::shared_ptr<Asset>(Model::Read(file));
  });
}

ENGINE_REGISTRATION(BuiltinAssetKinds) {
  Assets::SetBuiltinKinds(&RegisterBuiltinAssetKinds);
}

}  // namespace engine
