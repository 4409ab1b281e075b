// The window's canvas on a real GPU renderer (Mesa on an X server of the test's own): quads of one
// texture in a row are drawn together, and must land, turn, flip and fade as the software canvas
// draws them; images hidden by later opaque images are left out, and the picture stays the same.
#include <SDL.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/director.h"
#include "engine/image_node.h"
#include "engine/layer.h"
#include "engine/png_writer.h"
#include "engine/random.h"
#include "engine/render_target.h"
#include "engine/sdl_canvas.h"
#include "engine/stand_in.h"
#include "engine/texture.h"
#include "platform/desktop/game_window.h"
#include "engine_fixture.h"
#include "stand_in_frames.h"

using namespace engine;

namespace {

// An X server for this test alone, gone with it. The server picks a display no other server
// holds and says which once it takes connections, so tests side by side (and other suites on the
// machine) never meet on one display, however slowly the server starts.
class XServer {
public:
    bool start() {
        if (!std::filesystem::exists("/usr/bin/Xvfb")) return false;
        int ready[2];
        if (pipe(ready) != 0) return false;
        pid_ = fork();
        if (pid_ == 0) {
            close(ready[0]);
            const std::string fd = std::to_string(ready[1]);
            execl("/usr/bin/Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "800x1100x24", "-nolisten", "tcp",
                  nullptr);
            _exit(127);
        }
        close(ready[1]);
        if (pid_ < 0) {
            close(ready[0]);
            return false;
        }
        // The display number and a newline; nothing when the server could not start.
        std::string number;
        char c = 0;
        for (;;) {
            const ssize_t n = read(ready[0], &c, 1);
            if (n < 0 && errno == EINTR) continue;
            if (n != 1 || c == '\n') break;
            number += c;
        }
        close(ready[0]);
        if (number.empty()) return false;
        setenv("DISPLAY", (":" + number).c_str(), 1);
        return true;
    }
    ~XServer() {
        if (pid_ > 0) {
            kill(pid_, SIGTERM);
            waitpid(pid_, nullptr, 0);
        }
    }

private:
    pid_t pid_ = -1;
};

// 32 by 32: the top half red, the bottom half green, opaque.
TexturePtr two_halves() {
    std::vector<uint8_t> px(32 * 32 * 4);
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x) {
            uint8_t* p = &px[size_t(y * 32 + x) * 4];
            p[0] = y < 16 ? 255 : 0, p[1] = y < 16 ? 0 : 255, p[2] = 0, p[3] = 255;
        }
    return std::make_shared<Texture>(32, 32, std::move(px), "two halves");
}

TexturePtr solid(uint8_t r, uint8_t g, uint8_t b, int w = 32, int h = 32) {
    std::vector<uint8_t> px(size_t(w) * size_t(h) * 4);
    for (size_t i = 0; i < px.size(); i += 4) px[i] = r, px[i + 1] = g, px[i + 2] = b, px[i + 3] = 255;
    return std::make_shared<Texture>(w, h, std::move(px), "solid");
}

// The same little scene on any canvas: images of one texture in a row, another texture between.
void draw_scene(Canvas& c, const Texture& halves, const Texture& blue) {
    c.clear({0, 0, 0, 255});
    auto at = [](float x, float y, float deg) {
        return Affine::translation(x, y) * Affine::rotation_cw(deg) * Affine::translation(-16, -16);
    };
    c.draw_texture(halves, at(100, 900, 0), {32, 32}, {255, 255, 255, 255});
    c.draw_texture(halves, at(200, 900, 180), {32, 32}, {255, 255, 255, 255});       // turned over
    c.draw_texture(halves, at(300, 900, 0), {32, 32}, {255, 255, 255, 255}, Blend::Alpha, true);  // flipped
    c.draw_texture(blue, at(400, 900, 0), {32, 32}, {255, 255, 255, 255});
    c.draw_texture(halves, at(500, 900, 0), {32, 32}, {255, 255, 255, 128});         // half faded
    c.draw_texture(halves, at(600, 900, 90), {32, 32}, {255, 255, 255, 255});        // a quarter turn
}

struct Rgb {
    int r, g, b;
};

