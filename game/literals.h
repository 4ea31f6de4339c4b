#pragma once
// Every literal role of the game: one text per role, shared by every component that uses it.
namespace game::literals {

// Scenes, loaded by name. The menu scene's name is also the pause button's label.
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

// Run interface.
inline constexpr const char* okLabel = "OK";
inline constexpr const char* themeUnlockedText = "New theme unlocked!";
inline constexpr const char* healthLabelPrefix = "Health: ";
inline constexpr const char* shieldsLabelPrefix = "Shields: ";
inline constexpr const char* blastsLabelPrefix = "Blasts: ";
inline constexpr const char* throwsLabelPrefix = "Throw: ";
inline constexpr const char* distanceLabelPrefix = "Distance: ";
inline constexpr const char* multiplierLabelSeparator = "  x";
inline constexpr const char* quitRunLabel = "Quit run";
inline constexpr const char* resumeLabel = "Resume";

}  // namespace game::literals
