#pragma once
namespace game {
// The game's name, as the window title and the saved-data folder show it.
const char* Title();
}  // namespace game
