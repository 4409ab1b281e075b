// Every file of libpng's PNG test suite (its pngsuite and testpngs folders, unpacked into the build
// tree from Debian's libpng1.6 source package by scripts/install-deps.sh) decodes to the pixels that
// libpng's own low-level reader makes of it: palette expanded, transparency turned into alpha, gray
// into RGB, 16-bit samples cut to 8 bits, no gamma handling. Files the reader refuses must give the
// placeholder and one log line; so must every file cut short or with a damaged checksum.
#include <gtest/gtest.h>

#include <png.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <csetjmp>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "engine/image_file.h"
#include "engine/log.h"
#include "engine/texture.h"
#include "picture_folder_fixture.h"

namespace fs = std::filesystem;
using namespace engine;

namespace {

uint32_t be32(const uint8_t* p) { return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3]; }

// The unpacked source named by the stamp file that scripts/debian-source.sh leaves; empty if none.
fs::path suite_source(std::string& why_not) {
    const fs::path dir = GLOWUP_DEBIAN_SOURCES;
    std::ifstream stamp(dir / "libpng1.6.version");
    std::string version, folder;
    if (!(stamp >> version >> folder)) {
        why_not = "libpng1.6's source was not fetched into " + dir.string() + " (scripts/install-deps.sh fetches it)";
        return {};
    }
    const fs::path root = dir / folder / "contrib";
    if (!fs::is_directory(root / "pngsuite") || !fs::is_directory(root / "testpngs")) {
        why_not = (dir / folder).string() + " has no contrib/pngsuite and contrib/testpngs";
        return {};
    }
    return root;
}

// ---- the reference: libpng's sequential reader and its own transformations -----------------------

struct Reference {
    uint32_t width = 0, height = 0;
    std::vector<uint8_t> rgba;
    std::string error;  // why libpng refused the file; empty when every row was read
};

struct MemoryInput {
    const std::vector<uint8_t>* bytes;
    size_t pos;
    Reference* out;
};

[[noreturn]] void reference_error(png_structp png, png_const_charp message) {
    auto* in = static_cast<MemoryInput*>(png_get_error_ptr(png));
    if (in->out->error.empty()) in->out->error = message ? message : "error";
    png_longjmp(png, 1);
}

void reference_warning(png_structp, png_const_charp) {}

// The suite's files whose chunks claim a gigabyte fail here rather than take it (they end long
// before, and are refused anyway).
png_voidp reference_malloc(png_structp, png_alloc_size_t n) { return n > (64u << 20) ? nullptr : std::malloc(n); }
void reference_free(png_structp, png_voidp p) { std::free(p); }

void reference_read(png_structp png, png_bytep data, size_t n) {
    auto* in = static_cast<MemoryInput*>(png_get_io_ptr(png));
    if (in->bytes->size() - in->pos < n) png_error(png, "read past the end of the file");
    std::memcpy(data, in->bytes->data() + in->pos, n);
    in->pos += n;
}

// Rows are read into `out`, which outlives this frame; nothing here has a destructor to skip.
void reference_rows(MemoryInput& in, std::vector<png_bytep>& rows) {
    Reference& out = *in.out;
    png_structp png = png_create_read_struct_2(PNG_LIBPNG_VER_STRING, &in, reference_error, reference_warning, nullptr,
                                               reference_malloc, reference_free);
    png_infop info = png_create_info_struct(png);
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, nullptr);
        return;
    }
    png_set_read_fn(png, &in, reference_read);
    png_read_info(png, info);
    const int type = png_get_color_type(png, info);
    png_set_palette_to_rgb(png);
    png_set_expand_gray_1_2_4_to_8(png);
    const bool keyed = png_get_valid(png, info, PNG_INFO_tRNS) != 0;
    if (keyed) png_set_tRNS_to_alpha(png);
    png_set_gray_to_rgb(png);
    png_set_strip_16(png);
    if (!keyed && !(type & PNG_COLOR_MASK_ALPHA)) png_set_add_alpha(png, 0xff, PNG_FILLER_AFTER);
    png_set_interlace_handling(png);
    png_read_update_info(png, info);
    out.width = png_get_image_width(png, info);
    out.height = png_get_image_height(png, info);
    if (png_get_rowbytes(png, info) != size_t(out.width) * 4) png_error(png, "not RGBA after the transformations");
    out.rgba.resize(size_t(out.width) * out.height * 4);
    rows.resize(out.height);
    for (uint32_t y = 0; y < out.height; ++y) rows[y] = &out.rgba[size_t(y) * out.width * 4];
    png_read_image(png, rows.data());
    png_destroy_read_struct(&png, &info, nullptr);
}

