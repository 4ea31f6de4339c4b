/*
 * Registers the Skybox type and describes its one field, so the material can be set by name.
 */
#include "engine/render/skybox.h"

namespace engine {

ENGINE_REGISTER_TYPE(Skybox)

void Skybox::Describe(TypeInfo<Skybox>& t) {
  t.summary("On a camera that clears to the sky, the material that draws the sky in place of the gradient of RenderSettings.");  t.field("material", &Skybox::material).doc("null: the gradient"); }

}  // namespace engine
