#include "screens/levels/level_screen.h"

#include "app/AdmobHelper.h"
#include "app/globals.h"
#include "app/scene_factories.h"
#include "app/screen_pictures.h"
#include "engine/action.h"
#include "engine/log.h"
#include "engine/particle_emitter.h"
#include "engine/particle_system.h"  // the emitter made here needs its simulation complete
#include "engine/texture.h"

using engine::Director;
namespace act = engine::act;

namespace {

const ScreenTraits kTraits{"level_screen", 0.0f, 0.0f};

constexpr float kPageWidth = kDesignSize.width;
constexpr int kLastPage = 3;
constexpr float kEntryTop = 900.0f;
constexpr float kParticleDelay = 0.1f;
constexpr float kReplaceDelay = 1.0f;
constexpr int kMenuZ = 100;
constexpr int kStripZ = 50;
constexpr int kParticleZ = 5000;

}  // namespace

// One activity on the strip: its picture, page, number, particle and the call that opens it.
struct level_screen::Entry {
    engine::ImageNode* level_screen::*node;
    const char* image;
    float x;  // top centre on the strip; used as it is
    int level;
    const char* particle_file;
    void (level_screen::*replace)(float);
    bool hands_over_default_look;  // the photo view starts from the default outfit
    const char* opens;             // the activity's screen, by the name it takes the stage with
};

namespace {

const level_screen::Entry kEntries[] = {
    {&level_screen::spa_entry, "Level-1.png", 384, 1, "ExplodingRing.plist", &level_screen::spa_replace, false,
     "spa_screen_playarea"},
    {&level_screen::makeup_entry, "Level-2.png", 1152, 2, "dress.plist", &level_screen::makeup_replace, false,
     "Makeup_screen_playarea"},
    {&level_screen::dressup_entry, "Level-3.png", 1920, 3, "Complete_Star_Blue_Particle.plist",
     &level_screen::dress_replace, false, "Dressup_playarea"},
    {&level_screen::photo_entry, "Level-4.png", 2688, 4, "Complete_Star_Blue_Particle.plist",
     &level_screen::photoview_replace, true, "photo_view_playarea"},
};

// Where the next and previous buttons stand (design points).
constexpr engine::Vec2 kNextShown{700, 220};
constexpr engine::Vec2 kNextParked{1200, 220};
constexpr engine::Vec2 kPreviousStart{-70, 220};
constexpr engine::Vec2 kPreviousShown{70, 220};
constexpr engine::Vec2 kPreviousParked{-200, 220};

using V = level_screen;

constexpr ImageRow<V> kBackground[] = {{&V::background, "level_Background.png", {384, 512}}};
constexpr ImageRow<V> kVideoButton[] = {{&V::video_button, "video_ads_button.png", {700.43f, 958.25f}}};
constexpr ButtonRow<V> kHomeAndNext[] = {
    {&V::home_item, &V::home_menu, "Home-Button.png", {60, 940}, kMenuZ, &V::Home_clicked},
    {&V::next_item, &V::next_menu, "Level-Next.png", kNextShown, kMenuZ, &V::next_clicked},
};
constexpr ButtonRow<V> kPrevious[] = {
    {&V::previous_item, &V::previous_menu, "Level-Previous.png", kPreviousStart, kMenuZ, &V::previous_clicked},
};

const level_screen::Entry* entry_for_level(int level) {
    for (const auto& e : kEntries)
        if (e.level == level) return &e;
    return nullptr;
}

}  // namespace

bool level_screen::init() {
    if (!init_screen(kTraits)) return false;
    set_keypad_enabled(true);
    engine::log("1_level");

    AdmobHelper::AppLovin_FullAd();

    place(kBackground);
    engine::log("2_level");

    level_strip = engine::ColorLayer::create({0, 0, 0, 0}, kPageWidth * 8, kDesignSize.height);
    level_strip->set_position(0, 0);
    add_child(level_strip, kStripZ);
    engine::log("3_level");

    for (const Entry& e : kEntries) {
        engine::ImageNode* entry = engine::ImageNode::create(e.image);
        entry->set_anchor({0.5f, 1.0f});
        entry->set_position(e.x, kEntryTop * win_size.height / kDesignSize.height);
        entry->set_scale(scale_x, scale_y);
        level_strip->add_child(entry);
        this->*e.node = entry;
        if (e.level == 1) engine::log("4_level");
        if (e.level == 3) engine::log("5_level");
    }

    place(kVideoButton);
    engine::log("6_level");
    place(kHomeAndNext);
    home_item->run_action(pulse(0.8, 0.9f, 1.0f));
    engine::log("7_level");
    place(kPrevious);
    engine::log("8_level");

    start_view_scale_chain();
    register_touch_listener();
    set_keypad_enabled(true);
    return true;
}

