#include "screens/front/settings_panel.h"

#include "app/AdmobHelper.h"
#include "app/design_space.h"
#include "app/globals.h"
#include "app/scene_factories.h"
#include "app/screen.h"
#include "app/screen_pictures.h"
#include "engine/action.h"
#include "engine/director.h"
#include "engine/log.h"

using engine::Director;
namespace act = engine::act;

// What tells the two panels apart.
struct SettingsPanel::Variant {
    const char* name;
    engine::Vec2 home;          // design point where the closed fan lies
    int open_direction;         // 2 upwards, 3 rightwards
    const char* tag2_image;     // rate-us or menu
    bool settings_turns;        // the settings button turns half round while the fan moves
    bool sound_bounces;         // the sound button bounces when pressed
    bool share_second_tap;      // the share button plays a second tap
    float more_peak;            // the more-games bounce peak, times the mean factor
};

namespace {

constexpr int kMenuZ = 100;
constexpr const char* kTapSound = "tap_sound.mp3";
constexpr const char* kSoundOn = "Sound-On.png";
constexpr const char* kSoundOff = "Sound-Off.png";

const SettingsPanel::Variant kMainMenuPanel{
    "Baby_setting_panel", {700, 200}, 2, "Rate-Us.png", false, true, true, 1.2f};
const SettingsPanel::Variant kActivityPanel{
    "Setting_Playarea", {60, 960}, 3, "Menu-Button.png", true, false, false, 1.0f};

// The buttons in the order they are made; the settings button comes last so that it lies on top
// of the closed fan and takes its touches.
struct ButtonRow {
    int tag;
    const char* image;  // null: the variant's tag 2 image, or the sound state's image
    float scale;        // times the mean factor
};
constexpr ButtonRow kButtons[] = {
    {2, nullptr, 1.0f},
    {3, nullptr, 1.0f},
    {4, "main_Share-Button.png", 1.0f},
    {5, "More.png", 1.0f},
    {1, "Setting-Button.png", 1.2f},
};

// The two volumes of the sound switch.
void sound_on_volumes(engine::Audio& audio) {
    audio.set_effects_volume(1.0f);
    audio.set_music_volume(0.5f);
}
void sound_off_volumes(engine::Audio& audio) {
    audio.set_effects_volume(0.0f);
    audio.set_music_volume(0.0f);
}

}  // namespace

float SettingsPanel::mean_factor() {
    const engine::Size w = Director::get().win_size();
    return (w.width / kDesignSize.width + w.height / kDesignSize.height) / 2;
}

engine::Vec2 SettingsPanel::home_position() const {
    const engine::Size w = Director::get().win_size();
    return {variant_->home.x * w.width / kDesignSize.width, variant_->home.y * w.height / kDesignSize.height};
}

const char* SettingsPanel::type_name() const { return variant_ ? variant_->name : "SettingsPanel"; }

bool SettingsPanel::init_panel(const Variant& v) {
    if (!engine::Layer::init()) return false;
    variant_ = &v;
    menu_count = 5;
    open_direction = v.open_direction;
    engine::Audio& audio = Director::get().audio();
    const float m = mean_factor();

    for (const auto& row : kButtons) {
        const char* image = row.image;
        if (row.tag == 2) image = v.tag2_image;
        if (row.tag == 3) {
            // The sound state carries over from the screen before.
            if (!is_music_on) {
                sound_off_volumes(audio);
                image = kSoundOff;
            } else {
                image = kSoundOn;
                audio.set_music_volume(0.5f);
                audio.set_effects_volume(1.0f);
                audio.resume_music();
            }
        }
        engine::ImageButton* button =
            engine::ImageButton::create(image, image, [this](engine::Node* sender) {
                // Every press locks the fan; the rest of the child's gesture must not land on
                // the screen beneath either.
                end_gesture();
                panel_clicked(sender);
            });
        if (!button) return false;
        button->set_scale(m * row.scale);
        button->set_tag(row.tag);
        engine::ButtonMenu* menu = engine::ButtonMenu::create(button);
        if (!menu) return false;
        // A tap on the locked fan is ignored, not passed to the screen beneath.
        menu->set_holds_touches_while_disabled(true);
        menu->set_position(home_position());
        add_child(menu, kMenuZ);
        panel_menus[row.tag] = menu;
        switch (row.tag) {
            case 1: setting_item = button; break;
            case 2: tag2_item_ = button; break;
            case 3: sound_item = button; break;
            case 4: share_item = button; break;
            case 5: more_item = button; break;
        }
    }
    return true;
}

void SettingsPanel::panel_desable(float) {
    for (int i = 1; i <= menu_count; ++i) panel_menus[i]->set_enabled(false);
}

void SettingsPanel::panel_enable(float) {
    for (int i = 1; i <= menu_count; ++i) panel_menus[i]->set_enabled(true);
}

