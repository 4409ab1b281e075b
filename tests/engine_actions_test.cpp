/*
 * Runs the engine's timed actions on nodes and checks where they leave position, scale, rotation,
 * opacity, visibility and image. Each test puts a node into the fixture's scene, starts actions on
 * it and steps time with frames(), sixty frames to the second. Nothing changes between
 * run_action() and the first frame, so checks follow the stepping. The tests cover overlapping
 * moves, exact end values, easing, sequences, endless repeats and callbacks that stop or remove
 * the node they run on.
 */
#include <gtest/gtest.h>

#include <functional>

#include "engine/action.h"
#include "engine/image_node.h"
#include "engine_fixture.h"

using namespace engine;

using Actions = EngineStage;

namespace {
// The new node starts at the origin with scale 1, and the expected values count on that.
Node* placed(Scene* scene) {
    Node* n = Node::create();
    scene->add_child(n);
    return n;
}
}  // namespace

// Each move adds its own share per frame and does not write a position worked out from its start.
// The second begins a third of the way, near -256; a move that wrote start plus distance would end
// near -1024 and lose the rest of the first.
TEST_F(Actions, OverlappingMoveBysAddUp) {
    Node* strip = placed(scene);
    strip->run_action(act::move_by(0.5, {-768, 0}));
    frames(10);
    strip->run_action(act::move_by(0.5, {-768, 0}));
    frames(60);
    EXPECT_NEAR(strip->position().x, -1536, 1e-2);
    EXPECT_EQ(strip->running_action_count(), 0);
}

// Back easing runs below 0 and above 1 on its way, so the shares added per frame change sign.
// Their sum must still be the full distance for each move.
TEST_F(Actions, EasedOverlappingMoveBysStillAddUp) {
    Node* strip = placed(scene);
    strip->run_action(act::ease_back_in_out(act::move_by(1.0, {-768, 0})));
    frames(20);
    strip->run_action(act::ease_back_in_out(act::move_by(1.0, {-768, 0})));
    frames(80);
    EXPECT_NEAR(strip->position().x, -1536, 1e-2);
}

// The short move starts at 0.5 s and ends at about 0.7 s, while the long one runs until 1.0 s and
// so writes the last position.
TEST_F(Actions, OverlappingMoveTosEndOnTheTargetOfTheLastToEnd) {
    Node* n = placed(scene);
    n->run_action(act::move_to(1.0, {100, 100}));
    frames(30);
    n->run_action(act::move_to(0.2, {300, 0}));
    frames(60);
    EXPECT_EQ(n->position(), (Vec2{100, 100}));
}

// An action of no length is not applied inside run_action(); it waits for the next frame like any
// other.
TEST_F(Actions, ZeroSecondActionTakesEffectOnTheNextFrame) {
    Node* n = placed(scene);
    n->run_action(act::scale_to(0, 0.25f));
    n->run_action(act::hide());
    EXPECT_FLOAT_EQ(n->scale_x(), 1);
    EXPECT_TRUE(n->visible());
    frames(1);
    EXPECT_FLOAT_EQ(n->scale_x(), 0.25f);
    EXPECT_FALSE(n->visible());
}

// make builds a new action for its case, and at_end compares without tolerance.
struct EndCase {
    const char* name;
    std::function<ActionPtr()> make;
    std::function<bool(Node*)> at_end;
};

