#pragma once
// The language popup over the main menu: a dimmed background, a panel that slides in, eleven
// language buttons shown after a second and a close button after two. A choice is stored and
// rebuilds the main menu in that language; closing only moves the popup out of sight.
#include <array>

#include "app/screen.h"
#include "engine/button_menu.h"

class ScreenPictures;

class LanguageSelection : public Screen {
public:
    static constexpr int kLanguageCount = 11;
    static constexpr int kCloseTag = 420;
    static constexpr int kBlockerTag = 1000;

    // Its pictures, for the screen that opens it.
    static void name_pictures(ScreenPictures& names);
    static LanguageSelection* create() { return make<LanguageSelection>(); }
    // A scene holding a popup alone; the game itself only ever adds the popup to the main menu.
    static engine::Scene* scene() { return make_scene_with<LanguageSelection>(); }
    bool init() override;

    engine::ImageButton* black_bg_item = nullptr;
    engine::ButtonMenu* black_bg_menu = nullptr;
    engine::ImageButton* close_item = nullptr;
    engine::ButtonMenu* close_menu = nullptr;
    std::array<engine::ImageButton*, kLanguageCount> language_items{};
    std::array<engine::ButtonMenu*, kLanguageCount> language_menus{};

    // The one callback of all thirteen buttons, by the sender's tag.
    void Button_TouchMethod(engine::Node* sender);
};
