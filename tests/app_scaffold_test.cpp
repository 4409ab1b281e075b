#include <gtest/gtest.h>

#include "app/AdmobHelper.h"
#include "engine/builtin_host.h"
#include "game_fixture.h"

using engine::Director;

namespace {

// Screens built on the scaffold, as the game's screens are: one like the loading screen (chain
// after 5 s, shrinking over 1 s), one like the activities (chain at once, immediate scale).
const ScreenTraits kSlowTraits{"SlowScreen", 5.0f, 1.0f};
const ScreenTraits kQuickTraits{"QuickScreen", 0.0f, 0.0f};

class ScaffoldScreen : public Screen {
public:
    bool init_with(const ScreenTraits& traits) {
        if (!init_screen(traits)) return false;
        start_view_scale_chain();
        register_touch_listener();
        set_keypad_enabled(true);
        return true;
    }
    bool on_touch_began(engine::Touch& t) override {
        ++touches;
        last_touch = t.location;
        return true;
    }
    engine::Vec2 last_touch{0, 0};
    void back_action() override { ++backs; }
    int touches = 0, backs = 0;
};

class SlowScreen : public ScaffoldScreen {
public:
    static SlowScreen* create() { return make<SlowScreen>(); }
    bool init() override { return init_with(kSlowTraits); }
};

class QuickScreen : public ScaffoldScreen {
public:
    static QuickScreen* create() { return make<QuickScreen>(); }
    bool init() override { return init_with(kQuickTraits); }
};

// A host whose "getScaleLevel" answers from a list, then the last value for ever.
class ScaleHost {
public:
    explicit ScaleHost(std::vector<float> answers, bool has_method = true) : answers_(std::move(answers)) {
        if (has_method)
            host_.add(AppActivityClassName, "getScaleLevel", "()F", [this](const jvalue*) {
                const float v = answers_[std::min(calls, answers_.size() - 1)];
                ++calls;
                return engine::host_float(v);
            });
        previous_ = engine::install_builtin_host(&host_);
    }
    ~ScaleHost() { engine::install_builtin_host(previous_); }
    size_t calls = 0;

private:
    std::vector<float> answers_;
    engine::BuiltinHost host_;
    engine::BuiltinHost* previous_ = nullptr;
};

}  // namespace

using Scaffold = GameTest;

TEST_F(Scaffold, HostAnsweringOnTheSecondPollShrinksTheFirstScreenTopEdgeFixed) {
    ScaleHost host({1.0f, 0.8f});
    start(make_scene_with<SlowScreen>());
    auto* screen = static_cast<SlowScreen*>(running_screen());
    frames(299);  // 5.0 s after creation: delay_5_second runs now, the first poll on the next frame
    EXPECT_EQ(host.calls, 0u);
    frames(2);
    EXPECT_EQ(host.calls, 2u);
    EXPECT_FLOAT_EQ(scale_view, 0.8f);
    EXPECT_EQ(log.count("continues call= 1.000000"), 1);
    EXPECT_EQ(log.count("continues call= 0.800000"), 1);
    frames(2);  // next poll sees 0.8 and stops; view_scale starts the shrink
    EXPECT_EQ(log.count("not zero call= 0.800000"), 1);
    EXPECT_EQ(log.count("tavrin_VIEW_SCALE= 0.800000"), 1);
    frames(30);
    EXPECT_GT(screen->engine::Node::scale_y(), 0.8f);  // still shrinking over its second
    EXPECT_LT(screen->engine::Node::scale_y(), 1.0f);
    run_for(1.0);
    EXPECT_FLOAT_EQ(screen->engine::Node::scale_y(), 0.8f);
    const engine::Vec2 top = screen->to_world_space({384, 1024});
    EXPECT_NEAR(top.y, 1024, 1e-3);
    EXPECT_NEAR(top.x, 384, 1e-3);
    EXPECT_EQ(host.calls, 2u);

    // The next screen is shrunk in its first frames without asking the host again.
    start(make_scene_with<QuickScreen>());
    frames(3);
    EXPECT_FLOAT_EQ(running_screen()->engine::Node::scale_y(), 0.8f);
    EXPECT_EQ(host.calls, 2u);
}

