// Drawing on the headless software canvas, read back pixel by pixel.
#include <gtest/gtest.h>

#include <iostream>

#include <cmath>
#include <cstdlib>

#include "engine/image_file.h"
#include "engine/png_writer.h"
#include "engine/sdl_canvas.h"

using namespace engine;

namespace {

// Draws shapes and images on a canvas that has no window, reads the picture back as bytes and
// compares single pixels with expected colours. Positions are design units with y growing upwards,
// while the bytes run from the top row down, so a lookup goes through the canvas's own conversion.
// The bytes are fetched on the first lookup and then reused, so a test that draws again after a
// lookup must drop them before the next one. Small helpers build images in memory, and a matrix
// helper maps sample points back into an image's own space to decide what should be there.
struct Rgba {
    int r, g, b, a;
};

// GoogleTest builds a new fixture for each test, so the canvas, its uploaded copies and the cached
// pixels never carry over from one test to the next.
class HeadlessCanvas : public ::testing::Test {
protected:
    void SetUp() override {
        canvas_ = SdlCanvas::headless();
        // A fatal failure here returns before the null canvas is used on the next line, and
        // GoogleTest then skips the test body.
        ASSERT_TRUE(canvas_);
        canvas_->clear(kBackground);
    }
    // The pixel under a design point, read from what has been drawn.
    Rgba at(Vec2 design) {
        // Fetched once and kept, because one test looks up tens of thousands of points per
        // picture. Later drawing stays invisible here until redraw() empties the cache.
        if (pixels_.empty()) pixels_ = canvas_->read_pixels();
        Vec2 p = canvas_->to_pixels(design);
        // floor rather than a plain cast: a cast turns -0.5 into 0 and would let a point just off
        // the canvas through the check below. Design (100.5, 200.5) becomes pixel (100.5, 823.5),
        // so column 100, row 823.
        int x = int(std::floor(p.x)), y = int(std::floor(p.y));
        const int w = canvas_->pixel_width(), h = canvas_->pixel_height();
        // Design y = 0 maps to row 1024, one past the last, so a point on the bottom edge counts
        // as off the canvas; y = 1024 maps to row 0 and is accepted.
        if (x < 0 || y < 0 || x >= w || y >= h) {
            // ADD_FAILURE records the failure without returning, which an ASSERT macro cannot do
            // in a function that returns a value. The caller then gets four zeros.
            ADD_FAILURE() << "not on the canvas: " << design.x << "," << design.y;
            return {};
        }
        // Four bytes per pixel, rows packed without padding. Widening y first keeps the whole
        // product in size_t.
        const uint8_t* q = &pixels_[(size_t(y) * w + x) * 4];
        return {q[0], q[1], q[2], q[3]};
    }
    // Draws nothing; it only empties the cache so that the next at() reads the canvas again.
    void redraw() { pixels_.clear(); }

    static constexpr Color4B kBackground{10, 20, 30, 255};
    std::unique_ptr<SdlCanvas> canvas_;
    std::vector<uint8_t> pixels_;
};

// Checks the four channels separately and lets the test go on after a mismatch. A tolerance of 0
// demands the exact colour; the larger ones leave room for rounding in blending and sampling.
void expect_near(Rgba got, Rgba want, int tolerance, const std::string& where) {
    EXPECT_NEAR(got.r, want.r, tolerance) << where;
    EXPECT_NEAR(got.g, want.g, tolerance) << where;
    EXPECT_NEAR(got.b, want.b, tolerance) << where;
    EXPECT_NEAR(got.a, want.a, tolerance) << where;
}

TexturePtr solid(int w, int h, Color4B c) {
    std::vector<uint8_t> px(size_t(w) * h * 4);
    for (size_t i = 0; i < px.size(); i += 4) {
        px[i] = c.r;
        px[i + 1] = c.g;
        px[i + 2] = c.b;
        px[i + 3] = c.a;
    }
    return std::make_shared<Texture>(w, h, std::move(px), "solid");
}

// Four quadrants: top left red, top right green, bottom left blue, bottom right white.
TexturePtr quadrants(int w, int h) {
    std::vector<uint8_t> px(size_t(w) * h * 4);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            uint8_t* p = &px[(size_t(y) * w + x) * 4];
            // Row 0 is the top of the image. For 40 x 20 the split falls after row 9 and column
            // 19; with an odd size the extra row or column goes to the bottom or the right.
            bool top = y < h / 2, left = x < w / 2;
            Color4B c = top ? (left ? Color4B{255, 0, 0, 255} : Color4B{0, 255, 0, 255})
                            : (left ? Color4B{0, 0, 255, 255} : Color4B{255, 255, 255, 255});
            p[0] = c.r;
            p[1] = c.g;
            p[2] = c.b;
            p[3] = c.a;
        }
    return std::make_shared<Texture>(w, h, std::move(px), "quadrants");
}