// Exact equality means that the last step has to land on the target itself, with no rounding left
// over from the steps before.
TEST_F(Actions, EveryActionEasedOrNotEndsExactlyOnItsFinalValue) {
    const std::vector<EndCase> cases = {
        {"move_to", [] { return act::move_to(0.7, {123.25f, -45.5f}); }, [](Node* n) { return n->position() == Vec2{123.25f, -45.5f}; }},
        {"ease_back_out move_to", [] { return act::ease_back_out(act::move_to(0.9, {10, 20})); }, [](Node* n) { return n->position() == Vec2{10, 20}; }},
        {"ease_back_in_out move_to", [] { return act::ease_back_in_out(act::move_to(0.5, {-768, 0})); }, [](Node* n) { return n->position() == Vec2{-768, 0}; }},
        {"ease_back_out move_by", [] { return act::ease_back_out(act::move_by(1.3, {0, 480})); }, [](Node* n) { return n->position() == Vec2{0, 480}; }},
        {"scale_to", [] { return act::scale_to(0.7, 0.9f); }, [](Node* n) { return n->scale_x() == 0.9f && n->scale_y() == 0.9f; }},
        {"scale_to xy", [] { return act::scale_to(1.0, 1.0f, 0.8f); }, [](Node* n) { return n->scale_x() == 1.0f && n->scale_y() == 0.8f; }},
        {"rotate_to", [] { return act::rotate_to(1.0, -5); }, [](Node* n) { return n->rotation() == -5.0f; }},
        {"rotate_by", [] { return act::ease_back_out(act::rotate_by(0.5, 180)); }, [](Node* n) { return n->rotation() == 180.0f; }},
        {"fade_to", [] { return act::fade_to(0.3, 150); }, [](Node* n) { return n->opacity() == 150; }},
        {"fade_out", [] { return act::fade_out(0.8); }, [](Node* n) { return n->opacity() == 0; }},
        {"sequence", [] { return act::seq(act::delay(0.1), act::scale_to(0.2, 1.1f), act::scale_to(0.2, 0.9f), act::scale_to(0.2, 1.0f)); },
         [](Node* n) { return n->scale_x() == 1.0f; }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Node* n = placed(scene);
        n->run_action(c.make());
        // 100 frames are about 1.67 s, longer than the longest case of 1.3 s.
        frames(100);
        EXPECT_TRUE(c.at_end(n));
        EXPECT_EQ(n->running_action_count(), 0);
    }
}

// Eased progress may leave the range 0 to 1 in between but has to be exactly 1 at the end, or
// eased actions would miss their targets.
TEST_F(Actions, BackEasingOvershootsAndReturns) {
    EXPECT_GT(act::back_out(0.7f), 1.0f);
    EXPECT_LT(act::back_in_out(0.2f), 0.0f);
    EXPECT_EQ(act::back_out(1.0f), 1.0f);
    EXPECT_EQ(act::back_in_out(1.0f), 1.0f);
    EXPECT_NEAR(act::back_in_out(0.5f), 0.5f, 1e-6);
}

TEST_F(Actions, ScaleToStartsFromTheValueWhenItStarts) {
    Node* n = placed(scene);
    n->set_scale(0);
    n->run_action(act::seq(act::delay(1.0), act::scale_to(1.0, 1.0f)));
    frames(30);
    // Set during the delay. Had the scale action taken its start value when the sequence was
    // started, it would run from 0 and stand near 0.5 at the check instead of 0.75.
    n->set_scale(0.5f);
    frames(60);  // the delay ended at 1.0 s; half of the scale from 0.5 is done
    EXPECT_NEAR(n->scale_x(), 0.75f, 0.02f);
}

// One cycle takes 60 frames, so 6000 frames are 100 whole cycles and 30 more reach the low point.
// Time lost at each change of step would add up and show here.
TEST_F(Actions, RepeatForeverKeepsCyclingWithoutDrift) {
    Node* n = placed(scene);
    n->run_action(act::repeat_forever(act::seq(act::scale_to(0.5, 0.9f), act::scale_to(0.5, 1.0f))));
    frames(60 * 100);
    EXPECT_NEAR(n->scale_x(), 1.0f, 1e-4);
    frames(30);
    EXPECT_NEAR(n->scale_x(), 0.9f, 1e-4);
    EXPECT_EQ(n->running_action_count(), 1);
}

TEST_F(Actions, FrameAnimationShowsEachFrameForItsDelay) {
    ImageNode* img = ImageNode::create("Loading-1.png");
    scene->add_child(img);
    img->run_action(act::repeat_forever(act::animate({"Loading-1.png", "Loading-2.png", "Loading-3.png", "Loading-4.png"}, 0.5)));
    // This one frame moves the later checks just past each change: they fall on frames 31, 91 and
    // 121, with an image change every 30.
    frames(1);
    EXPECT_EQ(img->image_file(), "Loading-1.png");
    frames(30);
    EXPECT_EQ(img->image_file(), "Loading-2.png");
    frames(60);
    EXPECT_EQ(img->image_file(), "Loading-4.png");
    frames(30);
    EXPECT_EQ(img->image_file(), "Loading-1.png");
}

// The callback clears the node's actions while they are being stepped. The rest of its own
// sequence must not run either, so x stays 0.
TEST_F(Actions, CallBackCanStopItsOwnNodesActions) {
    Node* n = placed(scene);
    n->run_action(act::seq(act::call([n] { n->stop_all_actions(); }), act::move_by(1, {100, 0})));
    n->run_action(act::move_by(1, {0, 100}));
    frames(70);
    EXPECT_FLOAT_EQ(n->position().x, 0);
    EXPECT_EQ(n->running_action_count(), 0);
}

// The node leaves the scene in the middle of its own sequence, with a move still to come, and the
// frames after that must run without it.
TEST_F(Actions, CallBackCanRemoveItsNode) {
    Node* n = placed(scene);
    n->run_action(act::seq(act::delay(0.1), act::call([n] { n->remove_from_parent(); }), act::move_by(1, {100, 0})));
    frames(120);
    EXPECT_TRUE(scene->children().empty());
}
