// The picture decoder's own rules: gray pictures with a transparent colour from the file to the
// screen, interlaced pictures of every small size, the size cap, memory that runs out while
// decoding, compressed data that inflates far beyond the picture's rows, and pictures decoded a
// slice of rows at a time.
#include <gtest/gtest.h>

#include <png.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "engine/director.h"
#include "engine/image_file.h"
#include "engine/image_node.h"
#include "engine/layer.h"
#include "engine/log.h"
#include "engine/sdl_canvas.h"
#include "engine/texture.h"
#include "picture_folder_fixture.h"

namespace fs = std::filesystem;
using namespace engine;

namespace {

// ---- PNG files written by libpng, in any colour type and bit depth -----------------------------

struct PngSpec {
    uint32_t width, height;
    int bit_depth, color_type;
    bool interlaced = false;
    std::vector<uint32_t> samples = {};     // every sample of every row, as stored, row after row
    std::optional<png_color_16> key = {};   // a tRNS colour key
};

int channels_of(int color_type) {
    switch (color_type) {
    case PNG_COLOR_TYPE_RGB: return 3;
    case PNG_COLOR_TYPE_GRAY_ALPHA: return 2;
    case PNG_COLOR_TYPE_RGB_ALPHA: return 4;
    default: return 1;
    }
}

void append_to(png_structp png, png_bytep data, size_t n) {
    auto* out = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + n);
}

// The rows packed as stored; filled before libpng runs, so that its error jump skips no destructor.
std::vector<std::vector<uint8_t>> packed_rows(const PngSpec& s) {
    const size_t per_row = size_t(s.width) * channels_of(s.color_type);
    std::vector<std::vector<uint8_t>> rows(s.height, std::vector<uint8_t>((per_row * s.bit_depth + 7) / 8, 0));
    for (uint32_t y = 0; y < s.height; ++y)
        for (size_t k = 0; k < per_row; ++k) {
            const uint32_t v = s.samples[y * per_row + k];
            uint8_t* row = rows[y].data();
            if (s.bit_depth == 16) {
                row[2 * k] = uint8_t(v >> 8);
                row[2 * k + 1] = uint8_t(v);
            } else if (s.bit_depth == 8) {
                row[k] = uint8_t(v);
            } else {
                const size_t bit = k * s.bit_depth;
                row[bit / 8] |= uint8_t(v << (8 - s.bit_depth - bit % 8));
            }
        }
    return rows;
}

