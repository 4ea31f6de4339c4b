/*
 * Turns by a fixed step in each Update, without scaling by frame time, so 60 frames a second give
 * 60 degrees a second.
 */
#include "engine/core/transform.h"
#include "run/spinner.h"

namespace game {

using namespace engine;

void Spinner::Describe(TypeInfo<Spinner>& t) {
  t.summary("Turns its object one degree per frame about its own z axis.");
}
ENGINE_REGISTER_TYPE(Spinner)

void Spinner::Update() { transform()->Rotate(Vector3(0, 0, 1), Space::Self); }

}  // namespace game
