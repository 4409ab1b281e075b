#pragma once
// A full screen asking the player to rate the game. Rating opens the host's page and stores the
// unlock mark; either button clears the screen, and only the back key leads on.
#include "app/screen.h"
#include "engine/button_menu.h"
#include "engine/image_node.h"
#include "engine/label.h"

class Rate_Us_Popup_screen : public Screen {
public:
    static Rate_Us_Popup_screen* create() { return make<Rate_Us_Popup_screen>(); }
    bool init() override;

    engine::ImageButton* background_item = nullptr;
    engine::ButtonMenu* background_menu = nullptr;
    engine::ImageNode* rate_popup = nullptr;
    engine::ImageNode* rate_title = nullptr;
    engine::Label* unlock_label = nullptr;
    engine::Label* rate_label = nullptr;
    engine::ImageButton* rateus_item = nullptr;
    engine::ButtonMenu* rateus_menu = nullptr;
    engine::ImageButton* cancel_item = nullptr;
    engine::ButtonMenu* cancel_menu = nullptr;

    void rate_TouchMethod(engine::Node* sender);
    void cancel_TouchMethod(engine::Node* sender);
    void Button_TouchMethod(engine::Node*) {}

    bool on_touch_began(engine::Touch&) override { return true; }
    void back_action() override;

private:
    // Moves everything on the screen out of sight.
    void clear_screen();
};
