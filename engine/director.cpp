/*
 * Keeps one running scene and at most one waiting to replace it, and advances the game by steps
 * whose length the caller supplies. A step swaps in the waiting scene, runs timers, actions and
 * end-of-step calls in that order, and drains the autorelease pool last. Both scene pointers own a
 * reference, so whatever clears one must release it or pass it on.
 */
#include "engine/director.h"

#include "engine/canvas.h"
#include "engine/layer.h"
#include "engine/ref.h"
#include "engine/texture.h"

namespace engine {

Director& Director::get() {
    static Director* d = new Director();  // lives as long as the process; nodes refer to it
    return *d;
}

Director::Director() = default;

void Director::set_view(std::unique_ptr<View> v) { view_ = std::move(v); }

Size Director::win_size() const { return view_ ? view_->design_size() : Size{}; }

Audio& Director::audio() {
    if (!audio_) audio_ = std::make_unique<RecordingAudio>();
    return *audio_;
}

void Director::run_with_scene(Scene* scene) {
    if (!scene) return;
    if (running_) {
        replace_scene(scene);
        return;
    }
    scene->retain();
    running_ = scene;
    const auto& children = running_->children();
    TextureCache::get().screen_changed(children.empty() ? "" : children.front()->type_name());
    running_->on_enter();
}

void Director::replace_scene(Scene* scene) {
    TextureCache::get().scene_built();  // what loads until the change is the running screen's
    if (!scene) return;
    // Retained before the waiting scene is released, so passing the scene that already waits does
    // not free it. A second call before the next step overrides the first.
    scene->retain();
    if (next_) next_->release();
    next_ = scene;
}

void Director::apply_pending_scene() {
    if (!next_) return;
    Scene* old = running_;
    running_ = next_;
    // The reference moves to running_ without another retain. Clearing next_ before the callbacks
    // lets a replace_scene made inside on_exit or on_enter wait for the following step.
    next_ = nullptr;
    if (old) {
        old->on_exit();
        old->cleanup();
        old->release();
    }
    // The screen is the scene's first child; pictures that no screen holds go now.
    const auto& children = running_->children();
    TextureCache::get().screen_changed(children.empty() ? "" : children.front()->type_name());
    running_->on_enter();
}

void Director::step(double dt) {
    if (!animating_) return;
    // The clock, timers and actions all advance by this same whole number of nanoseconds, so they
    // do not drift apart.
    const int64_t dt_ns = Scheduler::to_ns(dt);
    ++frames_;
    time_ns_ += dt_ns;
    stand_in_.drop();  // the last frame's picture shows the last frame
    stepping_ = true;
    apply_pending_scene();
    scheduler_.update(dt_ns);
    actions_.update(static_cast<double>(dt_ns) / 1e9);
    ending_step_ = true;
    end_of_step_.update(dt_ns);
    ending_step_ = stepping_ = false;
    autorelease_pool::drain();
}

void Director::step_frames(int n) {
    for (int i = 0; i < n; ++i) step(interval_);
}

void Director::run_for(double seconds) {
    // Adding 0.5 rounds to the nearest step: 0.99 s at 1/60 is 59.4 intervals, which runs 59
    // steps.
    const int n = static_cast<int>(seconds / interval_ + 0.5);
    step_frames(n);
}

void Director::draw(Canvas& canvas) {
    ++draws_;
    if (forget_offscreen_) canvas.forget_offscreen();
    forget_offscreen_ = false;
    drawing_stage_ = true;
    if (running_ && stand_in_.any()) stand_in_.draw_stage(running_, canvas);
    else if (running_) running_->visit(canvas, Affine::identity());
    drawing_stage_ = false;
}

void Director::reset() {
    if (next_) {
        next_->release();
        next_ = nullptr;
    }
    if (running_) {
        // The scene leaves before the services are cleared, so its on_exit and cleanup still find
        // them as they were.
        running_->on_exit();
        running_->cleanup();
        running_->release();
        running_ = nullptr;
    }
    stand_in_.drop();
    autorelease_pool::drain();
    scheduler_.clear();
    end_of_step_.clear();
    actions_.clear();
    dispatcher_.clear();
    audio_.reset();
    animating_ = true;
    // draws_ is not set back, so draw_count keeps rising across resets.
    frames_ = 0;
    time_ns_ = 0;
    interval_ = 1.0 / 60.0;
    display_stats_ = false;
    view_.reset();
    canvas_ = nullptr;
}

}  // namespace engine
