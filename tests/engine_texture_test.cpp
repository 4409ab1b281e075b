// Image loading, the texture cache, and pictures written as PNG files.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <map>
#include <thread>
#include <zlib.h>

#include "engine/allocator_tuning.h"
#include "engine/director.h"
#include "engine/layer.h"
#include "engine/log.h"
#include "engine/png_writer.h"
#include "engine/image_file.h"
#include "engine/temporary_file.h"
#include "engine/texture.h"
#include "picture_folder_fixture.h"

namespace fs = std::filesystem;
using namespace engine;

namespace {

std::vector<uint8_t> read_bytes(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void write_bytes(const fs::path& p, const std::vector<uint8_t>& bytes) {
    std::ofstream out(p, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

// A w x h picture whose every pixel is different: r = x, g = y, b = x + y, a = 255 - 3x.
// "p3.png" for ("p", 3).
std::string numbered_png(const char* stem, int i) {
    char name[64];
    std::snprintf(name, sizeof name, "%s%d.png", stem, i);
    return name;
}

std::vector<uint8_t> pattern(int w, int h) {
    std::vector<uint8_t> px(size_t(w) * h * 4);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            uint8_t* p = &px[(size_t(y) * w + x) * 4];
            p[0] = uint8_t(x * 7);
            p[1] = uint8_t(y * 11);
            p[2] = uint8_t(x + y);
            p[3] = uint8_t(255 - 3 * x);
        }
    return px;
}

class TextureFiles : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = fs::temp_directory_path() / ("glowup_texture_test_" + std::to_string(getpid()));
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        old_dir_ = TextureCache::get().asset_dir();
        TextureCache::get().clear();
        TextureCache::get().set_asset_dir(dir_.string());
        set_stderr_logging(false);
    }
    void TearDown() override {
        wait_for_png_writes();
        TextureCache::get().clear();
        TextureCache::get().set_asset_dir(old_dir_);
        TextureCache::get().set_decoded_budget(TextureCache::kDefaultDecodedBudget);
        set_stderr_logging(true);
        fs::remove_all(dir_);
    }
    void write_png(const std::string& name, int w, int h, const std::vector<uint8_t>& px) {
        write_bytes(dir_ / name, encode_png(w, h, px.data()));
    }
    fs::path dir_;
    std::string old_dir_;
};

TEST_F(TextureFiles, DecodesEveryPixelInRgbaOrderTopRowFirst) {
    const int w = 5, h = 3;
    write_png("pattern.png", w, h, pattern(w, h));
    TexturePtr t = TextureCache::get().load("pattern.png");
    ASSERT_FALSE(t->is_placeholder());
    EXPECT_EQ(t->width(), w);
    EXPECT_EQ(t->height(), h);
    EXPECT_EQ(t->name(), "pattern.png");
    EXPECT_EQ(t->pixels(), pattern(w, h));
}

TEST_F(TextureFiles, OneDecodePerFileAndRequestsInFirstOrder) {
    write_png("a.png", 2, 2, pattern(2, 2));
    write_png("b.png", 4, 1, pattern(4, 1));
    auto& cache = TextureCache::get();
    TexturePtr b1 = cache.load("b.png");
    TexturePtr a1 = cache.load("a.png");
    TexturePtr b2 = cache.load("b.png");
    EXPECT_EQ(b1.get(), b2.get());
    EXPECT_NE(a1.get(), b1.get());
    EXPECT_EQ(cache.requested(), (std::vector<std::string>{"b.png", "a.png"}));
    EXPECT_EQ(cache.decoded_bytes(), size_t(2 * 2 * 4 + 4 * 1 * 4));
}

TEST_F(TextureFiles, ReleaseUnusedKeepsOnlyTexturesHeldElsewhere) {
    write_png("held.png", 2, 2, pattern(2, 2));
    write_png("dropped.png", 3, 3, pattern(3, 3));
    auto& cache = TextureCache::get();
    TexturePtr held = cache.load("held.png");
    std::weak_ptr<Texture> dropped = cache.load("dropped.png");
    cache.release_unused();
    EXPECT_TRUE(dropped.expired());
    EXPECT_EQ(cache.decoded_bytes(), size_t(2 * 2 * 4));
    EXPECT_EQ(cache.load("held.png").get(), held.get());
    TexturePtr again = cache.load("dropped.png");
    EXPECT_EQ(again->width(), 3);
    EXPECT_EQ(cache.decoded_bytes(), size_t(2 * 2 * 4 + 3 * 3 * 4));
}

// A PNG header claiming a huge size, followed by nothing useful.
std::vector<uint8_t> giant_png_header() {
    std::vector<uint8_t> px = pattern(1, 1);
    std::vector<uint8_t> png = encode_png(1, 1, px.data());
    // IHDR width at bytes 16..19: 20000.
    png[16] = 0;
    png[17] = 0;
    png[18] = 0x4e;
    png[19] = 0x20;
    return png;
}

struct BrokenCase {
    const char* file;
    std::vector<uint8_t> bytes;
    bool create;
};

TEST_F(TextureFiles, BrokenFilesBecomePlaceholdersWithOneLogLineEach) {
    std::vector<uint8_t> valid = encode_png(8, 8, pattern(8, 8).data());
    const std::vector<BrokenCase> cases = {
        {"missing.png", {}, false},
        {"empty.png", {}, true},
        {"garbage.png", {'n', 'o', 't', ' ', 'a', 'n', ' ', 'i', 'm', 'a', 'g', 'e'}, true},
        {"truncated.png", std::vector<uint8_t>(valid.begin(), valid.begin() + 40), true},
        {"giant.png", giant_png_header(), true},
        {"too wide.png", encode_png(8193, 1, pattern(8193, 1).data()), true},
    };
    for (const auto& c : cases)
        if (c.create) write_bytes(dir_ / c.file, c.bytes);

    LogCapture log;
    auto& cache = TextureCache::get();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        TexturePtr t = cache.load(c.file);
        ASSERT_TRUE(t);
        EXPECT_TRUE(t->is_placeholder());
        EXPECT_EQ(t->width(), TextureCache::kPlaceholderSize);
        EXPECT_EQ(t->height(), TextureCache::kPlaceholderSize);
        EXPECT_EQ(t->pixels().size(), size_t(t->width()) * t->height() * 4);
        EXPECT_EQ(t->name(), c.file);
        // Visible: opaque, and not a single flat colour.
        EXPECT_EQ(t->pixels()[3], 255);
        EXPECT_NE(t->pixels()[0], t->pixels()[8 * 4]);
        EXPECT_EQ(cache.load(c.file).get(), t.get());
    }
    // Dropped and asked for again: still no second line.
    cache.release_unused();
    for (const auto& c : cases) cache.load(c.file);
    EXPECT_EQ(log.lines().size(), cases.size());
    for (const auto& c : cases) EXPECT_EQ(log.count_containing(c.file), 1) << c.file;
}

