// Our frame of N turned 48-pixel sprites in a window on SDL's OpenGL renderer, against SFML
// drawing the same sprites (sf::RenderWindow + one sf::Sprite per image, the way SFML programs
// draw sprites), on the same X server and the same OpenGL. Each side runs in a child process of
// its own, so that neither library's GL context or caches disturb the other; the parent asks the
// two in turn for batches of frames and compares the times. A frame includes the present and a
// glFinish, so that work the driver has only queued is paid for by the side that queued it.
// Ours is also run with occlusion culling off (shown apart), to show what culling brings.
//
// Needs DISPLAY (scripts/bench.sh starts an Xvfb). Reports the goal "peer-sprites".
#include <SDL.h>
#include <SFML/Graphics.hpp>
#include <SFML/OpenGL.hpp>
#include <benchmark/benchmark.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "bench/goal.h"
#include "bench/sprite_scene.h"
#include "engine/director.h"
#include "engine/image_node.h"
#include "engine/layer.h"
#include "engine/log.h"
#include "engine/random.h"
#include "engine/sdl_canvas.h"

using namespace engine;
using bench::kSide;
using bench::layout;
using bench::Quad;
using bench::sprite_pixels;

namespace {

constexpr int kW = 768, kH = 1024;

// --- the two sides, each in its own process ------------------------------------------------------

class Side {
public:
    virtual ~Side() = default;
    virtual void frame() = 0;
    virtual void pump() = 0;
};

class OurSide : public Side {
public:
    OurSide(int n, bool cull) {
        set_stderr_logging(false);
        SDL_SetHint(SDL_HINT_RENDER_DRIVER, "opengl");
        if (SDL_Init(SDL_INIT_VIDEO) != 0) throw std::runtime_error(SDL_GetError());
        window_ = SDL_CreateWindow("ours", 0, 0, kW, kH, SDL_WINDOW_OPENGL);
        if (!window_) throw std::runtime_error(SDL_GetError());
        canvas_ = SdlCanvas::for_window(window_, false);
        if (!canvas_) throw std::runtime_error("no renderer");
        canvas_->set_occlusion_culling(cull);
        SDL_RendererInfo info;
        SDL_GetRendererInfo(canvas_->renderer(), &info);
        if (std::strcmp(info.name, "opengl") != 0) throw std::runtime_error(std::string("renderer is ") + info.name);
        Director& d = Director::get();
        Scene* scene = Scene::create();
        d.run_with_scene(scene);
        bench::add_sprites(scene, bench::sprite_texture(), n);
        d.step(1.0 / 60);
    }
    ~OurSide() override {
        Director::get().reset();
        canvas_.reset();
        SDL_DestroyWindow(window_);
        SDL_Quit();
    }
    void frame() override {
        Director& d = Director::get();
        d.step(1.0 / 60);
        canvas_->clear({0, 0, 0, 255});
        d.draw(*canvas_);
        canvas_->present();
        glFinish();
    }
    void pump() override {
        SDL_Event e;
        while (SDL_PollEvent(&e)) {
        }
    }

private:
    SDL_Window* window_ = nullptr;
    std::unique_ptr<SdlCanvas> canvas_;
};

// SDL's OpenGL renderer driven directly with the same quads, with SDL's defaults (which leave
// batching off once a driver is named): not part of the goal, it shows where SDL alone stands.
class RawSdlSide : public Side {
public:
    explicit RawSdlSide(int n) : quads_(layout(n)) {
        SDL_SetHint(SDL_HINT_RENDER_DRIVER, "opengl");
        if (SDL_Init(SDL_INIT_VIDEO) != 0) throw std::runtime_error(SDL_GetError());
        window_ = SDL_CreateWindow("sdl", 0, 0, kW, kH, SDL_WINDOW_OPENGL);
        if (!window_) throw std::runtime_error(SDL_GetError());
        r_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_ACCELERATED);
        if (!r_) throw std::runtime_error(SDL_GetError());
        const std::vector<uint8_t> px = sprite_pixels();
        t_ = SDL_CreateTexture(r_, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STATIC, kSide, kSide);
        SDL_UpdateTexture(t_, nullptr, px.data(), kSide * 4);
        SDL_SetTextureBlendMode(t_, SDL_BLENDMODE_BLEND);
        SDL_SetTextureScaleMode(t_, SDL_ScaleModeLinear);
    }
    ~RawSdlSide() override {
        SDL_DestroyTexture(t_);
        SDL_DestroyRenderer(r_);
        SDL_DestroyWindow(window_);
        SDL_Quit();
    }
    void frame() override {
        SDL_SetRenderDrawColor(r_, 0, 0, 0, 255);
        SDL_RenderClear(r_);
        for (const Quad& q : quads_) {
            const SDL_FRect dst{q.x - kSide / 2.0f, kH - q.y - kSide / 2.0f, float(kSide), float(kSide)};
            SDL_RenderCopyExF(r_, t_, nullptr, &dst, q.angle, nullptr, SDL_FLIP_NONE);
        }
        SDL_RenderPresent(r_);
        glFinish();
    }
    void pump() override {
        SDL_Event e;
        while (SDL_PollEvent(&e)) {
        }
    }

private:
    std::vector<Quad> quads_;
    SDL_Window* window_ = nullptr;
    SDL_Renderer* r_ = nullptr;
    SDL_Texture* t_ = nullptr;
};

