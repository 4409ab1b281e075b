/*
 * Decides by set lookups which pictures stay held at a scene change. Uses gather in building_
 * between scene_begins and scene_built, and otherwise under the screen on stage. screen_changed
 * hands the gathered set to the new screen and records who followed whom. The remaining queries
 * only read these records, which grow until clear.
 */
#include "engine/keep_policy.h"

#include <algorithm>

namespace engine {

void KeepPolicy::may_follow(const std::string& screen, const std::string& next, bool announced) {
    followed_by_[screen].insert(next);
    if (announced) announced_[screen].insert(next);
}

void KeepPolicy::names(const std::string& screen, const Names& opening, const Names& playing, const Names& picked) {
    Named& n = named_[screen];
    n.opening.insert(opening.begin(), opening.end());
    n.playing.insert(playing.begin(), playing.end());
    n.picked.insert(picked.begin(), picked.end());
    opening_anywhere_.insert(opening.begin(), opening.end());
    playing_anywhere_.insert(playing.begin(), playing.end());
    // Picked items count as playing here, so only_while_playing answers the same for an item as
    // for a popup.
    playing_anywhere_.insert(picked.begin(), picked.end());
}

bool KeepPolicy::only_picked(const std::string& screen, const std::string& file) const {
    auto n = named_.find(screen);
    return n != named_.end() && n->second.picked.count(file) && !n->second.opening.count(file);
}

bool KeepPolicy::only_while_playing(const std::string& file) const {
    return playing_anywhere_.count(file) && !opening_anywhere_.count(file);
}

void KeepPolicy::heading_to(const std::string& next) { heading_ = next; }

void KeepPolicy::scene_begins() {
    // Drops what an earlier scene gathered if it never took the stage.
    building_.clear();
    scene_building_ = true;
    collecting_ = true;
}

// scene_building_ stays set, because screen_changed still has to hand building_ over to the new
// screen.
void KeepPolicy::scene_built() { collecting_ = false; }

void KeepPolicy::used(const std::string& file) {
    claimed_.insert(file);
    // While a scene is being built, what it uses is its own, not the screen's on stage.
    if (scene_building_ && collecting_) building_.insert(file);
    else used_by_[screen_].insert(file);
}

// The old screen_ must be read for the follower record and for from_ before it is overwritten.
// Without a scene_begins beforehand, no gathered pictures are credited to the new screen.
void KeepPolicy::screen_changed(const std::string& screen) {
    if (!screen_.empty()) followed_by_[screen_].insert(screen);
    if (scene_building_) used_by_[screen].insert(building_.begin(), building_.end());
    building_.clear();
    scene_building_ = collecting_ = false;
    from_ = screen_;
    screen_ = screen;
    heading_.clear();
    // insert reports true only for a name not yet in seen_, so a return visit gives false.
    first_visit_ = seen_.insert(screen).second;
}

KeepPolicy::Names KeepPolicy::keep() const {
    Names keep;
    auto add = [&](const std::string& s, bool all_it_may_show) {
        // An item picked on an earlier stay is decoded again when its row opens, not held for it.
        auto it = used_by_.find(s);
        if (it != used_by_.end())
            for (const auto& f : it->second)
                if (!only_picked(s, f)) keep.insert(f);
        auto n = named_.find(s);
        // A screen the game has not named contributes only what it was seen using.
        if (n == named_.end()) return;
        keep.insert(n->second.opening.begin(), n->second.opening.end());
        if (all_it_may_show) keep.insert(n->second.playing.begin(), n->second.playing.end());
    };
    // Looks at the followers announced for the screen on stage. If it announces A and was also
    // entered from A, A's pictures are left out until heading_to(A) makes this false.
    auto announced = [&](const std::string& s) {
        auto a = announced_.find(screen_);
        return a != announced_.end() && a->second.count(s) && s != heading_;
    };
    add(screen_, true);
    if (from_ != screen_ && !announced(from_)) add(from_, false);
    auto next = followed_by_.find(screen_);
    if (next != followed_by_.end())
        for (const auto& s : next->second)
            if (!announced(s)) add(s, false);
    // Covers a destination that was never recorded as a follower; one already added changes
    // nothing, since keep is a set.
    if (!heading_.empty()) add(heading_, false);
    return keep;
}

bool KeepPolicy::follower_unseen() const {
    // On its first visit a screen may still ask for pictures while it plays (a popup, an item).
    if (first_visit_ && !named_.count(screen_)) return true;
    // Two changes on: from an activity back to the hub and on to an activity not played yet.
    auto next = followed_by_.find(screen_);
    if (next == followed_by_.end()) return false;
    for (const auto& s : next->second) {
        if (!known(s)) return true;
        auto after = followed_by_.find(s);
        // A known follower with no recorded followers of its own does not count as unseen.
        if (after == followed_by_.end()) continue;
        for (const auto& t : after->second)
            if (!known(t)) return true;
    }
    return false;
}

std::vector<std::string> KeepPolicy::unnamed_uses() const {
    std::vector<std::string> out;
    for (const auto& [screen, files] : used_by_) {
        auto n = named_.find(screen);
        if (n == named_.end()) continue;
        for (const auto& f : files)
            if (!n->second.opening.count(f) && !n->second.playing.count(f) && !n->second.picked.count(f))
                out.push_back(screen + ": " + f);
    }
    // The maps and sets have no fixed order, so sorting makes the list repeatable.
    std::sort(out.begin(), out.end());
    return out;
}

bool KeepPolicy::claimed(const std::string& file) const { return claimed_.count(file) > 0; }

void KeepPolicy::clear() { *this = KeepPolicy(); }

}  // namespace engine
