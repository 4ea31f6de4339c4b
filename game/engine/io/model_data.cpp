/*
 * Checks a finished ModelData before others index into it, throwing AssetError at the first fault
 * found. Materials and meshes are checked on their own first, then the nodes, whose indices point
 * into both lists and at earlier nodes.
 */
#include "engine/io/model_data.h"

#include <cmath>

#include "engine/io/assets.h"

namespace engine {

namespace {

bool Finite(const Vector3& v) {
  return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

bool Finite(const Quaternion& q) {
  return std::isfinite(q.x) && std::isfinite(q.y) && std::isfinite(q.z) && std::isfinite(q.w);
}

bool Finite(const Color& c) {
  return std::isfinite(c.r) && std::isfinite(c.g) && std::isfinite(c.b) && std::isfinite(c.a);
}

bool AllFinite(const std::vector<Vector3>& vs) {
  for (const Vector3& v : vs)
    if (!Finite(v)) return false;
  return true;
}

}  // namespace

void CheckModelData(const ModelData& model, const std::string& label) {
  auto fail = [&](const std::string& what) { throw AssetError(label + ": " + what); };
  for (const ModelData::Material& m : model.materials) {
    if (!Finite(m.color) || !std::isfinite(m.gloss))
      fail("material " + m.name + " has a colour that is not a number");
    if (m.texture > ModelData::Material::kTexels)
      fail("material " + m.name + " has a texture of no known kind");
    // Widening before the multiplication matters: in 32 bits a 65536 by 65536 texture would wrap
    // to 0 bytes and match an empty array.
    if (m.texture == ModelData::Material::kTexels &&
        m.bytes.size() != size_t(m.width) * m.height * 4)
      fail("texture " + m.textureName + " of a size no texture has");
  }
  for (const ModelData::Mesh& pm : model.meshes) {
    const size_t n = pm.vertices.size();
    // Normals are required for every vertex, while uv, uv2 and colors may also be empty.
    if (pm.normals.size() != n || (!pm.uv.empty() && pm.uv.size() != n) ||
        (!pm.uv2.empty() && pm.uv2.size() != n) || (!pm.colors.empty() && pm.colors.size() != n))
      fail("mesh " + pm.name + " has streams of different lengths");
    if (!AllFinite(pm.vertices)) fail("mesh " + pm.name + " has a position that is not a number");
    if (!AllFinite(pm.normals)) fail("mesh " + pm.name + " has a normal that is not a number");
    if (pm.subMeshes.empty()) fail("mesh " + pm.name + " has no sub-meshes");
    for (const std::vector<int>& indices : pm.subMeshes) {
      if (indices.size() % 3 != 0)
        fail("mesh " + pm.name + " has a sub-mesh that is not whole triangles");
      // The sign is tested first, since a negative index cast to size_t would turn into a huge
      // number.
      for (int i : indices)
        if (i < 0 || size_t(i) >= n)
          fail("mesh " + pm.name + " has a triangle naming a vertex it does not have");
    }
  }
  if (model.nodes.empty()) fail("holds no node tree");
  const int meshes = int(model.meshes.size()), materials = int(model.materials.size());
  for (size_t i = 0; i < model.nodes.size(); ++i) {
    const ModelData::Node& node = model.nodes[i];
    // Node 0 must be the root and every other node must name an earlier one: node 3 may have
    // parent 0, 1 or 2, but not 3 or -1. That rules out cycles and second roots, and lets one
    // forward pass meet parents before their children.
    if ((i == 0) != (node.parent < 0) || node.parent >= int(i)) fail("its node tree is broken");
    if (!Finite(node.position) || !Finite(node.rotation) || !Finite(node.scale))
      fail("node " + node.name + " has a transform that is not a number");
    if (node.mesh < -1 || node.mesh >= meshes) fail("a node names a mesh the model does not have");
    // Relies on the range check just above, as node.mesh indexes the mesh list here. A node
    // without a mesh (-1) skips this test, but its materials are still range-checked below.
    if (node.mesh >= 0 && node.materials.size() != model.meshes[size_t(node.mesh)].subMeshes.size())
      fail("a part has not one material per sub-mesh");
    for (int m : node.materials)
      if (m < 0 || m >= materials) fail("a part names a material the model does not have");
  }
}

}  // namespace engine
