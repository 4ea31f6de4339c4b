/*
 * Tells the engine the recorder's fields, state, class-wide value and methods by name, and
 * registers it with the two holder components as program types.
 */
#include "support/recorder.h"

namespace testing_support {

void Recorder::Describe(engine::TypeInfo<Recorder>& t) {
  t.field("counter", &Recorder::counter);
  t.field("throwInUpdate", &Recorder::throwInUpdate);
  t.state("seen", &Recorder::seen);
  t.global("classValue", &Recorder::classValue);
  t.method("Ping", &Recorder::Ping);
  t.method("Add", &Recorder::Add);
}

ENGINE_REGISTER_PROGRAM_TYPE(Recorder)
ENGINE_REGISTER_PROGRAM_TYPE(RefHolder)
ENGINE_REGISTER_PROGRAM_TYPE(CurveHolder)

}  // namespace testing_support
