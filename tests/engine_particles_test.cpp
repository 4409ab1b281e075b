// Particle effects: reading .plist files (good, broken and hostile) and running the simulation.
#include <gtest/gtest.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "engine/canvas.h"
#include "engine/director.h"
#include "engine/layer.h"
#include "engine/log.h"
#include "engine/particle_config.h"
#include "engine/particle_emitter.h"
#include "engine/particle_system.h"
#include "engine/random.h"
#include "engine_fixture.h"

namespace fs = std::filesystem;
using namespace engine;

namespace {

// One simulated step. Frame counts in the tests below turn into time through it: 30 frames are
// half a second, and a rate of 60 a second owes one birth per frame.
constexpr float kFrame = 1.0f / 60.0f;

std::string fixture(const std::string& name) { return std::string(GLOWUP_SOURCE_DIR) + "/tests/fixtures/particles/" + name; }

// A property list of the given key/value rows; a value is written as the element it names, e.g.
// {"speed", "<real>10</real>"}.
std::string plist_text(const std::vector<std::pair<std::string, std::string>>& rows) {
    // Keys and values are pasted in unescaped and in the order given, so a row may carry any
    // markup, broken or nested, and a key listed twice stays twice. Tests that replace a key
    // therefore erase its old row first.
    std::string s = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">\n<dict>\n";
    for (const auto& [k, v] : rows) s += "<key>" + k + "</key>" + v + "\n";
    return s + "</dict>\n</plist>\n";
}

// Nine significant digits carry any float through text and back unchanged, and %g switches to an
// exponent for extreme values, so 0.25 becomes <real>0.25</real> and 1e30 becomes
// <real>1e+30</real>.
std::string real(double v) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "<real>%.9g</real>", v);
    return buf;
}

// The smallest effect: one key set the test names, everything else quiet.
std::vector<std::pair<std::string, std::string>> base_rows(std::map<std::string, double> overrides = {}) {
    // With these values one particle is born per frame, lives 10 s and stands still, as no speed
    // or gravity is set. The pool of 100 is full after 100 frames. A duration of -1 never ends,
    // and a finish size of -1 keeps the start size.
    std::map<std::string, double> v = {
        {"emitterType", 0},      {"maxParticles", 100},   {"particleLifespan", 10}, {"emissionRate", 60},
        {"duration", -1},        {"startParticleSize", 10}, {"finishParticleSize", -1},
        {"startColorRed", 1},    {"startColorGreen", 1},  {"startColorBlue", 1},  {"startColorAlpha", 1},
        {"finishColorRed", 1},   {"finishColorGreen", 1}, {"finishColorBlue", 1}, {"finishColorAlpha", 1},
    };
    // An override replaces a default or adds a key the defaults lack. Going through the map means
    // each key comes out once, in alphabetical order rather than the order written above.
    for (const auto& [k, x] : overrides) v[k] = x;
    std::vector<std::pair<std::string, std::string>> rows;
    for (const auto& [k, x] : v) rows.push_back({k, real(x)});
    return rows;
}

// The length is passed along with the pointer, so text with zero bytes inside arrives whole. The
// name stands in for a file path: it is what the log line mentions when the text is refused.
ParticleConfigPtr parse(const std::string& text, const std::string& name = "test.plist") {
    return parse_particle_config(reinterpret_cast<const uint8_t*>(text.data()), text.size(), name);
}

// A refused effect comes back as null, and ParticleSystem treats null as an effect finished from
// the start. A mistake in the keys therefore shows up in a test as a count of 0, not as a crash.
ParticleConfigPtr effect(std::map<std::string, double> overrides) { return parse(plist_text(base_rows(std::move(overrides)))); }

// The emitter stays at one spot for the whole run; a test that needs it to move calls update
// itself with a new position each frame.
void run(ParticleSystem& sys, int frames, Vec2 at = {0, 0}) {
    for (int i = 0; i < frames; ++i) sys.update(kFrame, at);
}

// --- PNG and base64 helpers for the embedded-image cases ---

void put_be32(std::string& s, uint32_t v) {
    // PNG stores its numbers with the highest byte first, so the shift runs from 24 down to 0: 258
    // is written as 00 00 01 02.
    for (int sh = 24; sh >= 0; sh -= 8) s.push_back(static_cast<char>((v >> sh) & 0xff));
}

// The length field counts the data alone, while the checksum covers the type and the data
// together. An IEND chunk thus has length 0 and a checksum over its four letters. The type must
// have at least four characters, as four are always copied.
std::string png_chunk(const char* type, const std::string& data) {
    std::string s;
    put_be32(s, static_cast<uint32_t>(data.size()));
    std::string body = std::string(type, 4) + data;
    s += body;
    put_be32(s, static_cast<uint32_t>(crc32(0, reinterpret_cast<const Bytef*>(body.data()), body.size())));
    return s;
}

std::string zlib_compress(const std::string& raw) {
    // compressBound gives the worst case, so the buffer cannot be too small. compress2 then puts
    // the true length in n, and without the resize the result would end in stray zero bytes.
    uLongf n = compressBound(raw.size());
    std::string out(n, '\0');
    compress2(reinterpret_cast<Bytef*>(out.data()), &n, reinterpret_cast<const Bytef*>(raw.data()), raw.size(), 9);
    out.resize(n);
    return out;
}

// An RGBA PNG whose header claims w x h; `idat` replaces the real pixel data when given.
std::string make_png(uint32_t w, uint32_t h, const std::string* idat = nullptr) {
    std::string ihdr;
    put_be32(ihdr, w);
    put_be32(ihdr, h);
    // The explicit length of 5 is needed because the literal contains zero bytes and would
    // otherwise stop after two. With the width and height, four bytes each, it makes up the 13
    // bytes an IHDR chunk must have.
    ihdr += std::string("\x08\x06\x00\x00\x00", 5);
    std::string raw;
    // Pixels are built only when no data is handed in. That is what lets a test claim 100000 x
    // 100000, which would be 40 GB of RGBA, without ever allocating it.
    if (!idat) {
        for (uint32_t y = 0; y < h; ++y) {
            // Every PNG row starts with a filter byte, and 0 means unfiltered. A 4 x 4 image is
            // therefore 4 * (1 + 16) = 68 bytes before compression.
            raw.push_back(0);
            for (uint32_t x = 0; x < w; ++x) raw += std::string("\x10\x20\x30\x40", 4);
        }
    }
    // The chunks get correct lengths and checksums even around garbage pixel data, so a reader
    // that refuses such a picture does so for its claimed size or its pixels, not for a damaged
    // chunk.
    return std::string("\x89PNG\r\n\x1a\n", 8) + png_chunk("IHDR", ihdr) +
           png_chunk("IDAT", idat ? *idat : zlib_compress(raw)) + png_chunk("IEND", "");
}

std::string gzip(const std::string& raw) {
    z_stream zs{};
    // Adding 16 to the window bits of 15 makes zlib write a gzip header and trailer in place of
    // its own wrapper.
    deflateInit2(&zs, 9, Z_DEFLATED, 15 + 16, 9, Z_DEFAULT_STRATEGY);
    // Room for the worst case is set aside up front, so the single deflate call with Z_FINISH
    // below can write the whole stream without a loop. The string is then cut to total_out, the
    // bytes really written.
    std::string out(deflateBound(&zs, raw.size()) + 64, '\0');
    zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(raw.data()));
    zs.avail_in = static_cast<uInt>(raw.size());
    zs.next_out = reinterpret_cast<Bytef*>(out.data());
    zs.avail_out = static_cast<uInt>(out.size());
    deflate(&zs, Z_FINISH);
    out.resize(zs.total_out);
    deflateEnd(&zs);
    return out;
}

// gzip of `zeros` zero bytes, made in pieces so the test never holds the inflated size.
std::string gzip_zeros(size_t zeros) {
    z_stream zs{};
    deflateInit2(&zs, 9, Z_DEFLATED, 15 + 16, 9, Z_DEFAULT_STRATEGY);
    // One megabyte of zeros serves as the input again and again, since deflate only reads it. 16
    // MiB of zeros takes 16 refills of the same block.
    std::vector<char> block(1 << 20, 0);
    std::string out;
    char buf[1 << 16];
    // Both conditions are needed: zeros counts what has not been handed to zlib yet, and avail_in
    // what zlib has been handed but not consumed. Stopping on the first alone could drop the tail
    // of the last block.
    while (zeros > 0 || zs.avail_in > 0) {
        if (zs.avail_in == 0 && zeros > 0) {
            size_t n = std::min(zeros, block.size());
            zs.next_in = reinterpret_cast<Bytef*>(block.data());
            zs.avail_in = static_cast<uInt>(n);
            zeros -= n;
        }
        zs.next_out = reinterpret_cast<Bytef*>(buf);
        zs.avail_out = sizeof buf;
        deflate(&zs, Z_NO_FLUSH);
        out.append(buf, sizeof buf - zs.avail_out);
    }
    int rc;
    // Finishing may yield more than one buffer of output, because zlib holds data back while
    // compressing. Each turn offers a fresh buffer until Z_STREAM_END says that the trailer is out
    // too.
    do {
        zs.next_out = reinterpret_cast<Bytef*>(buf);
        zs.avail_out = sizeof buf;
        rc = deflate(&zs, Z_FINISH);
        out.append(buf, sizeof buf - zs.avail_out);
    } while (rc != Z_STREAM_END);
    deflateEnd(&zs);
    return out;
}

