// The pool of picture-sized buffers: what it keeps of the pictures handed back, and what it lets go.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/picture_buffers.h"

namespace {

constexpr size_t kBig = size_t(768) * 1024 * 4;  // a capture's pixels
constexpr size_t kOther = size_t(1024) * 768 * 4 + 4096;
constexpr size_t kThird = size_t(1280) * 1100 * 4;
constexpr size_t kSmall = size_t(64) * 64 * 4;

struct GivenBack {
    size_t bytes;
    bool held_elsewhere;  // someone still holds the picture's pixels
};

struct PoolCase {
    const char* name;
    std::vector<GivenBack> given;
    size_t kept;  // bytes the pool holds after
    bool keeping = true;  // a screen that takes pictures is on stage
};

class PictureBuffersTable : public ::testing::TestWithParam<PoolCase> {};

TEST_P(PictureBuffersTable, KeepsOneBufferOfEachSizeAndLetsTheRestGo) {
    const PoolCase& c = GetParam();
    engine::keep_picture_buffers(true);
    if (!c.keeping) {  // the screen that took pictures leaves: what was kept for it goes
        engine::stock_picture_buffer(kBig);
        ASSERT_GT(engine::picture_buffers_kept_bytes(), 0u);
        engine::keep_picture_buffers(false);
        ASSERT_EQ(engine::picture_buffers_kept_bytes(), 0u);
    }
    for (const size_t bytes : {kBig, kOther, kThird, kSmall}) engine::take_picture_buffer(bytes);  // none of these kept
    const size_t before = engine::picture_buffers_kept_bytes();
    std::vector<std::shared_ptr<const std::vector<uint8_t>>> held;
    for (const GivenBack& g : c.given) {
        auto pixels = std::make_shared<const std::vector<uint8_t>>(g.bytes);
        if (g.held_elsewhere) held.push_back(pixels);
        engine::give_back_picture_buffer(std::move(pixels));
    }
    EXPECT_EQ(engine::picture_buffers_kept_bytes() - before, c.kept);

    // What was kept is what the next pictures of those sizes get; then the pool is as it was.
    for (const size_t bytes : {kBig, kOther, kThird, kSmall}) {
        const std::vector<uint8_t> taken = engine::take_picture_buffer(bytes);
        EXPECT_EQ(taken.size(), bytes);
    }
    EXPECT_EQ(engine::picture_buffers_kept_bytes(), before);
    engine::keep_picture_buffers(true);
}

INSTANTIATE_TEST_SUITE_P(
    Pool, PictureBuffersTable,
    ::testing::Values(PoolCase{"OnePicture", {{kBig, false}}, kBig},
                      PoolCase{"TwoOfASize", {{kBig, false}, {kBig, false}}, kBig},
                      PoolCase{"TwoSizes", {{kBig, false}, {kOther, false}}, kBig + kOther},
                      PoolCase{"ThreeSizes", {{kBig, false}, {kOther, false}, {kThird, false}}, kBig + kOther},
                      PoolCase{"StillHeld", {{kBig, true}}, 0}, PoolCase{"Small", {{kSmall, false}}, 0},
                      PoolCase{"NoScreenTakesPictures", {{kBig, false}, {kOther, false}}, 0, false}),
    [](const ::testing::TestParamInfo<PoolCase>& info) { return std::string(info.param.name); });

}  // namespace
