#pragma once
// A child's finger on the running game: taps, drags, glides and the back key, each followed by
// frames of 1/60 s, and where a node is seen on the screen. It is the one way the tests, the script
// runner, the tour, the monkey and the benchmarks touch the game. Points are design points on the
// screen (origin bottom left, y up), as the window delivers them.
#include <functional>

#include "engine/geometry.h"

namespace engine {
class Node;
}

// How a driver runs frames: `step` runs one frame (by default one 1/60 s step of the director);
// `go_on` (optional) is asked before each frame of a run of frames, so that a driver can stop
// early (the monkey, after a broken promise).
struct FrameClock {
    std::function<void()> step;
    std::function<bool()> go_on;
};

class Finger {
public:
    explicit Finger(int id = 1, FrameClock clock = {});

    // Frames of 1/60 s.
    void frames(int n);
    void frame();
    void wait(double seconds);
    static int frames_for(double seconds);

    // The touch alone, no frame.
    void touch(engine::Vec2 p);
    void slide(engine::Vec2 p);
    void lift();  // where the finger is
    void lift_at(engine::Vec2 p);
    void cancel();

    // Each followed by one frame.
    void down(engine::Vec2 p);
    void move(engine::Vec2 p);
    void up();
    void up_at(engine::Vec2 p);  // lifted at p, wherever its last move went
    // Down, `hold` frames, up, one frame (a quick finger is up within the frame it went down).
    void tap(engine::Vec2 p, int hold = 1);
    void tap_node(const engine::Node* n) { tap(seen_at(n)); }
    // From where the finger is to `to`, in `n` moves of one frame.
    void glide(engine::Vec2 to, int n);
    // Down at `from` and one frame; a move every frame along the line for `n` frames; up at `to`.
    void drag(engine::Vec2 from, engine::Vec2 to, int n);
    // The phone's back key: pressed, `hold` frames, released, one frame.
    void back(int hold = 0);

    const engine::Vec2& at() const { return at_; }
    int id() const { return id_; }
    // Between its touch and its lift (or cancel).
    bool is_down() const { return down_; }

    // Where the player sees a node: its content box on the screen, and the middle of it.
    static engine::Rect seen_box(const engine::Node* n);
    static engine::Vec2 seen_at(const engine::Node* n);
    // Where the player sees a node's own position point (its anchor) on the screen.
    static engine::Vec2 seen_position(const engine::Node* n);

private:
    int id_;
    FrameClock clock_;
    engine::Vec2 at_{0, 0};
    bool down_ = false;
};
