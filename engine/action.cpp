/*
 * Turns frame time into changes on a Node. TimedAction::step adds up seconds, converts them to a
 * progress t and hands it to update, which the leaf classes override to write position, scale,
 * rotation, opacity, visibility or image. Ease bends t on its way to an inner action, while
 * Sequence and RepeatForever override step and hand their children slices of dt. start has to run
 * before step, because it stores the target and resets the clock.
 */
#include "engine/action.h"

#include <cmath>

#include "engine/image_node.h"
#include "engine/node.h"

namespace engine {

namespace {
// Slack in seconds for rounding in summed frame times: ten steps of 0.1 add up to
// 0.9999999999999999, which must still count as 1.0.
constexpr double kTimeEpsilon = 1e-7;

float lerp(float a, float b, float t) { return a + (b - a) * t; }
}  // namespace

void TimedAction::start(Node* target) {
    Action::start(target);
    elapsed_ = 0;
    done_ = false;
}

void TimedAction::step(double dt) {
    if (done_) return;
    elapsed_ += dt;
    float t = 1.0f;
    // A zero duration passes here on the first step, even with dt 0, so the division below never
    // sees a zero divisor.
    if (elapsed_ + kTimeEpsilon >= duration_) {
        done_ = true;
    } else {
        t = static_cast<float>(elapsed_ / duration_);
    }
    update(t);
}

namespace act {

float back_out(float t) {
    const float s = kBackOvershoot;
    if (t >= 1.0f) return 1.0f;
    t -= 1.0f;
    return t * t * ((s + 1) * t + s) + 1.0f;
}

// Two mirrored halves that meet at 0.5. The first dips below 0 (t = 0.25 gives about -0.1) and the
// second rises above 1 (t = 0.75 gives about 1.1).
float back_in_out(float t) {
    const float s = kBackOvershoot * 1.525f;
    if (t >= 1.0f) return 1.0f;
    t *= 2.0f;
    if (t < 1.0f) return (t * t * ((s + 1) * t - s)) / 2.0f;
    t -= 2.0f;
    return (t * t * ((s + 1) * t + s)) / 2.0f + 1.0f;
}

namespace {

class MoveTo : public TimedAction {
public:
    MoveTo(double d, Vec2 to) : TimedAction(d), to_(to) {}
    void start(Node* t) override { TimedAction::start(t); from_ = t->position(); }
    void update(float t) override {
        target_->set_position(t >= 1.0f ? to_ : Vec2{lerp(from_.x, to_.x, t), lerp(from_.y, to_.y, t)});
    }
private:
    Vec2 to_, from_;
};

// Tracks where it last put the node, so that other moves running at the same time add up.
class MoveBy : public TimedAction {
public:
    MoveBy(double d, Vec2 by) : TimedAction(d), by_(by) {}
    void start(Node* t) override {
        TimedAction::start(t);
        start_ = last_ = t->position();
    }
    void update(float t) override {
        const Vec2 cur = target_->position();
        // Whatever else moved the node since the last update shifts the base. With by_ 100 and
        // last_ at 50, a node found at 60 moves start_ from 0 to 10, so t = 0.6 puts it at 70.
        start_ = start_ + (cur - last_);
        const Vec2 next = start_ + by_ * t;
        target_->set_position(next);
        last_ = next;
    }
private:
    Vec2 by_, start_, last_;
};

class ScaleTo : public TimedAction {
public:
    ScaleTo(double d, float sx, float sy) : TimedAction(d), tx_(sx), ty_(sy) {}
    void start(Node* t) override {
        TimedAction::start(t);
        fx_ = t->scale_x();
        fy_ = t->scale_y();
    }
    void update(float t) override {
        if (t >= 1.0f) target_->set_scale(tx_, ty_);
        else target_->set_scale(lerp(fx_, tx_, t), lerp(fy_, ty_, t));
    }
private:
    float tx_, ty_, fx_ = 1, fy_ = 1;
};

class RotateTo : public TimedAction {
public:
    RotateTo(double d, float deg) : TimedAction(d), to_(deg) {}
    void start(Node* t) override {
        TimedAction::start(t);
        from_ = t->rotation();
        // Turn the short way round.
        float diff = std::fmod(to_ - from_, 360.0f);
        // fmod keeps the sign and leaves a value between -360 and 360, so one correction is
        // enough. From 350 to 10 gives -340, then 20, and the turn ends at 370 rather than 10.
        if (diff > 180.0f) diff -= 360.0f;
        if (diff < -180.0f) diff += 360.0f;
        diff_ = diff;
    }
    void update(float t) override { target_->set_rotation(t >= 1.0f ? from_ + diff_ : from_ + diff_ * t); }
private:
    float to_, from_ = 0, diff_ = 0;
};

class RotateBy : public TimedAction {
public:
    RotateBy(double d, float deg) : TimedAction(d), by_(deg) {}
    void start(Node* t) override { TimedAction::start(t); from_ = t->rotation(); }
    void update(float t) override { target_->set_rotation(from_ + by_ * t); }
private:
    float by_, from_ = 0;
};

class FadeTo : public TimedAction {
public:
    FadeTo(double d, uint8_t to) : TimedAction(d), to_(to) {}
    void start(Node* t) override { TimedAction::start(t); from_ = t->opacity(); }
    void update(float t) override {
        if (t >= 1.0f) {
            target_->set_opacity(to_);
            return;
        }
        // An eased t can be below 0, so the value is clamped before the cast: fading 0 to 255 at t
        // = -0.1 gives -25.5, which becomes 0.
        const float v = lerp(static_cast<float>(from_), static_cast<float>(to_), t);
        target_->set_opacity(static_cast<uint8_t>(std::lround(std::fmin(255.0f, std::fmax(0.0f, v)))));
    }
private:
    uint8_t to_, from_ = 255;
};

class Delay : public TimedAction {
public:
    using TimedAction::TimedAction;
    void update(float) override {}
};

class Instant : public TimedAction {
public:
    explicit Instant(std::function<void(Node*)> fn) : TimedAction(0), fn_(std::move(fn)) {}
    void update(float t) override {
        if (t >= 1.0f && fn_) fn_(target_);
    }
private:
    std::function<void(Node*)> fn_;
};

class Animate : public TimedAction {
public:
    // The base is initialised before frames_, so frames.size() is read while the argument still
    // holds the list.
    Animate(std::vector<std::string> frames, double delay)
        : TimedAction(delay * static_cast<double>(frames.size())), frames_(std::move(frames)) {}
    void start(Node* t) override { TimedAction::start(t); shown_ = -1; }
    void update(float t) override {
        if (frames_.empty()) return;
        const int n = static_cast<int>(frames_.size());
        // With 4 frames, t = 0.5 picks index 2, and t = 1 gives 4, which the next line pulls back
        // to 3.
        int i = static_cast<int>(t * static_cast<float>(n));
        if (i >= n) i = n - 1;
        if (i < 0) i = 0;
        if (i == shown_) return;
        shown_ = i;
        if (auto* img = dynamic_cast<ImageNode*>(target_)) img->set_image(frames_[static_cast<size_t>(i)]);
    }
private:
    std::vector<std::string> frames_;
    int shown_ = -1;
};

class Ease : public TimedAction {
public:
    Ease(std::unique_ptr<TimedAction> inner, float (*curve)(float))
        : TimedAction(inner->duration()), inner_(std::move(inner)), curve_(curve) {
        // Lets cancelled() inside the inner action see a stop that was marked on this wrapper.
        inner_->set_parent(this);
    }
    void start(Node* t) override { TimedAction::start(t); inner_->start(t); }
    void update(float t) override { inner_->update(curve_(t)); }
private:
    std::unique_ptr<TimedAction> inner_;
    float (*curve_)(float);
};

class Sequence : public TimedAction {
public:
    explicit Sequence(std::vector<std::unique_ptr<TimedAction>> steps)
        : TimedAction(total(steps)), steps_(std::move(steps)) {
        for (auto& a : steps_) a->set_parent(this);
    }
    void start(Node* t) override {
        TimedAction::start(t);
        index_ = 0;
        started_ = false;
    }
    void step(double dt) override {
        if (done_) return;
        double left = dt;
        while (index_ < steps_.size()) {
            TimedAction* a = steps_[index_].get();
            // A step starts only when its turn comes, so it reads the position or rotation that
            // the steps before it left.
            if (!started_) {
                a->start(target_);
                started_ = true;
            }
            const double need = a->duration() - a->elapsed();
            // Time left over goes to the next step within the same frame: with steps of 0.3 s and
            // 0.5 s, a dt of 0.4 finishes the first and gives the second 0.1. A zero-length step
            // needs nothing and runs at once.
            if (left + kTimeEpsilon >= need) {
                const double used = need > 0 ? need : 0;
                a->step(used);
                // A call-back in the step may have removed this action from its node. Going on
                // would start further steps after the stop.
                if (cancelled()) return;
                left -= used;
                elapsed_ += used;
                ++index_;
                started_ = false;
            } else {
                a->step(left);
                elapsed_ += left;
                left = 0;
                break;
            }
        }
        // Also ends an empty sequence on its first step.
        if (index_ >= steps_.size()) done_ = true;
    }
    void update(float) override {}
private:
    static double total(const std::vector<std::unique_ptr<TimedAction>>& s) {
        double d = 0;
        for (const auto& a : s) d += a->duration();
        return d;
    }
    std::vector<std::unique_ptr<TimedAction>> steps_;
    size_t index_ = 0;
    bool started_ = false;
};

class RepeatForever : public Action {
public:
    explicit RepeatForever(std::unique_ptr<TimedAction> inner) : inner_(std::move(inner)) {
        inner_->set_parent(this);
    }
    void start(Node* t) override {
        Action::start(t);
        inner_->start(t);
    }
    void step(double dt) override {
        if (inner_->duration() <= 0) {  // nothing to share time with: once a frame
            inner_->step(0);
            inner_->start(target_);
            return;
        }
        double left = dt;
        // Bounds the repeats in one call. An inner action of 0.001 s given a dt of 2 stops after
        // 1000 rounds, about 1 s, and the rest of the time is dropped.
        for (int guard = 0; guard < 1000; ++guard) {
            const double need = inner_->duration() - inner_->elapsed();
            if (left + kTimeEpsilon >= need) {
                inner_->step(need > 0 ? need : 0);
                if (cancelled()) return;
                left -= need > 0 ? need : 0;
                // Restarts at once and carries the remainder, so the rounds do not drift: 0.5 s
                // with a dt of 0.6 begins the next round 0.1 in.
                inner_->start(target_);
                if (left <= kTimeEpsilon) break;
            } else {
                inner_->step(left);
                break;
            }
        }
    }
    bool is_done() const override { return false; }
private:
    std::unique_ptr<TimedAction> inner_;
};

// Passes ownership on when the action has a duration. release comes after the cast has succeeded,
// so otherwise a still owns the object and destroys it on return. A null pointer also ends up as
// the zero-length Delay.
std::unique_ptr<TimedAction> as_timed(ActionPtr a) {
    if (auto* t = dynamic_cast<TimedAction*>(a.get())) {
        a.release();
        return std::unique_ptr<TimedAction>(t);
    }
    return std::make_unique<Delay>(0);  // a forever action cannot be a step of a sequence
}

}  // namespace

ActionPtr move_to(double d, Vec2 to) { return std::make_unique<MoveTo>(d, to); }
ActionPtr move_by(double d, Vec2 by) { return std::make_unique<MoveBy>(d, by); }
ActionPtr scale_to(double d, float s) { return std::make_unique<ScaleTo>(d, s, s); }
ActionPtr scale_to(double d, float sx, float sy) { return std::make_unique<ScaleTo>(d, sx, sy); }
ActionPtr rotate_to(double d, float deg) { return std::make_unique<RotateTo>(d, deg); }
ActionPtr rotate_by(double d, float deg) { return std::make_unique<RotateBy>(d, deg); }
ActionPtr fade_to(double d, uint8_t o) { return std::make_unique<FadeTo>(d, o); }
ActionPtr fade_out(double d) { return std::make_unique<FadeTo>(d, 0); }
ActionPtr delay(double d) { return std::make_unique<Delay>(d); }
ActionPtr show() { return std::make_unique<Instant>([](Node* n) { n->set_visible(true); }); }
ActionPtr hide() { return std::make_unique<Instant>([](Node* n) { n->set_visible(false); }); }
ActionPtr call(std::function<void()> fn) {
    return std::make_unique<Instant>([fn = std::move(fn)](Node*) { fn(); });
}
// d is the time per frame, not the total: 8 frames at 0.1 run for 0.8 s.
ActionPtr animate(std::vector<std::string> frames, double d) { return std::make_unique<Animate>(std::move(frames), d); }
ActionPtr ease_back_out(ActionPtr inner) { return std::make_unique<Ease>(as_timed(std::move(inner)), &back_out); }
ActionPtr ease_back_in_out(ActionPtr inner) { return std::make_unique<Ease>(as_timed(std::move(inner)), &back_in_out); }
ActionPtr repeat_forever(ActionPtr inner) { return std::make_unique<RepeatForever>(as_timed(std::move(inner))); }
ActionPtr sequence(std::vector<ActionPtr> steps) {
    std::vector<std::unique_ptr<TimedAction>> v;
    v.reserve(steps.size());
    for (auto& s : steps) v.push_back(as_timed(std::move(s)));
    return std::make_unique<Sequence>(std::move(v));
}

}  // namespace act
}  // namespace engine
