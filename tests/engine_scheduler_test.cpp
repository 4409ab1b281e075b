/*
 * Pins when scheduled calls run, counted in frames of 1/60 s, so delays turn into exact frame
 * numbers. The tests schedule calls on a scene or node, step the Director with frames(), and
 * compare its frame count or a call counter. They also cover calls that change the schedule or the
 * scene while they run, and what stopping the loop does to time already elapsed.
 */
#include <gtest/gtest.h>

#include "engine/action.h"
#include "engine_fixture.h"

using namespace engine;

using Timers = EngineStage;

TEST_F(Timers, TenSecondTimerFiresOnFrameSixHundredEveryRun) {
    for (int run = 0; run < 2; ++run) {
        // The frame count has to start from zero in each run; carried over from the first 700
        // frames, the second timer would report 1300 instead of 600.
        Director::get().reset();
        scene = Scene::create();
        Director::get().run_with_scene(scene);
        uint64_t fired_at = 0;
        scene->schedule_once("replace", [&](float) { fired_at = Director::get().frame_count(); }, 10.0f);
        frames(700);
        EXPECT_EQ(fired_at, 600u);
    }
}

TEST_F(Timers, ZeroDelayMeansTheNextFrame) {
    int fired = 0;
    scene->schedule_once("k", [&](float) { ++fired; }, 0);
    EXPECT_EQ(fired, 0);
    frames(1);
    EXPECT_EQ(fired, 1);
    frames(5);
    EXPECT_EQ(fired, 1);
}

TEST_F(Timers, SchedulingAPendingOneShotLeavesItUnchanged) {
    uint64_t fired_at = 0;
    int fired = 0;
    scene->schedule_once("enable", [&](float) { ++fired; fired_at = Director::get().frame_count(); }, 1.0f);
    frames(30);
    // The key is still pending, so this request is dropped whole, both its function and its delay.
    // Adding 100 would show the new function had run, and firing at frame 90 that the delay had
    // restarted.
    scene->schedule_once("enable", [&](float) { fired += 100; }, 1.0f);
    frames(120);
    EXPECT_EQ(fired, 1);
    EXPECT_EQ(fired_at, 60u);
}

TEST_F(Timers, CancelThenScheduleAgainRestartsTheDelay) {
    uint64_t fired_at = 0;
    scene->schedule_once("enable", [&](float) { fired_at = Director::get().frame_count(); }, 1.0f);
    frames(30);
    scene->unschedule("enable");
    scene->schedule_once("enable", [&](float) { fired_at = Director::get().frame_count(); }, 1.0f);
    frames(120);
    // The full second counts from the second request: 30 + 60 = 90.
    EXPECT_EQ(fired_at, 90u);
}

TEST_F(Timers, OneShotScheduledFromACallBackRunsOnALaterFrame) {
    std::vector<uint64_t> at;
    scene->schedule_once("a", [&](float) {
        at.push_back(Director::get().frame_count());
        scene->schedule_once("b", [&](float) { at.push_back(Director::get().frame_count()); }, 0);
        // Reusing the key of the call now running is accepted, so a one-shot no longer counts as
        // pending inside its own call. The added 1000 tells this second run apart from the first.
        scene->schedule_once("a", [&](float) { at.push_back(1000 + Director::get().frame_count()); }, 0);
    }, 0);
    frames(5);
    // The first call runs on frame 1. Both zero delays set inside it wait for frame 2 and then run
    // in the order they were scheduled.
    EXPECT_EQ(at, (std::vector<uint64_t>{1, 2, 1002}));
}

TEST_F(Timers, EveryFrameCallRunsEachFrameUntilCancelledFromInside) {
    int calls = 0;
    scene->schedule_every_frame("poll", [&](float dt) {
        EXPECT_NEAR(dt, 1.0f / 60, 1e-6);
        // Cancels the entry while its own function is still running, which must end the calls
        // after this one.
        if (++calls == 5) scene->unschedule("poll");
    });
    frames(20);
    EXPECT_EQ(calls, 5);
}

TEST_F(Timers, SceneReplacedFromInsideACallBackTakesEffectNextFrame) {
    // The new scene is not running yet, so this reference keeps it alive until the switch.
    RefPtr<Scene> keep(Scene::create());
    Scene* second = keep.get();
    int old_calls = 0, new_calls = 0;
    scene->schedule_every_frame("tick", [&](float) {
        ++old_calls;
        if (old_calls == 3) Director::get().replace_scene(second);
    });
    second->schedule_every_frame("tick", [&](float) { ++new_calls; });
    scene->schedule_once("later", [&](float) { ADD_FAILURE() << "old scene's timer ran after it left"; }, 0.5f);
    frames(3);
    // The request came during frame 3, yet the old scene stays the running one until frame 4
    // begins.
    EXPECT_EQ(Director::get().running_scene(), scene);
    frames(1);
    EXPECT_EQ(Director::get().running_scene(), second);
    frames(60);
    EXPECT_EQ(old_calls, 3);
    // The new scene already ticks on the frame of the switch: 1 + 60 = 61. The old scene's 0.5 s
    // timer would have come due at frame 30, well within this stretch.
    EXPECT_EQ(new_calls, 61);
}

TEST_F(Timers, TwoReplacementsScheduledApartTheFirstWins) {
    RefPtr<Scene> keep_spa(Scene::create()), keep_makeup(Scene::create());
    Scene* spa = keep_spa.get();
    Scene* makeup = keep_makeup.get();
    scene->schedule_once("spa", [&](float) { Director::get().replace_scene(spa); }, 1.0f);
    scene->schedule_once("makeup", [&](float) { Director::get().replace_scene(makeup); }, 1.5f);
    // The first timer asks for its scene at frame 60. The old scene has left long before frame 90,
    // so its second timer never gets to run.
    frames(200);
    EXPECT_EQ(Director::get().running_scene(), spa);
}

TEST_F(Timers, StoppedFrameLoopFreezesTimersAndActionsWhichResumeWhereTheyWere) {
    Node* n = Node::create();
    scene->add_child(n);
    n->run_action(act::move_to(2.0, {200, 0}));
    int fired = 0;
    scene->schedule_once("t", [&](float) { ++fired; }, 1.5f);
    frames(60);
    Director::get().stop_animation();
    frames(600);
    // One of the two seconds has passed, so the move is halfway. A single frame moves the node
    // about 1.67, so the tolerance would catch even one extra step.
    EXPECT_NEAR(n->position().x, 100, 0.5);
    EXPECT_EQ(fired, 0);
    Director::get().start_animation();
    // The timer had 0.5 s left when the loop stopped, which is 30 frames.
    frames(30);
    EXPECT_EQ(fired, 1);
    frames(30);
    EXPECT_FLOAT_EQ(n->position().x, 200);
}

// A node that left the stage (paused) and was cleaned up without a call pending leaves nothing
// behind in the scheduler: a node later made at the same address, as the allocator often does,
// gets its calls run.
TEST_F(Timers, ANodeCleanedUpWithoutCallsLeavesNoPauseBehind) {
    RefPtr<Node> node(Node::create());  // stands for both: the same address
    // Goes to the scheduler directly, because calls made through a node off stage would wait for
    // it to join one.
    Scheduler& s = Director::get().scheduler();
    s.pause(node.get());           // it leaves the stage
    s.unschedule_all(node.get());  // and is cleaned up, with nothing scheduled
    int fired = 0;
    s.schedule_once(node.get(), "k", [&](float) { ++fired; }, 0);  // the new node's first call
    frames(2);
    EXPECT_EQ(fired, 1);
    s.unschedule_all(node.get());
}
