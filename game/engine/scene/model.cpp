/*
 * Turns model files into Model objects and places them in a scene. Where assimp is built in, a
 * child process imports the source, Converter flattens it into a ModelData, and the parent reads
 * that back through a pipe under strict limits. Other builds load a ModelData converted
 * beforehand, found from the path of the source. Both ways meet in BuildChecked, where
 * ModelBuilder checks the data and makes textures, materials, meshes and nodes of it. Instantiate
 * then creates game objects that share those meshes and materials.
 */
#include "engine/scene/model.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <type_traits>

#include <nlohmann/json.hpp>

#if TILTWAY_WITH_ASSIMP
#include <csignal>
#include <map>
#include <set>

#include <unistd.h>

#include <assimp/Importer.hpp>
#include <assimp/postprocess.h>
#include <assimp/scene.h>

#include "engine/io/child_work.h"
#endif

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/transform.h"
#include "engine/physics/mesh_collider.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/shader.h"
#include "engine/io/asset_files.h"
#include "engine/io/assets.h"
#include "engine/io/model_file.h"
#include "engine/scene/file_textures.h"
#include "engine/io/recipe_reader.h"

namespace engine {

#if TILTWAY_WITH_ASSIMP
// Converter depends on these steps: faces come out as triangles, normals are made where the file
// has none, and meshes are split by primitive type so that Configure can have points and lines
// dropped.
unsigned Model::ImportSteps() {
  return aiProcess_Triangulate | aiProcess_JoinIdenticalVertices | aiProcess_GenSmoothNormals | aiProcess_SortByPType |
         aiProcess_ValidateDataStructure;
}
#endif

namespace {

using PlainMaterial = ModelData::Material;
using PlainMesh = ModelData::Mesh;
using Plain = ModelData;

// Converter::Texture measures embedded images against the first limit and ModelData has the
// second; they must be one number, or an image accepted at one end could be refused at the other.
static_assert(kMaxTextureFileBytes == ModelData::kMaxTextureBytes);

#if TILTWAY_WITH_ASSIMP

// --- In the reading process: assimp's scene converted ----------------------------------------

Vector3 Mirror(const aiVector3D& v) { return Vector3{-v.x, v.y, v.z}; }

bool Finite(const aiVector3D& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

void Configure(Assimp::Importer& importer) {
  // Points and lines are no surface of ours: they go, and a file of nothing else holds no meshes.
  importer.SetPropertyInteger(AI_CONFIG_PP_SBP_REMOVE, aiPrimitiveType_POINT | aiPrimitiveType_LINE);
}

// Refusals in the reading process carry only the reason; the label is put in front here.
struct Refusal {
  std::string why;
};

// Fills the plain model from assimp's scene, which it only reads. A problem throws Refusal and
// leaves the model half filled; the reading process then drops it and sends just the reason.
struct Converter {
  const aiScene& scene;
  Plain& model;
  std::map<std::vector<unsigned>, int> meshOf;  // a node's mesh list -> our mesh
  // Total over the meshes converted so far, where a mesh shared by several nodes counts once. It
  // is wider than assimp's 32-bit counts, so adding one cannot wrap before the limit is checked.
  long long vertices = 0;

  [[noreturn]] static void Fail(const std::string& what) { throw Refusal{what}; }

  void Texture(const aiMaterial& m, PlainMaterial& out) {
    aiString file;
    // The base colour texture is preferred and the diffuse one is the fallback; with neither, the
    // material keeps its initial texture state.
    if (m.GetTexture(aiTextureType_BASE_COLOR, 0, &file) != AI_SUCCESS &&
        m.GetTexture(aiTextureType_DIFFUSE, 0, &file) != AI_SUCCESS)
      return;
    out.textureName = file.C_Str();
    const aiTexture* t = scene.GetEmbeddedTexture(file.C_Str());
    // Not embedded: only the name is passed on, and TextureOf looks for the file later, in the
    // parent process.
    if (!t) {
      out.texture = PlainMaterial::kFile;
      return;
    }
    // A height of zero is assimp's sign for an image still in its file format, with mWidth as its
    // length in bytes.
    if (t->mHeight == 0) {
      if (t->mWidth > kMaxTextureFileBytes) Fail("texture " + out.textureName + " larger than any image read");
      out.texture = PlainMaterial::kEncoded;
      const auto* bytes = reinterpret_cast<const uint8_t*>(t->pcData);
      out.bytes.assign(bytes, bytes + t->mWidth);
      return;
    }
    if (t->mWidth < 1 || t->mWidth > unsigned(Texture2D::kMaxSize) || t->mHeight > unsigned(Texture2D::kMaxSize))
      Fail("texture " + out.textureName + " of a size no texture has");
    out.texture = PlainMaterial::kTexels;
    out.width = t->mWidth, out.height = t->mHeight;
    out.bytes.resize(size_t(t->mWidth) * t->mHeight * 4);
    for (unsigned y = 0; y < t->mHeight; ++y)
      for (unsigned x = 0; x < t->mWidth; ++x) {
        // Rows are turned over because textures keep the bottom row first: with a height of 4, row
        // 0 is taken from row 3. The channels are copied by name since aiTexel does not store them
        // in RGBA order.
        const aiTexel& c = t->pcData[size_t(t->mHeight - 1 - y) * t->mWidth + x];
        uint8_t* px = &out.bytes[(size_t(y) * t->mWidth + x) * 4];
        px[0] = c.r, px[1] = c.g, px[2] = c.b, px[3] = c.a;
      }
  }

  void Materials() {
    for (unsigned i = 0; i < scene.mNumMaterials; ++i) {
      const aiMaterial& m = *scene.mMaterials[i];
      PlainMaterial& mat = model.materials.emplace_back();
      aiColor4D c(1, 1, 1, 1);
      if (m.Get(AI_MATKEY_BASE_COLOR, c) != AI_SUCCESS) m.Get(AI_MATKEY_COLOR_DIFFUSE, c);
      float opacity = 1;
      if (m.Get(AI_MATKEY_OPACITY, opacity) == AI_SUCCESS) c.a *= opacity;
      auto unit = [](float v) { return std::isfinite(v) ? std::clamp(v, 0.0f, 1.0f) : 1.0f; };
      mat.color = Color{unit(c.r), unit(c.g), unit(c.b), unit(c.a)};
      Texture(m, mat);
      // Our lit shader has a gloss, not a metal: smooth surfaces and metals get its highlight.
      float roughness = 1, metallic = 0;
      m.Get(AI_MATKEY_ROUGHNESS_FACTOR, roughness);
      m.Get(AI_MATKEY_METALLIC_FACTOR, metallic);
      // A roughness that is not a number becomes 1 and such a metallic becomes 0, so broken values
      // give a matte surface that is no metal.
      roughness = unit(roughness), metallic = std::isfinite(metallic) ? std::clamp(metallic, 0.0f, 1.0f) : 0.0f;
      mat.gloss = 1 - roughness;
      // Roughness 0.6 gives gloss 0.4 and a highlight; roughness 0.8 gives gloss 0.2 and no
      // highlight unless the surface is more than half metal.
      mat.specular = roughness < 0.7f || metallic > 0.5f;
      aiString name;
      mat.name = m.Get(AI_MATKEY_NAME, name) == AI_SUCCESS ? name.C_Str() : "material";
    }
  }

  // The meshes of one node as one mesh of a sub-mesh each.
  int MeshOf(const aiNode& node, std::vector<int>& materials) {
    std::vector<unsigned> list(node.mMeshes, node.mMeshes + node.mNumMeshes);
    for (unsigned i : list) {
      // The list is checked and the material slots are filled before the lookup below, so a node
      // that shares an earlier mesh still gets its own slots. A material index past the end is
      // drawn back to the last one: 7 of 3 materials becomes 2.
      if (i >= scene.mNumMeshes) Fail("a node names mesh " + std::to_string(i) + " of " + std::to_string(scene.mNumMeshes));
      if (scene.mNumMaterials == 0) Fail("holds no materials");
      materials.push_back(int(std::min(scene.mMeshes[i]->mMaterialIndex, scene.mNumMaterials - 1)));
    }
    // The order of the list is part of the key: nodes listing 0, 1 and 1, 0 get separate meshes,
    // because their sub-meshes are in a different order.
    if (auto it = meshOf.find(list); it != meshOf.end()) return it->second;
    PlainMesh& mesh = model.meshes.emplace_back();
    mesh.name = node.mName.length ? node.mName.C_Str() : "mesh";
    // The parts share one set of vertex arrays, so a stream that any part has must be filled for
    // all of them. Parts without it get zero coordinates or white below, which keeps the arrays as
    // long as the vertices.
    bool hasUv = false, hasUv2 = false, hasColors = false;
    for (unsigned i : list) {
      hasUv = hasUv || scene.mMeshes[i]->HasTextureCoords(0);
      hasUv2 = hasUv2 || scene.mMeshes[i]->HasTextureCoords(1);
      hasColors = hasColors || scene.mMeshes[i]->HasVertexColors(0);
    }
    for (unsigned i : list) {
      const aiMesh& am = *scene.mMeshes[i];
      vertices += am.mNumVertices;
      if (vertices > Model::kMaxVertices) Fail("more than " + std::to_string(Model::kMaxVertices) + " vertices");
      // Where this part's vertices start in the joined mesh; with 100 vertices already there, its
      // index 5 becomes 105.
      const int base = int(mesh.vertices.size());
      for (unsigned v = 0; v < am.mNumVertices; ++v) {
        if (!Finite(am.mVertices[v])) Fail("mesh " + std::string(am.mName.C_Str()) + " has a position that is not a number");
        mesh.vertices.push_back(Mirror(am.mVertices[v]));
        aiVector3D n = am.mNormals && Finite(am.mNormals[v]) ? am.mNormals[v] : aiVector3D(0, 1, 0);
        mesh.normals.push_back(Mirror(n));
        if (hasUv) {
          aiVector3D t = am.HasTextureCoords(0) ? am.mTextureCoords[0][v] : aiVector3D();
          mesh.uv.push_back(Vector2{t.x, t.y});
        }
        if (hasUv2) {
          aiVector3D t = am.HasTextureCoords(1) ? am.mTextureCoords[1][v] : aiVector3D();
          mesh.uv2.push_back(Vector2{t.x, t.y});
        }
        if (hasColors) {
          aiColor4D k = am.HasVertexColors(0) ? am.mColors[0][v] : aiColor4D(1, 1, 1, 1);
          mesh.colors.push_back(Color{k.r, k.g, k.b, k.a});
        }
      }
      // Added even if no face survives the loop below, so that sub-meshes and material slots stay
      // matched one to one.
      std::vector<int>& indices = mesh.subMeshes.emplace_back();
      indices.reserve(size_t(am.mNumFaces) * 3);
      for (unsigned f = 0; f < am.mNumFaces; ++f) {
        const aiFace& face = am.mFaces[f];
        if (face.mNumIndices != 3) continue;
        // Mirroring x turns triangles inside out, so the last two corners trade places to keep the
        // front side in front.
        for (int k : {0, 2, 1}) {
          if (face.mIndices[k] >= am.mNumVertices) Fail("a face names a vertex the mesh does not have");
          indices.push_back(base + int(face.mIndices[k]));
        }
      }
    }
    return meshOf[list] = int(model.meshes.size()) - 1;
  }

  void Nodes() {
    // Walked with a stack of our own: a file may nest nodes as deep as it likes, or loop.
    std::set<const aiNode*> seen;
    // The root goes first with parent -1 and so becomes node 0, which ModelBuilder and Instantiate
    // take as the root.
    std::vector<std::pair<const aiNode*, int>> todo{{scene.mRootNode, -1}};
    while (!todo.empty()) {
      auto [an, parent] = todo.back();
      todo.pop_back();
      // A node met a second time is refused even if it merely has two parents, since the result
      // has to be a tree.
      if (!seen.insert(an).second) Fail("its node tree loops");
      if (int(model.nodes.size()) >= Model::kMaxNodes) Fail("more than " + std::to_string(Model::kMaxNodes) + " nodes");
      ModelData::Node node;
      node.name = an->mName.length ? an->mName.C_Str() : "Node";
      aiVector3D s, p;
      aiQuaternion q;
      an->mTransformation.Decompose(s, q, p);
      if (!Finite(s) || !Finite(p) || !std::isfinite(q.w)) Fail("node " + node.name + " has a transform that is not a number");
      node.position = Mirror(p);
      // The rotation that matches mirrored x: turns about x stay as they are, turns about y and z
      // reverse. A quarter turn about y, (0, 0.707, 0, 0.707), becomes (0, -0.707, 0, 0.707).
      node.rotation = Quaternion(q.x, -q.y, -q.z, q.w);
      node.scale = Vector3{s.x, s.y, s.z};
      if (an->mNumMeshes > 0) node.mesh = MeshOf(*an, node.materials);
      node.parent = parent;
      const int index = int(model.nodes.size());
      model.nodes.push_back(std::move(node));
      // Children are pushed last to first so that the first is popped first and file order is
      // kept. A parent is stored before its children are pushed, so its index is always below
      // theirs.
      for (unsigned c = an->mNumChildren; c-- > 0;)
        if (an->mChildren[c]) todo.push_back({an->mChildren[c], index});
    }
  }
};

// Runs in the reading process. The importer owns the scene, so it has to outlive this call, and it
// also supplies the reason when there is no scene.
void Convert(const aiScene* scene, Assimp::Importer& importer, Plain& out) {
  if (!scene) {
    std::string why = importer.GetErrorString();
    throw Refusal{"not a model that can be read" + (why.empty() ? "" : " (" + why + ")")};
  }
  if (!scene->mRootNode) throw Refusal{"holds no node tree"};
  if (scene->mNumMeshes == 0) throw Refusal{"holds no meshes"};
  Converter c{*scene, out, {}, 0};
  c.Materials();
  c.Nodes();
}

// --- Across the pipe ------------------------------------------------------------------------
//
// One walk over the plain model, written in the reading process and read back here, so the two
// ends cannot disagree. A record starts with a byte: the model, or the reason it was refused.

constexpr uint8_t kModelRecord = 'M', kRefusalRecord = 'R';
// What the converted model may take in this process: a model within the vertex limit with every
// stream, its triangles and textures.
constexpr size_t kMaxConvertedBytes = size_t(1) << 30;
// A read may take this long, and a second more for each MiB of file; and use this much memory,
// and sixteen times the file more.
constexpr double kReadSeconds = 10;
// Together with the time above, a 64 MiB file gets 74 seconds and 2 GiB.
constexpr size_t kReadMemoryBytes = size_t(1) << 30;

using Writing = ModelDataWriter<ChildWriter>;

// The receiving end of Transfer, offering it the calls that take the plain model in from the pipe.
// It treats the counts it receives as claims to be checked. It keeps references to the child and
// the label, so both must outlive it.
class Reading {
 public:
  Reading(ChildResult& in, const std::string& label) : in_(in), label_(label) {}
  template <class T>
  void Value(T& v) {
    v = in_.Get<T>();
  }
  template <class T>
  void Array(std::vector<T>& v, size_t most) {
    const size_t n = Count(most, sizeof(T));
    v.resize(n);
    in_.Read(v.data(), n * sizeof(T));
  }
  void Text(std::string& s) {
    const size_t n = Count(ModelData::kMaxText, 1);
    s.resize(n);
    in_.Read(s.data(), n);
  }
  template <class T, class Each>
  void List(std::vector<T>& v, size_t most, size_t, Each each) {
    // The elements are charged here at their bare size; arrays and texts inside them are charged
    // as they are read in turn.
    v.resize(Count(most, sizeof(T)));
    for (T& e : v) each(e);
  }

 private:
  // Checked before anything is allocated: against the limit of what is counted, and against
  // what the whole model may still take.
  size_t Count(size_t most, size_t bytesEach) {
    const size_t n = in_.Get<uint32_t>();
    // Dividing what is left avoids the overflow that multiplying the count could cause. With
    // 12-byte items and the full 1 GiB left, 89478485 fit, so a claim of 2^32 - 1 is refused
    // before any memory is taken.
    if (n > most || n > left_ / bytesEach)
      throw AssetError(label_ + ": the process reading it sent " + std::to_string(n) + " items where at most " +
                       std::to_string(std::min(most, left_ / bytesEach)) + " fit");
    left_ -= n * bytesEach;
    return n;
  }
  ChildResult& in_;
  const std::string& label_;
  // Shared by all counts of one Reading, so many arrays that are each within their own limit still
  // cannot exceed the total together.
  size_t left_ = kMaxConvertedBytes;
};

#endif

// --- Back in this process: the plain model checked and made into ours ------------------------

std::shared_ptr<Texture2D> TextureOf(PlainMaterial& m, const std::string& label, const std::string& dir) {
  const std::string& name = m.textureName;
  switch (m.texture) {
    case PlainMaterial::kEncoded: return DecodeTexture(m.bytes.data(), m.bytes.size(), label + ": texture " + name);
    case PlainMaterial::kTexels: {
      // The sides are checked before they are multiplied, and the byte count must match exactly: 2
      // by 2 texels need 16 bytes. The copy below relies on it.
      if (m.width < 1 || m.height < 1 || m.width > unsigned(Texture2D::kMaxSize) || m.height > unsigned(Texture2D::kMaxSize) ||
          m.bytes.size() != size_t(m.width) * m.height * 4)
        throw AssetError(label + ": texture " + name + " of a size no texture has");
      auto tex = std::make_shared<Texture2D>(int(m.width), int(m.height));
      std::vector<Color32> px(size_t(m.width) * m.height);
      // Converter already put the bottom row first, so the rows are copied as they stand. The
      // assertion after this function makes sure Color32 has the four-byte layout this needs.
      std::memcpy(px.data(), m.bytes.data(), m.bytes.size());
      tex->SetPixels32(std::move(px));
      tex->Apply();
      return tex;
    }
    case PlainMaterial::kFile: break;
    default: return nullptr;
  }
  // A model decoded from memory has no folder, so textures it merely names are left out without a
  // warning.
  if (dir.empty() || name.empty()) return nullptr;
  // The root of an absolute name is dropped so that it is looked for below the model's folder:
  // /tex/bark.png in models becomes models/tex/bark.png.
  std::filesystem::path path = std::filesystem::path(dir) / std::filesystem::path(name).relative_path();
  std::error_code ec;
  if (!std::filesystem::is_regular_file(path, ec)) {
    // A picture left behind when the model was copied: the model still shows, untextured.
    Log::Warning(label + ": texture " + name + " not found; drawn without it");
    return nullptr;
  }
  // Unlike a missing picture, one that is there but cannot be decoded throws and fails the whole
  // model.
  return ReadTextureFile(path.string());
}

static_assert(sizeof(Color32) == 4 && std::is_trivially_copyable_v<Color32>);

}  // namespace

// Makes the engine's objects from the plain model and uses it up: names, vertex arrays and index
// lists are moved out, so the caller must not read them afterwards.
struct ModelBuilder {
  static std::shared_ptr<Model> Build(Plain& plain, const std::string& label, const std::string& dir, float scale) {
    // Comes before anything is built, because the code below uses parent indices and the first
    // node without testing them again.
    CheckModelData(plain, label);
    auto lit = Shader::Find("lit");
    if (!lit) throw AssetError(label + ": the lit shader is missing from the asset folder");
    auto model = std::make_shared<Model>();
    for (PlainMaterial& m : plain.materials) {
      auto mat = std::make_shared<Material>(lit);
      mat->setColor(m.color);
      if (auto tex = TextureOf(m, label, dir)) mat->setMainTexture(tex);
      mat->SetFloat("_Gloss", m.gloss);
      if (m.specular) mat->EnableKeyword("SPECULAR");
      mat->name = std::move(m.name);
      model->materials_.push_back(std::move(mat));
    }
    for (PlainMesh& pm : plain.meshes) {
      auto mesh = std::make_shared<Mesh>();
      mesh->name = std::move(pm.name);
      mesh->vertices = std::move(pm.vertices);
      mesh->normals = std::move(pm.normals);
      mesh->uv = std::move(pm.uv);
      mesh->uv2 = std::move(pm.uv2);
      mesh->colors = std::move(pm.colors);
      // Sub-mesh s is drawn with the node's material slot s, so the order must be kept. Tangents
      // and bounds are worked out afterwards, as they need the finished geometry.
      for (size_t s = 0; s < pm.subMeshes.size(); ++s) mesh->SetTriangles(std::move(pm.subMeshes[s]), int(s));
      if (!mesh->uv.empty()) mesh->RecalculateTangents();
      mesh->RecalculateBounds();
      mesh->MarkChanged();
      model->meshes_.push_back(std::move(mesh));
    }
    model->nodes_.reserve(plain.nodes.size());
    for (ModelData::Node& n : plain.nodes) {
      Model::Node& node = model->nodes_.emplace_back();
      node.name = std::move(n.name);
      node.position = n.position;
      node.rotation = n.rotation;
      node.scale = n.scale;
      node.mesh = n.mesh;
      node.materials = std::move(n.materials);
      node.parent = n.parent;
      // The parent is already in nodes_ because parents come first in the list; a later parent
      // would index past the end here.
      if (n.parent >= 0) model->nodes_[size_t(n.parent)].children.push_back(int(model->nodes_.size()) - 1);
    }
    Model::Node& root = model->nodes_[0];
    // Scaling the root is enough, since its children inherit it. At 0.01 a root at x = 3 moves to
    // 0.03 and shrinks to a hundredth, while the children's local values stay as they were.
    root.position = root.position * scale, root.scale = root.scale * scale;
    return model;
  }
};

namespace {

// Every refusal in one line: a library's reasons and the names a file gives its parts may hold
// line breaks.
template <class Work>
auto InOneLine(Work work) {
  try {
    return work();
  } catch (const AssetError& e) {
    throw AssetError(OneLine(e.what()));
  }
}

// Turns an std::invalid_argument raised while building into an AssetError that names the model, so
// callers have one kind of error to handle.
std::shared_ptr<Model> BuildChecked(Plain& plain, const std::string& label, const std::string& dir, float scale) {
  try {
    return ModelBuilder::Build(plain, label, dir, scale);
  } catch (const std::invalid_argument& e) {
    throw AssetError(label + ": " + e.what());
  }
}

// Set up at first use: a non-empty environment variable wins over the folder compiled in. Later
// changes to the environment have no effect, but SetConvertedFolder writes through the returned
// reference.
std::string& ConvertedFolderSetting() {
  static std::string folder = [] {
    if (const char* d = std::getenv("TILTWAY_MODEL_FILES_DIR"); d && *d) return std::string(d);
    return std::string(TILTWAY_MODEL_FILES_DIR);
  }();
  return folder;
}

#if TILTWAY_WITH_ASSIMP

// Test hooks: what the reading process does in place of its work, and how long it is given.
Model::ReaderFault readerFault = Model::ReaderFault::None;
// Zero or less leaves the time to be worked out from the file size.
double readerSeconds = 0;

// assimp runs in a process of its own: a file that crashes or hangs it inside the library costs
// only that process. Ours reads back the converted model, or the reason it was refused.
Plain ReadApart(const std::function<const aiScene*(Assimp::Importer&)>& read, size_t fileBytes, const std::string& label) {
  const Model::ReaderFault fault = readerFault;
  const double seconds = readerSeconds > 0 ? readerSeconds : kReadSeconds + double(fileBytes) / double(1 << 20);
  Plain plain;
  try {
    std::unique_ptr<ChildResult> started = StartChildWork(
        [&](ChildWriter& out) {
          switch (fault) {
            case Model::ReaderFault::None: break;
            case Model::ReaderFault::Crash: raise(SIGSEGV); break;
            case Model::ReaderFault::Hang:
              for (;;) pause();
            case Model::ReaderFault::Lie:
              // No materials, and a first mesh without a name claiming 2^32 - 1 vertices.
              out.Put(kModelRecord);
              for (uint32_t word : {0u, 1u, 0u, ~0u}) out.Put(word);
              return;
          }
          Assimp::Importer importer;
          Configure(importer);
          Plain converted;
          try {
            // The conversion is finished before the first byte is sent, so a refusal goes out as a
            // record of its own and not in the middle of half a model.
            Convert(read(importer), importer, converted);
          } catch (const Refusal& r) {
            std::string why = r.why;
            out.Put(kRefusalRecord);
            Writing(out).Text(why);
            out.Close();
            return;
          }
          out.Put(kModelRecord);
          Writing w(out);
          Transfer(w, converted);
          out.Close();
        },
        seconds, kMaxConvertedBytes + ModelData::kMaxText + 16, kReadMemoryBytes + 16 * fileBytes);
    ChildResult& child = *started;
    const auto record = child.Get<uint8_t>();
    if (record == kRefusalRecord) {
      std::string why;
      Reading(child, label).Text(why);
      child.Finish();
      throw AssetError(label + ": " + why);
    }
    if (record != kModelRecord) throw AssetError(label + ": the process reading it sent something that is not a model");
    Reading in(child, label);
    Transfer(in, plain);
    child.Finish();
  } catch (const ChildFailure& e) {
    // Callers see a failed reading process as an AssetError about this model, like a file refused
    // for its contents.
    throw AssetError(label + ": not a model that can be read (" + e.what() + ")");
  }
  return plain;
}

#endif

}  // namespace

// The settings stay in force for later reads until they are set again; a build without assimp
// ignores them.
void Model::SetReaderFaultForTesting([[maybe_unused]] ReaderFault fault, [[maybe_unused]] double seconds) {
#if TILTWAY_WITH_ASSIMP
  readerFault = fault;
  readerSeconds = seconds;
#endif
}

// The macro serves as a value here and in #if above, so it has to be defined as 0 or 1 in every
// build.
bool Model::ReadsSources() { return TILTWAY_WITH_ASSIMP; }

ModelData Model::ReadData(const std::string& path) {
  std::error_code ec;
  if (!std::filesystem::is_regular_file(path, ec)) throw AssetError(path + ": no such file");
  // Checked before the import starts; the same size also sets the time and memory the reading
  // process is given.
  auto size = std::filesystem::file_size(path, ec);
  if (ec || size > kMaxFileBytes) throw AssetError(path + ": larger than the " + std::to_string(kMaxFileBytes) + " bytes allowed");
#if TILTWAY_WITH_ASSIMP
  return InOneLine([&] {
    return ReadApart([&](Assimp::Importer& importer) { return importer.ReadFile(path, ImportSteps()); }, size, path);
  });
#else
  throw AssetError(path + ": this build reads no model sources, only their model files");
#endif
}

std::shared_ptr<Model> Model::Read(const std::string& path, float scale) {
  if (!ReadsSources()) return ReadConverted(path, scale);
  return InOneLine([&] {
    Plain plain = ReadData(path);
    // The model's own folder is passed along as the place to look for textures it names but does
    // not embed.
    return BuildChecked(plain, path, std::filesystem::path(path).parent_path().string(), scale);
  });
}

std::shared_ptr<Model> Model::Decode([[maybe_unused]] const uint8_t* bytes, size_t size, [[maybe_unused]] const std::string& hint,
                                     const std::string& label) {
  if (size == 0) throw AssetError(label + ": empty file");
  if (size > kMaxFileBytes) throw AssetError(label + ": too large");
#if TILTWAY_WITH_ASSIMP
  return InOneLine([&] {
    Plain plain = ReadApart(
        [&](Assimp::Importer& importer) { return importer.ReadFileFromMemory(bytes, size, ImportSteps(), hint.c_str()); }, size,
        label);
    return BuildChecked(plain, label, "", 1);
  });
#else
  throw AssetError(label + ": this build reads no model sources, only their model files");
#endif
}

void Model::SetConvertedFolder(const std::string& dir) { ConvertedFolderSetting() = dir; }

const std::string& Model::ConvertedFolder() { return ConvertedFolderSetting(); }

// Maps a source to its converted file by its place in an asset folder: models/tree.glb there
// becomes models/tree.glb plus the model file extension in the converted folder. Keeping .glb in
// the name gives tree.glb and tree.obj separate files. The result is empty when the source lies in
// no asset folder.
std::string Model::ConvertedPath(const std::string& source) {
  namespace fs = std::filesystem;
  std::error_code ec;
  // The weak form also accepts a path that does not exist, which is needed because the source may
  // be absent.
  const fs::path file = fs::weakly_canonical(source, ec);
  if (ec) return {};
  const std::vector<std::string>& folders = Assets::folders();
  // Searched from the back, so a folder later in the list takes precedence.
  for (auto folder = folders.rbegin(); folder != folders.rend(); ++folder) {
    const fs::path root = fs::weakly_canonical(*folder, ec);
    if (ec) continue;
    const fs::path rel = file.lexically_relative(root);
    // An empty result means there is no relative path, and a leading ".." means the file lies
    // outside this folder.
    if (rel.empty() || *rel.begin() == "..") continue;
    return (fs::path(ConvertedFolder()) / rel).string() + ModelFile::kExtension;
  }
  return {};
}

// Returns the path of the source, not of the converted file, and the source itself need not exist.
// Folders are the outer loop, so an .fbx in a later folder wins over a .glb in an earlier one.
std::string Model::ConvertedByName(const std::string& name) {
  // A leading slash would make the joined path ignore the asset folder, and any name containing
  // ".." is turned down, even inside a word.
  if (name.empty() || name.find("..") != std::string::npos || name.front() == '/') return {};
  std::error_code ec;
  const std::vector<std::string>& folders = Assets::folders();
  for (auto folder = folders.rbegin(); folder != folders.rend(); ++folder)
    for (const char* ext : {".glb", ".gltf", ".obj", ".fbx"}) {
      const std::string source = (std::filesystem::path(*folder) / "models" / (name + ext)).string();
      if (std::filesystem::is_regular_file(ConvertedPath(source), ec)) return source;
    }
  return {};
}

std::shared_ptr<Model> Model::ReadConverted(const std::string& source, float scale) {
  const std::string converted = ConvertedPath(source);
  if (converted.empty())
    throw AssetError(source + ": this build reads no model sources, and the file lies in no asset folder to have a model file");
  std::error_code ec;
  if (!std::filesystem::is_regular_file(converted, ec))
    throw AssetError(OneLine(source + ": this build reads no model sources, and its model file " + converted + " is not there"));
  uint64_t made = 0;
  Plain plain = ModelFile::Read(converted, &made);
  // A model file stands for the source it was made from: with that source beside it, another
  // file of the same name is not taken for it.
  if (std::filesystem::is_regular_file(source, ec)) {
    const std::vector<uint8_t> bytes = ReadAssetFile(source, kMaxFileBytes);
    if (ModelFile::Hash(bytes.data(), bytes.size()) != made)
      throw AssetError(OneLine(converted + ": made from another file than " + source + "; convert it again"));
  }
  // Errors name the converted file, but textures are looked for in the folder of the source, even
  // when the source itself is gone.
  return FromData(std::move(plain), converted, std::filesystem::path(source).parent_path().string(), scale);
}

// The data is taken by value because building moves its contents out.
std::shared_ptr<Model> Model::FromData(ModelData data, const std::string& label, const std::string& dir, float scale) {
  return InOneLine([&] { return BuildChecked(data, label, dir, scale); });
}

std::shared_ptr<Model> Model::ReadEntry(const nlohmann::json& entry) {
  RecipeReader r(entry);
  const nlohmann::json& file = r.Field("file");
  if (!file.is_string()) throw AssetError("'file' should be the path of a model");
  // Zero and negative scales are out of range; they would flatten the model or turn it inside out.
  float scale = r.Number("scale", 1, 1e-6f, 1e6f);
  r.Finish();
  return Read(file.get<std::string>(), scale);
}

// Counts what is drawn, not what is stored: a mesh of 100 vertices used by three nodes adds 300.
int Model::vertexCount() const {
  int n = 0;
  for (const Node& node : nodes_)
    if (node.mesh >= 0) n += meshes_[size_t(node.mesh)]->vertexCount();
  return n;
}

int Model::triangleCount() const {
  int n = 0;
  for (const Node& node : nodes_)
    if (node.mesh >= 0) n += int(meshes_[size_t(node.mesh)]->triangles().size() / 3);
  return n;
}

// Creates one game object for each node and returns the root's, or null for a model without nodes.
// Meshes and materials are shared with the model, so changing one shows in every instance.
GameObject* Model::Instantiate(Transform* parent, bool colliders) const {
  std::vector<GameObject*> made(nodes_.size(), nullptr);
  // Parents come before their children in nodes_.
  for (size_t i = 0; i < nodes_.size(); ++i) {
    const Node& n = nodes_[i];
    GameObject* go = GameObject::Create(n.name);
    made[i] = go;
    Transform* t = go->transform();
    // The root goes under the given parent, or stays without one if that is null. The local
    // transform is set after attaching, so it counts from the new parent.
    Transform* up = n.parent >= 0 ? made[size_t(n.parent)]->transform() : parent;
    if (up) t->SetParent(up, false);
    t->setLocalPosition(n.position);
    t->setLocalRotation(n.rotation);
    t->setLocalScale(n.scale);
    if (n.mesh < 0) continue;
    const std::shared_ptr<Mesh>& mesh = meshes_[size_t(n.mesh)];
    go->AddComponent<MeshFilter>()->mesh = mesh;
    auto* r = go->AddComponent<MeshRenderer>();
    std::vector<std::shared_ptr<Material>> slots;
    // Slots follow the order of the sub-meshes, as Converter laid them out.
    for (int m : n.materials) slots.push_back(materials_[size_t(m)]);
    r->setSharedMaterials(std::move(slots));
    if (colliders) go->AddComponent<MeshCollider>()->SetMesh(mesh->vertices, mesh->triangles());
  }
  return made.empty() ? nullptr : made[0];
}

}  // namespace engine
