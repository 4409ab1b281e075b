// Growth: does a screen get slower the longer a child plays on it? The frame cost of a screen after
// long play against the same screen fresh:
//   makeup and dress-up after 500 items put on (taps on thumbnails of three categories, both pages),
//   the photo view after 500 background changes, the spa after a minute of steamer moves (the
//   treatment put straight at its steamer step).
// A frame's cost is the game's and engine's: the update and the drawing walk over a canvas that
// does nothing. Idle frames are measured, after the last celebration has died down; the fresh
// screen is measured before and after the played one and the two are pooled; the quickest round
// of each side counts.
// Two figures per screen:
//   frames back to back (the goal): what the game does per frame, and whether that grows;
//   frames with the software renderer's rasterizing in between (shown apart), which start with
//   cold caches: a few microseconds that swing with where the allocator happened to put things,
//   as much between the fresh screen's two visits as between fresh and played (both shown).
// Reports the goal "growth" (the worst screen's ratio).
#include <SDL.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/scene_factories.h"
#include "app/screen.h"
#include "bench/goal.h"
#include "engine/audio.h"
#include "engine/canvas.h"
#include "engine/director.h"
#include "engine/layer.h"
#include "engine/log.h"
#include "engine/sdl_canvas.h"
#include "engine/settings_store.h"
#include "engine/texture.h"
#include "platform/desktop_host.h"
#include "platform/runner/finger.h"
#include "screens/dressup/dressup_playarea.h"
#include "screens/makeup/makeup_playarea.h"
#include "screens/photo/photo_view_playarea.h"
#include "screens/spa/spa_screen_playarea.h"

using namespace engine;

namespace {

class NullCanvas : public Canvas {
public:
    void draw_texture(const Texture&, const Affine&, Size, Color4B, Blend, bool) override {}
    void fill_rect(const Affine&, Size, Color4B) override {}
    void draw_triangles(const Texture*, std::span<const ColoredVertex>, Blend) override {}
};

Director& dir() { return Director::get(); }
void frames(int n) { dir().step_frames(n); }
void wait(double s) { frames(int(s * 60 + 0.5)); }

void tap_node(const Node* n) { Finger().tap_node(n); }

template <class T>
T* screen_now() {
    for (int i = 0; i < 600; ++i) {
        if (T* s = dynamic_cast<T*>(running_screen())) return s;
        frames(1);
    }
    return nullptr;
}

struct Cost {
    // ms per frame, one entry per round
    std::vector<double> back_to_back, after_raster, raster;
};

double quickest(const std::vector<double>& v) { return v.empty() ? 0 : *std::min_element(v.begin(), v.end()); }

// Rounds of idle frames back to back; in the first rounds, also as many frames each followed by
// software rasterizing (the game loop's rhythm; a few milliseconds each, so fewer of them).
void measure(Cost& c, SdlCanvas& canvas, int rounds) {
    NullCanvas null_canvas;
    constexpr int kFrames = 120;
    const int raster_rounds = std::max(1, rounds / 3);
    for (int r = 0; r < rounds; ++r) {
        if (r < raster_rounds) {
            double game = 0, raster = 0;
            for (int i = 0; i < kFrames; ++i) {
                const double t0 = bench::now_s();
                dir().step(1.0 / 60);
                dir().draw(null_canvas);
                const double t1 = bench::now_s();
                canvas.clear({0, 0, 0, 255});
                dir().draw(canvas);
                raster += bench::now_s() - t1;
                game += t1 - t0;
            }
            c.after_raster.push_back(game / kFrames * 1e3);
            c.raster.push_back(raster / kFrames * 1e3);
        }
        const double t0 = bench::now_s();
        for (int i = 0; i < kFrames; ++i) {
            dir().step(1.0 / 60);
            dir().draw(null_canvas);
        }
        c.back_to_back.push_back((bench::now_s() - t0) / kFrames * 1e3);
    }
}

// Puts on 500 items: opens each category in turn and taps its thumbnails on both pages.
template <class Activity>
int put_on_items(Activity& a, const std::vector<Node*>& buttons, const std::vector<ImageNode**>& thumbs) {
    int applied = 0;
    for (size_t c = 0; applied < 500; c = (c + 1) % buttons.size()) {
        tap_node(buttons[c]);
        wait(1.2);
        for (int item = 1; item <= 10 && applied < 500; ++item) {
            if (item == 6) {
                tap_node(a.side_next_button);
                wait(1.0);
            }
            tap_node(thumbs[c][item]);
            wait(0.75);  // the celebration holds input off for 0.7 s
            ++applied;
        }
    }
    return applied;
}

struct ScreenCase {
    const char* name;
    Scene* (*make)();
    std::function<std::string()> play;  // plays on the running screen; says what it did
};

struct Growth {
    std::string name, what;
    double fresh_ms, played_ms, ratio;
    double cold_fresh_ms, cold_fresh_again_ms, cold_played_ms;
    double fresh_raster_ms, played_raster_ms;
};

Growth run_case(const ScreenCase& sc, SdlCanvas& canvas, int rounds) {
    Cost fresh, played, fresh_again;
    auto open = [&] {
        dir().replace_scene(sc.make());
        frames(2);
        wait(3.0);  // the screen's own start-up (view scale, first animations)
    };
    open();
    measure(fresh, canvas, rounds);
    open();
    const std::string what = sc.play();
    wait(3.0);  // the last celebration dies down
    measure(played, canvas, rounds);
    open();
    measure(fresh_again, canvas, rounds);
    // Frames of a few microseconds: machine noise only ever adds time, so the quickest round of
    // each side is the fairest figure of its cost.
    const double f = std::min(quickest(fresh.back_to_back), quickest(fresh_again.back_to_back));
    const double p = quickest(played.back_to_back);
    return {sc.name,
            what,
            f,
            p,
            f > 0 ? p / f : 0,
            quickest(fresh.after_raster),
            quickest(fresh_again.after_raster),
            quickest(played.after_raster),
            bench::median(fresh.raster),
            bench::median(played.raster)};
}

}  // namespace

