#pragma once
// A page of nine lines about the game over the main menu's background, with one button home.
// Only the main menu's description button opens it, and that button lies off the screen.
#include <array>

#include "app/screen.h"
#include "engine/button_menu.h"
#include "engine/image_node.h"
#include "engine/label.h"

class Description_screen : public Screen {
public:
    static constexpr int kLineCount = 9;

    static Description_screen* create() { return make<Description_screen>(); }
    bool init() override;

    engine::ImageNode* background = nullptr;
    std::array<engine::Label*, kLineCount> description_lines{};
    engine::ImageButton* home_item = nullptr;
    engine::ButtonMenu* home_menu = nullptr;

    void Home_clicked(engine::Node* sender);

    bool on_touch_began(engine::Touch&) override { return true; }
    void back_action() override;
};
