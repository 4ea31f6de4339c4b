#include "engine/platform/web/web_platform.h"

#include <cmath>

#include <emscripten.h>
#include <emscripten/html5.h>

namespace engine::web {

namespace {
std::vector<InputEvent> pending;
bool hidden = false;
}  // namespace

void CanvasSize(int& width, int& height) {
  if (emscripten_get_canvas_element_size("#canvas", &width, &height) != EMSCRIPTEN_RESULT_SUCCESS) width = height = 0;
}

void TakeInput(std::vector<InputEvent>& out) {
  out.insert(out.end(), pending.begin(), pending.end());
  pending.clear();
}

// The page counts the frames shown (its first hides the progress bar).
EM_ASYNC_JS(void, WaitForAnimationFrame, (), {
  Module['tiltwayFrames'] = (Module['tiltwayFrames'] || 0) + 1;
  if (Module['tiltwayFrame']) Module['tiltwayFrame'](Module['tiltwayFrames']);
  await new Promise(resolve => requestAnimationFrame(resolve));
});

void WaitForNextFrame() { WaitForAnimationFrame(); }

}  // namespace engine::web

using engine::InputEvent;

extern "C" {

// The device's acceleration with gravity, in m/s² on the device's own axes (x to the right of
// its natural orientation, y to its top, z out of the screen), as the browser's motion events
// give it, and the angle the screen is turned to from that orientation, in degrees counter-
// clockwise. The engine reads gravity in g on the axes of a device held in landscape with its top
// to the left (a screen turned 90°), whichever way the screen is turned.
EMSCRIPTEN_KEEPALIVE void tiltway_web_motion(double x, double y, double z, double screenAngle) {
  if (!std::isfinite(x) || !std::isfinite(y) || !std::isfinite(z) || !std::isfinite(screenAngle)) return;
  constexpr double kGravity = 9.80665;
  const double turn = (screenAngle - 90) * M_PI / 180;
  const double c = std::cos(turn), s = std::sin(turn);
  const double gx = -x / kGravity, gy = -y / kGravity, gz = -z / kGravity;
  InputEvent e;
  e.kind = InputEvent::Kind::Acceleration;
  e.acceleration = engine::Vector3(static_cast<float>(c * gx - s * gy), static_cast<float>(s * gx + c * gy),
                                   static_cast<float>(gz));
  engine::web::pending.push_back(e);
}

// The tab hidden (1) or shown (0): the game takes it as the window losing or regaining the focus.
EMSCRIPTEN_KEEPALIVE void tiltway_web_pause(int hide) {
  if ((hide != 0) == engine::web::hidden) return;
  engine::web::hidden = hide != 0;
  InputEvent f;
  f.kind = InputEvent::Kind::Focus;
  f.down = !engine::web::hidden;
  engine::web::pending.push_back(f);
}
}