TEST_F(TextureFiles, DecodeImageRefusesWhatIsNotAPicture) {
    std::vector<uint8_t> junk(100, 0xab);
    EXPECT_EQ(decode_image(junk.data(), junk.size(), "junk"), nullptr);
    EXPECT_EQ(decode_image(nullptr, 0, "nothing"), nullptr);
    std::vector<uint8_t> giant = giant_png_header();
    EXPECT_EQ(decode_image(giant.data(), giant.size(), "giant"), nullptr);
}

// The game's art is PNG only. Files in the other formats SDL_image knows are refused before any of
// its decoders sees them: a broken file that merely mentions "<svg" used to leak memory in the SVG
// reader on every decode, and those readers take header sizes on trust.
TEST_F(TextureFiles, DecodeImageReadsNothingButPng) {
    const std::vector<uint8_t> bmp_2x1 = {
        'B', 'M', 62, 0, 0, 0, 0, 0, 0, 0, 54, 0, 0, 0,             // file header
        40, 0, 0, 0, 2, 0, 0, 0, 1, 0, 0, 0, 1, 0, 24, 0, 0, 0, 0, 0,  // 2 x 1, 24 bits
        8, 0, 0, 0, 0x13, 0x0b, 0, 0, 0x13, 0x0b, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
        0, 0, 255, 255, 0, 0, 0, 0};                                // red, blue, row padding
    const std::string svg = "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"2\" height=\"2\">"
                            "<rect width=\"2\" height=\"2\" fill=\"red\"/></svg>";
    // A PNG whose signature was overwritten by the four bytes "<svg".
    std::vector<uint8_t> png = encode_png(1, 1, pattern(1, 1).data());
    std::vector<uint8_t> broken = png;
    std::copy_n("<svg", 4, broken.begin() + 3);
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
    } cases[] = {
        {"BMP", bmp_2x1},
        {"SVG", {svg.begin(), svg.end()}},
        {"broken PNG that mentions <svg", broken},
    };
    for (const auto& c : cases) EXPECT_EQ(decode_image(c.bytes.data(), c.bytes.size(), c.what), nullptr) << c.what;
    EXPECT_NE(decode_image(png.data(), png.size(), "png"), nullptr);
}

// The same PNG with its image data in two IDAT chunks, split in the middle of the compressed stream.
std::vector<uint8_t> with_two_idat_chunks(const std::vector<uint8_t>& png) {
    auto be32 = [](const uint8_t* p) { return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3]; };
    std::vector<uint8_t> out(png.begin(), png.begin() + 8);
    for (size_t pos = 8; pos + 12 <= png.size();) {
        const uint32_t n = be32(&png[pos]);
        const uint8_t* data = &png[pos + 8];
        if (std::memcmp(&png[pos + 4], "IDAT", 4) == 0) {
            for (const auto& part : {png_chunk("IDAT", data, n / 2), png_chunk("IDAT", data + n / 2, n - n / 2)})
                out.insert(out.end(), part.begin(), part.end());
        } else {
            out.insert(out.end(), png.begin() + long(pos), png.begin() + long(pos + 12 + n));
        }
        pos += 12 + n;
    }
    return out;
}