bool write_with_libpng(const PngSpec& s, std::vector<png_bytep>& rows, std::vector<uint8_t>& out) {
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_set_write_fn(png, &out, append_to, nullptr);
    png_set_IHDR(png, info, s.width, s.height, s.bit_depth, s.color_type,
                 s.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    if (s.key) {
        png_color_16 key = *s.key;
        png_set_tRNS(png, info, nullptr, 0, &key);
    }
    png_write_info(png, info);
    png_set_interlace_handling(png);
    png_write_image(png, rows.data());
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return true;
}

std::vector<uint8_t> png_file(const PngSpec& s) {
    auto packed = packed_rows(s);
    std::vector<png_bytep> rows;
    for (auto& r : packed) rows.push_back(r.data());
    std::vector<uint8_t> out;
    EXPECT_TRUE(write_with_libpng(s, rows, out));
    return out;
}

// A w x h RGBA picture whose every pixel differs.
PngSpec rgba_pattern(uint32_t w, uint32_t h) {
    PngSpec s{w, h, 8, PNG_COLOR_TYPE_RGB_ALPHA};
    for (uint32_t y = 0; y < h; ++y)
        for (uint32_t x = 0; x < w; ++x)
            for (uint32_t v : {x * 29 + 1, y * 31 + 2, (x + y) * 7, 255 - x - 16 * y}) s.samples.push_back(v & 0xff);
    return s;
}

std::vector<uint8_t> rgba_of(const PngSpec& s) {
    std::vector<uint8_t> px;
    for (uint32_t v : s.samples) px.push_back(uint8_t(v));
    return px;
}

using PictureFiles = PictureFolder;

// ---- gray with a transparent colour, from the file to the drawn screen -------------------------

struct GrayKeyCase {
    int bits;
    std::vector<uint32_t> stripes;  // stored gray value of each 4-pixel-wide column band
    uint32_t key;                   // the transparent one
};

uint8_t gray_at_8_bits(uint32_t v, int bits) {
    return bits == 16 ? uint8_t(v >> 8) : uint8_t(v * 255 / ((1u << bits) - 1));
}

TEST_F(PictureFiles, GrayPicturesWithATransparentColourDrawTheirGraysAndShowWhatIsBehindTheKey) {
    // At 16 bits the key differs from its neighbour only in the low byte, which 8-bit pixels lose.
    const std::vector<GrayKeyCase> cases = {
        {1, {0, 1, 0, 1}, 1},
        {2, {0, 1, 2, 3}, 2},
        {4, {3, 9, 12, 15}, 9},
        {8, {2, 60, 128, 250}, 60},
        {16, {0x8000, 0x80ff, 0x1234, 0xfffe}, 0x80ff},
    };
    const Color4B behind{200, 30, 90, 255};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.bits) + "-bit gray");
        const uint32_t w = uint32_t(c.stripes.size()) * 4, h = 8;
        PngSpec spec{w, h, c.bits, PNG_COLOR_TYPE_GRAY};
        for (uint32_t y = 0; y < h; ++y)
            for (uint32_t x = 0; x < w; ++x) spec.samples.push_back(c.stripes[x / 4]);
        png_color_16 key{};
        key.gray = png_uint_16(c.key);
        spec.key = key;
        const std::string file = "gray " + std::to_string(c.bits) + " key.png";
        write_file_bytes(dir_ / file, png_file(spec));

        Director::get().reset();
        Scene* scene = Scene::create();
        Director::get().run_with_scene(scene);
        Director::get().step_frames(1);
        ImageNode* picture = ImageNode::create(file);
        ASSERT_FALSE(picture->texture()->is_placeholder());
        picture->set_position(384, 512);
        picture->set_scale(10);
        scene->add_child(picture);
        auto canvas = SdlCanvas::headless();
        canvas->clear(behind);
        Director::get().draw(*canvas);
        const std::vector<uint8_t> px = canvas->read_pixels();

        for (size_t i = 0; i < c.stripes.size(); ++i) {
            SCOPED_TRACE("band " + std::to_string(i));
            // The middle of band i: 40 screen pixels wide at scale 10, the picture centred on x = 384.
            const Vec2 p = canvas->to_pixels({384.f - w * 5.f + 40.f * float(i) + 20.f, 512.f});
            const uint8_t* got = &px[(size_t(p.y) * size_t(canvas->pixel_width()) + size_t(p.x)) * 4];
            const uint8_t g = gray_at_8_bits(c.stripes[i], c.bits);
            const Color4B want = c.stripes[i] == c.key ? behind : Color4B{g, g, g, 255};
            EXPECT_EQ(got[0], want.r);
            EXPECT_EQ(got[1], want.g);
            EXPECT_EQ(got[2], want.b);
        }
        Director::get().reset();
    }
}

// ---- interlaced pictures, where small sizes leave some of the seven passes empty ---------------

TEST_F(PictureFiles, InterlacedPicturesOfEverySmallSizeComeOutWhole) {
    for (uint32_t w = 1; w <= 9; ++w)
        for (uint32_t h = 1; h <= 9; ++h) {
            SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h));
            PngSpec spec = rgba_pattern(w, h);
            spec.interlaced = true;
            const std::vector<uint8_t> file = png_file(spec);
            ASSERT_EQ(file[28], 1) << "written interlaced";
            TexturePtr t = decode_image(file.data(), file.size(), "interlaced");
            ASSERT_NE(t, nullptr);
            EXPECT_EQ(t->pixels(), rgba_of(spec));
        }
}

// ---- the size cap ------------------------------------------------------------------------------

std::vector<uint8_t> flat_gray(uint32_t w, uint32_t h) {
    PngSpec s{w, h, 1, PNG_COLOR_TYPE_GRAY};
    s.samples.assign(size_t(w) * h, 1);
    return png_file(s);
}

// The same file with a header that states another size (and a checksum to match).
std::vector<uint8_t> claiming_size(std::vector<uint8_t> png, uint32_t w, uint32_t h) {
    for (int i = 0; i < 4; ++i) {
        png[16 + i] = uint8_t(w >> (24 - 8 * i));
        png[20 + i] = uint8_t(h >> (24 - 8 * i));
    }
    const uLong crc = crc32(crc32(0L, Z_NULL, 0), &png[12], 17);
    for (int i = 0; i < 4; ++i) png[29 + i] = uint8_t(crc >> (24 - 8 * i));
    return png;
}

