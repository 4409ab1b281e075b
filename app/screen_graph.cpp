#include "app/screen_graph.h"

#include <algorithm>

#include "engine/texture.h"

namespace {

struct Follows {
    const char* screen;
    const char* next;
};

// The screens by the names they take the stage with (their ScreenTraits).
constexpr Follows kScreenGraph[] = {
    {"Loading_Screen", "HelloWorld"},
    {"HelloWorld", "level_screen"},
    {"HelloWorld", "HelloWorld"},  // a language chosen rebuilds the menu
    {"HelloWorld", "Description_screen"},
    {"Description_screen", "HelloWorld"},
    {"level_screen", "HelloWorld"},
    {"level_screen", "spa_screen_playarea"},
    {"level_screen", "Makeup_screen_playarea"},
    {"level_screen", "Dressup_playarea"},
    {"level_screen", "photo_view_playarea"},
    {"spa_screen_playarea", "level_screen"},
    {"Makeup_screen_playarea", "level_screen"},
    {"Dressup_playarea", "level_screen"},
    {"photo_view_playarea", "level_screen"},
    {"Rate_Us_Popup_screen", "HelloWorld"},
};

}  // namespace

void name_the_screens_that_follow() {
    for (const Follows& f : kScreenGraph) engine::TextureCache::get().may_follow(f.screen, f.next);
}

std::vector<std::string> screens_in_reach_order() {
    std::vector<std::string> order{kScreenGraph[0].screen};
    for (size_t i = 0; i < order.size(); ++i)
        for (const Follows& f : kScreenGraph)
            if (order[i] == f.screen && std::find(order.begin(), order.end(), f.next) == order.end()) order.push_back(f.next);
    for (const Follows& f : kScreenGraph)
        if (std::find(order.begin(), order.end(), f.screen) == order.end()) order.push_back(f.screen);
    return order;
}
