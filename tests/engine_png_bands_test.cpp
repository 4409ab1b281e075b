// Pictures big enough to be deflated in several bands of rows at once still make one PNG that
// decodes to exactly the pixels written, whatever the band boundaries; and a picture written between
// frames, a slice of rows at a time, leaves the old file whole until its last slice.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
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

// Writes between frames, as the page does them: each test leaves the writer as it found it.
class PngBetweenFrames : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = std::filesystem::path(::testing::TempDir()) / ("glowup_png_slices_" + std::to_string(getpid()));
        std::filesystem::create_directories(dir_);
        path_ = (dir_ / "Image_Save.png").string();
        ASSERT_TRUE(save_png(path_, 4, 4, old_pixels_.data()));
        old_file_ = file_bytes();
        set_png_writes_between_frames(true);
    }
    void TearDown() override {
        set_png_writes_between_frames(false);
        std::filesystem::remove_all(dir_);
    }
    std::vector<uint8_t> file_bytes() const {
        std::ifstream in(path_, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
    // The file on disk holds exactly these pixels.
    void expect_file_holds(const std::vector<uint8_t>& px, int w, int h) const {
        const std::vector<uint8_t> file = file_bytes();
        TexturePtr back = decode_image(file.data(), file.size(), "slices");
        ASSERT_TRUE(back);
        ASSERT_EQ(back->width(), w);
        ASSERT_EQ(back->height(), h);
        EXPECT_TRUE(back->pixels() == px) << "the picture read back differs";
    }

    std::filesystem::path dir_;
    std::string path_;
    std::vector<uint8_t> old_pixels_ = std::vector<uint8_t>(4 * 4 * 4, 200);
    std::vector<uint8_t> old_file_;
};

TEST_F(PngBetweenFrames, EachCallEncodesOneSliceTheOldFileStaysWholeUntilTheLastThenTheNewOne) {
    constexpr int kW = 768, kH = 1024;  // the capture's size
    const std::vector<uint8_t> px = busy_picture(kW, kH, 7);
    std::shared_future<bool> written = save_png_async(path_, kW, kH, px);
    EXPECT_EQ(file_bytes(), old_file_) << "the capture's own frame wrote the file";
    int calls = 1;
    for (; write_pngs_some(0); ++calls) {
        ASSERT_LE(calls, png_slices(kH));
        ASSERT_EQ(written.wait_for(std::chrono::seconds(0)), std::future_status::timeout);
        ASSERT_EQ(file_bytes(), old_file_) << "the file changed before its last slice, after call " << calls;
    }
    EXPECT_EQ(calls, png_slices(kH)) << "a call with no time to spare encodes one slice";
    EXPECT_GT(calls, 8);
    ASSERT_EQ(written.wait_for(std::chrono::seconds(0)), std::future_status::ready);
    EXPECT_TRUE(written.get());
    expect_file_holds(px, kW, kH);
    EXPECT_FALSE(write_pngs_some(0)) << "nothing left";
}

TEST_F(PngBetweenFrames, WaitingFinishesTheQueuedWritesInOrderAndTheLastPictureOfTheFileStays) {
    const std::vector<uint8_t> first = busy_picture(100, 129, 3), second = busy_picture(33, 517, 4);
    std::shared_future<bool> a = save_png_async(path_, 100, 129, first);
    std::shared_future<bool> b = save_png_async(path_, 33, 517, second);
    std::shared_future<bool> broken = save_png_async(path_, 8, 8, std::vector<uint8_t>(10));
    ASSERT_TRUE(write_pngs_some(0));  // the first picture's first slice
    EXPECT_EQ(file_bytes(), old_file_);
    wait_for_png_writes();
    EXPECT_TRUE(a.get());
    EXPECT_TRUE(b.get());
    EXPECT_FALSE(broken.get()) << "too few pixels is no picture";
    expect_file_holds(second, 33, 517);
    EXPECT_FALSE(write_pngs_some(1.0));
}

}  // namespace
