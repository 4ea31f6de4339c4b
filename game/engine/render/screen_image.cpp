#include "engine/render/screen_image.h"

#include "engine/core/transform.h"
#include "engine/input/screen.h"

namespace engine {

ENGINE_REGISTER_TYPE(ScreenImage)

void ScreenImage::Describe(TypeInfo<ScreenImage>& t) {
  t.field("texture", &ScreenImage::texture).field("color", &ScreenImage::color).field("pixelInset", &ScreenImage::pixelInset);
}

void ScreenImage::OnComponentEnable() { EngineContext::Current<ComponentList<ScreenImage>>().items.push_back(this); }
void ScreenImage::OnComponentDisable() { std::erase(EngineContext::Current<ComponentList<ScreenImage>>().items, this); }

Rect ScreenImage::GetScreenRect() const {
  Vector3 p = transform()->position();
  return Rect(p.x * Screen::width() + pixelInset.x, p.y * Screen::height() + pixelInset.y, pixelInset.width,
              pixelInset.height);
}

bool ScreenImage::HitTest(const Vector3& screenPoint) const {
  return isActiveAndEnabled() && GetScreenRect().Contains(Vector2(screenPoint.x, screenPoint.y));
}

}  // namespace engine
