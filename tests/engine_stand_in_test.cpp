// A capture taken at the end of a step stands in for the look it shows when that step's frame is
// drawn: the frame must be the one the nodes themselves draw, and the picture is used only when it
// can be.
#include <gtest/gtest.h>

#include "engine/action.h"
#include "engine/director.h"
#include "engine/image_node.h"
#include "engine/layer.h"
#include "engine/render_target.h"
#include "engine/sdl_canvas.h"
#include "engine/stand_in.h"
#include "engine_fixture.h"
#include "stand_in_frames.h"

using namespace engine;

namespace {

// With a see-through rim, as drawn art has (the software canvas blends part-transparent texels
// into an alpha short of opaque, so the rim is clear).
TexturePtr picture(int w, int h, Color4B c, bool clear_rim = false) {
    std::vector<uint8_t> px(size_t(w) * h * 4);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            uint8_t* p = &px[(size_t(y) * w + x) * 4];
            const bool rim = clear_rim && (x < 4 || y < 4 || x >= w - 4 || y >= h - 4);
            p[0] = c.r, p[1] = c.g, p[2] = c.b, p[3] = rim ? 0 : c.a;
        }
    return std::make_shared<Texture>(w, h, std::move(px), "test picture");
}

ImageNode* image(Node* parent, TexturePtr t, Vec2 at, int z) {
    ImageNode* n = ImageNode::create_with_texture(std::move(t));
    n->set_position(at.x, at.y);
    parent->add_child(n, z);
    return n;
}

enum class When { EndOfStep, DuringTheStep };

struct Case {
    const char* name;
    When when;
    bool background;       // an opaque picture under everything
    Vec2 later_look;       // where the look drawn over the button's z lies
    float shown_scale;     // the look's scale on stage; pictured at 1
    int steps_after;       // steps between the picture and the frame
    bool stands_in;
};

const Case kCases[] = {
    {"TakenAtTheEndOfTheStep", When::EndOfStep, true, {600, 200}, 1.f, 0, true},
    {"TakenWhileTheStepsActionsStillRun", When::DuringTheStep, true, {600, 200}, 1.f, 0, false},
    {"AStepInBetween", When::EndOfStep, true, {600, 200}, 1.f, 1, false},
    {"ShownSmallerThanPictured", When::EndOfStep, true, {600, 200}, 0.85f, 0, false},
    {"ALeftOutButtonUnderALaterPartOfTheLook", When::EndOfStep, true, {120, 820}, 1.f, 0, false},
    {"ASeeThroughLook", When::EndOfStep, false, {600, 200}, 1.f, 0, false},
};

class StandInTest : public ::testing::TestWithParam<Case> {
protected:
    void SetUp() override {
        Director::get().reset();
        use_engine_test_view();
        canvas_ = SdlCanvas::headless();
        ASSERT_TRUE(canvas_);
        Director::get().set_canvas(canvas_.get());
        Scene* scene = Scene::create();
        root_ = Layer::create();
        scene->add_child(root_);
        Director::get().run_with_scene(scene);
    }
    void TearDown() override {
        Director::get().stand_in().drop();
        Director::get().reset();
    }
    std::vector<uint8_t> frame() {
        canvas_->clear({0, 0, 0, 255});
        Director::get().draw(*canvas_);
        return canvas_->read_pixels();
    }
    std::unique_ptr<SdlCanvas> canvas_;
    Layer* root_ = nullptr;
};

TEST_P(StandInTest, TheFrameIsTheOneTheNodesDraw) {
    const Case& c = GetParam();
    if (c.background) image(root_, picture(768, 1024, {40, 90, 60, 255}), {384, 512}, -1);
    // The look: a picture on the move, and one drawn above the button's z.
    ImageNode* moving = image(root_, picture(200, 160, {230, 200, 40, 255}, true), {300, 500}, 0);
    moving->run_action(act::move_to(1.0, {500, 600}));
    image(root_, picture(150, 150, {200, 40, 160, 255}, true), c.later_look, 2);
    // Left out of the picture, drawn over it.
    ImageNode* button = image(root_, picture(120, 120, {250, 250, 250, 255}, true), {120, 800}, 1);
    RefPtr<RenderTarget> target(RenderTarget::create(768, 1024));
    auto take = [&](float) {
        root_->set_scale(1.f);
        target->capture(root_, {button});
        root_->set_scale(c.shown_scale);
    };
    Director::get().step_frames(10);
    if (c.when == When::EndOfStep) root_->schedule_at_end_of_step("take", take);
    else root_->schedule_once("take", take, 0);
    Director::get().step_frames(1 + c.steps_after);
    ASSERT_TRUE(target->texture());
    const StandInFrames seen = with_and_without_stand_in([&] { return frame(); });
    EXPECT_EQ(seen.stood_in, c.stands_in ? 1 : 0);
    EXPECT_EQ(seen.unlike, 0u);
}

INSTANTIATE_TEST_SUITE_P(Ways, StandInTest, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

// What runs at the end of a step sees the step's actions done, runs once, and not at all once its
// node is cleaned up.
TEST(EndOfStep, ACallSeesTheStepsActionsDoneAndRunsOnce) {
    Director::get().reset();
    Scene* scene = Scene::create();
    Node* mover = Node::create();
    Node* gone = Node::create();
    scene->add_child(mover);
    scene->add_child(gone);
    Director::get().run_with_scene(scene);
    mover->run_action(act::move_to(1.0 / 60, {60, 0}));
    std::vector<float> seen;
    mover->schedule_at_end_of_step("see", [&](float) { seen.push_back(mover->position().x); });
    int gone_calls = 0;
    gone->schedule_at_end_of_step("never", [&](float) { ++gone_calls; });
    gone->cleanup();
    Director::get().step_frames(3);
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_FLOAT_EQ(seen[0], 60.f);
    EXPECT_EQ(gone_calls, 0);
    Director::get().reset();
}

}  // namespace