// Files cut short. The decoder underneath reads on past the end of its input with stale bytes, and
// some cuts used to keep it reading for ever. Every cut now decodes to the whole picture when all the
// image data is there (only the end marker is missing) and is refused otherwise.
TEST_F(TextureFiles, DecodeImageOfAFileCutShortEndsAndKeepsOnlyWholePictures) {
    // Found by the image fuzz target: a 1 x 1 PNG whose next chunk header runs past the end.
    const uint8_t spun_for_ever[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n', 0, 0, 0, 13, 'I', 'H', 'D', 'R', 0, 0, 0, 1,
                                     0, 0, 0, 1, 8, 0, 0, 0, 0, 0x3a, 0x7e, 0x9b, 0x55, 0, 'I', 'E', 'N', 'c', 'H', 'R',
                                     'M', 0x82};
    EXPECT_EQ(decode_image(spun_for_ever, sizeof spun_for_ever, "spun"), nullptr);

    const int w = 16, h = 16;
    const std::vector<uint8_t> px = pattern(w, h);
    const std::vector<uint8_t> png = with_two_idat_chunks(encode_png(w, h, px.data()));
    TexturePtr whole = decode_image(png.data(), png.size(), "whole");
    ASSERT_NE(whole, nullptr);
    ASSERT_EQ(whole->pixels(), px);
    const size_t image_data_end = png.size() - 12;  // everything but the IEND chunk
    for (size_t cut = 0; cut < png.size(); ++cut) {
        SCOPED_TRACE("cut at " + std::to_string(cut) + " of " + std::to_string(png.size()));
        TexturePtr t = decode_image(png.data(), cut, "cut");
        if (cut < image_data_end) {
            EXPECT_EQ(t, nullptr);
        } else {
            ASSERT_NE(t, nullptr);
            EXPECT_EQ(t->pixels(), px);
        }
    }
}

TEST_F(TextureFiles, PreloadedFilesMatchWhatLoadDecodes) {
    std::vector<std::string> files;
    for (int i = 1; i <= 24; ++i) {
        std::string f = "thumb " + std::to_string(i) + ".png";
        write_png(f, i, 2, pattern(i, 2));
        files.push_back(f);
    }
    files.push_back("not there.png");
    LogCapture log;
    auto& cache = TextureCache::get();
    cache.preload(files);
    cache.preload(files);  // asking twice queues nothing twice
    for (int i = 1; i <= 24; ++i) {
        TexturePtr t = cache.load(files[i - 1]);
        EXPECT_FALSE(t->is_placeholder());
        EXPECT_EQ(t->width(), i);
        EXPECT_EQ(t->pixels(), pattern(i, 2));
        EXPECT_EQ(cache.load(files[i - 1]).get(), t.get());
    }
    EXPECT_TRUE(cache.load("not there.png")->is_placeholder());
    EXPECT_EQ(log.count_containing("not there.png"), 1);
    EXPECT_EQ(log.lines().size(), 1u);
    EXPECT_EQ(cache.requested(), files);
}

