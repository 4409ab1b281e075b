#include "screens/front/language_selection.h"

#include "app/globals.h"
#include "app/scene_factories.h"
#include "app/screen_pictures.h"
#include "engine/action.h"
#include "engine/image_node.h"
#include "engine/log.h"
#include "engine/settings_store.h"

using engine::Director;
namespace act = engine::act;

namespace {

// No view-scale chain of its own: the popup lies on the main menu and shrinks with it, once, so
// its shade covers the whole menu at any host scale.
const ScreenTraits kTraits{"LanguageSelection", -1.0f, 0.0f};

constexpr int kCloseZ = 100;
constexpr const char* kLanguageButtons = "Language_%d_lotusveil.png";
// Where a closed popup goes: far out of sight and out of reach.
constexpr engine::Vec2 kClosedPosition{564654592.0f, 56456456.0f};

// The language buttons in rows from the top; button i shows and stores number i + 1.
constexpr engine::Vec2 kLanguagePositions[LanguageSelection::kLanguageCount] = {
    {180, 740}, {380, 740}, {580, 740},
    {180, 570}, {380, 570}, {580, 570},
    {180, 400}, {380, 400}, {580, 400},
    {180, 235}, {380, 235},
};

}  // namespace

void LanguageSelection::name_pictures(ScreenPictures& names) {
    names.opens_with("black_bg_lotusveil.png");
    names.opens_with("popup_lotusveil.png");
    names.opens_with("PopUp_Close_lotusveil.png");
    names.opens_with_numbered(kLanguageButtons, 1, kLanguageCount);
}

bool LanguageSelection::init() {
    if (!init_screen(kTraits)) return false;
    input_on();
    auto callback = [this](engine::Node* s) { Button_TouchMethod(s); };

    // Takes every touch that reaches the popup, so nothing gets through to the menu below.
    black_bg_item = engine::ImageButton::create("black_bg_lotusveil.png", "black_bg_lotusveil.png", callback);
    black_bg_item->set_tag(kBlockerTag);
    black_bg_item->set_scale(scale_x, scale_y);
    black_bg_menu = engine::ButtonMenu::create(black_bg_item);
    black_bg_menu->set_position(win_size.width / 2, win_size.height / 2);
    add_child(black_bg_menu);

    // The panel slides in from 500 units left of the centre.
    engine::ImageNode* panel = engine::ImageNode::create("popup_lotusveil.png");
    const engine::Size bg = black_bg_item->content_size();
    panel->set_position(bg.width / 2 - 500, bg.height / 2);
    panel->run_action(act::move_to(1.0, {bg.width / 2, bg.height / 2}));
    black_bg_item->add_child(panel);

    // Slides in hidden and shows itself after two seconds.
    close_item = engine::ImageButton::create("PopUp_Close_lotusveil.png", "PopUp_Close_lotusveil.png", callback);
    close_item->set_scale(mean_factor());
    close_item->set_anchor({0.5f, 1.0f});
    close_item->run_action(act::repeat_forever(act::seq(act::scale_to(1.0, 0.9f), act::scale_to(1.0, 0.8f))));
    close_item->set_tag(kCloseTag);
    close_menu = engine::ButtonMenu::create(close_item);
    close_menu->set_visible(false);
    close_menu->set_position(at(-670, 860));
    close_menu->run_action(act::seq(act::move_to(1.0, at(670, 860)), act::delay(1.0), act::show()));
    add_child(close_menu, kCloseZ);

    // The language buttons show themselves after one second.
    for (int i = 0; i < kLanguageCount; ++i) {
        const std::string file = numbered(kLanguageButtons, i + 1);
        engine::ImageButton* item = engine::ImageButton::create(file, file, callback);
        item->set_scale(mean_factor() * 0.7f);
        item->set_visible(false);
        item->run_action(act::seq(act::delay(1.0), act::show()));
        item->run_action(act::repeat_forever(act::seq(act::scale_to(1.0, 0.7f), act::scale_to(1.0, 0.6f))));
        item->set_tag(i);
        language_items[i] = item;
        language_menus[i] = engine::ButtonMenu::create(item);
        add_child(language_menus[i]);
    }
    for (int i = 0; i < kLanguageCount; ++i)
        language_menus[i]->set_position(at(kLanguagePositions[i].x, kLanguagePositions[i].y));

    start_view_scale_chain();
    return true;
}

void LanguageSelection::Button_TouchMethod(engine::Node* sender) {
    const int tag = sender->tag();
    // Closing and choosing both take the popup away from under the finger: a double tap's second
    // tap would land on the menu (on a choice, PLAY stands where the language buttons were).
    if (tag == kCloseTag || (tag >= 0 && tag < kLanguageCount)) end_gesture();
    if (tag == kCloseTag) {
        Director::get().audio().play_effect("click.mp3");
        // Stays a child of the menu, out of sight, until the menu goes.
        set_position(kClosedPosition);
    } else if (tag >= 0 && tag < kLanguageCount) {
        LanguageID = tag;
        engine::log("lang_id%d", LanguageID);
        set_language = engine::SettingsStore::shared();
        set_language->set_int("set_language", tag + 1);
        set_language->flush();
        Director::get().replace_scene(make_main_menu_scene());
    }
}
