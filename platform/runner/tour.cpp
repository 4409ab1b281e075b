/*
 * Plays the game from the loading screen to the captured photo with one simulated finger, saving
 * numbered pictures on the way. The order is fixed, because each part starts from the screen the
 * previous one left: the spa, makeup and dress-up go back to the level screen, from which the next
 * activity is opened. Some missing screens end the run at once; other failures are remembered, so
 * that the remaining pictures are still taken and the exit status tells of them at the end.
 */
#include "platform/runner/tour.h"

#include <cstdio>
#include <filesystem>
#include <functional>
#include <vector>

#include "app/screen.h"
#include "engine/director.h"
#include "engine/log.h"
#include "engine/png_writer.h"
#include "engine/render_target.h"
#include "engine/settings_store.h"
#include "platform/runner/finger.h"
#include "platform/runner/spa_hand.h"
#include "screens/dressup/dressup_playarea.h"
#include "screens/front/language_selection.h"
#include "screens/front/main_menu.h"
#include "screens/front/settings_panel.h"
#include "screens/levels/level_screen.h"
#include "screens/makeup/makeup_playarea.h"
#include "screens/photo/photo_view_playarea.h"
#include "screens/spa/spa_screen_playarea.h"

using engine::Director;
using engine::Node;
using engine::Vec2;

namespace {

// A child's finger on the game, with a picture of every screen on the way.
class Tour : public Finger {
public:
    // The hooks are kept by reference, so they must outlive the tour; the folder name is moved in.
    Tour(std::string dir, const RunnerHooks& hooks) : dir_(std::move(dir)), hooks_(hooks) {}

    // Waits for the running screen to be a T, looking before each frame, so a screen already there
    // costs no time. At 60 tries a second the default 12 seconds allow 720 tries. On a timeout it
    // returns null and marks the tour failed for good, so a caller that merely skips its part
    // still ends with status 1.
    template <class T>
    T* on_screen(double max_seconds = 12) {
        for (int i = 0; i < max_seconds * 60; ++i) {
            if (T* s = dynamic_cast<T*>(running_screen())) return s;
            frames(1);
        }
        failed_ = true;
        std::fprintf(stderr, "glowup tour: the expected screen never came (now on %s)\n",
                     running_screen() ? running_screen()->type_name() : "nothing");
        return nullptr;
    }
    // A missing hook counts as a failure just as a failed picture does. Only pictures the hook
    // reported as taken enter shots_, which gives the number printed at the end.
    void shot(const std::string& name) {
        const std::string path = dir_ + "/" + name;
        if (hooks_.shot && hooks_.shot(path)) shots_.push_back(path);
        else failed_ = true;
    }
    bool failed() const { return failed_; }
    const std::vector<std::string>& shots() const { return shots_; }

private:
    std::string dir_;
    const RunnerHooks& hooks_;
    std::vector<std::string> shots_;
    bool failed_ = false;
};

using Spa = spa_screen_playarea;

// --- makeup and dress-up: open categories, put on items from both pages -----------------------

template <class Activity>
void dress_up(Tour& t, Activity& a, const std::vector<Node*>& buttons, const std::vector<engine::ImageNode**>& thumbs,
              const char* panel_shot, const char* look_shot) {
    // Buttons and thumbs are paired by position, so both lists need the same order and length. The
    // category number varies the choice: categories 0, 1 and 2 take items 1, 2 and 3 from the
    // first page, then 6, 7 and 8 from the second. The remainder by 5 keeps the indices within 1
    // to 5 and 6 to 10.
    for (size_t c = 0; c < buttons.size(); ++c) {
        t.tap_node(buttons[c]);
        t.wait(1.2);
        if (c == 0) t.shot(panel_shot);
        t.tap_node(thumbs[c][1 + c % 5]);  // an item of the first page
        t.wait(1.0);
        // The page must be turned, and given a second to settle, before an item of the second page
        // can be tapped where it is seen.
        t.tap_node(a.side_next_button);
        t.wait(1.0);
        t.tap_node(thumbs[c][6 + c % 5]);  // and one of the second
        t.wait(1.0);
    }
    t.shot(look_shot);
}

}  // namespace

