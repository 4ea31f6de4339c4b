#pragma once
// Every literal role of the game: one text per role, shared by every component that uses it.
namespace game::literals {

// Scenes, loaded by name.
inline constexpr const char* launchSceneName = "launch";
inline constexpr const char* menuSceneName = "menu";
inline constexpr const char* gameSceneName = "game";

}  // namespace game::literals