std::string base64(const std::string& in) {
    static const char* a = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    size_t i = 0;
    // Three bytes form one 24-bit number that is cut into four 6-bit indexes: "ABC" is 0x414243
    // and gives QUJD. The casts to uint8_t matter, as a char of 0x80 or above could be negative
    // and would spoil the higher bits.
    for (; i + 2 < in.size(); i += 3) {
        uint32_t v = (uint8_t(in[i]) << 16) | (uint8_t(in[i + 1]) << 8) | uint8_t(in[i + 2]);
        for (int s = 18; s >= 0; s -= 6) out.push_back(a[(v >> s) & 63]);
        // A line is 76 characters plus its newline, hence the cycle of 77. Characters are added in
        // fours and 76 is a multiple of four, so the end of a line is never stepped over.
        if (out.size() % 77 == 76) out.push_back('\n');  // wrapped as the designer writes it
    }
    // One byte left over gives two characters and two equals signs, two bytes give three and one:
    // "A" becomes QQ==. With an input length divisible by three neither branch runs.
    if (i + 1 == in.size()) {
        uint32_t v = uint8_t(in[i]) << 16;
        out += {a[(v >> 18) & 63], a[(v >> 12) & 63], '=', '='};
    } else if (i + 2 == in.size()) {
        uint32_t v = (uint8_t(in[i]) << 16) | (uint8_t(in[i + 1]) << 8);
        out += {a[(v >> 18) & 63], a[(v >> 12) & 63], a[(v >> 6) & 63], '='};
    }
    return out;
}

// The caller passes the whole element, not just its text, so the wrapping in <string> is visible
// in each test and can be changed there.
std::string with_image_data(const std::string& data_element) {
    auto rows = base_rows();
    rows.push_back({"textureImageData", data_element});
    return plist_text(rows);
}

// The tests share process-wide state: the random generator, the effect cache, the view and the
// logging switch. Setting it up afresh for each test keeps results from depending on which tests
// ran before.
class ParticlesTest : public ::testing::Test {
protected:
    void SetUp() override {
        set_stderr_logging(false);
        // A fixed seed makes the variances of an effect come out the same in each run, so tests
        // with narrow bounds do not fail now and then.
        Random::shared().seed(20240611u);
        // Several tests write different effects under the same file name, such as burst.plist. A
        // cache entry left by an earlier test would be handed out in place of the new file.
        ParticleConfigCache::get().clear();
        use_engine_test_view();
        // The process id keeps test processes that run side by side out of each other's files.
        // Tests within one process reuse the name, which works because TearDown removes the
        // folder.
        dir_ = fs::temp_directory_path() / ("glowup_particles_" + std::to_string(::getpid()));
        fs::create_directories(dir_);
    }
    void TearDown() override {
        ParticleConfigCache::get().clear();
        // With an error code passed in, a folder that cannot be removed is ignored, where the
        // other form of remove_all would throw out of TearDown.
        std::error_code ec;
        fs::remove_all(dir_, ec);
        set_stderr_logging(true);
    }
    std::string write(const std::string& name, const std::string& text) {
        std::string path = (dir_ / name).string();
        // Binary mode keeps zero bytes and line ends exactly as given. The stream is a temporary
        // that closes at the end of the statement, so the file is complete before its path is
        // returned, and an earlier file of that name is overwritten.
        std::ofstream(path, std::ios::binary) << text;
        return path;
    }
    fs::path dir_;
};

// --- good files ---------------------------------------------------------------------------

TEST_F(ParticlesTest, FixturesLoadWithTheirSettingsAndNoLogLine) {
    // The capture has to exist before the loads, or a line logged by them would go unseen.
    LogCapture log;
    auto gravity = load_particle_config(fixture("gravity.plist"));
    auto radius = load_particle_config(fixture("radius.plist"));
    ASSERT_TRUE(gravity && radius);
    EXPECT_TRUE(log.lines().empty());

    EXPECT_EQ(gravity->mode, EmitterMode::Gravity);
    EXPECT_EQ(gravity->max_particles, 200);
    EXPECT_FLOAT_EQ(gravity->emission_rate, 60);
    EXPECT_FLOAT_EQ(gravity->duration, -1);
    EXPECT_FLOAT_EQ(gravity->life.base, 1.5f);
    EXPECT_FLOAT_EQ(gravity->life.variance, 0.25f);
    EXPECT_FLOAT_EQ(gravity->gravity.y, -300);
    EXPECT_FLOAT_EQ(gravity->speed.base, 180);
    EXPECT_FLOAT_EQ(gravity->source_position_variance.x, 10);
    EXPECT_FLOAT_EQ(gravity->start_color.g, 0.8f);
    EXPECT_FLOAT_EQ(gravity->finish_color.a, 0);
    EXPECT_FLOAT_EQ(gravity->finish_spin.base, 180);
    EXPECT_EQ(gravity->blend, Blend::Additive);
    EXPECT_EQ(gravity->texture_file, "spark.png");
    EXPECT_FALSE(gravity->has_embedded_image());

    EXPECT_EQ(radius->mode, EmitterMode::Radius);
    EXPECT_EQ(radius->max_particles, 50);
    EXPECT_FLOAT_EQ(radius->max_radius.base, 120);
    EXPECT_FLOAT_EQ(radius->min_radius.base, 12);
    EXPECT_FLOAT_EQ(radius->rotate_per_second.base, 90);
    // The reader passes the negative finish size on as it stands. Reading it as \"keep the start
    // size\" is left to the simulation, which the orbit test below checks.
    EXPECT_FLOAT_EQ(radius->finish_size.base, -1);
    EXPECT_EQ(radius->blend, Blend::Premultiplied);
}

TEST_F(ParticlesTest, EmbeddedImageIsDecodedFromGzipAndFromPlainPng) {
    for (const char* file : {"burst_embedded.plist", "burst_embedded_plain.plist"}) {
        SCOPED_TRACE(file);
        LogCapture log;
        auto c = load_particle_config(fixture(file));
        ASSERT_TRUE(c);
        EXPECT_TRUE(log.lines().empty());
        ASSERT_TRUE(c->has_embedded_image());
        EXPECT_EQ(c->image_width, 8);
        EXPECT_EQ(c->image_height, 4);
        // Four bytes a pixel, rows from the top and no padding between them: 8 * 4 * 4 = 128
        // bytes. The pixel at x, y starts at (y * 8 + x) * 4, so the last one starts at 124.
        ASSERT_EQ(c->image_rgba.size(), 8u * 4u * 4u);
        const uint8_t* px = c->image_rgba.data();
        EXPECT_EQ(std::vector<uint8_t>(px, px + 4), (std::vector<uint8_t>{255, 0, 0, 255}));  // top left
        const uint8_t* last = px + (3 * 8 + 7) * 4;
        EXPECT_EQ(std::vector<uint8_t>(last, last + 4), (std::vector<uint8_t>{0, 0, 255, 255}));  // bottom right
        EXPECT_EQ(px[(1 * 8 + 2) * 4 + 3], 255 - 2 * 32);  // alpha falls off to the right
        EXPECT_EQ(c->texture_file, "star_embedded.png");
    }
}

