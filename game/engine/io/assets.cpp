/*
 * Makes assets on first request from a kind's maker and an optional recipe, then hands out the
 * same shared object until it is forgotten or replaced. Makers are shared by the whole program,
 * while recipes, folders and made assets live in the Registry of the current engine context.
 * Manifests fill the recipe tables through AddRecipes, and Get reads them. A maker may call Get
 * for the assets it refers to, so Get can be running several levels deep.
 */
#include "engine/io/assets.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>

#include <nlohmann/json.hpp>

#include "engine/core/engine_context.h"
#include "engine/io/json_file.h"

namespace engine {

std::string Asset::assetPath() const { return std::string(kind()) + "/" + name; }

namespace {
// How each kind of asset is made: registered once for the program, like the type table.
using Makers = std::map<std::string, Assets::Maker, std::less<>>;
// The map is built on first use, so a kind can be registered during static initialisation without
// depending on the order of source files.
Makers& makers() {
  static Makers m;
  return m;
}

// An engine's recipes and the assets made from them.
struct Registry {
  // std::less<> lets find() take a string_view without building a string.
  std::map<std::string, nlohmann::json, std::less<>> recipes;  // "kind/name" -> recipe
  // Holds the same keys as `recipes`. Get relies on this when it dereferences the lookup
  // unchecked, so the two maps must be changed together.
  std::map<std::string, std::string, std::less<>> recipeFiles;  // "kind/name" -> its manifest
  std::map<std::string, std::shared_ptr<Asset>, std::less<>> made;
  // Assets asked for whose making failed: a reload compares their recipes too, so an edit that
  // mends one is taken like an edit of one that was made.
  std::set<std::string, std::less<>> failed;
  std::vector<std::string> folders;
  std::vector<std::string> making;  // assets being made, outermost first: a chain of references
};
Registry& registry() { return EngineContext::Current<Registry>(); }
}  // namespace

namespace {
// AddRecipes calls this for every manifest, so the function must bear being run repeatedly;
// registering a kind again merely replaces its maker.
void (*builtinKinds)() = nullptr;
}

void Assets::SetBuiltinKinds(void (*registerKinds)()) { builtinKinds = registerKinds; }

void Assets::RegisterKind(const std::string& kind, Maker maker) { makers()[kind] = std::move(maker); }
// A manifest's recipe wins. Without one, the asset is read from <first
// folder>/<subfolder>/<name>.json. The lambda copies `subfolder` and `read` because it outlives
// this call.
void Assets::RegisterJsonKind(const std::string& kind, const std::string& subfolder, JsonReader read) {
  RegisterKind(kind, [subfolder, read](const std::string& name, const nlohmann::json* recipe) -> std::shared_ptr<Asset> {
    if (recipe) return read(*recipe);
    std::string path = Assets::folder() + "/" + subfolder + "/" + name + ".json";
    std::error_code ec;
    if (!std::filesystem::exists(path, ec))
      throw AssetError("no manifest (" + Assets::folder() + "/*.assets.json) has a recipe for it, and there is no file " + path);
    nlohmann::json doc;
    try {
      doc = ReadJsonFile(path);
    } catch (const JsonFileError& e) {
      throw AssetError(e.what());
    }
    // Errors in the file's content get its path here. For a manifest recipe, Get adds the
    // manifest's path instead.
    try {
      return read(doc);
    } catch (const AssetError& e) {
      throw AssetError(path + ": " + e.what());
    }
  });
}

bool Assets::HasKind(std::string_view kind) { return makers().count(kind) != 0; }

namespace {
using RecipeMap = std::map<std::string, nlohmann::json, std::less<>>;
using FileMap = std::map<std::string, std::string, std::less<>>;

// Takes the recipes of one manifest read from `path` into `recipes` and `files`.
void AddRecipes(const nlohmann::json& doc, const std::string& path, RecipeMap& recipes, FileMap& files) {
  if (!doc.is_object()) throw AssetError(path + ": expected an object of kinds");
  // Has to run before the kinds are checked, or the built-in ones could be refused as unknown.
  if (builtinKinds) builtinKinds();
  for (auto& [kind, entries] : doc.items()) {
    // A misspelt kind would leave its recipes unused and the assets asked for elsewhere.
    if (!Assets::HasKind(kind)) {
      std::string kinds;
      for (auto& [known, maker] : makers())
        if (known != "terrain") kinds += (kinds.empty() ? "" : ", ") + known;
      throw AssetError(path + ": /" + kind + ": unknown asset kind (" + kinds + ")");
    }
    if (!entries.is_object()) throw AssetError(path + ": /" + kind + ": expected an object of named recipes");
    for (auto& [name, recipe] : entries.items()) {
      // The recipe is copied, so the path change below leaves `doc` as it was. An entry with the
      // same kind and name from an earlier manifest is replaced.
      nlohmann::json& taken = recipes[kind + "/" + name] = recipe;
      // A file named by a recipe is found beside its manifest.
      if (taken.is_object() && taken.contains("file") && taken["file"].is_string()) {
        std::filesystem::path file(taken["file"].get<std::string>());
        // With the manifest "data/a.assets.json", "img/x.png" becomes "data/img/x.png". Absolute
        // paths stay as they are.
        if (file.is_relative()) taken["file"] = (std::filesystem::path(path).parent_path() / file).string();
      }
      files[kind + "/" + name] = path;
    }
  }
}

// Reads every manifest of a folder into `recipes` and `files`; throws AssetError.
void ReadManifests(const std::string& dir, RecipeMap& recipes, FileMap& files) {
  std::error_code ec;
  std::vector<std::filesystem::path> manifests;
  // With the error code passed, a folder that cannot be opened yields no entries instead of
  // throwing.
  for (auto& entry : std::filesystem::directory_iterator(dir, ec)) {
    std::string file = entry.path().filename().string();
    // ".assets.json" is 12 characters long, so a file with nothing before the suffix is skipped.
    if (file.size() > 12 && file.ends_with(".assets.json")) manifests.push_back(entry.path());
  }
  // Directory order is unspecified. Sorting settles which manifest wins when two define the same
  // asset: b.assets.json overrides a.assets.json.
  std::sort(manifests.begin(), manifests.end());
  for (auto& path : manifests) {
    nlohmann::json doc;
    try {
      doc = ReadJsonFile(path.string());
    } catch (const JsonFileError& e) {
      throw AssetError(e.what());
    }
    AddRecipes(doc, path.string(), recipes, files);
  }
}
}  // namespace

void Assets::AddManifest(const nlohmann::json& doc, const std::string& path) {
  auto& r = registry();
  AddRecipes(doc, path, r.recipes, r.recipeFiles);
}

void Assets::AddFolder(const std::string& dir) {
  auto& r = registry();
  r.folders.push_back(dir);
  ReadManifests(dir, r.recipes, r.recipeFiles);
}

// Everything is read into local maps first, so a manifest that throws leaves the registry's
// recipes and assets untouched.
std::vector<std::string> Assets::ReloadManifests() {
  auto& r = registry();
  RecipeMap recipes;
  FileMap files;
  for (const std::string& dir : r.folders) ReadManifests(dir, recipes, files);
  // True when the recipe is absent both before and after, or present and equal in both. An asset
  // made without a recipe therefore counts as unchanged, while one whose recipe was added or
  // removed does not.
  auto same = [&](const std::string& path) {
    auto before = r.recipes.find(path);
    auto after = recipes.find(path);
    return (before == r.recipes.end()) == (after == recipes.end()) &&
           (before == r.recipes.end() || before->second == after->second);
  };
  std::vector<std::string> changed;
  for (auto it = r.made.begin(); it != r.made.end();) {
    if (same(it->first)) {
      ++it;
    } else {
      changed.push_back(it->first);
      // Only the registry's reference goes; whoever still holds the old asset keeps it alive. The
      // next Get makes a new one.
      it = r.made.erase(it);
    }
  }
  for (auto it = r.failed.begin(); it != r.failed.end();) {
    if (same(*it)) {
      ++it;
    } else {
      changed.push_back(*it);
      it = r.failed.erase(it);
    }
  }
  std::sort(changed.begin(), changed.end());
  r.recipes = std::move(recipes);
  r.recipeFiles = std::move(files);
  return changed;
}

std::vector<std::pair<std::string, std::string>> Assets::RecipeFiles() {
  std::vector<std::pair<std::string, std::string>> out;
  for (const auto& [path, recipe] : registry().recipes)
    if (recipe.is_object() && recipe.contains("file") && recipe["file"].is_string())
      out.emplace_back(path, recipe["file"].get<std::string>());
  return out;
}

// The recipe stays, so the next Get makes the asset again from it. The result tells whether the
// asset had been made or had failed.
bool Assets::Forget(std::string_view path) {
  auto& r = registry();
  bool had = false;
  if (auto it = r.made.find(path); it != r.made.end()) {
    r.made.erase(it);
    had = true;
  }
  if (auto it = r.failed.find(path); it != r.failed.end()) {
    r.failed.erase(it);
    had = true;
  }
  return had;
}

// Looks only at finished assets and returns null for the rest, without making anything.
std::shared_ptr<Asset> Assets::Made(std::string_view path) {
  auto& r = registry();
  auto it = r.made.find(path);
  return it == r.made.end() ? nullptr : it->second;
}

const std::string& Assets::folder() {
  // The function returns a reference, so the empty result needs an object that outlives the call.
  static const std::string none;
  auto& r = registry();
  return r.folders.empty() ? none : r.folders.front();
}

const std::vector<std::string>& Assets::folders() { return registry().folders; }

std::shared_ptr<Asset> Assets::Get(std::string_view path) {
  auto& r = registry();
  if (auto it = r.made.find(path); it != r.made.end()) return it->second;
  // Only the first slash separates: "texture/ui/button" is kind "texture" and name "ui/button".
  size_t slash = path.find('/');
  if (slash == std::string_view::npos || slash == 0 || slash + 1 == path.size())
    throw AssetError("asset '" + std::string(path) + "': expected kind/name");
  std::string kind(path.substr(0, slash));
  std::string name(path.substr(slash + 1));
  auto maker = makers().find(kind);
  if (maker == makers().end()) throw AssetError("asset '" + std::string(path) + "': unknown kind '" + kind + "'");
  const nlohmann::json* recipe = nullptr;
  std::string from;
  if (auto it = r.recipes.find(path); it != r.recipes.end()) {
    recipe = &it->second;
    from = " in " + r.recipeFiles.find(path)->second;
  }
  // An asset whose recipe reaches back to itself would be made forever.
  const auto loop = std::find(r.making.begin(), r.making.end(), path);
  // If a needs b and b needs a, `making` holds a, b when a is asked for again, and the chain reads
  // "a -> b -> a". Assets outside the loop are left out; for excess depth the whole stack is
  // listed.
  if (loop != r.making.end() || r.making.size() >= kMaxReferenceDepth) {
    std::string chain;
    for (auto it = loop == r.making.end() ? r.making.begin() : loop; it != r.making.end(); ++it) chain += *it + " -> ";
    chain += std::string(path);
    throw AssetError(loop != r.making.end() ? "reference cycle: " + chain
                                            : "references nested more than " + std::to_string(kMaxReferenceDepth) +
                                                  " deep: " + chain);
  }
  r.making.emplace_back(path);
  // Removes this asset's entry on return and on every throw. Nested calls have removed theirs by
  // then, so the last entry is the right one.
  struct Pop {
    std::vector<std::string>& making;
    ~Pop() { making.pop_back(); }
  } pop{r.making};
  std::shared_ptr<Asset> made;
  try {
    // `recipe` points into r.recipes, so a maker must not clear or reload the manifests while it
    // runs.
    made = maker->second(name, recipe);
  } catch (const AssetError& e) {
    r.failed.emplace(path);
    // A chain names every asset in it already: the outer assets add only themselves.
    std::string what = e.what();
    // Cuts off the prefixes added by inner calls, so "asset 'b': reference cycle: a -> b -> a" is
    // passed on from "reference cycle" and only the outermost asset's prefix remains.
    for (const char* chain : {"reference cycle: ", "references nested more than "})
      if (size_t at = what.find(chain); at != std::string::npos) what = what.substr(at);
    throw AssetError("asset '" + std::string(path) + "'" + from + ": " + what);
  }
  if (!made) {
    r.failed.emplace(path);
    throw AssetError("asset '" + std::string(path) + "' does not exist");
  }
  made->name = name;
  if (auto it = r.failed.find(path); it != r.failed.end()) r.failed.erase(it);
  r.made.emplace(std::string(path), made);
  return made;
}

// Replaces any asset already at that path and leaves the asset's `name` alone. Get finds it before
// it checks the path's form or kind, so neither needs to be known.
void Assets::Put(const std::string& path, std::shared_ptr<Asset> asset) { registry().made[path] = std::move(asset); }

// Registered kinds survive, being shared by the program. `making` is left alone because its
// entries belong to calls of Get still in progress.
void Assets::Clear() {
  auto& r = registry();
  r.made.clear();
  r.failed.clear();
  r.recipes.clear();
  r.recipeFiles.clear();
  r.folders.clear();
}

}  // namespace engine
