#pragma once
// The spa treatment's sequence: taking the current step's tool, putting it back when the finger
// lifts, the one way a step is closed (whoever closes it) and advanced, the watch on work that
// outlasts the move, and what the cucumber and lotion steps do when their time is up. The step
// numbers and the nodes are the spa screen's.
#include "engine/geometry.h"
#include "screens/spa/spa_tools.h"

class spa_screen_playarea;

namespace spa {

class Treatment {
public:
    explicit Treatment(spa_screen_playarea& spa) : spa_(spa) {}

    // Taking the current step's tool from the panel, at the start of a touch.
    void pick_up(engine::Vec2 touch);
    // The end of a touch: the tool in hand goes home and the treatment advances.
    void touch_ended();

    // The one way a step is closed, whoever closes it (the drag, the touch's end, the watch, the
    // lotion's time): the tool goes home and the child hears and sees it done: its sound, its
    // burst, the next tool's pulse, the slide to the next tool's page, and at the end of the
    // treatment the settings fan open. Given once per step; a later close only puts the tool away.
    // `with_sound` false: the advance that follows at once plays the step's sound.
    void close_step(const Tool& tool, bool with_sound = true);

    // Work that goes on after the move (drops shrinking or rising, blemishes shrinking, circles
    // fading) is watched every frame from the pick-up: once it is done the step is closed, with
    // the tool in hand or the finger long lifted.
    void watch_work();

    // The timed ends of the slices' and the lotion's steps.
    void left_slice_rested();
    void right_slice_rested();
    void lotion_time_over();

private:
    // Putting the tool back at the end of a touch and advancing the treatment. `just_reached`:
    // the step was raised in this same touch end, and nothing of its own tool plays yet.
    void put_back(const Tool& tool, bool just_reached);
    // The step's number raised where the step's table says (its success sound, lock and cue).
    void advance(const Tool& tool);
    // The current step's work is done and the step not closed yet: it is closed now (true).
    // `advance_follows`: the touch's end raises the step at once and plays the sound.
    bool close_if_done(bool advance_follows);
    // Closed and raised together, with one sound: the finger is already up.
    void close_and_advance(const Tool& tool);
    void stop_watching();
    bool goal_met(const Tool& tool);
    void place(const Companion& c, const Place& where, engine::Vec2 in_hand_at);

    spa_screen_playarea& spa_;
    int closed_step_ = 0;   // the last step closed
    int watched_step_ = 0;  // the step being watched; 0: none
};

}  // namespace spa