TEST_F(TextureFiles, PreloadedPicturesComeWithTheirShapeWorkedOutOffTheFrameLoop) {
    std::vector<std::string> files;
    size_t bytes = 0;
    for (int i = 1; i <= 8; ++i) {
        std::string f = "shape " + std::to_string(i) + ".png";
        write_png(f, 8 * i, 8, pattern(8 * i, 8));
        files.push_back(f);
        bytes += size_t(8 * i) * 8 * 4;
    }
    auto& cache = TextureCache::get();
    cache.preload(files);
    for (int i = 0; i < 500 && cache.decoded_bytes() < bytes; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    ASSERT_EQ(cache.decoded_bytes(), bytes) << "the workers did not finish";
    for (const auto& f : files) {
        const TexturePtr t = cache.load(f);
        ASSERT_NE(t->silhouette(), nullptr) << f;
        const auto& px = t->pixels();
        EXPECT_EQ(t->silhouette()->outline_count, silhouette_of(px.data(), t->width(), t->height()).outline_count);
    }
}

TEST_F(TextureFiles, ClearWaitsForPreloadsAndForgetsEverything) {
    std::vector<std::string> files;
    for (int i = 0; i < 16; ++i) {
        char name[16];
        std::snprintf(name, sizeof name, "p%d.png", i);
        files.push_back(name);
    }
    for (const auto& f : files) write_png(f, 16, 16, pattern(16, 16));
    auto& cache = TextureCache::get();
    cache.preload(files);
    cache.clear();
    EXPECT_EQ(cache.decoded_bytes(), 0u);
    EXPECT_TRUE(cache.requested().empty());
    EXPECT_EQ(cache.load("p3.png")->width(), 16);
}

// ---- which pictures the cache keeps across screens ----------------------------------------------

// Screens A and B, each with a picture of its own that nothing but the cache holds once it is
// built, and one that a node of it keeps holding ("held"). Each row is a scene change and which
// pictures are still decoded after it.
struct KeepStep {
    const char* screen;          // the screen that takes the stage
    const char* builds;          // loaded while it is built (empty: nothing new)
    std::vector<const char*> kept;
};

TEST_F(TextureFiles, AtASceneChangeThePicturesOfNoScreenNearGo) {
    // Sides of different lengths: the decoded bytes tell which pictures are there.
    const std::map<std::string, int> side = {{"a.png", 1}, {"b.png", 2}, {"c.png", 3}, {"d.png", 4}, {"held.png", 6}};
    for (const auto& [f, n] : side) write_png(f, n, n, pattern(n, n));
    auto& cache = TextureCache::get();
    TexturePtr held = cache.load("held.png");  // a node of the first screen keeps it
    const std::vector<KeepStep> steps = {
        {"A", "a.png", {"a.png", "held.png"}},
        // B is new: A's picture stays for the way back.
        {"B", "b.png", {"a.png", "b.png", "held.png"}},
        // Back to A: B has been seen to follow A, so B's picture stays for it.
        {"A", "a.png", {"a.png", "b.png", "held.png"}},
        // C follows A: A's stays for the way back; B's goes, nothing says B comes after C.
        {"C", "c.png", {"a.png", "c.png", "held.png"}},
        // D follows C: only C's and D's own, and the held one.
        {"D", "d.png", {"c.png", "d.png", "held.png"}},
    };
    for (const KeepStep& step : steps) {
        SCOPED_TRACE(step.screen);
        cache.scene_begins();
        cache.load(step.builds);
        cache.screen_changed(step.screen);
        size_t bytes = 0;
        for (const char* f : step.kept) bytes += size_t(side.at(f) * side.at(f) * 4);
        EXPECT_EQ(cache.decoded_bytes(), bytes);
    }
}

// A screen that loads pictures while it is built, some of them after it has made a panel (a
// layer) of its own; it holds none of them afterwards.
class BuiltScreen : public Layer {
public:
    static BuiltScreen* create(std::string name, std::vector<std::string> before, std::vector<std::string> after) {
        auto* s = make<BuiltScreen>();
        s->name_ = std::move(name);
        for (const auto& f : before) TextureCache::get().load(f);
        s->add_child(Layer::create());
        for (const auto& f : after) TextureCache::get().load(f);
        return s;
    }
    const char* type_name() const override { return name_.c_str(); }

private:
    std::string name_;
};

// As the game makes a screen: the scene first, then the screen in it.
Scene* scene_with(std::string name, std::vector<std::string> before, std::vector<std::string> after) {
    Scene* scene = Scene::create();
    scene->add_child(BuiltScreen::create(std::move(name), std::move(before), std::move(after)));
    return scene;
}

TEST_F(TextureFiles, EveryPictureAScreenLoadedWhileBuiltIsItsOwnPanelsOrNot) {
    const std::map<std::string, int> side = {{"a1.png", 1}, {"a2.png", 2}, {"b.png", 3}};
    for (const auto& [f, n] : side) write_png(f, n, n, pattern(n, n));
    auto bytes = [&](std::initializer_list<const char*> files) {
        size_t sum = 0;
        for (const char* f : files) sum += size_t(side.at(f) * side.at(f) * 4);
        return sum;
    };
    Director& d = Director::get();
    d.reset();
    d.run_with_scene(scene_with("A", {"a1.png"}, {"a2.png"}));
    d.step_frames(1);
    EXPECT_EQ(TextureCache::get().decoded_bytes(), bytes({"a1.png", "a2.png"}));
    // On to B: A's pictures stay for the way back, the one loaded before A's panel too.
    d.replace_scene(scene_with("B", {"b.png"}, {}));
    d.step_frames(1);
    EXPECT_EQ(TextureCache::get().decoded_bytes(), bytes({"a1.png", "a2.png", "b.png"}));
    d.reset();
}

// On a first run nothing is known of the screens to come: on a screen's first visit, and while one
// that can follow has not been seen, the folder's pictures are decoded ahead in their stead; once
// every screen near is known,
// only what those screens use stays, and what a screen near uses comes back ahead of it.
TEST_F(TextureFiles, PicturesDecodedAheadAreThoseOfTheScreensThatCanFollow) {
    std::vector<std::string> files;
    for (int i = 0; i < 6; ++i) {
        files.push_back("ahead " + std::to_string(i) + ".png");
        write_png(files.back(), 8, 8, pattern(8, 8));
    }
    const size_t one = 8 * 8 * 4, all = files.size() * one;
    auto& cache = TextureCache::get();
    cache.may_follow("loading", "menu");
    cache.may_follow("menu", "levels");
    cache.may_follow("levels", "spa");
    cache.screen_changed("loading");
    cache.decode_ahead_folder();
    cache.wait_until_decoded();
    EXPECT_EQ(cache.decoded_bytes(), all);
    EXPECT_TRUE(cache.requested().empty()) << "decoding ahead is not asking";
    cache.screen_changed("menu");
    EXPECT_EQ(cache.decoded_bytes(), all) << "the levels and the spa are still unknown: all kept";
    cache.load(files[0]);
    cache.load(files[1]);
    cache.screen_changed("levels");
    EXPECT_EQ(cache.decoded_bytes(), all) << "the spa is still unknown";
    cache.screen_changed("spa");
    EXPECT_EQ(cache.decoded_bytes(), all - 2 * one) << "the menu's two go; the spa's first visit may ask for the rest";
    cache.screen_changed("levels");
    EXPECT_EQ(cache.decoded_bytes(), 0u) << "every screen seen: nothing near uses them";
    cache.screen_changed("menu");
    cache.wait_until_decoded();
    EXPECT_EQ(cache.decoded_bytes(), 2 * one) << "the menu's own pictures, decoded ahead again";
    const TextureCache::LoadCosts before = cache.load_costs();
    EXPECT_EQ(cache.load(files[0])->pixels(), pattern(8, 8));
    EXPECT_EQ(cache.load_costs().decoded_on_call, before.decoded_on_call) << "decoded ahead, not on the call";
}

// A screen that says it heads to one screen and then to another holds only what the last one
// opens with: the pictures decoded ahead for the first go, unless something still draws them.
TEST_F(TextureFiles, HeadingElsewhereLetsGoWhatWasDecodedAheadForTheFirst) {
    for (const char* f : {"hub.png", "spa.png", "spa wall.png", "shop.png", "shared.png"})
        write_png(f, 8, 8, pattern(8, 8));
    auto& cache = TextureCache::get();
    cache.name_pictures("hub", {"hub.png"}, {});
    cache.name_pictures("spa", {"spa.png", "spa wall.png", "shared.png"}, {});
    cache.name_pictures("shop", {"shop.png", "shared.png"}, {});
    cache.may_follow("hub", "spa", true);
    cache.may_follow("hub", "shop", true);
    cache.scene_begins();
    TexturePtr hub = cache.load("hub.png");
    cache.screen_changed("hub");
    cache.decode_ahead_folder();
    cache.wait_until_decoded();
    ASSERT_FALSE(cache.holds("spa.png")) << "an announced screen's pictures are held before it is announced";
    cache.heading_to("spa");
    cache.wait_until_decoded();
    ASSERT_TRUE(cache.holds("spa.png"));
    ASSERT_TRUE(cache.holds("shared.png"));
    TexturePtr drawn = cache.load("spa wall.png");  // a node of the hub shows it meanwhile
    cache.heading_to("shop");
    cache.wait_until_decoded();
    EXPECT_FALSE(cache.holds("spa.png")) << "the spa's picture stayed once the hub headed elsewhere";
    EXPECT_TRUE(cache.holds("spa wall.png")) << "a picture on stage went";
    EXPECT_TRUE(cache.holds("shared.png"));
    EXPECT_TRUE(cache.holds("shop.png"));
    const TextureCache::LoadCosts before = cache.load_costs();
    cache.scene_begins();
    cache.load("shop.png");
    cache.load("shared.png");
    cache.screen_changed("shop");
    EXPECT_EQ(cache.load_costs().decoded_on_call, before.decoded_on_call) << "the shop was not decoded ahead";
}

// Where the art arrives while the game plays, a picture asked for before its file came is not held
// as its placeholder: once the file has come, the picture itself is what the next screen gets,
// whether the placeholder came from a screen's call or from decoding ahead.
TEST_F(TextureFiles, APictureWhoseFileComesLateIsThePictureOnceItHasCome) {
    auto& cache = TextureCache::get();
    EXPECT_TRUE(cache.load("late.png")->is_placeholder());
    write_png("late.png", 8, 8, pattern(8, 8));
    cache.arrived("late.png");
    EXPECT_EQ(cache.load("late.png")->pixels(), pattern(8, 8));

    // Decoding ahead for a screen seen to use a picture whose file is not there (yet).
    write_png("ahead.png", 8, 8, pattern(8, 8));
    cache.may_follow("menu", "levels");
    cache.screen_changed("menu");
    cache.load("ahead.png");
    cache.release_unused();
    fs::remove(dir_ / "ahead.png");
    cache.decode_ahead_folder();
    cache.wait_until_decoded();
    write_png("ahead.png", 8, 8, pattern(8, 8));
    EXPECT_EQ(cache.load("ahead.png")->pixels(), pattern(8, 8));

    // A file that comes while decoding ahead, of a picture a screen near uses, is decoded ahead.
    cache.release_unused();
    fs::remove(dir_ / "ahead.png");
    cache.decode_ahead_folder();
    cache.wait_until_decoded();
    write_png("ahead.png", 8, 8, pattern(8, 8));
    cache.arrived("ahead.png");
    cache.wait_until_decoded();
    const TextureCache::LoadCosts before = cache.load_costs();
    EXPECT_FALSE(cache.load("ahead.png")->is_placeholder());
    EXPECT_EQ(cache.load_costs().decoded_on_call, before.decoded_on_call) << "decoded ahead once it came";
}

// Pictures decoded ahead give way to the pictures a screen asks for; a picture there was no room
// for is tried again when it is next asked for.
TEST_F(TextureFiles, PicturesDecodedAheadGiveWayAndRefusalsAreNotKept) {
    auto& cache = TextureCache::get();
    const size_t one = 32 * 32 * 4;
    cache.set_decoded_budget(4 * one);
    for (int i = 0; i < 6; ++i) write_png(numbered_png("ahead", i), 32, 32, pattern(32, 32));
    write_png("wanted.png", 32, 32, pattern(32, 32));
    write_png("later.png", 32, 32, pattern(32, 32));
    LogCapture log;
    cache.may_follow("loading", "menu");
    cache.screen_changed("loading");
    TexturePtr held = cache.load("later.png");  // the loading screen's own: the budget has room for three more
    cache.decode_ahead_folder();
    cache.wait_until_decoded();
    EXPECT_EQ(cache.decoded_bytes(), 4 * one);
    EXPECT_EQ(log.count_containing("over the budget"), 0) << "pictures nobody asked for are not worth a line";
    EXPECT_FALSE(cache.load("wanted.png")->is_placeholder()) << "a picture decoded ahead gave way";
    EXPECT_EQ(cache.decoded_bytes(), 4 * one);

    // Everything held now: a fifth is refused, and decodes once there is room again.
    std::vector<TexturePtr> screen;
    for (int i = 0; i < 6; ++i) screen.push_back(cache.load(numbered_png("ahead", i)));
    EXPECT_EQ(std::count_if(screen.begin(), screen.end(), [](const TexturePtr& t) { return t->is_placeholder(); }), 4);
    EXPECT_EQ(log.count_containing("over the budget"), 4);
    held.reset();
    screen.clear();
    cache.release_unused();
    EXPECT_FALSE(cache.load("ahead5.png")->is_placeholder()) << "the refusal was kept";
    EXPECT_EQ(log.count_containing("over the budget"), 4);
}

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kOwnAllocator = true;  // the sanitizer's heap keeps freed blocks in quarantine
#else
constexpr bool kOwnAllocator = false;
#endif

size_t resident_bytes() {
    size_t pages = 0, resident = 0;
    if (FILE* f = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(f, "%zu %zu", &pages, &resident) != 2) resident = 0;
        std::fclose(f);
    }
    return resident * size_t(sysconf(_SC_PAGESIZE));
}

