/*
 * Carries the behaviour the game's screens share: placing nodes by design points, pausing input,
 * and shrinking the screen to the share of the height the host grants. The shrinking is a chain of
 * scheduled steps: a delay, then a question to the host on each frame until scale_view differs
 * from 1.0, then one scale action. The input switch lives in the director's dispatcher, so a pause
 * begun by one screen holds for the whole app until it is turned on again.
 */
#include "app/screen.h"

#include <cstdio>

#include "app/AdmobHelper.h"
#include "app/globals.h"
#include "engine/action.h"
#include "engine/log.h"

using engine::Director;

namespace {

constexpr const char* kFont = "fonts/Marker Felt.ttf";

}  // namespace

engine::ActionPtr pulse(double seconds, float from, float to) {
    namespace act = engine::act;
    return act::repeat_forever(act::seq(act::scale_to(seconds, from), act::scale_to(seconds, to)));
}

void play_sound(const std::string& file) { Director::get().audio().play_effect(file); }

// The pattern must take exactly one int; a result longer than 127 characters is cut off.
std::string numbered(const char* pattern, int n) {
    char buf[128];
    std::snprintf(buf, sizeof buf, pattern, n);
    return buf;
}

// Both ends are included: 1 to 3 gives three names, and a first above last gives none.
std::vector<std::string> numbered_series(const char* pattern, int first, int last) {
    std::vector<std::string> files;
    for (int n = first; n <= last; ++n) files.push_back(numbered(pattern, n));
    return files;
}

void end_gesture() {
    // The deadline runs on the director's clock: a call at 12.0 s holds new touches until 12.3 s.
    Director& d = Director::get();
    d.dispatcher().hold_new_touches_until(d.time() + kGestureSeconds);
}

// Keeps only a pointer to the traits, so they must outlive the screen. The window size is read
// here, before nodes are placed, because the add helpers multiply by the factors.
bool Screen::init_screen(const ScreenTraits& traits) {
    traits_ = &traits;
    if (!engine::Layer::init()) return false;
    read_window_size();
    anchor_top_centre();
    return true;
}

void Screen::read_window_size() {
    win_size = Director::get().win_size();
    scale_x = design_factor_x(win_size);
    scale_y = design_factor_y(win_size);
}

engine::ImageNode* Screen::add_image(const std::string& file, engine::Vec2 where, int z, float scale) {
    engine::ImageNode* n = engine::ImageNode::create(file);
    n->set_position(at(where));
    n->set_scale(scale * scale_x, scale * scale_y);
    add_child(n, z);
    return n;
}

engine::Label* Screen::add_label(const std::string& text, float size, engine::Vec2 where, int z) {
    engine::Label* label = engine::Label::create(text, kFont, size);
    label->set_color({255, 255, 255, 255});
    label->set_position(at(where));
    add_child(label, z);
    return label;
}

engine::ButtonMenu* Screen::add_button(engine::ImageButton*& item, const char* file, engine::Vec2 where, int z,
                                       std::function<void(engine::Node*)> on_press, ButtonFit fit, float scale) {
    item = engine::ImageButton::create(file, file, std::move(on_press));
    // With factors 1.0 and 2.0, Mean sizes the button 1.5 on both axes and keeps its proportions,
    // while Axes stretches it with the window.
    if (fit == ButtonFit::Mean) item->set_scale(mean_factor() * scale);
    else item->set_scale(scale_x * scale, scale_y * scale);
    engine::ButtonMenu* menu = engine::ButtonMenu::create(item);
    menu->set_position(at(where));
    add_child(menu, z);
    return menu;
}

void Screen::start_view_scale_chain() {
    if (traits_ && traits_->delay_5_second_after >= 0) schedule_once(&Screen::delay_5_second, traits_->delay_5_second_after);
}

void Screen::register_touch_listener() { add_touch_listener(); }

void Screen::delay_5_second(float) { schedule_every_frame(&Screen::getscale_method); }

void Screen::getscale_method(float) {
    // The value 1.0 stands for no answer, so a host that answers exactly 1.0 is asked again every
    // frame. A scale already learned by an earlier screen skips the question.
    if (scale_view == 1.0f) {
        AdmobHelper::getScale_View();
        engine::log("continues call= %f", static_cast<double>(scale_view));
        return;
    }
    unschedule(&Screen::getscale_method);
    engine::log("not zero call= %f", static_cast<double>(scale_view));
    schedule_every_frame(&Screen::view_scale);
}

void Screen::view_scale(float) {
    // This is the layer's own current scale, not the design factor of the same name in Screen;
    // while it differs from 1.0 the step waits for a later frame.
    if (engine::Layer::scale_y() != 1.0f) return;
    // With a vertical factor of 1.0 and a host scale of 0.9 the screen shrinks to 0.9; the
    // top-centre anchor leaves the freed tenth at the bottom.
    run_action(engine::act::scale_to(traits_ ? traits_->scale_duration : 0.0, scale_x, scale_y * scale_view));
    unschedule(&Screen::view_scale);
    engine::log("tavrin_VIEW_SCALE= %f", static_cast<double>(scale_view));
}

void Screen::set_touch_enable(float) { input_on(); }

void Screen::input_off() { Director::get().dispatcher().set_enabled(false); }
void Screen::input_on() { Director::get().dispatcher().set_enabled(true); }
bool Screen::input_is_on() { return Director::get().dispatcher().is_enabled(); }

void Screen::pause_input(float seconds) {
    input_off();
    schedule_once(&Screen::set_touch_enable, seconds);
}

void Screen::show_video_ad() {
    play_sound("click.mp3");
    AdmobHelper::showVideo();
    pause_input(0.8f);
}

engine::ButtonMenu* Screen::add_video_ads_button(engine::ImageButton*& item, engine::Vec2 where, int z, int tag,
                                                 std::function<void(engine::Node*)> on_press) {
    engine::ButtonMenu* menu = add_button(item, kVideoAdsButtonFile, where, z, std::move(on_press));
    if (tag != -1) item->set_tag(tag);
    item->run_action(pulse(0.8, 0.9f, 1.0f));
    return menu;
}

void Screen::on_touch_ended(engine::Touch& t) {
    engine::log("x= %f  y = %f", static_cast<double>(t.location.x), static_cast<double>(t.location.y));
}

void Screen::on_key_released(engine::Key k) {
    if (k != engine::Key::Back) return;
    engine::log("You pressed back button");
    back_action();
}

void Screen::on_enter() {
    engine::Layer::on_enter();
    // Only a screen directly under the running scene turns input on; one nested deeper leaves a
    // pause in force.
    if (parent() && parent() == Director::get().running_scene()) input_on();
}

Screen* running_screen() {
    engine::Scene* s = Director::get().running_scene();
    if (!s || s->children().empty()) return nullptr;
    // The screen must be the scene's first child; a first child of another type gives null.
    return dynamic_cast<Screen*>(s->children().front());
}
