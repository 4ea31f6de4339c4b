/*
 * Watches scene, manifest, asset and shader files by time and size, and brings edits into the
 * running game. Poll gathers what changed, then applies it by kind. Scenes and shaders are parsed
 * before what is running is touched, and a refused edit leaves its reason in `problem_` until a
 * later good reload clears it. Scene reloads put the class-wide values back afterwards, and
 * `goodText_` holds the last scene text known to build, for falling back.
 */
#include "engine/tools/hot_reload.h"

#include <algorithm>
#include <fstream>
#include <sstream>
#include <system_error>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/type_info.h"
#include "engine/render/gl_device.h"
#include "engine/render/shader.h"
#include "engine/io/assets.h"
#include "engine/core/scene_catalog.h"
#include "engine/scene/scene_loader.h"

namespace engine {

namespace fs = std::filesystem;

namespace {

// One line for the log: a multi-line message joined with "; ".
std::string OneLine(std::string s) {
  while (!s.empty() && (s.back() == '\n' || s.back() == '\r')) s.pop_back();
  // `at` need not move past the replacement, since "; " contains no newline to find again.
  for (size_t at = 0; (at = s.find('\n', at)) != std::string::npos;) s.replace(at, 1, "; ");
  return s;
}

// Every class-wide value of the type table, to put back after a reload.
std::vector<std::pair<const GlobalDesc*, Value>> ClassWideValues() {
  std::vector<std::pair<const GlobalDesc*, Value>> out;
  for (const TypeDesc* t : Types::All())
    for (const GlobalDesc& g : t->globals) out.emplace_back(&g, g.read());
  return out;
}

// A file that cannot be opened gives an empty string, not an error.
std::string ReadText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

}  // namespace

HotReload::HotReload(Engine& engine) : engine_(engine) {
  // Records the files as they are now, so only edits made after this point count as changes.
  Rescan();
  NoteRunningScene();
}

void HotReload::Watch(const std::string& path, Kind kind) {
  std::error_code ec;
  auto time = fs::last_write_time(path, ec);
  // A file whose time cannot be read is left out of the watch.
  if (ec) return;
  uintmax_t size = fs::file_size(path, ec);
  files_[path] = {kind, time, ec ? 0 : size};
}

void HotReload::Rescan() {
  // Starts from nothing, so files that are gone drop out. Scene, manifest and shader files added
  // later are not noticed until this runs again.
  files_.clear();
  for (const std::string& name : engine_.scenes().Names())
    if (const std::string* p = engine_.scenes().PathOf(name)) Watch(*p, Kind::Scene);
  const std::string& assets = Assets::folder();
  if (assets.empty()) return;
  // Passing an error code makes a missing folder an empty listing where the other form would
  // throw.
  std::error_code ec;
  for (const std::string& folder : Assets::folders())
    for (const auto& e : fs::directory_iterator(folder, ec))
      if (e.path().filename().string().ends_with(".assets.json")) Watch(e.path().string(), Kind::Manifest);
  WatchAssetFiles();
  for (const auto& e : fs::directory_iterator(assets + "/shaders", ec))
    if (e.path().extension() == ".glsl") Watch(e.path().string(), Kind::Shader);
  for (const auto& e : fs::directory_iterator(assets + "/shaders/include", ec))
    if (e.path().extension() == ".glsl") Watch(e.path().string(), Kind::ShaderInclude);
}

void HotReload::NoteRunningScene() {
  // The text is taken only when the running scene's name changes. Reading it on every call would
  // replace the last good copy with an edit not yet checked.
  if (engine_.loadedSceneName() == goodScene_) return;
  goodScene_ = engine_.loadedSceneName();
  const std::string* path = engine_.scenes().PathOf(goodScene_);
  goodText_ = path ? ReadText(*path) : std::string();
}

int HotReload::Poll() {
  NoteRunningScene();
  // Gathered before any is applied, so several changed manifests or includes lead to one rebuild,
  // and asset files are handled together.
  std::vector<std::pair<std::string, Kind>> changed;
  for (auto& [path, w] : files_) {
    std::error_code ec;
    auto time = fs::last_write_time(path, ec);
    if (ec) continue;  // being replaced: looked at again next frame
    uintmax_t size = fs::file_size(path, ec);
    // The size is compared too, which catches a second write that falls within the same file-time
    // tick.
    if (time == w.time && size == w.size) continue;
    // Noted before the reload is tried, so a refused edit is reported once and not on every frame.
    w.time = time;
    w.size = size;
    changed.emplace_back(path, w.kind);
  }
  int applied = 0;
  bool manifests = false, includes = false;
  std::vector<std::string> assetFiles;
  for (const auto& [path, kind] : changed) {
    switch (kind) {
      case Kind::AssetFile: assetFiles.push_back(path); break;
      case Kind::Scene: applied += ReloadScene(path) ? 1 : 0; break;
      case Kind::Manifest: manifests = true; break;
      case Kind::ShaderInclude: includes = true; break;
      case Kind::Shader: applied += ReloadShader(fs::path(path).stem().string(), path) ? 1 : 0; break;
    }
  }
  if (includes) {
    // An include may be in any shader: every shader that was made is built again.
    for (const auto& [path, w] : files_)
      if (w.kind == Kind::Shader) applied += ReloadShader(fs::path(path).stem().string(), path) ? 1 : 0;
  }
  if (manifests) applied += ReloadManifests() ? 1 : 0;
  // A manifest reload remakes what changed and reloads the scene already.
  else if (!assetFiles.empty()) applied += ReloadAssetFiles(assetFiles) ? 1 : 0;
  return applied;
}

void HotReload::WatchAssetFiles() {
  // Only this kind is dropped and listed again; the other entries keep their recorded times, so
  // their pending changes are not lost.
  std::erase_if(files_, [](const auto& f) { return f.second.kind == Kind::AssetFile; });
  for (const auto& [asset, file] : Assets::RecipeFiles()) Watch(file, Kind::AssetFile);
}

bool HotReload::ReloadAssetFiles(const std::vector<std::string>& files) {
  int forgotten = 0;
  // Several assets may be made from the same file, so each recipe is checked and each asset using
  // a changed file is forgotten.
  for (const auto& [asset, file] : Assets::RecipeFiles())
    if (std::find(files.begin(), files.end(), file) != files.end()) forgotten += Assets::Forget(asset) ? 1 : 0;
  if (!forgotten) return false;  // not made yet: the next use reads the file as it is
  Log::Info("hot reload: " + std::to_string(forgotten) + " asset(s) read again from their files");
  ReloadRunningScene();
  return true;
}

void HotReload::ReloadRunningScene() {
  if (engine_.loadedSceneName().empty()) return;
  // Building the scene may change class-wide values, so they are saved first and written back even
  // when the load fails. Edits made in the inspector survive that way.
  auto kept = ClassWideValues();
  try {
    engine_.LoadScene(engine_.loadedSceneName());
  } catch (const std::exception& e) {
    Fail(e.what());
  }
  for (const auto& [g, v] : kept) g->write(v);
}

void HotReload::Fail(const std::string& message) {
  problem_ = message;
  Log::Error("hot reload: " + OneLine(message));
}

bool HotReload::ReloadScene(const std::string& path) {
  const std::string running = engine_.loadedSceneName();
  const std::string* runningPath = engine_.scenes().PathOf(running);
  if (!runningPath || *runningPath != path) return false;  // another scene: read when it is loaded
  // Held back until the scene has been built; only then does it become `goodText_`.
  const std::string text = ReadText(path);
  try {
    SceneFile::Parse(text, path);  // read and checked whole before the running scene is touched
  } catch (const SceneError& e) {
    Fail(std::string(e.what()) + " (the running scene is kept)");
    return false;
  }
  auto kept = ClassWideValues();
  bool built = true;
  try {
    engine_.LoadScene(running);
  } catch (const std::exception& e) {
    // A value that only fails as it is built: the scene goes back to its last good file.
    Fail(std::string(e.what()) + " (the scene as it was is loaded again)");
    LoadAgainAsItWas(running, path);
    built = false;
  }
  // Reached by both outcomes, since the fallback load may have changed the values too.
  for (const auto& [g, v] : kept) g->write(v);
  if (!built) return false;
  goodText_ = text;
  problem_.clear();
  Log::Info("hot reload: " + path);
  return true;
}

// Scenes are loaded by name, so the last good text goes to a temporary file and the catalog entry
// points there for the length of one load.
void HotReload::LoadAgainAsItWas(const std::string& name, const std::string& path) {
  std::error_code ec;
  const fs::path copy = fs::temp_directory_path(ec) / ("tiltway-" + name + "-as-it-was.scene.json");
  // The stream is a temporary, closed at the end of this statement, so the text is fully written
  // before LoadScene reads it.
  std::ofstream(copy, std::ios::binary | std::ios::trunc) << goodText_;
  engine_.scenes().Add(name, copy.string());
  try {
    engine_.LoadScene(name);
  } catch (const std::exception&) {
    // The copy read before; should it not now, the scene stays empty until the next good edit.
  }
  // Put back even when the load failed. ReloadScene compares against this path, and the next edit
  // would not match the copy's.
  engine_.scenes().Add(name, path);
  fs::remove(copy, ec);
}

bool HotReload::ReloadManifests() {
  std::vector<std::string> remade;
  try {
    remade = Assets::ReloadManifests();
  } catch (const AssetError& e) {
    Fail(std::string(e.what()) + " (the assets are kept)");
    return false;
  }
  // The manifests were accepted, so an older message goes even when no asset had to be remade.
  problem_.clear();
  WatchAssetFiles();  // the recipes may name other files now
  if (remade.empty()) return false;
  Log::Info("hot reload: " + std::to_string(remade.size()) + " asset(s) remade");
  ReloadRunningScene();
  return true;
}

bool HotReload::ReloadShader(const std::string& name, const std::string& path) {
  // The cast is unchecked and relies on names under "shader/" holding Shader objects.
  std::shared_ptr<Shader> old = std::static_pointer_cast<Shader>(Assets::Made("shader/" + name));
  if (!old) return false;  // not made yet: the next use reads the file as it is
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  std::shared_ptr<Shader> fresh;
  try {
    fresh = Shader::Parse(text.str(), path);
  } catch (const AssetError& e) {
    Fail(std::string(e.what()) + " (the old program is kept)");
    return false;
  }
  fresh->name = name;
  // With a GL device each pass is built now, in variant 0, so a compile error shows up while the
  // old program is still in place. Without one, parsing is the only check.
  if (GlDevice::current()) {
    for (int p = 0; p < fresh->passCount(); ++p)
      if (!fresh->Program(p, 0)) {
        problem_ = fresh->lastError() + " (the old program is kept)";  // logged by the build
        return false;
      }
  }
  // Replaced in place, so whoever holds the shared pointer gets the new program without looking it
  // up again. `fresh` is moved from and not used after this.
  old->Replace(std::move(*fresh));
  problem_.clear();
  Log::Info("hot reload: " + path);
  return true;
}

}  // namespace engine
