#pragma once
// Hot reload (--watch-files): looks at the scene files, the asset manifests and the shaders
// once a frame and takes a saved change into the running game. A scene edit reloads the scene
// that is running, keeping the class-wide values; a manifest edit remakes the assets whose recipe
// changed and reloads the scene so it uses them, and so does an edit of a file a recipe names (a
// picture, a sound, a model); a shader edit swaps in the new programs. An
// edit that does not read or compile logs one line and leaves what runs as it was.
#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace engine {

class Engine;

class HotReload {
 public:
  explicit HotReload(Engine& engine);

  // Looks for saved changes and applies them; call between frames. Returns how many were applied.
  int Poll();

  // The message of the last edit that could not be taken, with its file and line; empty once a
  // later edit of that kind succeeds.
  const std::string& problem() const { return problem_; }
  size_t watched() const { return files_.size(); }

 private:
  enum class Kind { Scene, Manifest, Shader, ShaderInclude, AssetFile };
  struct Watched {
    Kind kind;
    std::filesystem::file_time_type time;
    uintmax_t size;
  };
  void Rescan();
  void Watch(const std::string& path, Kind kind);
  bool ReloadScene(const std::string& path);
  bool ReloadManifests();
  void WatchAssetFiles();
  bool ReloadAssetFiles(const std::vector<std::string>& files);
  void ReloadRunningScene();
  bool ReloadShader(const std::string& name, const std::string& path);
  void Fail(const std::string& message);
  void NoteRunningScene();
  void LoadAgainAsItWas(const std::string& name, const std::string& path);

  Engine& engine_;
  std::map<std::string, Watched> files_;
  std::string problem_;
  // The running scene's file as it was last loaded, to go back to when an edit fails to build.
  std::string goodScene_, goodText_;
};

}  // namespace engine
