// The window's side of the tools' overlay: Dear ImGui's SDL and OpenGL 3 backends, and the
// window's events as the tools read them.
#include <SDL2/SDL.h>
#include <backends/imgui_impl_opengl3.h>
#include <backends/imgui_impl_sdl.h>
#include <imgui.h>

#include "engine/platform/window.h"

namespace engine {

// Sets up the SDL backend first and the OpenGL one second. If the second fails, the first is shut
// down again, so false leaves neither of them running. An ImGui context must exist before this is
// called.
bool Window::StartOverlay() {
  if (ImGui_ImplSDL2_InitForOpenGL(window_, context_)) {
#ifdef __EMSCRIPTEN__
    const char* version = "#version 300 es";  // WebGL 2
#else
    const char* version = "#version 330 core";
#endif
    if (ImGui_ImplOpenGL3_Init(version)) return true;
    ImGui_ImplSDL2_Shutdown();
  }
  return false;
}

void Window::StopOverlay(bool contextLive) {
  // The OpenGL backend's shutdown deletes GL objects, which takes a live context; with the context
  // gone it is skipped and just the SDL side is closed.
  if (contextLive) ImGui_ImplOpenGL3_Shutdown();
  ImGui_ImplSDL2_Shutdown();
}

// Belongs before ImGui::NewFrame, which uses the display size and input the SDL backend sets here.
void Window::NewOverlayFrame() {
  ImGui_ImplOpenGL3_NewFrame();
  ImGui_ImplSDL2_NewFrame();
}

// Draw data exists once ImGui::Render has run for the frame.
void Window::DrawOverlay() { ImGui_ImplOpenGL3_RenderDrawData(ImGui::GetDrawData()); }

void Window::FeedOverlay(const OverlayEvent& event) {
  if (event.native) ImGui_ImplSDL2_ProcessEvent(static_cast<const SDL_Event*>(event.native));
}

// The result borrows `e` through `native`, so it must not outlive the event. Types without a case
// keep OverlayEvent's default kind but still carry `native`.
OverlayEvent Window::OverlayEventOf(const SDL_Event& e) {
  using Kind = OverlayEvent::Kind;
  OverlayEvent o;
  o.native = &e;
  auto toolKey = [](SDL_Keycode k) {
    return k == SDLK_F1 ? 1 : k == SDLK_F2 ? 2 : k == SDLK_F3 ? 3 : 0;
  };
  switch (e.type) {
    case SDL_KEYDOWN:
    case SDL_KEYUP:
      o.kind = e.type == SDL_KEYDOWN ? Kind::KeyDown : Kind::KeyUp;
      o.toolKey = toolKey(e.key.keysym.sym);
      o.repeat = e.key.repeat != 0;
      break;
    case SDL_TEXTINPUT:
      o.kind = Kind::Text;
      break;
    case SDL_MOUSEMOTION:
      o.kind = Kind::PointerMove;
      o.x = static_cast<float>(e.motion.x);
      o.y = static_cast<float>(e.motion.y);
      break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
      o.kind = Kind::PointerButton;
      o.x = static_cast<float>(e.button.x);
      o.y = static_cast<float>(e.button.y);
      break;
    case SDL_MOUSEWHEEL:
    case SDL_FINGERDOWN:
    case SDL_FINGERUP:
    case SDL_FINGERMOTION:
      o.kind = Kind::PointerOther;
      break;
    case SDL_WINDOWEVENT:
      if (e.window.event == SDL_WINDOWEVENT_LEAVE) o.kind = Kind::PointerLeft;
      break;
    default:
      break;
  }
  return o;
}

}  // namespace engine