Rgb pixel(SdlCanvas& c, const std::vector<uint8_t>& px, Vec2 design) {
    const Vec2 p = c.to_pixels(design);
    const int x = int(p.x), y = int(p.y);
    const uint8_t* q = &px[(size_t(y) * c.pixel_width() + x) * 4];
    return {q[0], q[1], q[2]};
}

// A window on an X server of the test's own, and the GPU canvas on it.
class GpuCanvas : public ::testing::Test {
protected:
    void SetUp() override {
#if defined(__SANITIZE_ADDRESS__)
        GTEST_SKIP() << "the machine's GPU driver is not built for the sanitizers";
#endif
        if (!x_.start()) GTEST_SKIP() << "no X server to open a window on";
        SDL_SetHintWithPriority(SDL_HINT_VIDEODRIVER, "x11", SDL_HINT_OVERRIDE);
        ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
        window_ = SDL_CreateWindow("canvas", 0, 0, 768, 1024, SDL_WINDOW_SHOWN);
        ASSERT_NE(window_, nullptr) << SDL_GetError();
        gpu_ = SdlCanvas::for_window(window_, false);
        ASSERT_TRUE(gpu_);
        if (gpu_->is_software()) GTEST_SKIP() << "no GPU renderer on this X server";
    }
    void TearDown() override {
        gpu_.reset();
        if (window_) SDL_DestroyWindow(window_);
        if (window_) SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }
    XServer x_;
    SDL_Window* window_ = nullptr;
    std::unique_ptr<SdlCanvas> gpu_;
};

TexturePtr disc(int side, uint8_t r, uint8_t g, uint8_t b) {
    std::vector<uint8_t> px(size_t(side) * side * 4);
    const float c = side / 2.f;
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x) {
            uint8_t* p = &px[size_t(y * side + x) * 4];
            const float d = std::hypot(x + .5f - c, y + .5f - c);
            // A soft rim: the edge texels part transparent, as drawn art has.
            const float a = std::clamp((c - d) * 128.f, 0.f, 255.f);
            p[0] = r, p[1] = g, p[2] = b, p[3] = uint8_t(a);
        }
    return std::make_shared<Texture>(side, side, std::move(px), "disc");
}

// A busy frame: hundreds of turned discs and squares, some faded, tinted, mirrored or added;
// a plain fill in the middle of it; then a few big opaque images over a part of the frame.
void draw_busy_frame(SdlCanvas& c, const std::vector<TexturePtr>& pics) {
    c.clear({20, 20, 20, 255});
    Random r;
    r.seed(11);
    for (int i = 0; i < 600; ++i) {
        const Texture& t = *pics[size_t(i) % pics.size()];
        const float x = r.next_float() * 768, y = r.next_float() * 1024, deg = r.next_float() * 360;
        const float scale = 0.5f + r.next_float() * 2.5f;
        const Affine at = Affine::translation(x, y) * Affine::rotation_cw(deg) * Affine::scaling(scale, scale) *
                          Affine::translation(-t.width() / 2.f, -t.height() / 2.f);
        Color4B color{255, 255, 255, 255};
        Blend blend = Blend::Alpha;
        switch (i % 9) {
        case 3: color.a = 140; break;                 // faded: shows what is beneath
        case 5: color = {255, 120, 120, 255}; break;  // tinted, still solid
        case 7: blend = Blend::Additive; break;       // adds to what is beneath
        default: break;
        }
        c.draw_texture(t, at, {float(t.width()), float(t.height())}, color, blend, i % 4 == 1);
        if (i == 300) c.fill_rect(Affine::translation(100, 100), {200, 300}, {0, 90, 200, 120});
    }
    for (int i = 0; i < 4; ++i) {
        const Texture& t = *pics[1];  // the opaque square
        const Affine at = Affine::translation(150.f + 150 * i, 500) * Affine::rotation_cw(20.f * i) * Affine::scaling(6, 6) *
                          Affine::translation(-t.width() / 2.f, -t.height() / 2.f);
        c.draw_texture(t, at, {float(t.width()), float(t.height())}, {255, 255, 255, 255});
    }
}

}  // namespace