TEST_F(TextureFiles, PicturesLetGoAtASceneChangeGiveTheirMemoryBack) {
    if (kOwnAllocator) GTEST_SKIP() << "the address sanitizer's allocator keeps what is freed for a while";
    if (resident_bytes() == 0) GTEST_SKIP() << "this system does not tell a process's resident size";
    // Small pictures (16 KiB each, below the allocator's threshold for blocks of their own), one
    // in eight still held by a node: the freed ones lie between blocks in use.
    constexpr int kPictures = 512, kSide = 64;
    const std::vector<uint8_t> png = encode_png(kSide, kSide, pattern(kSide, kSide).data());
    std::vector<std::string> files;
    for (int i = 0; i < kPictures; ++i) {
        files.push_back("small " + std::to_string(i) + ".png");
        write_bytes(dir_ / files.back(), png);
    }
    auto& cache = TextureCache::get();
    std::vector<TexturePtr> held;
    cache.scene_begins();
    for (int i = 0; i < kPictures; ++i) {
        TexturePtr tex = cache.load(files[size_t(i)]);
        if (i % 8 == 7) held.push_back(tex);
    }
    cache.screen_changed("dressing room");
    cache.screen_changed("menu");  // the dressing room's pictures stay for the way back
    wait_for_freed_memory_given_back();
    const size_t before = resident_bytes();
    const size_t all = cache.decoded_bytes();
    cache.screen_changed("levels");  // two screens on: all but the held ones go
    const size_t freed = all - cache.decoded_bytes();
    ASSERT_EQ(freed, size_t(kPictures - kPictures / 8) * kSide * kSide * 4);
    wait_for_freed_memory_given_back();
    const size_t after = resident_bytes();
    EXPECT_GE(before, after + freed / 2) << "resident " << before / 1024 << " KiB before the pictures went, " << after / 1024
                                         << " KiB after; they held " << freed / 1024 << " KiB";
}

