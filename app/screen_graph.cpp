#include "app/screen_graph.h"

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