TEST_F(GpuCanvas, QuadsDrawnTogetherMatchTheSoftwareDrawing) {
    auto soft = SdlCanvas::headless(768, 1024);
    const TexturePtr halves = two_halves(), blue = solid(0, 0, 255);
    draw_scene(*gpu_, *halves, *blue);
    draw_scene(*soft, *halves, *blue);
    const auto g = gpu_->read_pixels(), s = soft->read_pixels();
    ASSERT_EQ(gpu_->pixel_width(), 768);
    const Vec2 points[] = {{100, 908}, {100, 892}, {200, 908}, {200, 892}, {300, 908}, {300, 892}, {400, 900},
                           {500, 908}, {500, 892}, {592, 900}, {608, 900}, {150, 900}, {700, 500}};
    for (Vec2 p : points) {
        SCOPED_TRACE(std::to_string(p.x) + "," + std::to_string(p.y));
        const Rgb a = pixel(*gpu_, g, p), b = pixel(*soft, s, p);
        EXPECT_NEAR(a.r, b.r, 12);
        EXPECT_NEAR(a.g, b.g, 12);
        EXPECT_NEAR(a.b, b.b, 12);
    }
    // And the picture is what the scene says, not merely the same on both.
    EXPECT_GT(pixel(*gpu_, g, {100, 908}).r, 200);  // upright: red on top
    EXPECT_GT(pixel(*gpu_, g, {200, 892}).r, 200);  // turned over: red below
    EXPECT_GT(pixel(*gpu_, g, {300, 892}).r, 200);  // flipped: red below
    EXPECT_GT(pixel(*gpu_, g, {400, 900}).b, 200);
    EXPECT_NEAR(pixel(*gpu_, g, {500, 908}).r, 128, 12);
}

TEST_F(GpuCanvas, ImagesHiddenByLaterOpaqueImagesAreLeftOutAndThePictureStaysTheSame) {
    const std::vector<TexturePtr> pics = {disc(48, 230, 120, 160), solid(0, 0, 255), two_halves(), disc(20, 250, 250, 90)};
    gpu_->set_occlusion_culling(false);
    draw_busy_frame(*gpu_, pics);
    const std::vector<uint8_t> plain = gpu_->read_pixels();
    EXPECT_EQ(gpu_->images_left_out(), 0);
    gpu_->present();

    gpu_->set_occlusion_culling(true);
    draw_busy_frame(*gpu_, pics);
    const std::vector<uint8_t> culled = gpu_->read_pixels();
    EXPECT_GT(gpu_->images_left_out(), 10);  // the big squares hide a part of the frame
    ASSERT_EQ(plain.size(), culled.size());
    size_t differ = 0;
    for (size_t i = 0; i < plain.size(); ++i) differ += plain[i] != culled[i];
    EXPECT_EQ(differ, 0u) << "channels that differ between the frame drawn whole and the frame drawn culled";
}

TEST_F(GpuCanvas, AFullScreenOpaqueImageHidesEverythingDrawnBeforeIt) {
    const TexturePtr back = solid(10, 200, 10), spot = disc(48, 230, 120, 160);
    gpu_->clear({0, 0, 0, 255});
    for (int i = 0; i < 50; ++i)
        gpu_->draw_texture(*spot, Affine::translation(15.f * i, 20.f * i), {48, 48}, {255, 255, 255, 255});
    gpu_->draw_texture(*back, Affine::scaling(768.f / 32, 1024.f / 32), {32, 32}, {255, 255, 255, 255});
    const auto px = gpu_->read_pixels();
    EXPECT_EQ(gpu_->images_left_out(), 50);
    EXPECT_EQ(pixel(*gpu_, px, {300, 400}).g, 200);
    // Faded, the same image hides nothing.
    gpu_->clear({0, 0, 0, 255});
    for (int i = 0; i < 50; ++i)
        gpu_->draw_texture(*spot, Affine::translation(15.f * i, 20.f * i), {48, 48}, {255, 255, 255, 255});
    gpu_->draw_texture(*back, Affine::scaling(768.f / 32, 1024.f / 32), {32, 32}, {255, 255, 255, 200});
    gpu_->read_pixels();
    EXPECT_EQ(gpu_->images_left_out(), 0);
    // Peeking out from under an opaque image by a single column of pixels, an image is drawn.
    const TexturePtr red = solid(255, 0, 0);
    gpu_->clear({0, 0, 0, 255});
    gpu_->draw_texture(*red, Affine::translation(385, 300) * Affine::scaling(0.5f, 0.5f), {32, 32}, {255, 255, 255, 255});
    gpu_->draw_texture(*back, Affine::translation(200, 200) * Affine::scaling(200.f / 32, 200.f / 32), {32, 32}, {255, 255, 255, 255});
    const auto peek = gpu_->read_pixels();
    EXPECT_EQ(gpu_->images_left_out(), 0);
    EXPECT_EQ(pixel(*gpu_, peek, {400.5f, 308}).r, 255);
    EXPECT_EQ(pixel(*gpu_, peek, {399.5f, 308}).g, 200);
    // A background as big as the screen, drawn texel for pixel, hides them all as well, down to
    // the spot in the bottom corner.
    const TexturePtr screen_back = solid(10, 200, 10, 768, 1024);
    gpu_->clear({0, 0, 0, 255});
    for (int i = 0; i < 50; ++i)
        gpu_->draw_texture(*spot, Affine::translation(15.f * i, 20.f * i), {48, 48}, {255, 255, 255, 255});
    gpu_->draw_texture(*screen_back, Affine::identity(), {768, 1024}, {255, 255, 255, 255});
    const auto over = gpu_->read_pixels();
    EXPECT_EQ(gpu_->images_left_out(), 50);
    EXPECT_EQ(pixel(*gpu_, over, {10, 10}).g, 200);
}

