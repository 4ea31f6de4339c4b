#include "engine/scene/model.h"

#include <cmath>
#include <filesystem>
#include <map>
#include <set>

#include <assimp/Importer.hpp>
#include <assimp/postprocess.h>
#include <assimp/scene.h>
#include <nlohmann/json.hpp>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/transform.h"
#include "engine/physics/mesh_collider.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/shader.h"
#include "engine/scene/assets.h"
#include "engine/scene/file_textures.h"
#include "engine/scene/recipe_reader.h"

namespace engine {

unsigned Model::ImportSteps() {
  return aiProcess_Triangulate | aiProcess_JoinIdenticalVertices | aiProcess_GenSmoothNormals | aiProcess_SortByPType |
         aiProcess_ValidateDataStructure;
}

namespace {

Vector3 Mirror(const aiVector3D& v) { return Vector3{-v.x, v.y, v.z}; }

bool Finite(const aiVector3D& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

void Configure(Assimp::Importer& importer) {
  // Points and lines are no surface of ours: they go, and a file of nothing else holds no meshes.
  importer.SetPropertyInteger(AI_CONFIG_PP_SBP_REMOVE, aiPrimitiveType_POINT | aiPrimitiveType_LINE);
}

}  // namespace

struct ModelBuilder {
  const aiScene& scene;
  std::string label;  // the file, in errors
  std::string dir;    // where textures it names are looked for; empty: none are read
  Model& model;
  std::map<std::vector<unsigned>, int> meshOf;  // a node's mesh list -> our mesh
  long long vertices = 0;

  [[noreturn]] void Fail(const std::string& what) const { throw AssetError(label + ": " + what); }

  std::shared_ptr<Texture2D> Texture(const aiMaterial& m) {
    aiString file;
    if (m.GetTexture(aiTextureType_BASE_COLOR, 0, &file) != AI_SUCCESS &&
        m.GetTexture(aiTextureType_DIFFUSE, 0, &file) != AI_SUCCESS)
      return nullptr;
    const std::string name = file.C_Str();
    if (const aiTexture* t = scene.GetEmbeddedTexture(file.C_Str())) {
      const std::string what = label + ": texture " + name;
      if (t->mHeight == 0) return DecodeTexture(reinterpret_cast<const uint8_t*>(t->pcData), t->mWidth, what);
      if (t->mWidth < 1 || t->mWidth > unsigned(Texture2D::kMaxSize) || t->mHeight > unsigned(Texture2D::kMaxSize))
        Fail("texture " + name + " of a size no texture has");
      auto tex = std::make_shared<Texture2D>(int(t->mWidth), int(t->mHeight));
      std::vector<Color32> px(size_t(t->mWidth) * t->mHeight);
      for (unsigned y = 0; y < t->mHeight; ++y)
        for (unsigned x = 0; x < t->mWidth; ++x) {
          const aiTexel& c = t->pcData[size_t(t->mHeight - 1 - y) * t->mWidth + x];
          px[size_t(y) * t->mWidth + x] = Color32{c.r, c.g, c.b, c.a};
        }
      tex->SetPixels32(std::move(px));
      tex->Apply();
      return tex;
    }
    if (dir.empty() || name.empty()) return nullptr;
    std::filesystem::path path = std::filesystem::path(dir) / std::filesystem::path(name).relative_path();
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec)) {
      // A picture left behind when the model was copied: the model still shows, untextured.
      Log::Warning(label + ": texture " + name + " not found; drawn without it");
      return nullptr;
    }
    return ReadTextureFile(path.string());
  }

  void Materials() {
    auto lit = Shader::Find("lit");
    if (!lit) Fail("the lit shader is missing from the asset folder");
    for (unsigned i = 0; i < scene.mNumMaterials; ++i) {
      const aiMaterial& m = *scene.mMaterials[i];
      auto mat = std::make_shared<Material>(lit);
      aiColor4D c(1, 1, 1, 1);
      if (m.Get(AI_MATKEY_BASE_COLOR, c) != AI_SUCCESS) m.Get(AI_MATKEY_COLOR_DIFFUSE, c);
      float opacity = 1;
      if (m.Get(AI_MATKEY_OPACITY, opacity) == AI_SUCCESS) c.a *= opacity;
      auto unit = [](float v) { return std::isfinite(v) ? std::clamp(v, 0.0f, 1.0f) : 1.0f; };
      mat->setColor(Color{unit(c.r), unit(c.g), unit(c.b), unit(c.a)});
      if (auto tex = Texture(m)) mat->setMainTexture(tex);
      // Our lit shader has a gloss, not a metal: smooth surfaces and metals get its highlight.
      float roughness = 1, metallic = 0;
      m.Get(AI_MATKEY_ROUGHNESS_FACTOR, roughness);
      m.Get(AI_MATKEY_METALLIC_FACTOR, metallic);
      roughness = unit(roughness), metallic = std::isfinite(metallic) ? std::clamp(metallic, 0.0f, 1.0f) : 0.0f;
      mat->SetFloat("_Gloss", 1 - roughness);
      if (roughness < 0.7f || metallic > 0.5f) mat->EnableKeyword("SPECULAR");
      aiString name;
      mat->name = m.Get(AI_MATKEY_NAME, name) == AI_SUCCESS ? name.C_Str() : "material";
      model.materials_.push_back(std::move(mat));
    }
  }

