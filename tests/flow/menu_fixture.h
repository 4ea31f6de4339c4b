#pragma once
// The menu scene in miniature: the menu with its audio source and click, and the cover.
#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_source.h"
#include "engine/core/game_object.h"
#include "engine/render/screen_image.h"
#include "flow/flow_fixture.h"
#include "flow/main_menu.h"
#include "literals.h"

namespace testing_support {

struct MenuFixture : FlowFixture {
  using MainMenu = game::MainMenu;

  void Build(bool withAudio = true) {
    auto* host = engine::GameObject::Create("Menu");
    if (withAudio) host->AddComponent<engine::AudioSource>();
    cover = engine::GameObject::Create("Cover")->AddComponent<engine::ScreenImage>();
    cover->color = engine::Color(0, 0, 0, 0);
    menu = host->AddComponent<MainMenu>();
    menu->coverOverlay = cover;
    menu->clickSound = engine::AudioClip::Create("click", 441, 1, 44100);
  }
  // Builds the menu and lets the panel open.
  void Open() {
    Build();
    Frames(7);
  }
  // Shows a screen at rest, as if reached by a finished slide.
  void Show(const char* screen) {
    menu->currentScreen = menu->targetScreen = screen;
    Frame();
  }
  void Rebuild() {
    eng.DestroyAll();
    Open();
  }

  MainMenu* menu = nullptr;
  engine::ScreenImage* cover = nullptr;
};

}  // namespace testing_support
