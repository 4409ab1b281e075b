#include "screens/front/description_screen.h"

#include "app/AdmobHelper.h"
#include "app/scene_factories.h"
#include "engine/action.h"

using engine::Director;
namespace act = engine::act;

namespace {

// No view-scale chain on this page.
const ScreenTraits kTraits{"Description_screen", -1.0f, 0.0f};

constexpr const char* kFont = "fonts/Marker Felt.ttf";
constexpr float kLineX = 375.01f;

struct Line {
    const char* text;
    float y;
    float size;
};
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

}  // namespace

bool Description_screen::init() {
    if (!init_screen(kTraits)) return false;
    // This page keeps the layer's own anchor.
    set_anchor({0.5f, 0.5f});
    input_on();
    set_keypad_enabled(true);

    AdmobHelper::AppLovin_FullAd();

    background = engine::ImageNode::create("main_bg.png");
    background->set_position(at(384, 512));
    background->set_scale(scale_x, scale_y);
    add_child(background);

    for (int i = 0; i < kLineCount; ++i) {
        engine::Label* label = engine::Label::create(kLines[i].text, kFont, kLines[i].size);
        label->set_color({255, 255, 255, 255});
        label->set_position(at(kLineX, kLines[i].y));
        add_child(label);
        description_lines[i] = label;
    }

    home_item = engine::ImageButton::create("Description.png", "Description.png",
                                            [this](engine::Node* s) { Home_clicked(s); });
    home_item->set_scale(mean_factor());
    home_item->run_action(act::repeat_forever(act::seq(act::scale_to(0.7, 1.0f), act::scale_to(0.7, 1.1f))));
    home_menu = engine::ButtonMenu::create(home_item);
    home_menu->set_position(at(75.51f, 940.27f));
    add_child(home_menu, 100);

    register_touch_listener();
    set_keypad_enabled(true);
    return true;
}

void Description_screen::Home_clicked(engine::Node*) {
    Director::get().audio().play_effect("play_btn.mp3");
    Director::get().replace_scene(make_main_menu_scene());
}

void Description_screen::back_action() { Director::get().replace_scene(make_main_menu_scene()); }

engine::Scene* make_description_scene() { return make_scene_with<Description_screen>(); }