// A frame loop that frees let-go pictures between its frames gets them all: the scene change frees
// none (the new screen's first frame stays light); until freed they still count, and a screen that
// asks for one again gets it back.
TEST_F(TextureFiles, PicturesLetGoWaitForTheFrameLoopThatFreesThemBetweenFrames) {
    auto& cache = TextureCache::get();
    EXPECT_FALSE(cache.let_go_some(0)) << "nothing let go yet";
    const std::vector<uint8_t> png = encode_png(32, 32, pattern(32, 32).data());
    for (const char* f : {"a.png", "b.png", "c.png"}) write_bytes(dir_ / f, png);
    auto let_go_all = [&] {
        cache.scene_begins();
        for (const char* f : {"a.png", "b.png", "c.png"}) cache.load(f);
        cache.screen_changed("dressing room");
        cache.screen_changed("menu");
        cache.screen_changed("levels");  // two screens on: nothing keeps them
    };
    let_go_all();
    std::weak_ptr<Texture> a = cache.load("a.png");  // asked for again before it is freed
    cache.screen_changed("shop");
    cache.screen_changed("street");
    ASSERT_FALSE(a.expired()) << "freed by the scene change itself";
    EXPECT_EQ(cache.decoded_bytes(), size_t(3) * 32 * 32 * 4);
    const Texture* before = a.lock().get();
    EXPECT_EQ(cache.load("a.png").get(), before) << "taken back, not decoded again";
    cache.screen_changed("park");
    cache.screen_changed("beach");

    EXPECT_FALSE(cache.let_go_some(1.0));
    EXPECT_TRUE(a.expired());
    EXPECT_EQ(cache.decoded_bytes(), 0u);
}

