#pragma once
// The photo view: the character in her photo outfit against a background the player can change,
// a camera that captures the look into "Image_Save.png" and shows it in the completion popup
// (completion_popup.h), the pulsing video-ads button and the activities' settings panel.
#include "app/screen.h"
#include "engine/button_menu.h"
#include "engine/image_node.h"
#include "engine/particle_emitter.h"
#include "engine/ref.h"
#include "engine/render_target.h"
#include "screens/common/dressup_figure.h"
#include "screens/photo/completion_popup.h"

class photo_view_playarea : public Screen, public DressupFigure {
public:
    static photo_view_playarea* create() { return make<photo_view_playarea>(); }
    bool init() override;

    int background_number = 0;  // 0: the start background
    engine::RefPtr<engine::ParticleEmitter> star_particle;  // the star of the last background change, kept once spent
    engine::ImageNode* bg_change_button = nullptr;
    engine::ImageNode* camera_button = nullptr;
    engine::ImageButton* video_ads_item = nullptr;
    engine::ButtonMenu* video_ads_menu = nullptr;
    // The completion popup, and its nodes by the names the photo view's drivers know them by.
    CompletionPopup popup;
    engine::Layer*& popup_layer = popup.popup_layer;
    engine::ImageNode*& snapshot = popup.snapshot;
    engine::ImageNode*& phone_frame = popup.phone_frame;
    engine::ImageButton*& shade_item = popup.shade_item;
    engine::ImageButton*& level_item = popup.level_item;
    engine::ImageButton*& close_item = popup.close_item;

    bool on_touch_began(engine::Touch& t) override;
    void VideoADS_clicked(engine::Node* sender);
    void back_action() override;

    // The frame after the camera's tap: the look is captured and saved, and the popup shows it.
    void complete_popup(float);
    void Cancle_popup(engine::Node* sender) { popup.Cancle_popup(sender); }

    // The render target of the last capture; its picture file may still be on its way to disk.
    engine::RenderTarget* last_capture() const { return capture_.get(); }

private:
    void on_enter() override;
    void on_exit() override;
    void change_background();
    // The background the button's next tap shows is decoded ahead on the workers, in the pause
    // of the tap before (the others are not held while the view plays).
    void decode_next_background_ahead();
    void take_photo();
    // Draws the look, without the interface, into a new picture (capture_).
    void capture_look();

    engine::RefPtr<engine::RenderTarget> capture_;
};
