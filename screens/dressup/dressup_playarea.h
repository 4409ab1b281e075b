#pragma once
// The dress-up activity: the character with a fixed makeup, six category buttons that slide in
// along the left edge, and the side panel that shows five thumbnails of the open category. A
// tapped thumbnail dresses the character and is cheered with a voice line and sparkles on the item.
#include "screens/common/dressup_figure.h"
#include "screens/common/outfit_activity.h"

class Dressup_playarea : public OutfitActivity, public DressupFigure {
public:
    static Dressup_playarea* create() { return make<Dressup_playarea>(); }
    bool init() override;

    bool on_touch_began(engine::Touch& t) override;
    // The celebration after every pick; the argument is not used.
    void finel_particle(float);

    int hair_open = 0, earring_open = 0, necklace_open = 0, dress_open = 0, bracelet_open = 0, shoe_open = 0;

    engine::ImageNode* hair_button = nullptr;
    engine::ImageNode* earring_button = nullptr;
    engine::ImageNode* necklace_button = nullptr;
    engine::ImageNode* dress_button = nullptr;
    engine::ImageNode* bracelet_button = nullptr;
    engine::ImageNode* shoe_button = nullptr;

    Thumbs hair_thumbs = {}, earring_thumbs = {}, necklace_thumbs = {};
    Thumbs dress_thumbs = {}, bracelet_thumbs = {}, shoe_thumbs = {};

    int particle_x = 0, particle_y = 0;

private:
    void pick_item(const outfit::Bound& c, int n);
};