// A frame loop with no time to spare still frees a few mebibytes of let-go pictures each time it
// asks, not one picture a frame while the new screen's pictures come in beside them.
TEST_F(TextureFiles, PicturesLetGoGoSeveralMebibytesAtATimeWhenNoTimeIsLeft) {
    auto& cache = TextureCache::get();
    constexpr int kSide = 512, kPictures = 6;  // a mebibyte each
    constexpr size_t kEach = size_t(kSide) * kSide * 4;
    const std::vector<uint8_t> png = encode_png(kSide, kSide, pattern(kSide, kSide).data());
    cache.let_go_some(0);  // this loop frees between its frames
    cache.scene_begins();
    for (int i = 0; i < kPictures; ++i) {
        write_bytes(dir_ / ("p" + std::to_string(i) + ".png"), png);
        cache.load("p" + std::to_string(i) + ".png");
    }
    cache.screen_changed("dressing room");
    cache.screen_changed("menu");
    cache.screen_changed("levels");
    ASSERT_EQ(cache.decoded_bytes(), kPictures * kEach);
    const size_t floor_pictures = (TextureCache::kLetGoEachCall + kEach - 1) / kEach;
    EXPECT_TRUE(cache.let_go_some(0));
    EXPECT_EQ(cache.decoded_bytes(), (kPictures - floor_pictures) * kEach);
    EXPECT_FALSE(cache.let_go_some(0));
    EXPECT_EQ(cache.decoded_bytes(), 0u);
}

// ---- pictures written to files ----------------------------------------------------------------

// Top rows red, bottom rows blue, a transparent hole and a half-transparent pixel.
std::vector<uint8_t> capture_like(int w, int h) {
    std::vector<uint8_t> px(size_t(w) * h * 4);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            uint8_t* p = &px[(size_t(y) * w + x) * 4];
            bool top = y < h / 2;
            p[0] = top ? 255 : 0;
            p[1] = uint8_t(x);
            p[2] = top ? 0 : 255;
            p[3] = 255;
        }
    px[3] = 0;          // top-left pixel transparent
    px[4 + 3] = 128;    // its neighbour half transparent
    return px;
}

TEST_F(TextureFiles, SavedPictureReadsBackWithSizeAlphaAndOrientation) {
    const int w = 768, h = 1024;
    const auto px = capture_like(w, h);
    const fs::path path = dir_ / "Image_Save.png";
    ASSERT_TRUE(save_png(path.string(), w, h, px.data()));
    EXPECT_FALSE(fs::exists(engine::temporary_name_for(path.string())));

    const auto bytes = read_bytes(path);
    ASSERT_GT(bytes.size(), 26u);
    EXPECT_EQ(bytes[25], 6) << "colour type: RGB with alpha";
    TexturePtr back = decode_image(bytes.data(), bytes.size(), "Image_Save.png");
    ASSERT_TRUE(back);
    EXPECT_EQ(back->width(), w);
    EXPECT_EQ(back->height(), h);
    EXPECT_EQ(back->pixels(), px);  // lossless, first row is the top
}

TEST_F(TextureFiles, SaveOverwritesAnOlderPicture) {
    const fs::path path = dir_ / "pic.png";
    auto first = pattern(4, 4), second = capture_like(6, 2);
    ASSERT_TRUE(save_png(path.string(), 4, 4, first.data()));
    ASSERT_TRUE(save_png(path.string(), 6, 2, second.data()));
    auto bytes = read_bytes(path);
    TexturePtr back = decode_image(bytes.data(), bytes.size(), "pic");
    ASSERT_TRUE(back);
    EXPECT_EQ(back->width(), 6);
    EXPECT_EQ(back->pixels(), second);
}

