/*
 * Lays out a fixed page of text from three constant tables: the background, the lines and the home
 * button. Both ways out, the button and the back key, replace the scene with the main menu. The
 * pictures are named from the same tables that init places.
 */
#include "screens/front/description_screen.h"

#include "app/AdmobHelper.h"
#include "app/scene_factories.h"
#include "app/screen_pictures.h"
#include "engine/action.h"

using engine::Director;
namespace act = engine::act;

namespace {

// No view-scale chain on this page.
const ScreenTraits kTraits{"Description_screen", -1.0f, 0.0f};

using D = Description_screen;

constexpr float kLineX = 375.01f;

struct Line {
    const char* text;
    float y;
    float size;
};
// Nine rows, 70 units apart, from 750 down to 190. The array has kLineCount entries, so a row
// removed without lowering the count would leave a null text.
constexpr Line kLines[Description_screen::kLineCount] = {
    {"Glimmerina Is Waiting For you", 750, 45},
    {"Dear Girls are you waiting for Little Glimmerina", 680, 45},
    {"Everyone likes to dress,dressup,makeup", 610, 45},
    {"Every girl like spa makeup and Dressup", 540, 45},
    {"And Enjoy this Little Glimmerina Makeup", 470, 45},
    {"Like Glimmerina Makeup and Dressupup", 400, 45},
    {"With Amazing Christmas Accessories And", 330, 44},
    {"Costumes And Ready to look like a", 260, 45},
    {"Little Glimmerina", 190, 45},
};

constexpr ImageRow<D> kBackground[] = {{&D::background, "main_bg.png", {384, 512}}};
constexpr ButtonRow<D> kButtons[] = {
    {&D::home_item, &D::home_menu, "Description.png", {75.51f, 940.27f}, 100, &D::Home_clicked},
};

}  // namespace

bool Description_screen::init() {
    if (!init_screen(kTraits)) return false;
    // This page keeps the layer's own anchor.
    set_anchor({0.5f, 0.5f});
    input_on();
    set_keypad_enabled(true);

    AdmobHelper::AppLovin_FullAd();

    place(kBackground);
    for (int i = 0; i < kLineCount; ++i) description_lines[i] = add_label(kLines[i].text, kLines[i].size, {kLineX, kLines[i].y});
    place(kButtons);
    // Has to follow place(kButtons), which fills home_item.
    home_item->run_action(pulse(0.7, 1.0f, 1.1f));

    register_touch_listener();
    set_keypad_enabled(true);
    return true;
}

void Description_screen::Home_clicked(engine::Node*) {
    // Keeps the second tap of a double tap from landing on the main menu.
    end_gesture();
    play_sound("play_btn.mp3");
    Director::get().replace_scene(make_main_menu_scene());
}

// Leaves like the home button, but without the click sound or ending a gesture.
void Description_screen::back_action() { Director::get().replace_scene(make_main_menu_scene()); }

void name_description_pictures(ScreenPictures& names) {
    names.opens_with(kBackground);
    names.opens_with(kButtons);
}

engine::Scene* make_description_scene() { return make_scene_with<Description_screen>(kTraits.name); }