TEST_F(PictureFiles, PicturesLargerThanTheCapAreRefusedFromTheirHeaderWithOneLine) {
    struct Case {
        uint32_t w, h;
        bool fits;
    };
    const int most = kMaxPictureSide;
    const Case cases[] = {{uint32_t(most), uint32_t(most), true}, {uint32_t(most) + 1, 1, false},
                          {1, uint32_t(most) + 1, false}, {20000, 20000, false}};
    for (const Case& c : cases) {
        const std::string size = std::to_string(c.w) + " x " + std::to_string(c.h);
        SCOPED_TRACE(size);
        const std::vector<uint8_t> file = c.w * c.h > 1u << 24 ? claiming_size(flat_gray(1, 1), c.w, c.h) : flat_gray(c.w, c.h);
        if (c.fits) {
            TexturePtr t = decode_image(file.data(), file.size(), "fits");
            ASSERT_NE(t, nullptr);
            EXPECT_EQ(t->width(), int(c.w));
            continue;
        }
        // Refused before anything is allocated: with no allocation allowed at all, the reason is
        // still the size and not the memory.
        set_decode_allocation_limit(1);
        DecodeReport report;
        EXPECT_EQ(decode_image(file.data(), file.size(), "too large", &report), nullptr);
        EXPECT_NE(report.problem.find(size + " pixels is larger than"), std::string::npos) << report.problem;
        EXPECT_EQ(report.bytes_used, 0u);
        set_decode_allocation_limit(0);
        expect_refused("too large " + size + ".png", file, size + " pixels is larger than 2048 x 2048");
    }
}

// ---- memory that runs out while decoding -------------------------------------------------------

TEST_F(PictureFiles, MemoryRunningOutWhileDecodingGivesThePlaceholderAndOneLine) {
    struct Case {
        const char* what;
        uint32_t w, h;
        int bits;
        size_t limit;  // the largest single allocation that succeeds
    };
    // 64 x 512 at 8 bits needs 128 KiB for its pixels, and libpng much less; 2048 x 1 at 16 bits
    // needs 8 KiB for its pixels, and libpng 16 KiB for each row it reads.
    const Case cases[] = {
        {"the pixels", 64, 512, 8, 100u << 10},
        {"libpng's own", 2048, 1, 16, 12u << 10},
        {"the decoder itself", 16, 16, 8, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PngSpec spec = rgba_pattern(c.w, c.h);
        spec.bit_depth = c.bits;
        const std::vector<uint8_t> file = png_file(spec);
        ASSERT_NE(decode_image(file.data(), file.size(), "enough"), nullptr);
        set_decode_allocation_limit(c.limit);
        DecodeReport report;
        EXPECT_EQ(decode_image(file.data(), file.size(), "short", &report), nullptr);
        EXPECT_EQ(report.problem, "not enough memory to decode it");
        expect_refused(std::string("short of memory for ") + c.what + ".png", file, "not enough memory");
        set_decode_allocation_limit(0);
    }
}

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kAddressSanitizer = true;
#else
constexpr bool kAddressSanitizer = false;
#endif

// The same, with the memory really gone: the test program started again with the file's path in
// GLOWUP_DECODE_BEYOND_MEMORY, which makes it decode that file at start-up, with room for less than
// the picture, and leave at once. A fresh process: no memory freed by earlier tests is lying about
// in its heap.
const int kDecodeBeyondMemory = [] {
    const char* path = std::getenv("GLOWUP_DECODE_BEYOND_MEMORY");
    if (!path) return 0;
    std::vector<uint8_t> file;
    if (FILE* f = std::fopen(path, "rb")) {
        uint8_t buf[1 << 16];
        for (size_t n; (n = std::fread(buf, 1, sizeof buf, f)) > 0;) file.insert(file.end(), buf, buf + n);
        std::fclose(f);
    }
    long pages = 0;
    if (FILE* f = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(f, "%ld", &pages) != 1) pages = 0;
        std::fclose(f);
    }
    if (file.empty() || pages <= 0) _exit(3);
    const rlim_t room = rlim_t(pages) * rlim_t(sysconf(_SC_PAGESIZE)) + (8u << 20);
    const rlimit limit{room, room};
    if (setrlimit(RLIMIT_AS, &limit) != 0) _exit(4);
    DecodeReport report;
    TexturePtr t = decode_image(file.data(), file.size(), "beyond memory", &report);
    _exit(t == nullptr && report.problem == "not enough memory to decode it" ? 0 : 1);
}();

