#pragma once
// Drawing helpers for image effects: quads drawn with GL's immediate mode into a render target
// through every pass of a material. As a component it does nothing but say so.
#include "engine/core/script_component.h"
#include "engine/render/material.h"
#include "engine/render/render_texture.h"

namespace engine {
class Camera;
}

namespace game {

class ScreenEffectHelpers : public engine::ScriptComponent {
  ENGINE_TYPE(ScreenEffectHelpers, engine::ScriptComponent)
 public:
  static void Describe(engine::TypeInfo<ScreenEffectHelpers>& t);
  void OnRenderImage(engine::RenderTexture* source, engine::RenderTexture* destination) override;

  // A plane facing the camera at `distance`, filling its view, drawn with the camera's projection.
  static void DrawCameraAlignedPlane(float distance, engine::Texture* source, engine::RenderTexture* destination,
                                     engine::Material* material, const engine::Camera& camera);
  // Four quads one texel wide along the edges of the target.
  static void DrawBorder(engine::RenderTexture* destination, engine::Material* material);
  // One quad from (x1, y1) to (x2, y2) of the 0..1 square of the target.
  static void DrawQuad(float x1, float x2, float y1, float y2, engine::Texture* source,
                       engine::RenderTexture* destination, engine::Material* material);
};

}  // namespace game
