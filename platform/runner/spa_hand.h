#pragma once
// What a child knows of the spa's step in hand, read from the tools' table: where the tool's icon is
// seen, which part of the tool does the work, and what on the face it works on.
#include <functional>
#include <vector>

#include "engine/geometry.h"

namespace engine {
class Node;
}
class spa_screen_playarea;
class Finger;

struct SpaHand {
    engine::Vec2 icon_at;               // on the screen, where the player sees it
    engine::Node* spot = nullptr;       // the invisible working spot, or the tool itself
    engine::Vec2 follow{0, 0};          // the spot's offset from the finger while the tool moves
    std::vector<engine::Node*> targets; // blemishes, drops, the mask or the eye slot; never empty
};

// The hand for the step the spa waits for (tool_needto_use 1 to 17).
SpaHand spa_hand(spa_screen_playarea& spa);

// A child who follows the treatment from its first step to its last, tool by tool: takes each
// step's tool from the panel and works it over what it works on until the step is done.
// `after_step` is called once each step is done and the tool is put down. Returns whether the
// treatment finished.
bool play_spa(Finger& finger, spa_screen_playarea& spa, const std::function<void(int step)>& after_step);

// Whether the icon of the step the spa waits for, at its place on the panel, is in the window (a
// step of 1 to 17; once the treatment is over there is nothing to see). With `or_next`, the next
// step's icon counts too: a step done in a drag whose end went unheard (input was off) waits for
// a touch's end with the panel already on the next tool.
bool spa_tool_in_view(spa_screen_playarea& spa, bool or_next = false);
// Whether the work of the step the spa waits for is done on the face (the mask on or off, the
// drops up or gone, the blemishes, hairs or circles gone); false for the steps that end otherwise
// (the slices, the lotion) and once the treatment is over.
bool spa_work_done(spa_screen_playarea& spa);
// The page button, in reach in the window, that brings that icon nearer; null when there is none.
engine::Node* spa_page_button_towards_tool(spa_screen_playarea& spa);
