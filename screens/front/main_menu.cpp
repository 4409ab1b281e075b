#include "screens/front/main_menu.h"

#include <cstdio>

#include "app/AdmobHelper.h"
#include "app/globals.h"
#include "app/scene_factories.h"
#include "engine/action.h"
#include "engine/device_language.h"
#include "engine/log.h"
#include "engine/settings_store.h"
#include "screens/front/language_selection.h"
#include "screens/front/settings_panel.h"

using engine::Director;
namespace act = engine::act;

namespace {

const ScreenTraits kTraits{"HelloWorld", 0.0f, 0.5f};

constexpr const char* kLanguageKey = "set_language";
constexpr int kLanguageCount = 11;
constexpr int kEnglishTitle = 3;
constexpr int kPanelZ = 5;
constexpr int kPopupZ = 5000;
constexpr int kDescriptionZ = 100;

// Device languages with a title of their own; the numbers are those of the popup's buttons.
struct TitleLanguage {
    const char* code;
    int title;
};
constexpr TitleLanguage kTitleLanguages[] = {
    {"ar", 1}, {"zh", 2}, {"en", 3}, {"fr", 4}, {"de", 5}, {"ja", 8}, {"ko", 9}, {"ru", 10}, {"es", 11},
};

// A pulse between two scales, 0.7 s each way.
engine::ActionPtr pulse(float from, float to) {
    return act::repeat_forever(act::seq(act::scale_to(0.7, from), act::scale_to(0.7, to)));
}

}  // namespace

int HelloWorld::title_for_device_language(const std::string& code) {
    for (const TitleLanguage& l : kTitleLanguages)
        if (code == l.code) return l.title;
    return kEnglishTitle;
}

bool HelloWorld::init() {
    if (!init_screen(kTraits)) return false;

    background = engine::ImageNode::create("main_bg.png");
    background->set_position(at(384, 512));
    background->set_scale(scale_x, scale_y);
    add_child(background);

    const int stored = engine::SettingsStore::shared()->get_int(kLanguageKey);
    if (stored >= 1 && stored <= kLanguageCount) lockopen(0.1f);
    else make_title(title_for_device_language(engine::device_language()));
    if (title_image) {
        title_image->set_position(at(375.81f, 912.32f));
        title_image->set_scale(scale_x, scale_y);
        title_image->run_action(act::repeat_forever(act::seq(act::rotate_to(0.5, -3), act::rotate_to(0.5, 3))));
        add_child(title_image);
    }

    // Blinks for the last 0.2 s of every 1.6 s.
    character = engine::ImageNode::create("Character-1.png");
    character->set_position(at(266.19f, 417.16f));
    character->set_scale(scale_x, scale_y);
    add_child(character);
    std::vector<std::string> frames(7, "Character-1.png");
    frames.push_back("Character-2.png");
    character->run_action(act::repeat_forever(act::animate(std::move(frames), 0.2)));

    play_button = engine::ImageNode::create("Play-Button.png");
    play_button->set_position(at(384, 200));
    play_button->set_scale(scale_x, scale_y);
    play_button->run_action(pulse(0.9f, 1.0f));
    add_child(play_button);

    video_button = engine::ImageNode::create("video_ads_button.png");
    video_button->set_position(at(100, 200));
    video_button->set_scale(scale_x, scale_y);
    video_button->run_action(pulse(1.0f, 1.1f));
    add_child(video_button);

    // The description button stands far right of the screen: the page exists but is out of reach.
    description_item = engine::ImageButton::create("Description.png", "Description.png",
                                                   [this](engine::Node* s) { Desc_clicked(s); });
    description_item->set_scale(mean_factor());
    description_item->run_action(pulse(1.0f, 1.1f));
    description_menu = engine::ButtonMenu::create(description_item);
    description_menu->set_position(at(75000.51f, 940.27f));
    add_child(description_menu, kDescriptionZ);

    const float m = mean_factor();
    multi_button = engine::ImageNode::create("Multi_Button_lotusveil.png");
    multi_button->set_position(at(100, 500));
    multi_button->set_scale(scale_x, scale_y);
    multi_button->run_action(pulse(m, m * 1.1f));
    add_child(multi_button);

    start_view_scale_chain();

    if (Baby_setting_panel* panel = Baby_setting_panel::create()) add_child(panel, kPanelZ);

    register_touch_listener();
    // The back key stays dead for the menu's first second.
    schedule_once(&HelloWorld::set_keypad_enable, 1.0f);
    return true;
}

void HelloWorld::lockopen(float) {
    engine::log("lockopen");
    engine::log("ID%d", LanguageID);
    make_title(engine::SettingsStore::shared()->get_int(kLanguageKey));
}

// A title whose picture is missing is left out; the rest of the menu is built as usual.
void HelloWorld::make_title(int number) {
    char file[64];
    std::snprintf(file, sizeof file, "Language_title_%d_lotusveil.png", number);
    title_file = file;
    title_image = engine::ImageNode::create(title_file);
    if (title_image && title_image->texture() && title_image->texture()->is_placeholder()) title_image = nullptr;
}

bool HelloWorld::on_touch_began(engine::Touch& t) {
    const engine::Vec2 p = t.location;
    engine::Audio& audio = Director::get().audio();
    if (multi_button->bounding_box().contains(p)) {
        audio.play_effect("click.mp3");
        // A new popup on every tap, one above the other.
        if (LanguageSelection* popup = LanguageSelection::create()) add_child(popup, kPopupZ);
    }
    if (play_button->bounding_box().contains(p)) {
        audio.play_effect("play_btn.mp3");
        Director::get().replace_scene(make_level_scene());
    }
    if (video_button->bounding_box().contains(p)) show_video_ad();
    return true;
}

void HelloWorld::Desc_clicked(engine::Node*) {
    Director::get().audio().play_effect("play_btn.mp3");
    Director::get().replace_scene(make_description_scene());
}

void HelloWorld::set_keypad_enable(float) { set_keypad_enabled(true); }

void HelloWorld::back_action() { AdmobHelper::exitDialog(); }

engine::Scene* make_main_menu_scene() { return make_scene_with<HelloWorld>(); }
