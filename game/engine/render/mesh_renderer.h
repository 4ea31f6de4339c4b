#pragma once
// MeshFilter holds the mesh of an object; MeshRenderer draws it with one material per sub-mesh.
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/engine_context.h"
#include "engine/render/material.h"
#include "engine/render/mesh.h"
#include "engine/render/renderer_component.h"

namespace engine {

class ScriptComponent;

class MeshFilter : public Component {
  ENGINE_TYPE(MeshFilter, Component)
 public:
  static void Describe(TypeInfo<MeshFilter>& t);
  std::shared_ptr<Mesh> mesh;
  // The mesh as other objects share it; setting `mesh` replaces it for this object only.
  Mesh* sharedMesh() const { return mesh.get(); }
};

class MeshRenderer : public Renderer {
  ENGINE_TYPE(MeshRenderer, Renderer)
 public:
  static void Describe(TypeInfo<MeshRenderer>& t);

  // The world box around the mesh as drawn (empty at the object without a mesh).
  Bounds bounds() override;
  bool isVisible() const { return visible_; }  // drawn by some camera last frame

  static const std::vector<MeshRenderer*>& all() { return EngineContext::Peek<ComponentList<MeshRenderer>>().items; }

 protected:
  void OnComponentEnable() override;
  void OnComponentDisable() override;

 private:
  friend class RenderModule;
  const std::vector<ScriptComponent*>& Scripts();  // the object's scripts, for OnWillRenderObject
  MeshFilter* filter_ = nullptr;
  size_t slot_ = 0;
  bool visible_ = false;
  float cullRadius_ = 0;  // the radius of the bounding sphere, found by the last culling
  uint32_t seenComponents_ = ~0u;  // the object's components version the lists were made at
  std::vector<ScriptComponent*> scripts_;
  static ComponentList<MeshRenderer>& list() { return EngineContext::Current<ComponentList<MeshRenderer>>(); }
};

}  // namespace engine