// Images of one texture in a row, some reaching past the output's left or right edge: those go
// to the driver in draws of their own (a run of them in a row in one), in their place, so that an
// image drawn after one still covers it; and the picture is the one drawn image by image.
TEST_F(GpuCanvas, ImagesReachingPastTheEdgeAreDrawnApartInTheirPlace) {
    const TexturePtr white = solid(255, 255, 255);
    const Color4B red{255, 0, 0, 255}, green{0, 255, 0, 255}, blue{0, 0, 255, 255};
    struct Placed {
        float x, y;
        Color4B color;
    };
    const Placed images[] = {
        {100, 500, green},  // inside
        {-10, 500, red},    // past the left edge
        {-16, 560, red},    // and the next one too: the two in one draw
        {12, 510, blue},    // inside, over a part of the first red one
        {300, 500, green},  // inside
        {750, 700, red},    // past the right edge
        {730, 710, blue},   // inside, over a part of it
        {400, 500, green},
    };
    auto draw = [&](bool one_by_one) {
        gpu_->clear({0, 0, 0, 255});
        for (const Placed& p : images) {
            gpu_->draw_texture(*white, Affine::translation(p.x, p.y), {32, 32}, p.color);
            if (one_by_one) gpu_->flush();
        }
        return gpu_->read_pixels();
    };
    const uint64_t before = gpu_->runs_apart();
    const std::vector<uint8_t> together = draw(false);
    EXPECT_EQ(gpu_->runs_apart() - before, 2u);
    EXPECT_EQ(pixel(*gpu_, together, {17, 520}).b, 255);  // the later image on top
    EXPECT_EQ(pixel(*gpu_, together, {17, 520}).r, 0);
    EXPECT_EQ(pixel(*gpu_, together, {5, 505}).r, 255);   // the image past the edge, where it shows
    EXPECT_EQ(pixel(*gpu_, together, {2, 580}).r, 255);
    EXPECT_EQ(pixel(*gpu_, together, {755, 720}).b, 255);
    EXPECT_EQ(pixel(*gpu_, together, {765, 705}).r, 255);
    EXPECT_EQ(pixel(*gpu_, together, {110, 510}).g, 255);
    const std::vector<uint8_t> alone = draw(true);
    ASSERT_EQ(together.size(), alone.size());
    size_t differ = 0;
    for (size_t i = 0; i < together.size(); ++i) differ += together[i] != alone[i];
    EXPECT_EQ(differ, 0u) << "channels that differ between the images drawn together and one by one";
}