Reference reference_decode(const std::vector<uint8_t>& bytes) {
    Reference out;
    MemoryInput in{&bytes, 0, &out};
    std::vector<png_bytep> rows;
    reference_rows(in, rows);
    if (!out.error.empty()) out.rgba.clear();
    return out;
}

// Colour channels may differ by one; a fully transparent pixel is compared on its alpha only.
std::string first_difference(const Reference& ref, const Texture& got) {
    if (uint32_t(got.width()) != ref.width || uint32_t(got.height()) != ref.height)
        return "size " + std::to_string(got.width()) + "x" + std::to_string(got.height()) + ", expected " +
               std::to_string(ref.width) + "x" + std::to_string(ref.height);
    const auto& px = got.pixels();
    for (size_t i = 0; i < ref.rgba.size(); i += 4) {
        const uint8_t* want = &ref.rgba[i];
        const uint8_t* have = &px[i];
        bool same = want[3] == have[3];
        for (int c = 0; c < 3 && same && want[3] != 0; ++c) same = std::abs(int(want[c]) - int(have[c])) <= 1;
        if (!same) {
            char text[160];
            std::snprintf(text, sizeof text, "pixel (%zu, %zu) is (%d, %d, %d, %d), expected (%d, %d, %d, %d)",
                          i / 4 % ref.width, i / 4 / ref.width, have[0], have[1], have[2], have[3], want[0], want[1],
                          want[2], want[3]);
            return text;
        }
    }
    return "";
}

// ---- the suite ---------------------------------------------------------------------------------

struct SuiteFile {
    std::string name;  // relative to contrib/
    std::vector<uint8_t> bytes;
};

std::vector<SuiteFile> suite_files(const fs::path& root) {
    std::vector<SuiteFile> files;
    for (const char* folder : {"pngsuite", "testpngs"})
        for (const auto& e : fs::recursive_directory_iterator(root / folder))
            if (e.is_regular_file() && e.path().extension() == ".png")
                files.push_back({fs::relative(e.path(), root).generic_string(), read_file_bytes(e.path())});
    std::sort(files.begin(), files.end(), [](const SuiteFile& a, const SuiteFile& b) { return a.name < b.name; });
    return files;
}

// Where each whole chunk of a PNG starts, with its type.
struct Chunk {
    size_t pos;
    uint32_t length;
    std::string type;
};

std::vector<Chunk> chunks_of(const std::vector<uint8_t>& png) {
    std::vector<Chunk> out;
    for (size_t pos = 8; png.size() >= pos + 12;) {
        const uint32_t n = be32(&png[pos]);
        if (n > png.size() - pos - 12) break;
        out.push_back({pos, n, std::string(reinterpret_cast<const char*>(&png[pos + 4]), 4)});
        pos += 12 + size_t(n);
    }
    return out;
}

// Damaged copies of a file that no reader may turn into a picture: cut inside the header, right
// after it, inside the first image data chunk and inside that chunk's checksum, and with the header's
// or the first image data chunk's checksum wrong.
std::vector<std::pair<std::string, std::vector<uint8_t>>> damaged_copies(const std::vector<uint8_t>& png) {
    std::vector<std::pair<std::string, std::vector<uint8_t>>> out;
    const auto chunks = chunks_of(png);
    auto cut = [&](const char* what, size_t at) { out.emplace_back(what, std::vector<uint8_t>(png.begin(), png.begin() + long(at))); };
    auto bad_crc = [&](const char* what, const Chunk& c) {
        std::vector<uint8_t> copy = png;
        copy[c.pos + 8 + c.length] ^= 0x5a;
        out.emplace_back(what, std::move(copy));
    };
    if (chunks.empty() || chunks[0].type != "IHDR") return out;
    cut("cut inside the header", 20);
    cut("cut after the header", 33);
    bad_crc("header checksum wrong", chunks[0]);
    const auto idat = std::find_if(chunks.begin(), chunks.end(), [](const Chunk& c) { return c.type == "IDAT"; });
    if (idat != chunks.end()) {
        cut("cut inside the image data", idat->pos + 8 + idat->length / 2);
        cut("cut inside the image data's checksum", idat->pos + 8 + idat->length + 2);
        bad_crc("image data checksum wrong", *idat);
    }
    return out;
}

class PngSuite : public PictureFolder {
protected:
    void SetUp() override {
        PictureFolder::SetUp();
        root_ = suite_source(why_not_);
    }
    fs::path root_;
    std::string why_not_;
};

