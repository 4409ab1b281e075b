#pragma once
// The monkey: a child let loose on the running game. Seeded random taps, drags, two-finger taps,
// a second finger on a button while the first drags, back keys and trips to the background, mostly aimed at what is on the screen (buttons,
// thumbnails, tools), with the game's promises checked after every frame:
//   - input is never off for more than 2.0 s of game time;
//   - makeup and dress-up have at most one category open;
//   - the spa's next step never goes back during one visit of the spa;
//   - a short while (1.0 s) after input is back from a finished spa step, the next step's tool is
//     on the visible page of the panel (or the treatment is over);
//   - a spa step whose work is done on the face is closed within 1.5 s of game time, whatever the
//     fingers did: its tool home, its burst and sound given, and the step moved on once no finger
//     is down; a step never moves on without its feedback; the fan is open at the treatment's end;
//   - with input on and no finger down, no spa tool is on the face and no tool's loop plays;
//   - every saved "Image_Save.png" shows the look alone, never the completion popup, and every
//     capture is one the watch saw coming;
//   - the stored keys hold only what the game writes ("temp2" and "temp" 1, "set_language" 1 to
//     11, "chack_lock_level" 2), in memory and in the settings file;
//   - there is always a screen on the stage.
// And promises that a child is never stuck, kept by scripted hands (monkey_hand.h) that now and
// then take over from wherever the monkey left the game:
//   - in the spa, the hand finishes the treatment within a bounded game time;
//   - in the photo view, the hand takes a photo (closing an open popup first) within a bounded time;
//   - aimed play: an activity not seen for 300 s of game time is gone to on purpose, from any
//     screen, and must be reached within a bounded game time.
// Now and then a frame is drawn on the front-end's canvas (Director::canvas(), when there is one).
// Crashes, leaks and invalid accesses are the sanitizers' part. What the monkey keeps does not
// grow with the run: the last events, counters and one visit's state.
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
    uint64_t spa_hands = 0;                 // scripted hands that took over the spa
    uint64_t photo_hands = 0;               // ... and the photo view
    uint64_t ways = 0;                      // times aimed play went to an overdue activity
    uint64_t pictures_checked = 0;          // saved pictures compared with the look alone
    uint64_t pictures_unchecked = 0;        // captures that could not be compared (each one a failure)
    std::string failure;                    // the first broken promise, empty when none
    std::vector<std::string> last_events;   // the events that led to the failure, oldest first
    bool ok() const { return failure.empty(); }
};

// Plays `events` events on the game that is already launched (its first scene set), with the
// monkey's own random source seeded by `seed`. Stops at the first broken promise.
MonkeyReport run_monkey(uint64_t events, uint32_t seed, const RunnerHooks& hooks);

// The report as the program prints it: figures, screens seen, and the failure with its events.
std::string describe(const MonkeyReport& r, uint32_t seed);
