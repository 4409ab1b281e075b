#pragma once
// Which pictures the picture cache holds at a scene change, as plain data: the pictures each screen
// has used and those the game names for it, which screens have been seen to follow which (and
// which the game says can follow), and from them what stays when a screen takes the stage and what
// is worth decoding ahead for it.
// No files, no threads: the cache asks, this answers.
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace engine {

class KeepPolicy {
public:
    using Names = std::unordered_set<std::string>;

    // The game names a screen that can follow `screen` (before it has been seen to). An announced
    // one comes only a moment after the screen says it is heading there (heading_to): it is not
    // held ahead before that.
    void may_follow(const std::string& screen, const std::string& next, bool announced = false);
    // The game names the pictures `screen` shows as it opens, those it may show while it plays
    // (popups, frames) and those the child may pick from a row the screen opens (items): a named
    // screen is known before it has been on stage. Picked pictures are not held for the screen:
    // the screen has them decoded ahead when it opens their row, and they go with the stay that
    // used them (unless the screen also opens with them).
    void names(const std::string& screen, const Names& opening, const Names& playing, const Names& picked = {});
    // The screen on stage is about to leave for `next`: what `next` opens with is held from now
    // until the change.
    void heading_to(const std::string& next);
    // A scene began to be built: what is used from now until it takes the stage is its own.
    void scene_begins();
    // The scene is built (it waits for the next frame to take the stage): what is used from now
    // is the screen's on stage again.
    void scene_built();
    // A picture was asked for, by the scene being built or by the screen on stage.
    void used(const std::string& file);
    // `screen` took the stage.
    void screen_changed(const std::string& screen);

    const std::string& screen() const { return screen_; }
    // What stays at this screen: its own pictures (all it may show, when named), those of the
    // screen it came from (the way back, unless it only follows announced) and those every screen
    // that can follow it opens with (announced ones once the screen heads there).
    Names keep() const;
    // Not every picture that may be needed soon is known: the screen on stage is on its first
    // visit (it may ask for more while it plays), or a screen that can follow it, or follow one
    // of those, has not been on stage yet; a screen the game names is known all the same.
    bool follower_unseen() const;
    // "screen: file" for every picture a named screen has used that it does not name, sorted.
    std::vector<std::string> unnamed_uses() const;
    // `file` is named only as one a screen may show while it plays (an item, a popup), by no
    // screen as one it opens with.
    bool only_while_playing(const std::string& file) const;
    // Some screen seen so far has used `file`.
    bool claimed(const std::string& file) const;
    void clear();

    struct Named {
        Names opening, playing, picked;
    };

private:
    std::string screen_, from_;
    std::unordered_map<std::string, Names> used_by_;      // pictures each screen used
    std::unordered_map<std::string, Names> followed_by_;  // screens seen or named after each
    Names seen_;                                          // screens that have been on stage
    bool first_visit_ = false;                            // the screen on stage is new
    Names building_;                                      // used while the next scene is built
    bool scene_building_ = false;
    bool collecting_ = false;  // the scene is being built right now
    Names claimed_;
    std::unordered_map<std::string, Named> named_;                // pictures the game names per screen
    std::unordered_map<std::string, Names> announced_;            // followers that come only announced
    std::string heading_;                                         // where the screen on stage is going
    Names opening_anywhere_, playing_anywhere_;
    // A picture `screen` names as picked from a row, and not one it opens with.
    bool only_picked(const std::string& screen, const std::string& file) const;
    bool known(const std::string& screen) const { return seen_.count(screen) || named_.count(screen); }
};

}  // namespace engine