// With y up, positive degrees turn clockwise: at 90 the cosine is about 0 and the sine 1, so (1,
// 0) goes to (a, b) = (0, -1), straight down.
Affine rotate_cw(float degrees) {
    const float r = degrees * 3.14159265f / 180.f, c = std::cos(r), s = std::sin(r);
    return Affine{c, -s, s, c, 0, 0};
}

// Needs a nonzero determinant, so no scale in the matrix may be 0; a negative one, from mirroring,
// is fine. For scale 2 and shift (100, 100) the result has scale 0.5 and shift (-50, -50), which
// takes (150, 120) back to (25, 10).
Affine invert(const Affine& m) {
    const float det = m.a * m.d - m.b * m.c;
    Affine i{m.d / det, -m.b / det, -m.c / det, m.a / det, 0, 0};
    // The shift is undone through the already inverted a, b, c and d, so these two lines must
    // follow the one that fills them.
    i.tx = -(i.a * m.tx + i.c * m.ty);
    i.ty = -(i.b * m.tx + i.d * m.ty);
    return i;
}

Rgba to_rgba(Color4B c) { return {c.r, c.g, c.b, c.a}; }

TEST_F(HeadlessCanvas, DesignAreaCoversTheOutputWithTheOriginBottomLeft) {
    EXPECT_EQ(canvas_->pixel_width(), 768);
    EXPECT_EQ(canvas_->pixel_height(), 1024);
    // At the default size one design unit is one pixel, and only y is turned over: row = 1024 - y.
    EXPECT_EQ(canvas_->to_pixels({0, 0}), Vec2(0, 1024));
    EXPECT_EQ(canvas_->to_pixels({768, 1024}), Vec2(768, 0));

    auto half = SdlCanvas::headless(384, 256);
    ASSERT_TRUE(half);
    // The axes scale separately: x by 384/768 = 0.5, y by 256/1024 = 0.25. So (768, 512) gives x =
    // 384 and row 256 - 128 = 128.
    EXPECT_EQ(half->to_pixels({768, 512}), Vec2(384, 128));
    half->clear(kBackground);
    half->fill_rect(Affine::translation(100, 100), {200, 400}, Color4B{255, 0, 0, 255});
    auto px = half->read_pixels();
    ASSERT_EQ(px.size(), size_t(384 * 256 * 4));
    // Returns only the red byte, which is enough to tell the rectangle (255) from the background
    // (10).
    auto pixel = [&](int x, int y) { return px[(size_t(y) * 384 + x) * 4]; };
    // Design x 100..300 -> pixels 50..150; design y 100..500 -> rows 256-125=131 .. 256-25=231.
    EXPECT_EQ(pixel(100, 180), 255);
    // This point and the next lie just inside two opposite corners; the four after them lie about
    // three pixels outside the left, right, top and bottom edges. Without the y flip the rectangle
    // would fill rows 25 to 125 and miss these points.
    EXPECT_EQ(pixel(52, 133), 255);
    EXPECT_EQ(pixel(148, 229), 255);
    EXPECT_EQ(pixel(47, 180), kBackground.r);
    EXPECT_EQ(pixel(153, 180), kBackground.r);
    EXPECT_EQ(pixel(100, 128), kBackground.r);
    EXPECT_EQ(pixel(100, 234), kBackground.r);
}

