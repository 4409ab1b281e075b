#pragma once
// Where nodes draw themselves. The same calls serve a window (GPU renderer where there is one),
// a headless software surface and a render target.
#include <span>
#include <string>
#include <vector>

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

    // Fills the whole output (or the offscreen picture being drawn) with one colour.
    virtual void clear(Color4B /*color*/) {}
    // Size of what is drawn into now, in pixels: the output, or the offscreen picture while one is open.
    virtual int pixel_width() const { return 0; }
    virtual int pixel_height() const { return 0; }
    // What has been drawn so far: RGBA bytes, pixel_width() * pixel_height() * 4, top row first.
    // Empty when the canvas cannot read back.
    virtual std::vector<uint8_t> read_pixels() { return {}; }

    // Render to texture. Between begin_offscreen and end_offscreen every draw goes into an offscreen
    // picture of width x height pixels that starts fully transparent; the whole design area is
    // stretched over it, as over the output. end_offscreen returns the picture as an upright texture:
    // its first row is the top of the design area, so drawn without flip_y it looks as it did on
    // screen. Offscreen pictures nest. begin_offscreen returns false (and end_offscreen null) where
    // the canvas has no offscreen drawing.
    virtual bool begin_offscreen(int /*width*/, int /*height*/) { return false; }
    virtual TexturePtr end_offscreen(const std::string& /*name*/) { return nullptr; }
    // Keeps an offscreen picture of this size ready from now on, so that opening one costs the
    // frame that takes a picture no set-up: it is made when a frame begins, and made again at the
    // start of the frame after the one that used it.
    virtual void prepare_offscreen(int /*width*/, int /*height*/) {}
    // No picture is kept ready any more (until prepare_offscreen asks again): its memory goes.
    virtual void forget_offscreen() {}
};

}  // namespace engine