// Each key is added alone to a list that lacks it, so the field read back can only come from that
// row. The elements vary on purpose: a string with spaces around its number, an integer, a signed
// exponent, and <true/>, which counts as 1.
TEST_F(ParticlesTest, KeysReadTheirFieldsIncludingBothSpellingsOfTheVariances) {
    struct Case {
        const char* key;
        const char* element;
        float (*get)(const ParticleConfig&);
        float expected;
    };
    const Case cases[] = {
        {"radialAccelVariance", "<real>7</real>", [](const ParticleConfig& c) { return c.radial_accel.variance; }, 7},
        {"radialAccelerationVariance", "<real>8</real>", [](const ParticleConfig& c) { return c.radial_accel.variance; }, 8},
        {"tangentialAccelVariance", "<real>9</real>", [](const ParticleConfig& c) { return c.tangential_accel.variance; }, 9},
        {"tangentialAccelerationVariance", "<real>3</real>", [](const ParticleConfig& c) { return c.tangential_accel.variance; }, 3},
        {"rotatePerSecondVariance", "<integer>45</integer>", [](const ParticleConfig& c) { return c.rotate_per_second.variance; }, 45},
        {"minRadiusVariance", "<string> 2.5 </string>", [](const ParticleConfig& c) { return c.min_radius.variance; }, 2.5f},
        {"sourcePositionVariancey", "<real>+4e1</real>", [](const ParticleConfig& c) { return c.source_position_variance.y; }, 40},
        {"finishColorVarianceBlue", "<true/>", [](const ParticleConfig& c) { return c.finish_color_variance.b; }, 1},
        {"gravityx", "<real>-12.5</real>", [](const ParticleConfig& c) { return c.gravity.x; }, -12.5f},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.key);
        auto rows = base_rows();
        rows.push_back({k.key, k.element});
        LogCapture log;
        auto c = parse(plist_text(rows));
        ASSERT_TRUE(c);
        EXPECT_TRUE(log.lines().empty());
        EXPECT_FLOAT_EQ(k.get(*c), k.expected);
    }
}

TEST_F(ParticlesTest, LeftOutKeysTakeTheirDefaults) {
    auto rows = base_rows({{"maxParticles", 100}, {"particleLifespan", 4}});
    // The base rows contain these three keys, so they have to be taken out again to see the
    // defaults. The rate then has to follow from the pool and the life: 100 / 4 = 25 a second,
    // which keeps the pool just full.
    std::erase_if(rows, [](const auto& r) { return r.first == "emissionRate" || r.first == "duration" || r.first == "emitterType"; });
    LogCapture log;
    auto c = parse(plist_text(rows));
    ASSERT_TRUE(c);
    EXPECT_TRUE(log.lines().empty());
    EXPECT_FLOAT_EQ(c->emission_rate, 25);  // maxParticles / particleLifespan
    EXPECT_LT(c->duration, 0);              // for ever
    EXPECT_EQ(c->blend, Blend::Alpha);
    EXPECT_EQ(c->mode, EmitterMode::Gravity);
    EXPECT_FLOAT_EQ(c->speed.base, 0);
    EXPECT_TRUE(c->texture_file.empty());
}

// Each pair is tried twice, straight through blend_from_gl and as keys of a file, so a reader that
// swapped source and destination would fail even if the mapping were right. The last pair shows
// the fallback, which is Alpha.
TEST_F(ParticlesTest, BlendFactorsMapToCanvasBlends) {
    struct Case {
        int src, dst;
        Blend blend;
    };
    const Case cases[] = {
        {770, 771, Blend::Alpha},  {770, 1, Blend::Additive},        {1, 1, Blend::Additive},
        {1, 771, Blend::Premultiplied}, {1, 0, Blend::None},          {774, 0, Blend::Alpha},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(std::to_string(k.src) + "/" + std::to_string(k.dst));
        EXPECT_EQ(blend_from_gl(k.src, k.dst), k.blend);
        auto c = effect({{"blendFuncSource", k.src}, {"blendFuncDestination", k.dst}});
        ASSERT_TRUE(c);
        EXPECT_EQ(c->blend, k.blend);
    }
}

TEST_F(ParticlesTest, UnknownKeysAndDeeplyNestedUnknownValuesAreIgnored) {
    auto rows = base_rows();
    std::string deep;
    // The nested value is balanced, so the list after it is still well formed. At 20000 levels a
    // reader that called itself once per level would risk running out of stack, so skipping must
    // not cost stack by depth.
    for (int i = 0; i < 20000; ++i) deep += "<dict>";
    for (int i = 0; i < 20000; ++i) deep += "</dict>";
    rows.push_back({"somethingNew", deep});
    rows.push_back({"configName", "<string>x</string>"});
    LogCapture log;
    auto c = parse(plist_text(rows));
    EXPECT_TRUE(c);
    EXPECT_TRUE(log.lines().empty());
}

// --- broken and hostile files ---------------------------------------------------------------

TEST_F(ParticlesTest, BrokenAndHostileFilesGiveOneLogLineAndNoEffect) {
    auto valid_without = [](const char* key) {
        auto rows = base_rows();
        std::erase_if(rows, [&](const auto& r) { return r.first == key; });
        return plist_text(rows);
    };
    // The key's own row goes first, so the odd element is the only value for that key and the
    // refusal cannot come from a duplicate.
    auto valid_with = [](const char* key, const std::string& element) {
        auto rows = base_rows();
        std::erase_if(rows, [&](const auto& r) { return r.first == key; });
        rows.push_back({key, element});
        return plist_text(rows);
    };
    std::string nest_open, nest_close;
    // Five times as deep as the nesting that is ignored above, and here the dictionaries stand
    // where a key or a number belongs, so the file must be refused, again without running out of
    // stack.
    for (int i = 0; i < 100000; ++i) {
        nest_open += "<dict>";
        nest_close += "</dict>";
    }
    const std::string good_png = make_png(4, 4);
    const std::string garbage_idat = "not pixels at all";
    const std::string gz_png = gzip(good_png);

    struct Case {
        const char* name;
        std::string text;
    };
    // Cases made by valid_with and valid_without spoil one key of a list that otherwise loads, so
    // the refusal is down to that key. The binary case gives its length because its first byte is
    // zero. The gzip bomb is a short text that inflates to 16 MiB, and the huge PNG claims 100000
    // x 100000 pixels with only a few bytes behind them.
    const std::vector<Case> cases = {
        {"empty", ""},
        {"binary", std::string("\x00\xff\xfe\x01garbage", 11)},
        {"unclosed", "<plist><dict><key>maxParticles</key><real>10</real>"},
        {"not_a_plist", "<html><body/></html>"},
        {"plist_without_dict", "<plist><array/></plist>"},
        {"missing_max_particles", valid_without("maxParticles")},
        {"missing_lifespan", valid_without("particleLifespan")},
        {"zero_particles", valid_with("maxParticles", "<real>0</real>")},
        {"negative_particles", valid_with("maxParticles", "<integer>-5</integer>")},
        {"nan", valid_with("speed", "<real>nan</real>")},
        {"inf_text", valid_with("gravityy", "<real>-inf</real>")},
        {"overflow", valid_with("angle", "<real>1e999</real>")},
        {"not_a_number", valid_with("particleLifespan", "<string>long</string>")},
        {"trailing_garbage", valid_with("duration", "<real>1.5s</real>")},
        {"number_as_dict", valid_with("emissionRate", "<dict/>")},
        {"unknown_emitter_type", valid_with("emitterType", "<integer>7</integer>")},
        {"key_without_value", plist_text(base_rows()).insert(plist_text(base_rows()).find("</dict>"), "<key>x</key>")},
        {"value_without_key", "<plist><dict><real>1</real><real>2</real></dict></plist>"},
        {"deep_nesting", "<plist><dict>" + nest_open + nest_close + "</dict></plist>"},
        {"deep_nesting_as_value", valid_with("speed", nest_open + nest_close)},
        {"texture_name_not_string", valid_with("textureFileName", "<integer>3</integer>")},
        {"invalid_base64", with_image_data("<string>@@@@####</string>")},
        {"base64_too_much_padding", with_image_data("<string>QUJD===</string>")},
        {"base64_not_an_image", with_image_data("<string>" + base64("hello, particles") + "</string>")},
        {"gzip_bomb", with_image_data("<string>" + base64(gzip_zeros(16u << 20)) + "</string>")},
        {"gzip_truncated", with_image_data("<string>" + base64(gz_png.substr(0, gz_png.size() / 2)) + "</string>")},
        {"gzip_of_not_png", with_image_data("<string>" + base64(gzip("plain words")) + "</string>")},
        {"png_huge_header", with_image_data("<string>" + base64(make_png(100000, 100000, &garbage_idat)) + "</string>")},
        {"png_zero_width", with_image_data("<string>" + base64(make_png(0, 4, &garbage_idat)) + "</string>")},
        {"png_corrupt_pixels", with_image_data("<string>" + base64(make_png(4, 4, &garbage_idat)) + "</string>")},
        {"png_cut_short", with_image_data("<string>" + base64(good_png.substr(0, 20)) + "</string>")},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        // The text goes through a real file named after the case, so the log line can be checked
        // for the exact path a person would have to look for.
        std::string path = write(std::string(k.name) + ".plist", k.text);
        LogCapture log;
        auto c = load_particle_config(path);
        EXPECT_FALSE(c);
        // This has to be an ASSERT, as the next line reads the first entry and there may be none.
        ASSERT_EQ(log.lines().size(), 1u);
        EXPECT_NE(log.lines()[0].find(path), std::string::npos) << log.lines()[0];
    }
}

