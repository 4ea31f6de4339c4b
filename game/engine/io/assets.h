#pragma once
// The asset registry. Assets are named "kind/name" and made on first use from a recipe: an entry
// of a manifest in the assets folder (assets/*.assets.json, {"kind": {"name": recipe}}), or a
// built-in recipe of that kind when no manifest names it. Made assets are kept for reuse. A
// recipe's "file" is relative to its manifest's folder; the manifest reader makes it absolute.
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "engine/core/load_error.h"
#include "engine/io/asset.h"

namespace engine {

// A bad or missing asset; the message names the asset and what is wrong.
class AssetError : public LoadError {
 public:
  using LoadError::LoadError;
};

class Assets {
 public:
  // Makes an asset of a kind from a recipe (null recipe: a built-in one by name). Throws
  // AssetError for a bad recipe or an unknown built-in name.
  using Maker = std::function<std::shared_ptr<Asset>(const std::string& name, const nlohmann::json* recipe)>;

  static void RegisterKind(const std::string& kind, Maker maker);
  // A kind read from JSON: the manifest's recipe, or else the file <folder>/<subfolder>/<name>.json.
  using JsonReader = std::function<std::shared_ptr<Asset>(const nlohmann::json& doc)>;
  static void RegisterJsonKind(const std::string& kind, const std::string& subfolder, JsonReader read);
  static bool HasKind(std::string_view kind);
  // The library that owns the built-in kinds (textures, meshes, sounds, models) gives the
  // function that registers them; a manifest is read only once they are known.
  static void SetBuiltinKinds(void (*registerKinds)());

  // Reads every manifest of a folder (assets/); throws AssetError naming file and place. A
  // folder added later comes first: its recipes replace those of the same name, and its files
  // are found before theirs.
  static void AddFolder(const std::string& dir);
  // Reads the manifests of every folder again; made assets whose recipe changed are forgotten
  // and returned, with those that failed to be made and whose recipe changed since, so the next
  // Get makes them from the new recipe. A bad manifest throws
  // AssetError and leaves the old recipes in place.
  static std::vector<std::string> ReloadManifests();
  // "kind/name" and file of every recipe that reads a file ("file" in its manifest entry).
  static std::vector<std::pair<std::string, std::string>> RecipeFiles();
  // Forgets what was made (or failed to be made) under "kind/name", so the next Get reads its
  // recipe's file again; false when nothing was.
  static bool Forget(std::string_view path);
  // The asset made under "kind/name", or null when none was made yet.
  static std::shared_ptr<Asset> Made(std::string_view path);
  // Adds the recipes of one manifest already read from `path`.
  static void AddManifest(const nlohmann::json& doc, const std::string& path);
  // Assets made while making another (a material's textures) may nest this deep.
  static constexpr size_t kMaxReferenceDepth = 32;
  static const std::string& folder();  // the first folder added: shaders, skins and fonts live there
  static const std::vector<std::string>& folders();  // every folder, in the order added

  // "kind/name" -> the asset, made once. Throws AssetError.
  static std::shared_ptr<Asset> Get(std::string_view path);
  template <class T>
  static std::shared_ptr<T> Get(std::string_view name) {
    return std::static_pointer_cast<T>(Get(std::string(T::kAssetKind) + "/" + std::string(name)));
  }
  // Puts a made asset under a name (tests, assets made in code).
  static void Put(const std::string& path, std::shared_ptr<Asset> asset);
  static void Clear();  // forget made assets and manifests (kinds stay)
};

}  // namespace engine