TEST_F(HeadlessCanvas, FillRectCoversExactlyItsBox) {
    const Color4B red{200, 10, 10, 255};
    canvas_->fill_rect(Affine::translation(100, 200), {50, 30}, red);
    for (float x = 90; x <= 160; x += 1)
        for (float y = 190; y <= 240; y += 1) {
            // Sampling at centres keeps every point half a unit away from the box's edges, so no
            // sample depends on which side owns an edge. Column 100 is tested at 100.5 and must be
            // filled, column 150 at 150.5 and must not.
            const float cx = x + 0.5f, cy = y + 0.5f;  // pixel centres
            const bool inside = cx > 100 && cx < 150 && cy > 200 && cy < 230;
            const Rgba want = inside ? to_rgba(red) : to_rgba(kBackground);
            Rgba got = at({cx, cy});
            // Comparing red alone separates the two colours, 200 against 10. ASSERT stops at the
            // first wrong pixel instead of reporting up to 71 x 51 of them.
            ASSERT_EQ(got.r, want.r) << "at " << cx << "," << cy;
        }
}

// The full affine: anchor, non-uniform scale, clockwise rotation, a parent's uneven scale (shear),
// translation; on small and on screen-sized images.
TEST_F(HeadlessCanvas, RotatedScaledAnchoredQuadLandsWhereTheTransformPutsIt) {
    auto small = quadrants(40, 20);
    auto big = quadrants(768, 1024);
    // The anchor is a fraction of the content size, and at is the design point where the anchor
    // lands. The parent scale defaults to 1, so only the sheared cases name it.
    struct Case { const char* name; const Texture* tex; Size content; float rotation, sx, sy, anchor_x, anchor_y;
                  Vec2 at; float parent_sx = 1, parent_sy = 1; };
    const Case cases[] = {
        {"axis aligned", small.get(), {40, 20}, 0, 2, 2, 0, 0, {100, 100}},
        {"turned 30", small.get(), {40, 20}, 30, 2, 3, 0.5f, 0.5f, {400, 500}},
        {"turned -75", small.get(), {40, 20}, -75, 3, 1.5f, 0.2f, 0.9f, {300, 700}},
        {"upside down", small.get(), {40, 20}, 180, 2.5f, 2.5f, 1, 0, {600, 300}},
        {"mirrored", small.get(), {40, 20}, 20, -3, 2, 0.5f, 0.5f, {400, 400}},
        {"sheared", small.get(), {40, 20}, 40, 2, 2, 0.5f, 0.5f, {400, 600}, 2.0f, 0.8f},
        {"screen-sized", big.get(), {768, 1024}, 0, 0.9f, 0.9f, 0, 0, {40, 50}},
        {"screen-sized turned", big.get(), {768, 1024}, 90, 0.3f, 0.25f, 0.5f, 0.5f, {384, 512}},
        {"screen-sized sheared", big.get(), {768, 1024}, 15, 0.3f, 0.3f, 0.5f, 0.5f, {384, 512}, 1.5f, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Size content = c.content;
        // The cases share one canvas and one pixel cache, so both must start afresh or a case
        // would be judged by the picture before it.
        canvas_->clear(kBackground);
        redraw();
        // Read from right to left: move the anchor to the origin, scale, turn, apply the parent's
        // scale, then move into place. For "turned 30" the first step shifts by (-20, -10), so the
        // image's centre ends at (400, 500). The parent's scale must stay outside the turn, as
        // that is what produces the shear.
        const Affine world = Affine::translation(c.at.x, c.at.y) * Affine::scaling(c.parent_sx, c.parent_sy) *
                             rotate_cw(c.rotation) * Affine::scaling(c.sx, c.sy) *
                             Affine::translation(-c.anchor_x * content.width, -c.anchor_y * content.height);
        canvas_->draw_texture(*c.tex, world, content, Color4B{255, 255, 255, 255});
        const Affine back = invert(world);
        int inside_checked = 0, outside_checked = 0;
        for (float x = 0; x < 768; x += 4)
            for (float y = 0; y < 1024; y += 4) {
                const Vec2 p{x + 0.5f, y + 0.5f};
                // Taking the sample back into the image's own space turns the question of inside
                // or outside into a plain box test, whatever the turn or shear.
                const Vec2 local = back.apply(p);
                // Stay 1.5 design units away from every edge, measured in local units.
                const float mx = 2.f / std::abs(c.sx * c.parent_sx) + 2.f / std::abs(c.sx * c.parent_sy);
                // A distance on screen is divided by the scale to get local units, with abs for
                // mirrored images. Both parent scales count because a turned axis may run along
                // either. For "turned 30" this is 2/3 + 2/3, about 1.33 local units, or 4 design
                // units once scaled by 3.
                const float my = 2.f / std::abs(c.sy * c.parent_sy) + 2.f / std::abs(c.sy * c.parent_sx);
                const bool in = local.x > mx && local.x < content.width - mx && local.y > my && local.y < content.height - my;
                const bool out = local.x < -mx || local.x > content.width + mx || local.y < -my || local.y > content.height + my;
                // And away from the lines between the quadrants.
                const bool near_split = std::abs(local.x - content.width / 2) < mx || std::abs(local.y - content.height / 2) < my;
                Rgba got = at(p);
                // Samples in the band along the edges or near the quadrant lines are neither
                // checked nor counted, since sampling may go either way there.
                if (in && !near_split) {
                    // Local y grows upwards although the image's rows run downwards, so the upper
                    // half is y above the middle.
                    const bool top = local.y > content.height / 2, left = local.x < content.width / 2;
                    const Rgba want = top ? (left ? Rgba{255, 0, 0, 255} : Rgba{0, 255, 0, 255})
                                          : (left ? Rgba{0, 0, 255, 255} : Rgba{255, 255, 255, 255});
                    expect_near(got, want, 2, "inside at " + std::to_string(p.x) + "," + std::to_string(p.y));
                    ++inside_checked;
                } else if (out) {
                    // Tolerance 0: outside the quad the background must be untouched, so even a
                    // faint fringe fails.
                    expect_near(got, to_rgba(kBackground), 0, "outside at " + std::to_string(p.x) + "," + std::to_string(p.y));
                    ++outside_checked;
                }
                // expect_near does not stop the test, and a misplaced quad could otherwise report
                // thousands of the 192 x 256 samples. This ends the remaining cases too.
                if (HasFailure()) return;
            }
        // Guards against passing with nothing checked, for instance if the margins swallowed the
        // image or the quad missed the canvas.
        EXPECT_GT(inside_checked, 10);
        EXPECT_GT(outside_checked, 100);
    }
}

TEST_F(HeadlessCanvas, FlipYTurnsTheImageUpsideDown) {
    auto tex = quadrants(40, 20);
    canvas_->draw_texture(*tex, Affine::translation(100, 100), {40, 20}, Color4B{}, Blend::Alpha, true);
    // The image spans (100, 100) to (140, 120), so each quadrant is 20 x 10 units and this point
    // is in the lower left, which would be blue without the flip.
    expect_near(at({110, 105}), {255, 0, 0, 255}, 0, "red now bottom left");
    expect_near(at({110, 115}), {0, 0, 255, 255}, 0, "blue now top left");
}

TEST_F(HeadlessCanvas, OpacityAndTintBlendWithWhatIsBelow) {
    canvas_->clear(Color4B{255, 255, 255, 255});
    auto black = solid(8, 8, Color4B{0, 0, 0, 255});
    auto white = solid(8, 8, Color4B{255, 255, 255, 255});
    auto half_alpha = solid(8, 8, Color4B{0, 0, 0, 128});
    // The colour multiplies the texture, and its alpha multiplies the texture's alpha. Over white,
    // black at 128/255 leaves 255 x (1 - 0.502) = 127. Texture alpha 128 with colour alpha 128
    // covers about 0.252, which leaves 191.
    struct Case { const Texture* tex; Color4B color; Rgba want; };
    const Case cases[] = {
        {black.get(), Color4B{255, 255, 255, 128}, {127, 127, 127, 255}},
        {black.get(), Color4B{255, 255, 255, 64}, {191, 191, 191, 255}},
        {black.get(), Color4B{255, 255, 255, 0}, {255, 255, 255, 255}},
        {white.get(), Color4B{255, 0, 0, 255}, {255, 0, 0, 255}},
        {white.get(), Color4B{0, 128, 255, 255}, {0, 128, 255, 255}},
        {half_alpha.get(), Color4B{255, 255, 255, 255}, {127, 127, 127, 255}},
        {half_alpha.get(), Color4B{255, 255, 255, 128}, {191, 191, 191, 255}},
    };
    float x = 20;
    for (const auto& c : cases) {
        canvas_->draw_texture(*c.tex, Affine::translation(x, 500), {30, 30}, c.color);
        x += 40;
    }
    // Must start and step exactly as in the drawing loop, because x is the only link between a
    // case and its square. Adding 15 hits the middle of each 30-unit square.
    x = 20;
    for (const auto& c : cases) {
        expect_near(at({x + 15, 515}), c.want, 2, "case at x " + std::to_string(x));
        x += 40;
    }
}

TEST_F(HeadlessCanvas, LaterDrawsLandOnTop) {
    auto blue = solid(4, 4, Color4B{0, 0, 255, 255});
    // Red spans 100 to 200, blue 150 to 250 and green 220 to 320 on both axes. Filled rectangles
    // alternate with a textured one, so the order has to hold across both kinds of call.
    canvas_->fill_rect(Affine::translation(100, 100), {100, 100}, Color4B{255, 0, 0, 255});
    canvas_->draw_texture(*blue, Affine::translation(150, 150), {100, 100}, Color4B{});
    canvas_->fill_rect(Affine::translation(220, 220), {100, 100}, Color4B{0, 255, 0, 255});
    expect_near(at({120, 120}), {255, 0, 0, 255}, 0, "red alone");
    expect_near(at({175, 175}), {0, 0, 255, 255}, 0, "blue over red");
    expect_near(at({235, 235}), {0, 255, 0, 255}, 0, "green over blue");
    expect_near(at({300, 300}), {0, 255, 0, 255}, 0, "green alone");
}

TEST_F(HeadlessCanvas, AdditiveBlendAddsColour) {
    canvas_->clear(Color4B{100, 0, 0, 255});
    auto green = solid(4, 4, Color4B{0, 100, 0, 255});
    canvas_->draw_texture(*green, Affine::translation(100, 100), {50, 50}, Color4B{}, Blend::Additive);
    expect_near(at({125, 125}), {100, 100, 0, 255}, 1, "added");
    // Half strength adds 100 x 128/255, about 50, to the green already there: 100 becomes 150.
    canvas_->draw_texture(*green, Affine::translation(100, 100), {50, 50}, Color4B{255, 255, 255, 128}, Blend::Additive);
    // The check above filled the pixel cache; without this the next one would still see green at
    // 100.
    redraw();
    expect_near(at({125, 125}), {100, 150, 0, 255}, 2, "added at half strength");
}

TEST_F(HeadlessCanvas, TrianglesAreDrawnWithTheirVertexColours) {
    const Color4B c{0, 200, 100, 255};
    // The slanted edge is the line x + y = 400, so (150, 150) with sum 300 is inside and (250,
    // 250) with sum 500 is outside.
    ColoredVertex tri[3] = {{{100, 100}, c}, {{300, 100}, c}, {{100, 300}, c}};
    canvas_->draw_triangles(nullptr, tri, Blend::Alpha);
    expect_near(at({150, 150}), to_rgba(c), 0, "inside");
    expect_near(at({250, 250}), to_rgba(kBackground), 0, "beyond the slanted edge");
    expect_near(at({150, 90}), to_rgba(kBackground), 0, "below");

    auto tex = quadrants(40, 20);
    const Color4B w{};
    // Two triangles making a quad textured with the bottom-right quadrant only.
    ColoredVertex quad[6] = {{{400, 400}, w, 0.5f, 1.0f}, {{500, 400}, w, 1.0f, 1.0f}, {{500, 500}, w, 1.0f, 0.5f},
                             {{400, 400}, w, 0.5f, 1.0f}, {{500, 500}, w, 1.0f, 0.5f}, {{400, 500}, w, 0.5f, 0.5f}};
    canvas_->draw_triangles(tex.get(), quad, Blend::Alpha);
    redraw();
    expect_near(at({450, 450}), {255, 255, 255, 255}, 2, "white quadrant");
}

TEST_F(HeadlessCanvas, UploadsOncePerCanvasAndOutlivesTheCanvas) {
    auto tex = solid(4, 4, Color4B{0, 255, 0, 255});
    const uint64_t before = canvas_->uploads();
    {
        auto other = SdlCanvas::headless(64, 64);
        other->draw_texture(*tex, Affine::identity(), {768, 1024}, Color4B{});
        EXPECT_EQ(other->uploads(), 1u);
        EXPECT_TRUE(other->has_copy(*tex));
        canvas_->draw_texture(*tex, Affine::translation(10, 10), {10, 10}, Color4B{});
        canvas_->draw_texture(*tex, Affine::translation(30, 10), {10, 10}, Color4B{});
        EXPECT_EQ(canvas_->uploads(), before + 1) << "one copy for this canvas, drawn twice";
        auto px = other->read_pixels();
        EXPECT_EQ(px[1], 255);
    }  // the other canvas is gone, and its copy with it
    canvas_->draw_texture(*tex, Affine::translation(50, 10), {10, 10}, Color4B{});
    expect_near(at({55, 15}), {0, 255, 0, 255}, 0, "after the other canvas died");
    expect_near(at({15, 15}), {0, 255, 0, 255}, 0, "first draw");
    // Drops the last owner, so the canvas is then destroyed while it has drawn from an image that
    // no longer exists.
    tex.reset();
    canvas_.reset();  // the picture went before the canvas
}

// The canvas keeps its copies by picture: a picture gone and a new one made where it was get a
// copy each, never the old one (pictures made apart from their count of owners, so that the
// allocator may hand the same place to the next one).
TEST_F(HeadlessCanvas, APictureMadeWhereAGoneOneWasShowsItsOwnPixels) {
    auto solid_apart = [](Color4B c) {
        std::vector<uint8_t> px(4 * 4 * 4);
        for (size_t i = 0; i < px.size(); i += 4) px[i] = c.r, px[i + 1] = c.g, px[i + 2] = c.b, px[i + 3] = c.a;
        // A separate new, unlike make_shared, puts the Texture in an allocation of its own, which
        // is freed as soon as the last owner goes.
        return TexturePtr(new Texture(4, 4, std::move(px), "solid"));
    };
    int same_place = 0;
    for (int round = 0; round < 8; ++round) {
        // Rounds alternate between red and green, so a copy left over from the round before would
        // show the wrong colour.
        const uint8_t g = round % 2 ? 255 : 0;
        auto tex = solid(4, 4, Color4B{uint8_t(255 - g), g, 0, 255});
        canvas_->clear({0, 0, 0, 255});  // between frames, the copies of pictures gone go
        canvas_->draw_texture(*tex, Affine::translation(10, 10), {10, 10}, Color4B{});
        redraw();
        expect_near(at({15, 15}), {uint8_t(255 - g), g, 0, 255}, 0, "round " + std::to_string(round));
        auto other = solid_apart(Color4B{0, 0, 255, 255});  // gone within the frame, no clear between
        canvas_->draw_texture(*other, Affine::translation(30, 10), {10, 10}, Color4B{});
        // Kept only to compare addresses; it must not be dereferenced once other is reset.
        const Texture* was = other.get();
        other.reset();
        auto next = solid_apart(Color4B{255, 255, 255, 255});
        same_place += next.get() == was;
        canvas_->draw_texture(*next, Affine::translation(50, 10), {10, 10}, Color4B{});
        redraw();
        expect_near(at({55, 15}), {255, 255, 255, 255}, 0, "made within the frame, round " + std::to_string(round));
    }
    // Reuse of an address is up to the allocator, so its absence is reported but is not a failure;
    // the colour checks hold either way.
    if (same_place == 0) std::cout << "[ note     ] the allocator never gave a picture the place of the one gone\n";
}

TEST_F(HeadlessCanvas, OffscreenPictureIsUprightAndLeavesTheOutputAlone) {
    canvas_->fill_rect(Affine::translation(0, 0), {768, 1024}, Color4B{50, 60, 70, 255});
    ASSERT_TRUE(canvas_->begin_offscreen(768, 1024));
    EXPECT_EQ(canvas_->pixel_width(), 768);
    // y from 512 to 1024 becomes rows 0 to 511 of the picture. The red below covers rows 768 to
    // 1023 in columns 0 to 383, which leaves (700, 1020) undrawn.
    canvas_->fill_rect(Affine::translation(0, 512), {768, 512}, Color4B{0, 0, 255, 255});  // top half blue
    canvas_->fill_rect(Affine::translation(0, 0), {384, 256}, Color4B{255, 0, 0, 255});    // bottom-left red
    TexturePtr snap = canvas_->end_offscreen("snapshot");
    ASSERT_TRUE(snap);
    ASSERT_EQ(snap->width(), 768);
    ASSERT_EQ(snap->height(), 1024);
    auto px = [&](int x, int y) {
        const uint8_t* p = &snap->pixels()[(size_t(y) * 768 + x) * 4];
        return Rgba{p[0], p[1], p[2], p[3]};
    };
    expect_near(px(10, 10), {0, 0, 255, 255}, 0, "first row is the top");
    expect_near(px(10, 1020), {255, 0, 0, 255}, 0, "last row is the bottom");
    expect_near(px(700, 1020), {0, 0, 0, 0}, 0, "never drawn: transparent");

    // The output still has what was drawn before the offscreen picture.
    expect_near(at({400, 400}), {50, 60, 70, 255}, 0, "output untouched");

    // Drawn back without a flip it looks as it did.
    canvas_->draw_texture(*snap, Affine::identity(), {768, 1024}, Color4B{});
    // The check on the untouched output filled the cache before the snapshot was drawn.
    redraw();
    expect_near(at({10, 1000}), {0, 0, 255, 255}, 0, "top is blue");
    expect_near(at({10, 10}), {255, 0, 0, 255}, 0, "bottom left is red");
    expect_near(at({700, 10}), {50, 60, 70, 255}, 0, "transparent part shows what is below");
    EXPECT_EQ(canvas_->end_offscreen("nothing open"), nullptr);
}

// The capture's frame finds its picture ready and leaves making the next one to a later frame;
// neither the frame that asks for one (a new screen's first) nor the next makes it.
TEST_F(HeadlessCanvas, AReadyOffscreenPictureIsMadeBetweenFramesAndReplacedAfterTheFrameThatUsedIt) {
    canvas_->prepare_offscreen(64, 32);
    EXPECT_FALSE(canvas_->offscreen_ready()) << "made in the middle of a frame";
    // The request comes mid-frame. The first present and clear must still leave nothing ready, and
    // the second must have the picture.
    for (int frame = 0; frame < 2; ++frame) {
        canvas_->present();
        canvas_->clear(kBackground);
        EXPECT_EQ(canvas_->offscreen_ready(), frame == 1) << "frame " << frame;
    }
    ASSERT_TRUE(canvas_->offscreen_ready());

    ASSERT_TRUE(canvas_->begin_offscreen(32, 32));  // another size: made for it, the ready one stays
    canvas_->end_offscreen("other");
    EXPECT_TRUE(canvas_->offscreen_ready());

    ASSERT_TRUE(canvas_->begin_offscreen(64, 32));
    // Beginning with the matching size takes the ready picture, so none is left.
    EXPECT_FALSE(canvas_->offscreen_ready());
    canvas_->fill_rect(Affine::translation(0, 0), {768, 1024}, Color4B{0, 0, 255, 255});
    TexturePtr first = canvas_->end_offscreen("first");
    ASSERT_TRUE(first);
    // A clear without a present does not count as a new frame, so no replacement may appear yet.
    // After the present below one does, without another prepare_offscreen call.
    canvas_->clear(kBackground);  // the same frame goes on
    EXPECT_FALSE(canvas_->offscreen_ready());
    canvas_->present();
    canvas_->clear(kBackground);
    ASSERT_TRUE(canvas_->offscreen_ready());

    // The next picture starts clear, and the first one keeps what it showed.
    ASSERT_TRUE(canvas_->begin_offscreen(64, 32));
    TexturePtr second = canvas_->end_offscreen("second");
    ASSERT_TRUE(second);
    ASSERT_EQ(second->pixels().size(), size_t(64) * 32 * 4);
    // Alpha 0 shows that the blue of the first picture did not leak into the second, and the
    // checks after it that the first holds its own pixels.
    EXPECT_EQ(second->pixels()[3], 0);
    EXPECT_EQ(first->pixels()[2], 255);
    EXPECT_EQ(first->pixels()[3], 255);
}

TEST_F(HeadlessCanvas, OffscreenPicturesNest) {
    // Pictures close in reverse order of opening. Ending the inner one makes the 100-wide one the
    // target again, and ending that returns to the 768-wide output.
    ASSERT_TRUE(canvas_->begin_offscreen(100, 100));
    canvas_->clear(Color4B{255, 0, 0, 255});
    ASSERT_TRUE(canvas_->begin_offscreen(50, 50));
    canvas_->clear(Color4B{0, 255, 0, 255});
    TexturePtr inner = canvas_->end_offscreen("inner");
    EXPECT_EQ(canvas_->pixel_width(), 100);
    TexturePtr outer = canvas_->end_offscreen("outer");
    ASSERT_TRUE(inner && outer);
    EXPECT_EQ(inner->width(), 50);
    EXPECT_EQ(inner->pixels()[1], 255);
    EXPECT_EQ(outer->width(), 100);
    EXPECT_EQ(outer->pixels()[0], 255);
    EXPECT_EQ(canvas_->pixel_width(), 768);
}

// A capture saved as the game saves it reads back upright from the file.
TEST_F(HeadlessCanvas, CaptureSavedToFileReadsBackUpright) {
    ASSERT_TRUE(canvas_->begin_offscreen(768, 1024));
    canvas_->fill_rect(Affine::identity(), {768, 1024}, Color4B{255, 255, 0, 255});
    canvas_->fill_rect(Affine::translation(0, 1000), {768, 24}, Color4B{0, 0, 0, 255});  // black strip at the top
    TexturePtr snap = canvas_->end_offscreen("capture");
    ASSERT_TRUE(snap);
    const std::string path = ::testing::TempDir() + "glowup_canvas_capture.png";
    // get() waits for the write to finish; the file must be complete before it is opened below.
    ASSERT_TRUE(save_png_async(path, snap->width(), snap->height(), snap->pixels()).get());
    FILE* f = std::fopen(path.c_str(), "rb");
    ASSERT_TRUE(f);
    std::vector<uint8_t> bytes;
    // An int, so that EOF stays distinct from a byte of 255, which image data may contain.
    int ch;
    while ((ch = std::fgetc(f)) != EOF) bytes.push_back(uint8_t(ch));
    std::fclose(f);
    // Removed before the decoding is checked, so a failed check leaves no file behind.
    std::remove(path.c_str());
    TexturePtr back = decode_image(bytes.data(), bytes.size(), "capture");
    ASSERT_TRUE(back);
    EXPECT_EQ(back->width(), 768);
    EXPECT_EQ(back->height(), 1024);
    const auto& p = back->pixels();
    // The strip covers y from 1000 to 1024, rows 0 to 23. Its red is 0 and yellow's is 255, so an
    // upside-down file would swap this value with the one below.
    EXPECT_EQ(p[0], 0) << "top row black";
    EXPECT_EQ(p[(size_t(1023) * 768) * 4], 255) << "bottom row yellow";
    EXPECT_EQ(p[(size_t(1023) * 768) * 4 + 3], 255) << "opaque";
}

}  // namespace
