// The main menu: the title's language, its buttons, the back key and the language popup.
#include <algorithm>
#include <limits>
#include <string>
#include <vector>

#include "app/scene_factories.h"
#include "engine/settings_store.h"
#include "engine/texture.h"
#include "front_fixture.h"
#include "screens/front/language_selection.h"
#include "screens/front/main_menu.h"
#include "screens/front/settings_panel.h"

namespace {

class MainMenuTest : public FrontTest {
protected:
    static std::string title(int n) { return "Language_title_" + std::to_string(n) + "_lotusveil.png"; }
    std::vector<LanguageSelection*> popups(HelloWorld* menu) {
        std::vector<LanguageSelection*> out;
        for (engine::Node* c : menu->children())
            if (auto* p = dynamic_cast<LanguageSelection*>(c)) out.push_back(p);
        return out;
    }
    void store_language(int value) {
        engine::SettingsStore::shared()->set_int("set_language", value);
        engine::SettingsStore::shared()->flush();
    }
};

struct TitleCase {
    int stored;
    const char* device;
    int title;
};
void PrintTo(const TitleCase& c, std::ostream* os) { *os << c.stored << " " << c.device; }

class MainMenuTitle : public MainMenuTest, public ::testing::WithParamInterface<TitleCase> {};

TEST_P(MainMenuTitle, ComesFromTheStoredChoiceElseTheDeviceLanguage) {
    store_language(GetParam().stored);
    engine::set_device_language_override(GetParam().device);
    HelloWorld* menu = open<HelloWorld>();
    EXPECT_EQ(menu->title_file, title(GetParam().title));
    const bool chosen = GetParam().stored >= 1 && GetParam().stored <= 11;
    EXPECT_EQ(log.count("lockopen"), chosen ? 1 : 0);
    if (menu->title_image) {
        EXPECT_EQ(menu->title_image->image_file(), menu->title_file);
        EXPECT_EQ(menu->title_image->position(), (engine::Vec2{375.81f, 912.32f}));
    }
}

INSTANTIATE_TEST_SUITE_P(
    StoredAndDevice, MainMenuTitle,
    ::testing::Values(TitleCase{0, "en", 3}, TitleCase{5, "en", 5}, TitleCase{7, "fr", 7}, TitleCase{12, "en", 3},
                      TitleCase{12, "ru", 10}, TitleCase{-1, "es", 11}, TitleCase{1, "de", 1}, TitleCase{11, "ar", 11},
                      TitleCase{0, "ar", 1}, TitleCase{0, "zh", 2}, TitleCase{0, "fr", 4}, TitleCase{0, "de", 5},
                      TitleCase{0, "ja", 8}, TitleCase{0, "ko", 9}, TitleCase{0, "it", 3}, TitleCase{0, "pl", 3},
                      TitleCase{0, "nl", 3}, TitleCase{0, "xx", 3}),
    [](const auto& info) {
        const std::string stored = info.param.stored < 0 ? "minus" + std::to_string(-info.param.stored)
                                                         : std::to_string(info.param.stored);
        return "stored_" + stored + "_" + info.param.device;
    });

TEST_F(MainMenuTest, MissingTitlePictureLeavesTheTitleOutAndBuildsTheRest) {
    const std::string empty = data_dir;  // no pictures in the writable directory
    engine::TextureCache::get().clear();
    engine::TextureCache::get().set_asset_dir(empty);
    HelloWorld* menu = open<HelloWorld>();
    EXPECT_EQ(menu->title_image, nullptr);
    EXPECT_EQ(menu->title_file, title(3));
    ASSERT_NE(menu->play_button, nullptr);
    EXPECT_EQ(menu->play_button->parent(), menu);
    engine::TextureCache::get().clear();
}

TEST_F(MainMenuTest, LaysOutItsButtonsAndThePanel) {
    HelloWorld* menu = open<HelloWorld>();
    EXPECT_EQ(menu->character->position(), (engine::Vec2{266.19f, 417.16f}));
    EXPECT_EQ(menu->play_button->position(), (engine::Vec2{384, 200}));
    EXPECT_EQ(menu->video_button->position(), (engine::Vec2{100, 200}));
    EXPECT_EQ(menu->multi_button->position(), (engine::Vec2{100, 500}));
    EXPECT_EQ(menu->description_menu->z_order(), 100);
    // The description button lies far right of the screen, out of reach.
    EXPECT_GT(Finger::seen_at(menu->description_item).x, 768);
    int panels = 0;
    for (engine::Node* c : menu->children())
        if (dynamic_cast<Baby_setting_panel*>(c)) {
            ++panels;
            EXPECT_EQ(c->z_order(), 5);
        }
    EXPECT_EQ(panels, 1);
    // The character blinks for the last 0.2 s of every 1.6 s.
    run_for(1.45);
    EXPECT_EQ(menu->character->image_file(), "Character-2.png");
    run_for(0.2);
    EXPECT_EQ(menu->character->image_file(), "Character-1.png");
}

TEST_F(MainMenuTest, PlayLeadsToTheLevels) {
    HelloWorld* menu = open<HelloWorld>();
    tap_node(menu->play_button);
    EXPECT_EQ(audio().effects_played("play_btn.mp3"), 1);
    frames(1);
    EXPECT_EQ(screen_name(), "level_screen");
}

TEST_F(MainMenuTest, DescriptionButtonOpensTheDescription) {
    HelloWorld* menu = open<HelloWorld>();
    menu->description_item->activate();
    EXPECT_EQ(audio().effects_played("play_btn.mp3"), 1);
    frames(1);
    EXPECT_EQ(screen_name(), "Description_screen");
}

// --- the language popup --------------------------------------------------------------------------

TEST_F(MainMenuTest, LanguageButtonOpensAPopupOnTop) {
    HelloWorld* menu = open<HelloWorld>();
    tap_node(menu->multi_button);
    EXPECT_EQ(audio().effects_played("click.mp3"), 1);
    auto open = popups(menu);
    ASSERT_EQ(open.size(), 1u);
    EXPECT_EQ(open[0]->z_order(), 5000);
    for (int i = 0; i < LanguageSelection::kLanguageCount; ++i) {
        EXPECT_EQ(open[0]->language_items[i]->tag(), i);
        EXPECT_FALSE(open[0]->language_items[i]->visible());
    }
    EXPECT_FALSE(open[0]->close_menu->visible());
    EXPECT_EQ(open[0]->language_menus[6]->position(), (engine::Vec2{180, 400}));
    EXPECT_EQ(open[0]->language_menus[10]->position(), (engine::Vec2{380, 235}));
}

TEST_F(MainMenuTest, PopupButtonsDoNothingBeforeTheyAreShown) {
    HelloWorld* menu = open<HelloWorld>();
    tap_node(menu->multi_button);
    LanguageSelection* popup = popups(menu).at(0);
    run_for(0.5);
    tap_node(popup->language_items[4]);
    frames(2);
    EXPECT_EQ(engine::SettingsStore::shared()->get_int("set_language"), 0);
    EXPECT_EQ(log.count_containing("lang_id"), 0);
    EXPECT_EQ(running_screen(), menu);
    run_for(1.0);  // 1.5 s: the languages are shown, the close button not yet
    EXPECT_TRUE(popup->language_items[4]->visible());
    tap_node(popup->close_item);
    EXPECT_EQ(popup->position(), (engine::Vec2{0, 0}));
    EXPECT_EQ(audio().effects_played("click.mp3"), 1);
    run_for(0.6);  // 2.1 s
    tap_node(popup->close_item);
    EXPECT_GT(popup->position().x, 1e6f);
    EXPECT_EQ(audio().effects_played("click.mp3"), 2);
}

TEST_F(MainMenuTest, TheBlockerTakesTapsAndTheMenuBelowGetsNone) {
    HelloWorld* menu = open<HelloWorld>();
    tap_node(menu->multi_button);
    LanguageSelection* popup = popups(menu).at(0);
    run_for(2.1);
    tap_node(popup->black_bg_item);
    frames(1);
    EXPECT_EQ(popups(menu).size(), 1u);
    EXPECT_EQ(popup->position(), (engine::Vec2{0, 0}));
    EXPECT_EQ(running_screen(), menu);
    EXPECT_EQ(audio().effects_played("click.mp3"), 1);
}

// The popup lies on the menu and shrinks with it, once: its shade covers the whole shrunk menu.
TEST_F(MainMenuTest, PopupShrinksWithTheMenuUnderTheHostsScale) {
    scale_view = 0.8f;
    HelloWorld* menu = open<HelloWorld>();
    run_for(0.6);
    EXPECT_FLOAT_EQ(menu->engine::Node::scale_y(), 0.8f);
    // The finger meets the language button where the shrunk menu shows it.
    const engine::Vec2 seen = menu->to_world_space(menu->multi_button->position());
    tap(seen.x, seen.y);
    LanguageSelection* popup = popups(menu).at(0);
    run_for(0.5);
    EXPECT_FLOAT_EQ(popup->engine::Node::scale_y(), 1.0f);
    EXPECT_FLOAT_EQ(popup->engine::Node::scale_x(), 1.0f);
    const engine::Rect shade = popup->black_bg_item->parent()->node_to_world().apply(popup->black_bg_item->bounding_box());
    const engine::Rect whole_menu = menu->node_to_world().apply(engine::Rect{{0, 0}, {768, 1024}});
    EXPECT_NEAR(shade.min_y(), whole_menu.min_y(), 1e-3);
    EXPECT_NEAR(shade.max_y(), whole_menu.max_y(), 1e-3);
}

// While the popup is open nothing of the menu beneath answers, at any host scale and whether the
// popup came before or after the host's answer: not PLAY, not the video or language buttons, not
// the settings fan. (Where a button of the popup lies over one of them, the finger goes beside it,
// on the shade.)
struct PopupOverMenuCase {
    float host_scale;
    bool popup_before_the_answer;
};
void PrintTo(const PopupOverMenuCase& c, std::ostream* os) { *os << c.host_scale << (c.popup_before_the_answer ? " after" : ""); }

class PopupOverMenu : public MainMenuTest, public ::testing::WithParamInterface<PopupOverMenuCase> {
protected:
    static engine::Rect on_screen(const engine::Node* n) {
        return n->parent()->node_to_world().apply(n->bounding_box());
    }
    // A point of the node, as the player sees it, that no button of the popup covers.
    static bool point_beside_popup_buttons(const engine::Node* n, const LanguageSelection* popup, engine::Vec2& out) {
        std::vector<engine::Rect> buttons{on_screen(popup->close_item)};
        for (const engine::ImageButton* b : popup->language_items) buttons.push_back(on_screen(b));
        const engine::Rect box = on_screen(n);
        for (int i = 1; i < 10; ++i)
            for (int j = 1; j < 10; ++j) {
                const engine::Vec2 p{box.min_x() + box.size.width * static_cast<float>(i) / 10,
                                     box.min_y() + box.size.height * static_cast<float>(j) / 10};
                if (std::none_of(buttons.begin(), buttons.end(), [&](const engine::Rect& r) { return r.contains(p); })) {
                    out = p;
                    return true;
                }
            }
        return false;
    }
};

TEST_P(PopupOverMenu, NothingBeneathTheOpenPopupAnswers) {
    const PopupOverMenuCase c = GetParam();
    HelloWorld* menu = open<HelloWorld>();
    if (!c.popup_before_the_answer) {
        scale_view = c.host_scale;
        run_for(0.6);
    }
    run_for(1.1);  // the menu's back key is live too
    ASSERT_FLOAT_EQ(menu->engine::Node::scale_y(), c.popup_before_the_answer ? 1.0f : c.host_scale);
    const engine::Vec2 language = menu->to_world_space(menu->multi_button->position());
    tap(language.x, language.y);
    ASSERT_EQ(popups(menu).size(), 1u);
    LanguageSelection* popup = popups(menu).front();
    if (c.popup_before_the_answer) {
        scale_view = c.host_scale;
        run_for(0.6);
        ASSERT_FLOAT_EQ(menu->engine::Node::scale_y(), c.host_scale);
    }
    run_for(2.1);  // every button of the popup is shown
    Baby_setting_panel* panel = nullptr;
    for (engine::Node* n : menu->children())
        if (auto* p = dynamic_cast<Baby_setting_panel*>(n)) panel = p;
    ASSERT_NE(panel, nullptr);
    audio().clear();
    int tapped = 0;
    for (const engine::Node* n : {static_cast<const engine::Node*>(menu->play_button),
                                  static_cast<const engine::Node*>(menu->video_button),
                                  static_cast<const engine::Node*>(menu->multi_button),
                                  static_cast<const engine::Node*>(panel->setting_item)}) {
        engine::Vec2 p;
        if (!point_beside_popup_buttons(n, popup, p)) continue;
        ++tapped;
        tap(p.x, p.y);
        run_for(1.0);
        ASSERT_EQ(running_screen(), menu) << "a tap beneath the popup left the menu";
    }
    EXPECT_GE(tapped, 3);
    EXPECT_EQ(running_screen(), menu);
    EXPECT_EQ(audio().effects_played("play_btn.mp3"), 0);
    EXPECT_EQ(host_calls("displayVideoAds"), 0);
    EXPECT_EQ(popups(menu).size(), 1u);
    EXPECT_FALSE(panel->is_open);
    EXPECT_TRUE(audio().calls().empty());
    // The popup itself answers: a language choice rebuilds the menu.
    tap_node(popup->language_items[4]);
    frames(2);
    EXPECT_EQ(engine::SettingsStore::shared()->get_int("set_language"), 5);
    EXPECT_NE(running_screen(), menu);
}

INSTANTIATE_TEST_SUITE_P(HostScales, PopupOverMenu,
                         ::testing::Values(PopupOverMenuCase{1.0f, false}, PopupOverMenuCase{0.9f, false},
                                           PopupOverMenuCase{0.85f, false}, PopupOverMenuCase{0.8f, false},
                                           PopupOverMenuCase{0.5f, false}, PopupOverMenuCase{0.8f, true}),
                         [](const auto& info) {
                             return "scale_" + std::to_string(static_cast<int>(info.param.host_scale * 100 + 0.5f)) +
                                    (info.param.popup_before_the_answer ? "_popup_first" : "");
                         });

// Two taps on the language button make two popups; the second tap reaches the button once the
// first popup is closed (while it is open, its blocker takes the touches).
TEST_F(MainMenuTest, ClosingAndReopeningMakesASecondPopup) {
    HelloWorld* menu = open<HelloWorld>();
    tap_node(menu->multi_button);
    run_for(2.1);
    tap_node(popups(menu).at(0)->close_item);
    // The menu takes the child's next tap (past the closing gesture): the closed popup is out of reach.
    run_for(kGestureSeconds);
    tap_node(menu->multi_button);
    auto open = popups(menu);
    ASSERT_EQ(open.size(), 2u);
    EXPECT_GT(open[0]->position().x, 1e6f);
    EXPECT_EQ(open[1]->position(), (engine::Vec2{0, 0}));
    EXPECT_EQ(open[1]->z_order(), 5000);
}

// A host whose scale answer is no share of the screen height (nothing, negative, above one, not a
// number, infinite) leaves the screens at full height, says so once in the log, and the child
// plays on: PLAY, where the child sees it, leads to the levels.
class AbsurdHostScale : public MainMenuTest, public ::testing::WithParamInterface<float> {};
std::string absurd_answer_name(const ::testing::TestParamInfo<float>& info) {
    static const char* const names[] = {"zero", "minus_zero", "negative", "above_one", "huge",
                                        "not_a_number", "infinite", "minus_infinite"};
    return names[info.index];
}

TEST_P(AbsurdHostScale, IsTakenAsFullHeightAndTheChildReachesTheLevels) {
    host_answers_scale(GetParam());
    HelloWorld* menu = open<HelloWorld>();
    run_for(1.2);
    EXPECT_EQ(scale_view, 1.0f);
    EXPECT_FLOAT_EQ(menu->engine::Node::scale_x(), 1.0f);
    EXPECT_FLOAT_EQ(menu->engine::Node::scale_y(), 1.0f);
    EXPECT_EQ(log.count_containing("is no share of the screen height; taken as 1.0"), 1);
    EXPECT_GE(log.count("Get Scale Height 1.000000"), 60);
    tap(384, 200);  // PLAY, as it stands at full height
    frames(1);
    EXPECT_EQ(audio().effects_played("play_btn.mp3"), 1);
    EXPECT_EQ(screen_name(), "level_screen");
    run_for(0.5);
    EXPECT_FLOAT_EQ(running_screen()->engine::Node::scale_y(), 1.0f);
    EXPECT_EQ(log.count_containing("is no share of the screen height; taken as 1.0"), 1);
}

INSTANTIATE_TEST_SUITE_P(Answers, AbsurdHostScale,
                         ::testing::Values(0.0f, -0.0f, -0.5f, 1.5f, 1e30f, std::numeric_limits<float>::quiet_NaN(),
                                           std::numeric_limits<float>::infinity(),
                                           -std::numeric_limits<float>::infinity()),
                         absurd_answer_name);

// A host answer inside (0, 1] is used as it is.
TEST_F(MainMenuTest, HostScaleInsideTheScreenIsUsedAsItIs) {
    host_answers_scale(0.85f);
    HelloWorld* menu = open<HelloWorld>();
    run_for(1.2);
    EXPECT_FLOAT_EQ(scale_view, 0.85f);
    EXPECT_FLOAT_EQ(menu->engine::Node::scale_y(), 0.85f);
    EXPECT_EQ(log.count_containing("taken as 1.0"), 0);
}

// A banner is a strip: an answer that would leave the game less than half the screen is a host's
// mistake, taken as full height with one log line, and the child still finds PLAY where it stands.
// Half the screen and above is a banner's room and is used as it is.
struct ScaleFloorCase {
    const char* name;
    float answer;
    float taken;
};
class HostScaleFloor : public MainMenuTest, public ::testing::WithParamInterface<ScaleFloorCase> {};

TEST_P(HostScaleFloor, AnswersBelowHalfTheScreenAreTakenAsFullHeight) {
    const ScaleFloorCase c = GetParam();
    host_answers_scale(c.answer);
    HelloWorld* menu = open<HelloWorld>();
    run_for(1.2);
    EXPECT_FLOAT_EQ(scale_view, c.taken);
    EXPECT_FLOAT_EQ(menu->engine::Node::scale_y(), c.taken);
    const int refusals = c.taken == 1.0f ? 1 : 0;
    EXPECT_EQ(log.count_containing("leaves the game less than half the screen; taken as 1.0"), refusals);
    const engine::Vec2 play = Finger::seen_at(menu->play_button);
    tap(play.x, play.y);
    frames(1);
    EXPECT_EQ(screen_name(), "level_screen");
    run_for(0.5);
    EXPECT_FLOAT_EQ(running_screen()->engine::Node::scale_y(), c.taken);
    EXPECT_EQ(log.count_containing("leaves the game less than half the screen; taken as 1.0"), refusals);
}

INSTANTIATE_TEST_SUITE_P(Answers, HostScaleFloor,
                         ::testing::Values(ScaleFloorCase{"a_hundredth", 0.01f, 1.0f},
                                           ScaleFloorCase{"a_thousandth", 0.001f, 1.0f},
                                           ScaleFloorCase{"a_billionth", 1e-9f, 1.0f},
                                           ScaleFloorCase{"next_to_nothing", 1e-30f, 1.0f},
                                           ScaleFloorCase{"just_under_half", 0.49f, 1.0f},
                                           ScaleFloorCase{"half", 0.5f, 0.5f},
                                           ScaleFloorCase{"a_tall_banner", 0.6f, 0.6f}),
                         [](const ::testing::TestParamInfo<ScaleFloorCase>& info) { return std::string(info.param.name); });

class LanguageChoice : public MainMenuTest, public ::testing::WithParamInterface<int> {};

TEST_P(LanguageChoice, IsStoredSurvivesARestartAndRebuildsTheMenu) {
    const int button = GetParam();
    engine::set_device_language_override("fr");
    HelloWorld* menu = open<HelloWorld>();
    tap_node(menu->multi_button);
    LanguageSelection* popup = popups(menu).at(0);
    run_for(1.1);
    tap_node(popup->language_items[button]);
    EXPECT_EQ(LanguageID, button);
    EXPECT_EQ(log.count("lang_id" + std::to_string(button)), 1);
    EXPECT_EQ(set_language, engine::SettingsStore::shared());
    frames(1);
    auto* rebuilt = dynamic_cast<HelloWorld*>(running_screen());
    ASSERT_NE(rebuilt, nullptr);
    EXPECT_NE(rebuilt, menu);
    EXPECT_EQ(rebuilt->title_file, title(button + 1));
    EXPECT_EQ(log.count("ID" + std::to_string(button)), 1);

    // A restart: the store is read back from its directory.
    engine::SettingsStore::shared()->open(data_dir);
    EXPECT_EQ(engine::SettingsStore::shared()->get_int("set_language"), button + 1);
    start(make_main_menu_scene());
    EXPECT_EQ(dynamic_cast<HelloWorld*>(running_screen())->title_file, title(button + 1));
}

INSTANTIATE_TEST_SUITE_P(Buttons, LanguageChoice, ::testing::Values(0, 4, 6, 10));

}  // namespace
