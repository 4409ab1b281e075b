/*
 * Translates SDL's events into touches and keys for the director's dispatcher, lifecycle calls for
 * the application, and flags that the accessors report. poll() drains the queue through handle(),
 * which converts positions with the director's view so that the game receives design points. Mouse
 * and fingers keep separate state, a flag for the one and a list of numbered touches for the
 * others, and a move or release counts only after its press was seen.
 */
#include "platform/window_events.h"

#include <algorithm>

#include "engine/application.h"
#include "engine/director.h"
#include "engine/sdl_canvas.h"
#include "engine/texture.h"

using engine::Director;

WindowEvents::WindowEvents(SDL_Window* window, engine::Application* app, engine::SdlCanvas* canvas)
    : window_(window), app_(app), canvas_(canvas) {
    // The view needs the window's size before the first position can be converted.
    take_window_size();
}

void WindowEvents::take_window_size() {
    // A missing window, or one that reports 0, gives a frame of 1 by 1, so the view is not handed
    // a zero size.
    int w = 1, h = 1;
    if (window_) SDL_GetWindowSize(window_, &w, &h);
    Director::get().view()->set_frame_size({static_cast<float>(std::max(w, 1)), static_cast<float>(std::max(h, 1))});
}

engine::Vec2 WindowEvents::design(float x, float y) const { return Director::get().view()->to_design({x, y}); }

engine::Vec2 WindowEvents::finger_design(float x, float y) const { return Director::get().view()->from_surface({x, y}); }

// Finds the touch number of a finger and, on a press, gives a new finger one. A finger already
// listed keeps its number even if a second press arrives without a release.
int WindowEvents::finger_touch(SDL_FingerID finger, bool starts) {
    for (const Finger& f : fingers_)
        if (f.id == finger) return f.touch;
    // A move or release whose press was not seen gets 0, and handle() drops it.
    if (!starts) return 0;
    // Counts up from 2 to the first number not in use: with 2 and 4 taken, the new finger becomes
    // 3.
    int touch = kMouseTouch + 1;
    while (std::any_of(fingers_.begin(), fingers_.end(), [&](const Finger& f) { return f.touch == touch; })) ++touch;
    fingers_.push_back({finger, touch});
    return touch;
}

void WindowEvents::to_background() {
    // Minimising and the phone's lifecycle both lead here, so the flag keeps the application from
    // being told twice; to_foreground() does the same for the way back.
    if (in_background_) return;
    in_background_ = true;
    if (app_) app_->did_enter_background();
}

void WindowEvents::to_foreground() {
    if (!in_background_) return;
    in_background_ = false;
    redraw_ = true;
    if (app_) app_->will_enter_foreground();
}

void WindowEvents::poll() {
    SDL_Event e;
    while (SDL_PollEvent(&e)) handle(e);
}

void WindowEvents::handle(const SDL_Event& e) {
    engine::EventDispatcher& input = Director::get().dispatcher();
    switch (e.type) {
    case SDL_QUIT:
    case SDL_APP_TERMINATING: quit_ = true; break;
    // A touch screen's fingers come as fingers; the mouse SDL makes of them is left out, so that
    // a finger is not a touch twice (and the mouse's touches SDL may make, likewise).
    case SDL_MOUSEBUTTONDOWN:
        // Only the left button makes a touch, and mouse_down_ pairs one beginning with one end.
        if (e.button.which != SDL_TOUCH_MOUSEID && e.button.button == SDL_BUTTON_LEFT && !mouse_down_) {
            mouse_down_ = true;
            input.touch_began(kMouseTouch, design(float(e.button.x), float(e.button.y)));
        }
        break;
    case SDL_MOUSEMOTION:
        // Without the button down the mouse is merely hovering, which is no touch.
        if (e.motion.which != SDL_TOUCH_MOUSEID && mouse_down_)
            input.touch_moved(kMouseTouch, design(float(e.motion.x), float(e.motion.y)));
        break;
    case SDL_MOUSEBUTTONUP:
        if (e.button.which != SDL_TOUCH_MOUSEID && e.button.button == SDL_BUTTON_LEFT && mouse_down_) {
            mouse_down_ = false;
            input.touch_ended(kMouseTouch, design(float(e.button.x), float(e.button.y)));
        }
        break;
    case SDL_FINGERDOWN:
    case SDL_FINGERMOTION:
    case SDL_FINGERUP: {
        if (e.tfinger.touchId == SDL_MOUSE_TOUCHID) break;
        const int touch = finger_touch(e.tfinger.fingerId, e.type == SDL_FINGERDOWN);
        if (!touch) break;
        const engine::Vec2 at = finger_design(e.tfinger.x, e.tfinger.y);
        if (e.type == SDL_FINGERDOWN) input.touch_began(touch, at);
        else if (e.type == SDL_FINGERMOTION) input.touch_moved(touch, at);
        else {
            // The finger leaves the list after the game has heard the end, so its number stays
            // taken during that call.
            input.touch_ended(touch, at);
            fingers_.erase(std::remove_if(fingers_.begin(), fingers_.end(),
                                          [&](const Finger& f) { return f.id == e.tfinger.fingerId; }),
                           fingers_.end());
        }
        break;
    }
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
        const SDL_Keycode k = e.key.keysym.sym;
        const bool back = k == SDLK_ESCAPE || k == SDLK_BACKSPACE || k == SDLK_AC_BACK;
        // A held key sends repeated presses; only the first counts, so holding it does not go back
        // several times.
        if (!back || e.key.repeat) break;
        if (e.type == SDL_KEYDOWN) input.key_pressed(engine::Key::Back);
        else input.key_released(engine::Key::Back);
        break;
    }
    case SDL_WINDOWEVENT:
        // An uncovered window needs the frame drawn again, while only a changed size alters the
        // view.
        if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED || e.window.event == SDL_WINDOWEVENT_EXPOSED) redraw_ = true;
        if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) take_window_size();
        if (e.window.event == SDL_WINDOWEVENT_MINIMIZED) to_background();
        else if (e.window.event == SDL_WINDOWEVENT_RESTORED || e.window.event == SDL_WINDOWEVENT_SHOWN) to_foreground();
        break;
    // The phone's lifecycle: the app is leaving the screen, or is back on it.
    case SDL_APP_WILLENTERBACKGROUND: to_background(); break;
    case SDL_APP_DIDENTERFOREGROUND: to_foreground(); break;
    // The system is short of memory: the pictures no screen shows go.
    case SDL_APP_LOWMEMORY: engine::TextureCache::get().release_unused(); break;
    case SDL_RENDER_TARGETS_RESET:
        redraw_ = true;
        // False: only what was drawn into render targets is lost, ordinary textures survive.
        if (canvas_) canvas_->renderer_reset(false);
        break;
    case SDL_RENDER_DEVICE_RESET:
        redraw_ = true;
        // True: the device itself was reset, so all its textures have to be made again.
        if (canvas_) canvas_->renderer_reset(true);
        break;
    default: break;
    }
}
