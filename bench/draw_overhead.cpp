// Our frame (update and draw) of a scene of N image nodes, against SDL2's renderer drawing the
// same quads directly, on the software renderer. BM_EngineFrame/N and BM_RawSdl/N time each side
// alone; BM_Overhead/N times them side by side, interleaved, checks that both drew the same
// picture, and reports the goal "engine-overhead".
#include <SDL.h>
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

#include "engine/action.h"
#include "engine/director.h"
#include "engine/image_node.h"
#include "engine/layer.h"
#include "engine/log.h"
#include "engine/random.h"
#include "engine/sdl_canvas.h"
#include "bench/goal.h"
#include "bench/sprite_scene.h"

using namespace engine;
using bench::kSide;
using bench::layout;
using bench::Quad;
using bench::sprite_texture;

namespace {

// Our side: a scene of n turned image nodes, stepped and drawn on a headless canvas.
struct EngineSide {
    explicit EngineSide(int n) {
        set_stderr_logging(false);
        Director& d = Director::get();
        d.reset();
        canvas = SdlCanvas::headless(768, 1024);
        Scene* scene = Scene::create();
        d.run_with_scene(scene);
        bench::add_sprites(scene, sprite_texture(), n);
        // One step is taken before any timed frame, so work that only the first step does stays
        // out of the timings.
        d.step(1.0 / 60);
    }
    // The body runs before the members are destroyed, so the canvas still exists while the
    // director lets go of the scene.
    ~EngineSide() { Director::get().reset(); }
    void frame() {
        Director& d = Director::get();
        d.step(1.0 / 60);
        canvas->clear({0, 0, 0, 255});
        d.draw(*canvas);
    }
    std::unique_ptr<SdlCanvas> canvas;
};

// SDL's side: the same quads straight through SDL_RenderCopyExF.
struct RawSide {
    explicit RawSide(int n) : quads(layout(n)) {
        // The renderer draws straight into this surface, so the finished picture can be read from
        // memory without a copy back. Its size and 32-bit format let it be compared pixel by pixel
        // with the engine's canvas.
        surface = SDL_CreateRGBSurfaceWithFormat(0, 768, 1024, 32, SDL_PIXELFORMAT_RGBA32);
        r = SDL_CreateSoftwareRenderer(surface);
        TexturePtr tex = sprite_texture();
        t = SDL_CreateTexture(r, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STATIC, kSide, kSide);
        SDL_UpdateTexture(t, nullptr, tex->pixels().data(), kSide * 4);
        SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
    }
    ~RawSide() {
        // The texture belongs to the renderer and the renderer draws into the surface, so they go
        // in the reverse order of their making.
        SDL_DestroyTexture(t);
        SDL_DestroyRenderer(r);
        SDL_FreeSurface(surface);
    }
    void frame() {
        SDL_SetRenderDrawColor(r, 0, 0, 0, 255);
        SDL_RenderClear(r);
        for (const Quad& q : quads) {
            // A quad's position is its centre with y counted up from the bottom, while SDL wants
            // the top left corner with y counted down. A quad at y = 1000 has its centre 1024 -
            // 1000 = 24 pixels below the top edge, and half a side is then taken off to reach the
            // corner.
            const SDL_FRect dst{q.x - kSide / 2.0f, 1024 - q.y - kSide / 2.0f, float(kSide), float(kSide)};
            SDL_RenderCopyExF(r, t, nullptr, &dst, q.angle, nullptr, SDL_FLIP_NONE);
        }
        // SDL may queue draw calls, and nothing is presented here. The flush makes the drawing
        // happen inside the timed frame and leaves the surface complete for the comparison.
        SDL_RenderFlush(r);
    }
    std::vector<Quad> quads;
    SDL_Surface* surface = nullptr;
    SDL_Renderer* r = nullptr;
    SDL_Texture* t = nullptr;
};

// Share of pixels that differ between the two sides' last frames.
double differing_pixels(SdlCanvas& ours, SDL_Surface* raw) {
    // Both surfaces must have the same size and 32-bit pixel layout: the loops take their bounds
    // from ours alone and compare whole pixels.
    SDL_Surface* a = ours.surface();
    size_t differ = 0;
    const size_t n = size_t(a->w) * a->h;
    for (int y = 0; y < a->h; ++y) {
        // Pitch is in bytes and may include padding, so rows are found by pitch / 4 and not by
        // width; an unpadded row of 768 pixels has a pitch of 3072.
        const auto* pa = static_cast<const uint32_t*>(a->pixels) + size_t(y) * a->pitch / 4;
        const auto* pb = static_cast<const uint32_t*>(raw->pixels) + size_t(y) * raw->pitch / 4;
        // A pixel counts once however many of its channels differ, and a difference of one step in
        // one channel is enough.
        for (int x = 0; x < a->w; ++x) differ += pa[x] != pb[x];
    }
    return double(differ) / double(n);
}

}  // namespace