TEST_F(ParticlesTest, MissingAndOversizedFilesGiveOneLogLine) {
    std::string huge = plist_text(base_rows());
    // The padding is plain space between two tags, where XML allows it, so size is the only thing
    // wrong. It is as long as the limit by itself, and the list around it takes the file over.
    huge.insert(huge.find("<dict>"), std::string(ParticleConfig::kMaxFileBytes, ' '));
    // The third path is the folder itself: it exists and yet is not a file, which is a different
    // failure from a path with nothing there.
    const std::string paths[] = {(dir_ / "absent.plist").string(), write("huge.plist", huge), dir_.string()};
    for (const std::string& path : paths) {
        SCOPED_TRACE(path);
        LogCapture log;
        EXPECT_FALSE(load_particle_config(path));
        ASSERT_EQ(log.lines().size(), 1u);
        EXPECT_NE(log.lines()[0].find(path), std::string::npos);
    }
}

TEST_F(ParticlesTest, AbsurdValuesAreCappedWithOneLogLine) {
    LogCapture log;
    auto c = effect({{"maxParticles", 1e9}, {"speed", 1e30}, {"gravityy", -1e20}});
    ASSERT_TRUE(c);
    // Three values are out of range, and still there is one line for the file, not one per value.
    // A negative value is capped at the same size with its sign kept, as the gravity check shows.
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_NE(log.lines()[0].find("maxParticles"), std::string::npos) << log.lines()[0];
    EXPECT_EQ(c->max_particles, ParticleConfig::kMaxParticles);
    EXPECT_FLOAT_EQ(c->speed.base, ParticleConfig::kMaxMagnitude);
    EXPECT_FLOAT_EQ(c->gravity.y, -ParticleConfig::kMaxMagnitude);

    // The capped effect runs in its capped pool, at any rate, with finite positions.
    ParticleSystem sys(effect({{"maxParticles", 1e9}, {"emissionRate", 1e12}, {"speed", 1e30}, {"gravityy", -1e20}}));
    EXPECT_EQ(sys.capacity(), size_t(ParticleConfig::kMaxParticles));
    run(sys, 120);
    // One update gives birth to a bounded number only, so the pool fills over several of the 120
    // frames. They last 2 s against a life of 10 s, so nothing has died and the count must equal
    // the capacity.
    EXPECT_EQ(sys.count(), size_t(ParticleConfig::kMaxParticles));
    for (const Particle& p : sys.particles()) ASSERT_TRUE(std::isfinite(p.pos.x) && std::isfinite(p.pos.y));
}

TEST_F(ParticlesTest, CacheParsesOnceAndRemembersFailures) {
    std::string good = write("good.plist", plist_text(base_rows()));
    std::string bad = write("bad.plist", "<plist>");
    auto& cache = ParticleConfigCache::get();
    LogCapture log;
    auto a = cache.load(good);
    auto b = cache.load(good);
    ASSERT_TRUE(a);
    // The same pointer, not just equal settings: emitters that use one file share one parsed
    // effect.
    EXPECT_EQ(a.get(), b.get());
    EXPECT_FALSE(cache.load(bad));
    EXPECT_FALSE(cache.load(bad));
    EXPECT_EQ(log.lines().size(), 1u);  // the bad file, once
    // The refused file has an entry as well. That is why its second load neither reads it again
    // nor logs again.
    EXPECT_EQ(cache.size(), 2u);
}

// --- simulation -----------------------------------------------------------------------------

TEST_F(ParticlesTest, SameSeedSameParticles) {
    for (const char* file : {"gravity.plist", "radius.plist", "burst_embedded.plist"}) {
        SCOPED_TRACE(file);
        auto config = load_particle_config(fixture(file));
        ASSERT_TRUE(config);
        // The generator is seeded before the system is built, so every draw, from the first on,
        // follows from the seed. The particles are copied out because the system and its pool end
        // with the lambda.
        auto simulate = [&](uint32_t seed) {
            Random::shared().seed(seed);
            ParticleSystem sys(config);
            // The emitter moves, as it does when it follows a tool.
            for (int i = 0; i < 25; ++i) sys.update(kFrame, {100.0f + i, 200.0f});
            return std::vector<Particle>(sys.particles().begin(), sys.particles().end());
        };
        auto first = simulate(7), second = simulate(7), other = simulate(8);
        ASSERT_EQ(first.size(), second.size());
        ASSERT_FALSE(first.empty());
        for (size_t i = 0; i < first.size(); ++i) {
            // The comparisons are exact, without a tolerance: the same seed and the same steps
            // must give the same bits. The colour is compared as memory for the same reason.
            EXPECT_EQ(first[i].pos, second[i].pos);
            EXPECT_EQ(first[i].size, second[i].size);
            EXPECT_EQ(first[i].rotation, second[i].rotation);
            EXPECT_EQ(std::memcmp(&first[i].color, &second[i].color, sizeof(ColorF)), 0);
        }
        // Another seed may also change how many particles are alive, for example through a varied
        // life. Only with equal counts is the first particle compared, which must then lie
        // elsewhere.
        if (first.size() == other.size()) {
            EXPECT_NE(first[0].pos, other[0].pos);
        }
    }
}

TEST_F(ParticlesTest, GravityPullsInItsDirection) {
    const Vec2 gravities[] = {{0, -300}, {250, 0}, {-100, 100}};
    for (Vec2 g : gravities) {
        SCOPED_TRACE(std::to_string(g.x) + "," + std::to_string(g.y));
        // Speed 0 leaves gravity as the only cause of movement, so the way a particle has gone
        // must point exactly along it.
        ParticleSystem sys(effect({{"gravityx", g.x}, {"gravityy", g.y}, {"speed", 0}}));
        const Vec2 at{50, 60};
        run(sys, 30, at);
        ASSERT_EQ(sys.count(), 30u);
        const float glen = std::hypot(g.x, g.y);
        for (const Particle& p : sys.particles()) {
            const Vec2 d = p.pos - at;
            const float dlen = std::hypot(d.x, d.y);
            // Even the particle born in the last frame has moved, since a newborn takes part in
            // the update that makes it. Without that the division below would be by zero.
            ASSERT_GT(dlen, 0);
            // The dot product over both lengths is the cosine of the angle between the path and
            // gravity. Above 0.9999 means less than about 0.8 degrees apart.
            EXPECT_GT((d.x * g.x + d.y * g.y) / (dlen * glen), 0.9999f);
            // Velocity is gravity times age: at most 30 frames old.
            EXPECT_LE(std::hypot(p.velocity.x, p.velocity.y), glen * 30 * kFrame * 1.001f);
        }
        // The oldest particle has fallen furthest: about g t^2 / 2 after half a second.
        float far = 0;
        for (const Particle& p : sys.particles()) far = std::max(far, std::hypot(p.pos.x - at.x, p.pos.y - at.y));
        // For a pull of 300 this expects 300 * 0.5 * 0.25 = 37.5 units. The tenth of slack allows
        // for movement in whole frames instead of a smooth curve.
        EXPECT_NEAR(far, glen * 0.5f * 0.25f, glen * 0.5f * 0.25f * 0.1f);
    }
}

TEST_F(ParticlesTest, RadialAndTangentialAccelerationBendTheFlight) {
    struct Case {
        const char* name;
        double radial, tangential;
        float min_y, max_y;    // where y ends up (the flight starts along +x)
        float min_x_vs_free;   // x travelled minus x travelled without acceleration
    };
    // A bound of 1e9 or -1e9 switches that check off. The radial case keeps y within a thousandth
    // of zero, because outward is along +x for a particle flying that way, and asks for at least 1
    // unit more of x than the free flight.
    const Case cases[] = {
        {"tangential turns left", 0, 400, 1.0f, 1e9f, -1e9f},
        {"negative tangential turns right", 0, -400, -1e9f, -1.0f, -1e9f},
        {"radial pushes out", 400, 0, -1e-3f, 1e-3f, 1.0f},
    };
    // With a pool of one, particle 0 is the one born in the first frame and no other can take its
    // index. Unaccelerated it covers about 100 * 0.5 = 50 units in these 30 frames.
    auto x_after = [](double radial, double tangential, float* y) {
        ParticleSystem sys(effect({{"speed", 100}, {"angle", 0}, {"radialAcceleration", radial},
                                   {"tangentialAcceleration", tangential}, {"maxParticles", 1}}));
        run(sys, 30);
        *y = sys.particles()[0].pos.y;
        return sys.particles()[0].pos.x;
    };
    float free_y = 0;
    const float free_x = x_after(0, 0, &free_y);
    EXPECT_NEAR(free_y, 0, 1e-4);
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        float y = 0;
        float x = x_after(k.radial, k.tangential, &y);
        EXPECT_GE(y, k.min_y);
        EXPECT_LE(y, k.max_y);
        EXPECT_GE(x - free_x, k.min_x_vs_free);
    }
}

