#pragma once
// The makers behind the built-in asset kinds: a recipe, or a built-in by name when the recipe
// is null. Each throws AssetError saying what is wrong with a recipe.
#include <memory>
#include <string>

#include <nlohmann/json_fwd.hpp>

#include "engine/audio/audio_clip.h"
#include "engine/render/mesh.h"
#include "engine/render/texture2d.h"

namespace engine {

std::shared_ptr<Texture2D> MakeTextureAsset(const std::string& name, const nlohmann::json* recipe);
std::shared_ptr<Mesh> MakeMeshAsset(const std::string& name, const nlohmann::json* recipe);
std::shared_ptr<AudioClip> MakeSoundAsset(const std::string& name, const nlohmann::json* recipe);

}  // namespace engine
