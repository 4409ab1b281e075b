#pragma once
// The main menu: the title in the player's language, the animated character, play, the video-ads
// button, the language button that opens the language popup, and the main menu's settings fan.
#include <string>

#include "app/screen.h"
#include "engine/button_menu.h"
#include "engine/image_node.h"

class HelloWorld : public Screen {
public:
    static HelloWorld* create() { return make<HelloWorld>(); }
    bool init() override;

    engine::ImageNode* background = nullptr;
    engine::ImageNode* title_image = nullptr;  // null when the title's picture cannot be loaded
    engine::ImageNode* character = nullptr;
    engine::ImageNode* play_button = nullptr;
    engine::ImageNode* video_button = nullptr;
    engine::ImageButton* description_item = nullptr;
    engine::ButtonMenu* description_menu = nullptr;
    engine::ImageNode* multi_button = nullptr;
    // The title picture chosen for this visit, whether or not it could be loaded.
    std::string title_file;

    // Builds the title from the stored language.
    void lockopen(float);
    void Desc_clicked(engine::Node* sender);
    void set_keypad_enable(float);

    bool on_touch_began(engine::Touch& t) override;
    void back_action() override;

    // The title number for a device language: its own for the languages with a title, 3 (English)
    // for every other.
    static int title_for_device_language(const std::string& code);

private:
    void make_title(int number);
};