TEST_F(ParticlesTest, RadiusModeParticlesOrbitAndShrinkTowardMinRadius) {
    auto config = load_particle_config(fixture("radius.plist"));
    ASSERT_TRUE(config);
    ParticleSystem sys(config);
    const Vec2 at{300, 400};
    run(sys, 30, at);  // half a second at 20 a second: nothing has died yet (life 2 s)
    ASSERT_NEAR(double(sys.count()), 10.0, 1.0);
    // A copy is needed because the next update changes the particles in place, and a view of the
    // pool would show the new positions on both sides.
    std::vector<Particle> before(sys.particles().begin(), sys.particles().end());
    sys.update(kFrame, at);
    ASSERT_GE(sys.count(), before.size());  // new ones come after the old ones
    // The radius falls from 120 to 12 over a life of 2 s, so by 54 a second or 0.9 a frame, and
    // the step is negative.
    const float radius_step = (12.0f - 120.0f) / 2.0f * kFrame;
    for (size_t i = 0; i < before.size(); ++i) {
        const Particle& p = sys.particles()[i];
        const float r0 = std::hypot(before[i].pos.x - at.x, before[i].pos.y - at.y);
        const float r1 = std::hypot(p.pos.x - at.x, p.pos.y - at.y);
        EXPECT_LT(r0, 120.0f);
        EXPECT_GT(r0, 12.0f);
        EXPECT_NEAR(r1 - r0, radius_step, 1e-3f);
        // 90 degrees a second, counter-clockwise.
        float turn = std::atan2(p.pos.y - at.y, p.pos.x - at.x) - std::atan2(before[i].pos.y - at.y, before[i].pos.x - at.x);
        // atan2 jumps from +pi to -pi on the left side of the circle. A particle crossing there
        // seems to turn back by almost a full circle, and adding one gives the true 1.5 degrees,
        // about 0.026 radians.
        if (turn < -3.14159f) turn += 2 * 3.14159265f;
        EXPECT_NEAR(turn, 90.0f * 3.14159265f / 180.0f * kFrame, 1e-4f);
        EXPECT_FLOAT_EQ(p.size, 16.0f);  // finish size -1 keeps the start size
    }
    // Near the end of its life a particle is close to the min radius.
    run(sys, 89, at);  // the first particle is now about 2 s old
    float smallest = 1e9f;
    for (const Particle& p : sys.particles()) smallest = std::min(smallest, std::hypot(p.pos.x - at.x, p.pos.y - at.y));
    // 30 + 1 + 89 frames make 2 s, the whole life. The slack of 2 units is a little over two
    // frames of shrinking at 0.9 each.
    EXPECT_NEAR(smallest, 12.0f, 2.0f);
}

TEST_F(ParticlesTest, FiniteBurstEndsAndThenStaysEmptyAndIdle) {
    auto config = load_particle_config(fixture("burst_embedded.plist"));
    ASSERT_TRUE(config);
    ParticleSystem sys(config);
    // 3000 a second owes 50 births in this frame, but the pool has room for 30. The surplus must
    // not make it grow.
    sys.update(kFrame, {0, 0});
    EXPECT_EQ(sys.count(), 30u);  // 3000 a second fills the pool of 30 in the first frame
    EXPECT_TRUE(sys.emitting());
    // With the first update this makes 7 frames, about 0.117 s, just past the duration of 0.1 s.
    // Forty more come to about 0.78 s, beyond the 0.1 + 0.6 s at which the last particle can still
    // be alive.
    run(sys, 6);
    EXPECT_FALSE(sys.emitting());  // duration 0.1 s
    run(sys, 40);                  // lives are at most 0.6 s
    EXPECT_EQ(sys.count(), 0u);
    EXPECT_TRUE(sys.finished());
    const float elapsed = sys.elapsed();
    run(sys, 600);
    EXPECT_EQ(sys.count(), 0u);
    EXPECT_EQ(sys.elapsed(), elapsed);  // a finished emitter is not even advanced

    sys.reset();
    EXPECT_TRUE(sys.emitting());
    sys.update(kFrame, {0, 0});
    EXPECT_EQ(sys.count(), 30u);
}

TEST_F(ParticlesTest, EmissionFollowsTheRateAndTheDuration) {
    struct Case {
        const char* name;
        std::map<std::string, double> keys;
        int frames;
        size_t expected;
    };
    // Keys not named here come from the base rows: a pool of 100, a life of 10 s and no end. The
    // count is rate times time until something cuts it: the pool at 50, the duration at 60 * 0.5 =
    // 30, or the life at 60 * 0.25 = 15.
    const std::vector<Case> cases = {
        {"30 a second for 1 s", {{"emissionRate", 30}}, 60, 30},
        {"30 a second for 2 s", {{"emissionRate", 30}}, 120, 60},
        {"90 a second for 1 s", {{"emissionRate", 90}}, 60, 90},
        {"pool full", {{"emissionRate", 600}, {"maxParticles", 50}}, 60, 50},
        {"duration cuts the stream", {{"emissionRate", 60}, {"duration", 0.5}}, 120, 30},
        {"zero duration emits nothing", {{"emissionRate", 60}, {"duration", 0}}, 60, 0},
        {"short lives die", {{"emissionRate", 60}, {"particleLifespan", 0.25}}, 120, 15},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        ParticleSystem sys(effect(k.keys));
        run(sys, k.frames);
        // One particle either way is allowed, because the fraction of a birth carried from frame
        // to frame may round to either side of a whole one at the end.
        EXPECT_NEAR(double(sys.count()), double(k.expected), 1.0);
    }
}

TEST_F(ParticlesTest, StopLetsParticlesRunOutAndPoolIsNeverReallocated) {
    ParticleSystem sys(effect({{"emissionRate", 60}, {"particleLifespan", 0.5}, {"maxParticles", 40}}));
    EXPECT_EQ(sys.capacity(), 40u);
    run(sys, 1);
    // The address is kept to compare against later: births, deaths and running empty must all
    // happen inside the same storage, so playing an effect allocates nothing for its particles per
    // frame.
    const Particle* storage = sys.particles().data();
    run(sys, 60);
    EXPECT_EQ(sys.particles().data(), storage);
    EXPECT_EQ(sys.capacity(), 40u);
    EXPECT_GT(sys.count(), 20u);
    sys.stop();
    EXPECT_FALSE(sys.emitting());
    // Stopping ends the births only. The system counts as finished when the last particle has
    // died, at most 0.5 s or 30 frames on, hence the 31 frames below.
    EXPECT_FALSE(sys.finished());
    run(sys, 31);
    EXPECT_TRUE(sys.finished());
    EXPECT_EQ(sys.particles().data(), storage);
}

TEST_F(ParticlesTest, NullEffectIsFinishedFromTheStart) {
    ParticleSystem sys(nullptr);
    EXPECT_TRUE(sys.finished());
    run(sys, 10);
    EXPECT_EQ(sys.count(), 0u);
    // The vector starts with three entries to show that the fill empties it even when there is
    // nothing to draw; otherwise a caller that reuses its buffer would draw old triangles.
    std::vector<ColoredVertex> v(3);
    sys.fill_vertices(v, {8, 8}, Affine::identity());
    EXPECT_TRUE(v.empty());
}

TEST_F(ParticlesTest, SizeAndColourMoveFromStartToFinish) {
    ParticleSystem sys(effect({{"startParticleSize", 40}, {"finishParticleSize", 0}, {"particleLifespan", 1},
                               {"finishColorRed", 0}, {"finishColorAlpha", 0}, {"maxParticles", 1},
                               {"rotationStart", 10}, {"rotationEnd", 110}}));
    run(sys, 30);  // the particle is 0.5 s old: it moves in the frame it is born
    ASSERT_EQ(sys.count(), 1u);
    const Particle& p = sys.particles()[0];
    // At half its life each value is halfway between start and finish: size 40 to 0 gives 20, red
    // and alpha 1 to 0 give 0.5, rotation 10 to 110 gives 60. Green has equal ends and must not
    // drift.
    EXPECT_NEAR(p.size, 20.0f, 0.01f);
    EXPECT_NEAR(p.color.r, 0.5f, 0.01f);
    EXPECT_NEAR(p.color.a, 0.5f, 0.01f);
    EXPECT_NEAR(p.color.g, 1.0f, 1e-5f);
    EXPECT_NEAR(p.rotation, 60.0f, 0.1f);
}

