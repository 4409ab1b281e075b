#pragma once
// The application base: the one object through which the engine hands control to the game.

namespace engine {

class Application {
public:
    Application();
    virtual ~Application();
    static Application* instance();

    // Before the drawing surface exists: the surface attributes the game wants.
    virtual void init_surface_attributes() {}
    // The view is ready and the first scene must be chosen.
    virtual bool did_finish_launching() = 0;
    virtual void did_enter_background() = 0;
    virtual void will_enter_foreground() = 0;
};

}  // namespace engine
