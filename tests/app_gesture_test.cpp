// A tap that closes a popup or a panel (or leaves a screen through one) ends its gesture: the
// second tap of a child's double tap does nothing under it, on every popup and panel, and the
// child's next tap after the gesture works as before. Quick double taps on the camera leave the
// photo view as one tap does.
#include <functional>
#include <string>
#include <vector>

#include "app/screen.h"
#include "engine/audio.h"
#include "photo_view_fixture.h"
#include "screens/front/language_selection.h"
#include "screens/front/main_menu.h"
#include "screens/front/settings_panel.h"

namespace {

// A double tap: the second tap this many frames after the first one's end (0.15 s, well within
// a child's double tap).
constexpr int kDoubleTapGap = 9;

// Where the closing tap goes, once the screen is made ready for it.
using Prepare = std::function<engine::Vec2(Screen*)>;

void wait(double seconds) { engine::Director::get().run_for(seconds); }

struct GestureCase {
    const char* name;
    engine::Scene* (*start)();
    Prepare prepare;
    int gap = kDoubleTapGap;  // frames from the first tap's end to the second tap
};

engine::Vec2 open_fan_and_close(Screen* s) {
    for (engine::Node* c : s->children())
        if (auto* panel = dynamic_cast<SettingsPanel*>(c)) {
            Finger().tap_node(panel->setting_item);
            wait(1.5);
            return Finger::seen_at(panel->setting_item);
        }
    return {-1, -1};
}

LanguageSelection* popup_of(Screen* s) {
    for (engine::Node* c : s->children())
        if (auto* p = dynamic_cast<LanguageSelection*>(c)) return p;
    return nullptr;
}

// Each where something lies under the closing tap (or stands there on the next screen).
const GestureCase kCases[] = {
    // The last language button stands over PLAY of the menu the choice rebuilds.
    {"a_language_choice", make_main_menu_scene,
     [](Screen* s) {
         Finger().tap_node(static_cast<HelloWorld*>(s)->multi_button);
         wait(1.1);
         return Finger::seen_at(popup_of(s)->language_items[10]);
     }},
    // The settings button, locked by its own press, lets the next tap through to the spa beneath.
    {"the_spa_settings_fan", make_spa_scene, open_fan_and_close},
    // A slower second tap, past the gesture's hold but inside the fan's one-second lock.
    {"the_spa_settings_fan_slowly", make_spa_scene, open_fan_and_close, 30},
    // The popup's menu button leads to the levels, whose home button stands where it was.
    {"the_photo_popups_menu_button", make_photo_scene,
     [](Screen* s) {
         Finger().tap_node(static_cast<photo_view_playarea*>(s)->camera_button);
         wait(0.7);
         return Finger::seen_at(static_cast<photo_view_playarea*>(s)->level_item);
     }},
};

// What a child can tell of the game: the screen on stage, the sounds played and what was logged
// (but the touches' own positions and the polls of the host's scale, once a frame).
struct Outcome {
    std::string screen;
    std::vector<std::string> sounds;
    std::vector<std::string> lines;
    bool operator==(const Outcome&) const = default;
};

class GestureTest : public PhotoViewTest, public ::testing::WithParamInterface<GestureCase> {
protected:
    // The case played with one tap, or with a double tap, then given a second to settle.
    Outcome play(bool double_tap) {
        const GestureCase& c = GetParam();
        const size_t first_line = log.lines().size();
        start(c.start());
        Screen* s = running_screen();
        const engine::Vec2 at = c.prepare(s);
        Finger().tap(at);
        frames(c.gap);
        if (double_tap) Finger().tap(at);
        else frames(2);
        run_for(1.0);
        Outcome o{screen_name(), {}, {}};
        for (const engine::AudioCall& call : audio().calls())
            if (call.op == "play_effect") o.sounds.push_back(call.file);
        for (size_t i = first_line; i < log.lines().size(); ++i)
            if (const std::string& line = log.lines()[i];
                line.rfind("x= ", 0) != 0 && line.rfind("continues call", 0) != 0 && line.rfind("host lookup", 0) != 0)
                o.lines.push_back(line);
        return o;
    }
};

TEST_P(GestureTest, TheSecondTapOfADoubleTapDoesNothingUnderIt) {
    const Outcome once = play(false);
    TearDown();
    SetUp();
    const Outcome twice = play(true);
    EXPECT_EQ(twice.screen, once.screen);
    EXPECT_EQ(twice.sounds, once.sounds);
    EXPECT_EQ(twice.lines, once.lines);
}

// Past the gesture, the child's next tap is heard again.
TEST_F(PhotoViewTest, TheNextTapAfterTheGestureWorks) {
    HelloWorld* menu = open<HelloWorld>();
    tap_node(menu->multi_button);
    run_for(1.1);
    const engine::Vec2 choice = Finger::seen_at(popup_of(menu)->language_items[10]);
    Finger().tap(choice);
    run_for(kGestureSeconds);
    Finger().tap(choice);  // now PLAY, on the menu in the chosen language
    frames(1);
    EXPECT_EQ(screen_name(), "level_screen");
}

INSTANTIATE_TEST_SUITE_P(PopupsAndPanels, GestureTest, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<GestureCase>& info) { return std::string(info.param.name); });

}  // namespace
