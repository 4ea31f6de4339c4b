/*
 * Runs engine frames of a fixed length and feeds them chosen input. Frame stores its events, the
 * engine calls back during its input step, and the callback queues them and begins the input
 * frame. The static helpers build the events to pass in.
 */
#pragma once
// Drives an engine frame by frame with input, as the runner does, for tests of game components.
#include <functional>
#include <initializer_list>

#include "engine/core/engine.h"
#include "engine/core/time.h"
#include "engine/input/input.h"

namespace testing_support {

class FrameDriver {
 public:
  explicit FrameDriver(engine::Engine& e, float dt = 1.0f / 60.0f) : engine_(e), dt_(dt) {
    engine::Input::Reset();
    // The callback holds this, so the driver must stay at its address while frames run. Events are
    // queued before BeginFrame so that they count in the same frame.
    engine_.onInputStep = [this] {
      for (auto& ev : pending_) engine::Input::Queue(ev);
      pending_.clear();
      engine::Input::BeginFrame(now_, dt_);
    };
  }
  // Runs one frame with these events applied in its input step.
  void Frame(std::initializer_list<engine::InputEvent> events = {}) {
    pending_.assign(events.begin(), events.end());
    engine_.RunFrame(dt_);
    // The next input time follows the engine's own clock instead of a separate count.
    now_ = engine::Time::timeAsDouble() + dt_;
  }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) Frame();
  }

  static engine::InputEvent Touch(int finger, engine::TouchPhase phase, engine::Vector2 pos = {100, 100}) {
    engine::InputEvent e;
    e.kind = engine::InputEvent::Kind::Touch;
    e.id = finger;
    e.phase = phase;
    e.position = pos;
    // A lifted or cancelled finger reports no position, so pos is to be ignored then.
    e.hasPosition = phase != engine::TouchPhase::Ended && phase != engine::TouchPhase::Canceled;
    return e;
  }
  static engine::InputEvent Tilt(engine::Vector3 acc) {
    engine::InputEvent e;
    e.kind = engine::InputEvent::Kind::Acceleration;
    e.acceleration = acc;
    return e;
  }
  static engine::InputEvent Pointer(engine::InputEvent::Pointer type, engine::Vector2 gui) {
    engine::InputEvent e;
    e.kind = engine::InputEvent::Kind::Pointer;
    e.pointer = type;
    e.position = gui;
    e.hasPosition = true;
    return e;
  }
  float dt() const { return dt_; }

 private:
  engine::Engine& engine_;
  float dt_;
  double now_ = 0;
  std::vector<engine::InputEvent> pending_;
};

}  // namespace testing_support
