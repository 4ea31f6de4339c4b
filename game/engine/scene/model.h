#pragma once
// Model: a file made in another tool (glTF 2.0, OBJ, FBX and whatever else assimp reads) as our
// meshes, materials on the lit shader, and a tree of nodes to instantiate as objects. A manifest
// entry names the file:
//   "model": {"truck": {"file": "models/truck.glb", "scale": 0.5}}
// and a model no manifest names is looked for as models/NAME.glb (.gltf, .obj, .fbx) in the
// asset folders. A scene object takes one with {"model": "truck"} (or {"model": {"name":
// "truck", "colliders": true}} to give each part a mesh collider); code calls Instantiate.
//
// Files are read in a process of their own (see ChildProcess): assimp crashes, hangs or asks for
// gigabytes inside its own readers on some broken files, and then only that process is lost; the
// file is refused like any other, in one line naming it. What comes back is checked against the
// limits below.
//
// A build without assimp (TILTWAY_WITH_ASSIMP off, as in the browser) reads no source: it loads
// the model file the native build made of it (see ModelFile, docs/model-file.md). The source
// <asset folder>/<path> has its model file at <converted folder>/<path>.twmodel; when the source
// is there too, the model file must have been made from it.
//
// Files are right-handed; our world is left-handed. x is mirrored, which keeps the file's up
// (+y) and forward (+z, where glTF models face) and puts its right (-x) on our +x. The picture on
// screen is the same before and after, so front faces still wind counter-clockwise there: each
// triangle is turned round to wind clockwise, as ours do.
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "engine/math/quaternion.h"
#include "engine/math/vector3.h"
#include "engine/render/material.h"
#include "engine/render/mesh.h"
#include "engine/io/asset.h"
#include "engine/io/model_data.h"

namespace engine {

class GameObject;
class Transform;

class Model : public Asset {
 public:
  static constexpr const char* kAssetKind = "model";
  const char* kind() const override { return kAssetKind; }

  // What a model may hold; a file past these is refused rather than allowed to eat memory.
  static constexpr int kMaxVertices = ModelData::kMaxVertices;
  static constexpr int kMaxNodes = ModelData::kMaxNodes;
  static constexpr size_t kMaxFileBytes = 256u << 20;

  struct Node {
    std::string name;
    Vector3 position;
    Quaternion rotation;
    Vector3 scale{1, 1, 1};
    int mesh = -1;               // into meshes(); its sub-meshes draw with `materials`
    std::vector<int> materials;  // into materials(), one per sub-mesh
    std::vector<int> children;   // into nodes()
    int parent = -1;             // into nodes(); always before this node
  };

#if TILTWAY_WITH_ASSIMP
  // assimp's post-processing steps for every file, so a caller reading a file with assimp
  // itself sees the same meshes.
  static unsigned ImportSteps();
#endif
  // Whether this build reads model sources (with assimp), or only their model files.
  static bool ReadsSources();

  // Throws AssetError naming the file. `scale` multiplies the root (files in centimetres...).
  static std::shared_ptr<Model> Read(const std::string& path, float scale = 1);
  // A model held in memory; `hint` is the format's usual extension ("glb", "obj"), `label` names
  // it in errors. Files it refers to (textures, buffers) are not read.
  static std::shared_ptr<Model> Decode(const uint8_t* bytes, size_t size, const std::string& hint,
                                       const std::string& label);
  // A manifest entry with "file" (already made absolute by the manifest reader).
  static std::shared_ptr<Model> ReadEntry(const nlohmann::json& entry);

  // A source as the plain arrays a model file keeps (at scale 1); AssetError naming the file,
  // and always so in a build that reads no sources.
  static ModelData ReadData(const std::string& path);
  // The model made of plain arrays as a reader gave them (checked here), the textures they name
  // as files looked for in `dir`, the root scaled by `scale`. AssetError naming `label`.
  static std::shared_ptr<Model> FromData(ModelData data, const std::string& label, const std::string& dir, float scale = 1);
  // The model from the model file of `source`, whatever the build reads: as Read gives it.
  static std::shared_ptr<Model> ReadConverted(const std::string& source, float scale = 1);
  // Where the model file of `source` is looked for; empty when it lies in no asset folder.
  static std::string ConvertedPath(const std::string& source);
  // The source models/NAME.glb (.gltf, .obj, .fbx) of an asset folder whose model file is
  // there, the source itself or not (a build without assimp need not ship sources); or empty.
  static std::string ConvertedByName(const std::string& name);
  // The folder of model files: $TILTWAY_MODEL_FILES_DIR, else the one the build wrote.
  static void SetConvertedFolder(const std::string& dir);
  static const std::string& ConvertedFolder();

  // For tests: the reading process crashes, hangs, or sends a mesh larger than any allowed in
  // place of reading, and is given `seconds` (0: the usual ten and one more per MiB of file).
  enum class ReaderFault { None, Crash, Hang, Lie };
  static void SetReaderFaultForTesting(ReaderFault fault, double seconds = 0);

  const std::vector<Node>& nodes() const { return nodes_; }  // nodes()[0] is the root
  const std::vector<std::shared_ptr<Mesh>>& meshes() const { return meshes_; }
  const std::vector<std::shared_ptr<Material>>& materials() const { return materials_; }
  int vertexCount() const;  // over every node, as instantiated
  int triangleCount() const;

  // The node tree as objects under `parent` (at the scene's root when null), each part with a
  // MeshFilter and MeshRenderer sharing this model's meshes and materials; with `colliders`, a
  // MeshCollider on each part too. Returns the root object.
  GameObject* Instantiate(Transform* parent = nullptr, bool colliders = false) const;

 private:
  std::vector<Node> nodes_;
  std::vector<std::shared_ptr<Mesh>> meshes_;
  std::vector<std::shared_ptr<Material>> materials_;
  friend struct ModelBuilder;
};

}  // namespace engine
