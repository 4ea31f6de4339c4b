#include "fuzz/fuzz_targets.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include <nlohmann/json.hpp>

#include "engine/audio/sound_files.h"
#include "engine/audio/audio_source.h"
#include "engine/core/engine.h"
#include "engine/core/frame_record.h"
#include "engine/gui/gui_module.h"
#include "engine/core/log.h"
#include "engine/gui/gui_skin.h"
#include "engine/input/input_script.h"
#include "engine/io/assets.h"
#include "engine/scene/file_textures.h"
#include "engine/scene/model.h"
#include "engine/io/json_file.h"
#include "engine/io/model_file.h"
#include "engine/core/scene_catalog.h"
#include "engine/scene/scene_loader.h"
#include "engine/storage/prefs.h"
#include "engine/storage/prefs_format.h"
#include "flow/saved_progress.h"
#include "literals.h"

// assimp keeps a little of what it allocated for some broken files; that is its leak, not ours.
extern "C" const char* __lsan_default_suppressions() { return "leak:libassimp.so\n"; }

namespace fuzz {
namespace {

namespace fs = std::filesystem;

std::string Text(const uint8_t* data, size_t size) { return std::string(reinterpret_cast<const char*>(data), size); }

[[noreturn]] void Fault(const std::string& what) {
  std::fprintf(stderr, "fuzz: %s\n", what.c_str());
  std::abort();
}

// A reader refuses a file in one line that starts with its name, whatever the file holds.
void CheckRefusal(const engine::AssetError& e, const std::string& label) {
  const std::string what = e.what();
  if (what.rfind(label + ": ", 0) != 0 || what.find('\n') != std::string::npos)
    Fault("a refusal that is not one line naming the file: " + what);
}

// A folder of this process for the files the readers want on disk.
const fs::path& WorkDir() {
  static const fs::path dir = [] {
    fs::path d = fs::temp_directory_path() / ("tiltway-fuzz-" + std::to_string(::getpid()));
    fs::create_directories(d);
    // The asset folder's shaders and skins, without its manifests.
    const fs::path assets = fs::path(TILTWAY_SOURCE_DIR) / "assets";
    fs::create_directories(d / "assets");
    std::error_code ec;
    fs::create_directory_symlink(assets / "shaders", d / "assets" / "shaders", ec);
    fs::create_directory_symlink(assets / "skins", d / "assets" / "skins", ec);
    engine::Log::SetEcho(false);
    return d;
  }();
  return dir;
}

// The engine the asset targets make their assets in, kept for the life of the process.
void UseAssetEngine() {
  static engine::Engine* eng = new engine::Engine;
  eng->MakeCurrent();
}

// A scene file read, built, woken and run for a few frames, as the runner would.
void Scene(const uint8_t* data, size_t size) {
  static engine::Engine* eng = [] {
    // Modules outlive the engine; all of them are kept for the life of the process.
    static engine::GuiModule gui;
    static engine::AudioModule audio(/*headless=*/true);
    auto* e = new engine::Engine;
    e->AddModule(&gui);
    e->AddModule(&audio);
    const fs::path assets = fs::path(TILTWAY_SOURCE_DIR) / "assets";
    engine::Assets::AddFolder(assets.string());
    e->scenes().Add("fuzz", (WorkDir() / "fuzz.scene.json").string());
    return e;
  }();
  {
    std::ofstream out(WorkDir() / "fuzz.scene.json", std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  }
  try {
    eng->LoadScene("fuzz");
    for (int i = 0; i < 3; ++i) eng->RunFrame(1.0f / 60.0f);
    engine::FrameRecord::Clear();
  } catch (const engine::SceneError&) {
  } catch (const engine::AssetError&) {
  }
  engine::Log::TakeFrameLines();
}

// A manifest of recipes, every one of them made.
void Recipes(const uint8_t* data, size_t size) {
  UseAssetEngine();
  engine::Assets::Clear();
  engine::Assets::AddFolder((WorkDir() / "assets").string());
  try {
    nlohmann::json doc = engine::ParseJsonText(Text(data, size), "fuzz.assets.json");
    engine::Assets::AddManifest(doc, "fuzz.assets.json");
    for (auto& [kind, entries] : doc.items()) {
      for (auto& [name, recipe] : entries.items()) {
        try {
          engine::Assets::Get(kind + "/" + name);
        } catch (const engine::AssetError&) {
        }
      }
    }
  } catch (const engine::JsonFileError&) {
  } catch (const engine::AssetError&) {
  }
  engine::Assets::Clear();
  engine::Log::TakeFrameLines();
}

// Scripted input, line by line; every event read must be written back as a line that reads the same.
void InputScript(const uint8_t* data, size_t size) {
  const std::string text = Text(data, size);
  size_t start = 0;
  int number = 0;
  while (start <= text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    const std::string line = text.substr(start, end - start);
    start = end + 1;
    ++number;
    std::vector<engine::ScriptEvent> events;
    try {
      events = engine::InputScript::ParseLine(line, number, "fuzz.jsonl");
    } catch (const engine::JsonFileError&) {
      continue;
    }
    for (const engine::ScriptEvent& e : events) {
      const std::string written = engine::InputScript::Format(e);
      std::vector<engine::ScriptEvent> again;
      try {
        again = engine::InputScript::ParseLine(written, 1, "written");
      } catch (const engine::JsonFileError& err) {
        Fault("a written event does not read back: " + written + ": " + err.what());
      }
      if (again.size() != 1 || engine::InputScript::Format(again[0]) != written)
        Fault("a written event reads back differently: " + written);
    }
  }
}

// The saved-progress file: read, written back unchanged, and run through the game's settlements
// and purchases, whatever counts it holds.
void SavedProgress(const uint8_t* data, size_t size) {
  engine::PrefsEntries entries;
  if (!engine::ParsePrefs(Text(data, size), entries).empty()) return;
  const std::string written = engine::SerializePrefs(entries);
  engine::PrefsEntries again;
  if (!engine::ParsePrefs(written, again).empty() || again != entries) Fault("saved entries do not read back");
  if (engine::SerializePrefs(again) != written) Fault("saved entries are written differently");

  engine::Prefs::Close();  // in memory only
  for (const auto& [key, value] : entries) engine::Prefs::SetInt(key, value);
  const int coins = engine::Prefs::GetInt(game::literals::coinsKey);
  for (int score : {0, 7000, coins, std::numeric_limits<int>::max(), std::numeric_limits<int>::min()})
    game::SavedProgress::Settle(score, false);
  game::SavedProgress::BuySecondRunner();
  game::SavedProgress::BuyAbility();
  game::SavedProgress::BuyUpgradeLevel();
  game::SavedProgress::BuyUpgradeLevel();
  engine::Prefs::Close();
}

// A skin file, with every background of every style baked.
void Skin(const uint8_t* data, size_t size) {
  std::shared_ptr<engine::GuiSkin> skin;
  try {
    skin = engine::GuiSkin::FromJson(engine::ParseJsonText(Text(data, size), "fuzz.json"));
  } catch (const engine::JsonFileError&) {
    return;
  } catch (const engine::AssetError&) {
    return;
  }
  for (const engine::GuiStyle* style : {&skin->box, &skin->button, &skin->label})
    for (engine::GuiLook look : {engine::GuiLook::Normal, engine::GuiLook::Hover, engine::GuiLook::Active}) {
      int side = 0;
      const auto pixels = style->BakeBackground(look, side);
      if (pixels.size() != static_cast<size_t>(side) * static_cast<size_t>(side)) Fault("a baked background has the wrong size");
    }
}

// An image file as a texture would read it.
void TextureFile(const uint8_t* data, size_t size) {
  try {
    auto tex = engine::DecodeTexture(data, size, "fuzz.png");
    if (tex->GetPixels32().size() != static_cast<size_t>(tex->width()) * static_cast<size_t>(tex->height()))
      Fault("a texture's pixels do not fill it");
  } catch (const engine::AssetError& e) {
    CheckRefusal(e, "fuzz.png");
  }
}

// A sound file, WAV or Ogg Vorbis by its first bytes, as a sound would read it.
void SoundFile(const uint8_t* data, size_t size) {
  const bool ogg = size >= 4 && std::memcmp(data, "OggS", 4) == 0;
  try {
    auto clip = ogg ? engine::DecodeOgg(data, size, "fuzz.ogg") : engine::DecodeWav(data, size, "fuzz.wav");
    if (clip->data().size() != static_cast<size_t>(clip->samples()) * static_cast<size_t>(clip->channels()))
      Fault("a clip's samples do not fill it");
    for (float v : clip->data())
      if (!(v >= -1 && v <= 1)) Fault("a sample outside [-1, 1]");
  } catch (const engine::AssetError& e) {
    CheckRefusal(e, ogg ? "fuzz.ogg" : "fuzz.wav");
  }
}

// The asset engine with the lit shader that models are made with.
void UseModelEngine() {
  UseAssetEngine();
  static const bool ready = [] {
    engine::Assets::AddFolder((WorkDir() / "assets").string());
    return true;
  }();
  (void)ready;
}

// A model file; its format guessed from its first bytes as its name would tell. It is read in a
// process of its own, so what the fuzzer sees covered is this process's part: the model as it
// comes back, checked and built.
void ModelFile(const uint8_t* data, size_t size) {
  UseModelEngine();
  const char* hint = size >= 4 && std::memcmp(data, "glTF", 4) == 0 ? "glb" : size > 0 && data[0] == '{' ? "gltf" : "obj";
  try {
    auto model = engine::Model::Decode(data, size, hint, "fuzz.model");
    const auto& nodes = model->nodes();
    for (size_t i = 0; i < nodes.size(); ++i) {
      const auto& n = nodes[i];
      if (n.parent >= static_cast<int>(i)) Fault("a node comes before its parent");
      if (n.mesh >= static_cast<int>(model->meshes().size())) Fault("a node names a mesh the model does not have");
      if (n.mesh >= 0 && static_cast<int>(n.materials.size()) != model->meshes()[static_cast<size_t>(n.mesh)]->subMeshCount())
        Fault("a part has not one material per sub-mesh");
      for (int m : n.materials)
        if (m < 0 || m >= static_cast<int>(model->materials().size())) Fault("a part names a material the model does not have");
    }
  } catch (const engine::AssetError& e) {
    CheckRefusal(e, "fuzz.model");  // whatever assimp said, however its process ended
  }
}

// A model file as the native build writes them. Most inputs would stop at the checksum, so one
// without the file's mark is taken as the header's four counts and a body, and given the rest of
// a header that seals it: the body's checks are what is fuzzed. What is read is made into a
// model, as the game would.
void ConvertedModel(const uint8_t* data, size_t size) {
  UseModelEngine();
  std::vector<uint8_t> file(data, data + size);
  if (size >= 16 && std::memcmp(data, "TWMODEL", 7) != 0) {
    const uint8_t* body = data + 16;
    const size_t bodySize = size - 16;
    file.assign(engine::ModelFile::kHeaderBytes, 0);
    std::memcpy(file.data(), "TWMODEL", 8);
    const uint32_t head[] = {engine::ModelFile::kVersion, uint32_t(engine::ModelFile::kHeaderBytes)};
    std::memcpy(file.data() + 8, head, sizeof head);
    const uint64_t seal[] = {uint64_t(bodySize), engine::ModelFile::Hash(body, bodySize), 0};
    std::memcpy(file.data() + 16, seal, sizeof seal);
    std::memcpy(file.data() + 40, data, 16);
    file.insert(file.end(), body, body + bodySize);
  }
  try {
    engine::ModelData model = engine::ModelFile::Decode(file.data(), file.size(), "fuzz.twmodel");
    auto made = engine::Model::FromData(std::move(model), "fuzz.twmodel", "");
    if (made->nodes().empty()) Fault("a model without nodes was made");
  } catch (const engine::AssetError& e) {
    CheckRefusal(e, "fuzz.twmodel");
  }
}

}  // namespace

const std::vector<Target>& Targets() {
  static const std::vector<Target> targets = {
      {"scene", Scene}, {"recipes", Recipes}, {"input_script", InputScript}, {"saved_progress", SavedProgress},
      {"skin", Skin}, {"texture_file", TextureFile}, {"sound_file", SoundFile}, {"model_file", ModelFile},
      {"converted_model", ConvertedModel}};
  return targets;
}

TargetFn Find(std::string_view name) {
  for (const Target& t : Targets())
    if (t.name == name) return t.run;
  return nullptr;
}

}  // namespace fuzz