TEST_F(GpuCanvas, APictureThatGoesAwayBeforeTheFrameIsShownIsStillDrawn) {
    TexturePtr red = solid(255, 0, 0);
    gpu_->clear({0, 0, 0, 255});
    gpu_->draw_texture(*red, Affine::translation(100, 100), {32, 32}, {255, 255, 255, 255});
    red.reset();  // its GPU copy goes with it
    const TexturePtr green = solid(0, 255, 0);
    gpu_->draw_texture(*green, Affine::translation(200, 100), {32, 32}, {255, 255, 255, 255});
    const auto px = gpu_->read_pixels();
    EXPECT_GT(pixel(*gpu_, px, {116, 116}).r, 200);
    EXPECT_GT(pixel(*gpu_, px, {216, 116}).g, 200);
}

// The capture reads its picture straight from the GPU; it must be what the renderer's own
// read-back gives, row for row, top row first.
TEST_F(GpuCanvas, AnOffscreenPictureReadsBackAsTheRenderersOwnReadBack) {
    const std::vector<TexturePtr> pics = {disc(40, 250, 80, 60), solid(30, 140, 220), two_halves()};
    gpu_->clear({0, 0, 0, 255});
    ASSERT_TRUE(gpu_->begin_offscreen(768, 1024));
    draw_busy_frame(*gpu_, pics);
    const std::vector<uint8_t> renderers = gpu_->read_pixels();
    const TexturePtr picture = gpu_->end_offscreen("capture");
    ASSERT_TRUE(picture);
    ASSERT_EQ(renderers.size(), size_t(768) * 1024 * 4);
    ASSERT_EQ(picture->pixels().size(), renderers.size());
    size_t unlike = 0;
    for (size_t i = 0; i < renderers.size(); ++i) unlike += picture->pixels()[i] != renderers[i];
    EXPECT_EQ(unlike, 0u);
}

// On the GPU too, the frame that takes a picture shows, with the picture standing in for the
// look, what the look itself draws (the window here is as big as the picture, pixel for pixel).
TEST_F(GpuCanvas, APictureStandingInForTheLookDrawsTheSameFrame) {
    Director::get().reset();
    use_engine_test_view();
    Director::get().set_canvas(gpu_.get());
    Scene* scene = Scene::create();
    Layer* root = Layer::create();
    scene->add_child(root);
    Director::get().run_with_scene(scene);
    auto add = [&](TexturePtr t, Vec2 at, float scale, int z) {
        ImageNode* n = ImageNode::create_with_texture(std::move(t));
        n->set_position(at.x, at.y);
        n->set_scale(scale);
        root->add_child(n, z);
        return n;
    };
    add(solid(40, 90, 60), {384, 512}, 40.f, -1);  // opaque under everything
    add(disc(64, 250, 80, 60), {300, 500}, 3.3f, 0);
    add(two_halves(), {500, 300}, 2.7f, 2);
    ImageNode* button = add(disc(40, 250, 250, 250), {100, 850}, 1.5f, 1);
    RefPtr<RenderTarget> target(RenderTarget::create(768, 1024));
    root->schedule_at_end_of_step("take", [&](float) { target->capture(root, {button}); });
    Director::get().step_frames(1);
    auto frame = [&] {
        gpu_->clear({0, 0, 0, 255});
        Director::get().draw(*gpu_);
        return gpu_->read_pixels();
    };
    const StandInFrames seen = with_and_without_stand_in(frame);
    EXPECT_EQ(seen.stood_in, 1);
    EXPECT_EQ(seen.unlike, 0u);
    Director::get().reset();
}

// ---- pictures handed to the renderer between frames -------------------------------------------

// Pictures in the texture cache, read from files of a folder of the test's own.
class CachedPictures : public GpuCanvas {
protected:
    void SetUp() override {
        GpuCanvas::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        dir_ = std::filesystem::temp_directory_path() / ("glowup_upload_ahead_" + std::to_string(getpid()));
        std::filesystem::create_directories(dir_);
        old_dir_ = TextureCache::get().asset_dir();
        TextureCache::get().clear();
        TextureCache::get().set_asset_dir(dir_.string());
    }
    void TearDown() override {
        if (!dir_.empty()) {
            TextureCache::get().clear();
            TextureCache::get().set_asset_dir(old_dir_);
            std::filesystem::remove_all(dir_);
        }
        GpuCanvas::TearDown();
    }
    // A picture of one colour, opaque, as a file in the folder; loaded through the cache.
    TexturePtr picture(const std::string& name, int side, uint8_t r, uint8_t g, uint8_t b) {
        std::vector<uint8_t> px(size_t(side) * side * 4);
        for (size_t i = 0; i < px.size(); i += 4) px[i] = r, px[i + 1] = g, px[i + 2] = b, px[i + 3] = 255;
        const std::vector<uint8_t> png = encode_png(side, side, px.data());
        FILE* f = std::fopen((dir_ / name).c_str(), "wb");
        if (!f) return nullptr;
        std::fwrite(png.data(), 1, png.size(), f);
        std::fclose(f);
        return TextureCache::get().load(name);
    }
    std::filesystem::path dir_;
    std::string old_dir_;
};

