#pragma once
// The immediate-mode GUI. Scripts describe their controls in OnGui, which the GUI module calls
// once per pass: a layout pass, one pass per pointer or key event of the frame, and a repaint
// pass. Controls answer in the pass that concerns them and draw in the repaint pass. Rects are
// pixels from the top-left corner of the screen, inside the current group.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/engine_context.h"
#include "engine/gui/gui_draw.h"
#include "engine/gui/gui_skin.h"
#include "engine/math/color.h"
#include "engine/math/rect.h"
#include "engine/math/vector2.h"

namespace engine {

class Component;
class Texture;

enum class GuiEventType { Layout, MouseDown, MouseDrag, MouseUp, KeyDown, Repaint, Used };

// The event of the pass being run.
struct GuiEvent {
  GuiEventType type = GuiEventType::Layout;
  Vector2 mousePosition;  // GUI coordinates, inside the current group
  int keyCode = 0;
  void Use() { type = GuiEventType::Used; }
  static GuiEvent& current();
};

// Something a control can show as its picture: a texture of the renderer, named for the trace.
struct GuiImage {
  const void* handle = nullptr;  // what the painter draws (null: nothing)
  std::string name;
  int width = 0, height = 0;     // pixels, for labels that keep the picture's proportions
};

// What the GUI takes from a texture.
template <class T>
concept PaintableTexture = requires(const T& t) {
  t.name;
  t.width();
  t.height();
};

class GUI {
 public:
  // The current engine's, reset before every OnGui call.
  static std::shared_ptr<GuiSkin>& skin() { return values().skin; }  // null: the default skin
  static Color& color() { return values().color; }                    // tints everything drawn
  static int& depth() { return values().depth; }                      // lower values draw over higher ones
  static bool& enabled() { return values().enabled; }                 // disabled controls draw but do not respond

  static void Box(const Rect& r, std::string_view text = {});
  static void Label(const Rect& r, std::string_view text);
  static void Label(const Rect& r, const GuiImage& image);
  // Text in a style of the caller's choice, such as the button style without its background.
  static void Label(const Rect& r, std::string_view text, const GuiStyle& style);
  static bool Button(const Rect& r, std::string_view text);
  static bool RepeatButton(const Rect& r, std::string_view text);
  static void DrawTexture(const Rect& r, const GuiImage& image);
  // Any texture of the renderer's (Texture2D, RenderTexture); the GUI keeps only its name, size
  // and the pointer the painter draws.
  template <PaintableTexture T>
  static void Label(const Rect& r, const T* texture) {
    Label(r, ImageOf(texture));
  }
  template <PaintableTexture T>
  static void DrawTexture(const Rect& r, const T* texture) {
    DrawTexture(r, ImageOf(texture));
  }
  template <PaintableTexture T>
  static GuiImage ImageOf(const T* texture) {
    if (!texture) return {};
    return GuiImage{static_cast<const Texture*>(texture), texture->name, texture->width(), texture->height()};
  }
  // Groups move the origin to the group's corner and clip input and drawing to its rect.
  static void BeginGroup(const Rect& r);
  static void EndGroup();

  // ---- the GUI module's side ----
  struct Pass {
    GuiEvent event;
    bool pointerHeld = false;  // the pointer is down during this pass
    Vector2 pointer;           // absolute pointer position for hover and repeat
  };
  static void BeginPass(const Pass& pass);
  static void BeginCall(const Component* owner);  // resets the per-call state
  static void EndCall();
  static void EndPass();
  // The pressed control, 0 when none.
  static uint64_t hotControl();
  static void ResetState();  // forget the pressed control (scene changes, tests)
  static std::vector<GuiDrawCommand>& drawList();
  static bool recording();   // repaint pass: records and draw commands are produced
  // Draws the current engine's repaint passes (null: nothing is drawn).
  static GuiPainter*& painter() { return values().painter; }

 private:
  struct Values {
    std::shared_ptr<GuiSkin> skin;
    Color color = Color::white();
    int depth = 0;
    bool enabled = true;
    GuiPainter* painter = nullptr;
  };
  static Values& values() { return EngineContext::Current<Values>(); }
};

}  // namespace engine
