#pragma once
// The completion popup of the photo view: the captured look in a phone frame over a dark shade,
// with the menu, Facebook, video, Twitter and close buttons. It stands from the camera's tap (the
// photo on its way) to Close: it pops in once the picture is taken and shrinks away at Close.
#include <vector>

#include "engine/button_menu.h"
#include "engine/image_node.h"
#include "engine/layer.h"
#include "engine/ref.h"
#include "engine/render_target.h"

class ScreenPictures;

class CompletionPopup {
public:
    // Its pictures, for the photo view that shows it.
    static void name_pictures(ScreenPictures& names);
    // The popup's layer on `screen` at `z`, folded away until a picture is shown. Its pictures are
    // asked for now, so that the window uploads them in the view's quiet frames, not in the
    // frames after the capture, which draw them first.
    void build(engine::Node* screen, int z);
    // The camera was tapped: the popup is on its way, and the view beneath takes no touches.
    void expect() { up_ = true; }
    // From the camera's tap to Close.
    bool up() const { return up_; }
    // Pops in with `picture` (the captured look, whose file may still be on its way to disk) in
    // the phone frame, and a new set of buttons.
    void show(engine::RenderTarget* picture);
    // The shown picture is no longer needed (a new photo is about to be taken): it is let go.
    void let_go_of_picture();

    // The buttons.
    void Cancle_popup(engine::Node* sender);
    void facebook(engine::Node* sender);
    void Twitter(engine::Node* sender);
    void VideoAd(engine::Node* sender);
    void level(engine::Node* sender);
    void complete_bg(engine::Node* sender);

    engine::Layer* popup_layer = nullptr;
    engine::ImageNode* snapshot = nullptr;
    engine::ImageNode* phone_frame = nullptr;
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

private:
    // Waits until the shown picture is on disk, so whatever the player does next with it
    // (sharing, leaving) finds the whole file.
    void wait_for_saved_picture();
    void remove_photo();

    engine::RefPtr<engine::RenderTarget> picture_;
    std::vector<engine::TexturePtr> pictures_;
    bool up_ = false;
};
