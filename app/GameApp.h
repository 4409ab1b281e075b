#pragma once
// The application object: configures the view, starts the music, seeds the first-run keys and runs
// the loading screen; the frame loop stops while the app is in the background.
#include "engine/application.h"

class GameApp : public engine::Application {
public:
    GameApp() = default;
    ~GameApp() override = default;
    void init_surface_attributes() override;
    bool did_finish_launching() override;
    void did_enter_background() override;
    void will_enter_foreground() override;
};

// The native entry point, called once by the host when the library has been loaded: one log line
// under the tag "main", then the one GameApp, never deleted. Returns it.
GameApp* glowup_native_entry();
