/*
 * Carries a run from its reset to the stored result. Its static fields are the meeting point:
 * obstacles, pickups and boost triggers write health, shields, multiplier and speedHeld there, and
 * Update reacts in the next pass. When the health is gone or a challenge is met, runOver is set;
 * once the health bar has come to rest, UpdateResults moves the panel, counts up the score and
 * saves it. OnGui draws all this and hands button presses back as flags, which Update's helpers
 * and the coroutines act on.
 */
#include "run/run_controller.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <limits>

#include "engine/core/application.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/gui/gui.h"
#include "engine/input/input.h"
#include "engine/input/screen.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigidbody.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/particle_system.h"
#include "engine/storage/prefs.h"
#include "flow/main_menu.h"
#include "flow/saved_progress.h"
#include "literals.h"
#include "run/course_obstacle.h"

namespace game {

using namespace engine;
namespace lit = game::literals;

namespace {
// A float as the interface shows it: the shortest text that reads back the same, "5" for 5.0.
std::string FloatText(float f) {
  char buf[32];
  auto r = std::to_chars(buf, buf + sizeof buf, f);
  // to_chars writes no terminating zero, so the end pointer sets the length. The shortest form of
  // a float fits easily in 32 characters, so no error has to be handled.
  return std::string(buf, r.ptr);
}

void SetColliderEnabled(Transform* t, bool on) {
  // A missing collider throws instead of being passed over, so a wrongly built scene shows up in
  // Start and not as a blast or crash without contact.
  if (auto* c = t->GetComponent<Collider>()) c->setEnabled(on);
  else throw MissingReferenceError("'" + t->gameObject()->name + "' has no collider");
}

// What draws an object: its mesh renderer, or for an effect its particle system.
void SetRendererEnabled(Transform* t, bool on) {
  if (auto* r = t->GetComponent<MeshRenderer>()) r->setEnabled(on);
  else if (auto* p = t->GetComponent<ParticleSystem>()) p->setEnabled(on);
  else throw MissingReferenceError("'" + t->gameObject()->name + "' has no renderer");
}

AudioSource& OwnAudio(const Component* c) {
  auto* a = c->GetComponent<AudioSource>();
  if (!a) throw MissingReferenceError("'" + c->gameObject()->name + "' has no audio source");
  return *a;
}
}  // namespace

void RunController::Describe(TypeInfo<RunController>& t) {
  t.summary("Owns a run.");
  t.field("healthBarTexture", &RunController::healthBarTexture).doc("the health bar's picture");
  t.field("endSoundSource", &RunController::endSoundSource).doc("plays the end of run sound");
  t.field("endSoundClip", &RunController::endSoundClip).doc("the end of run sound");
  t.field("standardSkin", &RunController::standardSkin).doc("the skin of the standard interface");
  t.field("largeSkin", &RunController::largeSkin).doc("the skin of the large interface (scale 3)");
  t.field("resultsButtonText", &RunController::resultsButtonText).doc("label of the results panel's button");
  t.field("secondRunnerModel", &RunController::secondRunnerModel).doc("the Guardian's model, shown when he runs");
  t.field("firstRunnerModel", &RunController::firstRunnerModel).doc("the Sprinter's model, shown when she runs");
  t.field("blastEffect", &RunController::blastEffect).doc("the blast's particles");
  t.field("powerSound", &RunController::powerSound).doc("played by a blast or a throw");
  t.field("clickSound", &RunController::clickSound).doc("played on a button press");
  t.field("flashOverlay", &RunController::flashOverlay).doc("the full-screen image that flashes on a hit");
  t.field("throwObject", &RunController::throwObject).doc("the crate the throw flings");
  t.state("shownHealth", &RunController::shownHealth).doc("the health the bar shows now");
  t.state("healthBarX", &RunController::healthBarX).doc("left edge of the health bar, pixels");
  t.state("panelX", &RunController::panelX).doc("left edge of the results panel, pixels");
  t.state("panelY", &RunController::panelY).doc("top edge of the results panel, pixels");
  t.state("resultsButtonWidth", &RunController::resultsButtonWidth).doc("pixels");
  t.state("resultsButtonHeight", &RunController::resultsButtonHeight).doc("pixels");
  t.state("resultsButtonX", &RunController::resultsButtonX).doc("left edge of the results button, pixels");
  t.state("resultsButtonY", &RunController::resultsButtonY).doc("top edge of the results button, pixels");
  t.state("resultsButtonState", &RunController::resultsButtonState).doc("0 never touched, 1 held in the last pass, 2 not held");
  t.state("resultsButtonPressed", &RunController::resultsButtonPressed).doc("the results button was pressed");
  t.state("tallyBase", &RunController::tallyBase).doc("the score before the distance is multiplied in");
  t.state("tallyBaseTaken", &RunController::tallyBaseTaken).doc("tallyBase has been read");
  t.state("resultsSaved", &RunController::resultsSaved).doc("the run's results are stored");
  t.state("nextMultiplierStep", &RunController::nextMultiplierStep).doc("distance at which the Guardian's multiplier next rises");
  t.state("blastsLeft", &RunController::blastsLeft).doc("blasts still to use in this run");
  t.state("blastReady", &RunController::blastReady).doc("a blast can be set off now");
  t.state("throwsLeft", &RunController::throwsLeft).doc("throws still to use in this run");
  t.state("throwReady", &RunController::throwReady).doc("a throw can be made now");
  t.state("saveFailed", &RunController::saveFailed).doc("the store refused this run's results; the save is retried");
  t.state("rewardPending", &RunController::rewardPending).doc("the challenge reward still has to be stored");
  t.global("health", &RunController::health).doc("Shared run state.");
  t.global("runDistance", &RunController::runDistance).doc("distance run so far");
  t.global("healthBarTarget", &RunController::healthBarTarget).doc("the health the bar is easing to");
  t.global("runOver", &RunController::runOver).doc("the run has ended");
  t.global("gamePaused", &RunController::gamePaused).doc("the run is paused");
  t.global("multiplier", &RunController::multiplier).doc("score multiplier of the run");
  t.global("shields", &RunController::shields).doc("shields left; each takes a hit first");
  t.global("flashState", &RunController::flashState).doc("0 idle, 1 rising, 2 falling; never reset by a run start");
  t.global("speedHeld", &RunController::speedHeld).doc("a boost holds the runner's speed");
  t.global("runHalted", &RunController::runHalted).doc("the runner has stopped (the run's end)");
  t.global("difficultyBonus", &RunController::difficultyBonus).doc("added to the obstacles' difficulty by a harder run");
  t.method("BlastRoutine", &RunController::BlastRoutine);
  t.method("ThrowRoutine", &RunController::ThrowRoutine);
  t.method("CrashRoutine", &RunController::CrashRoutine);
}
ENGINE_REGISTER_TYPE(RunController)

void RunController::Start() {
  // Static fields outlive the scene, so what the last run left in them has to be reset here before
  // the first Update reads it.
  const bool first = MainMenu::selectedRunner == lit::firstRunnerId;
  const bool second = MainMenu::selectedRunner == lit::secondRunnerId;
  // 1.
  health = 100;
  shownHealth = 100;
  healthBarX = -5;
  runDistance = 0;
  runOver = false;
  // Bar and target share the resting place -5. Three hits of 10 move the target to -35, and Update
  // slides the bar there in 30 frames.
  healthBarTarget = -5;
  panelX = 10;
  panelY = 10;
  // These are the resting sizes; UpdateResultsButton grows the button from them and lets the
  // player leave only when it is back at them.
  resultsButtonWidth = 250;
  resultsButtonHeight = 30;
  resultsButtonState = 0;
  resultsButtonPressed = false;
  tallyBaseTaken = false;
  resultsSaved = false;
  saveFailed = false;
  rewardPending = false;
  refusalLogged_ = false;
  gamePaused = false;
  resultsButtonText = lit::okLabel;
  // 2, 3.
  multiplier = second ? 2 : 1;
  nextMultiplierStep = 1000;
  // 4. The other runner's model goes at the end of this frame.
  if (first) {
    Vector3 p = firstRunnerModel->localPosition();
    p.z = -0.6f;
    firstRunnerModel->setLocalPosition(p);
    Destroy(secondRunnerModel->gameObject());
  } else {
    // Whatever is not the first runner's id ends up here, so a run has a model even with an
    // unknown selection.
    Vector3 p = secondRunnerModel->localPosition();
    p.z = -0.3f;
    secondRunnerModel->setLocalPosition(p);
    Destroy(firstRunnerModel->gameObject());
  }
  // 5.
  if (Prefs::HasKey(lit::upgradeLevelKey) && second && MainMenu::useUpgrade)
    shields = static_cast<float>(Prefs::GetInt(lit::upgradeLevelKey) + 3);
  else
    shields = 0;
  // 6.
  blastsLeft = 20;
  throwsLeft = 20;
  blastReady = true;
  throwReady = true;
  // 7.
  SetBlastVisible(false);
  // Both models can still be reached, as Destroy takes effect later. The colliders stay off during
  // the run, and CrashRoutine switches the fallen runner's on.
  SetColliderEnabled(&*firstRunnerModel, false);
  SetColliderEnabled(&*secondRunnerModel, false);
  // 8.
  speedHeld = false;
  runHalted = false;
  // Update adds 100 whenever the distance reaches the bonus plus 1000, so it becomes 100 at 1000,
  // 200 at 1100 and 300 at 1200.
  difficultyBonus = 0;
}

void RunController::SetBlastVisible(bool on) {
  // Particles and collider switch together, so the blast touches nothing while it cannot be seen.
  SetRendererEnabled(&*blastEffect, on);
  SetColliderEnabled(&*blastEffect, on);
}

void RunController::UpdateFlash() {
  Color c = flashOverlay->color;
  // From alpha 0 a flash climbs to 0.35, 0.70 and 1.05 in three frames. The fourth call finds it
  // at the top, sets state 2 and already takes the first step down. Once alpha has fallen below
  // zero, the following call sets the state back to 0.
  float a = c.a;
  if (flashState == 1 && a <= 1) a += 0.35f;
  else if (a >= 1) flashState = 2;
  if (flashState == 2 && a >= 0) a -= 0.35f;
  else if (a <= 0) flashState = 0;
  c.a = a;
  flashOverlay->color = c;
}

bool RunController::BlastOffered() const {
  // A challenge run lends the ability to players who do not own it. The number left and blastReady
  // are not part of this test; Update checks them itself.
  return !runOver && !gamePaused && MainMenu::useAbility && MainMenu::selectedRunner == lit::firstRunnerId &&
         (MainMenu::challengeRun || Prefs::HasKey(lit::abilityOwnedKey));
}

void RunController::Update() {
  const bool second = MainMenu::selectedRunner == lit::secondRunnerId;
  // 1.
  UpdateFlash();
  // 2.
  if (runDistance >= difficultyBonus + 1000) difficultyBonus += 100;
  // 3.
  if (!runOver && second && runDistance >= nextMultiplierStep) {
    // One step is taken per frame, so a jump from 900 to 3100 is caught up over three frames, at
    // 1000, 2000 and 3000. Multiplier and threshold both stop at the top of int instead of
    // overflowing.
    if (multiplier < std::numeric_limits<int>::max()) multiplier += 1;
    nextMultiplierStep = nextMultiplierStep > std::numeric_limits<int>::max() - 1000 ? std::numeric_limits<int>::max()
                                                                                   : nextMultiplierStep + 1000;
  }
  // 4.
  if (MainMenu::challengeRun && runDistance >= lit::challengeGoal && !runOver) {
    endSoundSource->clip = endSoundClip;
    endSoundSource->Play();
    // If the store refuses, the reward stays pending and UpdateResults tries again before it
    // settles the score.
    rewardPending = !TryStore([] { Prefs::SetInt(lit::rewardUnlockedKey, 1); });
    runHalted = false;
    // This closes the block for later frames and also keeps the health test below from starting a
    // crash after a win.
    runOver = true;
  }
  // 5.
  if (runDistance >= 7000 && !CourseObstacle::obstaclesSliding) CourseObstacle::obstaclesSliding = true;
  // 6, 7.
  if (shownHealth > health) shownHealth -= 1;
  // The results wait until the bar has arrived, so the last hit is seen in full before the panel
  // moves.
  if (healthBarX > healthBarTarget) healthBarX -= 1;
  // 8.
  if (BlastOffered() && Input::touchCount() > 0 && Input::GetTouch(0).phase == TouchPhase::Moved && blastsLeft > 0 &&
      blastReady) {
    print(lit::blastTag);
    // BlastRoutine clears blastReady before its first wait, so a drag lasting many frames sets off
    // one blast and not one per frame.
    StartCoroutine(BlastRoutine());
  }
  // 9.
  if (health < 1 && !runOver) {
    // The shown health eases down to this value, so the floor of 0 keeps a negative number off the
    // screen. The crash starts once, because CrashRoutine sets runOver before it waits.
    health = 0;
    StartCoroutine(CrashRoutine());
  }
  // 10, 11.
  if (runOver && healthBarX <= healthBarTarget) UpdateResults();
  // Runs on every frame, also while the panel moves; until OnGui has drawn the button, its state
  // is 0 and nothing happens.
  UpdateResultsButton();
  UpdatePauseKeys();
}

bool RunController::TryStore(const std::function<void()>& write) {
  // Only the store's own error is turned into false; any other exception passes through to the
  // caller. The logged flag covers all writes of the run and is cleared in Start.
  try {
    write();
    return true;
  } catch (const PrefsError& e) {
    // A full or read-only disk refuses every try alike: say so once, not once a frame.
    if (!refusalLogged_) Log::Error(std::string(lit::resultsNotSavedLogPrefix) + e.what());
    refusalLogged_ = true;
    return false;
  }
}

void RunController::UpdatePauseKeys() {
  if (runOver) return;
  // On a desktop Escape and P do what the pause and resume buttons do.
  if (Input::GetKeyDown(KeyCode::Escape) || Input::GetKeyDown(KeyCode::P)) {
    // A boost blocks pausing but not resuming: this branch does not look at speedHeld, so a paused
    // run can be continued in any case.
    if (gamePaused) {
      OwnAudio(this).PlayOneShot(clickSound, 1.0f);
      gamePaused = false;
    } else if (!speedHeld) {
      OwnAudio(this).PlayOneShot(clickSound, 1.0f);
      gamePaused = true;
    }
  }
  // Nobody plays a window in the background; the run waits, paused, until the player resumes.
  if (!Input::hasFocus() && !gamePaused && !speedHeld) gamePaused = true;
}

void RunController::UpdateResults() {
  // The stages follow one another, one step a frame. The panel goes down from 10 to 100 in 9
  // frames, then right to the middle, which takes 39 frames on a screen 800 wide, and only then
  // does the count begin. The button's position is taken from the panel on the way.
  if (panelY < 100) {
    panelY += 10;
    resultsButtonY = panelY;
  } else if (panelX < Screen::width() / 2) {
    panelX += 10;
    resultsButtonX = panelX;
  } else {
    if (!tallyBaseTaken) {
      // The count runs in runDistance itself, so the base is read once. Reading it again would
      // multiply the growing score and push the target away each frame.
      tallyBase = runDistance;
      tallyBaseTaken = true;
    }
    // Wide sums: a run's values can be anything a scripted `set` gives them; the score stops at
    // the top of its range.
    const int64_t target = std::min<int64_t>(int64_t{multiplier} * tallyBase, std::numeric_limits<int>::max());
    if (runDistance < target) {
      // Below 1000 the count goes by 10, then by 500, or by 10000 once the multiplier is 20 or
      // more. With base 1200 and multiplier 3 the target is 3600 and the count goes 1700, 2200,
      // 2700, 3200, 3700. It ends on the first value not below the target, and that value is the
      // one stored.
      const int step = runDistance >= 1000 && multiplier < 20 ? 500 : runDistance < 1000 ? 10 : 10000;
      runDistance = static_cast<int>(std::min<int64_t>(int64_t{runDistance} + step, std::numeric_limits<int>::max()));
    } else if (!resultsSaved) {
      // One transaction: a refused write leaves nothing half done, and the next frame tries again
      // while the player, told once, can already leave.
      if (rewardPending) rewardPending = !TryStore([] { Prefs::SetInt(lit::rewardUnlockedKey, 1); });
      bool unlocked = false;
      // The reward goes first, and while it is refused the score is not settled either. The
      // unlocked flag counts only when Settle has returned without an error.
      if (!rewardPending &&
          TryStore([&] { unlocked = SavedProgress::Settle(runDistance, MainMenu::challengeRun); })) {
        if (unlocked) resultsButtonText = lit::themeUnlockedText;
        resultsSaved = true;
        saveFailed = false;
      } else {
        // This lets OnGui show the notice and the button, while resultsSaved stays false so that
        // the next frame tries again.
        saveFailed = true;
      }
    }
  }
}

void RunController::UpdateResultsButton() {
  if (resultsButtonState == 1) {
    // Held down, the button grows from 250 to 310 and from 30 to 60 in three frames. Its x moves
    // by half the width's change, which keeps it centred sideways; the other branch takes the same
    // steps back.
    if (resultsButtonWidth < 300) {
      resultsButtonWidth += 20;
      resultsButtonX -= 10;
    }
    if (resultsButtonHeight < 60) {
      resultsButtonHeight += 10;
      resultsButtonY -= 5;
    }
  } else if (resultsButtonState == 2) {
    if (resultsButtonWidth > 250) {
      resultsButtonWidth -= 20;
      resultsButtonX += 10;
    }
    if (resultsButtonHeight > 30) {
      resultsButtonHeight -= 10;
      resultsButtonY += 5;
    }
    // The press is remembered, but the menu loads only after the button has been let go and has
    // shrunk to its resting size, so the player sees it react.
    if (resultsButtonPressed && resultsButtonWidth <= 250 && resultsButtonHeight <= 30)
      Application::LoadLevel(lit::menuSceneName);
  }
}

Coroutine RunController::CrashRoutine() {
  const bool first = MainMenu::selectedRunner == lit::firstRunnerId;
  endSoundSource->clip = endSoundClip;
  endSoundSource->Play();
  if (first) {
    // The model gets a body only now, so that physics can take it over and the push has something
    // to act on.
    auto* body = firstRunnerModel->gameObject()->AddComponent<Rigidbody>();
    body->AddForce(firstRunnerModel->forward() * 1000.0f);
    SetColliderEnabled(&*firstRunnerModel, true);
  } else {
    secondRunnerModel->gameObject()->AddComponent<Rigidbody>();
    SetColliderEnabled(&*secondRunnerModel, true);
  }
  // Set before the wait: with health at 0, Update would otherwise start another crash in each
  // frame of it.
  runOver = true;
  // The second runner is halted 1.5 seconds after the crash, the first one at once.
  if (MainMenu::selectedRunner == lit::secondRunnerId) co_await WaitForSeconds{1.5f};
  runHalted = true;
}

Coroutine RunController::BlastRoutine() {
  blastReady = false;
  OwnAudio(this).PlayOneShot(powerSound, 1.0f);
  SetBlastVisible(true);
  co_await WaitForSeconds{1.5f};
  SetBlastVisible(false);
  // The count drops when the blast ends, and so does the number on screen. It cannot be overspent
  // meanwhile, as blastReady stays false until the next line.
  blastsLeft -= 1;
  blastReady = true;
}

Coroutine RunController::ThrowRoutine() {
  // OnGui has already cleared throwReady. The two waits add up to 9 seconds before it is set
  // again, so that is the shortest time between throws.
  OwnAudio(this).PlayOneShot(powerSound, 1.0f);
  SetRendererEnabled(&*throwObject, true);
  SetColliderEnabled(&*throwObject, true);
  // Parent and local position are read before the crate is moved and detached, because the end of
  // the routine puts it back with them.
  Transform* oldParent = throwObject->parent();
  Vector3 oldLocal = throwObject->localPosition();
  if (MainMenu::selectedRunner == lit::firstRunnerId) {
    throwObject->setPosition(firstRunnerModel->position() - Vector3(0, 5, 0));
  } else {
    throwObject->setPosition(secondRunnerModel->position() - Vector3(0, 10, 0));
  }
  throwObject->setParent(nullptr);
  // Without a parent the crate no longer follows the runner. It is moved 30 along z, and the 5 up
  // in the next line make good the first runner's drop of 5 and half of the second's 10.
  throwObject->setPosition(throwObject->position() + Vector3(0, 0, 30));
  throwObject->setPosition(throwObject->position() + Vector3(0, 5, 0));
  auto* body = throwObject->GetComponent<Rigidbody>();
  if (!body) throw MissingReferenceError("'" + throwObject->gameObject()->name + "' has no Rigidbody to throw");
  // A kinematic body ignores forces, so this has to come before AddForce. It is made kinematic
  // again once the crate is back in its place.
  body->setIsKinematic(false);
  // The push goes against the crate's own up axis and grows with the run: a bonus of 300 makes it
  // 8300.
  body->AddForce(throwObject->up() * (-8000.0f - static_cast<float>(difficultyBonus)));
  co_await WaitForSeconds{3.0f};
  throwObject->setParent(oldParent);
  throwObject->setLocalPosition(oldLocal);
  body->setIsKinematic(true);
  SetRendererEnabled(&*throwObject, false);
  SetColliderEnabled(&*throwObject, false);
  throwsLeft -= 1;
  co_await WaitForSeconds{6.0f};
  throwReady = true;
}

void RunController::OnGui() {
  const int k = MainMenu::RunUiScale();
  // The row height follows the interface scale: 30 pixels at scale 1, 90 at scale 3.
  const float u = 30.0f * static_cast<float>(k);
  const bool first = MainMenu::selectedRunner == lit::firstRunnerId;
  const bool second = MainMenu::selectedRunner == lit::secondRunnerId;
  // 1.
  GUI::skin() = k == 1 ? standardSkin : largeSkin;
  // 2.
  GUI::BeginGroup(Rect(10, 10, 120, u));
  // The bar is a strip along the foot of the health box, drawn over the box it shares the place with.
  GUI::depth() = -1;
  if (!runOver && healthBarTexture) {
    // The picture keeps its full width. Losing health only lowers its x, so it slides out to the
    // left.
    GUI::Label(Rect(static_cast<float>(healthBarX), 0, static_cast<float>(healthBarTexture->width()),
                    static_cast<float>(healthBarTexture->height())),
               GUI::ImageOf(healthBarTexture.get()));
  }
  GUI::EndGroup();
  // Put back so that the boxes below are not drawn at the bar's depth.
  GUI::depth() = 0;
  // 3.
  if (!runOver) {
    if (Prefs::HasKey(lit::upgradeLevelKey) && second && shields >= 1 && MainMenu::useUpgrade)
      GUI::Box(Rect(130, 10, 4.0f * k + 170, u), lit::shieldsLabelPrefix + FloatText(shields));
    // This box and the shields box share one place. They need different runners, so at most one is
    // drawn. Unlike BlastOffered, this test ignores the pause, so the number stays in view.
    if (first && blastsLeft > 0 && MainMenu::useAbility && (MainMenu::challengeRun || Prefs::HasKey(lit::abilityOwnedKey)))
      GUI::Box(Rect(130, 10, 170, u), lit::blastsLabelPrefix + std::to_string(blastsLeft));
    if (Prefs::HasKey(lit::rewardUnlockedKey) && throwsLeft > 0) {
      Rect r(100, 210, 220, u);
      std::string text = lit::throwsLabelPrefix + std::to_string(throwsLeft);
      // While no throw can be made, a plain box with the same text takes the button's place, so
      // the number left can still be read.
      if (!throwReady || speedHeld || gamePaused) {
        GUI::Box(r, text);
      } else if (GUI::Button(r, text) && throwsLeft > 0 && throwReady) {
        // Cleared here, before the routine starts, so that another pass of the interface cannot
        // begin a second throw.
        throwReady = false;
        StartCoroutine(ThrowRoutine());
      }
    }
  }
  // 4.
  if (!runOver) {
    GUI::Box(Rect(static_cast<float>(panelX), static_cast<float>(panelY), 120, u),
             lit::healthLabelPrefix + std::to_string(shownHealth));
  } else if (healthBarX <= healthBarTarget && (resultsSaved || saveFailed)) {
    Rect r(static_cast<float>(resultsButtonX), static_cast<float>(resultsButtonY) - 20 - u,
           static_cast<float>(resultsButtonWidth), static_cast<float>(k * resultsButtonHeight));
    // RepeatButton is true as long as it is held, so the state follows the finger, while
    // resultsButtonPressed stays set after one touch. UpdateResultsButton does the rest in Update.
    if (GUI::RepeatButton(r, resultsButtonText)) {
      resultsButtonState = 1;
      resultsButtonPressed = true;
    } else {
      resultsButtonState = 2;
    }
  }
  // 5.
  GUI::Box(Rect(static_cast<float>(panelX), 15.0f * k + 70, 285, u),
           lit::distanceLabelPrefix + std::to_string(runDistance) + lit::multiplierLabelSeparator +
               std::to_string(multiplier));
  // The notice goes away by itself when a later try succeeds.
  if (runOver && saveFailed && !resultsSaved)
    GUI::Box(Rect(static_cast<float>(panelX), 45.0f * k + 80, 285, u), lit::resultsNotSavedText);
  // 6.
  if (!runOver) {
    // There is no pause button during a boost, which matches the keys in UpdatePauseKeys.
    if (!gamePaused && !speedHeld && GUI::Button(Rect(300, 10, 100, u), lit::pauseLabel)) {
      OwnAudio(this).PlayOneShot(clickSound, 1.0f);
      gamePaused = true;
    }
    if (gamePaused) {
      if (GUI::Button(Rect(300, 10, 140, u), lit::quitRunLabel)) Application::LoadLevel(lit::menuSceneName);
      // Resume sits well below quit, which takes over the pause button's place, so a second tap on
      // the same spot does not resume the run.
      if (GUI::Button(Rect(300, 100, 4.0f * k + 140, u), lit::resumeLabel)) {
        OwnAudio(this).PlayOneShot(clickSound, 1.0f);
        gamePaused = false;
      }
    }
  }
}

}  // namespace game
