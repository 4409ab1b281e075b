// TrueType text rendered into textures.
#include <gtest/gtest.h>

#include <filesystem>

#include "engine/log.h"
#include "engine/sdl_canvas.h"
#include "engine/text_raster.h"

using namespace engine;

namespace {

// Tries the fallback paths in their listed order and returns the first that exists on disk. An
// empty string means none does, which SetUp turns into a failure.
std::string machine_font() {
    for (const auto& p : fallback_font_paths())
        if (std::filesystem::exists(p)) return p;
    return {};
}

class TextRaster : public ::testing::Test {
protected:
    void SetUp() override {
        font_ = machine_font();
        // A fatal failure in SetUp makes gtest skip the test body but still run TearDown, so the
        // tests can use font_ without checking it.
        ASSERT_FALSE(font_.empty()) << "the DejaVu or FreeFont package is part of the build dependencies";
        close_fonts();
        set_stderr_logging(false);
    }
    void TearDown() override {
        close_fonts();
        set_stderr_logging(true);
    }
    std::string font_;
};

struct Coverage {
    int covered = 0;       // pixels with any alpha
    int solid = 0;         // nearly opaque pixels
    int wrong_colour = 0;  // covered pixels whose colour is not the text's
};

// Walks the RGBA bytes four at a time. Pixels with zero alpha are skipped before the colour check,
// as their colour never shows. The alpha of c plays no part.
Coverage coverage(const Texture& t, Color4B c) {
    Coverage k;
    const auto& px = t.pixels();
    for (size_t i = 0; i < px.size(); i += 4) {
        if (px[i + 3] == 0) continue;
        ++k.covered;
        if (px[i + 3] > 200) ++k.solid;
        // Each channel may be off by one for rounding. The bytes are promoted to int, so a
        // difference below zero does not wrap.
        if (std::abs(px[i] - c.r) > 1 || std::abs(px[i + 1] - c.g) > 1 || std::abs(px[i + 2] - c.b) > 1) ++k.wrong_colour;
    }
    return k;
}

TEST_F(TextRaster, GlyphsCarryTheTextColourWithCoverageInAlpha) {
    const Color4B colours[] = {{255, 255, 255, 255}, {255, 0, 0, 255}, {20, 160, 90, 255}};
    for (const auto& c : colours) {
        // The green values 255, 0 and 160 tell the three colours apart; the cast prints a number,
        // not a character.
        SCOPED_TRACE(int(c.g));
        TexturePtr t = render_text("Little Glimmerina", font_, 45, c);
        ASSERT_TRUE(t);
        EXPECT_FALSE(t->is_placeholder());
        EXPECT_GT(t->width(), 200);
        EXPECT_GT(t->height(), 40);
        EXPECT_LT(t->height(), 80);
        EXPECT_EQ(t->pixels().size(), size_t(t->width()) * t->height() * 4);
        Coverage k = coverage(*t, c);
        EXPECT_GT(k.solid, 200);
        EXPECT_LT(k.covered, t->width() * t->height() / 2);  // glyphs, not a filled box
        EXPECT_EQ(k.wrong_colour, 0);
    }
}

TEST_F(TextRaster, SizeAndTextShapeTheTexture) {
    const Color4B white{};
    TexturePtr s44 = render_text("Costumes", font_, 44, white);
    TexturePtr s45 = render_text("Costumes", font_, 45, white);
    TexturePtr s90 = render_text("Costumes", font_, 90, white);
    TexturePtr longer = render_text("Costumes And Ready", font_, 45, white);
    TexturePtr two_lines = render_text("Costumes\nAnd Ready", font_, 45, white);
    EXPECT_LT(s44->width(), s45->width());
    EXPECT_LE(s44->height(), s45->height());
    // Multiplies before dividing, since 18 / 10 alone would be 1 in integers: a height of 50 asks
    // for more than 90.
    EXPECT_GT(s90->height(), s45->height() * 18 / 10);
    EXPECT_GT(longer->width(), s45->width());
    EXPECT_GE(two_lines->height(), s45->height() * 2 - 2);
    EXPECT_LT(two_lines->width(), longer->width());
}

TEST_F(TextRaster, EmptyTextHasNoWidth) {
    TexturePtr t = render_text("", font_, 30, Color4B{});
    EXPECT_EQ(t->width(), 0);
    EXPECT_GT(t->height(), 0);
    EXPECT_FALSE(t->is_placeholder());
}

TEST_F(TextRaster, MissingFontFallsBackWithOneLogLine) {
    LogCapture log;
    TexturePtr a = render_text("Everyone likes to dress", "fonts/No Such Font.ttf", 45, Color4B{255, 0, 0, 255});
    TexturePtr b = render_text("Every girl", "fonts/No Such Font.ttf", 45, Color4B{255, 0, 0, 255});
    TexturePtr c = render_text("Every girl", "fonts/No Such Font.ttf", 20, Color4B{255, 0, 0, 255});
    for (const auto& t : {a, b, c}) {
        ASSERT_TRUE(t);
        EXPECT_FALSE(t->is_placeholder());
        EXPECT_GT(coverage(*t, Color4B{255, 0, 0, 255}).solid, 20);
    }
    // Three calls with two texts and two sizes share one missing path, so the line is logged per
    // path, not per call.
    EXPECT_EQ(log.lines().size(), 1u);
    EXPECT_EQ(log.count_containing("fonts/No Such Font.ttf"), 1);
}

TEST_F(TextRaster, TextDrawnOnTheCanvasShowsItsColour) {
    auto canvas = SdlCanvas::headless();
    ASSERT_TRUE(canvas);
    canvas->clear(Color4B{0, 0, 0, 255});
    TexturePtr t = render_text("Glimmerina", font_, 45, Color4B{255, 255, 0, 255});
    const Size content{float(t->width()), float(t->height())};
    // Taking off half the size puts the middle of the text at (375.01, 750), with y counted up
    // from the bottom.
    canvas->draw_texture(*t, Affine::translation(375.01f - content.width / 2, 750 - content.height / 2), content, Color4B{});
    auto px = canvas->read_pixels();
    int yellow = 0, elsewhere = 0;
    for (int y = 0; y < 1024; ++y)
        for (int x = 0; x < 768; ++x) {
            const uint8_t* p = &px[(size_t(y) * 768 + x) * 4];
            // Glyph edges blended into the black background are dimmer and are left out: half
            // coverage gives about 128, under the 200 asked for.
            if (p[0] < 200 || p[1] < 200 || p[2] > 30) continue;
            // Pixel rows count down from the top, so the centre at height 750 is row 1024 - 750 =
            // 274. The extra pixel on each side allows for rounding.
            const bool in_box = std::abs(x - 375) < content.width / 2 + 1 && std::abs(y - (1024 - 750)) < content.height / 2 + 1;
            (in_box ? yellow : elsewhere)++;
        }
    EXPECT_GT(yellow, 200);
    EXPECT_EQ(elsewhere, 0);
}

}  // namespace
