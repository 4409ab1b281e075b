#pragma once
// The settings fan carried by the main menu and the four activities: a settings button that opens
// and closes the fan, the sound switch, share, more games, and one button that differs by place.
// Two twin variants of one piece: the main menu's fans upwards from the lower right and rates the
// game; the activities' fans rightwards along the top left and leads back to the levels.
#include "engine/button_menu.h"
#include "engine/layer.h"

class SettingsPanel : public engine::Layer {
public:
    // How far apart the buttons of an open fan stand, in design units.
    static constexpr float kFanStep = 120.0f;
    // How long every press locks the whole panel.
    static constexpr float kPressLock = 1.0f;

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

    // Where all five menus lie while the fan is closed (window coordinates).
    engine::Vec2 home_position() const;
    const char* type_name() const override;

    struct Variant;

protected:
    bool init_panel(const Variant& v);
    // The button that differs by place (rate-us or menu) was pressed.
    virtual void tag2_pressed() = 0;
    // The mean factor, read from the window size now.
    static float mean_factor();
    // Shrinks, overshoots to `peak` times the mean factor and settles back.
    void bounce(engine::ImageButton* button, float peak);

    const Variant* variant_ = nullptr;
    engine::ImageButton* tag2_item_ = nullptr;

private:
    void toggle_fan();
    void toggle_sound();
    void share_pressed();
    void more_pressed();
};

class ScreenPictures;
// The pictures of the main menu's panel and of the activities' panel (both sound states).
void name_main_menu_panel_pictures(ScreenPictures& names);
void name_activity_panel_pictures(ScreenPictures& names);

class Baby_setting_panel : public SettingsPanel {
public:
    static Baby_setting_panel* create();
    bool init() override;
    engine::ImageButton* rate_item = nullptr;  // tag 2

protected:
    void tag2_pressed() override;
};

class Setting_Playarea : public SettingsPanel {
public:
    static Setting_Playarea* create();
    bool init() override;
    engine::ImageButton* menu_item = nullptr;  // tag 2
    // Leaves for the level selection; scheduled once by the menu button.
    void goto_levelScreen(float);

protected:
    void tag2_pressed() override;
};
