#pragma once
// The photo view: the character in her photo outfit against a background the player can change,
// a camera that captures the look into "Image_Save.png" and opens the completion popup with its
// sharing buttons, the pulsing video-ads button and the activities' settings panel.
#include "app/screen.h"
#include "engine/button_menu.h"
#include "engine/image_node.h"
#include "engine/particle_emitter.h"
#include "engine/ref.h"
#include "engine/render_target.h"
#include "screens/common/dressup_figure.h"

class photo_view_playarea : public Screen, public DressupFigure {
public:
    static photo_view_playarea* create() { return make<photo_view_playarea>(); }
    bool init() override;

    int background_number = 0;  // 0: the start background
    engine::RefPtr<engine::ParticleEmitter> star_particle;  // the star of the last background change, kept once spent
    engine::ImageNode* bg_change_button = nullptr;
    engine::ImageNode* camera_button = nullptr;
    engine::ImageNode* snapshot = nullptr;
    engine::ImageNode* phone_frame = nullptr;
    engine::ImageButton* video_ads_item = nullptr;
    engine::ButtonMenu* video_ads_menu = nullptr;
    engine::Layer* popup_layer = nullptr;
    engine::ImageButton* shade_item = nullptr;
    engine::ButtonMenu* shade_menu = nullptr;
    engine::ImageButton* level_item = nullptr;
    engine::ButtonMenu* level_menu = nullptr;
    engine::ImageButton* facebook_item = nullptr;
    engine::ButtonMenu* facebook_menu = nullptr;
    engine::ImageButton* twitter_item = nullptr;
    engine::ButtonMenu* twitter_menu = nullptr;
    engine::ImageButton* popup_video_item = nullptr;
    engine::ButtonMenu* popup_video_menu = nullptr;
    engine::ImageButton* close_item = nullptr;
    engine::ButtonMenu* close_menu = nullptr;

    bool on_touch_began(engine::Touch& t) override;
    void VideoADS_clicked(engine::Node* sender);
    void back_action() override;

    // The completion popup (completion_popup.cpp).
    void complete_popup(float);
    void Cancle_popup(engine::Node* sender);
    void facebook(engine::Node* sender);
    void Twitter(engine::Node* sender);
    void VideoAd(engine::Node* sender);
    void level(engine::Node* sender);
    void complete_bg(engine::Node* sender);

    // The render target of the last capture; its picture file may still be on its way to disk.
    engine::RenderTarget* last_capture() const { return capture_.get(); }

private:
    void change_background();
    void take_photo();
    // Draws the look, without the interface, into a new picture (capture_).
    void capture_look();
    // Waits until the last captured picture is on disk, so whatever the player does next with it
    // (sharing, leaving) finds the whole file.
    void wait_for_saved_picture();
    void remove_photo();

    engine::RefPtr<engine::RenderTarget> capture_;
    // From the camera's tap to the popup's Close: the photo is on its way or shown, and the
    // popup's shade stands (or is about to stand) over the camera and the background button.
    bool popup_up_ = false;
};
