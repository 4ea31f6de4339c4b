#pragma once
// RunnerSpeeds: the runner's forward speeds in units per second. They are class-wide values of
// the runner's controller (TiltRunControl, which names them as its own), kept here so that the
// course's boost sections raise and lower them without knowing player control, which builds
// on the run.
namespace game {

struct RunnerSpeeds {
  static inline int runSpeed = 40;
  static inline int heldRunSpeed = 40;  // used instead while a boost holds the speed
};

}  // namespace game
