/*
 * Sets up a boost's start trigger, end trigger and moving piece, calls the trigger handlers by
 * hand and lets frames do the rest. The start trigger's boostState goes from 0 (ready) to 1
 * (rising) and ends at 2 (finished). The flags and speeds are static, shared by the components and
 * by the tests, so each boost test begins with Build(), which brings them to a known state. A last
 * test covers the collision sound on its own.
 */
#include "run/course_fixture.h"

#include "control/tilt_run_control.h"
#include "engine/core/game_object.h"
#include "engine/physics/collision.h"
#include "run/boost_zone_end.h"
#include "run/speed_hold_release.h"
#include "run/tagged_collision_sound.h"

using namespace engine;
using game::BoostZoneEnd;
using game::BoostZoneStart;
using game::MainMenu;
using game::RunController;
using game::TiltRunControl;
namespace lit = game::literals;

namespace {
struct BoostTest : testing_support::CourseFixture {
  // The piece counts as low at -7 but no longer at -6.9, which is why the height is a parameter. A
  // second call adds a new set of objects and points the members at it; it does not destroy the
  // old set.
  void Build(float pieceY = -7) {
    piece = GameObject::Create("BoostPiece")->transform();
    piece->setPosition(Vector3(4, pieceY, 600));
    auto* s = GameObject::Create("BoostStart");
    s->transform()->setPosition(Vector3(0, 5, 300));
    start = s->AddComponent<BoostZoneStart>();
    start->boostPiece = piece;
    auto* e = GameObject::Create("BoostEnd");
    end = e->AddComponent<BoostZoneEnd>();
    end->boostPiece = piece;
    release = e->AddComponent<game::SpeedHoldRelease>();
    TiltRunControl::runSpeed = 40;
    TiltRunControl::heldRunSpeed = 40;
    BoostZoneStart::boostActive = true;  // stale from an earlier run: the start clears it
    BoostZoneEnd::boostEnding = true;
    // The components start in this frame and clear the two flags set above; handlers must not be
    // called before it.
    drive.Frame();
  }
  // Seeds the generator so that the next Range(0, 20) gives n.
  static void NextRoll(int n) {
    // Testing a seed uses up its first roll, so the seed found is set once more. n must be from 0
    // to 19, or the search finds no match.
    for (uint32_t seed = 1;; ++seed) {
      Random::InitState(seed);
      if (Random::Range(0, 20) == n) {
        Random::InitState(seed);
        return;
      }
    }
  }
  // Takes the lines out of the log, so ask once per roll.
  static bool RollLogged(int n) {
    for (auto& line : Log::TakeFrameLines())
      if (line.find(lit::boostRollLogPrefix + std::to_string(n)) != std::string::npos) return true;
    return false;
  }
  Transform* piece = nullptr;
  BoostZoneStart* start = nullptr;
  BoostZoneEnd* end = nullptr;
  game::SpeedHoldRelease* release = nullptr;
};
}  // namespace

TEST_F(BoostTest, TheStartClearsTheSharedFlags) {
  Build();
  EXPECT_FALSE(BoostZoneStart::boostActive);
  EXPECT_FALSE(BoostZoneEnd::boostEnding);
  EXPECT_EQ(start->boostState, 0);
}

