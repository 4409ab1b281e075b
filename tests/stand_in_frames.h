#pragma once
// The frame drawn right after a picture was taken, twice: as drawn with the picture standing in
// for the look, and as the nodes draw it once the picture is dropped.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/director.h"

struct StandInFrames {
    int stood_in = 0;   // how often the first drawing used the picture
    size_t unlike = 0;  // bytes that differ between the two drawings
};

// `frame` draws the stage and reads it back.
template <class Frame>
StandInFrames with_and_without_stand_in(Frame frame) {
    StandInFrames r;
    const int before = engine::Director::get().stand_in().used();
    const std::vector<uint8_t> shown = frame();
    r.stood_in = engine::Director::get().stand_in().used() - before;
    engine::Director::get().stand_in().drop();
    const std::vector<uint8_t> drawn = frame();
    r.unlike = shown.size() == drawn.size() ? 0 : std::max(shown.size(), drawn.size());
    for (size_t i = 0; i < std::min(shown.size(), drawn.size()); ++i) r.unlike += shown[i] != drawn[i];
    return r;
}
