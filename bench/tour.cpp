// The whole game played headless as the tour plays it (every screen and activity), measured frame
// by frame:
//   bench_tour budget  - every frame's game and engine time (update, input handlers, scene
//                        changes, and the drawing walk over a canvas that does nothing), against
//                        16.7 ms; the software renderer's own drawing of the same frames is
//                        timed apart. Shown beside the goal "frame-budget", which is measured in
//                        the window (bench_window_play).
//   bench_tour memory  - the tour as `glowup --tour` runs it (no frame drawn but the pictures it
//                        saves); the peak resident size of the process against the decoded size
//                        of the textures alive at that moment. Shown beside the goal "memory".
// Both as the headless program runs: pictures decoded on demand.
// A probe node outside every scene is called by the scheduler once per frame; the time between
// two calls is one frame of the game, less the time the probe itself and the picture saving take.
#include <SDL.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstdio>
#include <algorithm>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/GameApp.h"
#include "bench/goal.h"
#include "engine/audio.h"
#include "engine/canvas.h"
#include "engine/director.h"
#include "engine/layer.h"
#include "engine/log.h"
#include "engine/png_writer.h"
#include "engine/sdl_canvas.h"
#include "engine/settings_store.h"
#include "engine/texture.h"
#include "platform/desktop/game_window.h"
#include "platform/runner/tour.h"

using namespace engine;

