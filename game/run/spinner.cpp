#include "engine/core/transform.h"
#include "run/spinner.h"

namespace game {

using namespace engine;

void Spinner::Describe(TypeInfo<Spinner>&) {}
ENGINE_REGISTER_TYPE(Spinner)

void Spinner::Update() { transform()->Rotate(Vector3(0, 0, 1), Space::Self); }

}  // namespace game
