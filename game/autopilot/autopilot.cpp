#include "autopilot/autopilot.h"

#include <algorithm>
#include <cmath>

#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/core/time.h"
#include "engine/core/transform.h"
#include "engine/input/screen.h"
#include "engine/math/random.h"
#include "engine/storage/prefs.h"
#include "flow/main_menu.h"
#include "literals.h"
#include "run/course_obstacle.h"
#include "run/run_controller.h"

namespace game {

using namespace engine;
namespace lit = game::literals;

namespace {
// Where a finger rests for a jump or a blast: low in the middle, clear of every control.
const Vector2 kOpenScreenGui(512, 600);
// Frames a control must keep its place before a person would trust it: menus slide.
constexpr int kSettledFrames = 3;
// The course, as far as the runner may steer; the half width an obstacle needs kept clear
// (its own 3, the runner's 0.65 and a margin).
constexpr float kLeftmost = -44, kRightmost = 9, kClearance = 4.6f;
// Sideways speed at the tilts below, units per second.
constexpr float kSteerSpeed = 30;

Vector2 Centre(const Rect& r) { return Vector2(r.x + r.width / 2, r.y + r.height / 2); }
}  // namespace

Autopilot::Autopilot(uint32_t seed) {
  // Its own stream of the one generator, so the game's draws stay as they would be without it.
  const uint64_t state = Random::state();
  const uint32_t gameSeed = Random::seed();
  Random::InitState(seed ^ 0x5bd1e995u);
  randomState_ = Random::state();
  Random::InitState(gameSeed);
  Random::setState(state);
}

float Autopilot::Random01() {
  const uint64_t state = Random::state();
  Random::setState(randomState_);
  float v = Random::value();
  randomState_ = Random::state();
  Random::setState(state);
  return v;
}

std::vector<std::string> Autopilot::TakeShots() {
  std::vector<std::string> out;
  out.swap(shots_);
  return out;
}

void Autopilot::HandOver() {
  if (handedOver_) return;
  handedOver_ = true;
  gestures_.clear();
  if (fingerDown_) {
    InputEvent up;
    up.kind = InputEvent::Kind::Touch;
    up.phase = TouchPhase::Ended;
    ready_.push_back(up);
    fingerDown_ = false;
  }
  InputEvent flat;
  flat.kind = InputEvent::Kind::Acceleration;
  flat.acceleration = Vector3(0, 0, -1);
  ready_.push_back(flat);
}

void Autopilot::Poll(std::vector<InputEvent>& out) {
  for (InputEvent& e : ready_) out.push_back(e);
  ready_.clear();
  for (auto it = gestures_.begin(); it != gestures_.end();) {
    if (it->frame <= 0) {
      if (it->event.kind == InputEvent::Kind::Touch) fingerDown_ = it->event.phase != TouchPhase::Ended;
      out.push_back(it->event);
      it = gestures_.erase(it);
    } else {
      --it->frame;
      ++it;
    }
  }
}

// ---- looking at the frame ----

void Autopilot::Observe(const Engine& e) {
  dt_ = Time::deltaTime() > 0 ? Time::deltaTime() : 1.0f / 60.0f;
  if (handedOver_) return;
  if (e.loadedSceneName() != scene_) EnterScene(e.loadedSceneName());
  else sceneTime_ += dt_;
  TrackControls();
  if (scene_ == lit::launchSceneName) {
    if (!splashShot_ && sceneTime_ >= 1.5f) {
      shots_.push_back("splash");
      splashShot_ = true;
    }
  } else if (scene_ == lit::menuSceneName) {
    MenuStep();
  } else if (scene_ == lit::gameSceneName) {
    RunStep();
  }
}

void Autopilot::EnterScene(const std::string& scene) {
  scene_ = scene;
  sceneTime_ = 0;
  controls_.clear();
  nextPressAt_ = 0;
  if (scene == lit::menuSceneName) {
    runsBackInMenu_ = static_cast<int>(reports_.size());
    // Every second run goes by the shop's challenge, while the reward is still to be earned.
    wantChallenge_ = runNumber_ % 2 == 1;
    challengeRun_ = false;
    menuShot_ = false;
    menuShotAt_ = -1;
  } else if (scene == lit::gameSceneName) {
    ++runNumber_;
    runShot_ = false;
    giveUpAt_ = RandomRange(30, 60);
    nextJumpAt_ = RandomRange(2, 5);
    nextThrowAt_ = RandomRange(4, 8);
    lastZ_ = 0;
    speed_ = 0;
    resultsSeenAt_ = -1;
    resultsPressed_ = false;
    lastSide_ = -2;
  }
}

void Autopilot::TrackControls() {
  std::vector<Control> now;
  for (const GuiRecord& g : FrameRecord::gui()) {
    if (g.clipped || (g.kind != "Button" && g.kind != "RepeatButton" && g.kind != "Box")) continue;
    Control c{g, 0};
    for (const Control& was : controls_)
      if (was.record.kind == g.kind && was.record.text == g.text) {
        if (was.record.screen == g.screen) c.steadyFrames = was.steadyFrames + 1;
        break;
      }
    now.push_back(std::move(c));
  }
  controls_ = std::move(now);
}

const Autopilot::Control* Autopilot::Showing(std::string_view kind, std::string_view text, bool prefix) const {
  for (const Control& c : controls_)
    if (c.record.kind == kind && (prefix ? std::string_view(c.record.text).starts_with(text) : c.record.text == text)) return &c;
  return nullptr;
}

const Autopilot::Control* Autopilot::Settled(std::string_view kind, std::string_view text, bool prefix) const {
  const Control* c = Showing(kind, text, prefix);
  return c && c->steadyFrames >= kSettledFrames ? c : nullptr;
}

bool Autopilot::PressWhenReady(const Control* c, int holdFrames) {
  if (!c || fingerBusy() || sceneTime_ < nextPressAt_) return false;
  Tap(Centre(c->record.screen), holdFrames);
  // A person reads the next screen before pressing again.
  nextPressAt_ = sceneTime_ + static_cast<float>(holdFrames) * dt_ + RandomRange(0.5f, 1.0f);
  return true;
}

// ---- the menu ----

void Autopilot::MenuStep() {
  const Control* play = Settled("RepeatButton", lit::playLabel);
  if (play && menuShotAt_ < 0) {
    // The picture once the panel has opened all the way, before the first press.
    menuShotAt_ = sceneTime_ + 0.5f;
    nextPressAt_ = std::max(nextPressAt_, sceneTime_ + RandomRange(0.8f, 1.5f));
  }
  if (!menuShot_ && menuShotAt_ >= 0 && sceneTime_ >= menuShotAt_) {
    shots_.push_back("menu-" + std::to_string(runNumber_ + 1));
    menuShot_ = true;
  }
  if (fingerBusy() || sceneTime_ < nextPressAt_) return;

  // The questions before a run: yes to shields and the blast.
  if (PressWhenReady(Settled("Button", lit::yesLabel), 3)) return;
  const Control* first = Settled("Button", lit::firstRunnerLabel);
  const Control* second = Settled("Button", lit::secondRunnerLabel);
  if (first && second) {
    PressWhenReady(runNumber_ % 2 == 1 ? second : first, 3);
    return;
  }
  if (Settled("Box", lit::challengeInfoText)) {
    if (PressWhenReady(Settled("Button", lit::okLabel), 3)) challengeRun_ = true;
    return;
  }
  // Offers to buy: never.
  const Control* offer = Settled("Box", lit::buyUpgradeTextPrefix, true);
  if (!offer) offer = Settled("Box", lit::buySecondRunnerText);
  if (!offer) offer = Settled("Box", lit::buyAbilityText);
  if (offer) {
    PressWhenReady(Settled("Button", lit::backLabel), 3);
    return;
  }
  // The shop: the challenge when it is wanted and open, else back to the main screen.
  if (const Control* reward = Settled("Button", lit::rewardLabel, true)) {
    if (wantChallenge_ && reward->record.text == std::string(lit::rewardLabel) + lit::rewardLockedText) {
      PressWhenReady(reward, 3);
    } else {
      wantChallenge_ = false;
      PressWhenReady(Settled("Button", lit::backLabel), 3);
    }
    return;
  }
  // A message with its OK.
  if (PressWhenReady(Settled("Button", lit::okLabel), 3)) return;
  if (play) {
    if (wantChallenge_) {
      if (!PressWhenReady(Settled("Button", lit::shopLabel), 3)) wantChallenge_ = false;
    } else {
      // Play is held and let go; the run starts once the button is back to its size.
      PressWhenReady(play, 10);
    }
  }
}

// ---- the run ----

void Autopilot::RunStep() {
  GameObject* runner = GameObject::FindWithTag(lit::playerTag);
  if (!runner) return;
  const Vector3 at = runner->transform()->position();
  if (sceneTime_ > 0) speed_ = 0.8f * speed_ + 0.2f * std::max(0.0f, (at.z - lastZ_) / dt_);
  lastZ_ = at.z;

  const Control* results = Settled("RepeatButton", lit::okLabel);
  if (!results) results = Settled("RepeatButton", lit::themeUnlockedText);
  if (results) {
    Tilt(0);
    if (resultsSeenAt_ < 0) {
      resultsSeenAt_ = sceneTime_;
      shots_.push_back("results-" + std::to_string(runNumber_));
      RunReport r;
      r.number = runNumber_;
      if (auto* rc = Object::FindObjectOfType<RunController>()) r.distance = rc->tallyBase;
      r.score = RunController::runDistance;
      r.coins = Prefs::GetInt(lit::coinsKey);
      r.challenge = MainMenu::challengeRun;
      reports_.push_back(r);
      // A moment to read the score.
      nextPressAt_ = sceneTime_ + RandomRange(1.0f, 2.0f);
    }
    if (!resultsPressed_ && PressWhenReady(results, 6)) resultsPressed_ = true;
    return;
  }
  // The health box goes when the run is over; the results come in after the crash.
  if (!Showing("Box", lit::healthLabelPrefix, true)) {
    Tilt(0);
    return;
  }
  if (!runShot_ && sceneTime_ >= 8) {
    shots_.push_back("run-" + std::to_string(runNumber_));
    runShot_ = true;
  }

  struct Ahead {
    float dz, x;
  };
  const float pace = std::max(speed_, 40.0f);
  const float horizon = std::max(30.0f, pace * 0.9f);
  std::vector<Ahead> ahead;
  for (CourseObstacle* o : Object::FindObjectsOfType<CourseObstacle>()) {
    if (o->isHit) continue;
    const Vector3 p = o->transform()->position();
    const float dz = p.z - at.z;
    if (dz > -1.5f && dz < horizon) ahead.push_back({dz, p.x});
  }
  std::sort(ahead.begin(), ahead.end(), [](const Ahead& a, const Ahead& b) { return a.dz < b.dz; });

  // After a while a person tires and runs into things: the run must end.
  const bool tired = !challengeRun_ && sceneTime_ >= giveUpAt_;
  float target = at.x;
  bool nearestUnavoidable = false;
  if (tired) {
    if (!ahead.empty()) target = ahead.front().x;
  } else if (!ahead.empty()) {
    // The lane nearest at hand that clears the nearest obstacle and, if it can, the next ones.
    static constexpr float kWeight[] = {100, 30, 10};
    float bestCost = 1e9f;
    for (float lane = kLeftmost; lane <= kRightmost; lane += 0.5f) {
      float cost = std::abs(lane - at.x);
      for (size_t i = 0; i < ahead.size() && i < 3; ++i) {
        const bool reachable = std::abs(lane - at.x) <= kSteerSpeed * std::max(0.0f, ahead[i].dz) / pace + 0.5f;
        if (!reachable || std::abs(lane - ahead[i].x) < kClearance) cost += kWeight[i];
      }
      if (cost < bestCost) {
        bestCost = cost;
        target = lane;
      }
    }
    nearestUnavoidable = bestCost >= 100 && ahead.front().dz < 25;
  }
  const float off = target - at.x;
  Tilt(off > 0.4f ? 1.0f : off < -0.4f ? -1.0f : 0.0f);

  if (fingerBusy()) return;
  // A blast clears what cannot be dodged, now and then.
  if (!tired && nearestUnavoidable && Showing("Box", lit::blastsLabelPrefix, true)) {
    Swipe(Vector2(kOpenScreenGui.x, static_cast<float>(Screen::height()) - kOpenScreenGui.y), 6);
    return;
  }
  if (const Control* throwButton = Settled("Button", lit::throwsLabelPrefix, true);
      throwButton && sceneTime_ >= nextThrowAt_) {
    Tap(Centre(throwButton->record.screen), 2);
    nextThrowAt_ = sceneTime_ + RandomRange(8, 16);
    return;
  }
  if (sceneTime_ >= nextJumpAt_ && (ahead.empty() || ahead.front().dz > 15)) {
    // Held past the jump's wait, so it jumps once.
    Hold(Vector2(kOpenScreenGui.x, static_cast<float>(Screen::height()) - kOpenScreenGui.y), 18);
    nextJumpAt_ = sceneTime_ + RandomRange(3, 8);
  }
}

// ---- gestures ----

void Autopilot::Tap(const Vector2& gui, int holdFrames) {
  Hold(Vector2(gui.x, static_cast<float>(Screen::height()) - gui.y), holdFrames);
}

namespace {
InputEvent Finger(const Vector2& touch, TouchPhase phase) {
  InputEvent e;
  e.kind = InputEvent::Kind::Touch;
  e.id = 0;
  e.hasPosition = true;
  e.position = touch;
  e.phase = phase;
  return e;
}
}  // namespace

void Autopilot::Hold(const Vector2& touch, int frames) {
  gestures_.push_back({0, Finger(touch, TouchPhase::Began)});
  gestures_.push_back({frames, Finger(touch, TouchPhase::Ended)});
}

void Autopilot::Swipe(const Vector2& touch, int frames) {
  gestures_.push_back({0, Finger(touch, TouchPhase::Began)});
  Vector2 at = touch;
  for (int i = 1; i <= frames; ++i) {
    at.x += 12;
    gestures_.push_back({i, Finger(at, TouchPhase::Moved)});
  }
  gestures_.push_back({frames + 1, Finger(at, TouchPhase::Ended)});
}

void Autopilot::Tilt(float side) {
  if (side == lastSide_) return;
  lastSide_ = side;
  // Rolled about the long axis, held at a comfortable pitch: gravity's y steers, its x of -0.5
  // sits in the run's neutral pitch band.
  const float y = side > 0 ? -0.5f : side < 0 ? 0.7f : 0.0f;
  InputEvent e;
  e.kind = InputEvent::Kind::Acceleration;
  e.acceleration = Vector3(-0.5f, y, -std::sqrt(1 - 0.25f - y * y));
  ready_.push_back(e);
}

}  // namespace game
