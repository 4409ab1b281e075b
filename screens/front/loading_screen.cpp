#include "screens/front/loading_screen.h"

#include "app/AdmobHelper.h"
#include "app/scene_factories.h"
#include "app/screen_pictures.h"
#include "engine/action.h"

using engine::Director;
namespace act = engine::act;

namespace {

using L = Loading_Screen;

const ScreenTraits kTraits{"Loading_Screen", 5.0f, 1.0f};

constexpr float kShowSeconds = 10.0f;
constexpr const char* kLoadingFrames = "Loading-%d.png";
constexpr int kLoadingFrameCount = 4;

constexpr ImageRow<L> kImages[] = {
    {&L::background, "Loading_Background.png", {384, 512}},
    {&L::title_image, "Loding_Lumaire_Title.png", {384, 1500}},  // out of sight until it drops in
    {&L::loading_image, "Loading-1.png", {384, 480}},
};

}  // namespace

bool Loading_Screen::init() {
    if (!init_screen(kTraits)) return false;
    input_on();
    set_keypad_enabled(true);
    place(kImages);

    // Out of sight for two seconds, then slides down while it swings.
    title_image->run_action(act::seq(act::delay(2.0), act::move_to(2.0, at(384, 800))));
    title_image->run_action(act::repeat_forever(act::seq(act::rotate_to(1.0, 5), act::rotate_to(1.0, -5))));

    // Grows in from nothing between 3 s and 6 s, cycling its frames from the start.
    loading_image->set_scale(scale_x * 0, scale_y * 0);
    loading_image->run_action(act::seq(act::delay(3.0), act::scale_to(3.0, 1.0f)));
    loading_image->run_action(act::repeat_forever(act::animate(numbered_series(kLoadingFrames, 1, kLoadingFrameCount), 0.5)));

    start_view_scale_chain();
    schedule_once(&Loading_Screen::Replace_scene, kShowSeconds);

    register_touch_listener();
    set_keypad_enabled(true);
    return true;
}

void Loading_Screen::Replace_scene(float) { Director::get().replace_scene(make_main_menu_scene()); }

// The exit dialog leaves the screen running: the ten seconds go on behind it.
void Loading_Screen::back_action() { AdmobHelper::exitDialog(); }

void name_loading_pictures(ScreenPictures& names) {
    names.opens_with(kImages);
    names.opens_with_numbered(kLoadingFrames, 1, kLoadingFrameCount);
}

engine::Scene* make_loading_scene() { return make_scene_with<Loading_Screen>(kTraits.name); }
