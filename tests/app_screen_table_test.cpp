// What every screen does the same way, as a table: where the back key leads (and when it starts to
// work), when the screen first asks the host for its scale and how long it takes to shrink, and
// its video-ads button (place, z, tag, pulse, the video and the pause of all input). The screens'
// own files test what only that screen does.
#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <string>
#include <vector>

#include "app/scene_factories.h"
#include "front_fixture.h"
#include "screens/dressup/dressup_playarea.h"
#include "screens/front/description_screen.h"
#include "screens/front/loading_screen.h"
#include "screens/front/main_menu.h"
#include "screens/front/rate_us_popup.h"
#include "screens/levels/level_screen.h"
#include "screens/makeup/makeup_playarea.h"
#include "screens/photo/photo_view_playarea.h"
#include "screens/spa/spa_screen_playarea.h"

namespace {

using engine::Node;
using engine::Vec2;

// The video-ads button of a screen.
struct Video {
    const Node* (*placed)(Screen*);  // the node standing at the design point: its menu, or the image
    const Node* (*button)(Screen*);  // what the finger taps and what pulses
    Vec2 at;
    int z;
    int tag;
    float pulse_low, pulse_high;  // its scale goes between these; equal: it stands still
};

struct ScreenRow {
    const char* name;
    engine::Scene* (*scene)();
    const char* back_to;  // the screen the back key leads to; null: the host's exit dialog, the screen stays
    double keys_after;    // the back key does nothing before this
    void (*before_back)(Screen*);  // the screen put in a later state before the back key, or null
    double chain_after;   // when the host is first asked for its scale; negative: never
    double shrink_seconds;
    bool has_video;
    Video video;
};

void PrintTo(const ScreenRow& r, std::ostream* os) { *os << r.name; }

template <class S>
S* as(Screen* s) {
    return static_cast<S*>(s);
}

// The spa half-way through its treatment, its page of the panel in view.
void spa_at_step_nine(Screen* s) {
    auto* spa = as<spa_screen_playarea>(s);
    spa->tool_needto_use = 9;
    spa->tool_panel->set_position(-768.0f * 2, 10);
}

// The activities' video button: pulsing between 0.9 and 1.0, alone in its menu.
template <class S>
constexpr Video activity_video(Vec2 at, int tag) {
    return {[](Screen* s) -> const Node* { return as<S>(s)->video_ads_menu; },
            [](Screen* s) -> const Node* { return as<S>(s)->video_ads_item; }, at, 100, tag, 0.9f, 1.0f};
}

const ScreenRow kScreens[] = {
    {"Loading_Screen", make_loading_scene, nullptr, 0, nullptr, 5.0, 1.0, false, {}},
    {"HelloWorld", make_main_menu_scene, nullptr, 1.0, nullptr, 0, 0.5, true,
     {[](Screen* s) -> const Node* { return as<HelloWorld>(s)->video_button; },
      [](Screen* s) -> const Node* { return as<HelloWorld>(s)->video_button; }, {100, 200}, 0, -1, 1.0f, 1.1f}},
    {"Description_screen", make_description_scene, "HelloWorld", 0, nullptr, -1, 0, false, {}},
    {"Rate_Us_Popup_screen", make_rate_us_scene, "HelloWorld", 0, nullptr, 0, 0, false, {}},
    {"level_screen", make_level_scene, "HelloWorld", 0, nullptr, 0, 0, true,
     {[](Screen* s) -> const Node* { return as<level_screen>(s)->video_button; },
      [](Screen* s) -> const Node* { return as<level_screen>(s)->video_button; }, {700.43f, 958.25f}, 0, -1, 1.0f,
      1.0f}},
    {"spa_screen_playarea", make_spa_scene, "level_screen", 0, spa_at_step_nine, 0, 0, true,
     activity_video<spa_screen_playarea>({700.43f, 948.25f}, 1)},
    {"Makeup_screen_playarea", make_makeup_scene, "level_screen", 0, nullptr, 0, 0, true,
     activity_video<Makeup_screen_playarea>({60.43f, 850.25f}, -1)},
    {"Dressup_playarea", make_dressup_scene, "level_screen", 0, nullptr, 0, 0, true,
     activity_video<Dressup_playarea>({200, 820}, 1)},
    {"photo_view_playarea", make_photo_scene, "level_screen", 0, nullptr, 0, 0, true,
     activity_video<photo_view_playarea>({700.430603f, 968.23061f}, 1)},
};

// The front screens' host answers every bridge call of the screens and counts them.
class ScreenTable : public FrontTest, public ::testing::WithParamInterface<ScreenRow> {
protected:
    void SetUp() override {
        FrontTest::SetUp();
        engine::set_stderr_logging(false);
    }
    void TearDown() override {
        engine::set_stderr_logging(true);
        FrontTest::TearDown();
    }
    Screen* open_row() {
        start(GetParam().scene());
        Screen* s = running_screen();
        EXPECT_NE(s, nullptr);
        EXPECT_EQ(screen_name(), GetParam().name);
        return s;
    }
};

TEST_P(ScreenTable, BackKeyLeadsOnOnceItWorks) {
    const ScreenRow& row = GetParam();
    Screen* s = open_row();
    ASSERT_NE(s, nullptr);
    if (row.keys_after > 0) {
        run_for(row.keys_after / 2);
        back();
        EXPECT_EQ(log.count("You pressed back button"), 0);
        EXPECT_EQ(host_calls("extiDialog"), 0);
        run_for(row.keys_after / 2 + 0.1);
    }
    if (row.before_back) row.before_back(s);
    back();
    frames(1);
    EXPECT_EQ(log.count("You pressed back button"), 1);
    if (row.back_to) {
        EXPECT_EQ(screen_name(), row.back_to);
        EXPECT_EQ(host_calls("extiDialog"), 0);
    } else {
        EXPECT_EQ(screen_name(), row.name);  // the exit dialog leaves the screen running
        EXPECT_EQ(host_calls("extiDialog"), 1);
    }
}

TEST_P(ScreenTable, AsksForTheScaleAfterItsDelayAndShrinksTopEdgeFixed) {
    const ScreenRow& row = GetParam();
    host_answers_scale(0.8f);
    Screen* s = open_row();
    ASSERT_NE(s, nullptr);
    if (row.chain_after < 0) {  // no chain: never asks, never shrinks, keeps the layer's own anchor
        run_for(1.0);
        EXPECT_EQ(host_calls("getScaleLevel"), 0);
        EXPECT_EQ(log.count_containing("continues call="), 0);
        EXPECT_FLOAT_EQ(s->engine::Node::scale_y(), 1.0f);
        EXPECT_EQ(s->anchor(), (Vec2{0.5f, 0.5f}));
        return;
    }
    if (row.chain_after > 0) {
        run_for(row.chain_after - 0.1);
        EXPECT_EQ(host_calls("getScaleLevel"), 0);
        EXPECT_EQ(log.count_containing("continues call="), 0);
    }
    run_for(0.1 + 2.0 / 60);  // the delay's frame, then the first poll
    EXPECT_EQ(host_calls("getScaleLevel"), 1);
    EXPECT_EQ(log.count("continues call= 0.800000"), 1);
    frames(2);  // the next poll sees 0.8 and stops; the shrink starts
    EXPECT_EQ(host_calls("getScaleLevel"), 1);
    EXPECT_EQ(log.count("not zero call= 0.800000"), 1);
    EXPECT_EQ(log.count("tavrin_VIEW_SCALE= 0.800000"), 1);
    if (row.shrink_seconds > 0) {
        run_for(row.shrink_seconds / 2);
        EXPECT_GT(s->engine::Node::scale_y(), 0.8f);  // still on its way
        EXPECT_LT(s->engine::Node::scale_y(), 1.0f);
    }
    run_for(row.shrink_seconds + 0.1);
    EXPECT_FLOAT_EQ(s->engine::Node::scale_y(), 0.8f);
    EXPECT_FLOAT_EQ(s->engine::Node::scale_x(), 1.0f);
    const Vec2 top = s->to_world_space({384, 1024});
    EXPECT_NEAR(top.x, 384, 1e-3);
    EXPECT_NEAR(top.y, 1024, 1e-3);
    EXPECT_EQ(host_calls("getScaleLevel"), 1);
}

// The screens with a video-ads button.
std::vector<ScreenRow> with_video() {
    std::vector<ScreenRow> rows;
    for (const ScreenRow& r : kScreens)
        if (r.has_video) rows.push_back(r);
    return rows;
}

class VideoButton : public ScreenTable {};

TEST_P(VideoButton, PulsesAsksForAVideoAndPausesAllInput) {
    const ScreenRow& row = GetParam();
    Screen* s = open_row();
    ASSERT_NE(s, nullptr);
    const Video& v = row.video;
    const Node* placed = v.placed(s);
    const Node* button = v.button(s);
    ASSERT_NE(placed, nullptr);
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(placed->position(), v.at);
    EXPECT_EQ(placed->z_order(), v.z);
    EXPECT_EQ(button->tag(), v.tag);

    float low = button->scale(), high = button->scale();
    for (int i = 0; i < 120; ++i) {
        frames(1);
        low = std::min(low, button->scale());
        high = std::max(high, button->scale());
    }
    EXPECT_NEAR(low, v.pulse_low, 0.01f);
    EXPECT_NEAR(high, v.pulse_high, 0.01f);
    if (row.keys_after > 0) run_for(row.keys_after);

    for (int press = 1; press <= 2; ++press) {
        tap_node(button);
        EXPECT_EQ(audio().effects_played("click.mp3"), press);
        EXPECT_EQ(log.count("showVideo"), press);
        EXPECT_EQ(host_calls("displayVideoAds"), press);
        EXPECT_FALSE(Screen::input_is_on());
        // Lost while input is off: another tap on the button, and the back key.
        tap_node(button);
        back();
        EXPECT_EQ(log.count("showVideo"), press);
        EXPECT_EQ(log.count("You pressed back button"), 0);
        run_for(0.7);
        EXPECT_FALSE(Screen::input_is_on());
        run_for(0.1);
        EXPECT_TRUE(Screen::input_is_on());
        EXPECT_EQ(screen_name(), row.name);
    }
}

std::string row_name(const ::testing::TestParamInfo<ScreenRow>& i) { return i.param.name; }

INSTANTIATE_TEST_SUITE_P(EveryScreen, ScreenTable, ::testing::ValuesIn(kScreens), row_name);
INSTANTIATE_TEST_SUITE_P(EveryScreen, VideoButton, ::testing::ValuesIn(with_video()), row_name);

}  // namespace