TEST_F(BoostTest, RollsThatStartNothing) {
  struct Case { const char* name; int roll; const char* tag; bool challenge; float pieceY; bool logged; };
  // 17 is the highest roll that loses; 18 and 19 win. A challenge run still rolls and logs but
  // starts nothing, even with 19. With another tag or a raised piece there is no roll at all, so
  // nothing is logged.
  const Case cases[] = {{"roll 17", 17, lit::playerTag, false, -7, true},
                        {"roll 0", 0, lit::playerTag, false, -7, true},
                        {"challenge run", 19, lit::playerTag, true, -7, true},
                        {"other tag", 19, "Untagged", false, -7, false},
                        {"piece not low", 19, lit::playerTag, false, -6.9f, false}};
  for (const Case& c : cases) {
    Build(c.pieceY);
    MainMenu::challengeRun = c.challenge;
    // Drops earlier lines, so that RollLogged() sees just the roll of this entry.
    Log::TakeFrameLines();
    NextRoll(c.roll);
    start->OnTriggerEnter(Toucher(c.tag));
    EXPECT_EQ(RollLogged(c.roll), c.logged) << c.name;
    EXPECT_EQ(start->boostState, 0) << c.name;
    EXPECT_FALSE(RunController::speedHeld) << c.name;
    EXPECT_FALSE(BoostZoneStart::boostActive) << c.name;
    EXPECT_EQ(piece->position(), Vector3(4, c.pieceY, 600)) << c.name;
    MainMenu::challengeRun = false;
  }
  // A low roll leaves the trigger ready: the next entry rolls again and may win.
  Build();
  NextRoll(17);
  start->OnTriggerEnter(Toucher(lit::playerTag));
  NextRoll(18);
  start->OnTriggerEnter(Toucher(lit::playerTag));
  EXPECT_EQ(start->boostState, 1);
}

TEST_F(BoostTest, ABoostFromRollToRelease) {
  Build();
  // Not the held speed left from before: the boost must start from the run speed.
  TiltRunControl::runSpeed = 55;
  NextRoll(19);
  start->OnTriggerEnter(Toucher(lit::playerTag));
  // Winning moves the piece ahead from z 600 to 1390 at once; x and height stay, and the rise
  // starts from -7.
  EXPECT_EQ(piece->position(), Vector3(4, -7, 1390));
  EXPECT_TRUE(RunController::speedHeld);
  EXPECT_TRUE(BoostZoneStart::boostActive);
  EXPECT_EQ(TiltRunControl::heldRunSpeed, 55);
  // Rising: the announcement shows; the held speed climbs by one per update and stops at 260.
  int frames = 0, maxHeld = 0;
  // The cap of 400 frames keeps a piece that never arrives from hanging the test.
  while (start->boostState == 1 && frames < 400) {
    FrameRecord::Clear();
    drive.Frame();
    ++frames;
    maxHeld = std::max(maxHeld, TiltRunControl::heldRunSpeed);
  }
  EXPECT_NEAR(frames, 286, 2);  // 285 steps of 0.2 from -7 to 50, then the update that sees it
  EXPECT_GE(piece->position().y, 50);
  // From 55, one step per update reaches 260 after 205 updates, well before the rise ends at about
  // 286, so both the climb and the stop are covered. maxHeld shows that the limit was not passed
  // on the way.
  EXPECT_EQ(TiltRunControl::heldRunSpeed, 260);
  EXPECT_EQ(maxHeld, 260);
  FrameRecord::Clear();
  drive.Frame();
  for (auto& g : FrameRecord::gui()) EXPECT_NE(g.text, lit::boostAnnouncementText);  // risen: gone
  // The end: the climb stops, the held speed falls back to the run speed and the piece sinks.
  end->OnTriggerEnter(Toucher(lit::playerTag));
  release->OnTriggerEnter(Toucher(lit::playerTag));
  EXPECT_FALSE(BoostZoneStart::boostActive);
  EXPECT_FALSE(RunController::speedHeld);
  int lowest = 260;
  // frames goes on counting from the rise, so the cap of 2000 covers the whole boost.
  while (BoostZoneEnd::boostEnding && frames < 2000) {
    drive.Frame();
    ++frames;
    lowest = std::min(lowest, TiltRunControl::heldRunSpeed);
  }
  EXPECT_EQ(TiltRunControl::heldRunSpeed, 55);
  // The held speed comes down to the run speed of 55 and at no frame drops below it.
  EXPECT_EQ(lowest, 55);
  EXPECT_LE(piece->position().y, -7);
  EXPECT_GT(piece->position().y, -7.3f);
  EXPECT_EQ(start->boostState, 2);  // finished: no second boost from this trigger
  NextRoll(19);
  start->OnTriggerEnter(Toucher(lit::playerTag));
  EXPECT_EQ(start->boostState, 2);
}

