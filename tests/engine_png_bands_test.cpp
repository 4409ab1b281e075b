// Pictures big enough to be deflated in several bands of rows at once still make one PNG that
// decodes to exactly the pixels written, whatever the band boundaries.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/png_writer.h"
#include "engine/image_file.h"
#include "engine/texture.h"

using namespace engine;

namespace {

// Noise with flat runs, so that both literal and repeated data cross the band boundaries.
std::vector<uint8_t> busy_picture(int w, int h, uint32_t seed) {
    std::vector<uint8_t> px(size_t(w) * h * 4);
    uint32_t n = seed;
    for (size_t i = 0; i < px.size(); ++i) {
        n = n * 1664525u + 1013904223u;
        const size_t pixel = i / 4;
        px[i] = (pixel / 37) % 3 == 0 ? uint8_t(n >> 24) : uint8_t(pixel / size_t(w) + i % 4 * 40);
    }
    return px;
}

TEST(PngBands, EveryPixelReadsBackForSizesAroundTheBandSplits) {
    struct Case {
        int w, h;
    };
    // One band, two bands, bands of uneven height, the capture's size, one-pixel-wide pictures.
    const Case cases[] = {{5, 3}, {64, 63}, {64, 128}, {100, 129}, {33, 517}, {768, 1024}, {1, 900}, {1000, 64}};
    uint32_t seed = 1;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h));
        const std::vector<uint8_t> px = busy_picture(c.w, c.h, seed++);
        const std::vector<uint8_t> file = encode_png(c.w, c.h, px.data());
        ASSERT_FALSE(file.empty());
        TexturePtr back = decode_image(file.data(), file.size(), "bands");
        ASSERT_TRUE(back);
        ASSERT_EQ(back->width(), c.w);
        ASSERT_EQ(back->height(), c.h);
        ASSERT_EQ(back->pixels().size(), px.size());
        size_t first_wrong = px.size();
        for (size_t i = 0; i < px.size() && first_wrong == px.size(); ++i)
            if (back->pixels()[i] != px[i]) first_wrong = i;
        EXPECT_EQ(first_wrong, px.size()) << "first wrong byte at row " << first_wrong / (size_t(c.w) * 4);
    }
}

TEST(PngBands, NothingToEncodeGivesNoFile) {
    const std::vector<uint8_t> px(16, 0);
    EXPECT_TRUE(encode_png(0, 4, px.data()).empty());
    EXPECT_TRUE(encode_png(4, 0, px.data()).empty());
    EXPECT_TRUE(encode_png(4, 4, nullptr).empty());
}

}  // namespace
