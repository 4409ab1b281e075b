#include "screens/photo/photo_view_playarea.h"

#include <string>

#include "app/AdmobHelper.h"
#include "app/globals.h"
#include "app/scene_factories.h"
#include "app/screen_pictures.h"
#include "engine/action.h"
#include "engine/director.h"
#include "engine/particle_emitter.h"
#include "engine/temporary_file.h"
#include "engine/texture.h"
#include "screens/front/settings_panel.h"

namespace {

const ScreenTraits kTraits{"photo_view_playarea", 0.0f, 0.0f};

using P = photo_view_playarea;
using Member = engine::ImageNode* DressupFigure::*;

// The camera and the background-change button, added after the look.
constexpr ImageRow<P> kButtons[] = {
    {&P::camera_button, "Camera-Button.png", {85, 750}},
    {&P::bg_change_button, "Bg-Change-Button.png", {85, 600}},
};

// One worn item of the look, picked by the number the level selection handed over.
struct Worn {
    Member node;
    const int* pick;
    const char* file_at_10;  // the photo's own choice for the default pick
    const char* pattern;     // any other pick
    engine::Vec2 at;
    int z;
};

const Worn kLook[] = {
    {&DressupFigure::shoe_use, &pass_shoes_count, "Shoe 10_use.png", "Shoe %d_use.png", {460.873352f, 146.600174f}, 0},
    {&DressupFigure::dress_use, &pass_dress_count, "Dress 4_Use.png", "Dress %d_Use.png", {401.970062f, 445.103302f}, 5},
    {&DressupFigure::necklace_use, &pass_neckles_count, "Neckless-10_Use.png", "Neckless-%d_Use.png", {399.974976f, 793.539185f}, 5},
    {&DressupFigure::hair_use, &pass_hair_count, "Hair-10_Use.png", "Hair-%d_Use.png", {399.973328f, 875.403137f}, 6},
    {&DressupFigure::earring_use, &pass_earing_count, "Earing-10_Use.png", "Earing-%d_Use.png", {396.978241f, 876.401489f}, 10},
    {&DressupFigure::bracelet_use, &pass_braclate_count, "Braclate 10_Use.png", "Braclate %d_Use.png", {395, 977}, 500},
};

constexpr const char* kBackgroundPattern = "Background-%d.png";
constexpr int kLastBackground = 5;
constexpr const char* kStarParticle = "Complete_Star_Blue_Particle.plist";
constexpr float kInputPause = 0.8f;
constexpr int kSettingsPanelZ = 550;
constexpr int kPopupZ = 10;
constexpr int kStarZ = 5;
constexpr int kVideoAdsZ = 100;

constexpr int kPictureWidth = static_cast<int>(kDesignSize.width);
constexpr int kPictureHeight = static_cast<int>(kDesignSize.height);
constexpr const char* kPictureFile = "Image_Save.png";
// The picture is the game's own file in the writable directory: what a capture cut short by a kill
// leaves of it is tidied at the next start, like the settings' (nothing else there is touched).
const bool kPictureKeptTidy = (engine::add_saved_file_name(kPictureFile), true);

}  // namespace

namespace {

// The look as the level selection hands it over now.
std::string worn_file(const Worn& w) { return *w.pick == 10 ? std::string(w.file_at_10) : numbered(w.pattern, *w.pick); }

}  // namespace

void name_photo_pictures(ScreenPictures& names) {
    names.opens_with(figure::kFace);
    for (const Worn& w : kLook) names.opens_with(worn_file(w));
    names.opens_with(kButtons);
    name_activity_panel_pictures(names);
    names.opens_with(kVideoAdsButtonFile);
    names.may_pick_numbered(kBackgroundPattern, 1, kLastBackground);  // one at a time, the next
    names.may_fire(kStarParticle);
    // The popup's pictures are asked for as the view is built (the window uploads them before the
    // first capture): the view opens with them.
    ScreenPictures popup;
    CompletionPopup::name_pictures(popup);
    for (const std::string& file : popup.opening) names.opens_with(file);
    for (const std::string& file : popup.playing) names.may_show(file);
}

engine::Scene* make_photo_scene() { return make_scene_with<photo_view_playarea>(kTraits.name); }

