#include "screens/photo/completion_popup.h"

#include "app/AdmobHelper.h"
#include "app/scene_factories.h"
#include "app/screen.h"
#include "app/screen_pictures.h"
#include "engine/action.h"
#include "engine/director.h"
#include "engine/texture.h"

namespace {

using C = CompletionPopup;

// One button of the popup, alone in its menu. Scales are multiples of the window factors.
struct PopupButton {
    engine::ImageButton* C::*item;
    engine::ButtonMenu* C::*menu;
    const char* file;
    void (C::*handler)(engine::Node*);
    float scale;
    float x, y;  // design point of the menu
    int z;
    uint8_t opacity;
};

// In the order they are added: the newest set lies on top of any set left from an earlier popup.
const PopupButton kPopupButtons[] = {
    {&C::shade_item, &C::shade_menu, "black_bg.png", &C::complete_bg, 10.0f, 384, 512, 0, 150},
    {&C::level_item, &C::level_menu, "Menu-Button.png", &C::level, 0.8f, 100, 900, 0, 255},
    {&C::facebook_item, &C::facebook_menu, "FaceBook_sharing.png", &C::facebook, 0.8f, 260, 280, 500, 255},
    {&C::popup_video_item, &C::popup_video_menu, "video_ads_button.png", &C::VideoAd, 0.8f, 390, 280, 500, 255},
    {&C::twitter_item, &C::twitter_menu, "Twitter_sharing.png", &C::Twitter, 0.8f, 510, 280, 500, 255},
    {&C::close_item, &C::close_menu, "Setting_close.png", &C::Cancle_popup, 0.5f, 610, 950, 0, 255},
};

constexpr const char* kPhoneFrame = "IPhone_6S_Rose_Gold.png";

// The popup pops in to `end`: a bounce past full size and back.
engine::ActionPtr pop_to(float end) {
    using namespace engine::act;
    return seq(delay(0), scale_to(0.2, 1.1f), scale_to(0.2, 0.9f), scale_to(0.2, end));
}

}  // namespace

void CompletionPopup::name_pictures(ScreenPictures& names) {
    for (const PopupButton& b : kPopupButtons) names.opens_with(b.file);
    names.opens_with(kPhoneFrame);
}

void CompletionPopup::build(engine::Node* screen, int z) {
    pictures_.clear();
    for (const PopupButton& b : kPopupButtons) pictures_.push_back(engine::TextureCache::get().load(b.file));
    pictures_.push_back(engine::TextureCache::get().load(kPhoneFrame));
    popup_layer = engine::Layer::create();
    screen->add_child(popup_layer, z);
    popup_layer->set_scale(0);
}

void CompletionPopup::show(engine::RenderTarget* picture) {
    const engine::Size win = engine::Director::get().win_size();
    const float fx = design_factor_x(win);
    const float fy = design_factor_y(win);

    picture_.reset(picture);
    remove_photo();
    // The captured picture is upright already.
    snapshot = engine::ImageNode::create_with_texture(picture->texture());
    if (snapshot) {
        snapshot->set_scale(0.5f * fx, 0.68f * fy);
        snapshot->set_position(384, 540);
        popup_layer->add_child(snapshot, 500);
    }
    phone_frame = engine::ImageNode::create(kPhoneFrame);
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

void CompletionPopup::remove_photo() {
    if (phone_frame) phone_frame->remove_from_parent(true);
    if (snapshot) snapshot->remove_from_parent(true);
    phone_frame = nullptr;
    snapshot = nullptr;
}

void CompletionPopup::let_go_of_picture() {
    remove_photo();
    picture_.reset();
}

void CompletionPopup::wait_for_saved_picture() {
    if (picture_) picture_->saved();
}

void CompletionPopup::Cancle_popup(engine::Node*) {
    // The rest of the closing gesture does not reach the photo view (a double tap on Close would
    // retake the photo or open the settings beneath); the next tap does.
    end_gesture();
    up_ = false;
    wait_for_saved_picture();
    popup_layer->run_action(pop_to(0.0f));
    remove_photo();
    if (shade_item) shade_item->set_opacity(0);
    // The closing popup no longer stands between the finger and the photo view: the camera takes
    // a retake with the child's next tap, while the popup still shrinks away.
    if (shade_menu) shade_menu->set_enabled(false);
}

void CompletionPopup::facebook(engine::Node*) {
    wait_for_saved_picture();
    play_sound("click.mp3");
    AdmobHelper::ShareFb();
}

void CompletionPopup::Twitter(engine::Node*) {
    wait_for_saved_picture();
    play_sound("click.mp3");
    AdmobHelper::shareTwitter();
}

void CompletionPopup::VideoAd(engine::Node*) {
    wait_for_saved_picture();
    play_sound("click.mp3");
    AdmobHelper::showVideo();
}

void CompletionPopup::level(engine::Node*) {
    end_gesture();
    wait_for_saved_picture();
    play_sound("click.mp3");
    engine::Director::get().replace_scene(make_level_scene());
}

// The shade only keeps touches from what lies beneath it.
void CompletionPopup::complete_bg(engine::Node*) {}
