// The settings fan of the main menu (upwards, rate-us) and of the activities (rightwards, menu).
#include <cmath>
#include <vector>

#include "app/scene_factories.h"
#include "front_fixture.h"
#include "screens/front/settings_panel.h"

namespace {

// A bare screen that carries one panel, as the main menu and the activities do.
template <class Panel>
class PanelHost : public Screen {
public:
    static PanelHost* create() { return make<PanelHost>(); }
    bool init() override {
        // The name given here is what screen_name() reports while this host runs; the activity
        // panel's test relies on it to see that the screen has not left yet.
        static const ScreenTraits kTraits{"PanelHost", -1, 0};
        if (!init_screen(kTraits)) return false;
        panel = Panel::create();
        add_child(panel, 5);
        return true;
    }
    Panel* panel = nullptr;
};

// One row of expected values per panel, so that the same tests run on both. With step (0, 120) and
// home (700, 200), menu 5 stands open at y = 200 + 120 * 4 = 680; with step (120, 0) and home (60,
// 960) it stands at x = 540.
struct Variant {
    const char* name;
    engine::Vec2 home;
    engine::Vec2 step;     // where menu i stands, open: home + step * (i - 1)
    float turn;            // the settings button's rotation once open
    int share_taps;        // tap sounds of one share press
};
void PrintTo(const Variant& v, std::ostream* os) { *os << v.name; }
const Variant kBaby{"Baby_setting_panel", {700, 200}, {0, 120}, 0, 2};
const Variant kPlayarea{"Setting_Playarea", {60, 960}, {120, 0}, 180, 1};

class SettingsPanelTest : public FrontTest, public ::testing::WithParamInterface<Variant> {
protected:
    void SetUp() override {
        FrontTest::SetUp();
        if (std::string(GetParam().name) == "Baby_setting_panel") {
            auto* host = PanelHost<Baby_setting_panel>::create();
            panel = host->panel;
            start_with(host);
        } else {
            // The class keyword makes the name mean the type even where a function or variable of
            // the same name is in scope.
            auto* host = PanelHost<class Setting_Playarea>::create();
            panel = host->panel;
            start_with(host);
        }
        // A fatal failure in SetUp keeps the test body from running, so the tests may use panel
        // without checking it. The type name check confirms that the string comparison above
        // picked the panel this row describes.
        ASSERT_NE(panel, nullptr);
        ASSERT_STREQ(panel->type_name(), GetParam().name);
    }
    void start_with(Screen* host) {
        engine::Scene* scene = engine::Scene::create();
        scene->add_child(host);
        start(scene);
    }
    engine::ImageButton* button(int tag) const {
        return static_cast<engine::ImageButton*>(panel->panel_menus[tag]->children().front());
    }
    // Menu 1 has a zero offset and so stays at home when the fan opens; menu 3 is two steps away.
    engine::Vec2 open_position(int i) const { return GetParam().home + GetParam().step * static_cast<float>(i - 1); }
    void expect_menus_at(bool open) const {
        // Menus are numbered from 1, matching their index in panel_menus, so the loop leaves slot
        // 0 alone.
        for (int i = 1; i <= 5; ++i) {
            SCOPED_TRACE(i);
            const engine::Vec2 want = open ? open_position(i) : GetParam().home;
            EXPECT_NEAR(panel->panel_menus[i]->position().x, want.x, 1e-3);
            EXPECT_NEAR(panel->panel_menus[i]->position().y, want.y, 1e-3);
        }
    }
    void open_fan() {
        tap_node(panel->setting_item);
        // Waits out both the one-second lock and the 1.3 s that the last menu moves, so the
        // caller's next tap is accepted and meets its button at rest. The assertion below ends
        // this helper alone, not the test that called it.
        run_for(1.5);
        ASSERT_TRUE(panel->is_open);
    }
    SettingsPanel* panel = nullptr;
};

TEST_P(SettingsPanelTest, StartsClosedWithEveryMenuAtHome) {
    EXPECT_FALSE(panel->is_open);
    EXPECT_EQ(panel->menu_count, 5);
    // The direction follows from the step: (0, 120) has a positive y and expects 2, (120, 0) has
    // none and expects 3.
    EXPECT_EQ(panel->open_direction, GetParam().step.y > 0 ? 2 : 3);
    expect_menus_at(false);
    // The settings button lies on top of the closed fan.
    EXPECT_EQ(panel->panel_menus[1], panel->children().back());
    EXPECT_FLOAT_EQ(panel->setting_item->scale(), 1.2f);
    EXPECT_FLOAT_EQ(panel->sound_item->scale(), 1.0f);
}

TEST_P(SettingsPanelTest, DoubleTapOpensTheFanOnceAndReachesItsPositions) {
    tap_node(panel->setting_item);
    tap_node(panel->setting_item);  // within the one-second lock: ignored
    EXPECT_EQ(audio().effects_played("tap_sound.mp3"), 1);
    // The last menu takes 1.3 s and overshoots on the way.
    run_for(1.4);
    EXPECT_TRUE(panel->is_open);
    expect_menus_at(true);
    EXPECT_NEAR(panel->setting_item->rotation(), GetParam().turn, 1e-3);
}

TEST_P(SettingsPanelTest, CloseStartedWhileTheOpenStillMovesReturnsHome) {
    tap_node(panel->setting_item);
    // The wait must fall between 1.0 s, when the buttons answer again, and 1.3 s, when the last
    // menu arrives. The assertion on running actions proves that the close really interrupts a
    // movement; without it a faster fan would turn this into an ordinary close.
    run_for(1.1);  // the lock is over; the more-games menu moves until 1.3 s
    ASSERT_GT(panel->panel_menus[5]->running_action_count(), 0);
    tap_node(panel->setting_item);
    EXPECT_FALSE(panel->is_open);
    run_for(2.0);
    expect_menus_at(false);
    // A full turn counts as home: a button that ends at 360 degrees gives 0 here and looks the
    // same as one at 0.
    EXPECT_NEAR(std::fmod(panel->setting_item->rotation(), 360.0f), 0.0f, 1e-3);
}

TEST_P(SettingsPanelTest, SoundOffAndOnEachMakeExactlyOneAudibleTap) {
    open_fan();
    audio().clear();
    tap_node(panel->sound_item);
    EXPECT_FALSE(is_music_on);
    EXPECT_EQ(panel->sound_item->normal_image(), "Sound-Off.png");
    EXPECT_EQ(audio().effects_audible("tap_sound.mp3"), 1);
    EXPECT_EQ(audio().effects_volume(), 0.0f);
    EXPECT_EQ(audio().music_volume(), 0.0f);

    // The last press locked the menus for a second; a tap made sooner would be ignored and the
    // sound would stay off.
    run_for(1.1);
    audio().clear();
    tap_node(panel->sound_item);
    EXPECT_TRUE(is_music_on);
    EXPECT_EQ(panel->sound_item->normal_image(), "Sound-On.png");
    // Switching on plays the tap sound twice, but the effects volume is still 0 when the press
    // arrives, so one of the two goes unheard and the player hears a single tap.
    EXPECT_EQ(audio().effects_played("tap_sound.mp3"), 2);
    EXPECT_EQ(audio().effects_audible("tap_sound.mp3"), 1);
    EXPECT_EQ(audio().effects_volume(), 1.0f);
    EXPECT_EQ(audio().music_volume(), 0.5f);
    // The music was never stopped, only turned down.
    for (const engine::AudioCall& c : audio().calls()) EXPECT_NE(c.op, "pause_music");
}

TEST_P(SettingsPanelTest, ShareAndMoreGamesReachTheHost) {
    open_fan();
    audio().clear();
    tap_node(panel->share_item);
    EXPECT_EQ(host_calls("shareApp"), 1);
    // The count differs by panel: one share press gives two tap sounds on the main menu's fan and
    // one on the activities' fan.
    EXPECT_EQ(audio().effects_played("tap_sound.mp3"), GetParam().share_taps);
    run_for(1.1);
    tap_node(panel->more_item);
    EXPECT_EQ(host_calls("MORE_GAME_BUTTON"), 1);
    EXPECT_EQ(log.count("More_games"), 1);
    run_for(1.0);
    EXPECT_FLOAT_EQ(panel->more_item->scale(), 1.0f);
    EXPECT_FLOAT_EQ(panel->share_item->scale(), 1.0f);
}

TEST_P(SettingsPanelTest, EveryPressLocksAllFiveMenusForOneSecond) {
    open_fan();
    tap_node(panel->share_item);
    for (int i = 1; i <= 5; ++i) EXPECT_FALSE(panel->panel_menus[i]->is_enabled());
    tap_node(panel->sound_item);
    // The sound button was tapped during the lock, so the flag keeping its value shows that the
    // press was dropped.
    EXPECT_TRUE(is_music_on);
    run_for(1.0);
    for (int i = 1; i <= 5; ++i) EXPECT_TRUE(panel->panel_menus[i]->is_enabled());
}

INSTANTIATE_TEST_SUITE_P(BothPanels, SettingsPanelTest, ::testing::Values(kBaby, kPlayarea),
                         [](const auto& info) { return std::string(info.param.name); });

using SettingsPanelCreation = FrontTest;

TEST_F(SettingsPanelCreation, SoundOffSilencesAtOnceAndSoundOnResumesTheMusic) {
    for (bool on : {false, true}) {
        SCOPED_TRACE(on);
        is_music_on = on;
        // 0.7 is none of the values expected below (0, 0.5 and 1), so a panel that left the
        // volumes alone would fail. The call log is cleared after these two settings, which leaves
        // in it what create() does.
        audio().set_music_volume(0.7f);
        audio().set_effects_volume(0.7f);
        audio().clear();
        // The panel is not added to a scene, so the volumes and the resume must come from its
        // creation, not from entering a screen.
        Baby_setting_panel* panel = Baby_setting_panel::create();
        ASSERT_NE(panel, nullptr);
        EXPECT_EQ(panel->sound_item->normal_image(), on ? "Sound-On.png" : "Sound-Off.png");
        EXPECT_EQ(audio().music_volume(), on ? 0.5f : 0.0f);
        EXPECT_EQ(audio().effects_volume(), on ? 1.0f : 0.0f);
        int resumes = 0;
        for (const engine::AudioCall& c : audio().calls()) resumes += c.op == "resume_music";
        EXPECT_EQ(resumes, on ? 1 : 0);
    }
}

// On a window other than 768 by 1024 the fan's distances follow the factor along the fan and the
// buttons' scales follow the mean factor.
TEST_F(SettingsPanelCreation, FanDistancesFollowTheWindowsFactors) {
    // Against 768 by 1024 this gives a horizontal factor of 2 and a vertical factor of 1, with a
    // mean of 1.5. Button scales become 1.0 * 1.5 = 1.5 and 1.2 * 1.5 = 1.8, and the homes move
    // from x = 700 to 1400 and from x = 60 to 120.
    engine::Director::get().view()->set_design_resolution({1536, 1024}, engine::ResolutionPolicy::StretchToFill);
    auto* main_host = PanelHost<Baby_setting_panel>::create();
    auto* activity_host = PanelHost<class Setting_Playarea>::create();
    engine::Scene* scene = engine::Scene::create();
    scene->add_child(main_host);
    scene->add_child(activity_host);
    start(scene);
    SettingsPanel* up = main_host->panel;
    SettingsPanel* right = activity_host->panel;
    EXPECT_FLOAT_EQ(up->sound_item->scale(), 1.5f);
    EXPECT_FLOAT_EQ(up->setting_item->scale(), 1.8f);
    EXPECT_EQ(up->home_position(), (engine::Vec2{1400, 200}));
    EXPECT_EQ(right->home_position(), (engine::Vec2{120, 960}));
    // The handlers are called directly because two full hosts share this scene; the test is about
    // distances and leaves touch handling out of it.
    up->panel_clicked(up->setting_item);
    right->panel_clicked(right->setting_item);
    run_for(1.4);
    // Four steps of 120 at factor 1 make 480 upwards; the same four steps at factor 2 make 960 to
    // the right.
    EXPECT_NEAR(up->panel_menus[5]->position().y, 200 + 480, 1e-3);  // vertical factor 1
    EXPECT_NEAR(up->panel_menus[5]->position().x, 1400, 1e-3);
    EXPECT_NEAR(right->panel_menus[5]->position().x, 120 + 960, 1e-3);  // horizontal factor 2
}

using MainMenuPanel = FrontTest;

TEST_F(MainMenuPanel, RateUsBouncesAndAsksTheHost) {
    auto* host = PanelHost<Baby_setting_panel>::create();
    engine::Scene* scene = engine::Scene::create();
    scene->add_child(host);
    start(scene);
    Baby_setting_panel* panel = host->panel;
    tap_node(panel->setting_item);
    run_for(1.5);
    tap_node(panel->rate_item);
    EXPECT_EQ(host_calls("rateUs"), 1);
    EXPECT_EQ(log.count("RATE US"), 1);
    // Catches the bounce while the button is shrunk; 0.9 s after the press it must be back at
    // exactly its resting scale, so that repeated presses do not change its size.
    run_for(0.25);
    EXPECT_LT(panel->rate_item->scale(), 0.7f);
    run_for(0.65);
    EXPECT_FLOAT_EQ(panel->rate_item->scale(), 1.0f);
}

using ActivityPanel = FrontTest;

TEST_F(ActivityPanel, MenuButtonLeavesForTheLevelsHalfASecondLater) {
    auto* host = PanelHost<class Setting_Playarea>::create();
    engine::Scene* scene = engine::Scene::create();
    scene->add_child(host);
    start(scene);
    class Setting_Playarea* panel = host->panel;
    tap_node(panel->setting_item);
    run_for(1.5);
    tap_node(panel->menu_item);
    tap_node(panel->sound_item);  // locked until the screen goes
    EXPECT_TRUE(is_music_on);
    // The checks at 0.4 s and 0.6 s bracket the half-second delay: the host must still be running
    // at the first and the levels at the second.
    run_for(0.4);
    EXPECT_EQ(screen_name(), "PanelHost");
    run_for(0.2);
    EXPECT_EQ(screen_name(), "level_screen");
    EXPECT_EQ(host_calls("rateUs"), 0);
}

}  // namespace