TEST_F(Scaffold, HostAnsweringOneForEverIsAskedEveryFrameAndNothingShrinks) {
    ScaleHost host({1.0f});
    start(make_scene_with<QuickScreen>());
    const size_t before = host.calls;
    frames(120);
    EXPECT_EQ(host.calls - before, 120u);
    EXPECT_GE(log.count("continues call= 1.000000"), 120);
    EXPECT_FLOAT_EQ(running_screen()->engine::Node::scale_y(), 1.0f);
    EXPECT_EQ(log.count_containing("tavrin_VIEW_SCALE"), 0);
}

TEST_F(Scaffold, HostWithoutTheScaleMethodLeavesTheScaleAtOne) {
    ScaleHost host({0.5f}, false);
    start(make_scene_with<QuickScreen>());
    frames(60);
    EXPECT_FLOAT_EQ(scale_view, 1.0f);
    EXPECT_EQ(log.count_containing("Get Scale Height"), 0);
    EXPECT_FLOAT_EQ(running_screen()->engine::Node::scale_y(), 1.0f);
}

// A screen that turns input off and is replaced before its re-enable runs must not leave the
// next screen deaf: the re-enable died with it. (Tried as a player would: the dress-up entry of
// the level screen, then its video button within the second.)
TEST_F(Scaffold, NewScreenNeverStartsWithInputLeftOffByTheScreenBefore) {
    ScaleHost host({1.0f});
    start(make_scene_with<QuickScreen>());
    auto* first = static_cast<QuickScreen*>(running_screen());
    first->schedule_once("leave", [](float) { Director::get().replace_scene(make_scene_with<QuickScreen>()); }, 0.5f);
    Screen::input_off();
    first->schedule_once(&Screen::set_touch_enable, 0.8f);
    run_for(0.6);
    auto* second = static_cast<QuickScreen*>(running_screen());
    ASSERT_NE(second, first);
    run_for(2.0);
    tap(300, 300);
    back();
    EXPECT_EQ(second->touches, 1);
    EXPECT_EQ(second->backs, 1);
}

TEST_F(Scaffold, InputPauseDropsTouchesAndTheBackKeyUntilItEnds) {
    ScaleHost host({1.0f});
    start(make_scene_with<QuickScreen>());
    auto* s = static_cast<QuickScreen*>(running_screen());
    s->schedule_once("pause", [s](float) {
        Screen::input_off();
        s->schedule_once(&Screen::set_touch_enable, 0.8f);
    }, 0);
    frames(1);
    tap(10, 10);
    back();
    EXPECT_EQ(s->touches, 0);
    EXPECT_EQ(s->backs, 0);
    run_for(0.8);
    tap(10, 10);
    back();
    EXPECT_EQ(s->touches, 1);
    EXPECT_EQ(s->backs, 1);
    EXPECT_EQ(log.count("You pressed back button"), 1);
}

// Once the host's scale has shrunk a screen towards its top edge, a finger on a node where the
// player sees it must reach the screen as that node's place in the screen's own layout.
TEST_F(Scaffold, ShrunkScreenGetsTouchesInItsOwnLayout) {
    ScaleHost host({0.8f});
    start(make_scene_with<QuickScreen>());
    frames(3);
    auto* s = static_cast<QuickScreen*>(running_screen());
    ASSERT_FLOAT_EQ(s->engine::Node::scale_y(), 0.8f);
    const engine::Vec2 play_button{384, 200};  // a node's place in the layout
    const engine::Vec2 seen = s->to_world_space(play_button);
    EXPECT_NEAR(seen.y, 1024 - 0.8f * (1024 - 200), 1e-3);
    tap(seen.x, seen.y);
    EXPECT_NEAR(s->last_touch.x, play_button.x, 1e-3);
    EXPECT_NEAR(s->last_touch.y, play_button.y, 1e-3);
}
