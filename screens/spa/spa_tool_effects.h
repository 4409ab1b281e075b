#pragma once
// What the tool in hand does while the finger moves: creams fade a mask in, showers wash it off
// and raise water drops, towels wipe the drops, the steamer raises them by itself, the removers and
// the tweezers take the blemishes away and the cucumber slices go on the eyes. The nodes worked on
// are the spa screen's.
#include "engine/geometry.h"
#include "screens/spa/spa_tools.h"

class spa_screen_playarea;
class ScreenPictures;

namespace spa {

// The pictures the tools' effects fire while the treatment goes on.
void name_effect_pictures(ScreenPictures& names);

class ToolEffects {
public:
    explicit ToolEffects(spa_screen_playarea& spa) : spa_(spa) {}

    // One move of the tool in hand to `touch`: true when it leaves the step's work done.
    bool work(const Tool& tool, engine::Vec2 touch);

private:
    // The tool's loop, once from its pick-up.
    void start_loop(const Tool& tool);
    bool cream(const Tool& tool);
    bool shower(const Tool& tool);
    bool towel(const Tool& tool);
    bool steamer(const Tool& tool);
    bool slice(const Tool& tool);
    bool remover(const Tool& tool);
    bool tweezers(const Tool& tool);
    bool dark_remover(const Tool& tool);
    // Drops that rise once (third shower, steamer): a drop on its way up or up is left alone by
    // later passes, so every drop is up a fixed time after it starts, however long the tool keeps
    // moving.
    void raise_drop_once(int n, double delay);

    spa_screen_playarea& spa_;
    int drop_risen_in_[10] = {};  // the step in which each drop last started rising
};

}  // namespace spa