bool photo_view_playarea::init() {
    if (!init_screen(kTraits)) return false;
    set_keypad_enabled(true);

    DressupFigure& look = *this;
    place_into(look, figure::kFace);
    for (const Worn& w : kLook) {
        look.*w.node = add_image(worn_file(w), w.at, w.z);
    }
    place(kButtons);

    Setting_Playarea1 = Setting_Playarea::create();
    if (Setting_Playarea1) add_child(Setting_Playarea1, kSettingsPanelZ);

    popup.build(this, kPopupZ);

    start_view_scale_chain();
    register_touch_listener();

    video_ads_menu = add_video_ads_button(video_ads_item, {700.430603f, 968.23061f}, kVideoAdsZ, 1,
                                          [this](engine::Node* sender) { VideoADS_clicked(sender); });
    return true;
}

void photo_view_playarea::on_enter() {
    Screen::on_enter();
    // On stage now: the cache keeps what the view on stage asks for ahead.
    decode_next_background_ahead();
    // The camera's picture costs its frame nothing to set up.
    engine::RenderTarget::prepare(static_cast<int>(kDesignSize.width), static_cast<int>(kDesignSize.height));
}

// Off stage, nothing more is captured: what was kept ready for the camera goes with the view.
void photo_view_playarea::on_exit() {
    Screen::on_exit();
    engine::RenderTarget::let_go_prepared();
}

bool photo_view_playarea::on_touch_began(engine::Touch& t) {
    const engine::Vec2 p = t.location;
    // Under the popup, from the tap that asked for it: a second camera tap before the popup is up
    // (or while it grows) would take a second photo and stack a second shade on the first.
    if (popup.up()) return true;
    if (bg_change_button->bounding_box().contains(p)) change_background();
    if (camera_button->bounding_box().contains(p)) take_photo();
    return true;
}

// Backgrounds 1 to 5 in turn, each greeted by a star that stays; the start background does not
// come back while the screen lives.
void photo_view_playarea::change_background() {
    pause_input(kInputPause);
    play_sound("texture_change.mp3");
    bg_change_button->set_scale(0.9f);
    ++background_number;
    background->set_image(numbered(kBackgroundPattern, background_number));
    star_particle.reset(engine::ParticleEmitter::fire(this, kStarParticle, at(384, 512), {scale_x, scale_y}, kStarZ));
    if (background_number >= kLastBackground) background_number = 0;
    decode_next_background_ahead();
}

void photo_view_playarea::decode_next_background_ahead() {
    engine::TextureCache::get().decode_row_ahead({numbered(kBackgroundPattern, background_number + 1)});
}

void photo_view_playarea::take_photo() {
    AdmobHelper::AppLovin_FullAd();
    if (Setting_Playarea1 && Setting_Playarea1->is_open) Setting_Playarea1->panel_clicked(Setting_Playarea1->setting_item);
    play_sound("camera_Click.wav");
    popup.expect();
    // At the end of the next step, so that the picture shows the look as that frame shows it.
    // mend capture_at_the_tap {
    schedule_at_end_of_step(&photo_view_playarea::complete_popup);
    // mend capture_at_the_tap }
}

void photo_view_playarea::complete_popup(float) {
    capture_look();
    // Encoded off the frame; the popup's buttons wait for the file before they act.
    capture_->save_to_file(kPictureFile);
    popup.show(capture_.get());
}

void photo_view_playarea::capture_look() {
    // The last photo goes before the new one is drawn (its file is on disk or on its way with
    // pixels of its own): its memory makes the new one's, not a second picture beside it.
    engine::RefPtr<engine::RenderTarget> next(engine::RenderTarget::create(kPictureWidth, kPictureHeight));
    popup.let_go_of_picture();
    capture_ = next;
    capture_->set_position(384, 512);
    // The look alone: the camera, the background button, the video-ads button and the settings
    // panel stay out of the picture the child shares, and so does the popup, which may still be
    // growing or shrinking from an earlier tap; the stars are part of the look.
    // Drawn at full height: the host's banner strip shortens the screen, never the picture.
    const float shown_x = engine::Layer::scale_x(), shown_y = engine::Layer::scale_y();
    set_scale(scale_x, scale_y);
    // mend capture_during_popup_animation {
    capture_->capture(this, {camera_button, bg_change_button, video_ads_menu, Setting_Playarea1, popup_layer});
    // mend capture_during_popup_animation }
    set_scale(shown_x, shown_y);
}

void photo_view_playarea::VideoADS_clicked(engine::Node*) { show_video_ad(); }

void photo_view_playarea::back_action() { engine::Director::get().replace_scene(make_level_scene()); }
