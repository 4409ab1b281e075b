#pragma once
// The settings fan carried by the main menu and the four activities: a settings button that opens
// and closes the fan, the sound switch, share, more games, and one button that differs by place.
// Two twin variants of one piece: the main menu's fans upwards from the lower right and rates the
// game; the activities' fans rightwards along the top left and leads back to the levels.
#include "engine/button_menu.h"
#include "engine/layer.h"

class SettingsPanel : public engine::Layer {
public:
    bool is_open = false;
    int open_direction = 0;  // 2 upwards, 3 rightwards
    int menu_count = 0;
    engine::ImageButton* setting_item = nullptr;  // tag 1
    engine::ImageButton* sound_item = nullptr;    // tag 3
    engine::ImageButton* share_item = nullptr;    // tag 4
    engine::ImageButton* more_item = nullptr;     // tag 5
    engine::ButtonMenu* panel_menus[6] = {};      // indexed 1 to 5 by tag

    // The handler of all five buttons, by the sender's tag.
    void panel_clicked(engine::Node* sender);
    void panel_desable(float);
    void panel_enable(float);

protected:
    struct Variant;
    bool init_panel(const Variant& v);
    const Variant* variant_ = nullptr;
    engine::ImageButton* tag2_item_ = nullptr;
};

class Baby_setting_panel : public SettingsPanel {
public:
    static Baby_setting_panel* create();
    bool init();
    engine::ImageButton* rate_item = nullptr;  // tag 2
};

class Setting_Playarea : public SettingsPanel {
public:
    static Setting_Playarea* create();
    bool init();
    engine::ImageButton* menu_item = nullptr;  // tag 2
    // Leaves for the level selection; scheduled once by the menu button.
    void goto_levelScreen(float);
};
