#pragma once
// Turns the browser's frames (of whatever length) into the game's fixed steps of 1/60 s, so that the
// game plays the same at 60, 90 or 144 frames a second, and after a stall does not fast-forward: the
// real-time front ends' one clock (platform/fixed_step.h), fed with the browser's frame times.
#include "platform/fixed_step.h"

class FrameClock {
public:
    explicit FrameClock(double step = 1.0 / 60.0, int max_steps = 4)
        : step_(step), max_steps_(max_steps), fixed_(step, max_steps) {}

    // The time of this frame (seconds, any origin); returns how many fixed steps to run now. The
    // first frame draws the game's first step at once.
    int advance(double now) {
        const double since_last = started_ ? now - last_ : 0.0;
        started_ = true;
        last_ = now;
        return fixed_.advance(since_last);
    }
    // After the page was hidden: the time away is not played.
    void restart() {
        started_ = false;
        fixed_ = FixedStep(step_, max_steps_);
    }
    double step() const { return step_; }

private:
    double step_;
    int max_steps_;
    FixedStep fixed_;
    bool started_ = false;
    double last_ = 0;
};
