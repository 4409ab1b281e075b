#pragma once
// The director runs one scene at a time and drives the frame loop: scene replacement, scheduled
// calls, actions. It never reads the wall clock: the front-end hands it each frame's step.
#include <cstdint>
#include <memory>
#include <string>

#include "engine/action_manager.h"
#include "engine/audio.h"
#include "engine/event_dispatcher.h"
#include "engine/geometry.h"
#include "engine/scheduler.h"
#include "engine/stand_in.h"
#include "engine/view.h"

namespace engine {

class Canvas;
class Scene;

class Director {
public:
    static Director& get();

    // --- view ---------------------------------------------------------------------------------
    View* view() const { return view_.get(); }
    void set_view(std::unique_ptr<View> v);
    // The design size (768 by 1024 once the game has set it), whatever the real window.
    Size win_size() const;
    void set_display_stats(bool on) { display_stats_ = on; }
    void set_animation_interval(double seconds) { interval_ = seconds; }
    double animation_interval() const { return interval_; }

    // --- scenes -------------------------------------------------------------------------------
    void run_with_scene(Scene* scene);
    // Takes effect at the start of the next frame; the old scene then leaves the stage with
    // everything scheduled, running or listening on it.
    void replace_scene(Scene* scene);
    Scene* running_scene() const { return running_; }

    // --- frame loop ---------------------------------------------------------------------------
    // One frame of `dt` seconds. Does nothing while the loop is stopped.
    void step(double dt);
    // Fixed steps of the animation interval (tests, headless runs).
    void step_frames(int n);
    void run_for(double seconds);
    void stop_animation() { animating_ = false; }
    void start_animation() { animating_ = true; }
    bool is_animating() const { return animating_; }
    uint64_t frame_count() const { return frames_; }
    double time() const { return static_cast<double>(time_ns_) / 1e9; }

    // --- services -----------------------------------------------------------------------------
    Scheduler& scheduler() { return scheduler_; }
    // Calls that run at the end of a step, once its timers and actions have run: what they see is
    // what the frame drawn after the step shows.
    Scheduler& end_of_step() { return end_of_step_; }
    // True while a step runs its timers and actions (what is drawn may still change in this step).
    bool before_end_of_step() const { return stepping_ && !ending_step_; }
    ActionManager& actions() { return actions_; }
    EventDispatcher& dispatcher() { return dispatcher_; }
    Audio& audio();
    void set_audio(std::unique_ptr<Audio> a) { audio_ = std::move(a); }

    // --- drawing ------------------------------------------------------------------------------
    void draw(Canvas& canvas);
    // True while draw() draws the stage (not while a render target draws a picture).
    bool drawing_stage() const { return drawing_stage_; }
    // How many times the stage has been drawn (what a frame's drawing budgets count by).
    uint64_t draw_count() const { return draws_; }
    // The canvas the front-end draws frames on (null headless until a picture is asked for);
    // render targets draw with it.
    void set_canvas(Canvas* c) { canvas_ = c; }
    Canvas* canvas() const { return canvas_; }
    // The offscreen picture the canvas keeps ready (Canvas::prepare_offscreen) is no longer
    // wanted: it goes as the next frame is drawn, on the canvas that draws it (the one set here
    // may be gone by then, at shutdown); wanted again before that frame, it stays.
    void forget_offscreen(bool forget) { forget_offscreen_ = forget; }
    // The picture a capture at the end of this step offers to stand in for the look in the frame
    // drawn next (engine/stand_in.h); dropped when the next step begins.
    StandIn& stand_in() { return stand_in_; }

    // Leaves the stage empty and every service cleared (tests, shutdown).
    void reset();

private:
    Director();
    void apply_pending_scene();

    std::unique_ptr<View> view_;
    bool display_stats_ = false;
    double interval_ = 1.0 / 60.0;
    Scene* running_ = nullptr;
    Scene* next_ = nullptr;
    bool animating_ = true;
    uint64_t frames_ = 0;
    uint64_t draws_ = 0;
    int64_t time_ns_ = 0;
    bool stepping_ = false;
    bool ending_step_ = false;
    bool drawing_stage_ = false;
    bool forget_offscreen_ = false;
    Scheduler scheduler_;
    Scheduler end_of_step_;
    ActionManager actions_;
    EventDispatcher dispatcher_;
    std::unique_ptr<Audio> audio_;
    Canvas* canvas_ = nullptr;
    StandIn stand_in_;
};

}  // namespace engine
