/*
 * Keeps the enabled images in a list of the current engine context, and turns an image's transform
 * and inset into the pixel rectangle that hit tests use too.
 */
#include "engine/render/screen_image.h"

#include "engine/core/transform.h"
#include "engine/input/screen.h"

namespace engine {

ENGINE_REGISTER_TYPE(ScreenImage)

void ScreenImage::Describe(TypeInfo<ScreenImage>& t) {
  t.summary("A picture drawn flat over every camera.");
  t.field("texture", &ScreenImage::texture).doc("the picture; null draws a white one tinted by color")
      .field("color", &ScreenImage::color).doc("tint the picture is drawn with; white leaves it as it is")
      .field("pixelInset", &ScreenImage::pixelInset).doc("x, y, width, height in pixels, from the object's x and y as screen fractions");
}

void ScreenImage::OnComponentEnable() { EngineContext::Current<ComponentList<ScreenImage>>().items.push_back(this); }
void ScreenImage::OnComponentDisable() { std::erase(EngineContext::Current<ComponentList<ScreenImage>>().items, this); }

// On a screen 800 wide, x 0.5 with an inset x of -32 puts the left edge at 0.5 * 800 - 32 = 368.
// Only the position scales with the screen; the size stays in pixels.
Rect ScreenImage::GetScreenRect() const {
  Vector3 p = transform()->position();
  return Rect(p.x * Screen::width() + pixelInset.x, p.y * Screen::height() + pixelInset.y, pixelInset.width,
              pixelInset.height);
}

bool ScreenImage::HitTest(const Vector3& screenPoint) const {
  return isActiveAndEnabled() && GetScreenRect().Contains(Vector2(screenPoint.x, screenPoint.y));
}

}  // namespace engine