TEST_F(ParticlesTest, VerticesAreTwoTrianglesPerParticleShapedByTheImage) {
    struct Case {
        const char* name;
        double rotation;
        Size image;
        double blend_src;
        float expect_w, expect_h;  // extent of the quad on the canvas
        uint8_t expect_r;          // red of a half-transparent red particle: straight, for every blend
    };
    // The particle's size of 20 goes to the longer side of the image and the other side follows
    // its proportions: 8 x 4 gives 20 x 10, 4 x 8 gives 10 x 20. Without an image the quad is
    // square, and a quarter turn swaps width and height.
    const Case cases[] = {
        {"wide image", 0, {8, 4}, 770, 20, 10, 255},
        {"tall image", 0, {4, 8}, 770, 10, 20, 255},
        {"no image", 0, {0, 0}, 770, 20, 20, 255},
        {"turned a quarter", 90, {8, 4}, 770, 10, 20, 255},
        {"premultiplied", 0, {8, 8}, 1, 20, 20, 255},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        ParticleSystem sys(effect({{"startParticleSize", 20}, {"maxParticles", 1}, {"rotationStart", k.rotation},
                                   {"rotationEnd", k.rotation}, {"startColorGreen", 0}, {"startColorBlue", 0},
                                   {"finishColorGreen", 0}, {"finishColorBlue", 0}, {"startColorAlpha", 0.5},
                                   {"finishColorAlpha", 0.5}, {"blendFuncSource", k.blend_src},
                                   {"blendFuncDestination", 771}}));
        const Vec2 at{100, 50};
        run(sys, 1, at);
        ASSERT_EQ(sys.count(), 1u);
        std::vector<ColoredVertex> v;
        // The node's transform: moved by (10, 20).
        sys.fill_vertices(v, k.image, Affine::translation(10, 20));
        ASSERT_EQ(v.size(), 6u);
        float minx = 1e9f, maxx = -1e9f, miny = 1e9f, maxy = -1e9f;
        for (const ColoredVertex& c : v) {
            minx = std::min(minx, c.pos.x);
            maxx = std::max(maxx, c.pos.x);
            miny = std::min(miny, c.pos.y);
            maxy = std::max(maxy, c.pos.y);
            // Red stays at 255 although alpha is one half, in the premultiplied case as well, so
            // the fill must not multiply the colour by alpha. An alpha of 0.5 is 127.5 of 255 and
            // rounds up to 128.
            EXPECT_EQ(c.color.r, k.expect_r);
            EXPECT_EQ(c.color.g, 0);
            EXPECT_EQ(c.color.a, 128);
        }
        EXPECT_NEAR(maxx - minx, k.expect_w, 1e-3f);
        EXPECT_NEAR(maxy - miny, k.expect_h, 1e-3f);
        // The centre is the emitter's spot moved by the node's transform, (100, 50) + (10, 20) =
        // (110, 70), so the quad must lie evenly around the particle.
        EXPECT_NEAR((maxx + minx) / 2, at.x + 10, 1e-3f);
        EXPECT_NEAR((maxy + miny) / 2, at.y + 20, 1e-3f);
        // Corners are compared exactly only without a turn, since sine and cosine leave small
        // rounding errors. The turned case checks with a tolerance that the two vertices with v =
        // 0 lie on the right edge.
        if (k.rotation == 0) {
            // First triangle: bottom left, bottom right, top right; v = 0 is the image's top row.
            EXPECT_EQ(v[0].pos, Vec2(minx, miny));
            EXPECT_EQ(v[0].u, 0);
            EXPECT_EQ(v[0].v, 1);
            EXPECT_EQ(v[2].pos, Vec2(maxx, maxy));
            EXPECT_EQ(v[2].u, 1);
            EXPECT_EQ(v[2].v, 0);
        } else {
            // Turned clockwise: the image's top edge (v = 0) now faces right.
            EXPECT_NEAR(v[2].pos.x, maxx, 1e-3f);
            EXPECT_NEAR(v[5].pos.x, maxx, 1e-3f);
        }
    }
}

}  // namespace

// A cut embedded picture whose next chunk runs past its end once made the PNG reader read on for
// ever; it must end in one log line like any other broken picture.
TEST_F(ParticlesTest, CutEmbeddedPictureEndsInOneLogLine) {
    LogCapture log;
    auto rows = base_rows();
    rows.push_back({"textureImageData", "<string>iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAAAAAA6fptVAElFTmNIUk2C</string>"});
    // There is no file here, so the name handed to the parser is what the log line is searched for
    // below.
    EXPECT_EQ(parse(plist_text(rows), "cut.plist"), nullptr);
    EXPECT_EQ(log.count_containing("cut.plist"), 1);
}

// --- what an effect may cost a frame --------------------------------------------------------

namespace {

const Rect kView{{0, 0}, {768, 1024}};
// Budgets and coverage below are counted in areas of kView, so this must change together with the
// rectangle above.
constexpr float kViewArea = 768.0f * 1024.0f;

// What a fill's quads cover of the view, each quad's box clipped to it.
float covered(const std::vector<ColoredVertex>& v, const Rect& view = kView) {
    // Areas are added quad by quad, so overlapping particles count each time, as each of them is
    // painted. A turned quad counts by its upright box, which is more than it really covers.
    float sum = 0;
    for (size_t q = 0; q + 6 <= v.size(); q += 6) {
        float x0 = v[q].pos.x, x1 = x0, y0 = v[q].pos.y, y1 = y0;
        for (size_t k = q; k < q + 6; ++k) {
            x0 = std::min(x0, v[k].pos.x), x1 = std::max(x1, v[k].pos.x);
            y0 = std::min(y0, v[k].pos.y), y1 = std::max(y1, v[k].pos.y);
        }
        const float w = std::min(x1, view.max_x()) - std::max(x0, view.min_x());
        const float h = std::min(y1, view.max_y()) - std::max(y0, view.min_y());
        // Both sides have to be tested: a quad beyond a corner of the view has a negative width
        // and a negative height, and their product would count as positive area.
        if (w > 0 && h > 0) sum += w * h;
    }
    return sum;
}

// A hostile effect that stays inside every cap of the file reader: 2,000 particles that live long
// and are born fast, of the size given, at half alpha, spread over the view.
ParticleConfigPtr heavy(double size) {
    // The position variances are half the view's width and height, so an emitter at (384, 512)
    // spreads particles over all of it. With no speed they stay there, and a life of 100 s keeps
    // the count at 2000 once the pool is full.
    return effect({{"maxParticles", 2000}, {"emissionRate", 1e6}, {"particleLifespan", 100}, {"startParticleSize", size},
                   {"startColorAlpha", 0.5}, {"finishColorAlpha", 0.5}, {"sourcePositionVariancex", 384},
                   {"sourcePositionVariancey", 512}});
}

// A canvas that keeps the particles' triangles of every draw.
class TriangleCanvas : public Canvas {
public:
    // Pictures and rectangles are dropped, so the list of draws holds only triangles.
    void draw_texture(const Texture&, const Affine&, Size, Color4B, Blend, bool) override {}
    void fill_rect(const Affine&, Size, Color4B) override {}
    void draw_triangles(const Texture*, std::span<const ColoredVertex> v, Blend) override {
        // The vertices are copied because the span only borrows them from the caller. Each call
        // adds one entry, also when two effects use the same image, which lets a test count the
        // effects drawn.
        draws.emplace_back(v.begin(), v.end());
    }
    std::vector<std::vector<ColoredVertex>> draws;
};

}  // namespace

