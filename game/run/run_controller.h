#pragma once
// RunController: owns a run. It keeps the run's state, applies the per-frame rules (difficulty,
// multiplier steps, the challenge goal, the crash), counts the final score up on the results
// panel, saves the results once, runs the two runner powers and draws the run's interface.
#include <functional>
#include <memory>
#include <string>

#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_source.h"
#include "engine/core/script_component.h"
#include "engine/core/transform.h"
#include "engine/gui/gui_skin.h"
#include "engine/render/screen_image.h"
#include "engine/render/texture2d.h"

namespace game {

class RunController : public engine::ScriptComponent {
  ENGINE_TYPE(RunController, engine::ScriptComponent)
 public:
  static void Describe(engine::TypeInfo<RunController>& t);

  // Shared run state.
  static inline int health = 100;
  static inline int runDistance = 0;
  static inline int healthBarTarget = -5;
  static inline bool runOver = false;
  static inline bool gamePaused = false;
  static inline int multiplier = 1;
  static inline float shields = 0;
  static inline int flashState = 0;  // 0 idle, 1 rising, 2 falling; never reset by a run start
  static inline bool speedHeld = false;
  static inline bool runHalted = false;
  static inline int difficultyBonus = 0;

  // Scene references.
  std::shared_ptr<engine::Texture2D> healthBarTexture;
  engine::Ref<engine::AudioSource> endSoundSource;
  std::shared_ptr<engine::AudioClip> endSoundClip;
  std::shared_ptr<engine::GuiSkin> standardSkin;
  std::shared_ptr<engine::GuiSkin> largeSkin;
  std::string resultsButtonText;
  engine::Ref<engine::Transform> secondRunnerModel;
  engine::Ref<engine::Transform> firstRunnerModel;
  engine::Ref<engine::Transform> blastEffect;
  std::shared_ptr<engine::AudioClip> powerSound;
  std::shared_ptr<engine::AudioClip> clickSound;
  engine::Ref<engine::ScreenImage> flashOverlay;
  engine::Ref<engine::Transform> throwObject;

  // Run values, set by the run start.
  int shownHealth = 0;
  int healthBarX = 0;
  int panelX = 0;
  int panelY = 0;
  int resultsButtonWidth = 0;
  int resultsButtonHeight = 0;
  int resultsButtonX = 0;
  int resultsButtonY = 0;
  int resultsButtonState = 0;  // 0 never touched, 1 held in the last pass, 2 not held
  bool resultsButtonPressed = false;
  int tallyBase = 0;
  bool tallyBaseTaken = false;
  bool resultsSaved = false;
  int nextMultiplierStep = 0;
  int blastsLeft = 0;
  bool blastReady = false;
  int throwsLeft = 0;
  bool throwReady = false;
  bool saveFailed = false;      // the store refused this run's results; the save is retried
  bool rewardPending = false;   // the challenge reward still has to be stored

  void Start() override;
  void Update() override;
  void OnGui() override;

  engine::Coroutine BlastRoutine();
  engine::Coroutine ThrowRoutine();
  engine::Coroutine CrashRoutine();

 private:
  void UpdateFlash();
  void UpdateResults();
  void UpdateResultsButton();
  void UpdatePauseKeys();
  bool TryStore(const std::function<void()>& write);

  bool refusalLogged_ = false;  // a refused write of this run has been logged
  bool BlastOffered() const;
  void SetBlastVisible(bool on);
};

}  // namespace game
