// The photo view's capture frame: the whole screen drawn into a 768 x 1024 render target, the
// picture queued for the PNG writer, the snapshot shown in the popup and the frame drawn. Measures
// what that frame costs and when "Image_Save.png" is complete on disk (it appears only when whole:
// written under a temporary name, then renamed), counted from the start of the capture frame.
// The popup's buttons can answer a touch from the next frame on, so the file has to be complete
// within one frame, 16.7 ms, of the capture frame's start. Shown beside the capture goals (which
// bench_window_play measures on the game's own photo view): headless (software canvas) always,
// and in a window on SDL's OpenGL renderer when there is a DISPLAY.
#include <SDL.h>
#include <benchmark/benchmark.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "bench/goal.h"
#include "engine/allocator_tuning.h"
#include "engine/director.h"
#include "engine/image_node.h"
#include "engine/layer.h"
#include "engine/log.h"
#include "engine/png_writer.h"
#include "engine/random.h"
#include "engine/render_target.h"
#include "engine/sdl_canvas.h"
#include "engine/settings_store.h"
#include "engine/texture.h"

using namespace engine;

namespace {

constexpr int kW = 768, kH = 1024;
constexpr double kFrame = 1.0 / 60;

// Art with the texture of the game's: soft gradients, flat fills with shading, and noisy
// detail (hair, glitter), inside an alpha-shaped figure.
TexturePtr art(int w, int h, uint32_t seed, bool full) {
    std::vector<uint8_t> px(size_t(w) * h * 4);
    uint32_t noise = seed * 2654435761u + 1;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            uint8_t* p = &px[(size_t(y) * w + x) * 4];
            const float dx = (x - w / 2.f) / (w / 2.f), dy = (y - h / 2.f) / (h / 2.f);
            const bool inside = full || dx * dx + dy * dy < 1.f;
            noise = noise * 1664525u + 1013904223u;
            const bool detail = (y * 7 / h) % 3 == 0;
            p[0] = uint8_t((seed * 37 + x / 3 + (detail ? (noise >> 27) : 0)) & 255);
            p[1] = uint8_t((seed * 91 + y / 4) & 255);
            p[2] = uint8_t(150 + 60 * std::sin(x * 0.03f + seed));
            p[3] = inside ? 255 : 0;
        }
    return std::make_shared<Texture>(w, h, std::move(px), "art " + std::to_string(seed));
}

// The photo view's layers (as in the game: background, character, face, the worn look and
// the buttons), with their places and sizes like the game's art.
struct Layer_ {
    float x, y, w, h;
    int z;
};
const Layer_ kLook[] = {
    {384, 512, 768, 1024, 0},   // background
    {384, 520, 430, 1000, 0},   // character
    {396, 924, 90, 30, 0},      {396, 919, 80, 24, 0},  {397, 919, 86, 26, 0}, {398, 890, 110, 40, 0},
    {373, 918, 20, 20, 0},      {419, 918, 20, 20, 0},  {397, 879, 46, 22, 0},  // face
    {461, 147, 260, 120, 0},    // shoes
    {85, 750, 120, 120, 0},     {85, 600, 120, 120, 0},  // camera, background buttons
    {402, 445, 420, 620, 5},    // dress
    {400, 794, 160, 110, 5},    // necklace
    {400, 875, 330, 420, 6},    // hair
    {397, 876, 200, 90, 10},    // earrings
    {700, 968, 110, 110, 100},  // video-ads button
    {395, 977, 90, 60, 500},    // bracelet
    {60, 960, 100, 100, 550},   // settings button
};

struct Photo {
    Layer* screen = nullptr;
    Layer* popup = nullptr;
    std::vector<Node*> hidden;  // camera, background buttons, settings: left out of the picture
};

Photo build_photo(Scene* scene) {
    Photo p;
    p.screen = Layer::create();
    scene->add_child(p.screen);
    uint32_t seed = 1;
    for (const Layer_& l : kLook) {
        ImageNode* img = ImageNode::create_with_texture(art(int(l.w), int(l.h), seed, seed == 1));
        img->set_position(l.x, l.y);
        p.screen->add_child(img, l.z);
        if (seed == 11 || seed == 12 || seed == 19) p.hidden.push_back(img);
        ++seed;
    }
    p.popup = Layer::create();
    p.screen->add_child(p.popup, 10);
    return p;
}

struct Timing {
    double frame_ms, file_ms;
    bool whole;
};

