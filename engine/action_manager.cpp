/*
 * Owns the running actions, grouped into one live entry per node: entries_ gives the stepping
 * order and index_ the lookup. Call-backs run by update may call add or remove_all, so during the
 * loop entries are only marked dead and finished actions leave null slots. compact then deletes
 * the dead entries and closes the gaps, and the graveyard is emptied last.
 */
#include "engine/action_manager.h"

#include <algorithm>

#include "engine/node.h"

namespace engine {

namespace {
// Actions removed while the manager steps are destroyed only after the step, since one of them
// may be the very action whose call-back removed them.
std::vector<ActionPtr>& graveyard() {
    static std::vector<ActionPtr> g;
    return g;
}
}  // namespace

ActionManager::Entry* ActionManager::find(Node* target) const {
    auto it = index_.find(target);
    return it == index_.end() ? nullptr : it->second;
}

// The returned pointer does not own the action. paused counts only when a new entry is made; a
// node that already has one keeps its state.
Action* ActionManager::add(Node* target, ActionPtr action, bool paused) {
    if (!target || !action) return nullptr;
    Entry* e = find(target);
    if (!e || e->dead) {
        if (e) index_.erase(target);  // a dead entry waits for compaction; start a fresh one
        e = new Entry;
        e->target = target;
        e->paused = paused;
        entries_.push_back(e);
        index_[target] = e;
    }
    Action* raw = action.get();
    e->actions.push_back(std::move(action));
    raw->start(target);
    return raw;
}

void ActionManager::remove_all(Node* target) {
    Entry* e = find(target);
    if (!e) return;
    index_.erase(target);
    e->dead = true;
    for (auto& a : e->actions)
        if (a) {
            // A sequence or repeat still on the call stack finds this through cancelled() and
            // stops.
            a->mark_stopped();
            graveyard().push_back(std::move(a));
        }
    e->actions.clear();
    needs_compact_ = true;
    if (!updating_) {
        compact();
        graveyard().clear();
    }
}

void ActionManager::pause(Node* target) {
    if (Entry* e = find(target)) e->paused = true;
}

void ActionManager::resume(Node* target) {
    if (Entry* e = find(target)) e->paused = false;
}

int ActionManager::count(Node* target) const {
    Entry* e = find(target);
    if (!e) return 0;
    int n = 0;
    for (const auto& a : e->actions) n += a ? 1 : 0;
    return n;
}

int ActionManager::total() const {
    int n = 0;
    for (const Entry* e : entries_)
        if (!e->dead)
            for (const auto& a : e->actions) n += a ? 1 : 0;
    return n;
}

void ActionManager::update(double dt) {
    updating_ = true;
    // Sizes are taken up front, here and per entry below, so what a call-back adds first steps on
    // the next update.
    const size_t n_entries = entries_.size();
    for (size_t i = 0; i < n_entries; ++i) {
        Entry* e = entries_[i];
        if (e->dead || e->paused) continue;
        Node* target = e->target;
        target->retain();
        const size_t n = e->actions.size();
        for (size_t j = 0; j < n && !e->dead; ++j) {
            Action* a = e->actions[j].get();
            if (!a) continue;
            a->step(dt);
            if (e->dead) break;
            if (a->is_done() && j < e->actions.size() && e->actions[j].get() == a) {
                graveyard().push_back(std::move(e->actions[j]));
                needs_compact_ = true;
            }
        }
        target->release();
    }
    updating_ = false;
    if (needs_compact_) compact();
    graveyard().clear();
}

void ActionManager::compact() {
    needs_compact_ = false;
    size_t w = 0;
    for (Entry* e : entries_) {
        // Dead entries are passed over here because remove_all already took them out of index_,
        // where the same node may have a fresh entry by now; erasing by target would lose it.
        if (!e->dead) {
            auto& v = e->actions;
            v.erase(std::remove(v.begin(), v.end(), nullptr), v.end());
            if (v.empty()) {
                index_.erase(e->target);
                e->dead = true;
            }
        }
        if (e->dead) {
            delete e;
            continue;
        }
        entries_[w++] = e;
    }
    entries_.resize(w);
}

// Must not run inside update, whose loop still reads the entries deleted here.
void ActionManager::clear() {
    for (Entry* e : entries_) delete e;
    entries_.clear();
    index_.clear();
}

}  // namespace engine
