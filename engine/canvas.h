#pragma once
// Where nodes draw themselves. The same calls serve a window (GPU renderer where there is one),
// a headless software surface and a render target.
#include <span>

#include "engine/geometry.h"
#include "engine/texture.h"

namespace engine {

enum class Blend { Alpha, Additive, Premultiplied, None };

struct ColoredVertex {
    Vec2 pos;        // design units, after the world transform
    Color4B color;
    float u = 0, v = 0;  // texture coordinates 0..1, v = 0 at the top row of the texture
};

class Canvas {
public:
    virtual ~Canvas() = default;
    // The texture's whole image as a quad of `content` size (design units) placed by `world`
    // (node space: (0,0) bottom left of the content, y up). `color` tints, its alpha is the opacity.
    virtual void draw_texture(const Texture& tex, const Affine& world, Size content, Color4B color,
                              Blend blend = Blend::Alpha, bool flip_y = false) = 0;
    // A filled rectangle of `size` from the node's origin, transformed by `world`.
    virtual void fill_rect(const Affine& world, Size size, Color4B color) = 0;
    // Batched triangles (particles); tex may be null for untextured triangles.
    virtual void draw_triangles(const Texture* tex, std::span<const ColoredVertex> vertices, Blend blend) = 0;
};

}  // namespace engine
