#pragma once
// A model as plain arrays: what a model reader makes of a file, before any of it becomes meshes
// and materials. The reading process sends it over its pipe and the model file holds it, both as
// one walk (Transfer) over the same fields, so every writer and reader agrees on the order.
#include <cstddef>
#include <cstdint>
#include <string>
#include <type_traits>
#include <vector>

#include "engine/math/color.h"
#include "engine/math/quaternion.h"
#include "engine/math/vector2.h"
#include "engine/math/vector3.h"

namespace engine {

struct ModelData {
  // What a model may hold; a file past these is refused rather than allowed to eat memory.
  static constexpr int kMaxVertices = 4'000'000;
  static constexpr int kMaxNodes = 100'000;
  static constexpr size_t kMaxTextureBytes = 64u << 20;  // an embedded image, encoded or as texels
  static constexpr size_t kMaxText = 4096;               // a name; longer ones are cut
  static constexpr size_t kMaxItems = size_t(1) << 24;  // materials, sub-meshes, a part's materials
  static constexpr size_t kMaxIndices = size_t(1) << 28;  // in one sub-mesh

  struct Material {
    enum Texture : uint8_t { kNone, kFile, kEncoded, kTexels };
    std::string name;
    Color color{1, 1, 1, 1};
    float gloss = 0;
    uint8_t specular = 0;
    uint8_t texture = kNone;
    std::string textureName;     // as the file names it; kFile: relative to the model's folder
    std::vector<uint8_t> bytes;  // kEncoded: an image file; kTexels: RGBA rows, bottom row first
    uint32_t width = 0, height = 0;
  };

  struct Mesh {
    std::string name;
    std::vector<Vector3> vertices, normals;
    std::vector<Vector2> uv, uv2;             // empty or one per vertex
    std::vector<Color> colors;                // empty or one per vertex
    std::vector<std::vector<int>> subMeshes;  // triangle lists
  };

  struct Node {
    std::string name;
    Vector3 position;
    Quaternion rotation;
    Vector3 scale{1, 1, 1};
    int mesh = -1;               // into meshes
    std::vector<int> materials;  // into materials, one per sub-mesh
    int parent = -1;             // into nodes; always before this node, and only the first has none
  };

  std::vector<Material> materials;
  std::vector<Mesh> meshes;
  std::vector<Node> nodes;
};

static_assert(std::is_trivially_copyable_v<Vector3> && sizeof(Vector3) == 12 &&
              std::is_trivially_copyable_v<Vector2> && sizeof(Vector2) == 8 &&
              std::is_trivially_copyable_v<Color> && sizeof(Color) == 16 &&
              std::is_trivially_copyable_v<Quaternion> && sizeof(Quaternion) == 16);

// Every field once, in order. `io` is a writer or a reader with:
//   Value(v)                  a fixed-size value
//   Array(vector, most)       a count, then that many fixed-size values
//   Text(string)              a count, then that many bytes
//   List(vector, most, least, each)  a count, then each element's fields; `least` is the fewest
//                             bytes one element takes when written, so a reader can weigh a count
//                             against what is left of its input before it allocates
template <class Io>
void Transfer(Io& io, ModelData& m) {
  // A count, a string's count, a float: the smallest element of each list.
  constexpr size_t kMaterialLeast = 4 + 16 + 4 + 1 + 1 + 4 + 4 + 4 + 4;
  constexpr size_t kMeshLeast = 4 + 5 * 4 + 4;
  constexpr size_t kNodeLeast = 4 + 12 + 16 + 12 + 4 + 4 + 4;
  size_t vertices = 0;
  io.List(m.materials, ModelData::kMaxItems, kMaterialLeast, [&](ModelData::Material& t) {
    io.Text(t.name);
    io.Value(t.color);
    io.Value(t.gloss);
    io.Value(t.specular);
    io.Value(t.texture);
    io.Text(t.textureName);
    io.Value(t.width);
    io.Value(t.height);
    io.Array(t.bytes, ModelData::kMaxTextureBytes);
  });
  io.List(m.meshes, size_t(ModelData::kMaxNodes), kMeshLeast, [&](ModelData::Mesh& mesh) {
    io.Text(mesh.name);
    const size_t most = size_t(ModelData::kMaxVertices) - vertices;
    io.Array(mesh.vertices, most);
    vertices += mesh.vertices.size();
    const size_t n = mesh.vertices.size();
    io.Array(mesh.normals, n);
    io.Array(mesh.uv, n);
    io.Array(mesh.uv2, n);
    io.Array(mesh.colors, n);
    io.List(mesh.subMeshes, ModelData::kMaxItems, 4,
            [&](std::vector<int>& indices) { io.Array(indices, ModelData::kMaxIndices); });
  });
  io.List(m.nodes, size_t(ModelData::kMaxNodes), kNodeLeast, [&](ModelData::Node& node) {
    io.Text(node.name);
    io.Value(node.position);
    io.Value(node.rotation);
    io.Value(node.scale);
    io.Value(node.mesh);
    io.Value(node.parent);
    io.Array(node.materials, ModelData::kMaxItems);
  });
}

// The writing side of Transfer over anything with Write(bytes, size). Names past kMaxText are
// cut, as every reader would refuse them.
template <class Sink>
class ModelDataWriter {
 public:
  explicit ModelDataWriter(Sink& out) : out_(out) {}
  template <class T>
  void Value(T& v) {
    out_.Write(&v, sizeof v);
  }
  template <class T>
  void Array(std::vector<T>& v, size_t) {
    Count(v.size());
    out_.Write(v.data(), v.size() * sizeof(T));
  }
  void Text(std::string& s) {
    if (s.size() > ModelData::kMaxText) s.resize(ModelData::kMaxText);
    Count(s.size());
    out_.Write(s.data(), s.size());
  }
  template <class T, class Each>
  void List(std::vector<T>& v, size_t, size_t, Each each) {
    Count(v.size());
    for (T& e : v) each(e);
  }

 private:
  void Count(size_t n) {
    const auto word = static_cast<uint32_t>(n);
    out_.Write(&word, sizeof word);
  }
  Sink& out_;
};

// What no reader of model data lets through, in one line naming `label` (AssetError): streams of
// other lengths than the vertices, indices outside them or not whole triangles, positions,
// normals, uv, colours or transforms that are not numbers, a broken node tree, parts naming
// meshes or materials the model lacks, texels that do not fill their size.
void CheckModelData(const ModelData& model, const std::string& label);

}  // namespace engine
