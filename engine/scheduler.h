#pragma once
// Scheduled calls of nodes: one-shots after a delay and calls on every frame. Time is counted in
// whole nanoseconds, so the same frames give the same firings on every run.
#include <cstdint>
#include <functional>
#include <string>
#include <unordered_map>
#include <vector>

namespace engine {

class Node;

class Scheduler {
public:
    static int64_t to_ns(double seconds);

    // Leaves an already pending call of the same key unchanged.
    void schedule_once(Node* target, const std::string& key, std::function<void(float)> fn, float delay);
    void schedule_every_frame(Node* target, const std::string& key, std::function<void(float)> fn);
    void unschedule(Node* target, const std::string& key);
    void unschedule_all(Node* target);
    bool is_scheduled(Node* target, const std::string& key) const;
    void pause(Node* target);
    void resume(Node* target);
    int count() const;

    void update(int64_t dt_ns);
    void clear();

private:
    struct Timer {
        Node* target = nullptr;
        std::string key;
        std::function<void(float)> fn;
        int64_t remaining_ns = 0;
        bool every_frame = false;
        bool dead = false;
        bool fresh = true;  // added during this frame's update: waits for the next frame
    };
    Timer* find(Node* target, const std::string& key) const;
    void compact();

    std::vector<Timer*> timers_;
    std::unordered_map<Node*, std::vector<Timer*>> by_target_;
    std::unordered_map<Node*, bool> paused_;
    bool updating_ = false;
    bool needs_compact_ = false;
};

}  // namespace engine
