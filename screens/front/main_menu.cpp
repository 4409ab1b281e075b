/*
 * Builds the opening menu and handles its input. init places the background, title, pictures and
 * buttons in drawing order, starts their endless animations, then adds the settings panel and
 * turns on touches. Play, video and language taps are tested by hand in on_touch_began, while the
 * description button has its own handler. The title number comes from the stored language or,
 * failing that, from the device's, and name_main_menu_pictures repeats that choice so that the
 * pictures it names match the ones init shows.
 */
#include "screens/front/main_menu.h"

#include "app/AdmobHelper.h"
#include "app/globals.h"
#include "app/scene_factories.h"
#include "app/screen_pictures.h"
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
// Above the panel at 5 and the description button at 100, so an open popup is drawn over both.
constexpr int kPopupZ = 5000;
constexpr int kDescriptionZ = 100;

// Device languages with a title of their own; the numbers are those of the popup's buttons.
struct TitleLanguage {
    const char* code;
    int title;
};
// Numbers 6 and 7 have no code here, so those two titles appear only through a stored choice.
constexpr TitleLanguage kTitleLanguages[] = {
    {"ar", 1}, {"zh", 2}, {"en", 3}, {"fr", 4}, {"de", 5}, {"ja", 8}, {"ko", 9}, {"ru", 10}, {"es", 11},
};

using H = HelloWorld;

constexpr ImageRow<H> kBackground[] = {{&H::background, "main_bg.png", {384, 512}}};
// The title has no row in kImages because its file is picked at run time and its node may be null.
constexpr engine::Vec2 kTitleAt{375.81f, 912.32f};
// Over the title, in drawing order; the language button comes after the description button.
constexpr ImageRow<H> kImages[] = {
    {&H::character, "Character-1.png", {266.19f, 417.16f}},
    {&H::play_button, "Play-Button.png", {384, 200}},
    {&H::video_button, "video_ads_button.png", {100, 200}},
};
// The description button stands far right of the screen: the page exists but is out of reach.
constexpr ButtonRow<H> kButtons[] = {
    {&H::description_item, &H::description_menu, "Description.png", {75000.51f, 940.27f}, kDescriptionZ,
     &H::Desc_clicked},
};
constexpr ImageRow<H> kLanguageButton[] = {{&H::multi_button, "Multi_Button_lotusveil.png", {100, 500}}};

constexpr double kPulseSeconds = 0.7;  // each way
constexpr const char* kBlinkFrame = "Character-2.png";
constexpr const char* kTitlePattern = "Language_title_%d_lotusveil.png";

}  // namespace

// The match is exact: "fr" gives 4, while "pt" or a longer form such as "fr-FR" matches nothing
// and gives 3.
int HelloWorld::title_for_device_language(const std::string& code) {
    for (const TitleLanguage& l : kTitleLanguages)
        if (code == l.code) return l.title;
    return kEnglishTitle;
}

bool HelloWorld::init() {
    if (!init_screen(kTraits)) return false;

    place(kBackground);

    const int stored = engine::SettingsStore::shared()->get_int(kLanguageKey);
    // A stored value outside 1 to 11, such as 0, counts as no choice. lockopen is called directly,
    // not scheduled, so the title exists by the next check; it reads the key again without a range
    // test and relies on this one.
    if (stored >= 1 && stored <= kLanguageCount) lockopen(0.1f);
    else make_title(title_for_device_language(engine::device_language()));
    if (title_image) {
        title_image->set_position(at(kTitleAt));
        title_image->set_scale(scale_x, scale_y);
        // The angles are absolute, so the swing between -3 and 3 degrees does not drift however
        // long it repeats.
        title_image->run_action(act::repeat_forever(act::seq(act::rotate_to(0.5, -3), act::rotate_to(0.5, 3))));
        add_child(title_image);
    }

    place(kImages);
    // The character blinks for the last 0.2 s of every 1.6 s.
    std::vector<std::string> frames(7, "Character-1.png");
    frames.push_back(kBlinkFrame);
    character->run_action(act::repeat_forever(act::animate(std::move(frames), 0.2)));
    play_button->run_action(pulse(kPulseSeconds, 0.9f, 1.0f));
    video_button->run_action(pulse(kPulseSeconds, 1.0f, 1.1f));

    place(kButtons);
    description_item->run_action(pulse(kPulseSeconds, 1.0f, 1.1f));

    place(kLanguageButton);
    // The limits passed for this button already include the mean factor: at 1.5 they are 1.5 and
    // 1.65, where the video button gets plain 1.0 and 1.1.
    const float m = mean_factor();
    multi_button->run_action(pulse(kPulseSeconds, m, m * 1.1f));

    start_view_scale_chain();

    if (Baby_setting_panel* panel = Baby_setting_panel::create()) add_child(panel, kPanelZ);

    // on_touch_began uses multi_button, play_button and video_button without a null check, so they
    // must be placed before touches can arrive.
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
    title_file = numbered(kTitlePattern, number);
    title_image = engine::ImageNode::create(title_file);
    // A node can come back carrying only a placeholder texture, so a non-null node does not prove
    // that the picture was found.
    if (title_image && title_image->texture() && title_image->texture()->is_placeholder()) title_image = nullptr;
}

// The three tests are independent and none returns early, so a point inside two boxes would set
// off both actions.
bool HelloWorld::on_touch_began(engine::Touch& t) {
    const engine::Vec2 p = t.location;
    if (multi_button->bounding_box().contains(p)) {
        play_sound("click.mp3");
        // A new popup on every tap, one above the other.
        if (LanguageSelection* popup = LanguageSelection::create()) add_child(popup, kPopupZ);
    }
    if (play_button->bounding_box().contains(p)) {
        play_sound("play_btn.mp3");
        Director::get().replace_scene(make_level_scene());
    }
    if (video_button->bounding_box().contains(p)) show_video_ad();
    return true;
}

void HelloWorld::Desc_clicked(engine::Node*) {
    play_sound("play_btn.mp3");
    Director::get().replace_scene(make_description_scene());
}

void HelloWorld::set_keypad_enable(float) { set_keypad_enabled(true); }

void HelloWorld::back_action() { AdmobHelper::exitDialog(); }

void name_main_menu_pictures(ScreenPictures& names) {
    names.opens_with(kBackground);
    const int stored = engine::SettingsStore::shared()->get_int(kLanguageKey);
    // The same range test and fallback as in init; change both together. With 0 stored and a
    // device set to "de", both arrive at title 5.
    const bool chosen = stored >= 1 && stored <= kLanguageCount;
    names.opens_with(numbered(kTitlePattern, chosen ? stored : HelloWorld::title_for_device_language(engine::device_language())));
    names.may_show_numbered(kTitlePattern, 1, kLanguageCount);  // a language chosen rebuilds the menu
    names.opens_with(kImages);
    names.opens_with(kBlinkFrame);
    names.opens_with(kButtons);
    names.opens_with(kLanguageButton);
    name_main_menu_panel_pictures(names);
    // The popup's pictures are gathered in a list of their own, so that even those it opens with
    // count for the menu only as ones that may be shown.
    ScreenPictures popup;
    LanguageSelection::name_pictures(popup);
    names.may_show_all_of(popup);
}

engine::Scene* make_main_menu_scene() { return make_scene_with<HelloWorld>(kTraits.name); }
