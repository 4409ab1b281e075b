#pragma once
// The dress-up activity: the character with a fixed makeup, six category buttons that slide in
// along the left edge, and the side panel that shows five thumbnails of the open category. A
// tapped thumbnail dresses the character and is cheered with a voice line and sparkles on the item.
#include "app/screen.h"
#include "engine/button_menu.h"
#include "engine/image_node.h"
#include "screens/common/dressup_figure.h"
#include "screens/common/outfit_panel.h"

namespace engine {
class ParticleEmitter;
}

class Dressup_playarea : public Screen, public DressupFigure {
public:
    static Dressup_playarea* create() { return make<Dressup_playarea>(); }
    bool init() override;

    bool on_touch_began(engine::Touch& t) override;
    void back_action() override;
    // The celebration after every pick; the argument is not used.
    void finel_particle(float);
    void VideoADS_clicked(engine::Node* sender);

    using Thumbs = outfit::Thumbs;

    int loop_index = 0;
    int hair_open = 0, earring_open = 0, necklace_open = 0, dress_open = 0, bracelet_open = 0, shoe_open = 0;
    int side_page = 0;

    engine::ImageNode* hair_button = nullptr;
    engine::ImageNode* earring_button = nullptr;
    engine::ImageNode* necklace_button = nullptr;
    engine::ImageNode* dress_button = nullptr;
    engine::ImageNode* bracelet_button = nullptr;
    engine::ImageNode* shoe_button = nullptr;

    engine::ImageButton* video_ads_item = nullptr;
    engine::ButtonMenu* video_ads_menu = nullptr;



    engine::ImageNode* side_panel = nullptr;
    engine::ImageNode* side_next_button = nullptr;
    engine::ImageNode* side_back_button = nullptr;

    Thumbs hair_thumbs = {}, earring_thumbs = {}, necklace_thumbs = {};
    Thumbs dress_thumbs = {}, bracelet_thumbs = {}, shoe_thumbs = {};

    int particle_x = 0, particle_y = 0;
    engine::ParticleEmitter* particle = nullptr;

    // The categories bound to their nodes, in the order the touch tests them.
    const outfit::SidePanel& panel() const { return panel_; }

private:
    void pick_item(const outfit::Bound& c, int n);

    outfit::SidePanel panel_;
};
