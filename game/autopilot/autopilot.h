#pragma once
// Autopilot: plays the whole game from the launch scene as a person would, only through input.
// After each frame it looks at what the frame showed (the GUI's controls, the runner and the
// obstacles in view) and plans its touches and tilt; the runner polls them as the next frame's
// input, so an autopilot play is recorded and replayed like any other.
//
// It waits out the splash, takes the shop's challenge on every second run while the reward is
// still to be earned, otherwise holds and releases Play (answering the menu's questions), steers
// away from the nearest obstacle ahead, jumps now and then, blasts and throws when the run offers
// it, lets itself be caught after a while, reads the results, presses their button and starts
// again. It never spends coins.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/frame_record.h"
#include "engine/input/input_source.h"
#include "engine/math/rect.h"
#include "engine/math/vector2.h"

namespace engine {
class Engine;
}

namespace game {

class Autopilot : public engine::InputSource {
 public:
  struct RunReport {
    int number = 0;
    int distance = 0;  // before the tally
    int score = 0;     // after it
    int coins = 0;     // the balance once the run is saved
    bool challenge = false;  // the shop's challenge, which earns no coins
  };

  explicit Autopilot(uint32_t seed);

  // What frame showed; call after each frame, before the frame's records are cleared.
  void Observe(const engine::Engine& e);
  // The events planned for the coming frame.
  void Poll(std::vector<engine::InputEvent>& out) override;
  // Lets the finger go and stops planning: a person has taken over.
  void HandOver();

  bool handedOver() const { return handedOver_; }
  const std::vector<RunReport>& reports() const { return reports_; }
  // Runs finished and the menu reached again after the last of them.
  int runsBackInMenu() const { return runsBackInMenu_; }
  // Names of the moments worth a picture since the last call ("splash", "menu-1", "run-1",
  // "results-1", ...); the frame just observed shows them.
  std::vector<std::string> TakeShots();

 private:
  struct Control {
    engine::GuiRecord record;
    int steadyFrames = 0;  // frames its rectangle has not moved
  };
  struct Gesture {
    int frame = 0;  // frames from now
    engine::InputEvent event;
  };

  void EnterScene(const std::string& scene);
  void TrackControls();
  const Control* Settled(std::string_view kind, std::string_view text, bool prefix = false) const;
  const Control* Showing(std::string_view kind, std::string_view text, bool prefix = false) const;
  void MenuStep();
  void RunStep();
  bool PressWhenReady(const Control* c, int holdFrames);

  void Tap(const engine::Vector2& gui, int holdFrames);
  void Hold(const engine::Vector2& touch, int frames);
  void Swipe(const engine::Vector2& touch, int frames);
  void Tilt(float side);
  bool fingerBusy() const { return !gestures_.empty(); }
  float Random01();
  float RandomRange(float lo, float hi) { return lo + (hi - lo) * Random01(); }

  uint64_t randomState_;
  bool handedOver_ = false;
  std::string scene_;
  float sceneTime_ = 0;
  float dt_ = 1.0f / 60.0f;
  std::vector<Control> controls_;
  std::vector<Gesture> gestures_;
  std::vector<engine::InputEvent> ready_;
  bool fingerDown_ = false;
  float lastSide_ = -2;  // no tilt sent yet
  float nextPressAt_ = 0;
  std::vector<std::string> shots_;
  bool splashShot_ = false;

  // The menu visit.
  bool wantChallenge_ = false;
  bool menuShot_ = false;
  float menuShotAt_ = -1;
  // The run.
  int runNumber_ = 0;
  bool runShot_ = false;
  bool challengeRun_ = false;
  float giveUpAt_ = 0;
  float nextJumpAt_ = 0;
  float nextThrowAt_ = 0;
  float lastZ_ = 0;
  float speed_ = 0;
  float resultsSeenAt_ = -1;
  bool resultsPressed_ = false;
  std::vector<RunReport> reports_;
  int runsBackInMenu_ = 0;
};

}  // namespace game
