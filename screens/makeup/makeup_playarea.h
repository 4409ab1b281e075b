#pragma once
// The makeup activity: the character's face in stacked layers, a bottom tool bar of eight category
// buttons over three pages, and the side panel that shows five thumbnails of the open category.
// A tapped thumbnail puts its item on the face and is cheered with a voice line and sparkles.
#include "screens/common/outfit_activity.h"

class Makeup_screen_playarea : public OutfitActivity {
public:
    static Makeup_screen_playarea* create() { return make<Makeup_screen_playarea>(); }
    bool init() override;

    bool on_touch_began(engine::Touch& t) override;
    // The celebration after every applied item; the argument is not used.
    void finel_particle(float);

    int lens_open = 0, eye_lash_open = 0, eye_shadow_open = 0, hair_open = 0;
    int lip_open = 0, blusher_open = 0, earring_open = 0, necklace_open = 0;
    int tool_page = 0;

    engine::ImageNode* background = nullptr;
    engine::ImageNode* eye_white = nullptr;
    engine::ImageNode* eye_ball = nullptr;  // the lens category's worn layer
    engine::ImageNode* character = nullptr;
    engine::ImageNode* eye_shadow_use = nullptr;
    engine::ImageNode* eye_lash_use = nullptr;
    engine::ImageNode* necklace_use = nullptr;
    engine::ImageNode* earring_use = nullptr;
    engine::ImageNode* hair_use = nullptr;
    engine::ImageNode* lips_use = nullptr;
    engine::ImageNode* blusher_use = nullptr;

    engine::ImageNode* bottom_panel_upper = nullptr;
    engine::ImageNode* bottom_panel_lower = nullptr;
    engine::ImageNode* lens_tool = nullptr;
    engine::ImageNode* eye_lash_tool = nullptr;
    engine::ImageNode* eye_shadow_tool = nullptr;
    engine::ImageNode* comb_tool = nullptr;
    engine::ImageNode* lipstick_tool = nullptr;
    engine::ImageNode* blusher_tool = nullptr;
    engine::ImageNode* earring_tool = nullptr;
    engine::ImageNode* necklace_tool = nullptr;
    engine::ImageNode* tool_next_button = nullptr;
    engine::ImageNode* tool_back_button = nullptr;

    Thumbs lens_thumbs = {}, eye_lash_thumbs = {}, eye_shadow_thumbs = {}, hair_thumbs = {};
    Thumbs lip_thumbs = {}, blusher_thumbs = {}, earring_thumbs = {}, necklace_thumbs = {};

private:
    void tool_step(int direction);
    void apply_item(const outfit::Bound& c, int n);
};
