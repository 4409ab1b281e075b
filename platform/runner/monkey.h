#pragma once
// The monkey: a child let loose on the running game. Seeded random taps, drags, two-finger taps,
// back keys and trips to the background, mostly aimed at what is on the screen (buttons,
// thumbnails, tools), with the game's promises checked after every frame:
//   - input is never off for more than 2.0 s of game time;
//   - makeup and dress-up have at most one category open;
//   - the spa's next step never goes back during one visit of the spa;
//   - the stored keys hold only what the game writes ("temp2" and "temp" 1, "set_language" 1 to
//     11, "chack_lock_level" 2), in memory and in the settings file;
//   - there is always a screen on the stage.
// Now and then a frame is drawn on the front-end's canvas (Director::canvas(), when there is one).
// Crashes, leaks and invalid accesses are the sanitizers' part.
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "platform/runner/runner.h"

struct MonkeyReport {
    uint64_t events = 0;                    // events played
    uint64_t frames = 0;                    // frames stepped (the background's included)
    std::map<std::string, uint64_t> seen;   // screens and popups by class name: frames on stage
    double longest_input_off = 0;           // seconds of game time
    int deepest_spa_step = 0;               // the furthest the spa's treatment came (18: done)
    std::string failure;                    // the first broken promise, empty when none
    std::vector<std::string> last_events;   // the events that led to the failure, oldest first
    bool ok() const { return failure.empty(); }
};

// Plays `events` events on the game that is already launched (its first scene set), with the
// monkey's own random source seeded by `seed`. Stops at the first broken promise.
MonkeyReport run_monkey(uint64_t events, uint32_t seed, const RunnerHooks& hooks);

// The report as the program prints it: figures, screens seen, and the failure with its events.
std::string describe(const MonkeyReport& r, uint32_t seed);