namespace {

// Takes every draw and does nothing with it: what is left of a frame's drawing is our walk over
// the scene graph and what the nodes compute for their draws.
class NullCanvas : public Canvas {
public:
    void draw_texture(const Texture&, const Affine&, Size, Color4B, Blend, bool) override { ++draws; }
    void fill_rect(const Affine&, Size, Color4B) override { ++draws; }
    void draw_triangles(const Texture*, std::span<const ColoredVertex> v, Blend) override { draws += v.empty() ? 0 : 1; }
    int pixel_width() const override { return 768; }
    int pixel_height() const override { return 1024; }
    long draws = 0;
};

struct Frame {
    double game_ms;    // update, input and scene changes, and the drawing walk
    double raster_ms;  // the software renderer's drawing of the frame
    std::string screen;
};

std::string running_screen_name() {
    Node* s = Director::get().running_scene();
    if (!s || s->children().empty()) return "(none)";
    return s->children().front()->type_name();
}

int run(bool budget) {
    set_stderr_logging(false);
    const std::string root = "/tmp/glowup_bench_tour_" + std::to_string(getpid());
    std::filesystem::create_directories(root + "/data");
    SDL_SetHint(SDL_HINT_VIDEODRIVER, "dummy");
    SDL_Init(0);
    // As the program does: captures and pictures share the canvas.
    auto shots = SdlCanvas::headless(768, 1024);
    launch_game(desktop_launch(nullptr, shots.get(), 1.0f, root + "/data", GLOWUP_ASSET_DIR));
    SdlCanvas* frames_canvas = budget ? shots.get() : nullptr;
    NullCanvas null_canvas;

    double excluded = 0;  // seconds since the last probe call that are not the game's
    RunnerHooks hooks;
    hooks.shot = [&](const std::string& file) {
        const double t0 = bench::now_s();
        shots->clear({0, 0, 0, 255});
        Director::get().draw(*shots);
        const std::vector<uint8_t> px = shots->read_pixels();
        const bool ok = save_png(file, 768, 1024, px.data());
        excluded += bench::now_s() - t0;
        return ok;
    };


    std::vector<Frame> frames;
    size_t peak_rss = 0, decoded_at_peak = 0;
    std::string screen_at_peak;
    double last = 0;
    Node* probe = Node::create();
    probe->retain();
    Director::get().scheduler().schedule_every_frame(probe, "bench probe", [&](float) {
        const double t = bench::now_s();
        if (last > 0) {
            Frame f{(t - last - excluded) * 1e3, 0, running_screen_name()};
            if (budget) {
                const double d0 = bench::now_s();
                Director::get().draw(null_canvas);
                const double d1 = bench::now_s();
                frames_canvas->clear({0, 0, 0, 255});
                Director::get().draw(*frames_canvas);
                const double d2 = bench::now_s();
                f.game_ms += (d1 - d0) * 1e3;
                f.raster_ms = std::max(0.0, (d2 - d1) - (d1 - d0)) * 1e3;
            } else {
                const size_t rss = bench::resident_bytes();
                if (rss > peak_rss) {
                    peak_rss = rss;
                    decoded_at_peak = TextureCache::get().decoded_bytes();
                    screen_at_peak = f.screen;
                }
            }
            frames.push_back(f);
        }
        excluded = 0;
        last = bench::now_s();
    });

    const int status = run_tour(root + "/pictures", hooks);
    wait_for_png_writes();
    Director::get().scheduler().unschedule_all(probe);
    probe->release();

    struct rusage ru {};
    getrusage(RUSAGE_SELF, &ru);
    const size_t maxrss = size_t(ru.ru_maxrss) * 1024;

    std::error_code ec;
    std::filesystem::remove_all(root, ec);
    if (status != 0 || frames.empty()) {
        const char* name = budget ? "frame-budget" : "memory";
        bench::beside(std::string(name) + " (headless)", "not measured: the tour stopped early (status " + std::to_string(status) + ")");
        return 0;
    }
    if (budget) {
        std::vector<double> game, raster;
        const Frame* worst = &frames[0];
        int over = 0;
        for (const Frame& f : frames) {
            game.push_back(f.game_ms);
            raster.push_back(f.raster_ms);
            if (f.game_ms > worst->game_ms) worst = &f;
            over += f.game_ms > 16.7;
        }
        // The slowest frames, for whoever has to make them faster.
        std::vector<const Frame*> sorted;
        for (const Frame& f : frames) sorted.push_back(&f);
        std::sort(sorted.begin(), sorted.end(), [](const Frame* a, const Frame* b) { return a->game_ms > b->game_ms; });
        std::printf("frame-budget: %zu frames; slowest:", frames.size());
        for (size_t i = 0; i < std::min<size_t>(8, sorted.size()); ++i)
            std::printf(" %.1f ms (%s, frame %ld)", sorted[i]->game_ms, sorted[i]->screen.c_str(), long(sorted[i] - &frames[0]));
        std::printf("\n");
        bench::beside("frame-budget (headless)",
                    std::to_string(frames.size()) + " frames, slowest " + bench::fmt("%.1f", worst->game_ms) + " ms on " +
                        worst->screen + ", " + std::to_string(over) + " over 16.7 ms, median " +
                        bench::fmt("%.2f", bench::median(game)) + " ms; software rasterizing apart: median " +
                        bench::fmt("%.1f", bench::median(raster)) + " ms, max " + bench::fmt("%.1f", bench::max_of(raster)) + " ms");
    } else {
        const double ratio = decoded_at_peak ? double(peak_rss) / double(decoded_at_peak) : 0;
        bench::beside("memory (headless)",
                    "peak RSS " + bench::fmt("%.1f", peak_rss / 1048576.0) + " MB on " + screen_at_peak + " (max RSS " +
                        bench::fmt("%.1f", maxrss / 1048576.0) + " MB) against " +
                        bench::fmt("%.1f", decoded_at_peak / 1048576.0) + " MB of decoded textures alive then: ratio " +
                        bench::fmt("%.2f", ratio));
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    const std::string mode = argc > 1 ? argv[1] : "budget";
    if (mode != "budget" && mode != "memory") {
        std::fprintf(stderr, "usage: bench_tour budget|memory\n");
        return 2;
    }
    const int rc = run(mode == "budget");
    std::fflush(stdout);
    _exit(rc);  // the game's singletons outlive main; the measurement is done
}