TEST_F(BoostTest, TheAnnouncementBoxAtBothScales) {
  struct Case { int scale; Rect rect; };
  // Both boxes fit x = 300 + 4 x scale, width = 240 + 4 x scale and height = 30 x scale: scale 3
  // gives 312, 252 and 90.
  for (Case c : {Case{1, Rect(304, 10, 244, 30)}, Case{3, Rect(312, 10, 252, 90)}}) {
    Build();
    MainMenu::uiScale = c.scale;
    NextRoll(18);
    start->OnTriggerEnter(Toucher(lit::playerTag));
    FrameRecord::Clear();
    drive.Frame();
    const GuiRecord* box = nullptr;
    for (auto& g : FrameRecord::gui())
      if (g.text == lit::boostAnnouncementText) box = &g;
    ASSERT_NE(box, nullptr) << c.scale;
    EXPECT_EQ(box->kind, "Box");
    EXPECT_EQ(box->rect, c.rect) << c.scale;
    // This boost is still rising and would go on drawing its box, which the search in the next
    // case could pick up.
    Object::DestroyImmediate(start->gameObject());
    Object::DestroyImmediate(end->gameObject());
    Object::DestroyImmediate(piece->gameObject());
  }
}

TEST_F(BoostTest, AnEndPieceAlreadyLowEndsTheWindDownAfterOneStep) {
  Build();
  TiltRunControl::runSpeed = 40;
  TiltRunControl::heldRunSpeed = 200;
  RunController::speedHeld = true;
  // The piece never rose, so it is already at its low point: the wind-down takes at most one step
  // off the held speed, 200 to 199, and does not run on to 40. The release handler is not called,
  // so the hold stays on.
  end->OnTriggerEnter(Toucher(lit::playerTag));
  drive.Frames(5);
  EXPECT_FALSE(BoostZoneEnd::boostEnding);
  EXPECT_GE(TiltRunControl::heldRunSpeed, 199);
  EXPECT_TRUE(RunController::speedHeld);
  EXPECT_EQ(piece->position().y, -7);
}

TEST_F(BoostTest, OnlyThePlayerEndsABoostOrReleasesTheHold) {
  Build();
  // Set by hand as if a boost were running, so a reaction to the wrong tag would show as a change.
  RunController::speedHeld = true;
  BoostZoneStart::boostActive = true;
  end->OnTriggerEnter(Toucher("Untagged"));
  release->OnTriggerEnter(Toucher(lit::blastTag));
  EXPECT_TRUE(BoostZoneStart::boostActive);
  EXPECT_FALSE(BoostZoneEnd::boostEnding);
  EXPECT_TRUE(RunController::speedHeld);
}

TEST_F(BoostTest, TheImpactSoundPlaysOnlyForItsTag) {
  auto* thrown = GameObject::Create("Thrown");
  // With playOnAwake off, a play that is counted can come only from the collision.
  thrown->AddComponent<AudioSource>()->playOnAwake = false;
  auto* sound = thrown->AddComponent<game::TaggedCollisionSound>();
  sound->impactClip = AudioClip::Create("impact", 441, 1, 44100);
  struct Case { const char* tag; int plays; };
  for (Case c : {Case{lit::impactSoundTag, 1}, Case{lit::playerTag, 0}, Case{"Untagged", 0}}) {
    auto* other = GameObject::Create("Ground piece");
    other->tag = c.tag;
    Collision hit;
    hit.gameObject = other;
    hit.transform = other->transform();
    // Clears the record for each tag, so the count covers this one collision.
    FrameRecord::Clear();
    sound->OnCollisionEnter(hit);
    EXPECT_EQ(Plays("impact"), c.plays) << c.tag;
  }
}
