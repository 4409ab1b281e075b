// Saving the photo view's capture (768 x 1024 RGBA) as a PNG file, and what the frame that takes
// the capture pays for it.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "engine/log.h"
#include "engine/png_writer.h"
#include "engine/sdl_canvas.h"
#include "engine/texture.h"

using namespace engine;

namespace {

constexpr int kW = 768, kH = 1024;

// Something like a finished look: smooth background gradients, flat areas of clothing, and a
// band of fine detail (hair, sparkles) that compresses badly.
std::vector<uint8_t> capture_like() {
    std::vector<uint8_t> px(size_t(kW) * kH * 4);
    uint32_t noise = 12345;
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x) {
            uint8_t* p = &px[(size_t(y) * kW + x) * 4];
            const float dx = x - 384.f, dy = y - 400.f;
            const bool figure = dx * dx / (200.f * 200.f) + dy * dy / (350.f * 350.f) < 1.f;
            noise = noise * 1664525u + 1013904223u;
            if (figure && y < 300) {  // hair: noisy
                p[0] = uint8_t(120 + (noise >> 27));
                p[1] = uint8_t(60 + (noise >> 28));
                p[2] = uint8_t(30 + (noise >> 29));
            } else if (figure) {  // dress: flat with soft shading
                p[0] = 230;
                p[1] = uint8_t(100 + y / 16);
                p[2] = 180;
            } else {  // background gradient
                p[0] = uint8_t(x / 4);
                p[1] = uint8_t(y / 5);
                p[2] = uint8_t(200 + std::sin(x * 0.02f) * 40);
            }
            p[3] = 255;
        }
    return px;
}

std::string target_path() { return "/tmp/glowup_bench_" + std::to_string(getpid()) + ".png"; }

void BM_save_png_capture(benchmark::State& state) {
    set_stderr_logging(false);
    const auto px = capture_like();
    const std::string path = target_path();
    for (auto _ : state) benchmark::DoNotOptimize(save_png(path, kW, kH, px.data()));
    std::remove(path.c_str());
}
BENCHMARK(BM_save_png_capture)->Unit(benchmark::kMillisecond);

void BM_encode_png_capture(benchmark::State& state) {
    const auto px = capture_like();
    size_t bytes = 0;
    for (auto _ : state) bytes = encode_png(kW, kH, px.data()).size();
    state.counters["file_kB"] = double(bytes) / 1024.0;
}
BENCHMARK(BM_encode_png_capture)->Unit(benchmark::kMillisecond);

// What the capture frame pays: copying the pixels and queueing the write.
void BM_queue_png_capture(benchmark::State& state) {
    const auto px = capture_like();
    const std::string path = target_path();
    for (auto _ : state) {
        auto done = save_png_async(path, kW, kH, px);
        state.PauseTiming();
        done.wait();
        state.ResumeTiming();
    }
    std::remove(path.c_str());
}
BENCHMARK(BM_queue_png_capture)->Unit(benchmark::kMillisecond);

// Drawing the screen into an offscreen picture and reading it back on the software canvas.
void BM_offscreen_capture_headless(benchmark::State& state) {
    auto canvas = SdlCanvas::headless();
    auto bg = std::make_shared<Texture>(kW, kH, capture_like(), "bg");
    for (auto _ : state) {
        canvas->begin_offscreen(kW, kH);
        canvas->draw_texture(*bg, Affine::identity(), {float(kW), float(kH)}, Color4B{});
        benchmark::DoNotOptimize(canvas->end_offscreen("capture"));
    }
}
BENCHMARK(BM_offscreen_capture_headless)->Unit(benchmark::kMillisecond);

}  // namespace
BENCHMARK_MAIN();
