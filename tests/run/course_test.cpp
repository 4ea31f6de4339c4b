/*
 * Checks obstacles, pickups and segment recyclers working together: placement, contacts, sliding,
 * recycling and removal once the run is over. Contacts are made by calling the handlers directly,
 * while drive.Frame runs the updates and timers that follow from them. The components talk through
 * statics: a recycler's trigger stores the segment names and raises a request, and the obstacles
 * answer it in their next updates. Tests with obstacles run a frame after building them, so that
 * they have chosen their place before the test goes on.
 */
#include "run/course_fixture.h"

#include "engine/core/game_object.h"
#include "engine/physics/rigidbody.h"
#include "engine/physics/sphere_collider.h"

using namespace engine;
using game::CourseObstacle;
using game::MultiplierPickup;
using game::RunController;
using game::SegmentRecycler;
namespace lit = game::literals;

namespace {
struct CourseTest : testing_support::CourseFixture {};

// Raises the recycle request from its update, after the obstacles' updates, as the runner's move
// into a recycler trigger does.
class LateRequester : public engine::ScriptComponent {
  ENGINE_TYPE(LateRequester, engine::ScriptComponent)
 public:
  bool raise = false;
  void Update() override {
    if (raise) CourseObstacle::replaceObstaclesRequested = true;
    // Dropped in the same update, so one raise makes one request. Left on, it would raise the
    // request again right after the obstacles had answered it.
    raise = false;
  }
};
}  // namespace

TEST_F(CourseTest, ObstaclesStartInsideTheCourseAndKeepTheirHeightAndDepth) {
  auto* seg = Segment(lit::segmentAName, 0);
  std::vector<CourseObstacle*> obstacles;
  for (int i = 0; i < 20; ++i) obstacles.push_back(Obstacle(seg, 10.0f + static_cast<float>(i)));
  drive.Frame();
  for (auto* o : obstacles) {
    Vector3 p = o->transform()->localPosition();
    // placedX remembers the x drawn at the start and baseZ the depth the scene gave. Both ends of
    // the range, -45 and 16, are allowed.
    EXPECT_EQ(p.x, o->placedX);
    EXPECT_GE(p.x, -45);
    EXPECT_LE(p.x, 16);
    EXPECT_EQ(p.y, 2);
    EXPECT_EQ(o->baseZ, p.z);
  }
  // Something else moving an obstacle up or along is undone in its next update.
  obstacles[0]->transform()->setLocalPosition(Vector3(0, 9, 99));
  drive.Frame();
  // x keeps the 0 set by hand and does not return to placedX, because the update restores height
  // and depth alone.
  EXPECT_EQ(obstacles[0]->transform()->localPosition(), Vector3(0, 2, 10));
}

TEST_F(CourseTest, ShieldsAbsorbTwoHitsThenHealthPays) {
  auto* o = Obstacle(Segment(lit::segmentAName, 0));
  Collider* runner = Toucher(lit::playerTag);
  RunController::shields = 2;
  drive.Frame();
  struct Step { float shields; int health, barTarget, flash; const char* sound; };
  // Two shields go 2, 1, 0 while health stays at 100. The third hit finds none left, so it takes
  // 10 from health and from the bar target, starts the flash and plays the hurt sound instead of
  // the smash.
  const Step steps[] = {{1, 100, -5, 0, "smash"}, {0, 100, -5, 0, "smash"}, {0, 90, -15, 1, "hurt"}};
  for (const Step& s : steps) {
    FrameRecord::Clear();
    o->OnTriggerEnter(runner);
    EXPECT_EQ(RunController::shields, s.shields);
    EXPECT_EQ(RunController::health, s.health);
    EXPECT_EQ(RunController::healthBarTarget, s.barTarget);
    EXPECT_EQ(RunController::flashState, s.flash);
    EXPECT_EQ(Plays(s.sound), 1) << s.sound;
    EXPECT_FALSE(Shown(o));
    EXPECT_TRUE(Bursting(o));
    // At 60 frames a second 90 frames make up 1.5 s; the extra one makes sure the timer has run
    // out. The next step needs this, since a contact before then would be ignored.
    drive.Frames(91);  // 1.5 s: shown again
    EXPECT_TRUE(Shown(o));
    EXPECT_FALSE(o->isHit);
  }
}

