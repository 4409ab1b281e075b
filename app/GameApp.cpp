/*
 * Starts the game: it readies the director's view, frame pace and music, hands the one settings
 * store to the global handles, and then runs the loading scene. The handles are set before that
 * scene is made, since they are null until then. Going to the background and coming back only
 * stops and restarts the director's animation.
 */
#include "app/GameApp.h"

#include <memory>

#include "app/design_space.h"
#include "app/globals.h"
#include "app/scene_factories.h"
#include "app/screen_graph.h"
#include "engine/director.h"
#include "engine/layer.h"
#include "engine/log.h"
#include "engine/settings_store.h"

using engine::Director;

void GameApp::init_surface_attributes() {
    engine::View::set_surface_attributes({8, 8, 8, 8, 24, 8});
}

bool GameApp::did_finish_launching() {
    Director& director = Director::get();
    // A view set beforehand is kept; one is created only when the director has none.
    if (!director.view()) director.set_view(std::make_unique<engine::View>("moonfest_glowup"));
    director.set_display_stats(false);
    director.set_animation_interval(1.0f / 60);
    director.view()->set_design_resolution(kDesignSize, engine::ResolutionPolicy::StretchToFill);

    director.audio().play_music("Moonfest.mp3", true);
    director.audio().set_music_volume(0.5f);
    director.audio().set_effects_volume(1.0f);

    engine::SettingsStore* store = engine::SettingsStore::shared();
    set_language = store;
    // Any value but 1 counts as a first launch. Once the key is stored, later launches skip this
    // block and temp_lang stays null.
    if (store->get_int("temp2") != 1) {
        temp_lang = store;
        temp_lang->set_int("temp2", 1);
        temp_lang->flush();
    }
    chack_lock = store;
    if (store->get_int("temp") != 1) {
        temp = store;
        temp->set_int("temp", 1);
        temp->flush();
    }

    name_the_screens_that_follow();
    director.run_with_scene(make_loading_scene());
    return true;
}

void GameApp::did_enter_background() { Director::get().stop_animation(); }

void GameApp::will_enter_foreground() { Director::get().start_animation(); }

GameApp* glowup_native_entry() {
    engine::log("main: native library loaded, creating the application");
    return new GameApp();
}
