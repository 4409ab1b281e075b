// Our frame of N game-like pictures (soft transparent edges around an opaque middle, about three
// deep as a dress-up screen's layers, most upright) in a window on SDL's OpenGL renderer, against
// SFML drawing the same pictures (sf::RenderWindow + one sf::Sprite per image, the way SFML programs
// draw sprites), on the same X server and the same OpenGL. Each side runs in a child process of
// its own, so that neither library's GL context or caches disturb the other; the parent asks the
// two in turn for batches of frames and compares the times. A frame includes the present and a
// glFinish, so that work the driver has only queued is paid for by the side that queued it.
// Ours is also run with occlusion culling off (shown apart), to show what culling brings. Each
// side's picture of a frame is read back, and ours (with and without culling) compared with SFML's.
//
// Needs DISPLAY (scripts/bench.sh starts an Xvfb). Reports the goal "peer-sprites".
#include <SDL.h>
#include <SFML/Graphics.hpp>
#include <SFML/OpenGL.hpp>
#include <benchmark/benchmark.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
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
using bench::Quad;

namespace {

constexpr int kW = 768, kH = 1024;

// --- the two sides, each in its own process ------------------------------------------------------

// The output as drawn so far, before it is shown: rows from the bottom, RGBA.
std::vector<uint8_t> read_back() {
    glFinish();
    std::vector<uint8_t> px(size_t(kW) * kH * 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, kW, kH, GL_RGBA, GL_UNSIGNED_BYTE, px.data());
    return px;
}

class Side {
public:
    virtual ~Side() = default;
    virtual void frame() = 0;
    virtual void pump() = 0;
    // One frame drawn and read back, not shown.
    virtual std::vector<uint8_t> picture() = 0;
};

engine::TexturePtr soft_sprite() { return std::make_shared<Texture>(kSide, kSide, bench::soft_sprite_pixels(), "soft sprite"); }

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
        bench::add_sprites(scene, soft_sprite(), bench::game_layout(n));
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
    std::vector<uint8_t> picture() override {
        canvas_->clear({0, 0, 0, 255});
        Director::get().draw(*canvas_);
        canvas_->flush();
        SDL_RenderFlush(canvas_->renderer());
        return read_back();
    }

private:
    SDL_Window* window_ = nullptr;
    std::unique_ptr<SdlCanvas> canvas_;
};

