#pragma once
// The seventeen tools of the spa treatment as data: one row per step, read by the pick-up, the
// move and the touch-end handlers of the spa screen. Nodes are named by the screen's members.
#include "engine/geometry.h"

namespace engine {
class Node;
}
class spa_screen_playarea;

namespace spa {

using Member = engine::Node* spa_screen_playarea::*;
using Callback = void (spa_screen_playarea::*)(float);

// A place a node is sent to: left where it is, a fixed point, or the in-hand node's (new) place
// moved by an offset.
struct Place {
    enum Rule { Stay, Fixed, FromInHand };
    Rule rule = Stay;
    engine::Vec2 at{0, 0};
};
constexpr Place fixed(float x, float y) { return {Place::Fixed, {x, y}}; }
constexpr Place from_in_hand(float dx, float dy) { return {Place::FromInHand, {dx, dy}}; }

// A node that goes along with the tool in hand: its working spot (an invisible marker) or its
// effect (a spray, the steam, the lotion's sparkle).
struct Companion {
    Member node = nullptr;
    const char* file = nullptr;  // image, or particle file for effects
    bool particle = false;
    int z = 0;
    float scale = 1.0f;          // times the design factors
    engine::Vec2 created_at{0, 0};
    engine::Vec2 follow{0, 0};   // offset from the finger during a move
    Place at_pickup;             // when the tool is taken
    Place at_end;                // when the touch ends
    Place at_done;               // when the step is closed (its work done)
};

// What the tool does while it is dragged over the face.
enum class Effect { Cream, Shower, Towel, Slice, Remover, Tweezers, DarkRemover, Lotion, Steamer };
// The blemishes a remover or the tweezers work on.
enum class Group { None, Pimples, Marks, Hairs };
// The condition that ends a step.
enum class Goal { None, MaskFull, MaskClear, DropsShown, DropsGone, SlicePlaced, PimplesGone, MarksGone, HairsGone, DarkGone };

// The sound that loops while the tool works; it starts once per pick-up.
struct Loop {
    enum Start { Never, FirstMove, OnMask };
    Start start = Never;
    bool stops_sounds = false;
    const char* file = nullptr;
};

// Putting the tool back when a touch ends, and the test that may advance the treatment.
struct End {
    bool resets_loop = false;
    bool stops_sounds = false;
    Goal goal = Goal::None;
    Member goal_node = nullptr;  // the mask or the eye slot of the goal
    // On success (or, without a goal, always):
    bool success_stops_sounds = false;
    const char* success_sound = nullptr;
    Member pulse = nullptr;
    bool advances = false;
    bool reparks = false;             // the in-hand node goes to its park again
    float lock = 0;                   // seconds of input lock; 0 none
    bool lock_unlock_delay = false;   // the lock lasts the screen's unlock_delay
    enum Release { Always, OnSuccess, Never };
    Release releases = Always;        // when tool_using becomes 500
};

// The feedback when the step is closed, whoever closes it: the drag, the touch's end, the watch
// on work that outlasts the move, or the lotion's time.
struct Done {
    bool returns_icon = true;
    bool stops_sounds = true;
    const char* sound = nullptr;
    Member pulse = nullptr;
    bool burst = true;
    bool lock = true;
    bool slide = false;
    float pause_after_slide = 0;  // one more input pause (seconds) after the slide
    bool stops_in_hand_actions = false;
    Callback timer = nullptr;
    float timer_delay = 0;
    int sets_step = 0;            // 0: the touch end raises the step
    bool opens_settings = false;
};

struct Tool {
    int step;
    // The icon on the tool panel (panel units).
    Member icon;
    const char* icon_file;
    engine::Vec2 icon_at;
    float icon_scale;
    // The tool in hand: a child of the screen, parked off-screen until taken.
    Member in_hand;
    const char* in_hand_file;
    int in_hand_z;
    engine::Vec2 created_at;
    engine::Vec2 park;  // where it goes when the touch ends or the work is done
    Companion marker = {};
    Companion effect_node = {};
    Effect effect;
    Member target = nullptr;  // the mask (creams, showers) or the eye slot (slices)
    Group group = Group::None;
    bool hits_with_in_hand = false;  // the shower's own image raises the drops, not its marker
    bool drops_rise_once = false;    // each drop rises once in the step; the step ends when all are up
    // The work goes on after the move (drops shrink or rise, blemishes shrink, circles fade): a
    // watch closes the step once it is done, finger down or lifted.
    bool watched = false;
    Loop loop = {};
    Callback pickup_timer = nullptr;
    float pickup_delay = 0;
    End end = {};
    Done done = {};
};

constexpr int kSteps = 17;
// Rows for steps 1 to 17, in step order.
const Tool& tool(int step);
const Tool* tools_begin();
const Tool* tools_end();

}  // namespace spa