  // The meshes of one node as one mesh of a sub-mesh each.
  int MeshOf(const aiNode& node, std::vector<int>& materials) {
    std::vector<unsigned> list(node.mMeshes, node.mMeshes + node.mNumMeshes);
    for (unsigned i : list) {
      if (i >= scene.mNumMeshes) Fail("a node names mesh " + std::to_string(i) + " of " + std::to_string(scene.mNumMeshes));
      materials.push_back(int(std::min(scene.mMeshes[i]->mMaterialIndex, scene.mNumMaterials - 1)));
    }
    if (auto it = meshOf.find(list); it != meshOf.end()) return it->second;
    auto mesh = std::make_shared<Mesh>();
    mesh->name = node.mName.length ? node.mName.C_Str() : "mesh";
    bool hasUv = false, hasUv2 = false, hasColors = false;
    for (unsigned i : list) {
      hasUv = hasUv || scene.mMeshes[i]->HasTextureCoords(0);
      hasUv2 = hasUv2 || scene.mMeshes[i]->HasTextureCoords(1);
      hasColors = hasColors || scene.mMeshes[i]->HasVertexColors(0);
    }
    std::vector<std::vector<int>> subs;
    for (unsigned i : list) {
      const aiMesh& am = *scene.mMeshes[i];
      vertices += am.mNumVertices;
      if (vertices > Model::kMaxVertices) Fail("more than " + std::to_string(Model::kMaxVertices) + " vertices");
      const int base = mesh->vertexCount();
      for (unsigned v = 0; v < am.mNumVertices; ++v) {
        if (!Finite(am.mVertices[v])) Fail("mesh " + std::string(am.mName.C_Str()) + " has a position that is not a number");
        mesh->vertices.push_back(Mirror(am.mVertices[v]));
        aiVector3D n = am.mNormals && Finite(am.mNormals[v]) ? am.mNormals[v] : aiVector3D(0, 1, 0);
        mesh->normals.push_back(Mirror(n));
        if (hasUv) {
          aiVector3D t = am.HasTextureCoords(0) ? am.mTextureCoords[0][v] : aiVector3D();
          mesh->uv.push_back(Vector2{t.x, t.y});
        }
        if (hasUv2) {
          aiVector3D t = am.HasTextureCoords(1) ? am.mTextureCoords[1][v] : aiVector3D();
          mesh->uv2.push_back(Vector2{t.x, t.y});
        }
        if (hasColors) {
          aiColor4D k = am.HasVertexColors(0) ? am.mColors[0][v] : aiColor4D(1, 1, 1, 1);
          mesh->colors.push_back(Color{k.r, k.g, k.b, k.a});
        }
      }
      std::vector<int> indices;
      indices.reserve(size_t(am.mNumFaces) * 3);
      for (unsigned f = 0; f < am.mNumFaces; ++f) {
        const aiFace& face = am.mFaces[f];
        if (face.mNumIndices != 3) continue;
        for (int k : {0, 2, 1}) {
          if (face.mIndices[k] >= am.mNumVertices) Fail("a face names a vertex the mesh does not have");
          indices.push_back(base + int(face.mIndices[k]));
        }
      }
      subs.push_back(std::move(indices));
    }
    for (size_t s = 0; s < subs.size(); ++s) mesh->SetTriangles(std::move(subs[s]), int(s));
    if (hasUv) mesh->RecalculateTangents();
    mesh->RecalculateBounds();
    mesh->MarkChanged();
    model.meshes_.push_back(std::move(mesh));
    return meshOf[list] = int(model.meshes_.size()) - 1;
  }