TEST_F(ParticlesTest, BirthsPerUpdateAreBoundedWhateverTheRateOwes) {
    struct Case {
        const char* name;
        std::map<std::string, double> keys;
        uint64_t born_in_first_update;
        size_t alive_after_ten;
    };
    // A rate of 6000 owes 100 births a frame, so ten frames give 1000, under both the bound and
    // the pool. In the first case each particle is dead again at once, so the count stays 0 while
    // the births go on.
    const Case cases[] = {
        // Dead before they are drawn: without a bound the whole pool is born again every frame.
        {"lifespan of next to nothing", {{"particleLifespan", 1e-39}, {"emissionRate", 1e6}, {"maxParticles", 2000}},
         ParticleSystem::kMaxEmissionsPerUpdate, 0},
        {"a pool filled over a few frames", {{"emissionRate", 1e6}, {"maxParticles", 2000}},
         ParticleSystem::kMaxEmissionsPerUpdate, 2000},
        {"below the bound nothing changes", {{"emissionRate", 6000}, {"maxParticles", 2000}}, 100, 1000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ParticleSystem sys(effect(c.keys));
        sys.update(kFrame, {0, 0});
        EXPECT_EQ(sys.born(), c.born_in_first_update);
        run(sys, 9);
        // The births are counted over the system's whole run, the dead included, so this also
        // catches a later update that tries to make up for what the first one was refused.
        EXPECT_LE(sys.born(), 10u * ParticleSystem::kMaxEmissionsPerUpdate);
        EXPECT_EQ(sys.count(), c.alive_after_ten);
    }
}

TEST_F(ParticlesTest, BudgetedFillCoversAtMostItsBudgetWithAnEvenShareOfTheParticles) {
    struct Case {
        const char* name;
        double size;
        float budget;         // in areas of the view
        size_t drawn_at_least, drawn_at_most;
    };
    // The view is 786432 units large. Size 16 covers 256 * 2000 = 512000, which fits, so all are
    // drawn. Size 64 covers 4096 * 2000, about ten times the view, so roughly a tenth or 190
    // remain, with wide bounds as some hang over the edge.
    const Case cases[] = {
        {"size 1024: one particle covers most of the view", 1024, 1.0f, 1, 2},
        {"size 1e6: one particle covers all of it", 1e6, 1.0f, 1, 1},
        {"size 64: a tenth of them", 64, 1.0f, 150, 260},
        {"size 16: within the budget, all of them", 16, 1.0f, 2000, 2000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ParticleSystem sys(heavy(c.size));
        run(sys, 10, {384, 512});
        ASSERT_EQ(sys.count(), 2000u);
        std::vector<ColoredVertex> all, some;
        sys.fill_vertices(all, {8, 8}, Affine::identity());
        const float max_cover = c.budget * kViewArea;
        // The fill returns the area it reckons to have covered. The check below compares that with
        // an independent sum over the quads, since a wrong figure here would mislead whoever adds
        // up a frame's total.
        const float drawn = sys.fill_vertices(some, {8, 8}, Affine::identity(), {kView, max_cover, true});
        EXPECT_EQ(all.size(), 2000u * 6);  // without a budget: every particle
        const size_t n = some.size() / 6;
        EXPECT_GE(n, c.drawn_at_least);
        EXPECT_LE(n, c.drawn_at_most);
        EXPECT_NEAR(covered(some), drawn, drawn * 1e-3f + 1);
        // A lone particle is left out of this check: the cases ask for at least one to be drawn,
        // however large it is.
        if (n > 1) {
            EXPECT_LE(covered(some), max_cover * 1.001f);
        }
        if (n > 1 && n < 2000) {  // the share is spread over the pool, not the first particles of it
            EXPECT_FALSE(std::equal(some.begin(), some.end(), all.begin(),
                                    [](const ColoredVertex& a, const ColoredVertex& b) { return a.pos == b.pos; }));
        }
    }
}

TEST_F(ParticlesTest, BudgetedFillLeavesOutWhatTheViewDoesNotShow) {
    ParticleSystem sys(effect({{"maxParticles", 50}, {"emissionRate", 6000}, {"startParticleSize", 10}}));
    run(sys, 2, {-500, -500});  // born far off the view, and they do not move
    ASSERT_EQ(sys.count(), 50u);
    // Filled beforehand, so that an empty vector afterwards proves that the fill cleared it and
    // did not just add nothing.
    std::vector<ColoredVertex> v(6);
    EXPECT_EQ(sys.fill_vertices(v, {8, 8}, Affine::identity(), {kView, kViewArea, true}), 0.0f);
    EXPECT_TRUE(v.empty());
    // Seen through a transform that brings them into the view, they are drawn.
    sys.fill_vertices(v, {8, 8}, Affine::translation(800, 800), {kView, kViewArea, true});
    // Moved by 800 each way the particles at -500 appear at 300, inside the view. What is shown is
    // thus decided after the transform, not by the particle's own position.
    EXPECT_EQ(v.size(), 50u * 6);
}

// A screen full of hostile effects: each draws fewer particles, none is dropped for good, and the
// frame as a whole covers a bounded area. The stock effects are never touched by the budget.
TEST_F(ParticlesTest, AFrameOfEffectsStaysWithinTheFrameBudget) {
    struct Case {
        const char* name;
        double size;
        int effects;
        bool every_effect_draws;
    };
    const Case cases[] = {
        {"twenty effects of size 128", 128, 20, true},
        {"twenty effects of size 1024", 1024, 20, false},
        {"one effect of size 1024", 1024, 1, true},
    };
    Director& d = Director::get();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        d.reset();
        use_engine_test_view();
        Scene* scene = Scene::create();
        d.run_with_scene(scene);
        const auto rows = base_rows({{"maxParticles", 2000}, {"emissionRate", 1e6}, {"particleLifespan", 100},
                                     {"startParticleSize", c.size}, {"startColorAlpha", 0.5},
                                     {"sourcePositionVariancex", 384}, {"sourcePositionVariancey", 512}});
        const std::string file = write("heavy.plist", plist_text(rows));
        for (int i = 0; i < c.effects; ++i) {
            ParticleEmitter* e = ParticleEmitter::create(file);
            e->set_position({384, 512});
            scene->add_child(e);
        }
        d.step_frames(10);
        TriangleCanvas canvas;
        for (int pass = 0; pass < 3; ++pass) {
            // The draws are cleared before each pass so that the total below is that of a single
            // frame. The particles are not stepped between passes, so only the sharing of the
            // budget can differ.
            canvas.draws.clear();
            d.draw(canvas);
            float total = 0;
            for (const auto& v : canvas.draws) total += covered(v);
            // At most the frame's budget and one particle more.
            EXPECT_LE(total, (ParticleEmitter::kMaxCoverPerFrame + 1) * kViewArea) << "pass " << pass;
            EXPECT_GT(total, 0) << "pass " << pass;
        }
        // After the first pass, every effect gets its share of the frame.
        if (c.every_effect_draws) {
            EXPECT_EQ(canvas.draws.size(), size_t(c.effects));
        }
        d.reset();
    }
}

TEST_F(ParticlesTest, StockEffectsAreDrawnWhole) {
    Director& d = Director::get();
    // The test goes through the game's own asset folder, so an effect added there later is covered
    // without a change here.
    for (const auto& entry : fs::directory_iterator(GLOWUP_ASSET_DIR)) {
        if (entry.path().extension() != ".plist") continue;
        SCOPED_TRACE(entry.path().filename().string());
        d.reset();
        use_engine_test_view();
        Scene* scene = Scene::create();
        d.run_with_scene(scene);
        std::vector<ParticleEmitter*> effects;
        for (int i = 0; i < 3; ++i) {  // a few at once, as a celebration or the spa's tools show them
            ParticleEmitter* e = ParticleEmitter::create(entry.path().string());
            e->set_position({384, 512});
            scene->add_child(e);
            effects.push_back(e);
        }
        for (int frame = 0; frame < 60; ++frame) {
            d.step_frames(1);
            TriangleCanvas canvas;
            d.draw(canvas);
            size_t alive = 0, drawn = 0;
            for (ParticleEmitter* e : effects) alive += size_t(e->live_particles());
            for (const auto& v : canvas.draws) drawn += v.size() / 6;
            // Equal numbers mean that no living particle was left out, neither for the budget nor
            // for lying outside the view. It is an ASSERT so that a failing effect reports its
            // first bad frame and not sixty.
            ASSERT_EQ(drawn, alive) << "frame " << frame;
        }
        d.reset();
    }
}

// A screen keeps every spent effect as a child (one more at every celebration): once an effect is
// spent it holds nothing for its particles, so long play does not grow with the effects it left.
TEST_F(ParticlesTest, ASpentEffectGivesItsParticlesMemoryBack) {
    Director& d = Director::get();
    d.reset();
    Scene* scene = Scene::create();
    d.run_with_scene(scene);
    // Births end after 0.3 s and the last particle dies 0.4 s later, at 0.7 s or about frame 42.
    // The 10 and 60 frames stepped below stop once well before that and once well after.
    const std::string file = write("burst.plist", plist_text(base_rows({{"maxParticles", 500}, {"emissionRate", 600},
                                                                        {"duration", 0.3}, {"particleLifespan", 0.4}})));
    ParticleEmitter* e = ParticleEmitter::create(file);
    e->set_position({384, 512});
    scene->add_child(e);
    d.step_frames(10);
    TriangleCanvas canvas;
    // The effect is drawn once while alive, so that memory set aside for drawing would also show
    // in the held bytes if it were not given back.
    d.draw(canvas);
    EXPECT_GT(e->live_particles(), 0);
    // Memory is held for the whole pool of 500, although only about 100 particles have been born
    // after 10 frames.
    EXPECT_GE(e->held_bytes(), 500 * sizeof(Particle));
    d.step_frames(60);
    ASSERT_TRUE(e->is_finished());
    EXPECT_EQ(e->held_bytes(), 0u);
    EXPECT_EQ(e->parent(), scene) << "the spent effect stays where it is";
    d.reset();

    // The system itself: released once finished, it takes its pool again when it starts over.
    ParticleSystem sys(effect({{"emissionRate", 60}, {"duration", 0.2}, {"particleLifespan", 0.2}, {"maxParticles", 40}}));
    // Releasing a system that is not finished must do nothing, or the next update would have no
    // pool to give birth into.
    sys.release_pool();
    EXPECT_GT(sys.held_bytes(), 0u) << "a running system keeps its pool";
    run(sys, 60);
    ASSERT_TRUE(sys.finished());
    sys.release_pool();
    EXPECT_EQ(sys.held_bytes(), 0u);
    sys.reset();
    // The reset takes the full pool again by itself; a caller need not know that it had been
    // released.
    EXPECT_EQ(sys.capacity(), 40u);
    run(sys, 6);
    EXPECT_GT(sys.count(), 0u);
}

// --- effects fired and forgotten -----------------------------------------------------------

// Fired effects that never end, asked for all over the screen: the stage keeps at most the bound
// of them and of their particles' places, the newest among them, whatever the effects' pools.
TEST_F(ParticlesTest, FiredEffectsOnTheStageStayWithinTheirBounds) {
    struct Case {
        const char* name;
        int pool;
        size_t most;  // effects the bounds leave room for
    };
    // Which limit bites depends on the pool: small ones reach the number of effects first, full
    // ones the sum of places. An effect counts with its whole pool, not with the particles alive
    // in it, which is why the second figure is a plain division.
    const Case cases[] = {
        {"small pools: the number bounds", 100, size_t(ParticleEmitter::kMaxLiveEffects)},
        {"full pools: the particles bound", ParticleConfig::kMaxParticles,
         size_t(ParticleEmitter::kMaxLiveParticles / ParticleConfig::kMaxParticles)},
    };
    Director& d = Director::get();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        d.reset();
        Scene* scene = Scene::create();
        d.run_with_scene(scene);
        const std::string file = write("endless.plist", plist_text(base_rows({{"maxParticles", c.pool}, {"emissionRate", 1e4}})));
        // Both cases write to the same path with different pool sizes. Without the clear the
        // second would get the first one's effect from the cache.
        ParticleConfigCache::get().clear();
        ParticleEmitter* last = nullptr;
        for (int i = 0; i < 300; ++i) {
            // Each of the 300 requests gets its own spot on a grid of 30 columns, such as (25,
            // 100) for i = 31. On a shared spot an effect that still emits would start over and
            // the number would not grow.
            last = ParticleEmitter::fire(scene, file, {float(i % 30) * 25, float(i / 30) * 100}, {1, 1}, 0);
            d.step_frames(1);
            ASSERT_LE(ParticleEmitter::live_effects(), int(c.most)) << "after " << i + 1;
            ASSERT_LE(ParticleEmitter::live_effect_particles(), ParticleEmitter::kMaxLiveParticles);
        }
        EXPECT_EQ(ParticleEmitter::live_effects(), int(c.most));
        // The children must be as many as the live effects: one that is dropped to keep the bounds
        // has to leave the scene too, not just the count.
        EXPECT_EQ(scene->children().size(), c.most) << "the oldest have left the stage";
        EXPECT_EQ(scene->children().back(), last);
        EXPECT_GT(last->live_particles(), 0);
        d.reset();
        // The count is shared by the whole process, so effects that go with their scene must be
        // taken off it, or later scenes would have less room.
        EXPECT_EQ(ParticleEmitter::live_effects(), 0);
    }
}