TEST_F(CourseTest, ContactsThatDoNothing) {
  struct Case { const char* name; const char* tag; bool held, over; };
  const Case cases[] = {{"boost", lit::playerTag, true, false},
                        {"run over", lit::playerTag, false, true},
                        {"other tag", "Untagged", false, false},
                        {"blast after the run", lit::blastTag, false, true}};
  for (const Case& c : cases) {
    auto* o = Obstacle(Segment(lit::segmentAName, 0));
    drive.Frame();
    // Set after the frame, not before: with runOver on, an obstacle's own update plays the hurt
    // sound and begins its removal, which would spoil the checks below.
    RunController::speedHeld = c.held;
    RunController::runOver = c.over;
    FrameRecord::Clear();
    o->OnTriggerEnter(Toucher(c.tag));
    EXPECT_EQ(RunController::health, 100) << c.name;
    EXPECT_FALSE(o->isHit) << c.name;
    EXPECT_TRUE(Shown(o)) << c.name;
    EXPECT_FALSE(Bursting(o)) << c.name;
    EXPECT_EQ(Plays("smash") + Plays("hurt"), 0) << c.name;
    RunController::speedHeld = RunController::runOver = false;
  }
}

TEST_F(CourseTest, TheBlastSmashesWithoutCostEvenDuringABoost) {
  auto* o = Obstacle(Segment(lit::segmentAName, 0));
  // One shield is up so that a blast wrongly charged to the player would show as 0 shields.
  RunController::shields = 1;
  drive.Frame();
  // A held speed makes the obstacle ignore the player's collider, but the blast's tag still gets
  // through.
  RunController::speedHeld = true;
  o->OnTriggerEnter(Toucher(lit::blastTag));
  EXPECT_TRUE(o->isHit);
  EXPECT_FALSE(Shown(o));
  EXPECT_EQ(Plays("smash"), 1);
  EXPECT_EQ(RunController::shields, 1);
  EXPECT_EQ(RunController::health, 100);
}

TEST_F(CourseTest, ASecondContactWithinOneAndAHalfSecondsIsIgnored) {
  auto* o = Obstacle(Segment(lit::segmentAName, 0));
  Collider* runner = Toucher(lit::playerTag);
  drive.Frame();
  o->OnTriggerEnter(runner);
  // 80 frames are 1.33 s, still inside the lock, so neither the player nor the blast counts. The
  // 15 below bring it to 95 frames, or 1.58 s, and the next contact costs another 10 health.
  drive.Frames(80);
  o->OnTriggerEnter(runner);
  o->OnTriggerEnter(Toucher(lit::blastTag));
  EXPECT_EQ(RunController::health, 90);
  drive.Frames(15);
  o->OnTriggerEnter(runner);
  EXPECT_EQ(RunController::health, 80);
}

TEST_F(CourseTest, SlideStepsByDistance) {
  struct Case { int distance; float step; };
  // The step grows by 0.5 at 7000, 14000 and 21000, with nothing below 7000. The last band is
  // longer than the others: it runs to 28999, and from 29000 sliding stops.
  for (Case c : {Case{6999, 0}, Case{7000, 0.5f}, Case{13999, 0.5f}, Case{14000, 1.0f}, Case{21000, 1.5f},
                 Case{28999, 1.5f}, Case{29000, 0}, Case{40000, 0}}) {
    EXPECT_EQ(CourseObstacle::SlideStep(c.distance), c.step) << c.distance;
    auto* o = Obstacle(Segment(lit::segmentAName, 0));
    drive.Frame();
    // Starting from x 0 makes the position after one update equal to the step itself.
    o->transform()->setLocalPosition(Vector3(0, 2, 30));
    RunController::runDistance = c.distance;
    CourseObstacle::obstaclesSliding = c.distance >= 7000;  // as the run controller sets it
    drive.Frame();
    // The sign is negative because a new obstacle slides towards negative x first.
    EXPECT_FLOAT_EQ(o->transform()->localPosition().x, -c.step) << c.distance;
    // The segment goes with its obstacle, so that those of earlier distances do not pile up in the
    // engine.
    Object::DestroyImmediate(o->transform()->parent()->gameObject());
  }
}

