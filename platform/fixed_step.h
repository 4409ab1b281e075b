#pragma once
// The game's clock on a real-time front end (the desktop window, the browser page): real time is
// owed to the game and paid in the same fixed frames of 1/60 s that the headless runner and the
// tests step, so every front end plays the same frames. After a stall (a dragged window, a tab in
// the background) at most `max_catch_up` frames are stepped at once and the rest of the owed time
// is dropped, so the game never races through seconds the player did not see.
#include <algorithm>

class FixedStep {
public:
    explicit FixedStep(double interval = 1.0 / 60.0, int max_catch_up = 15) : interval_(interval), max_(max_catch_up) {}

    // The first frame is due at once; then one every interval.
    // Owes `real_seconds` more to the game; returns how many frames to step now.
    int advance(double real_seconds) {
        owed_ += std::max(real_seconds, 0.0);
        // A frame owed to within a rounding error is due: a display at exactly the game's rate
        // steps one frame every turn.
        int n = static_cast<int>(owed_ / interval_ + 1e-6);
        owed_ = std::max(0.0, owed_ - n * interval_);
        if (n > max_) {
            n = max_;
            owed_ = 0;
        }
        return n;
    }
    // Real time until the next frame is due.
    double until_next() const { return interval_ - owed_; }
    double interval() const { return interval_; }

private:
    double interval_;
    int max_;
    double owed_ = interval_;
};
