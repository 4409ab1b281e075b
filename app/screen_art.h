#pragma once
// A screen's art, where it arrives while the game plays (a page streaming its pictures over a slow
// network): a screen change waits for the next screen's art. The screen on stage stays and plays
// until the art is in, kMaxArtWait seconds at most, and the next screen is built then (the log says
// "art: SCREEN waited S s for its art"); a front end whose art is all there from the start says
// nothing and no screen change ever waits.
#include <functional>
#include <string>

namespace engine {
class Scene;
}

// The longest a screen change waits for the next screen's art (game time): a network that stalls
// does not strand the child on the screen before.
constexpr double kMaxArtWait = 10.0;

// Answers whether the art of `screen` is in (and may hurry it when it is not).
using ArtCheck = std::function<bool(const std::string& screen)>;
// Null: every screen's art is always in.
void set_art_check(ArtCheck check);

// True when the art of `screen` is in, or the wait for it is over: build the scene now. Otherwise
// false, and the screen on stage calls `build` on a later frame (once the art is in, or after
// kMaxArtWait) and puts what it made on stage; a later screen change asked for in the meantime
// takes its place.
bool art_in_for(const char* screen, std::function<engine::Scene*()> build);

// The screen whose scene is being built now, else empty (what a recorder of each screen's files
// puts a file asked for during the build down to).
const std::string& screen_being_built();
void set_screen_being_built(const std::string& screen);
