#pragma once
// Turns the browser's frames (of whatever length) into the game's fixed steps of 1/60 s, so that the
// game plays the same at 60, 90 or 144 frames a second, and after a stall does not fast-forward.
#include <algorithm>

class FrameClock {
public:
    explicit FrameClock(double step = 1.0 / 60.0, int max_steps = 4) : step_(step), max_steps_(max_steps) {}

    // The time of this frame (seconds, any origin); returns how many fixed steps to run now.
    int advance(double now) {
        if (!started_) {
            started_ = true;
            last_ = now;
            return 1;  // the first frame draws the game's first step at once
        }
        backlog_ += std::max(0.0, now - last_);
        last_ = now;
        int steps = static_cast<int>(backlog_ / step_ + 1e-6);
        if (steps > max_steps_) {
            steps = max_steps_;
            backlog_ = 0;  // a stall (a hidden tab, a slow frame): drop the rest
        } else {
            backlog_ = std::max(0.0, backlog_ - steps * step_);
        }
        return steps;
    }
    // After the page was hidden: the time away is not played.
    void restart() { started_ = false; backlog_ = 0; }
    double step() const { return step_; }

private:
    double step_;
    int max_steps_;
    bool started_ = false;
    double last_ = 0, backlog_ = 0;
};
