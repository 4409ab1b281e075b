// The phone's entry point: the host's Java VM loads the library and calls JNI_OnLoad once.
#include "platform/android/native_entry.h"

#include <jni.h>

#include <atomic>

#include "app/GameApp.h"
#include "app/globals.h"
#include "engine/audio.h"
#include "engine/host_lookup.h"
#include "platform/desktop/game_window.h"

namespace {

// Written once on the loading thread, read by SDL's thread, which the activity starts later.
std::atomic<GameApp*> the_loaded_app{nullptr};

}  // namespace

extern "C" JNIEXPORT jint JNI_OnLoad(JavaVM* vm, void*) {
    // This thread runs with the app's class loader: the host class is looked up here, once.
    jint version = engine::java_vm_loaded(vm, AppActivityClassName);
    if (!the_loaded_app.load()) the_loaded_app.store(glowup_native_entry());
    return version;
}

GameApp* loaded_game_app() { return the_loaded_app.load(); }

Launch phone_launch(SDL_Window* window, engine::SdlCanvas* canvas, std::string data_dir, std::string asset_dir) {
    Launch launch = window_launch(window, canvas, std::move(data_dir), std::move(asset_dir));
    launch.app = loaded_game_app();
    return launch;
}
