#include "game.h"

namespace game {
const char* Title() { return "Tiltway"; }
}  // namespace game
