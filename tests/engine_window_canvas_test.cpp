// The window's canvas on a real GPU renderer (Mesa on an X server of the test's own): quads of one
// texture in a row are drawn together, and must land, turn, flip and fade as the software canvas
// draws them.
#include <SDL.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>

#include "engine/sdl_canvas.h"

using namespace engine;

namespace {

// An X server for this test alone, gone with it.
class XServer {
public:
    bool start() {
        if (!std::filesystem::exists("/usr/bin/Xvfb")) return false;
        display_ = 100 + static_cast<int>(getpid() % 400);
        char name[16];
        std::snprintf(name, sizeof name, ":%d", display_);
        pid_ = fork();
        if (pid_ == 0) {
            execl("/usr/bin/Xvfb", "Xvfb", name, "-screen", "0", "800x1100x24", "-nolisten", "tcp", nullptr);
            _exit(127);
        }
        if (pid_ < 0) return false;
        const std::string socket = "/tmp/.X11-unix/X" + std::to_string(display_);
        for (int i = 0; i < 100 && !std::filesystem::exists(socket); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        if (!std::filesystem::exists(socket)) return false;
        setenv("DISPLAY", name, 1);
        return true;
    }
    ~XServer() {
        if (pid_ > 0) {
            kill(pid_, SIGTERM);
            waitpid(pid_, nullptr, 0);
        }
    }

private:
    int display_ = 0;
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

TexturePtr solid(uint8_t r, uint8_t g, uint8_t b) {
    std::vector<uint8_t> px(32 * 32 * 4);
    for (size_t i = 0; i < px.size(); i += 4) px[i] = r, px[i + 1] = g, px[i + 2] = b, px[i + 3] = 255;
    return std::make_shared<Texture>(32, 32, std::move(px), "solid");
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

}  // namespace

TEST(WindowCanvas, QuadsDrawnTogetherOnTheGpuMatchTheSoftwareDrawing) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the machine's GPU driver is not built for the sanitizers";
#endif
    XServer x;
    if (!x.start()) GTEST_SKIP() << "no X server to open a window on";
    SDL_SetHintWithPriority(SDL_HINT_VIDEODRIVER, "x11", SDL_HINT_OVERRIDE);
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
    SDL_Window* window = SDL_CreateWindow("canvas", 0, 0, 768, 1024, SDL_WINDOW_SHOWN);
    ASSERT_NE(window, nullptr) << SDL_GetError();
    {
        auto gpu = SdlCanvas::for_window(window, false);
        ASSERT_TRUE(gpu);
        if (gpu->is_software()) GTEST_SKIP() << "no GPU renderer on this X server";
        auto soft = SdlCanvas::headless(768, 1024);
        const TexturePtr halves = two_halves(), blue = solid(0, 0, 255);
        draw_scene(*gpu, *halves, *blue);
        draw_scene(*soft, *halves, *blue);
        const auto g = gpu->read_pixels(), s = soft->read_pixels();
        ASSERT_EQ(gpu->pixel_width(), 768);
        const Vec2 points[] = {{100, 908}, {100, 892}, {200, 908}, {200, 892}, {300, 908}, {300, 892}, {400, 900},
                               {500, 908}, {500, 892}, {592, 900}, {608, 900}, {150, 900}, {700, 500}};
        for (Vec2 p : points) {
            SCOPED_TRACE(std::to_string(p.x) + "," + std::to_string(p.y));
            const Rgb a = pixel(*gpu, g, p), b = pixel(*soft, s, p);
            EXPECT_NEAR(a.r, b.r, 12);
            EXPECT_NEAR(a.g, b.g, 12);
            EXPECT_NEAR(a.b, b.b, 12);
        }
        // And the picture is what the scene says, not merely the same on both.
        EXPECT_GT(pixel(*gpu, g, {100, 908}).r, 200);  // upright: red on top
        EXPECT_GT(pixel(*gpu, g, {200, 892}).r, 200);  // turned over: red below
        EXPECT_GT(pixel(*gpu, g, {300, 892}).r, 200);  // flipped: red below
        EXPECT_GT(pixel(*gpu, g, {400, 900}).b, 200);
        EXPECT_NEAR(pixel(*gpu, g, {500, 908}).r, 128, 12);
    }
    SDL_DestroyWindow(window);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}