TEST_F(PngSuite, EveryFileDecodesAsLibpngReadsItOrIsRefusedWithOneLine) {
    if (root_.empty()) GTEST_SKIP() << why_not_;
    const auto files = suite_files(root_);
    ASSERT_GT(files.size(), 150u) << "the suite looks incomplete under " << root_;
    int compared = 0, refused = 0;
    std::vector<std::string> refused_names;
    for (const auto& f : files) {
        SCOPED_TRACE(f.name);
        const Reference ref = reference_decode(f.bytes);
        DecodeReport report;
        TexturePtr got = decode_image(f.bytes.data(), f.bytes.size(), f.name, &report);
        if (ref.error.empty()) {
            // Nothing that libpng reads is refused: none of the suite's pictures is beyond the size cap.
            ASSERT_NE(got, nullptr) << "refused: " << report.problem;
            EXPECT_EQ(first_difference(ref, *got), "");
            ++compared;
            continue;
        }
        EXPECT_EQ(got, nullptr) << "libpng refuses it (" << ref.error << ") but it decoded";
        ++refused;
        refused_names.push_back(f.name + " (" + ref.error + ")");
        const std::string flat = std::to_string(refused) + ".png";
        expect_refused(flat, f.bytes);
    }
    std::string list;
    for (const auto& n : refused_names) list += "\n  " + n;
    std::printf("[ suite    ] %zu files: %d compared with libpng's reading, %d refused:%s\n", files.size(), compared,
                refused, list.c_str());
    EXPECT_GT(compared, 150);
}

TEST_F(PngSuite, EveryFileCutShortOrWithAWrongChecksumGivesThePlaceholderAndOneLine) {
    if (root_.empty()) GTEST_SKIP() << why_not_;
    int variants = 0;
    for (const auto& f : suite_files(root_)) {
        for (const auto& [what, bytes] : damaged_copies(f.bytes)) {
            SCOPED_TRACE(f.name + ", " + what);
            EXPECT_EQ(decode_image(bytes.data(), bytes.size(), f.name), nullptr);
            expect_refused("damaged " + std::to_string(++variants) + ".png", bytes);
        }
    }
    EXPECT_GT(variants, 150 * 4);
}

// Files at the edges of what the format allows, made here: a transparent colour with bits set above
// the sample depth (only the low bits count), and palette indices past the palette's end (opaque black).
std::vector<uint8_t> made_png(const std::vector<uint8_t>& ihdr, const std::vector<std::pair<const char*, std::vector<uint8_t>>>& chunks,
                              const std::vector<uint8_t>& raw_rows) {
    std::vector<uint8_t> file = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    auto add = [&](const char* type, const std::vector<uint8_t>& data) {
        const auto c = png_chunk(type, data.data(), data.size());
        file.insert(file.end(), c.begin(), c.end());
    };
    add("IHDR", ihdr);
    for (const auto& [type, data] : chunks) add(type, data);
    uLongf n = compressBound(uLong(raw_rows.size()));
    std::vector<uint8_t> idat(n);
    compress(idat.data(), &n, raw_rows.data(), uLong(raw_rows.size()));
    idat.resize(n);
    add("IDAT", idat);
    add("IEND", {});
    return file;
}

TEST(PngEdges, KeysWithHighBitsAndIndicesPastThePaletteDecodeAsLibpngReadsThem) {
    struct Case {
        const char* what;
        std::vector<uint8_t> file;
    };
    // IHDR: 4 x 1 pixels, then bit depth and colour type; each row starts with filter type 0.
    auto ihdr = [](uint8_t bits, uint8_t type) { return std::vector<uint8_t>{0, 0, 0, 4, 0, 0, 0, 1, bits, type, 0, 0, 0}; };
    const std::vector<Case> cases = {
        {"2-bit gray, key 6 (2 in two bits)", made_png(ihdr(2, 0), {{"tRNS", {0, 6}}}, {0, 0x1b})},
        {"8-bit RGB, key red 0x1ff", made_png(ihdr(8, 2), {{"tRNS", {1, 0xff, 0, 0, 0, 0}}},
                                              {0, 255, 0, 0, 1, 2, 3, 255, 0, 0, 4, 5, 6})},
        {"4-bit palette of two, indices 0, 1, 2, 15", made_png(ihdr(4, 3), {{"PLTE", {10, 20, 30, 40, 50, 60}}, {"tRNS", {128}}},
                                                               {0, 0x01, 0x2f})},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const Reference ref = reference_decode(c.file);
        ASSERT_EQ(ref.error, "");
        TexturePtr got = decode_image(c.file.data(), c.file.size(), c.what);
        ASSERT_NE(got, nullptr);
        EXPECT_EQ(first_difference(ref, *got), "");
        // Not all alike: the case has a transparent pixel or an opaque one past the palette.
        EXPECT_NE(std::vector<uint8_t>(ref.rgba.begin(), ref.rgba.begin() + 4),
                  std::vector<uint8_t>(ref.rgba.end() - 4, ref.rgba.end()));
    }
}

}  // namespace