  void Nodes(float scale) {
    // Walked with a stack of our own: a file may nest nodes as deep as it likes, or loop.
    std::set<const aiNode*> seen;
    std::vector<std::pair<const aiNode*, int>> todo{{scene.mRootNode, -1}};
    while (!todo.empty()) {
      auto [an, parent] = todo.back();
      todo.pop_back();
      if (!seen.insert(an).second) Fail("its node tree loops");
      if (int(model.nodes_.size()) >= Model::kMaxNodes) Fail("more than " + std::to_string(Model::kMaxNodes) + " nodes");
      Model::Node node;
      node.name = an->mName.length ? an->mName.C_Str() : "Node";
      aiVector3D s, p;
      aiQuaternion q;
      an->mTransformation.Decompose(s, q, p);
      if (!Finite(s) || !Finite(p) || !std::isfinite(q.w)) Fail("node " + node.name + " has a transform that is not a number");
      node.position = Mirror(p);
      node.rotation = Quaternion(q.x, -q.y, -q.z, q.w);
      node.scale = Vector3{s.x, s.y, s.z};
      if (parent < 0) node.position = node.position * scale, node.scale = node.scale * scale;
      if (an->mNumMeshes > 0) node.mesh = MeshOf(*an, node.materials);
      const int index = int(model.nodes_.size());
      node.parent = parent;
      model.nodes_.push_back(std::move(node));
      if (parent >= 0) model.nodes_[size_t(parent)].children.push_back(index);
      for (unsigned c = an->mNumChildren; c-- > 0;)
        if (an->mChildren[c]) todo.push_back({an->mChildren[c], index});
    }
    // Children were taken last first; put them back in the file's order.
    for (Model::Node& n : model.nodes_) std::sort(n.children.begin(), n.children.end());
  }
};

namespace {

std::shared_ptr<Model> Build(const aiScene* scene, Assimp::Importer& importer, const std::string& label,
                             const std::string& dir, float scale) {
  if (!scene) {
    std::string why = importer.GetErrorString();
    throw AssetError(label + ": not a model that can be read" + (why.empty() ? "" : " (" + why + ")"));
  }
  if (!scene->mRootNode) throw AssetError(label + ": holds no node tree");
  if (scene->mNumMeshes == 0) throw AssetError(label + ": holds no meshes");
  auto model = std::make_shared<Model>();
  ModelBuilder b{*scene, label, dir, *model, {}, 0};
  try {
    b.Materials();
    b.Nodes(scale);
  } catch (const std::invalid_argument& e) {
    throw AssetError(label + ": " + e.what());
  }
  return model;
}

}  // namespace

std::shared_ptr<Model> Model::Read(const std::string& path, float scale) {
  std::error_code ec;
  if (!std::filesystem::is_regular_file(path, ec)) throw AssetError(path + ": no such file");
  auto size = std::filesystem::file_size(path, ec);
  if (ec || size > kMaxFileBytes) throw AssetError(path + ": larger than the " + std::to_string(kMaxFileBytes) + " bytes allowed");
  Assimp::Importer importer;
  Configure(importer);
  const aiScene* scene = importer.ReadFile(path, ImportSteps());
  return Build(scene, importer, path, std::filesystem::path(path).parent_path().string(), scale);
}

std::shared_ptr<Model> Model::Decode(const uint8_t* bytes, size_t size, const std::string& hint, const std::string& label) {
  if (size == 0) throw AssetError(label + ": empty file");
  if (size > kMaxFileBytes) throw AssetError(label + ": too large");
  Assimp::Importer importer;
  Configure(importer);
  const aiScene* scene = importer.ReadFileFromMemory(bytes, size, ImportSteps(), hint.c_str());
  return Build(scene, importer, label, "", 1);
}

std::shared_ptr<Model> Model::ReadEntry(const nlohmann::json& entry) {
  RecipeReader r(entry);
  const nlohmann::json& file = r.Field("file");
  if (!file.is_string()) throw AssetError("'file' should be the path of a model");
  float scale = r.Number("scale", 1, 1e-6f, 1e6f);
  r.Finish();
  return Read(file.get<std::string>(), scale);
}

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

GameObject* Model::Instantiate(Transform* parent, bool colliders) const {
  std::vector<GameObject*> made(nodes_.size(), nullptr);
  // Parents come before their children in nodes_.
  for (size_t i = 0; i < nodes_.size(); ++i) {
    const Node& n = nodes_[i];
    GameObject* go = GameObject::Create(n.name);
    made[i] = go;
    Transform* t = go->transform();
    Transform* up = n.parent >= 0 ? made[size_t(n.parent)]->transform() : parent;
    if (up) t->SetParent(up, false);
    t->setLocalPosition(n.position);
    t->setLocalRotation(n.rotation);
    t->setLocalScale(n.scale);
    if (n.mesh < 0) continue;
    const std::shared_ptr<Mesh>& mesh = meshes_[size_t(n.mesh)];
    go->AddComponent<MeshFilter>()->mesh = mesh;
    auto* r = go->AddComponent<MeshRenderer>();
    for (int m : n.materials) r->materials.push_back(materials_[size_t(m)]);
    if (colliders) go->AddComponent<MeshCollider>()->SetMesh(mesh->vertices, mesh->triangles());
  }
  return made.empty() ? nullptr : made[0];
}

}  // namespace engine