class SfmlSide : public Side {
public:
    explicit SfmlSide(int n) : window_(sf::VideoMode(kW, kH), "sfml", sf::Style::Titlebar) {
        window_.setVerticalSyncEnabled(false);
        window_.setPosition({0, 0});
        const std::vector<uint8_t> px = sprite_pixels();
        sf::Image image;
        image.create(kSide, kSide, px.data());
        texture_.loadFromImage(image);
        texture_.setSmooth(true);  // as our window canvas filters turned images
        for (const Quad& q : layout(n)) {
            sf::Sprite s(texture_);
            s.setOrigin(kSide / 2.f, kSide / 2.f);
            s.setPosition(q.x, float(kH) - q.y);
            s.setRotation(q.angle);  // clockwise on screen, as ours
            sprites_.push_back(s);
        }
    }
    void frame() override {
        window_.clear(sf::Color::Black);
        for (const sf::Sprite& s : sprites_) window_.draw(s);
        window_.display();
        glFinish();
    }
    void pump() override {
        sf::Event e;
        while (window_.pollEvent(e)) {
        }
    }

private:
    sf::RenderWindow window_;
    sf::Texture texture_;
    std::vector<sf::Sprite> sprites_;
};

// Child: reads "K\n" (run K frames) and answers the seconds they took; "0" ends it.
int child_main(const std::string& side, int n) {
    std::unique_ptr<Side> s;
    try {
        if (side == "ours") s = std::make_unique<OurSide>(n, true);
        else if (side == "ours-uncull") s = std::make_unique<OurSide>(n, false);
        else if (side == "sdl") s = std::make_unique<RawSdlSide>(n);
        else s = std::make_unique<SfmlSide>(n);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "peer_sprites %s: %s\n", side.c_str(), e.what());
        return 1;
    }
    for (int i = 0; i < 5; ++i) s->frame();  // warm up: uploads, shader compiles
    s->pump();
    std::printf("ready\n");
    std::fflush(stdout);
    char line[64];
    while (std::fgets(line, sizeof line, stdin)) {
        const int k = std::atoi(line);
        if (k <= 0) break;
        const double t0 = bench::now_s();
        for (int i = 0; i < k; ++i) s->frame();
        const double t = bench::now_s() - t0;
        s->pump();
        std::printf("%.9f\n", t);
        std::fflush(stdout);
    }
    return 0;
}

// --- the parent --------------------------------------------------------------------------------

class Child {
public:
    Child(const std::string& side, int n) {
        int to[2], from[2];
        if (pipe(to) != 0 || pipe(from) != 0) return;
        pid_ = fork();
        if (pid_ == 0) {
            dup2(to[0], 0);
            dup2(from[1], 1);
            close(to[1]);
            close(from[0]);
            const std::string nn = std::to_string(n);
            execl("/proc/self/exe", "bench_peer_sprites", "--side", side.c_str(), nn.c_str(), static_cast<char*>(nullptr));
            _exit(127);
        }
        close(to[0]);
        close(from[1]);
        out_ = fdopen(to[1], "w");
        in_ = fdopen(from[0], "r");
        char line[64];
        ok_ = std::fgets(line, sizeof line, in_) && std::strncmp(line, "ready", 5) == 0;
    }
    ~Child() {
        if (out_) {
            std::fputs("0\n", out_);
            std::fclose(out_);
        }
        if (in_) std::fclose(in_);
        if (pid_ > 0) waitpid(pid_, nullptr, 0);
    }
    bool ok() const { return ok_; }
    // Seconds per frame over k frames.
    double run(int k) {
        std::fprintf(out_, "%d\n", k);
        std::fflush(out_);
        char line[64];
        if (!std::fgets(line, sizeof line, in_)) {
            ok_ = false;
            return 0;
        }
        return std::atof(line) / k;
    }

private:
    pid_t pid_ = -1;
    FILE* out_ = nullptr;
    FILE* in_ = nullptr;
    bool ok_ = false;
};

