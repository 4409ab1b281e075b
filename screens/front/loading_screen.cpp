#include "screens/front/loading_screen.h"

#include "app/AdmobHelper.h"
#include "app/scene_factories.h"
#include "engine/action.h"

using engine::Director;
namespace act = engine::act;

namespace {

const ScreenTraits kTraits{"Loading_Screen", 5.0f, 1.0f};

constexpr float kShowSeconds = 10.0f;

}  // namespace

bool Loading_Screen::init() {
    if (!init_screen(kTraits)) return false;
    input_on();
    set_keypad_enabled(true);

    background = engine::ImageNode::create("Loading_Background.png");
    background->set_position(at(384, 512));
    background->set_scale(scale_x, scale_y);
    add_child(background);

    // Out of sight for two seconds, then slides down while it swings.
    title_image = engine::ImageNode::create("Loding_Lumaire_Title.png");
    title_image->set_position(at(384, 1500));
    title_image->set_scale(scale_x, scale_y);
    title_image->run_action(act::seq(act::delay(2.0), act::move_to(2.0, at(384, 800))));
    title_image->run_action(act::repeat_forever(act::seq(act::rotate_to(1.0, 5), act::rotate_to(1.0, -5))));
    add_child(title_image);

    // Grows in from nothing between 3 s and 6 s, cycling its frames from the start.
    loading_image = engine::ImageNode::create("Loading-1.png");
    loading_image->set_position(at(384, 480));
    loading_image->set_scale(scale_x * 0, scale_y * 0);
    loading_image->run_action(act::seq(act::delay(3.0), act::scale_to(3.0, 1.0f)));
    add_child(loading_image);
    loading_image->run_action(act::repeat_forever(
        act::animate({"Loading-1.png", "Loading-2.png", "Loading-3.png", "Loading-4.png"}, 0.5)));

    start_view_scale_chain();
    schedule_once(&Loading_Screen::Replace_scene, kShowSeconds);

    register_touch_listener();
    set_keypad_enabled(true);
    return true;
}

void Loading_Screen::Replace_scene(float) { Director::get().replace_scene(make_main_menu_scene()); }

// The exit dialog leaves the screen running: the ten seconds go on behind it.
void Loading_Screen::back_action() { AdmobHelper::exitDialog(); }

engine::Scene* make_loading_scene() { return make_scene_with<Loading_Screen>(); }
