#pragma once
// The frame drawn right after a picture was taken, twice: as drawn with the picture standing in
// for the look, and as the nodes draw it once the picture is dropped.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/stand_in.h"

struct StandInFrames {
    int stood_in = 0;   // how often the first drawing used the picture
    size_t unlike = 0;  // bytes that differ between the two drawings
};

// `frame` draws the stage and reads it back.
template <class Frame>
StandInFrames with_and_without_stand_in(Frame frame) {
    StandInFrames r;
    const int before = engine::StandIn::used();
    const std::vector<uint8_t> shown = frame();
    r.stood_in = engine::StandIn::used() - before;
    engine::StandIn::drop();
    const std::vector<uint8_t> drawn = frame();
    r.unlike = shown.size() == drawn.size() ? 0 : std::max(shown.size(), drawn.size());
    for (size_t i = 0; i < std::min(shown.size(), drawn.size()); ++i) r.unlike += shown[i] != drawn[i];
    return r;
}
