#pragma once
// ScreenImage: a picture drawn flat over every camera. It sits at its transform's x and y as a
// fraction of the screen, moved and sized by pixelInset; a higher z draws on top.
#include <memory>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/engine_context.h"
#include "engine/math/color.h"
#include "engine/math/rect.h"
#include "engine/math/vector3.h"
#include "engine/render/texture2d.h"

namespace engine {

class ScreenImage : public Behaviour {
  ENGINE_TYPE(ScreenImage, Behaviour)
 public:
  static void Describe(TypeInfo<ScreenImage>& t);
  std::shared_ptr<Texture2D> texture;
  Color color = Color::white();
  Rect pixelInset{0, 0, 64, 64};

  // Pixels from the bottom-left corner of the screen.
  Rect GetScreenRect() const;
  bool HitTest(const Vector3& screenPoint) const;

  // The images that are active and enabled, in no particular order.
  static const std::vector<ScreenImage*>& all() { return EngineContext::Peek<ComponentList<ScreenImage>>().items; }

 protected:
  void OnComponentEnable() override;
  void OnComponentDisable() override;
};

}  // namespace engine