int run_tour(const std::string& dir, const RunnerHooks& hooks) {
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    Tour t(dir, hooks);

    t.wait(4.5);
    t.shot("01_loading_screen.png");
    HelloWorld* menu = t.on_screen<HelloWorld>();
    if (!menu) return 1;
    t.wait(1.5);
    t.shot("02_main_menu.png");
    t.tap_node(menu->multi_button);
    t.wait(2.2);
    t.shot("03_language_popup.png");
    // The popup is taken to be the menu's newest child; when that is something else, the cast
    // gives null, no language is tapped and the tour goes on.
    Node* popup = menu->children().back();
    if (auto* lang = dynamic_cast<LanguageSelection*>(popup)) t.tap_node(lang->language_items[2]);
    t.wait(0.2);
    // The menu is looked up again instead of reusing the earlier pointer, so that the nodes tapped
    // next belong to the screen running after the language choice.
    menu = t.on_screen<HelloWorld>();
    if (!menu) return 1;
    t.wait(1.2);
    SettingsPanel* fan = nullptr;
    // Without a settings panel among the menu's children, picture 04 is skipped and this alone is
    // no failure.
    for (Node* c : menu->children())
        if (auto* p = dynamic_cast<SettingsPanel*>(c)) fan = p;
    if (fan) {
        t.tap_node(fan->setting_item);
        t.wait(1.6);
        t.shot("04_settings_fan.png");
        t.tap_node(fan->setting_item);
        t.wait(1.6);
    }
    t.tap_node(menu->play_button);

    level_screen* levels = t.on_screen<level_screen>();
    if (!levels) return 1;
    t.wait(0.5);
    t.shot("05_level_selection.png");
    t.tap_node(levels->spa_entry);
    Spa* spa = t.on_screen<Spa>();
    if (!spa) return 1;
    t.wait(0.5);
    t.shot("06_spa.png");
    // The callback runs after a step is done and the tool is put down, so these pictures show its
    // result. An unfinished treatment does not stop the tour; spa_done turns the exit status to 1
    // at the end.
    const bool spa_done = play_spa(t, *spa, [&t](int step) {
        if (step == 1) t.shot("07_spa_mask_on.png");
        if (step == 2) t.shot("08_spa_water_drops.png");
        if (step == 8) {
            t.wait(0.5);
            t.shot("09_spa_cucumber_slices.png");
        }
    });
    t.wait(1.5);
    t.shot("10_spa_treatment_done.png");
    if (!spa_done) std::fprintf(stderr, "glowup tour: the spa treatment did not finish\n");
    t.back();

    // The entry comes as a pointer to member because the level screen it belongs to is found only
    // inside, once it is running. `pages` is the number of taps on next_item before the entry is
    // tapped: 1 for makeup, 2 for dress-up, 3 for the photo.
    auto open_level = [&](int pages, engine::ImageNode* level_screen::*entry) -> bool {
        level_screen* l = t.on_screen<level_screen>();
        if (!l) return false;
        t.wait(0.5);
        for (int i = 0; i < pages; ++i) {
            t.tap_node(l->next_item);
            t.wait(0.8);
        }
        t.tap_node(l->*entry);
        return true;
    };

    if (!open_level(1, &level_screen::makeup_entry)) return 1;
    // If the activity never comes, its part is skipped without going back, and on_screen has
    // already marked the tour failed.
    if (auto* m = t.on_screen<Makeup_screen_playarea>()) {
        t.wait(0.5);
        t.shot("11_makeup.png");
        dress_up(t, *m, {m->lens_tool, m->eye_lash_tool, m->eye_shadow_tool},
                 {m->lens_thumbs, m->eye_lash_thumbs, m->eye_shadow_thumbs}, "12_makeup_side_panel.png", "13_makeup_look.png");
        t.back();
    }
    if (!open_level(2, &level_screen::dressup_entry)) return 1;
    if (auto* d = t.on_screen<Dressup_playarea>()) {
        t.wait(1.5);
        t.shot("14_dressup.png");
        dress_up(t, *d, {d->dress_button, d->hair_button, d->necklace_button},
                 {d->dress_thumbs, d->hair_thumbs, d->necklace_thumbs}, "15_dressup_side_panel.png", "16_dressup_look.png");
        t.back();
    }
    if (!open_level(3, &level_screen::photo_entry)) return 1;
    bool captured = false;
    if (auto* p = t.on_screen<photo_view_playarea>()) {
        t.wait(0.5);
        t.tap_node(p->bg_change_button);
        t.wait(0.8);
        t.tap_node(p->bg_change_button);
        t.wait(0.8);
        t.shot("17_photo_view.png");
        t.tap_node(p->camera_button);
        t.wait(1.0);
        t.shot("18_photo_popup.png");
        // Whether this capture reached the disk: an older picture under its name says nothing.
        captured = p->last_capture() && p->last_capture()->saved();
    }
    // Pending picture writes must finish first, or the copy below could read a file still being
    // written.
    engine::wait_for_png_writes();
    const std::string saved = engine::SettingsStore::shared()->dir() + "/Image_Save.png";
    if (!captured) {
        std::fprintf(stderr, "glowup tour: the captured picture could not be saved as %s\n", saved.c_str());
        std::printf("Glowup tour: %zu screen pictures are in %s; the captured picture could not be saved\n",
                    t.shots().size(), std::filesystem::absolute(dir).c_str());
        return 1;
    }
    // Overwriting lets the tour run again into the same folder. A successful copy also clears
    // `ec`, so an error left from creating the folder is not mistaken for one here.
    std::filesystem::copy_file(saved, dir + "/Image_Save.png", std::filesystem::copy_options::overwrite_existing, ec);
    if (ec) {
        std::fprintf(stderr, "glowup tour: no captured picture at %s\n", saved.c_str());
        return 1;
    }
    std::printf("Glowup tour: %zu screen pictures and the captured Image_Save.png are in %s\n", t.shots().size(),
                std::filesystem::absolute(dir).c_str());
    // The condition covers both parts: a failed picture or screen, or an unfinished spa, gives 1
    // even though the photo was copied.
    return t.failed() || !spa_done ? 1 : 0;
}
