#pragma once
// What every screen of the game shares: the window size and design factors, a root anchored at its
// top centre, one touch listener, the back key, the app-wide input switch and the view-scale chain
// that gives the host's banner a strip at the bottom of the display.
#include <functional>

#include "engine/button_menu.h"
#include "engine/director.h"
#include "engine/layer.h"

// The per-screen constants of the scaffold.
struct ScreenTraits {
    const char* name;            // the screen's class name, as the runner's expect-screen reports it
    float delay_5_second_after;  // when the view-scale chain starts; negative: the screen has none
    float scale_duration;        // how long the screen takes to shrink to the host's scale
};

class Screen : public engine::Layer {
public:
    engine::Size win_size{0, 0};
    float scale_x = 0;
    float scale_y = 0;

    // The mean factor, the uniform scale of buttons.
    float mean_factor() const { return (scale_x + scale_y) / 2; }
    // A design point placed in the window.
    engine::Vec2 at(float x, float y) const { return {x * (win_size.width / 768.0f), y * (win_size.height / 1024.0f)}; }

    const ScreenTraits& traits() const { return *traits_; }
    const char* type_name() const override { return traits_ ? traits_->name : "Screen"; }

    // The view-scale chain.
    void delay_5_second(float);
    void getscale_method(float);
    void view_scale(float);
    // Turns input on again; scheduled once after every input pause.
    void set_touch_enable(float);

    // The app-wide input switch: touches and keys alike, for every screen.
    static void input_off();
    static void input_on();
    static bool input_is_on();

    // Touch moved: nothing. Touch ended: logs the location.
    void on_touch_moved(engine::Touch&) override {}
    void on_touch_ended(engine::Touch& t) override;
    // The back key logs and runs the screen's back action; every other key is ignored.
    void on_key_released(engine::Key k) override;
    virtual void back_action() {}

    // A screen that comes on stage never inherits input left off by the screen before it: a pause
    // whose re-enable died with the old screen would otherwise lock the game for good.
    void on_enter() override;

protected:
    // Layer set-up, window size, factors and the top-centre anchor.
    bool init_screen(const ScreenTraits& traits);
    // Reads the window size into win_size and the factors.
    void read_window_size();
    // Anchors the layer at its top centre, so that a vertical scale keeps the top edge.
    void anchor_top_centre() { set_anchor({0.5f, 1.0f}); }
    // Schedules delay_5_second after the screen's delay.
    void start_view_scale_chain();
    // The screen's single touch listener (not swallowing, scene-graph priority). Its handlers get
    // the touch in the screen's own space, where its nodes' boxes are: once the host's scale has
    // shrunk the screen, a finger still meets a node where the player sees it.
    void register_touch_listener();
    // Turns input off and schedules set_touch_enable once after `seconds`.
    void pause_input(float seconds);
    // What every video-ads button does: the click, the host's video, and all input off for 0.8 s.
    void show_video_ad();
    // The activities' video-ads button: pulsing between 0.9 and 1.0 of the mean factor, 0.8 s each
    // way, alone in its menu at a design point; tag -1 leaves the button untagged.
    engine::ButtonMenu* add_video_ads_button(engine::ImageButton*& item, engine::Vec2 where, int z, int tag,
                                             std::function<void(engine::Node*)> on_press);

private:
    const ScreenTraits* traits_ = nullptr;
};

// A new scene holding one new screen made by T::create().
template <class T>
engine::Scene* make_scene_with() {
    engine::Scene* scene = engine::Scene::create();
    if (T* screen = T::create()) scene->add_child(screen);
    return scene;
}

// The screen now on stage (the first child of the running scene), or null.
Screen* running_screen();
