/*
 * Feeds the texture cache two constant tables: the steps from screen to screen, and the function
 * by which a screen names its pictures. One call hands both over, while two others only read the
 * tables and return lists. Rows are matched by name text alone, so a screen must be spelled alike
 * in both tables. The first row of the step table decides which screen counts as the start.
 */
#include "app/screen_graph.h"

#include <algorithm>

#include "app/scene_factories.h"
#include "app/screen_pictures.h"
#include "engine/texture.h"

namespace {

struct Follows {
    const char* screen;
    const char* next;
    bool announced = false;  // the screen says where it goes a moment before it goes (a tap's pause)
};

// The screens by the names they take the stage with (their ScreenTraits).
constexpr Follows kScreenGraph[] = {
    {"Loading_Screen", "HelloWorld"},
    {"HelloWorld", "level_screen"},
    {"HelloWorld", "HelloWorld"},  // a language chosen rebuilds the menu
    {"HelloWorld", "Description_screen"},
    {"Description_screen", "HelloWorld"},
    {"level_screen", "HelloWorld"},
    // An activity opens a second after its entry is tapped.
    {"level_screen", "spa_screen_playarea", true},
    {"level_screen", "Makeup_screen_playarea", true},
    {"level_screen", "Dressup_playarea", true},
    {"level_screen", "photo_view_playarea", true},
    {"spa_screen_playarea", "level_screen"},
    {"Makeup_screen_playarea", "level_screen"},
    {"Dressup_playarea", "level_screen"},
    {"photo_view_playarea", "level_screen"},
    {"Rate_Us_Popup_screen", "HelloWorld"},
};

constexpr NamedScreen kNamedScreens[] = {
    {"Loading_Screen", name_loading_pictures},
    {"HelloWorld", name_main_menu_pictures},
    {"Description_screen", name_description_pictures},
    {"Rate_Us_Popup_screen", name_rate_us_pictures},
    {"level_screen", name_level_pictures},
    {"spa_screen_playarea", name_spa_pictures},
    {"Makeup_screen_playarea", name_makeup_pictures},
    {"Dressup_playarea", name_dressup_pictures},
    {"photo_view_playarea", name_photo_pictures},
};

}  // namespace

void name_the_screens_that_follow() {
    engine::TextureCache& cache = engine::TextureCache::get();
    for (const Follows& f : kScreenGraph) cache.may_follow(f.screen, f.next, f.announced);
    for (const NamedScreen& s : kNamedScreens) {
        // A fresh collector per screen, since its methods only append and one screen's files would
        // otherwise carry into the next.
        ScreenPictures names;
        s.name(names);
        cache.name_pictures(s.screen, names.opening, names.playing, names.picked);
    }
}

std::vector<std::string> first_screen_pictures() {
    const std::string first = kScreenGraph[0].screen;
    for (const NamedScreen& s : kNamedScreens)
        if (first == s.screen) {
            ScreenPictures names;
            s.name(names);
            return names.opening;
        }
    return {};
}

// Breadth-first in table order: Loading_Screen brings in HelloWorld, which adds level_screen and
// Description_screen, and level_screen then adds the four play areas.
std::vector<std::string> screens_in_reach_order() {
    std::vector<std::string> order{kScreenGraph[0].screen};
    // The list grows while it is walked, hence the index: push_back may reallocate and invalidate
    // an iterator.
    for (size_t i = 0; i < order.size(); ++i)
        for (const Follows& f : kScreenGraph)
            if (order[i] == f.screen && std::find(order.begin(), order.end(), f.next) == order.end()) order.push_back(f.next);
    // Rate_Us_Popup_screen is no row's next, so it joins only here, at the end.
    for (const Follows& f : kScreenGraph)
        if (std::find(order.begin(), order.end(), f.screen) == order.end()) order.push_back(f.screen);
    return order;
}