// One capture frame, as the camera's next frame runs it; then waits for the file.
Timing capture_frame(Canvas& canvas, Photo& photo, const std::string& path, SdlCanvas* window) {
    Director& d = Director::get();
    std::remove(path.c_str());
    const double t0 = bench::now_s();
    d.step(kFrame);
    RenderTarget* rt = RenderTarget::create(kW, kH);
    rt->set_position(kW / 2.f, kH / 2.f);
    for (Node* n : photo.hidden) n->set_visible(false);
    rt->capture(photo.screen);
    for (Node* n : photo.hidden) n->set_visible(true);
    rt->save_to_file(std::filesystem::path(path).filename().string());
    ImageNode* snapshot = ImageNode::create_with_texture(rt->texture());
    snapshot->set_flip_y(true);
    snapshot->set_scale(0.5f, 0.68f);
    snapshot->set_position(384, 540);
    photo.popup->add_child(snapshot, 500);
    canvas.clear({0, 0, 0, 255});
    d.draw(canvas);
    if (window) window->present();
    const double t_frame = bench::now_s();
    // The file shows up under its name only when it is whole.
    bool whole = true;
    struct stat st {};
    while (stat(path.c_str(), &st) != 0) {
    }
    const double t_file = bench::now_s();
    const off_t seen = st.st_size;
    rt->saved();
    stat(path.c_str(), &st);
    whole = seen > 0 && seen == st.st_size;
    snapshot->remove_from_parent();
    return {(t_frame - t0) * 1e3, (t_file - t0) * 1e3, whole};
}

struct CaptureResult {
    std::string where;
    double frame_ms, frame_max_ms, file_ms, file_max_ms;
    bool whole;
    size_t file_bytes;
};
std::vector<CaptureResult> results;

void measure(benchmark::State& state, bool in_window) {
    set_stderr_logging(false);
    const std::string dir = "/tmp/glowup_bench_capture_" + std::to_string(getpid());
    std::filesystem::create_directories(dir);
    SettingsStore::shared()->open(dir);
    const std::string path = dir + "/Image_Save.png";

    SDL_Window* window = nullptr;
    std::unique_ptr<SdlCanvas> canvas;
    if (in_window) {
        SDL_SetHint(SDL_HINT_RENDER_DRIVER, "opengl");
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0 ||
            !(window = SDL_CreateWindow("capture", 0, 0, kW, kH, SDL_WINDOW_OPENGL))) {
            state.SkipWithError("no window");
            for (auto _ : state) {
            }
            return;
        }
        canvas = SdlCanvas::for_window(window, false);
    } else {
        canvas = SdlCanvas::headless(kW, kH);
    }
    Director& d = Director::get();
    d.reset();
    d.set_canvas(canvas.get());
    Scene* scene = Scene::create();
    d.run_with_scene(scene);
    Photo photo = build_photo(scene);
    for (int i = 0; i < 3; ++i) capture_frame(*canvas, photo, path, window ? canvas.get() : nullptr);  // warm up

    std::vector<double> frame, file;
    bool whole = true;
    for (auto _ : state) {
        for (int r = 0; r < bench::reps(25); ++r) {
            const Timing t = capture_frame(*canvas, photo, path, window ? canvas.get() : nullptr);
            frame.push_back(t.frame_ms);
            file.push_back(t.file_ms);
            whole = whole && t.whole;
            // An ordinary frame between captures, as the popup's animation runs.
            d.step(kFrame);
            canvas->clear({0, 0, 0, 255});
            d.draw(*canvas);
            if (window) canvas->present();
        }
    }
    std::error_code ec;
    const size_t bytes = std::filesystem::file_size(path, ec);
    state.counters["frame_ms"] = bench::median(frame);
    state.counters["file_ms"] = bench::median(file);
    results.push_back({in_window ? "window (OpenGL)" : "headless (software)", bench::median(frame), bench::max_of(frame),
                       bench::median(file), bench::max_of(file), whole, bytes});
    d.set_canvas(nullptr);
    d.reset();
    canvas.reset();
    if (window) SDL_DestroyWindow(window);
    std::filesystem::remove_all(dir, ec);
}

void BM_CaptureHeadless(benchmark::State& state) { measure(state, false); }
void BM_CaptureWindow(benchmark::State& state) { measure(state, true); }

}  // namespace

BENCHMARK(BM_CaptureHeadless)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CaptureWindow)->Iterations(1)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    engine::tune_allocator_for_pictures();  // as the program's main() does
    const bool display = std::getenv("DISPLAY") && *std::getenv("DISPLAY");
    std::vector<char*> args(argv, argv + argc);
    std::string filter = "--benchmark_filter=CaptureHeadless";
    if (!display) args.push_back(filter.data());  // no X server: the window side cannot run
    int n = int(args.size());
    benchmark::Initialize(&n, args.data());
    if (benchmark::ReportUnrecognizedArguments(n, args.data())) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    if (results.empty()) return 0;
    std::string each;
    for (const auto& r : results) {
        each += (each.empty() ? "" : "; ") + r.where + ": frame " + bench::fmt("%.1f", r.frame_ms) + " ms (max " +
                bench::fmt("%.1f", r.frame_max_ms) + "), file complete at " + bench::fmt("%.1f", r.file_ms) + " ms (max " +
                bench::fmt("%.1f", r.file_max_ms) + ")" + (r.whole ? "" : ", FILE SEEN PARTLY WRITTEN") + ", " +
                std::to_string(r.file_bytes / 1024) + " kB";
    }
    if (!display) each += "; window not measured (no DISPLAY)";
    bench::beside("capture (a photo-like scene of our own)", each + "; medians");
    return 0;
}
