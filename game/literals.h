#pragma once
// Every literal role of the game: one text per role, shared by every component that uses it,
// and the game's numbers, from which every text that names one is made.
#include <string>

namespace game::literals {

// Prices, levels and goals.
inline constexpr int secondRunnerPrice = 5000;
inline constexpr int abilityPrice = 2000;
inline constexpr int firstUpgradePrice = 10000;  // buys level 1
inline constexpr int upgradeLevelPrice = 100;    // each level after the first
inline constexpr int upgradeTopLevel = 200;      // levels above it are not sold
inline constexpr int challengeGoal = 7500;       // distance of a won challenge run
inline constexpr int themeTier1Score = 7000;     // final scores that unlock the themes
inline constexpr int themeTier2Score = 14000;
inline constexpr int themeTier3Score = 21000;

inline std::string CoinsText(int n) { return std::to_string(n) + " coins"; }

// Scenes, loaded by name.
inline constexpr const char* launchSceneName = "launch";
inline constexpr const char* menuSceneName = "menu";
inline constexpr const char* gameSceneName = "game";

// Saved entries (see docs/saved-data.md).
inline constexpr const char* coinsKey = "coins";
inline constexpr const char* bestScoreKey = "bestScore";
inline constexpr const char* secondRunnerOwnedKey = "secondRunnerOwned";
inline constexpr const char* upgradeLevelKey = "upgradeLevel";
inline constexpr const char* abilityOwnedKey = "abilityOwned";
inline constexpr const char* rewardUnlockedKey = "rewardUnlocked";
// The three extra themes: each key is also the theme's identifier.
inline constexpr const char* themeTier1 = "themeDusk";
inline constexpr const char* themeTier2 = "themeNight";
inline constexpr const char* themeTier3 = "themeNeon";
inline constexpr const char* defaultTheme = "themeDay";

// Runners.
inline constexpr const char* firstRunnerId = "sprinter";
inline constexpr const char* secondRunnerId = "guardian";

// Tags and object names of the game scene.
inline constexpr const char* playerTag = "Player";
inline constexpr const char* blastTag = "Blast";
inline constexpr const char* impactSoundTag = "Ground";
inline constexpr const char* spawnPointName = "SpawnPoint";

// The course.
inline constexpr const char* segmentAName = "SegmentA";
inline constexpr const char* segmentBName = "SegmentB";
inline constexpr const char* obstacleBurstChildName = "Burst";
inline constexpr const char* obstacleBodyChildName = "Body";
inline constexpr const char* obstacleMeshChildName = "Mesh";
inline constexpr const char* boostAnnouncementText = "SPEED BOOST!";

// Log lines.
inline constexpr const char* obstaclePlacedLogPrefix = "Obstacle placed at x ";
inline constexpr const char* segmentLogText = "Segment entered ";
inline constexpr const char* recycledLogPrefix = "Segment moved ahead: ";
inline constexpr const char* boostRollLogPrefix = "Boost roll ";
inline constexpr const char* boostEndLogText = "Boost winding down";
// A run whose results the store refused: once on screen, once in the log with the reason.
inline constexpr const char* resultsNotSavedText = "This run could not be saved";
inline constexpr const char* resultsNotSavedLogPrefix = "The run's results could not be saved: ";

// Run interface.
inline constexpr const char* okLabel = "OK";
inline constexpr const char* themeUnlockedText = "New theme unlocked!";
inline constexpr const char* healthLabelPrefix = "Health: ";
inline constexpr const char* shieldsLabelPrefix = "Shields: ";
inline constexpr const char* blastsLabelPrefix = "Blasts: ";
inline constexpr const char* throwsLabelPrefix = "Throw: ";
// The distance is the score so far; the results count it up to the final score.
inline constexpr const char* distanceLabelPrefix = "Score: ";
inline constexpr const char* multiplierLabelSeparator = "   x";
inline constexpr const char* pauseLabel = "Pause";
inline constexpr const char* quitRunLabel = "Quit run";
inline constexpr const char* resumeLabel = "Resume";

// Start-up splash.
inline constexpr const char* loadingText = "Loading...";
inline constexpr const char* unsupportedDeviceText = "Not supported";
inline constexpr const char* quitLabel = "Quit";

// Menu screens, named by identifier.
inline constexpr const char* mainScreen = "main";
inline constexpr const char* shopScreen = "shop";
inline constexpr const char* runnerSelectScreen = "runnerSelect";
inline constexpr const char* notEnoughCoinsScreen = "notEnoughCoins";
inline constexpr const char* upgradeMaxedScreen = "upgradeMaxed";
inline constexpr const char* needSecondRunnerScreen = "needSecondRunner";
inline constexpr const char* challengeInfoScreen = "challengeInfo";
inline constexpr const char* buySecondRunnerScreen = "buySecondRunner";
inline constexpr const char* buyUpgradeScreen = "buyUpgrade";
inline constexpr const char* buyAbilityScreen = "buyAbility";
inline constexpr const char* useUpgradeScreen = "useUpgrade";
inline constexpr const char* useAbilityScreen = "useAbility";
inline constexpr const char* loadingScreen = "loading";

// Main menu.
inline constexpr const char* playLabel = "Play";
inline constexpr const char* shopLabel = "Shop";
inline constexpr const char* coinsPrefix = "Coins: ";
inline constexpr const char* coinsSuffix = "";
inline constexpr const char* bestPrefix = "Best score: ";
inline constexpr const char* runnerSelectTitle = "Choose your runner";
inline constexpr const char* firstRunnerLabel = "Sprinter";
inline constexpr const char* secondRunnerLabel = "Guardian";
inline constexpr const char* backLabel = "Back";
inline constexpr const char* yesLabel = "Yes";
inline constexpr const char* noLabel = "No";
inline constexpr const char* useUpgradeQuestion = "Use shields?";
inline constexpr const char* useAbilityQuestion = "Use the blast?";

// Shop.
inline constexpr const char* upgradeLabel = "Shields";
inline constexpr const char* abilityLabel = "Blast";
inline constexpr const char* rewardLabel = "Throw";
inline constexpr const char* ownedText = ": owned";
inline const std::string secondRunnerPriceText = ": " + CoinsText(secondRunnerPrice);
inline const std::string abilityPriceText = ": " + CoinsText(abilityPrice);
inline const std::string upgradePriceText = ": " + CoinsText(firstUpgradePrice);
inline const std::string upgradeLevelPrefix = ": " + CoinsText(upgradeLevelPrice) + " a level, now ";
inline constexpr const char* upgradeMaxText = ": top level";
inline constexpr const char* rewardUnlockedText = ": earned";
inline constexpr const char* rewardLockedText = ": take the challenge";
inline constexpr const char* notEnoughCoinsText = "Not enough coins";
inline constexpr const char* upgradeMaxedText = "Shields are at the top level";
inline constexpr const char* needSecondRunnerText = "Buy the Guardian first";
inline const std::string buySecondRunnerText = "Buy the Guardian for " + CoinsText(secondRunnerPrice) + "?";
inline const std::string buyAbilityText = "Buy the Sprinter's blast for " + CoinsText(abilityPrice) + "?";
inline constexpr const char* buyUpgradeTextPrefix = "Shields at level ";
inline const std::string buyUpgradeTextSuffix = ". One more? The first costs " + CoinsText(firstUpgradePrice) +
                                                ", each after it " + CoinsText(upgradeLevelPrice) + ".";
inline const std::string challengeInfoText =
    "Reach " + std::to_string(challengeGoal) + " with the Sprinter to earn the throw";

// Themes.
// Named after their skies (ThemeSkyColour): orange, lilac, pale blue and lime. The identifiers
// above are saved keys and stay as the first release named them.
inline constexpr const char* defaultThemeLabel = "Sunset";
inline constexpr const char* themeTier1Label = "Dusk";
inline constexpr const char* themeTier2Label = "Glacier";
inline constexpr const char* themeTier3Label = "Neon";
inline const std::string themeHintText = "Score " + std::to_string(themeTier1Score) + " for a new theme";

// Character motor and third-person controls.
inline constexpr const char* horizontalAxisName = "Horizontal";
inline constexpr const char* verticalAxisName = "Vertical";
inline constexpr const char* jumpButtonName = "Jump";
inline constexpr const char* snapButtonName = "Snap";
inline constexpr const char* switchViewButtonName = "Switch view";
inline constexpr const char* mouseXAxisName = "Mouse X";
inline constexpr const char* mouseYAxisName = "Mouse Y";
// Messages: each text is the name of the operation its receivers implement.
inline constexpr const char* jumpMessage = "OnJump";
inline constexpr const char* landMessage = "OnLand";
inline constexpr const char* fallMessage = "OnFall";
inline constexpr const char* externalVelocityMessage = "OnExternalVelocity";
inline constexpr const char* jumpStartMessage = "StartJump";
inline constexpr const char* apexMessage = "OnJumpApex";
inline constexpr const char* landedMessage = "OnJumpLanded";
inline constexpr const char* fireMessage = "OnActivate";
inline constexpr const char* destroyOperationName = "DestroySelf";
inline constexpr const char* dragRoutineName = "DragRoutine";
inline constexpr const char* draggerObjectName = "Rigidbody dragger";
inline constexpr const char* noAnimationWarning = "ThirdPersonAnimatedController: no Animation on the character; it moves unanimated";
inline constexpr const char* noIdleClipWarning = "ThirdPersonAnimatedController: no idle clip; animation is off";
inline constexpr const char* noWalkClipWarning = "ThirdPersonAnimatedController: no walk clip; animation is off";
inline constexpr const char* noRunClipWarning = "ThirdPersonAnimatedController: no run clip; animation is off";
inline constexpr const char* noJumpClipWarning = "ThirdPersonAnimatedController: no jump pose clip; animation is off";
inline constexpr const char* noCameraWarning = "ThirdPersonFollowCamera: no camera to move; the component turns itself off";
inline constexpr const char* noControllerWarning = "ThirdPersonFollowCamera: no ThirdPersonAnimatedController on the target; the camera stays put";

}  // namespace game::literals