void SettingsPanel::panel_clicked(engine::Node* sender) {
    const int tag = sender->tag();
    panel_desable(0);
    schedule_once(&SettingsPanel::panel_enable, kPressLock);
    Director::get().audio().play_effect(kTapSound);
    switch (tag) {
        case 1: toggle_fan(); break;
        case 2: tag2_pressed(); break;
        case 3: toggle_sound(); break;
        case 4: share_pressed(); break;
        case 5: more_pressed(); break;
        default: break;
    }
}

// Each menu moves by its own share of the fan, relative to where it stands, so a close that
// starts while an open is still under way still brings every menu home.
void SettingsPanel::toggle_fan() {
    const bool opening = !is_open;
    is_open = opening;
    double d = 0.5;
    float k = 0;
    if (variant_->settings_turns)
        setting_item->run_action(act::seq(act::delay(0), act::rotate_by(d, opening ? 180.0f : -180.0f)));
    const engine::Size w = Director::get().win_size();
    for (int i = 1; i <= menu_count; ++i) {
        const engine::Vec2 by = open_direction == 2 ? engine::Vec2{0, k * w.height / kDesignSize.height}
                                                    : engine::Vec2{k * w.width / kDesignSize.width, 0};
        panel_menus[i]->run_action(act::seq(act::delay(0), act::ease_back_out(act::move_by(d, by))));
        k += opening ? kFanStep : -kFanStep;
        d += 0.2;
    }
}

void SettingsPanel::bounce(engine::ImageButton* button, float peak) {
    const float m = mean_factor();
    button->run_action(act::seq(act::scale_to(0.3, m * 0.5f), act::scale_to(0.3, m * peak), act::scale_to(0.2, m)));
}

// Sound off never stops the music: it plays on at volume 0 and sound on only raises it again.
void SettingsPanel::toggle_sound() {
    if (variant_->sound_bounces) bounce(sound_item, 1.2f);
    engine::Audio& audio = Director::get().audio();
    if (!is_music_on) {
        is_music_on = true;
        sound_item->set_normal_image(kSoundOn);
        sound_item->set_pressed_image(kSoundOn);
        sound_on_volumes(audio);
        // The press's own tap went out at volume 0.
        audio.play_effect(kTapSound);
    } else {
        is_music_on = false;
        sound_item->set_normal_image(kSoundOff);
        sound_item->set_pressed_image(kSoundOff);
        sound_off_volumes(audio);
    }
}

void SettingsPanel::share_pressed() {
    if (variant_->share_second_tap) Director::get().audio().play_effect(kTapSound);
    const float m = mean_factor();
    share_item->run_action(act::seq(act::scale_to(0.2, m * 0.5f), act::scale_to(0.2, m)));
    AdmobHelper::shareApp();
}

void SettingsPanel::more_pressed() {
    bounce(more_item, variant_->more_peak);
    engine::log("More_games");
    AdmobHelper::moreGames();
}

namespace {

void name_panel_pictures(const auto& v, ScreenPictures& names) {
    for (const auto& row : kButtons)
        if (row.image) names.opens_with(row.image);
    names.opens_with(v.tag2_image);
    names.opens_with(is_music_on ? kSoundOn : kSoundOff);
    names.may_show(is_music_on ? kSoundOff : kSoundOn);
}

}  // namespace

void name_main_menu_panel_pictures(ScreenPictures& names) { name_panel_pictures(kMainMenuPanel, names); }
void name_activity_panel_pictures(ScreenPictures& names) { name_panel_pictures(kActivityPanel, names); }

// --- the main menu's panel ---------------------------------------------------------------------

Baby_setting_panel* Baby_setting_panel::create() { return make<Baby_setting_panel>(); }

bool Baby_setting_panel::init() {
    if (!init_panel(kMainMenuPanel)) return false;
    rate_item = tag2_item_;
    return true;
}

void Baby_setting_panel::tag2_pressed() {
    bounce(rate_item, 1.2f);
    engine::log("RATE US");
    AdmobHelper::rateUs();
}

// --- the activities' panel ---------------------------------------------------------------------

class Setting_Playarea* Setting_Playarea::create() { return make<Setting_Playarea>(); }

bool Setting_Playarea::init() {
    if (!init_panel(kActivityPanel)) return false;
    menu_item = tag2_item_;
    return true;
}

void Setting_Playarea::tag2_pressed() {
    const float m = mean_factor();
    menu_item->run_action(act::seq(act::scale_to(0.2, m * 0.9f), act::scale_to(0.2, m)));
    schedule_once(&Setting_Playarea::goto_levelScreen, 0.5f);
}

void Setting_Playarea::goto_levelScreen(float) { Director::get().replace_scene(make_level_scene()); }
