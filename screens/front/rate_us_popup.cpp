/*
 * Runs the rating request as a scene of its own. init stacks a full-screen button, the popup
 * picture, two labels and the two choices; both choices end in clear_screen, and rating first
 * stores its mark. Clearing only moves the nodes away, so the scene itself stays on stage until
 * back_action replaces it with the main menu.
 */
#include "screens/front/rate_us_popup.h"

#include "app/AdmobHelper.h"
#include "app/globals.h"
#include "app/scene_factories.h"
#include "app/screen_pictures.h"
#include "engine/action.h"
#include "engine/settings_store.h"

using engine::Director;
namespace act = engine::act;

namespace {

using R = Rate_Us_Popup_screen;

const ScreenTraits kTraits{"Rate_Us_Popup_screen", 0.0f, 0.0f};

constexpr engine::Vec2 kOutOfSight{2000, 2000};

// Bottom to top: a full-screen button that takes every stray touch, the popup and its title.
constexpr ButtonRow<R> kBackground[] = {
    {&R::background_item, &R::background_menu, "level_Background.png", {384, 512}, 0, &R::Button_TouchMethod,
     ButtonFit::Axes},
};
constexpr ImageRow<R> kImages[] = {
    {&R::rate_popup, "rate_popup.png", {384, 512}},
    {&R::rate_title, "rate_title.png", {385.00f, 59800.86f}},  // far out of sight
};
constexpr ButtonRow<R> kButtons[] = {
    {&R::rateus_item, &R::rateus_menu, "rateus_button.png", {293.14f, 391.20f}, 0, &R::rate_TouchMethod,
     ButtonFit::Axes, 0.9f},
    {&R::cancel_item, &R::cancel_menu, "Setting_close.png", {481.84f, 391.20f}, 0, &R::cancel_TouchMethod,
     ButtonFit::Axes, 0.9f},
};

}  // namespace

bool Rate_Us_Popup_screen::init() {
    if (!init_screen(kTraits)) return false;
    input_on();
    set_keypad_enabled(true);

    // The button rows all carry z 0, so the order of placing matters: placed later, the
    // full-screen button would lie over the two choices and take their taps.
    place(kBackground);
    place(kImages);
    unlock_label = add_label("To Unlock This View", 40, {385.00f, 605.86f});
    rate_label = add_label("Rate This Game", 40, {385.00f, 550});
    place(kButtons);
    // The upper limit equals the 0.9 scale in the button's row; a change to one needs the other.
    rateus_item->run_action(pulse(0.8, 0.85f, 0.9f));
    cancel_menu->set_scale(scale_x, scale_y);

    start_view_scale_chain();
    register_touch_listener();
    set_keypad_enabled(true);
    return true;
}

void Rate_Us_Popup_screen::clear_screen() {
    end_gesture();
    // The two choices are moved as items, while rateus_menu and cancel_menu stay where they are.
    // Nothing is removed, so the member pointers stay valid and a second call just sets the same
    // positions again.
    engine::Node* nodes[] = {background_menu, rate_popup, rate_title, unlock_label, rate_label, rateus_item, cancel_item};
    for (engine::Node* n : nodes) n->set_position(kOutOfSight);
}

void Rate_Us_Popup_screen::rate_TouchMethod(engine::Node*) {
    play_sound("click.mp3");
    // No result is read back, so the mark below is stored whether or not the player goes on to
    // rate.
    AdmobHelper::rateUs();
    chack_lock = engine::SettingsStore::shared();
    chack_lock->set_int("chack_lock_level", 2);
    chack_lock->flush();
    clear_screen();
}

void Rate_Us_Popup_screen::cancel_TouchMethod(engine::Node*) {
    play_sound("click.mp3");
    clear_screen();
}

void Rate_Us_Popup_screen::back_action() { Director::get().replace_scene(make_main_menu_scene()); }

// Names the three tables that init places; a picture added to init outside them has to be named
// here too.
void name_rate_us_pictures(ScreenPictures& names) {
    names.opens_with(kBackground);
    names.opens_with(kImages);
    names.opens_with(kButtons);
}

engine::Scene* make_rate_us_scene() { return make_scene_with<Rate_Us_Popup_screen>(kTraits.name); }
