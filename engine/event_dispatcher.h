#pragma once
// One dispatcher of touches and keys for the whole app. Listeners are bound to nodes and asked in
// scene-graph order: the node drawn on top first. While the dispatcher is disabled no touch and no
// key reaches any listener, not even the end of a touch under way; a listener that asks for it
// (on_lost) is told, once input is back, of the touches it held whose end came meanwhile.
#include <algorithm>
#include <functional>
#include <memory>
#include <set>
#include <vector>

#include "engine/geometry.h"

namespace engine {

class Node;

struct Touch {
    int id = 0;
    Vec2 location;        // design points, origin bottom left
    Vec2 start_location;
    Vec2 previous_location;
};

enum class Key { Back, Other };

class TouchListener {
public:
    std::function<bool(Touch&)> on_began;  // claim the touch by returning true
    std::function<void(Touch&)> on_moved;
    std::function<void(Touch&)> on_ended;
    std::function<void(Touch&)> on_cancelled;
    // A touch it held ended while input was off: called when input is back, where the touch ended.
    std::function<void(Touch&)> on_lost;
    bool swallow = false;  // a claimed touch goes to no listener below
    bool enabled = true;
    Node* node() const { return node_; }

private:
    friend class EventDispatcher;
    Node* node_ = nullptr;
    bool removed_ = false;
    std::set<int> claimed_;
    std::vector<Touch> lost_;  // held touches that ended while input was off
};

class KeyListener {
public:
    std::function<void(Key)> on_pressed;
    std::function<void(Key)> on_released;
    Node* node() const { return node_; }

private:
    friend class EventDispatcher;
    Node* node_ = nullptr;
    bool removed_ = false;
};

class EventDispatcher {
public:
    std::shared_ptr<TouchListener> add_touch_listener(Node* node, std::shared_ptr<TouchListener> l);
    std::shared_ptr<KeyListener> add_key_listener(Node* node, std::shared_ptr<KeyListener> l);
    void remove_listener(const std::shared_ptr<TouchListener>& l);
    void remove_listener(const std::shared_ptr<KeyListener>& l);
    void remove_listeners_of(Node* node);

    // Turning input on tells the listeners on stage of the touches they lost meanwhile.
    void set_enabled(bool on);
    bool is_enabled() const { return enabled_; }

    // Touches that begin before `time` (the director's game time) are dropped whole: no listener
    // hears their beginning, moves or end. Touches already under way and keys go on as before. It
    // ends the gesture that just closed something, so that its next tap does not land beneath it.
    void hold_new_touches_until(double time) { hold_until_ = std::max(hold_until_, time); }
    bool holds_new_touches() const;

    // From the front-end, in design points.
    void touch_began(int id, Vec2 p);
    void touch_moved(int id, Vec2 p);
    void touch_ended(int id, Vec2 p);
    void touch_cancelled(int id, Vec2 p);
    void key_pressed(Key k);
    void key_released(Key k);

    void clear();

private:
    std::vector<std::shared_ptr<TouchListener>> ordered_touch_listeners() const;
    // What became of a touch after it began.
    enum class Phase { Moved, Ended, Cancelled };
    void deliver(int id, Vec2 p, Phase phase);
    void deliver_lost();

    bool enabled_ = true;
    double hold_until_ = 0;
    std::vector<std::shared_ptr<TouchListener>> touch_;
    std::vector<std::shared_ptr<KeyListener>> keys_;
    struct Track { Vec2 start, last; };
    std::vector<std::pair<int, Track>> tracks_;
};

}  // namespace engine
