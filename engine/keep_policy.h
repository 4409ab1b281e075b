#pragma once
// Which pictures the picture cache holds at a scene change, as plain data: the pictures each screen
// has used, which screens have been seen to follow which (and which the game says can follow), and
// from them what stays when a screen takes the stage and what is worth decoding ahead for it.
// No files, no threads: the cache asks, this answers.
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace engine {

class KeepPolicy {
public:
    using Names = std::unordered_set<std::string>;

    // The game names a screen that can follow `screen` (before it has been seen to).
    void may_follow(const std::string& screen, const std::string& next);
    // A scene began to be built: what is used from now until it takes the stage is its own.
    void scene_begins();
    // A picture was asked for, by the scene being built or by the screen on stage.
    void used(const std::string& file);
    // `screen` took the stage.
    void screen_changed(const std::string& screen);

    const std::string& screen() const { return screen_; }
    // What stays at this screen: its own pictures, those of the screen it came from (the way back)
    // and those of every screen that can follow it.
    Names keep() const;
    // Not every picture that may be needed soon is known: the screen on stage is on its first
    // visit (it may ask for more while it plays), or a screen that can follow it, or follow one
    // of those, has not been on stage yet.
    bool follower_unseen() const;
    // Some screen seen so far has used `file`.
    bool claimed(const std::string& file) const;
    void clear();

private:
    std::string screen_, from_;
    std::unordered_map<std::string, Names> used_by_;      // pictures each screen used
    std::unordered_map<std::string, Names> followed_by_;  // screens seen or named after each
    Names seen_;                                          // screens that have been on stage
    bool first_visit_ = false;                            // the screen on stage is new
    Names building_;                                      // used while the next scene is built
    bool scene_building_ = false;
    Names claimed_;
};

}  // namespace engine