TEST_F(CachedPictures, PicturesUploadedBetweenFramesCostTheirFirstFrameNoUpload) {
    const std::vector<TexturePtr> pics = {picture("red.png", 256, 255, 0, 0), picture("green.png", 64, 0, 255, 0),
                                          picture("blue.png", 512, 0, 0, 255)};
    for (const auto& p : pics) ASSERT_TRUE(p && !p->is_placeholder());

    EXPECT_EQ(upload_cached_pictures_ahead(*gpu_, 0), 0) << "no time to spare, nothing uploaded";
    EXPECT_EQ(gpu_->uploads(), 0u);
    EXPECT_EQ(upload_cached_pictures_ahead(*gpu_, 1.0), 3);
    EXPECT_EQ(gpu_->uploads(), 3u);
    EXPECT_EQ(upload_cached_pictures_ahead(*gpu_, 1.0), 0) << "each is uploaded once";

    // The frame that first shows them uploads nothing, and shows them.
    gpu_->clear({0, 0, 0, 255});
    for (size_t i = 0; i < pics.size(); ++i)
        gpu_->draw_texture(*pics[i], Affine::translation(50.f + 200 * i, 100), {64, 64}, {255, 255, 255, 255});
    const auto px = gpu_->read_pixels();
    EXPECT_EQ(gpu_->uploads(), 3u);
    EXPECT_GT(pixel(*gpu_, px, {80, 130}).r, 200);
    EXPECT_GT(pixel(*gpu_, px, {280, 130}).g, 200);
    EXPECT_GT(pixel(*gpu_, px, {480, 130}).b, 200);
}

TEST_F(CachedPictures, APictureThatDoesNotFitTheTimeLeftWaitsForAFrameWithMore) {
    ASSERT_TRUE(picture("small.png", 16, 255, 0, 0));
    ASSERT_TRUE(picture("big.png", 1024, 0, 0, 255));
    // What an upload takes here, learnt from one of the same size.
    ASSERT_TRUE(picture("first big.png", 1024, 0, 255, 0));
    ASSERT_EQ(upload_cached_pictures_ahead(*gpu_, 1.0), 3);
    const double big = 1024.0 * 1024 * 4 * gpu_->upload_seconds_per_byte();
    ASSERT_GT(big, 0);

    // Three new ones arrive; a frame with time for the small one only.
    const TexturePtr little = picture("little.png", 16, 255, 255, 0);
    const TexturePtr large = picture("large.png", 1024, 255, 0, 255);
    const TexturePtr larger = picture("larger.png", 1024, 0, 255, 255);
    EXPECT_EQ(upload_cached_pictures_ahead(*gpu_, big / 4), 1);
    EXPECT_EQ(gpu_->uploads(), 4u);
    // Nothing new has arrived since, but the big ones still wait: a later frame takes them.
    EXPECT_EQ(upload_cached_pictures_ahead(*gpu_, 1.0), 2);
    EXPECT_EQ(gpu_->uploads(), 6u);
}

TEST_F(CachedPictures, TheWindowsLoopUploadsAheadOnlyWithinWhatTheFrameLeavesOfItsTime) {
    ASSERT_TRUE(picture("menu.png", 128, 255, 0, 0));
    between_frames(*gpu_, kFrameWorkSeconds);  // a frame that took all its time
    EXPECT_EQ(gpu_->uploads(), 0u);
    between_frames(*gpu_, kFrameWorkSeconds + 0.005);  // one that took more
    EXPECT_EQ(gpu_->uploads(), 0u);
    between_frames(*gpu_, 0.001);  // a quick one
    EXPECT_EQ(gpu_->uploads(), 1u);
}