TEST_F(CourseTest, SlidingTurnsAtBothEdgesAndStopsDuringAPause) {
  auto* o = Obstacle(Segment(lit::segmentAName, 0));
  drive.Frame();
  RunController::runDistance = 21000;
  CourseObstacle::obstaclesSliding = true;
  // At 21000 the step is 1.5, so the first frame lands exactly on the edge at -45.
  o->transform()->setLocalPosition(Vector3(-43.5f, 2, 30));
  drive.Frame();  // -45
  drive.Frame();  // at the edge: turns and steps back in the same update
  EXPECT_FLOAT_EQ(o->transform()->localPosition().x, -43.5f);
  EXPECT_EQ(o->slideDirection, 2);
  // The right edge behaves differently from the left: the turn uses up the update, so x is still
  // 16 afterwards and the first step back would come one frame later. The pause begins before that
  // step, which is why 16 is expected at the end.
  o->transform()->setLocalPosition(Vector3(16, 2, 30));
  drive.Frame();
  EXPECT_EQ(o->slideDirection, 1);
  RunController::gamePaused = true;
  drive.Frames(3);
  EXPECT_FLOAT_EQ(o->transform()->localPosition().x, 16);
}

TEST_F(CourseTest, EnteringSegmentAsTriggerMovesBAheadAndReplacesOnlyItsObstacles) {
  auto* a = Segment(lit::segmentAName, 142);
  auto* b = Segment(lit::segmentBName, 40);
  // An x and y other than zero show that recycling changes z alone.
  b->transform()->setPosition(Vector3(3, -1, 40));
  auto* trigger = GameObject::Create("Recycler");
  trigger->transform()->SetParent(a->transform(), false);
  trigger->transform()->setLocalPosition(Vector3(0, 5, 108));  // world z 250
  auto* recycler = trigger->AddComponent<SegmentRecycler>();
  recycler->otherSegment = b->transform();
  auto* onA = Obstacle(a);
  auto* onB = Obstacle(b);
  drive.Frame();  // the recycler's awake cleared the stale name, so both placed themselves
  EXPECT_EQ(SegmentRecycler::recycledSegmentName, "");
  const float aX = onA->placedX, bX = onB->placedX;

  recycler->OnTriggerEnter(Toucher("Untagged"));
  EXPECT_EQ(b->transform()->position().z, 40);

  recycler->OnTriggerEnter(Toucher(lit::playerTag));
  // 358 is the trigger's world z of 250 plus 108; where B stood before plays no part.
  EXPECT_EQ(b->transform()->position(), Vector3(3, -1, 358));
  EXPECT_EQ(SegmentRecycler::currentSegmentName, lit::segmentAName);
  EXPECT_EQ(SegmentRecycler::recycledSegmentName, lit::segmentBName);
  EXPECT_TRUE(CourseObstacle::replaceObstaclesRequested);
  drive.Frame();
  EXPECT_FALSE(CourseObstacle::replaceObstaclesRequested);  // answered once, by every obstacle
  EXPECT_EQ(onA->placedX, aX);
  // A new draw could repeat the old x by chance. The fixed seed from SetUp settles the outcome the
  // same way in every run.
  EXPECT_NE(onB->placedX, bX);

  // Once sliding has begun nobody is re-placed.
  const float bSliding = onB->placedX;
  CourseObstacle::obstaclesSliding = true;
  recycler->OnTriggerEnter(Toucher(lit::playerTag));
  drive.Frame();
  EXPECT_EQ(onB->placedX, bSliding);
}