int main() {
    set_stderr_logging(false);
    const std::string root = "/tmp/glowup_bench_growth_" + std::to_string(getpid());
    std::filesystem::create_directories(root);
    SDL_SetHint(SDL_HINT_VIDEODRIVER, "dummy");
    SDL_Init(0);
    SettingsStore::shared()->open(root);
    TextureCache::get().set_asset_dir(GLOWUP_ASSET_DIR);
    install_desktop_host(1.0f, nullptr);
    dir().set_audio(std::make_unique<RecordingAudio>());
    auto canvas = SdlCanvas::headless(768, 1024);
    dir().set_canvas(canvas.get());
    dir().run_with_scene(Scene::create());
    const int rounds = bench::reps(27);

    const ScreenCase cases[] = {
        {"makeup", make_makeup_scene,
         [] {
             auto* m = screen_now<Makeup_screen_playarea>();
             if (!m) return std::string("no screen");
             const int n = put_on_items(*m, {m->lens_tool, m->eye_lash_tool, m->eye_shadow_tool},
                                        {m->lens_thumbs, m->eye_lash_thumbs, m->eye_shadow_thumbs});
             return std::to_string(n) + " items put on";
         }},
        {"dress-up", make_dressup_scene,
         [] {
             auto* d = screen_now<Dressup_playarea>();
             if (!d) return std::string("no screen");
             const int n = put_on_items(*d, {d->dress_button, d->hair_button, d->necklace_button},
                                        {d->dress_thumbs, d->hair_thumbs, d->necklace_thumbs});
             return std::to_string(n) + " items put on";
         }},
        {"photo", make_photo_scene,
         [] {
             auto* p = screen_now<photo_view_playarea>();
             if (!p) return std::string("no screen");
             for (int i = 0; i < 500; ++i) {
                 tap_node(p->bg_change_button);
                 wait(0.85);  // input is off for 0.8 s after each change
             }
             return std::string("500 background changes");
         }},
        {"spa", make_spa_scene,
         [] {
             auto* s = screen_now<spa_screen_playarea>();
             if (!s) return std::string("no screen");
             // Straight to the steamer's step, its page of the panel in view; then a minute of moves.
             s->tool_needto_use = 16;
             s->tool_panel->set_position(-768.0f * 5, 10);
             Finger finger;
             finger.down(Finger::seen_position(s->steamer_icon));
             int peak = 0;
             for (int i = 0; i < 60 * 60; ++i) {
                 const float dx = (i % 40 < 20) ? static_cast<float>(i % 20) * 4 : static_cast<float>(20 - i % 20) * 4;
                 finger.move(s->character->position() + Vec2{dx - 40, 0});
                 peak = std::max(peak, dir().actions().total());
             }
             finger.up_at(s->character->position());
             wait(4.0);  // the last stacked rises end
             return "a minute of steamer moves, up to " + std::to_string(peak) + " actions at once";
         }},
    };
    double worst = 0;
    std::string each;
    for (const ScreenCase& sc : cases) {
        const Growth g = run_case(sc, *canvas, rounds);
        std::printf("growth %s (%s): fresh %.4f ms, played %.4f ms per frame, ratio %.3f\n"
                    "  after software rasterizing: fresh %.4f ms, fresh again %.4f ms, played %.4f ms; "
                    "rasterizing itself %.2f -> %.2f ms\n",
                    g.name.c_str(), g.what.c_str(), g.fresh_ms, g.played_ms, g.ratio, g.cold_fresh_ms,
                    g.cold_fresh_again_ms, g.cold_played_ms, g.fresh_raster_ms, g.played_raster_ms);
        std::fflush(stdout);
        worst = std::max(worst, g.ratio);
        each += (each.empty() ? "" : ", ") + g.name + " " + bench::fmt("%.2f", g.ratio) + " (" + bench::fmt("%.3f", g.fresh_ms) +
                " -> " + bench::fmt("%.3f", g.played_ms) + " ms)";
    }
    bench::goal("growth", "ratio " + bench::fmt("%.2f", worst) + " at worst; " + each, "<= 1.05", worst <= 1.05);
    std::error_code ec;
    std::filesystem::remove_all(root, ec);
    std::fflush(stdout);
    _exit(0);
}