bool level_screen::on_touch_began(engine::Touch& t) {
    touch_location = t.location;
    if (video_button->bounding_box().contains(touch_location)) show_video_ad();
    // The entries live on the sliding strip: test them in its space.
    touch_location = level_strip->node_to_parent().inverse().apply(touch_location);
    for (const Entry& e : kEntries) {
        if (!(this->*e.node)->bounding_box().contains(touch_location)) continue;
        selected_level = e.level;
        if (e.hands_over_default_look) {
            pass_dress_count = pass_earing_count = pass_hair_count = 10;
            pass_neckles_count = pass_braclate_count = pass_shoes_count = 10;
        }
        play_sound("level_viewtap.mp3");
        schedule_once(&level_screen::particle, kParticleDelay);
        // No input pause, but one activity opens: the first tapped. A later tap in the pause (or
        // one more finger in the same frame) bursts its particle and opens nothing, so the cache
        // decodes ahead only the pictures of the activity that comes.
        if (opening) continue;
        opening = e.opens;
        // The activity's pictures are decoded while the tap's pause runs.
        engine::TextureCache::get().heading_to(e.opens);
        schedule_once(e.replace, kReplaceDelay);
    }
    return true;
}

void level_screen::on_touch_moved(engine::Touch& t) { touch_location = t.location; }

void level_screen::on_touch_ended(engine::Touch& t) {
    touch_location = t.location;
    Screen::on_touch_ended(t);
}

// Shows the tap particle where touch_location points now: under the finger once the touch has
// moved or ended, otherwise at the strip-space point of the tap.
void level_screen::particle(float) {
    const Entry* e = entry_for_level(selected_level);
    if (!e) return;
    tap_particle.reset(engine::ParticleEmitter::fire(this, e->particle_file, at(touch_location.x, touch_location.y),
                                                     {scale_x, scale_y}, kParticleZ));
}

void level_screen::spa_replace(float) { Director::get().replace_scene(make_spa_scene()); }
void level_screen::makeup_replace(float) { Director::get().replace_scene(make_makeup_scene()); }
void level_screen::dress_replace(float) { Director::get().replace_scene(make_dressup_scene()); }
void level_screen::photoview_replace(float) { Director::get().replace_scene(make_photo_scene()); }

// The slides are relative, so a second tap during a slide adds to it.
void level_screen::next_clicked(engine::Node*) {
    play_sound("click.mp3");
    ++page;
    level_strip->run_action(act::ease_back_in_out(act::move_by(0.5, {-kPageWidth, 0})));
    if (page == kLastPage) next_menu->set_position(at(kNextParked.x, kNextParked.y));
    previous_menu->set_position(at(kPreviousShown.x, kPreviousShown.y));
}

void level_screen::previous_clicked(engine::Node*) {
    play_sound("click.mp3");
    --page;
    level_strip->run_action(act::ease_back_in_out(act::move_by(0.5, {kPageWidth, 0})));
    if (page == 0) previous_menu->set_position(at(kPreviousParked.x, kPreviousParked.y));
    next_menu->set_position(at(kNextShown.x, kNextShown.y));
}

void level_screen::Home_clicked(engine::Node*) {
    play_sound("click.mp3");
    Director::get().replace_scene(make_main_menu_scene());
}

void level_screen::back_action() { Director::get().replace_scene(make_main_menu_scene()); }

void name_level_pictures(ScreenPictures& names) {
    names.opens_with(kBackground);
    for (const auto& e : kEntries) {
        names.opens_with(e.image);
        names.may_fire(e.particle_file);
    }
    names.opens_with(kVideoButton);
    names.opens_with(kHomeAndNext);
    names.opens_with(kPrevious);
}

engine::Scene* make_level_scene() { return make_scene_with<level_screen>(kTraits.name); }
