#pragma once
// Timed actions: moves, scales, turns, fades, delays, call-backs, sequences, repetition, frame
// animation and back easing. Every action ends exactly on its final value; a 0 s action takes
// effect on the next frame.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/geometry.h"

namespace engine {

class Node;
class Action;
using ActionPtr = std::unique_ptr<Action>;

class Action {
public:
    virtual ~Action() = default;
    virtual void start(Node* target) { target_ = target; }
    // Advances by dt seconds.
    virtual void step(double dt) = 0;
    virtual bool is_done() const = 0;
    Node* target() const { return target_; }
    int tag = -1;

    // Set when the action is taken off its node (its node stopped it, or it ended).
    void mark_stopped() { stopped_ = true; }
    // This action or an action that contains it has been stopped: stop stepping at once.
    bool cancelled() const {
        for (const Action* a = this; a; a = a->parent_)
            if (a->stopped_) return true;
        return false;
    }
    void set_parent(Action* p) { parent_ = p; }

protected:
    Node* target_ = nullptr;

private:
    Action* parent_ = nullptr;
    bool stopped_ = false;
};

// An action with a duration; subclasses implement update(t) for t from 0 to 1 (an eased t may
// leave that range on the way).
class TimedAction : public Action {
public:
    explicit TimedAction(double duration) : duration_(duration < 0 ? 0 : duration) {}
    void start(Node* target) override;
    void step(double dt) override;
    bool is_done() const override { return done_; }
    double duration() const { return duration_; }
    double elapsed() const { return elapsed_; }
    virtual void update(float t) = 0;

protected:
    double duration_;
    double elapsed_ = 0;
    bool done_ = false;
};

namespace act {

ActionPtr move_to(double d, Vec2 to);
// Adds its displacement to whatever else moves the node at the same time.
ActionPtr move_by(double d, Vec2 by);
ActionPtr scale_to(double d, float s);
ActionPtr scale_to(double d, float sx, float sy);
ActionPtr rotate_to(double d, float degrees);
ActionPtr rotate_by(double d, float degrees);
ActionPtr fade_to(double d, uint8_t opacity);
ActionPtr fade_out(double d);
ActionPtr delay(double d);
ActionPtr show();
ActionPtr hide();
ActionPtr call(std::function<void()> fn);
// A list of image files shown one after another, `delay` seconds each.
ActionPtr animate(std::vector<std::string> frames, double delay);
ActionPtr ease_back_out(ActionPtr inner);
ActionPtr ease_back_in_out(ActionPtr inner);
ActionPtr repeat_forever(ActionPtr inner);
ActionPtr sequence(std::vector<ActionPtr> steps);

template <class... A>
ActionPtr seq(A&&... steps) {
    std::vector<ActionPtr> v;
    (v.push_back(std::forward<A>(steps)), ...);
    return sequence(std::move(v));
}

// Back easing with the usual overshoot.
constexpr float kBackOvershoot = 1.70158f;
float back_out(float t);
float back_in_out(float t);

}  // namespace act
}  // namespace engine
