#pragma once
// A headless game that can open the main menu's language popup as a child does: the menu on
// stage, a tap on its language button, and the popup's slide-in played out.
#include "app/scene_factories.h"
#include "game_fixture.h"
#include "screens/front/language_selection.h"
#include "screens/front/main_menu.h"

class LanguagePopupTest : public GameTest {
protected:
    // The popup, ready for a choice; null (and the test failed) when the menu or the popup is missing.
    LanguageSelection* open_language_popup() {
        start(make_main_menu_scene());
        run_for(1.5);
        auto* menu = dynamic_cast<HelloWorld*>(running_screen());
        EXPECT_NE(menu, nullptr) << "the screen on stage is " << screen_name();
        if (!menu) return nullptr;
        tap_node(menu->multi_button);
        run_for(2.2);
        auto* popup = dynamic_cast<LanguageSelection*>(menu->children().back());
        EXPECT_NE(popup, nullptr) << "no language popup on top of the menu";
        return popup;
    }
};