// Asked for again where one still emits, an effect starts over instead of doubling; elsewhere, or
// once the first one has stopped emitting, it is a new one.
TEST_F(ParticlesTest, AFiredEffectAskedForOnItsOwnSpotStartsOver) {
    Director& d = Director::get();
    d.reset();
    Scene* scene = Scene::create();
    d.run_with_scene(scene);
    const std::string file = write("burst.plist", plist_text(base_rows({{"maxParticles", 200}, {"emissionRate", 100},
                                                                        {"duration", 0.5}, {"particleLifespan", 1}})));
    ParticleEmitter* first = ParticleEmitter::fire(scene, file, {100, 100}, {1, 1}, 3);
    // 20 frames are 0.33 s, within the 0.5 s for which the effect emits, so the request below
    // finds it still going.
    d.step_frames(20);
    EXPECT_EQ(ParticleEmitter::fire(scene, file, {100, 100}, {1, 1}, 3), first);
    EXPECT_EQ(scene->children().size(), 1u);
    // A single unit of distance makes it another spot, so positions are not matched loosely.
    EXPECT_NE(ParticleEmitter::fire(scene, file, {101, 100}, {1, 1}, 3), first) << "another spot";
    EXPECT_NE(ParticleEmitter::fire(scene, file, {100, 100}, {1, 1}, 4), first) << "another layer";
    EXPECT_EQ(scene->children().size(), 3u);
    // Started over: 0.9 s after the first ask it has emitted all along (100 a second), where a
    // burst of 0.5 s would hold 50; its first particles fly on.
    d.step_frames(34);
    // The restart at 0.33 s gives another 0.5 s of births, up to about 0.83 s, which makes about
    // 83 particles. None has reached its life of 1 s yet, so a restart that threw away the first
    // ones would hold only about 50.
    EXPECT_GE(first->live_particles(), 80);
    // At 0.9 s the particles are still flying but the births are over. The request below must look
    // at whether the effect emits, not at whether it is finished.
    ASSERT_FALSE(first->is_finished());
    EXPECT_NE(ParticleEmitter::fire(scene, file, {100, 100}, {1, 1}, 3), first) << "a new burst once it stopped";
    d.reset();
}

// A fired effect leaves its parent once spent; one the screen keeps as a part stays (see above).
// Whoever still holds the fired one finds it, spent and out of the scene.
TEST_F(ParticlesTest, ASpentFiredEffectLeavesItsParent) {
    Director& d = Director::get();
    d.reset();
    Scene* scene = Scene::create();
    d.run_with_scene(scene);
    const std::string file = write("burst.plist", plist_text(base_rows({{"maxParticles", 50}, {"emissionRate", 100},
                                                                        {"duration", 0.2}, {"particleLifespan", 0.3}})));
    // The reference keeps the effect alive after it has left the scene; a plain pointer could be
    // dangling by the time the checks below read it.
    RefPtr<ParticleEmitter> kept(ParticleEmitter::fire(scene, file, {384, 512}, {1, 1}, 0));
    ParticleEmitter* part = ParticleEmitter::create(file);
    scene->add_child(part);
    d.step_frames(10);
    // Two effects are playing and one is counted: the part added by hand is not subject to the
    // bounds on fired effects, so it can never be dropped to make room.
    EXPECT_EQ(ParticleEmitter::live_effects(), 1);
    EXPECT_GT(kept->live_particles(), 0);
    // Together 50 frames or 0.83 s, past the 0.2 + 0.3 s after which the last particle is gone.
    // Both effects are spent by now, and only the fired one may have left.
    d.step_frames(40);
    EXPECT_TRUE(kept->is_finished());
    EXPECT_EQ(kept->parent(), nullptr);
    EXPECT_EQ(kept->held_bytes(), 0u);
    EXPECT_EQ(ParticleEmitter::live_effects(), 0);
    ASSERT_EQ(scene->children().size(), 1u);
    EXPECT_EQ(scene->children()[0], part);
    // An effect that shows nothing is spent from the start: it is not added at all.
    RefPtr<ParticleEmitter> nothing(ParticleEmitter::fire(scene, (dir_ / "absent.plist").string(), {384, 512}, {1, 1}, 0));
    // A missing file still gives back an emitter and not null, so the caller can use the result
    // without a check; it just has no parent.
    EXPECT_EQ(nothing->parent(), nullptr);
    EXPECT_EQ(scene->children().size(), 1u);
    d.reset();
}
