/*
 * Registers Skybox and describes its material as its one field.
 */
#include "engine/render/skybox.h"

namespace engine {

ENGINE_REGISTER_TYPE(Skybox)

void Skybox::Describe(TypeInfo<Skybox>& t) { t.field("material", &Skybox::material); }

}  // namespace engine
