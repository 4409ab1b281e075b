#include "screens/front/rate_us_popup.h"

#include "app/AdmobHelper.h"
#include "app/globals.h"
#include "app/scene_factories.h"
#include "engine/action.h"
#include "engine/settings_store.h"

using engine::Director;
namespace act = engine::act;

namespace {

const ScreenTraits kTraits{"Rate_Us_Popup_screen", 0.0f, 0.0f};

constexpr const char* kFont = "fonts/Marker Felt.ttf";
constexpr engine::Vec2 kOutOfSight{2000, 2000};

}  // namespace

bool Rate_Us_Popup_screen::init() {
    if (!init_screen(kTraits)) return false;
    input_on();
    set_keypad_enabled(true);

    background_item = engine::ImageButton::create("level_Background.png", "level_Background.png",
                                                  [this](engine::Node* s) { Button_TouchMethod(s); });
    background_item->set_scale(scale_x, scale_y);
    background_menu = engine::ButtonMenu::create(background_item);
    background_menu->set_position(at(384, 512));
    add_child(background_menu);

    rate_popup = engine::ImageNode::create("rate_popup.png");
    rate_popup->set_position(at(384, 512));
    rate_popup->set_scale(scale_x, scale_y);
    add_child(rate_popup);

    rate_title = engine::ImageNode::create("rate_title.png");
    rate_title->set_position(at(385.00f, 59800.86f));
    rate_title->set_scale(scale_x, scale_y);
    add_child(rate_title);

    unlock_label = engine::Label::create("To Unlock This View", kFont, 40);
    unlock_label->set_color({255, 255, 255, 255});
    unlock_label->set_position(at(385.00f, 605.86f));
    add_child(unlock_label);

    rate_label = engine::Label::create("Rate This Game", kFont, 40);
    rate_label->set_color({255, 255, 255, 255});
    rate_label->set_position(at(385.00f, 550));
    add_child(rate_label);

    rateus_item = engine::ImageButton::create("rateus_button.png", "rateus_button.png",
                                              [this](engine::Node* s) { rate_TouchMethod(s); });
    rateus_item->set_scale(scale_x * 0.9f, scale_y * 0.9f);
    rateus_item->run_action(act::repeat_forever(act::seq(act::scale_to(0.8, 0.85f), act::scale_to(0.8, 0.9f))));
    rateus_menu = engine::ButtonMenu::create(rateus_item);
    rateus_menu->set_position(at(293.14f, 391.20f));
    add_child(rateus_menu);

    cancel_item = engine::ImageButton::create("Setting_close.png", "Setting_close.png",
                                              [this](engine::Node* s) { cancel_TouchMethod(s); });
    cancel_item->set_scale(scale_x * 0.9f, scale_y * 0.9f);
    cancel_menu = engine::ButtonMenu::create(cancel_item);
    cancel_menu->set_scale(scale_x, scale_y);
    cancel_menu->set_position(at(481.84f, 391.20f));
    add_child(cancel_menu);

    start_view_scale_chain();
    register_touch_listener();
    set_keypad_enabled(true);
    return true;
}

void Rate_Us_Popup_screen::clear_screen() {
    engine::Node* nodes[] = {background_menu, rate_popup, rate_title, unlock_label, rate_label, rateus_item, cancel_item};
    for (engine::Node* n : nodes) n->set_position(kOutOfSight);
}

void Rate_Us_Popup_screen::rate_TouchMethod(engine::Node*) {
    Director::get().audio().play_effect("click.mp3");
    AdmobHelper::rateUs();
    chack_lock = engine::SettingsStore::shared();
    chack_lock->set_int("chack_lock_level", 2);
    chack_lock->flush();
    clear_screen();
}

void Rate_Us_Popup_screen::cancel_TouchMethod(engine::Node*) {
    Director::get().audio().play_effect("click.mp3");
    clear_screen();
}

void Rate_Us_Popup_screen::back_action() { Director::get().replace_scene(make_main_menu_scene()); }

engine::Scene* make_rate_us_scene() { return make_scene_with<Rate_Us_Popup_screen>(); }