// SDL's OpenGL renderer driven directly with the same quads, with SDL's defaults (which leave
// batching off once a driver is named): not part of the goal, it shows where SDL alone stands.
class RawSdlSide : public Side {
public:
    explicit RawSdlSide(int n) : quads_(bench::game_layout(n)) {
        SDL_SetHint(SDL_HINT_RENDER_DRIVER, "opengl");
        if (SDL_Init(SDL_INIT_VIDEO) != 0) throw std::runtime_error(SDL_GetError());
        window_ = SDL_CreateWindow("sdl", 0, 0, kW, kH, SDL_WINDOW_OPENGL);
        if (!window_) throw std::runtime_error(SDL_GetError());
        r_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_ACCELERATED);
        if (!r_) throw std::runtime_error(SDL_GetError());
        const std::vector<uint8_t> px = bench::soft_sprite_pixels();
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
    void draw() {
        SDL_SetRenderDrawColor(r_, 0, 0, 0, 255);
        SDL_RenderClear(r_);
        for (const Quad& q : quads_) {
            const float side = kSide * q.scale;
            const SDL_FRect dst{q.x - side / 2, kH - q.y - side / 2, side, side};
            SDL_RenderCopyExF(r_, t_, nullptr, &dst, q.angle, nullptr, SDL_FLIP_NONE);
        }
    }
    void frame() override {
        draw();
        SDL_RenderPresent(r_);
        glFinish();
    }
    std::vector<uint8_t> picture() override {
        draw();
        SDL_RenderFlush(r_);
        return read_back();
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
        const std::vector<uint8_t> px = bench::soft_sprite_pixels();
        sf::Image image;
        image.create(kSide, kSide, px.data());
        texture_.loadFromImage(image);
        texture_.setSmooth(true);  // as our window canvas filters turned images
        for (const Quad& q : bench::game_layout(n)) {
            sf::Sprite s(texture_);
            s.setOrigin(kSide / 2.f, kSide / 2.f);
            s.setPosition(q.x, float(kH) - q.y);
            s.setScale(q.scale, q.scale);
            s.setRotation(q.angle);  // clockwise on screen, as ours
            sprites_.push_back(s);
        }
    }
    void draw() {
        window_.clear(sf::Color::Black);
        for (const sf::Sprite& s : sprites_) window_.draw(s);
    }
    void frame() override {
        draw();
        window_.display();
        glFinish();
    }
    std::vector<uint8_t> picture() override {
        draw();
        window_.setActive(true);
        return read_back();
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
        if (line[0] == 'P') {  // "P FILE": the picture of a frame into FILE
            std::string path(line + 2);
            while (!path.empty() && (path.back() == '\n' || path.back() == '\r')) path.pop_back();
            const std::vector<uint8_t> px = s->picture();
            s->pump();
            FILE* f = std::fopen(path.c_str(), "wb");
            const bool ok = f && std::fwrite(px.data(), 1, px.size(), f) == px.size();
            if (f) std::fclose(f);
            std::printf("%s\n", ok ? "ok" : "failed");
            std::fflush(stdout);
            continue;
        }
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
    // The picture of one frame, RGBA rows from the bottom; empty on failure.
    std::vector<uint8_t> picture(const std::string& path) {
        std::fprintf(out_, "P %s\n", path.c_str());
        std::fflush(out_);
        char line[64];
        std::vector<uint8_t> px;
        if (!std::fgets(line, sizeof line, in_) || std::strncmp(line, "ok", 2) != 0) return px;
        FILE* f = std::fopen(path.c_str(), "rb");
        if (!f) return px;
        px.resize(size_t(kW) * kH * 4);
        if (std::fread(px.data(), 1, px.size(), f) != px.size()) px.clear();
        std::fclose(f);
        std::remove(path.c_str());
        return px;
    }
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
    double differ, uncull_differ;  // share of pixels unlike SFML's (a channel off by more than 2)
    double covered;                // share of SFML's pixels that are not the black of the clear
};

double not_black(const std::vector<uint8_t>& px) {
    if (px.empty()) return 0;
    size_t n = 0;
    for (size_t i = 0; i < px.size(); i += 4) n += (px[i] | px[i + 1] | px[i + 2]) != 0;
    return double(n) / double(px.size() / 4);
}

// Share of pixels of `a` unlike those of `b`; 1 when either is missing.
double unlike(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) {
    if (a.empty() || a.size() != b.size()) return 1;
    size_t n = 0;
    for (size_t i = 0; i < a.size(); i += 4) {
        bool off = false;
        for (int c = 0; c < 4; ++c) off = off || std::abs(int(a[i + c]) - int(b[i + c])) > 2;
        n += off;
    }
    return double(n) / double(a.size() / 4);
}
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
    const std::string tmp = "/tmp/glowup_bench_peer_" + std::to_string(getpid()) + ".rgba";
    const std::vector<uint8_t> theirs = sfml.picture(tmp), mine = ours.picture(tmp), mine_uncull = uncull.picture(tmp);
    const PeerResult res{n,
                         bench::median(t[0]) * 1e3,
                         bench::median(t[2]) * 1e3,
                         bench::median(t[3]) * 1e3,
                         bench::median(ratios),
                         bench::median(sdl_ratios),
                         bench::median(uncull_ratios),
                         unlike(mine, theirs),
                         unlike(mine_uncull, theirs),
                         not_black(theirs)};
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
    double worst = 0, most_unlike = 0, least_covered = 1;
    std::string each, raw, uncull;
    for (const auto& r : results) {
        worst = std::max(worst, r.ratio);
        most_unlike = std::max({most_unlike, r.differ, r.uncull_differ});
        least_covered = std::min(least_covered, r.covered);
        each += (each.empty() ? "" : ", ") + std::string("N=") + std::to_string(r.n) + " " + bench::fmt("%.3f", r.ratio) +
                " (" + bench::fmt("%.2f", r.ours_ms) + " vs " + bench::fmt("%.2f", r.sfml_ms) + " ms)";
        raw += (raw.empty() ? "" : ", ") + bench::fmt("%.3f", r.sdl_ratio);
        uncull += (uncull.empty() ? "" : ", ") + bench::fmt("%.3f", r.uncull_ratio);
        std::printf("peer-sprites N=%d: pixels unlike SFML's: %.3f%% (culling off: %.3f%%); %.1f%% of the output drawn on\n",
                    r.n, r.differ * 100, r.uncull_differ * 100, r.covered * 100);
    }
    std::printf("peer-sprites: ours with occlusion culling off, against SFML: %s\n", uncull.c_str());
    std::printf("peer-sprites: SDL's own renderer driven directly (its defaults), against SFML: %s\n", raw.c_str());
    // The same picture (rasterizers may round an edge pixel differently, nothing more), and a
    // picture at all: most of the output drawn on.
    const bool same = most_unlike <= 0.005 && least_covered >= 0.5;
    bench::goal("peer-sprites",
                "ratio " + bench::fmt("%.3f", worst) + " at worst; " + each + "; culling off: " + uncull + "; " +
                    bench::fmt("%.3f", most_unlike * 100) + "% of pixels unlike SFML's at most, " +
                    bench::fmt("%.0f", least_covered * 100) + "% of the output drawn on at least" +
                    "; soft-edged pictures about three deep; SFML: RenderWindow + sf::Sprite",
                "<= 1.00 of SFML's time, the same picture", worst <= 1.00 && same);
    return 0;
}