TEST_F(CourseTest, ARequestRaisedAfterTheObstaclesUpdatedIsAnsweredInTheNextFrame) {
  auto* seg = Segment(lit::segmentBName, 0);
  std::vector<CourseObstacle*> obstacles = {Obstacle(seg, 10), Obstacle(seg, 40)};
  // Created after the obstacles, and the test relies on its update coming later in the frame than
  // theirs.
  auto* requester = GameObject::Create("Runner")->AddComponent<LateRequester>();
  drive.Frame();
  // No recycler exists here to store the name, and obstacles on a segment that is not the recycled
  // one would stay where they are.
  SegmentRecycler::recycledSegmentName = lit::segmentBName;
  std::vector<float> before = {obstacles[0]->placedX, obstacles[1]->placedX};
  requester->raise = true;
  drive.Frame();
  EXPECT_TRUE(CourseObstacle::replaceObstaclesRequested);
  drive.Frame();
  EXPECT_FALSE(CourseObstacle::replaceObstaclesRequested);
  // Both must have moved: a request cleared by the first obstacle to update would leave the second
  // in its old place.
  EXPECT_NE(obstacles[0]->placedX, before[0]);
  EXPECT_NE(obstacles[1]->placedX, before[1]);
}

TEST_F(CourseTest, RecycledNameFollowsTheEnteredSegment) {
  struct Case { const char* parent; const char* recycled; };
  // A recycler under A names B and the other way round. Under "Elsewhere" the stored name keeps
  // its old value, yet the other segment still moves, here to the trigger's z of 0 plus 108.
  for (Case c : {Case{lit::segmentAName, lit::segmentBName}, Case{lit::segmentBName, lit::segmentAName},
                 Case{"Elsewhere", "before"}}) {
    auto* trigger = GameObject::Create("Recycler");
    trigger->transform()->SetParent(Segment(c.parent, 0)->transform(), false);
    auto* r = trigger->AddComponent<SegmentRecycler>();
    r->otherSegment = Segment("Other", 0)->transform();
    SegmentRecycler::recycledSegmentName = "before";
    r->OnTriggerEnter(Toucher(lit::playerTag));
    EXPECT_EQ(SegmentRecycler::recycledSegmentName, c.recycled) << c.parent;
    EXPECT_EQ(r->otherSegment->position().z, 108) << c.parent;
  }
}

TEST_F(CourseTest, AtTheEndOfARunObstaclesGoWithinHalfASecond) {
  auto* seg = Segment(lit::segmentAName, 0);
  // The Ref reads as null once the obstacle is destroyed, so the loop can watch for that where a
  // raw pointer would dangle.
  Ref<CourseObstacle> o = Obstacle(seg);
  drive.Frame();
  RunController::runOver = true;
  int frames = 0, hurts = 0;
  while (o.get() && frames < 120) {
    FrameRecord::Clear();
    drive.Frame();
    hurts += Plays("hurt");
    ++frames;
  }
  EXPECT_EQ(o.get(), nullptr);
  // Half a second is 30 frames, with up to two more allowed for the frame in which the timer
  // starts or ends.
  EXPECT_GE(frames, 30);
  EXPECT_LE(frames, 32);
  EXPECT_EQ(hurts, frames);  // the sound restarts in every frame until the obstacle is gone
}

namespace {
MultiplierPickup* Pickup(GameObject* segment, Vector3 local) {
  auto* p = GameObject::Create("Pickup");
  p->transform()->SetParent(segment->transform(), false);
  p->transform()->setLocalPosition(local);
  p->AddComponent<SphereCollider>()->setIsTrigger(true);
  p->AddComponent<AudioSource>()->playOnAwake = false;
  auto* m = p->AddComponent<MultiplierPickup>();
  m->pickupSound = AudioClip::Create("pickup", 441, 1, 44100);
  return m;
}
}  // namespace

