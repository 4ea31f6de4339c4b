#pragma once
namespace game {
// The game's name, as the window title and the saved-data folder show it.
const char* Title();
// Registers the component types, asset kinds and installed readers of the engine's libraries,
// lowest layer first, and then the game's: every program calls it at boot, before it makes an
// engine. Later calls do nothing.
void RegisterTypes();
}  // namespace game