TEST_F(TextureFiles, FailedSaveLogsOnceAndLeavesTheOldFile) {
    const auto px = pattern(4, 4);
    const fs::path kept = dir_ / "kept.png";
    ASSERT_TRUE(save_png(kept.string(), 4, 4, px.data()));
    const auto before = read_bytes(kept);

    // The temporary file cannot be created: a directory stands in its place.
    fs::create_directory(engine::temporary_name_for(kept.string()));
    // The final name is a directory: the rename fails after a complete encode.
    fs::create_directory(dir_ / "taken.png");

    struct Case { std::string path; int w, h; const uint8_t* px; };
    const std::vector<Case> cases = {
        {kept.string(), 4, 4, px.data()},
        {(dir_ / "no such dir" / "x.png").string(), 4, 4, px.data()},
        {(dir_ / "taken.png").string(), 4, 4, px.data()},
        {(dir_ / "empty.png").string(), 0, 4, px.data()},
        {(dir_ / "null.png").string(), 4, 4, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        LogCapture log;
        EXPECT_FALSE(save_png(c.path, c.w, c.h, c.px));
        EXPECT_EQ(log.lines().size(), 1u);
        EXPECT_EQ(log.count_containing(c.path), 1);
    }
    EXPECT_EQ(read_bytes(kept), before);
    EXPECT_TRUE(fs::is_directory(dir_ / "taken.png"));
    EXPECT_FALSE(fs::exists(engine::temporary_name_for((dir_ / "taken.png").string())));
    EXPECT_FALSE(fs::exists(dir_ / "empty.png"));
    EXPECT_FALSE(fs::exists(engine::temporary_name_for((dir_ / "empty.png").string())));
}

TEST_F(TextureFiles, AsyncSavesLandInOrderAndReportTheirOutcome) {
    const fs::path path = dir_ / "Image_Save.png";
    prepare_png_writes(16, 8);  // a warm-up of the writer, queued first: it writes no file
    auto older = pattern(8, 8), newer = capture_like(16, 8);
    auto f1 = save_png_async(path.string(), 8, 8, older);
    auto f2 = save_png_async(path.string(), 16, 8, newer);
    LogCapture log;
    auto f3 = save_png_async((dir_ / "missing dir" / "x.png").string(), 8, 8, older);
    auto f4 = save_png_async((dir_ / "short.png").string(), 8, 8, std::vector<uint8_t>(10));
    wait_for_png_writes();
    EXPECT_TRUE(f1.get());
    EXPECT_TRUE(f2.get());
    EXPECT_FALSE(f3.get());
    EXPECT_FALSE(f4.get());
    EXPECT_EQ(log.lines().size(), 2u);
    auto bytes = read_bytes(path);
    TexturePtr back = decode_image(bytes.data(), bytes.size(), "Image_Save.png");
    ASSERT_TRUE(back);
    EXPECT_EQ(back->pixels(), newer);
    EXPECT_FALSE(fs::exists(dir_ / "short.png"));
    EXPECT_EQ(std::distance(fs::directory_iterator(dir_), fs::directory_iterator{}), 1);
}

}  // namespace

// --- the budget of all decoded pictures together ---------------------------------------------

TEST_F(TextureFiles, PicturesPastTheBudgetBecomePlaceholdersWithOneLineEach) {
    auto& cache = TextureCache::get();
    const size_t one = 32 * 32 * 4;
    cache.set_decoded_budget(3 * one);
    for (int i = 0; i < 5; ++i) write_png(numbered_png("p", i), 32, 32, pattern(32, 32));
    LogCapture log;
    std::vector<TexturePtr> held;
    for (int round = 0; round < 2; ++round)  // asked for again: the same answer, no new line
        for (int i = 0; i < 5; ++i) held.push_back(cache.load(numbered_png("p", i)));
    for (int i = 0; i < 5; ++i) EXPECT_EQ(held[size_t(i)]->is_placeholder(), i >= 3) << i;
    ASSERT_EQ(log.lines().size(), 2u);
    EXPECT_EQ(log.count_containing("over the budget of decoded pictures"), 2);
    EXPECT_EQ(log.count_containing("\"p3.png\""), 1);
    EXPECT_EQ(log.count_containing("\"p4.png\""), 1);

    // Pictures that leave the cache give their room back: once the screen that showed them is
    // gone, a refused picture decodes the next time it is asked for.
    held.clear();
    TexturePtr keep = cache.load("p0.png");
    cache.release_unused();
    EXPECT_FALSE(cache.load("p4.png")->is_placeholder());
    EXPECT_FALSE(cache.load("p3.png")->is_placeholder());
    EXPECT_TRUE(cache.load("p2.png")->is_placeholder());  // p0, p3 and p4 fill the budget now
}

TEST_F(TextureFiles, PreloadingWorkersKeepToTheBudgetTogether) {
    auto& cache = TextureCache::get();
    const size_t one = 64 * 64 * 4;
    cache.set_decoded_budget(5 * one);
    std::vector<std::string> files;
    for (int i = 0; i < 24; ++i) {
        files.push_back(numbered_png("w", i));
        write_png(files.back(), 64, 64, pattern(64, 64));
    }
    LogCapture log;
    cache.preload(files);
    int real = 0;
    for (const auto& f : files) real += !cache.load(f)->is_placeholder();
    EXPECT_EQ(real, 5);
    EXPECT_EQ(log.count_containing("over the budget of decoded pictures"), 19);
}

// The stock pack as a whole fits the default budget, with room to spare.
TEST_F(TextureFiles, TheStockPackFitsTheDefaultBudget) {
    auto& cache = TextureCache::get();
    cache.set_asset_dir(GLOWUP_ASSET_DIR);
    LogCapture log;
    cache.preload_folder();
    size_t pictures = 0;
    for (const auto& e : fs::recursive_directory_iterator(GLOWUP_ASSET_DIR)) {
        if (e.path().extension() != ".png") continue;
        ++pictures;
        EXPECT_FALSE(cache.load(fs::relative(e.path(), GLOWUP_ASSET_DIR).generic_string())->is_placeholder()) << e.path();
    }
    EXPECT_GT(pictures, 300u);
    EXPECT_EQ(log.count_containing("over the budget"), 0);
    EXPECT_LT(cache.decoded_bytes(), TextureCache::kDefaultDecodedBudget * 2 / 3);
    std::cout << "[ figures  ] the stock pack's " << pictures << " pictures decode to " << cache.decoded_bytes() / 1e6
              << " MB of a budget of " << TextureCache::kDefaultDecodedBudget / 1e6 << " MB\n";
}