TEST_F(CourseTest, APickupCountsOnEveryPassButNotAfterTheRun) {
  auto* pickup = Pickup(Segment(lit::segmentBName, 0), Vector3(-8, 2, 40));
  Collider* runner = Toucher(lit::playerTag);
  // Unlike an obstacle, a pickup has no lock after a contact: passes 10 frames apart all count.
  // The untagged collider adds nothing, so three passes take the multiplier from 1 to 4.
  for (int pass = 0; pass < 3; ++pass) {
    pickup->OnTriggerEnter(runner);
    pickup->OnTriggerEnter(Toucher("Untagged"));
    drive.Frames(10);
  }
  EXPECT_EQ(RunController::multiplier, 4);
  EXPECT_EQ(Plays("pickup"), 3);
  EXPECT_EQ(pickup->transform()->localPosition(), Vector3(-8, 2, 40));  // stays where the scene put it
  RunController::runOver = true;
  pickup->OnTriggerEnter(runner);
  EXPECT_EQ(RunController::multiplier, 4);
}

TEST_F(CourseTest, PickupsFlyForwardAndAreGoneOneSecondAfterTheRun) {
  Ref<MultiplierPickup> pickup = Pickup(Segment(lit::segmentAName, 0), Vector3(0, 2, 40));
  drive.Frame();
  RunController::runOver = true;
  int frames = 0;
  float lastZ = 40;
  bool forward = true;
  while (pickup.get() && frames < 200) {
    drive.Frame();
    ++frames;
    // Asked again because the frame just driven may have destroyed the pickup.
    if (pickup.get()) {
      forward = forward && pickup->transform()->position().z >= lastZ;
      lastZ = pickup->transform()->position().z;
    }
  }
  EXPECT_EQ(pickup.get(), nullptr);
  // One second is 60 frames; the tolerance covers the frame in which the wait begins or ends.
  EXPECT_NEAR(frames, 61, 1);
  EXPECT_TRUE(forward);
  EXPECT_GT(lastZ, 100);
}

TEST_F(CourseTest, ReplaceMovesOnlyPickupsOutsideTheCurrentSegment) {
  auto* a = Segment(lit::segmentAName, 100);
  auto* b = Segment(lit::segmentBName, 200);
  auto* onA = Pickup(a, Vector3(5, 2, 10));
  auto* onB = Pickup(b, Vector3(5, 2, 10));
  SegmentRecycler::currentSegmentName = lit::segmentAName;
  // The first pickup to update answers the request and clears it.
  MultiplierPickup::replacePickupsRequested = true;
  drive.Frame();
  EXPECT_FALSE(MultiplierPickup::replacePickupsRequested);
  // Neither pickup moves, for different reasons. The one on A lies on the current segment, and by
  // updating first it clears the request before the one on B can see it.
  EXPECT_EQ(onA->transform()->position(), Vector3(5, 2, 110));
  EXPECT_EQ(onB->transform()->position(), Vector3(5, 2, 210));
  // Called directly, Replace needs no request. It draws a new x and keeps the parent, height and
  // depth; B stands at x 0, so the local and world x agree.
  onB->Replace();
  EXPECT_EQ(onB->transform()->parent(), b->transform());
  EXPECT_EQ(onB->transform()->position(), Vector3(static_cast<float>(onB->pickupX), 2, 210));
  // Integers from -45 to 44.
  int low = 100, high = -100;
  // With 90 possible values, 400 draws still miss a given end about once in 87 tries, so this
  // check depends on the fixed seed. low and high start outside the range so that the first draw
  // replaces both.
  for (int i = 0; i < 400; ++i) {
    onB->Replace();
    low = std::min(low, onB->pickupX);
    high = std::max(high, onB->pickupX);
  }
  EXPECT_EQ(low, -45);
  EXPECT_EQ(high, 44);
}
