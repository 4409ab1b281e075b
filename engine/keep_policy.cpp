#include "engine/keep_policy.h"

namespace engine {

void KeepPolicy::may_follow(const std::string& screen, const std::string& next) { followed_by_[screen].insert(next); }

void KeepPolicy::scene_begins() {
    building_.clear();
    scene_building_ = true;
}

void KeepPolicy::used(const std::string& file) {
    claimed_.insert(file);
    // While a scene is being built, what it uses is its own, not the screen's on stage.
    if (scene_building_) building_.insert(file);
    else used_by_[screen_].insert(file);
}

void KeepPolicy::screen_changed(const std::string& screen) {
    if (!screen_.empty()) followed_by_[screen_].insert(screen);
    if (scene_building_) used_by_[screen].insert(building_.begin(), building_.end());
    building_.clear();
    scene_building_ = false;
    from_ = screen_;
    screen_ = screen;
    first_visit_ = seen_.insert(screen).second;
}

KeepPolicy::Names KeepPolicy::keep() const {
    Names keep;
    auto add = [&](const std::string& s) {
        auto it = used_by_.find(s);
        if (it != used_by_.end()) keep.insert(it->second.begin(), it->second.end());
    };
    add(screen_);
    if (from_ != screen_) add(from_);
    auto next = followed_by_.find(screen_);
    if (next != followed_by_.end())
        for (const auto& s : next->second) add(s);
    return keep;
}

bool KeepPolicy::follower_unseen() const {
    // On its first visit a screen may still ask for pictures while it plays (a popup, an item).
    if (first_visit_) return true;
    // Two changes on: from an activity back to the hub and on to an activity not played yet.
    auto next = followed_by_.find(screen_);
    if (next == followed_by_.end()) return false;
    for (const auto& s : next->second) {
        if (!seen_.count(s)) return true;
        auto after = followed_by_.find(s);
        if (after == followed_by_.end()) continue;
        for (const auto& t : after->second)
            if (!seen_.count(t)) return true;
    }
    return false;
}

bool KeepPolicy::claimed(const std::string& file) const { return claimed_.count(file) > 0; }

void KeepPolicy::clear() { *this = KeepPolicy(); }

}  // namespace engine
