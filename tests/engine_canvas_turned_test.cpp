// Turned images on the headless software canvas keep their exact size in pixels: the float noise
// of the turn must not cost them a row or a column (nor a resampling pass).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/sdl_canvas.h"

using namespace engine;

namespace {

TexturePtr solid(int w, int h) {
    std::vector<uint8_t> px(size_t(w) * h * 4, 255);
    return std::make_shared<Texture>(w, h, std::move(px), "white");
}

struct Footprint {
    int count = 0, min_x = 1 << 30, min_y = 1 << 30, max_x = -1, max_y = -1;
    int width() const { return max_x - min_x + 1; }
    int height() const { return max_y - min_y + 1; }
};

// Where the white image landed on the black canvas.
Footprint white_pixels(SdlCanvas& canvas) {
    const std::vector<uint8_t> px = canvas.read_pixels();
    const int w = canvas.pixel_width(), h = canvas.pixel_height();
    Footprint f;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            if (px[(size_t(y) * w + x) * 4] > 127) {
                ++f.count;
                f.min_x = std::min(f.min_x, x);
                f.max_x = std::max(f.max_x, x);
                f.min_y = std::min(f.min_y, y);
                f.max_y = std::max(f.max_y, y);
            }
    return f;
}

TEST(TurnedImage, QuarterTurnsKeepEveryRowAndColumn) {
    struct Case {
        int w, h;
        float degrees;
        Vec2 at;  // where the image's centre goes, on whole pixels
    };
    const Case cases[] = {
        {48, 48, 90, {200, 300}},  {48, 48, 180, {200, 300}}, {48, 48, 270, {333, 517}},
        {48, 48, -90, {100, 900}}, {48, 48, 450, {400, 400}}, {40, 20, 90, {250, 250}},
        {40, 20, 270, {500, 700}}, {64, 30, 180, {600, 120}}, {21, 35, 90, {301, 401}},
    };
    auto canvas = SdlCanvas::headless();
    ASSERT_TRUE(canvas);
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h) + " turned " + std::to_string(c.degrees));
        canvas->clear({0, 0, 0, 255});
        auto tex = solid(c.w, c.h);
        const Affine world = Affine::translation(c.at.x, c.at.y) * Affine::rotation_cw(c.degrees) *
                             Affine::translation(-c.w / 2.f, -c.h / 2.f);
        canvas->draw_texture(*tex, world, {float(c.w), float(c.h)}, Color4B{});
        const Footprint f = white_pixels(*canvas);
        const bool sideways = int(c.degrees / 90) % 2 != 0;
        EXPECT_EQ(f.count, c.w * c.h);
        EXPECT_EQ(f.width(), sideways ? c.h : c.w);
        EXPECT_EQ(f.height(), sideways ? c.w : c.h);
    }
}

// Any other turn: the picture covers the area of the turned rectangle, not of a smaller one.
TEST(TurnedImage, OtherTurnsCoverTheirWholeArea) {
    const float turns[] = {10, 30, 45, 137, 200, 333};
    auto canvas = SdlCanvas::headless();
    ASSERT_TRUE(canvas);
    for (float degrees : turns) {
        SCOPED_TRACE("turned " + std::to_string(degrees));
        canvas->clear({0, 0, 0, 255});
        auto tex = solid(48, 48);
        const Affine world = Affine::translation(300, 400) * Affine::rotation_cw(degrees) * Affine::translation(-24, -24);
        canvas->draw_texture(*tex, world, {48, 48}, Color4B{});
        const Footprint f = white_pixels(*canvas);
        // Nearest sampling of a turned square loses or gains a few pixels along its edges, far
        // less than the 95 of a lost row and column.
        EXPECT_NEAR(f.count, 48 * 48, 24) << "covered " << f.count;
    }
}

}  // namespace