TEST_F(PictureFiles, APictureBeyondTheMemoryLeftIsRefusedNotAborted) {
    // The sanitizer reserves address space that a limit would take away, and its operator new
    // ends the process when memory runs out instead of throwing.
    if (kAddressSanitizer) GTEST_SKIP() << "not under the address sanitizer, whose failed operator new aborts";
#ifdef GLOWUP_UNDER_EMULATOR
    GTEST_SKIP() << "not under a user-mode CPU emulator: it ignores the program's address-space limit (the "
                    "limit would starve the emulator itself), so no allocation ever fails there";
#endif
    const fs::path file = dir_ / "beyond memory.png";
    write_file_bytes(file, flat_gray(uint32_t(kMaxPictureSide), uint32_t(kMaxPictureSide)));  // 16 MiB of pixels
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        setenv("GLOWUP_DECODE_BEYOND_MEMORY", file.c_str(), 1);
        execl("/proc/self/exe", "glowup_tests", "--gtest_list_tests", static_cast<char*>(nullptr));
        _exit(5);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status)) << "the decoding process died of signal " << WTERMSIG(status);
    EXPECT_EQ(WEXITSTATUS(status), 0) << "1: it decoded or gave another reason; 3, 4, 5: it could not be set up";
}

// ---- compressed data beyond the rows -----------------------------------------------------------

// A 64 x 64 RGBA picture whose image data goes on, after its rows, with `extra_mib` MiB of zeros:
// a valid zlib stream that inflates to that much more, at about a kilobyte of file per MiB.
std::vector<uint8_t> picture_that_inflates_on(const PngSpec& picture, size_t extra_mib) {
    std::vector<uint8_t> raw;
    const size_t row_bytes = size_t(picture.width) * 4;
    for (uint32_t y = 0; y < picture.height; ++y) {
        raw.push_back(0);  // no filter
        for (size_t k = 0; k < row_bytes; ++k) raw.push_back(uint8_t(picture.samples[y * row_bytes + k]));
    }
    const std::vector<uint8_t> zeros(1u << 20, 0);
    z_stream z{};
    deflateInit(&z, 9);
    std::vector<uint8_t> buf(4u << 20);
    auto run = [&](const uint8_t* in, size_t n, int flush) {
        z.next_in = const_cast<Bytef*>(in);
        z.avail_in = uInt(n);
        z.next_out = buf.data();
        z.avail_out = uInt(buf.size());
        deflate(&z, flush);
        return std::vector<uint8_t>(buf.data(), buf.data() + (buf.size() - z.avail_out));
    };
    const std::vector<uint8_t> rows = run(raw.data(), raw.size(), Z_FULL_FLUSH);
    const std::vector<uint8_t> mib_of_zeros = run(zeros.data(), zeros.size(), Z_FULL_FLUSH);  // stands alone
    std::vector<uint8_t> end = run(nullptr, 0, Z_FINISH);
    deflateEnd(&z);
    // The stream's checksum covers the rows and every copy of the zeros.
    uLong adler = adler32(adler32(0L, Z_NULL, 0), raw.data(), uInt(raw.size()));
    const uLong adler_mib = adler32(adler32(0L, Z_NULL, 0), zeros.data(), uInt(zeros.size()));
    for (size_t i = 0; i < extra_mib; ++i) adler = adler32_combine(adler, adler_mib, z_off_t(zeros.size()));
    for (int i = 0; i < 4; ++i) end[end.size() - 4 + i] = uint8_t(adler >> (24 - 8 * i));

    std::vector<uint8_t> stream = rows;
    for (size_t i = 0; i < extra_mib; ++i) stream.insert(stream.end(), mib_of_zeros.begin(), mib_of_zeros.end());
    stream.insert(stream.end(), end.begin(), end.end());

    std::vector<uint8_t> file = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    const uint8_t ihdr[13] = {0, 0, 0, uint8_t(picture.width), 0, 0, 0, uint8_t(picture.height), 8, 6, 0, 0, 0};
    const auto header = png_chunk("IHDR", ihdr, sizeof ihdr);
    file.insert(file.end(), header.begin(), header.end());
    for (size_t pos = 0; pos < stream.size(); pos += 256u << 10) {
        const auto c = png_chunk("IDAT", stream.data() + pos, std::min<size_t>(256u << 10, stream.size() - pos));
        file.insert(file.end(), c.begin(), c.end());
    }
    const auto iend = png_chunk("IEND", nullptr, 0);
    file.insert(file.end(), iend.begin(), iend.end());
    return file;
}

