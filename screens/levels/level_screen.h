#pragma once
// The hub between the main menu and the four activities: one large entry picture per activity on
// a strip paged sideways by next and previous, a home button and a video-ads button. Tapping an
// entry bursts a particle where the finger is and opens the activity a second later.
#include "app/screen.h"
#include "engine/button_menu.h"
#include "engine/image_node.h"
#include "engine/particle_emitter.h"

class level_screen : public Screen {
public:
    static level_screen* create() { return make<level_screen>(); }
    bool init() override;

    engine::Vec2 touch_location;
    engine::ImageNode* background = nullptr;
    engine::ColorLayer* level_strip = nullptr;
    engine::ImageNode* spa_entry = nullptr;
    engine::ImageNode* makeup_entry = nullptr;
    engine::ImageNode* dressup_entry = nullptr;
    engine::ImageNode* photo_entry = nullptr;
    engine::ImageNode* video_button = nullptr;
    engine::ImageButton* home_item = nullptr;
    engine::ButtonMenu* home_menu = nullptr;
    engine::ImageButton* next_item = nullptr;
    engine::ButtonMenu* next_menu = nullptr;
    engine::ImageButton* previous_item = nullptr;
    engine::ButtonMenu* previous_menu = nullptr;
    int page = 0;
    int selected_level = 0;  // 1 spa, 2 makeup, 3 dress-up, 4 photo view
    // The entry tapped first in this stay: its activity opens, whatever is tapped in the pause.
    const char* opening = nullptr;
    engine::RefPtr<engine::ParticleEmitter> tap_particle;  // kept once spent

    void next_clicked(engine::Node* sender);
    void previous_clicked(engine::Node* sender);
    void Home_clicked(engine::Node* sender);

    void particle(float);
    void spa_replace(float);
    void makeup_replace(float);
    void dress_replace(float);
    void photoview_replace(float);

    bool on_touch_began(engine::Touch& t) override;
    void on_touch_moved(engine::Touch& t) override;
    void on_touch_ended(engine::Touch& t) override;
    void back_action() override;

    struct Entry;
};
