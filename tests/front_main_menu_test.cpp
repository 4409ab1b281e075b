// The main menu: the title's language, its buttons, the back key and the language popup.
#include <string>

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

TEST_F(MainMenuTest, PopupTakesTheHostsScaleAtOnceOnTopOfTheMenus) {
    scale_view = 0.8f;
    HelloWorld* menu = open<HelloWorld>();
    run_for(0.6);
    EXPECT_FLOAT_EQ(menu->engine::Node::scale_y(), 0.8f);
    // The finger meets the language button where the shrunk menu shows it.
    const engine::Vec2 seen = menu->to_world_space(menu->multi_button->position());
    tap(seen.x, seen.y);
    LanguageSelection* popup = popups(menu).at(0);
    frames(3);
    EXPECT_FLOAT_EQ(popup->engine::Node::scale_y(), 0.8f);
    EXPECT_FLOAT_EQ(popup->engine::Node::scale_x(), 1.0f);
}

// Two taps on the language button make two popups; the second tap reaches the button once the
// first popup is closed (while it is open, its blocker takes the touches).
TEST_F(MainMenuTest, ClosingAndReopeningMakesASecondPopup) {
    HelloWorld* menu = open<HelloWorld>();
    tap_node(menu->multi_button);
    run_for(2.1);
    tap_node(popups(menu).at(0)->close_item);
    // The menu takes touches again: the closed popup is out of reach.
    tap_node(menu->multi_button);
    auto open = popups(menu);
    ASSERT_EQ(open.size(), 2u);
    EXPECT_GT(open[0]->position().x, 1e6f);
    EXPECT_EQ(open[1]->position(), (engine::Vec2{0, 0}));
    EXPECT_EQ(open[1]->z_order(), 5000);
}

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
