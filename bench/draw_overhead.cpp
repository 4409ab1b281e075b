// Our frame (update and draw) of a scene of N image nodes, against SDL2's renderer drawing the
// same quads directly, on the software renderer. Compare BM_EngineFrame/N with BM_RawSdl/N.
#include <SDL.h>
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <vector>

#include "engine/action.h"
#include "engine/director.h"
#include "engine/image_node.h"
#include "engine/layer.h"
#include "engine/log.h"
#include "engine/random.h"
#include "engine/sdl_canvas.h"

using namespace engine;

namespace {

constexpr int kSide = 48;

TexturePtr sprite_texture() {
    std::vector<uint8_t> px(kSide * kSide * 4);
    for (int y = 0; y < kSide; ++y)
        for (int x = 0; x < kSide; ++x) {
            uint8_t* p = &px[static_cast<size_t>((y * kSide + x) * 4)];
            const bool inside = (x - kSide / 2) * (x - kSide / 2) + (y - kSide / 2) * (y - kSide / 2) < kSide * kSide / 4;
            p[0] = 230, p[1] = 120, p[2] = 160, p[3] = inside ? 255 : 0;
        }
    return std::make_shared<Texture>(kSide, kSide, std::move(px), "bench sprite");
}

struct Quad {
    float x, y, angle;
};

std::vector<Quad> layout(int n) {
    Random r;
    r.seed(7);
    std::vector<Quad> q(static_cast<size_t>(n));
    for (auto& e : q) e = {r.next_float() * 768, r.next_float() * 1024, r.next_float() * 360};
    return q;
}

}  // namespace

static void BM_EngineFrame(benchmark::State& state) {
    set_stderr_logging(false);
    const int n = static_cast<int>(state.range(0));
    Director& d = Director::get();
    d.reset();
    auto canvas = SdlCanvas::headless(768, 1024);
    Scene* scene = Scene::create();
    d.run_with_scene(scene);
    TexturePtr tex = sprite_texture();
    for (const Quad& q : layout(n)) {
        ImageNode* img = ImageNode::create_with_texture(tex);
        img->set_position(q.x, q.y);
        img->set_rotation(q.angle);
        scene->add_child(img);
    }
    d.step(1.0 / 60);
    for (auto _ : state) {
        d.step(1.0 / 60);
        canvas->clear({0, 0, 0, 255});
        d.draw(*canvas);
    }
    state.SetItemsProcessed(state.iterations() * n);
    d.reset();
}

static void BM_RawSdl(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, 768, 1024, 32, SDL_PIXELFORMAT_RGBA32);
    SDL_Renderer* r = SDL_CreateSoftwareRenderer(surface);
    TexturePtr tex = sprite_texture();
    SDL_Texture* t = SDL_CreateTexture(r, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STATIC, kSide, kSide);
    SDL_UpdateTexture(t, nullptr, tex->pixels().data(), kSide * 4);
    SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
    const std::vector<Quad> quads = layout(n);
    for (auto _ : state) {
        SDL_SetRenderDrawColor(r, 0, 0, 0, 255);
        SDL_RenderClear(r);
        for (const Quad& q : quads) {
            const SDL_FRect dst{q.x - kSide / 2.0f, 1024 - q.y - kSide / 2.0f, float(kSide), float(kSide)};
            SDL_RenderCopyExF(r, t, nullptr, &dst, q.angle, nullptr, SDL_FLIP_NONE);
        }
        SDL_RenderFlush(r);
    }
    state.SetItemsProcessed(state.iterations() * n);
    SDL_DestroyTexture(t);
    SDL_DestroyRenderer(r);
    SDL_FreeSurface(surface);
}

BENCHMARK(BM_EngineFrame)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RawSdl)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