struct PeerResult {
    int n;
    double ours_ms, sdl_ms, sfml_ms, ratio, sdl_ratio, uncull_ratio;
};
std::vector<PeerResult> results;
std::string failure;

void BM_PeerSprites(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    Child ours("ours", n), uncull("ours-uncull", n), sdl("sdl", n), sfml("sfml", n);
    if (!ours.ok() || !uncull.ok() || !sdl.ok() || !sfml.ok()) {
        failure = "a side did not start (DISPLAY, OpenGL?)";
        state.SkipWithError(failure.c_str());
        for (auto _ : state) {
        }
        return;
    }
    // Rounds of a batch of frames from each side in turn, the order turned every round, timed by
    // the children's own clocks (the pipe's round trip left out).
    constexpr int kSides = 4;
    Child* sides[kSides] = {&ours, &uncull, &sdl, &sfml};
    std::vector<double> t[kSides], ratios, uncull_ratios, sdl_ratios;
    for (auto _ : state) {
        const double per = std::max({ours.run(2), uncull.run(2), sdl.run(2), sfml.run(2)});
        const int k = std::max(1, int(0.1 / std::max(per, 1e-6)));
        for (int r = 0; r < bench::reps(15); ++r) {
            double round[kSides];
            for (int i = 0; i < kSides; ++i) {
                const int which = (r % 2 == 0) ? (r / 2 + i) % kSides : (r / 2 + kSides - i) % kSides;
                round[which] = sides[which]->run(k);
            }
            for (int i = 0; i < kSides; ++i) t[i].push_back(round[i]);
            ratios.push_back(round[0] / round[3]);
            uncull_ratios.push_back(round[1] / round[3]);
            sdl_ratios.push_back(round[2] / round[3]);
        }
    }
    const PeerResult res{n,
                         bench::median(t[0]) * 1e3,
                         bench::median(t[2]) * 1e3,
                         bench::median(t[3]) * 1e3,
                         bench::median(ratios),
                         bench::median(sdl_ratios),
                         bench::median(uncull_ratios)};
    state.counters["ours_ms"] = res.ours_ms;
    state.counters["sdl_ms"] = res.sdl_ms;
    state.counters["sfml_ms"] = res.sfml_ms;
    state.counters["ratio"] = res.ratio;
    state.counters["sdl_ratio"] = res.sdl_ratio;
    results.push_back(res);
}

}  // namespace

BENCHMARK(BM_PeerSprites)->Arg(100)->Arg(1000)->Arg(10000)->Iterations(1)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    if (argc == 4 && std::strcmp(argv[1], "--side") == 0) return child_main(argv[2], std::atoi(argv[3]));
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    if (results.empty()) {
        bench::goal("peer-sprites", "not measured: " + (failure.empty() ? std::string("no run") : failure), "<= 1.00 of SFML's time", false);
        return 0;
    }
    double worst = 0;
    std::string each, raw, uncull;
    for (const auto& r : results) {
        worst = std::max(worst, r.ratio);
        each += (each.empty() ? "" : ", ") + std::string("N=") + std::to_string(r.n) + " " + bench::fmt("%.3f", r.ratio) +
                " (" + bench::fmt("%.2f", r.ours_ms) + " vs " + bench::fmt("%.2f", r.sfml_ms) + " ms)";
        raw += (raw.empty() ? "" : ", ") + bench::fmt("%.3f", r.sdl_ratio);
        uncull += (uncull.empty() ? "" : ", ") + bench::fmt("%.3f", r.uncull_ratio);
    }
    std::printf("peer-sprites: ours with occlusion culling off, against SFML: %s\n", uncull.c_str());
    std::printf("peer-sprites: SDL's own renderer driven directly (its defaults), against SFML: %s\n", raw.c_str());
    bench::goal("peer-sprites", "ratio " + bench::fmt("%.3f", worst) + " at worst; " + each + "; SFML: RenderWindow + sf::Sprite",
                "<= 1.00 of SFML's time", worst <= 1.00);
    return 0;
}
