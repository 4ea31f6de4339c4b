#pragma once
// A component that writes down every message it gets, with the frame, for order tests.
#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/script_component.h"
#include "engine/core/time.h"
#include "engine/core/transform.h"
#include "engine/math/animation_curve.h"

namespace testing_support {

class Recorder : public engine::ScriptComponent {
  ENGINE_TYPE(Recorder, engine::ScriptComponent)
 public:
  static void Describe(engine::TypeInfo<Recorder>& t);
  static inline std::vector<std::string> log;
  static inline int classValue = 0;  // a class-wide value, for load and trace tests

  int counter = 0;
  bool throwInUpdate = false;
  // Run-time state.
  int seen = 0;

  void Note(const char* message) { log.push_back(std::to_string(engine::Time::frameCount()) + " " + gameObject()->name + " " + message); }
  void Awake() override { Note("Awake"); }
  void OnEnable() override { Note("OnEnable"); }
  void Start() override { Note("Start"); }
  void FixedUpdate() override { Note("FixedUpdate"); }
  void Update() override {
    Note("Update");
    ++counter;
    if (throwInUpdate) throw std::runtime_error("boom");
    Note("Update-end");
  }
  void LateUpdate() override { Note("LateUpdate"); }
  void OnGui() override { Note("OnGui"); }
  void OnDisable() override { Note("OnDisable"); }
  void OnDestroy() override { Note("OnDestroy"); }
  void Ping() { Note("Ping"); }
  void Add(int n) { counter += n; }
};

// Holds references, for scene loading tests.
class RefHolder : public engine::ScriptComponent {
  ENGINE_TYPE(RefHolder, engine::ScriptComponent)
 public:
  static void Describe(engine::TypeInfo<RefHolder>& t) {
    t.field("target", &RefHolder::target);
    t.field("script", &RefHolder::script);
  }
  engine::Ref<engine::Transform> target;
  engine::Ref<Recorder> script;
};

// Holds a curve, for the scene format of curves.
class CurveHolder : public engine::ScriptComponent {
  ENGINE_TYPE(CurveHolder, engine::ScriptComponent)
 public:
  static void Describe(engine::TypeInfo<CurveHolder>& t) { t.field("curve", &CurveHolder::curve); }
  engine::AnimationCurve curve{{0, 5}};
};

}  // namespace testing_support
