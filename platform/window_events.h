#pragma once
// What the game's window does with SDL's events, the same on the desktop and on a phone: the mouse
// and every finger as touches of their own, the back key, the window's size, the app going to the
// background and coming back (a minimised window, or the phone's own lifecycle), a warning of low
// memory, the end of the app, and the renderer's lost pictures after a reset of its targets or its
// device.
#include <SDL.h>

#include <utility>
#include <vector>

#include "engine/geometry.h"

namespace engine {
class Application;
class SdlCanvas;
}  // namespace engine

class WindowEvents {
public:
    // The mouse is touch 1; each finger down gets the lowest free number from 2 up.
    static constexpr int kMouseTouch = 1;

    WindowEvents(SDL_Window* window, engine::Application* app, engine::SdlCanvas* canvas);

    // Takes every event waiting in SDL's queue.
    void poll();
    void handle(const SDL_Event& e);

    bool quit() const { return quit_; }
    // Nothing is to be drawn while the app is in the background.
    bool in_background() const { return in_background_; }
    // The view's frame follows the window's size.
    void take_window_size();
    // Whether the window asks for the frame to be drawn again although the game has not stepped
    // (the first frame, a new size, the window shown again or uncovered, the renderer reset); the
    // question clears it.
    bool take_redraw() { return std::exchange(redraw_, false); }

private:
    engine::Vec2 design(float x, float y) const;             // window points
    engine::Vec2 finger_design(float x, float y) const;      // 0..1 of the window
    int finger_touch(SDL_FingerID finger, bool starts);      // 0 for a finger not known
    void to_background();
    void to_foreground();

    SDL_Window* window_;
    engine::Application* app_;
    engine::SdlCanvas* canvas_;
    bool quit_ = false, in_background_ = false, mouse_down_ = false, redraw_ = true;
    struct Finger {
        SDL_FingerID id;
        int touch;
    };
    std::vector<Finger> fingers_;
};
