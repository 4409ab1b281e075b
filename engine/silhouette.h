#pragma once
// The shape of a picture as drawing sees it, worked out once from its pixels:
//   the outline: a convex polygon (at most eight corners) around every texel that is not fully
//     transparent, widened so that smooth (bilinear) sampling just outside it reads only
//     transparent texels: outside it an image adds nothing under alpha or additive blending;
//   the core: a rectangle of fully opaque texels, narrowed the same way (except along the
//     picture's own edges, past which the GPU samples the edge texels again), so that smooth
//     sampling anywhere inside it reads only opaque texels: inside it an opaque image drawn with
//     alpha blending hides whatever lies beneath, exactly.
// The GPU canvas uses both to leave out images that later images cover completely.
#include <cstdint>

#include "engine/geometry.h"

namespace engine {

struct Silhouette {
    // Outline corners in order around the polygon, in texture coordinates 0..1 (u to the right,
    // v down from the top row). None: nothing in the picture shows.
    int outline_count = 0;
    Vec2 outline[8];
    // The core, in texture coordinates; none when no part of the picture is fully opaque.
    bool has_core = false;
    Vec2 core_min, core_max;
};

// All of it may show, none of it is known to be opaque: for pixels that cannot be had.
Silhouette unknown_silhouette();

// RGBA pixels, rows from the top. Reads each row's transparent margins and the opaque run around
// its middle column.
Silhouette silhouette_of(const uint8_t* rgba, int width, int height);

}  // namespace engine
