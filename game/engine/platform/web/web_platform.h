#pragma once
// The browser's side of the platform: what the page hands the engine between frames (the
// device's motion, the tab hidden or shown) and the wait for the browser's next frame.
#include <vector>

#include "engine/input/input_event.h"

namespace engine::web {

// The canvas's size in pixels (what the GL context draws into).
void CanvasSize(int& width, int& height);
// Moves the input the page gave since the last call into `out`.
void TakeInput(std::vector<InputEvent>& out);
// Gives the browser its turn until it asks for the next frame; a hidden tab asks for none, so
// the game waits there until it is shown again.
void WaitForNextFrame();

}  // namespace engine::web
