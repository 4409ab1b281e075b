/*
 * Runs nodes' delayed and per-frame calls from one list of heap-allocated timers, kept in the
 * order they were added. Each timer is also listed under its target, for lookup by key, but
 * timers_ is the list that owns it. Cancelling or firing only marks a timer dead, because update
 * may be walking the list. The dead ones are freed from both lists by compact, once no update is
 * running.
 */
#include "engine/scheduler.h"

#include <algorithm>
#include <cmath>

#include "engine/node.h"

namespace engine {

int64_t Scheduler::to_ns(double seconds) {
    // Written as a negated test so that NaN also becomes 0, along with negative delays.
    if (!(seconds > 0)) return 0;
    return static_cast<int64_t>(std::llround(seconds * 1e9));
}

Scheduler::Timer* Scheduler::find(Node* target, const std::string& key) const {
    auto it = by_target_.find(target);
    if (it == by_target_.end()) return nullptr;
    for (Timer* t : it->second)
        if (!t->dead && t->key == key) return t;
    return nullptr;
}

void Scheduler::schedule_once(Node* target, const std::string& key, std::function<void(float)> fn, float delay) {
    if (!target || find(target, key)) return;
    Timer* t = new Timer;
    t->target = target;
    t->key = key;
    t->fn = std::move(fn);
    t->remaining_ns = to_ns(delay);
    t->fresh = updating_;
    timers_.push_back(t);
    by_target_[target].push_back(t);
}

void Scheduler::schedule_every_frame(Node* target, const std::string& key, std::function<void(float)> fn) {
    if (!target || find(target, key)) return;
    Timer* t = new Timer;
    t->target = target;
    t->key = key;
    t->fn = std::move(fn);
    t->every_frame = true;
    t->fresh = updating_;
    timers_.push_back(t);
    by_target_[target].push_back(t);
}

void Scheduler::unschedule(Node* target, const std::string& key) {
    if (Timer* t = find(target, key)) {
        // From here find no longer sees the timer, so the same key can be scheduled again at once,
        // even before compact has run.
        t->dead = true;
        needs_compact_ = true;
        if (!updating_) compact();
    }
}

void Scheduler::unschedule_all(Node* target) {
    // A node that leaves the stage is paused; whether or not it has calls left, nothing of it is
    // kept, so that a long game's memory stays flat and a node made later at the same address
    // starts unpaused.
    paused_.erase(target);
    auto it = by_target_.find(target);
    if (it == by_target_.end()) return;
    for (Timer* t : it->second) t->dead = true;
    needs_compact_ = true;
    if (!updating_) compact();
}

bool Scheduler::is_scheduled(Node* target, const std::string& key) const { return find(target, key) != nullptr; }

// Pausing belongs to the node, not to its timers: calls scheduled while it is paused wait too.
void Scheduler::pause(Node* target) { paused_[target] = true; }
void Scheduler::resume(Node* target) { paused_.erase(target); }

int Scheduler::count() const {
    int n = 0;
    for (const Timer* t : timers_) n += t->dead ? 0 : 1;
    return n;
}

void Scheduler::update(int64_t dt_ns) {
    updating_ = true;
    const float dt = static_cast<float>(static_cast<double>(dt_ns) / 1e9);
    // Call-backs may append to timers_ and move its storage, so the loop goes by index and stops
    // at the old end.
    const size_t n = timers_.size();
    for (size_t i = 0; i < n; ++i) {
        Timer* t = timers_[i];
        if (t->dead) continue;
        if (t->fresh) {
            t->fresh = false;
            continue;
        }
        // Skipped before any time is taken off, so a paused one-shot keeps its remaining delay.
        if (!paused_.empty() && paused_.count(t->target)) continue;
        if (t->every_frame) {
            Node* target = t->target;
            // Keeps the target alive if the call-back drops the last other reference to it.
            target->retain();
            auto fn = t->fn;  // the call may unschedule itself
            fn(dt);
            target->release();
            continue;
        }
        // With 25 ms left and 10 ms frames this goes 15, 5, -5: it fires on the third frame, and
        // the overshoot is dropped.
        t->remaining_ns -= dt_ns;
        if (t->remaining_ns > 0) continue;
        t->dead = true;  // fired: a call-back may schedule the same key again
        needs_compact_ = true;
        Node* target = t->target;
        target->retain();
        auto fn = std::move(t->fn);
        fn(dt);
        target->release();
    }
    // Calls added during this update become due from the next frame on.
    for (size_t i = n; i < timers_.size(); ++i) timers_[i]->fresh = false;
    updating_ = false;
    if (needs_compact_) compact();
}

void Scheduler::compact() {
    needs_compact_ = false;
    size_t w = 0;
    for (Timer* t : timers_) {
        if (t->dead) {
            // The target may be destroyed by now: its pointer serves as a map key and is not
            // followed.
            auto it = by_target_.find(t->target);
            if (it != by_target_.end()) {
                auto& v = it->second;
                v.erase(std::remove(v.begin(), v.end(), t), v.end());
                if (v.empty()) by_target_.erase(it);
            }
            delete t;
            continue;
        }
        // Survivors slide down in order, so calls keep firing in the order they were scheduled.
        timers_[w++] = t;
    }
    timers_.resize(w);
}

void Scheduler::clear() {
    for (Timer* t : timers_) delete t;
    timers_.clear();
    by_target_.clear();
    paused_.clear();
}

}  // namespace engine
