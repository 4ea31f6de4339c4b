#include "engine/scene/builtin_assets.h"

#include "engine/scene/asset_recipes.h"
#include "engine/scene/assets.h"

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
}

}  // namespace engine
