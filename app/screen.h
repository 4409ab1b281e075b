#pragma once
// What every screen of the game shares: the window size and design factors, a root anchored at its
// top centre, one touch listener, the back key, the app-wide input switch and the view-scale chain
// that gives the host's banner a strip at the bottom of the display; and the helpers that build a
// screen from tables of rows (images, buttons, labels at design points).
#include <cstddef>
#include <functional>
#include <span>
#include <string>
#include <type_traits>
#include <vector>

#include "app/design_space.h"
#include "app/screen_art.h"
#include "engine/button_menu.h"
#include "engine/director.h"
#include "engine/image_node.h"
#include "engine/label.h"
#include "engine/layer.h"

// The per-screen constants of the scaffold.
struct ScreenTraits {
    const char* name;            // the screen's class name, as the runner's expect-screen reports it
    float delay_5_second_after;  // when the view-scale chain starts; negative: the screen has none
    float scale_duration;        // how long the screen takes to shrink to the host's scale
};

// One image of a screen's table: this member, this file, here (a design point), at this z.
template <class S>
struct ImageRow {
    engine::ImageNode* S::*member;
    const char* file;
    engine::Vec2 at;
    int z = 0;
};

// How a button is sized: by the mean factor (uniform), or by each axis's design factor.
enum class ButtonFit { Mean, Axes };

// One button of a screen's table: an image button alone in its menu at a design point; the press
// goes to the screen's handler.
template <class S>
struct ButtonRow {
    engine::ImageButton* S::*item;
    engine::ButtonMenu* S::*menu;
    const char* file;
    engine::Vec2 at;
    int z;
    void (S::*on_press)(engine::Node*);
    ButtonFit fit = ButtonFit::Mean;
    float scale = 1.0f;  // times the factors
};

// A pulse for ever between two scales, `seconds` each way (buttons that ask to be tapped).
engine::ActionPtr pulse(double seconds, float from, float to);
// A one-shot sound effect.
void play_sound(const std::string& file);
// One file of a numbered family: the pattern ("Background-%d.png") with the item number n.
std::string numbered(const char* pattern, int n);
// The files of a numbered family from `first` to `last`, such as a frame animation's frames.
std::vector<std::string> numbered_series(const char* pattern, int first, int last);

// The picture of the video-ads button that add_video_ads_button places.
inline constexpr const char* kVideoAdsButtonFile = "video_ads_button.png";

// How soon after one tap a child's next tap still belongs to the same gesture (a double tap).
constexpr float kGestureSeconds = 0.3f;
// A tap just closed a popup or panel, or left a screen through one: the taps of the same gesture
// that follow it within kGestureSeconds do nothing, so that they never land on what lay beneath
// (or on what the next screen has where the button was). Touches under way and keys go on.
void end_gesture();

class Screen : public engine::Layer {
public:
    engine::Size win_size{0, 0};
    float scale_x = 0;
    float scale_y = 0;

    // The mean factor, the uniform scale of buttons.
    float mean_factor() const { return (scale_x + scale_y) / 2; }
    // A design point placed in the window.
    engine::Vec2 at(float x, float y) const { return {x * design_factor_x(win_size), y * design_factor_y(win_size)}; }
    engine::Vec2 at(engine::Vec2 p) const { return at(p.x, p.y); }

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

    // --- building the screen ------------------------------------------------------------------
    // An image at a design point, scaled by the design factors (times `scale`), added at z.
    engine::ImageNode* add_image(const std::string& file, engine::Vec2 where, int z = 0, float scale = 1.0f);
    // A white label of the game's font at a design point.
    engine::Label* add_label(const std::string& text, float size, engine::Vec2 where, int z = 0);
    // An image button alone in its menu at a design point; the item is sized by `fit` times `scale`.
    engine::ButtonMenu* add_button(engine::ImageButton*& item, const char* file, engine::Vec2 where, int z,
                                   std::function<void(engine::Node*)> on_press, ButtonFit fit = ButtonFit::Mean,
                                   float scale = 1.0f);
    // Places rows of images, in their order, each into its member of `owner`: the screen itself or
    // a part of it (such as the dress-up figure).
    template <class S>
    void place_into(S& owner, std::span<const ImageRow<std::type_identity_t<S>>> rows) {
        for (const ImageRow<S>& r : rows) owner.*r.member = add_image(r.file, r.at, r.z);
    }
    // Places a table of images, in its order, each into its member.
    template <class S, std::size_t N>
    void place(const ImageRow<S> (&rows)[N]) {
        place_into(static_cast<S&>(*this), std::span<const ImageRow<S>>(rows));
    }
    // Places a table of buttons, in its order, each into its members.
    template <class S, std::size_t N>
    void place(const ButtonRow<S> (&rows)[N]) {
        S* self = static_cast<S*>(this);
        for (const ButtonRow<S>& r : rows) {
            auto handler = r.on_press;
            self->*r.menu = add_button(self->*r.item, r.file, r.at, r.z,
                                       [self, handler](engine::Node* sender) { (self->*handler)(sender); }, r.fit, r.scale);
        }
    }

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
    // shrunk the screen, a finger still meets a node where the player sees it (the engine layer's
    // own listener).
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

// The scene factories' way: the screen `name` (its ScreenTraits name) built once its art is in
// (app/screen_art.h); until then null, which replace_scene ignores, and the screen on stage puts
// the new one on stage when the art has come.
template <class T>
engine::Scene* make_scene_with(const char* name) {
    if (!art_in_for(name, [name] { return make_scene_with<T>(name); })) return nullptr;
    const std::string before = screen_being_built();
    set_screen_being_built(name);
    engine::Scene* scene = make_scene_with<T>();
    set_screen_being_built(before);
    return scene;
}

// The screen now on stage (the first child of the running scene), or null.
Screen* running_screen();