TEST_F(PictureFiles, DataThatInflatesFarBeyondTheRowsIsNotInflated) {
    const PngSpec picture = rgba_pattern(64, 64);
    const size_t extra_mib = 2048;  // two gigabytes of zeros after the rows
    const std::vector<uint8_t> file = picture_that_inflates_on(picture, extra_mib);
    ASSERT_GT(file.size(), extra_mib * 1000);
    ASSERT_LT(file.size(), 4u << 20);
    DecodeReport report;
    TexturePtr t = decode_image(file.data(), file.size(), "inflates on", &report);
    ASSERT_NE(t, nullptr) << report.problem;
    EXPECT_EQ(t->pixels(), rgba_of(picture));
    // The decoder was handed the header and the start of the image data, not the whole file: at
    // most 64 KiB, which cannot inflate to more than about 64 MiB.
    EXPECT_GT(report.bytes_used, 33u);
    EXPECT_LT(report.bytes_used, 64u << 10) << "of " << file.size();
}

// ---- decoded a slice at a time -----------------------------------------------------------------

struct SliceCase {
    const char* name;
    PngSpec spec;
    uint64_t quota;  // pixels per slice
};

void PrintTo(const SliceCase& c, std::ostream* os) { *os << c.name; }

class SlicedPictures : public ::testing::TestWithParam<SliceCase> {};

// Each slice stops close to its quota (within what one small piece of the data inflates to: some
// twenty rows of a screen-wide picture of one colour), and the slices together make the picture
// the whole decode makes.
TEST_P(SlicedPictures, EachSliceStopsNearItsQuotaAndTheSlicesMakeTheWholePicture) {
    const SliceCase& c = GetParam();
    const std::vector<uint8_t> file = png_file(c.spec);
    const TexturePtr whole = decode_image(file.data(), file.size(), c.name);
    ASSERT_NE(whole, nullptr);
    SlicedPngDecode slices(file.data(), file.size(), c.name);
    const uint64_t slack = uint64_t(c.spec.width) * 32;
    uint64_t done = 0, largest = 0;
    int calls = 0;
    for (bool ended = false; !ended; ++calls) {
        ASSERT_LT(calls, 1 << 20) << "never ends";
        ended = slices.decode_some(c.quota);
        largest = std::max(largest, slices.pixels_done() - done);
        done = slices.pixels_done();
    }
    EXPECT_EQ(done, uint64_t(c.spec.width) * c.spec.height);
    EXPECT_LE(largest, c.quota + slack);
    EXPECT_GT(calls, int(done / (c.quota + slack)));
    DecodeReport report;
    const TexturePtr sliced = slices.result(&report);
    ASSERT_NE(sliced, nullptr) << report.problem;
    EXPECT_EQ(sliced->pixels(), whole->pixels());
    EXPECT_EQ(slices.result(), nullptr) << "the picture is taken once";
}

PngSpec flat_rgba(uint32_t w, uint32_t h) {
    PngSpec s{w, h, 8, PNG_COLOR_TYPE_RGB_ALPHA};
    s.samples.assign(size_t(w) * h * 4, 200);
    return s;
}

PngSpec interlaced(PngSpec s) {
    s.interlaced = true;
    return s;
}

INSTANTIATE_TEST_SUITE_P(Pictures, SlicedPictures,
                         ::testing::Values(SliceCase{"screen_of_one_colour", flat_rgba(768, 1024), 1 << 15},
                                           SliceCase{"every_pixel_differs", rgba_pattern(300, 200), 1000},
                                           SliceCase{"interlaced", interlaced(rgba_pattern(64, 48)), 100}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
