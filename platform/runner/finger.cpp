/*
 * Turns gestures into touch and key events on the director's dispatcher, with frames run in
 * between. Touch, slide and lift send one event each; down, move and up add a frame, and the
 * longer gestures are built from these. The last point is kept in at_, where a plain lift, a
 * cancel and the next glide take it up.
 */
#include "platform/runner/finger.h"

#include <cmath>

#include "engine/director.h"
#include "engine/node.h"

using engine::Director;
using engine::Vec2;

namespace {

engine::EventDispatcher& input() { return Director::get().dispatcher(); }

}  // namespace

Finger::Finger(int id, FrameClock clock) : id_(id), clock_(std::move(clock)) {}

void Finger::frame() {
    if (clock_.step) clock_.step();
    else Director::get().step_frames(1);
}

void Finger::frames(int n) {
    for (int i = 0; i < n && (!clock_.go_on || clock_.go_on()); ++i) frame();
}

// Rounds to the nearest frame: 0.02 s is 1.2 frames and gives 1, 0.005 s gives 0.
int Finger::frames_for(double seconds) { return static_cast<int>(std::lround(seconds * 60.0)); }

void Finger::wait(double seconds) { frames(frames_for(seconds)); }

void Finger::touch(Vec2 p) {
    at_ = p;
    down_ = true;
    input().touch_began(id_, p);
}
void Finger::slide(Vec2 p) {
    at_ = p;
    input().touch_moved(id_, p);
}
void Finger::lift() {
    down_ = false;
    input().touch_ended(id_, at_);
}
void Finger::lift_at(Vec2 p) {
    at_ = p;
    lift();
}
void Finger::cancel() {
    down_ = false;
    input().touch_cancelled(id_, at_);
}

void Finger::down(Vec2 p) {
    touch(p);
    frame();
}
void Finger::move(Vec2 p) {
    slide(p);
    frame();
}
void Finger::up() {
    lift();
    frame();
}

void Finger::up_at(Vec2 p) {
    lift_at(p);
    frame();
}

void Finger::tap(Vec2 p, int hold) {
    touch(p);
    // If go_on ends the hold early, the lift below still follows, so the finger is not left down.
    frames(hold);
    up();
}

void Finger::glide(Vec2 to, int n) {
    // Copied first, because each move overwrites at_; four moves from x 0 to 100 land on 25, 50,
    // 75 and 100.
    const Vec2 from = at_;
    for (int i = 1; i <= n; ++i) move(from + (to - from) * (static_cast<float>(i) / static_cast<float>(n)));
}

void Finger::drag(Vec2 from, Vec2 to, int n) {
    down(from);
    glide(to, n);
    up_at(to);
}

void Finger::back(int hold) {
    input().key_pressed(engine::Key::Back);
    frames(hold);
    input().key_released(engine::Key::Back);
    frame();
}

engine::Rect Finger::seen_box(const engine::Node* n) {
    return n->node_to_world().apply(engine::Rect{{0, 0}, n->content_size()});
}

Vec2 Finger::seen_at(const engine::Node* n) {
    const engine::Rect b = seen_box(n);
    return {b.min_x() + b.size.width / 2, b.min_y() + b.size.height / 2};
}

Vec2 Finger::seen_position(const engine::Node* n) {
    // A position is in the parent's space, so the parent converts it.
    return n->parent() ? n->parent()->to_world_space(n->position()) : n->position();
}
