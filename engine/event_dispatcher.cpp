/*
 * Delivers touches and keys to registered listeners. A new touch is offered from the topmost node
 * down; a listener that accepts it gets the id in claimed_, and later moves and the end follow
 * that set, not the draw order. tracks_ remembers where a touch started and was last seen.
 * Callbacks may change the listener lists, so the loops that call them run over copies and check
 * removed_ before each call.
 */
#include "engine/event_dispatcher.h"

#include <algorithm>
#include <unordered_map>

#include "engine/director.h"
#include "engine/layer.h"
#include "engine/node.h"

namespace engine {

std::shared_ptr<TouchListener> EventDispatcher::add_touch_listener(Node* node, std::shared_ptr<TouchListener> l) {
    l->node_ = node;
    // Cleared so that a listener removed earlier can be added again.
    l->removed_ = false;
    touch_.push_back(l);
    return l;
}

std::shared_ptr<KeyListener> EventDispatcher::add_key_listener(Node* node, std::shared_ptr<KeyListener> l) {
    l->node_ = node;
    l->removed_ = false;
    keys_.push_back(l);
    return l;
}

void EventDispatcher::remove_listener(const std::shared_ptr<TouchListener>& l) {
    if (!l) return;
    // A delivery under way may still hold this listener in its copy of the list; the flag makes it
    // skip the listener.
    l->removed_ = true;
    touch_.erase(std::remove(touch_.begin(), touch_.end(), l), touch_.end());
}

void EventDispatcher::remove_listener(const std::shared_ptr<KeyListener>& l) {
    if (!l) return;
    l->removed_ = true;
    keys_.erase(std::remove(keys_.begin(), keys_.end(), l), keys_.end());
}

void EventDispatcher::remove_listeners_of(Node* node) {
    for (auto& l : touch_)
        if (l->node_ == node) l->removed_ = true;
    for (auto& l : keys_)
        if (l->node_ == node) l->removed_ = true;
    touch_.erase(std::remove_if(touch_.begin(), touch_.end(), [](auto& l) { return l->removed_; }), touch_.end());
    keys_.erase(std::remove_if(keys_.begin(), keys_.end(), [](auto& l) { return l->removed_; }), keys_.end());
}

namespace {
// Draw order of every node of the running scene, bottom first.
void number_in_draw_order(Node* n, std::unordered_map<const Node*, int>& order, int& next) {
    const auto& kids = n->sorted_children();
    size_t i = 0;
    // Children with negative z are drawn beneath their parent, so they are numbered before it.
    // With children at z -1 and 2 and next at 0, they get 0 and 2 and the parent gets 1. The loop
    // stops at the first child that is not negative, so it relies on the children being sorted by
    // z.
    for (; i < kids.size() && kids[i]->z_order() < 0; ++i) number_in_draw_order(kids[i], order, next);
    order[n] = next++;
    for (; i < kids.size(); ++i) number_in_draw_order(kids[i], order, next);
}
}  // namespace

std::vector<std::shared_ptr<TouchListener>> EventDispatcher::ordered_touch_listeners() const {
    std::vector<std::shared_ptr<TouchListener>> out;
    Node* scene = Director::get().running_scene();
    if (!scene) return out;
    std::unordered_map<const Node*, int> order;
    int next = 0;
    number_in_draw_order(scene, order, next);
    std::vector<std::pair<int, std::shared_ptr<TouchListener>>> ranked;
    for (size_t i = 0; i < touch_.size(); ++i) {
        auto it = order.find(touch_[i]->node_);
        if (it == order.end()) continue;  // not on stage
        ranked.push_back({it->second, touch_[i]});
    }
    // Highest number first, which is the top of the stage. The sort is stable, so listeners on the
    // same node keep the order they were added in.
    std::stable_sort(ranked.begin(), ranked.end(), [](auto& a, auto& b) { return a.first > b.first; });
    for (auto& r : ranked) out.push_back(r.second);
    return out;
}

bool EventDispatcher::holds_new_touches() const { return Director::get().time() < hold_until_; }

void EventDispatcher::set_enabled(bool on) {
    // Turning input on when it is already on delivers nothing.
    const bool coming_back = on && !enabled_;
    enabled_ = on;
    if (coming_back) deliver_lost();
}

void EventDispatcher::deliver_lost() {
    const auto on_stage = ordered_touch_listeners();
    // A listener whose node is off the stage is not told of its lost touches; they are forgotten
    // here so that they do not turn up at a later return.
    for (auto& l : touch_)
        if (std::find(on_stage.begin(), on_stage.end(), l) == on_stage.end()) l->lost_.clear();
    for (auto& l : on_stage) {
        while (!l->lost_.empty()) {
            if (!enabled_) return;  // input went off again: the rest waits for the next return
            Touch t = l->lost_.front();
            // Taken off before the call: on_lost may switch input off and on again, which enters
            // this function anew, and the same touch must not be told twice.
            l->lost_.erase(l->lost_.begin());
            if (!l->removed_ && l->on_lost) l->on_lost(t);
        }
    }
}

void EventDispatcher::touch_began(int id, Vec2 p) {
    if (!enabled_) return;
    // A touch whose end was lost starts afresh.
    for (auto& l : touch_) {
        l->claimed_.erase(id);
        std::erase_if(l->lost_, [id](const Touch& t) { return t.id == id; });
    }
    tracks_.erase(std::remove_if(tracks_.begin(), tracks_.end(), [id](auto& t) { return t.first == id; }), tracks_.end());
    // Held: the touch is not tracked, so its moves and end reach nobody either.
    if (holds_new_touches()) return;
    tracks_.push_back({id, {p, p}});
    Touch t{id, p, p, p};
    for (auto& l : ordered_touch_listeners()) {
        if (l->removed_ || !l->enabled || !l->on_began) continue;
        // An earlier listener's on_began may have turned input off; the rest are then not asked.
        if (!enabled_) break;
        if (l->on_began(t)) {
            l->claimed_.insert(id);
            // Without swallow the listeners below are asked too, so several can claim one touch.
            if (l->swallow) break;
        }
    }
}

void EventDispatcher::deliver(int id, Vec2 p, Phase phase) {
    // Such a move leaves the track untouched, so the first move heard after input returns has the
    // last recorded point as its previous_location and covers the whole gap at once.
    if (!enabled_ && phase == Phase::Moved) return;
    Touch t{id, p, p, p};
    for (auto& tr : tracks_)
        if (tr.first == id) {
            // A touch that began at x 10 and moved to 15 and then 25 reports start 10 and previous
            // 15 on the second move. Without a track, all three locations are p.
            t.start_location = tr.second.start;
            t.previous_location = tr.second.last;
            tr.second.last = p;
        }
    if (!enabled_) {
        // The end is not heard now; a listener holding the touch is told when input is back.
        for (auto& l : touch_)
            if (l->claimed_.erase(id) && !l->removed_) l->lost_.push_back(t);
        tracks_.erase(std::remove_if(tracks_.begin(), tracks_.end(), [id](auto& tr) { return tr.first == id; }), tracks_.end());
        return;
    }
    auto snapshot = touch_;
    for (auto& l : snapshot) {
        if (l->removed_ || !l->claimed_.count(id)) continue;
        // The claim ends before the callback runs, and also for a disabled listener, so an id used
        // again does not find an old claim.
        if (phase != Phase::Moved) l->claimed_.erase(id);
        // A disabled listener misses moves but still hears the end or cancel of a touch it
        // claimed.
        if (!l->enabled && phase == Phase::Moved) continue;
        if (!enabled_) break;
        auto& fn = phase == Phase::Moved ? l->on_moved : phase == Phase::Ended ? l->on_ended : l->on_cancelled;
        if (fn) fn(t);
    }
    if (phase != Phase::Moved)
        tracks_.erase(std::remove_if(tracks_.begin(), tracks_.end(), [id](auto& tr) { return tr.first == id; }), tracks_.end());
}

void EventDispatcher::touch_moved(int id, Vec2 p) { deliver(id, p, Phase::Moved); }
void EventDispatcher::touch_ended(int id, Vec2 p) { deliver(id, p, Phase::Ended); }
void EventDispatcher::touch_cancelled(int id, Vec2 p) { deliver(id, p, Phase::Cancelled); }

void EventDispatcher::key_pressed(Key k) {
    if (!enabled_) return;
    // Keys are not ranked by draw order or swallowed: listeners whose node is running are called
    // in the order they were added.
    auto snapshot = keys_;
    for (auto& l : snapshot)
        if (!l->removed_ && l->on_pressed && l->node_ && l->node_->is_running()) l->on_pressed(k);
}

void EventDispatcher::key_released(Key k) {
    if (!enabled_) return;
    auto snapshot = keys_;
    for (auto& l : snapshot)
        if (!l->removed_ && l->on_released && l->node_ && l->node_->is_running()) l->on_released(k);
}

void EventDispatcher::clear() {
    for (auto& l : touch_) {
        l->removed_ = true;
        l->lost_.clear();
    }
    for (auto& l : keys_) l->removed_ = true;
    touch_.clear();
    keys_.clear();
    tracks_.clear();
    enabled_ = true;
    // Director::reset also sets its clock back to 0, so an old hold would drop new touches until
    // the clock caught up with it.
    hold_until_ = 0;
}

}  // namespace engine
