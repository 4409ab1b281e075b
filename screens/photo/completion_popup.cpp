// The completion popup of the photo view: the captured look in a phone frame over a dark shade,
// with the menu, Facebook, video, Twitter and close buttons.
#include "app/AdmobHelper.h"
#include "app/globals.h"
#include "app/scene_factories.h"
#include "engine/action.h"
#include "engine/director.h"
#include "engine/temporary_file.h"
#include "screens/front/settings_panel.h"
#include "screens/photo/photo_view_playarea.h"

namespace {

constexpr int kPictureWidth = static_cast<int>(kDesignSize.width);
constexpr int kPictureHeight = static_cast<int>(kDesignSize.height);
constexpr const char* kPictureFile = "Image_Save.png";
// The picture is the game's own file in the writable directory: what a capture cut short by a kill
// leaves of it is tidied at the next start, like the settings' (nothing else there is touched).
const bool kPictureKeptTidy = (engine::add_saved_file_name(kPictureFile), true);

// One button of the popup, alone in its menu. Scales are multiples of the window factors.
struct PopupButton {
    engine::ImageButton* photo_view_playarea::*item;
    engine::ButtonMenu* photo_view_playarea::*menu;
    const char* file;
    void (photo_view_playarea::*handler)(engine::Node*);
    float scale;
    float x, y;  // design point of the menu
    int z;
    uint8_t opacity;
};

// In the order they are added: the newest set lies on top of any set left from an earlier popup.
const PopupButton kPopupButtons[] = {
    {&photo_view_playarea::shade_item, &photo_view_playarea::shade_menu, "black_bg.png",
     &photo_view_playarea::complete_bg, 10.0f, 384, 512, 0, 150},
    {&photo_view_playarea::level_item, &photo_view_playarea::level_menu, "Menu-Button.png",
     &photo_view_playarea::level, 0.8f, 100, 900, 0, 255},
    {&photo_view_playarea::facebook_item, &photo_view_playarea::facebook_menu, "FaceBook_sharing.png",
     &photo_view_playarea::facebook, 0.8f, 260, 280, 500, 255},
    {&photo_view_playarea::popup_video_item, &photo_view_playarea::popup_video_menu, "video_ads_button.png",
     &photo_view_playarea::VideoAd, 0.8f, 390, 280, 500, 255},
    {&photo_view_playarea::twitter_item, &photo_view_playarea::twitter_menu, "Twitter_sharing.png",
     &photo_view_playarea::Twitter, 0.8f, 510, 280, 500, 255},
    {&photo_view_playarea::close_item, &photo_view_playarea::close_menu, "Setting_close.png",
     &photo_view_playarea::Cancle_popup, 0.5f, 610, 950, 0, 255},
};

// The popup pops in to `end`: a bounce past full size and back.
engine::ActionPtr pop_to(float end) {
    using namespace engine::act;
    return seq(delay(0), scale_to(0.2, 1.1f), scale_to(0.2, 0.9f), scale_to(0.2, end));
}

}  // namespace

void photo_view_playarea::complete_popup(float) {
    const engine::Size win = engine::Director::get().win_size();
    const float fx = design_factor_x(win);
    const float fy = design_factor_y(win);

    capture_look();
    // Encoded off the frame; the popup's buttons wait for the file before they act.
    capture_->save_to_file(kPictureFile);

    remove_photo();
    // The captured picture is upright already.
    snapshot = engine::ImageNode::create_with_texture(capture_->texture());
    if (snapshot) {
        snapshot->set_scale(0.5f * fx, 0.68f * fy);
        snapshot->set_position(384, 540);
        popup_layer->add_child(snapshot, 500);
    }
    phone_frame = engine::ImageNode::create("IPhone_6S_Rose_Gold.png");
    phone_frame->set_scale(0.55f * fx, 0.55f * fy);
    phone_frame->set_position(384, 550);
    popup_layer->add_child(phone_frame, 500);

    popup_layer->run_action(pop_to(1.0f));

    // The new set's shade covers an earlier set's (a second camera tap before the first popup
    // was up): that one takes no more touches, or it would keep a retake from the camera while
    // the popup shrinks after Close.
    if (shade_menu) shade_menu->set_enabled(false);
    for (const PopupButton& b : kPopupButtons) {
        auto handler = b.handler;
        engine::ImageButton* item =
            engine::ImageButton::create(b.file, b.file, [this, handler](engine::Node* sender) { (this->*handler)(sender); });
        item->set_scale(b.scale * fx, b.scale * fy);
        if (b.opacity != 255) item->set_opacity(b.opacity);
        engine::ButtonMenu* menu = engine::ButtonMenu::create(item);
        menu->set_position(b.x * fx, b.y * fy);
        popup_layer->add_child(menu, b.z);
        this->*b.item = item;
        this->*b.menu = menu;
    }
}

void photo_view_playarea::capture_look() {
    capture_.reset(engine::RenderTarget::create(kPictureWidth, kPictureHeight));
    capture_->set_position(384, 512);
    // The look alone: the camera, the background button and the settings panel stay out of the
    // picture, and so does the popup, which may still be growing or shrinking from an earlier tap;
    // the video-ads button and the stars are part of the look.
    // Drawn at full height: the host's banner strip shortens the screen, never the picture.
    const float shown_x = engine::Layer::scale_x(), shown_y = engine::Layer::scale_y();
    set_scale(scale_x, scale_y);
    // mend capture_during_popup_animation {
    capture_->capture(this, {camera_button, bg_change_button, Setting_Playarea1, popup_layer});
    // mend capture_during_popup_animation }
    set_scale(shown_x, shown_y);
}

void photo_view_playarea::remove_photo() {
    if (phone_frame) phone_frame->remove_from_parent(true);
    if (snapshot) snapshot->remove_from_parent(true);
    phone_frame = nullptr;
    snapshot = nullptr;
}

void photo_view_playarea::wait_for_saved_picture() {
    if (capture_) capture_->saved();
}

void photo_view_playarea::Cancle_popup(engine::Node*) {
    // The rest of the closing gesture does not reach the photo view (a double tap on Close would
    // retake the photo or open the settings beneath); the next tap does.
    end_gesture();
    popup_up_ = false;
    wait_for_saved_picture();
    popup_layer->run_action(pop_to(0.0f));
    remove_photo();
    if (shade_item) shade_item->set_opacity(0);
    // The closing popup no longer stands between the finger and the photo view: the camera takes
    // a retake with the child's next tap, while the popup still shrinks away.
    if (shade_menu) shade_menu->set_enabled(false);
}

void photo_view_playarea::facebook(engine::Node*) {
    wait_for_saved_picture();
    play_sound("click.mp3");
    AdmobHelper::ShareFb();
}

void photo_view_playarea::Twitter(engine::Node*) {
    wait_for_saved_picture();
    play_sound("click.mp3");
    AdmobHelper::shareTwitter();
}

void photo_view_playarea::VideoAd(engine::Node*) {
    wait_for_saved_picture();
    play_sound("click.mp3");
    AdmobHelper::showVideo();
}

void photo_view_playarea::level(engine::Node*) {
    end_gesture();
    wait_for_saved_picture();
    play_sound("click.mp3");
    engine::Director::get().replace_scene(make_level_scene());
}

// The shade only keeps touches from what lies beneath it.
void photo_view_playarea::complete_bg(engine::Node*) {}
