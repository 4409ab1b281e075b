#pragma once
// What the makeup and dress-up activities share: the side panel with its frame, page buttons and
// counters, the pulsing video-ads button, the last celebration's effect, and the back key that
// leads to the level selection.
#include "app/screen.h"
#include "engine/button_menu.h"
#include "engine/image_node.h"
#include "engine/particle_emitter.h"
#include "screens/common/outfit_panel.h"

class OutfitActivity : public Screen {
public:
    using Thumbs = outfit::Thumbs;

    void back_action() override;
    void VideoADS_clicked(engine::Node* sender);

    int loop_index = 0;
    int side_page = 0;

    engine::ImageButton* video_ads_item = nullptr;
    engine::ButtonMenu* video_ads_menu = nullptr;

    engine::ImageNode* side_panel = nullptr;
    engine::ImageNode* side_next_button = nullptr;
    engine::ImageNode* side_back_button = nullptr;

    engine::RefPtr<engine::ParticleEmitter> particle;  // the last celebration's effect, kept after it is spent

    // The categories bound to their nodes, in the order the touch tests them.
    const outfit::SidePanel& panel() const { return panel_; }

protected:
    outfit::SidePanel panel_;
};