static void BM_EngineFrame(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    // Built outside the loop, so making the scene is not timed.
    EngineSide ours(n);
    for (auto _ : state) ours.frame();
    state.SetItemsProcessed(state.iterations() * n);
}

static void BM_RawSdl(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    RawSide raw(n);
    for (auto _ : state) raw.frame();
    state.SetItemsProcessed(state.iterations() * n);
}

namespace {
struct OverheadResult {
    int n;
    // The ratio is a median of its own, not ours_ms divided by sdl_ms, so it need not match their
    // quotient exactly. The differ value is a fraction from 0 to 1.
    double ours_ms, sdl_ms, ratio, differ;
};
// Filled by BM_Overhead as it runs and read by main afterwards for the goal's line.
std::vector<OverheadResult> overhead_results;
}  // namespace

static void BM_Overhead(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    EngineSide ours(n);
    RawSide raw(n);
    for (auto _ : state) {
        const int batch = bench::batch_for(0.08, [&] { ours.frame(); }, [&] { raw.frame(); });
        const bench::Paired p = bench::interleave(bench::reps(15), batch, [&] { ours.frame(); }, [&] { raw.frame(); });
        // Compared after the timing, while both surfaces still hold the last frame drawn, so the
        // check adds to neither side's time.
        const double differ = differing_pixels(*ours.canvas, raw.surface);
        state.counters["ours_ms"] = p.median_a() * 1e3;
        state.counters["sdl_ms"] = p.median_b() * 1e3;
        state.counters["ratio"] = p.median_ratio();
        state.counters["differing_px_%"] = differ * 100;
        overhead_results.push_back({n, p.median_a() * 1e3, p.median_b() * 1e3, p.median_ratio(), differ});
    }
}

BENCHMARK(BM_EngineFrame)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RawSdl)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);
// One iteration is enough because the body repeats its own rounds; more iterations would add
// further rows for the same N to the results.
BENCHMARK(BM_Overhead)->Arg(100)->Arg(1000)->Arg(10000)->Iterations(1)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // A filter that leaves BM_Overhead out gives no rows, and then no goal is reported.
    if (overhead_results.empty()) return 0;
    double worst = 0, most_differ = 0;
    std::string each;
    for (const auto& r : overhead_results) {
        // The goal is judged on the largest ratio, not an average: 1.02, 1.05 and 1.12 would miss
        // 1.10 because of the last.
        worst = std::max(worst, r.ratio);
        most_differ = std::max(most_differ, r.differ);
        each += (each.empty() ? "" : ", ") + std::string("N=") + std::to_string(r.n) + " " + bench::fmt("%.3f", r.ratio) +
                " (" + bench::fmt("%.2f", r.ours_ms) + " vs " + bench::fmt("%.2f", r.sdl_ms) + " ms)";
    }
    // Differing pixels are only reported in the text; the pass condition below looks at the ratio
    // alone.
    const std::string same = most_differ == 0 ? "same pixels" : bench::fmt("up to %.3f%% of pixels differ", most_differ * 100);
    bench::goal("engine-overhead", "ratio " + bench::fmt("%.3f", worst) + " at worst; " + each + "; " + same, "<= 1.10",
                worst <= 1.10);
    return 0;
}
