#pragma once
// The first screen: a background, a swinging title that drops in from above and a loading icon
// that grows in while it cycles; after ten seconds the main menu takes over. Nothing is loaded:
// the ten seconds are a show.
#include "app/screen.h"
#include "engine/image_node.h"

class Loading_Screen : public Screen {
public:
    static Loading_Screen* create() { return make<Loading_Screen>(); }
    bool init() override;

    engine::ImageNode* background = nullptr;
    engine::ImageNode* title_image = nullptr;
    engine::ImageNode* loading_image = nullptr;

    // Hands over to the main menu; scheduled once, ten seconds after creation.
    void Replace_scene(float);

    bool on_touch_began(engine::Touch&) override { return true; }
    void back_action() override;
};
