#pragma once
// The phone's side of starting the game. Android's VM loads the game's library on the activity's
// thread (JNI_OnLoad makes the one GameApp there, and looks the host class up with the app's class
// loader); SDL's activity then runs the front end's main on a thread of its own, once for every
// time the activity is made in the process. Each run launches that same GameApp: the process owns
// it and never deletes it, and only SDL's thread uses it after the load.
#include <memory>
#include <string>

#include "platform/launch.h"

class GameApp;
struct SDL_Window;

// The GameApp the library made when it was loaded; null when it was not loaded by a VM.
GameApp* loaded_game_app();

// The phone's launch in `window` (null: headless), drawing on `canvas`: the GameApp made at load
// (made by the launch when there is none), no host of the game's own (the activity answers through
// the VM), the sound through SDL in a window and recorded headless, the pictures fetched ahead
// once the first frame is on screen in a window.
Launch phone_launch(SDL_Window* window, engine::SdlCanvas* canvas, std::string data_dir, std::string asset_dir);
