// Growth: does a screen get slower or bigger the longer a child plays on it? A screen after long
// play against the same screen after a short play that already shows everything there is to show
// (so that what the picture holds is the same on both sides), the fresh screen shown beside:
//   makeup and dress-up: 30 items put on (three categories, both pages), then on to 500;
//   the photo view: 10 background changes, then on to 500; the spa: 6 s of steamer moves, then on
//   to a minute (the treatment put straight at its steamer step).
// A frame as the player gets it: the update, the drawing (rasterizing included) and the present,
// in the game's window as the program opens it when there is a DISPLAY (scripts/bench.sh starts
// an Xvfb), else on the headless software canvas; and the process's resident memory. Idle frames
// are measured, after the last celebration has died down, each frame timed on its own. Between
// the screen's frames (five every ten), reference frames that no play changes (one picture of the
// whole view, and four half-faded copies over it) tell how fast the machine draws just then: a
// side's figure is the median of its frames against the median of the reference frames drawn
// among them, so that a slow spell of a shared machine while one side is measured neither makes
// nor hides growth (the plain ratio of the frames' times is shown beside). Each screen is played
// from fresh several times over (a cycle: fresh, short, long); a cycle's ratio is its long side
// against its short side, and the screen's ratio is the median of its cycles'. Beside the drawn
// frame, the part of it that is the game's own work on the main thread (update, and handing the
// drawing to the renderer before the rasterizer's present) is shown, where anything that piles
// up with play shows first.
// Reports the goal "growth": the worst screen's ratio of the drawn frame and of the memory.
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
#include "platform/desktop/game_window.h"
#include "platform/runner/finger.h"
#include "screens/dressup/dressup_playarea.h"
#include "screens/makeup/makeup_playarea.h"
#include "screens/photo/photo_view_playarea.h"
#include "screens/spa/spa_screen_playarea.h"

using namespace engine;

namespace {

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

// Where frames are drawn: the game's window (as the program opens it) when there is a DISPLAY,
// else the headless software canvas.
struct Output {
    std::unique_ptr<SdlCanvas> canvas;
    bool window = false;
    // Returns when the drawing was handed to the renderer, before the present.
    double draw() {
        const double began = bench::now_s();
        canvas->clear({0, 0, 0, 255});
        dir().draw(*canvas);
        canvas->flush();
        const double drawn = bench::now_s();
        canvas->present();
        if (window) {
            between_frames(*canvas, bench::now_s() - began);
            SDL_Event e;
            while (SDL_PollEvent(&e)) {
            }
        }
        return drawn;
    }
    // A frame that no play changes, to tell how fast the machine draws just now: a picture of the
    // whole view, opaque, then the same picture four times over it half faded (what a screen's
    // background and its layers cost the rasterizer), presented.
    void draw_reference() {
        if (!reference) {
            const int w = canvas->pixel_width(), h = canvas->pixel_height();
            std::vector<uint8_t> px(size_t(w) * h * 4);
            for (int y = 0; y < h; ++y)
                for (int x = 0; x < w; ++x) {
                    uint8_t* p = &px[(size_t(y) * w + x) * 4];
                    p[0] = uint8_t(x), p[1] = uint8_t(y), p[2] = uint8_t(x + y), p[3] = 255;
                }
            reference = std::make_shared<Texture>(w, h, std::move(px), "growth reference");
        }
        const Size view = canvas->design_size();
        const Size size{float(reference->width()), float(reference->height())};
        const Affine fit = Affine::scaling(view.width / size.width, view.height / size.height);
        canvas->clear({0, 0, 0, 255});
        canvas->draw_texture(*reference, fit, size, {255, 255, 255, 255});
        for (int i = 0; i < 4; ++i) canvas->draw_texture(*reference, fit, size, {255, 255, 255, 128});
        canvas->present();
    }
    TexturePtr reference;
};

struct Cost {
    std::vector<double> drawn;      // ms per frame (update, drawing, present), one entry per frame
    std::vector<double> own;        // the update and the drawing handed to the renderer, before the present
    std::vector<double> reference;  // ms per reference frame, drawn between the screen's frames
    size_t rss = 0;                 // the process's resident size after the frames
    // The screen's frame in reference frames: how fast it draws, whatever the machine's speed then.
    double relative() const {
        const double r = bench::median(reference);
        return r > 0 ? bench::median(drawn) / r : 0;
    }
};

// Idle frames, each stepped, drawn and presented as the window's loop does, and timed on its own;
// before every ten of them, five reference frames (the game is not stepped meanwhile).
void measure(Cost& c, Output& out, int frames) {
    constexpr int kRun = 10, kReferences = 5;
    for (int i = 0; i < frames; ++i) {
        if (i % kRun == 0) {
            for (int k = 0; k < kReferences; ++k) {
                const double t0 = bench::now_s();
                out.draw_reference();
                c.reference.push_back((bench::now_s() - t0) * 1e3);
            }
        }
        const double t0 = bench::now_s();
        dir().step(1.0 / 60);
        const double stepped_and_drawn = out.draw();
        c.drawn.push_back((bench::now_s() - t0) * 1e3);
        c.own.push_back((stepped_and_drawn - t0) * 1e3);
    }
    c.rss = bench::resident_bytes();
}

// Puts on `count` items: opens each category in turn and taps its thumbnails on both pages.
template <class Activity>
int put_on_items(Activity& a, const std::vector<Node*>& buttons, const std::vector<ImageNode**>& thumbs, int count) {
    int applied = 0;
    for (size_t c = 0; applied < count; c = (c + 1) % buttons.size()) {
        tap_node(buttons[c]);
        wait(1.2);
        for (int item = 1; item <= 10 && applied < count; ++item) {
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
    int short_play, long_play;                // amounts of play (items, changes, seconds)
    // Plays that much more on the running screen (the last time: the end of the play); says what it did.
    std::function<std::string(int, bool)> play;
};

struct Growth {
    std::string name, what;
    double fresh_ms, short_ms, long_ms, ratio;
    double short_own_ms, long_own_ms, own_ratio;
    double fresh_mb, short_mb, long_mb, memory_ratio;
    std::vector<double> cycle_ratios;
    double raw_ratio;  // the frames' times against each other, the machine's speed at each left in
};

// `cycles` times over: the screen fresh, after a short play that puts everything on show (every
// category worn, every background seen), and after long play on. What grows with time is the
// long against the short, cycle by cycle.
Growth run_case(const ScreenCase& sc, Output& out, int frames_per_side, int cycles) {
    std::vector<double> fresh_ms, short_ms, long_ms, ratios, raw_ratios, short_own, long_own, own_ratios, memory_ratios;
    double fresh_mb = 0, short_mb = 0, long_mb = 0;
    std::string what;
    for (int cycle = 0; cycle < cycles; ++cycle) {
        Cost fresh, short_play, long_play;
        dir().replace_scene(sc.make());
        frames(2);
        wait(3.0);  // the screen's own start-up (view scale, first animations)
        measure(fresh, out, frames_per_side);
        sc.play(sc.short_play, false);
        wait(3.0);  // the last celebration dies down
        measure(short_play, out, frames_per_side);
        what = sc.play(sc.long_play - sc.short_play, true);
        wait(3.0);
        measure(long_play, out, frames_per_side);
        const double s = bench::median(short_play.drawn), l = bench::median(long_play.drawn);
        const double so = bench::median(short_play.own), lo = bench::median(long_play.own);
        fresh_ms.push_back(bench::median(fresh.drawn));
        short_ms.push_back(s);
        long_ms.push_back(l);
        raw_ratios.push_back(s > 0 ? l / s : 0);
        ratios.push_back(short_play.relative() > 0 ? long_play.relative() / short_play.relative() : 0);
        short_own.push_back(so);
        long_own.push_back(lo);
        own_ratios.push_back(so > 0 ? lo / so : 0);
        memory_ratios.push_back(short_play.rss ? double(long_play.rss) / double(short_play.rss) : 0);
        fresh_mb = fresh.rss / 1048576.0, short_mb = short_play.rss / 1048576.0, long_mb = long_play.rss / 1048576.0;
    }
    return {sc.name,
            what,
            bench::median(fresh_ms),
            bench::median(short_ms),
            bench::median(long_ms),
            bench::median(ratios),
            bench::median(short_own),
            bench::median(long_own),
            bench::median(own_ratios),
            fresh_mb,
            short_mb,
            long_mb,
            // Memory only grows: the last cycle's, after the most play, is the one that counts.
            memory_ratios.back(),
            ratios,
            bench::median(raw_ratios)};
}

}  // namespace

int main() {
    set_stderr_logging(false);
    const std::string root = "/tmp/glowup_bench_growth_" + std::to_string(getpid());
    std::filesystem::create_directories(root);
    Output out;
    SDL_Window* w = nullptr;
    const char* display = std::getenv("DISPLAY");
    if (display && *display) {
        w = open_game_window();
        if (w) out.canvas = SdlCanvas::for_window(w, false);  // a frame's time is its work
        out.window = out.canvas != nullptr;
    }
    if (!out.canvas) {
        w = nullptr;
        SDL_SetHint(SDL_HINT_VIDEODRIVER, "dummy");
        SDL_Init(0);
        out.canvas = SdlCanvas::headless(768, 1024);
    }
    // The game as the program starts it; the cycles below take it from its first screen.
    launch_game(desktop_launch(w, out.canvas.get(), 1.0f, root, GLOWUP_ASSET_DIR));
    out.draw();
    // Frames per side and cycles per screen (BENCH_REPS: cycles).
    constexpr int kFramesPerSide = 200;
    const int cycles = bench::reps(3);
    const ScreenCase cases[] = {
        {"makeup", make_makeup_scene, 30, 500,
         [](int amount, bool) {
             auto* m = screen_now<Makeup_screen_playarea>();
             if (!m) return std::string("no screen");
             const int n = put_on_items(*m, {m->lens_tool, m->eye_lash_tool, m->eye_shadow_tool},
                                        {m->lens_thumbs, m->eye_lash_thumbs, m->eye_shadow_thumbs}, amount);
             return std::to_string(n) + " items put on";
         }},
        {"dress-up", make_dressup_scene, 30, 500,
         [](int amount, bool) {
             auto* d = screen_now<Dressup_playarea>();
             if (!d) return std::string("no screen");
             const int n = put_on_items(*d, {d->dress_button, d->hair_button, d->necklace_button},
                                        {d->dress_thumbs, d->hair_thumbs, d->necklace_thumbs}, amount);
             return std::to_string(n) + " items put on";
         }},
        {"photo", make_photo_scene, 10, 500,
         [](int amount, bool) {
             auto* p = screen_now<photo_view_playarea>();
             if (!p) return std::string("no screen");
             for (int i = 0; i < amount; ++i) {
                 tap_node(p->bg_change_button);
                 wait(0.85);  // input is off for 0.8 s after each change
             }
             return std::to_string(amount) + " background changes";
         }},
        {"spa", make_spa_scene, 6, 60,
         [](int amount, bool last) {
             auto* s = screen_now<spa_screen_playarea>();
             if (!s) return std::string("no screen");
             // Straight to the steamer's step, its page of the panel in view, the steamer taken; then
             // `amount` seconds of moves, the finger resting on the face in between, lifted at the end.
             static spa_screen_playarea* holding = nullptr;
             static Finger finger;
             if (holding != s) {
                 holding = s;
                 s->tool_needto_use = 16;
                 s->tool_panel->set_position(-768.0f * 5, 10);
                 finger.down(Finger::seen_position(s->steamer_icon));
             }
             int peak = 0;
             for (int i = 0; i < 60 * amount; ++i) {
                 const float dx = (i % 40 < 20) ? static_cast<float>(i % 20) * 4 : static_cast<float>(20 - i % 20) * 4;
                 finger.move(s->character->position() + Vec2{dx - 40, 0});
                 peak = std::max(peak, dir().actions().total());
             }
             if (last) {
                 finger.up_at(s->character->position());
                 holding = nullptr;
             }
             wait(4.0);  // the last stacked rises end
             return std::to_string(amount) + " s of steamer moves, up to " + std::to_string(peak) + " actions at once";
         }},
    };
    double worst = 0, worst_memory = 0;
    std::string each;
    for (const ScreenCase& sc : cases) {
        const Growth g = run_case(sc, out, kFramesPerSide, cycles);
        std::string each_cycle;
        for (double r : g.cycle_ratios) {
            if (!each_cycle.empty()) each_cycle += ' ';
            each_cycle += bench::fmt("%.3f", r);
        }
        std::printf("growth %s (then %s): drawn frame fresh %.3f ms, after a short play %.3f ms, after long play "
                    "%.3f ms, ratio %.3f against the reference frames drawn between (cycles: %s; %.3f without them); the game's own part of it %.3f -> %.3f ms, ratio %.3f; "
                    "memory fresh %.1f MB, short %.1f MB, long %.1f MB, ratio %.3f\n",
                    g.name.c_str(), g.what.c_str(), g.fresh_ms, g.short_ms, g.long_ms, g.ratio, each_cycle.c_str(), g.raw_ratio,
                    g.short_own_ms, g.long_own_ms, g.own_ratio, g.fresh_mb, g.short_mb, g.long_mb, g.memory_ratio);
        std::fflush(stdout);
        worst = std::max(worst, g.ratio);
        worst_memory = std::max(worst_memory, g.memory_ratio);
        each += (each.empty() ? "" : ", ") + g.name + " " + bench::fmt("%.2f", g.ratio) + " (" + bench::fmt("%.2f", g.short_ms) +
                " -> " + bench::fmt("%.2f", g.long_ms) + " ms, plain " + bench::fmt("%.2f", g.raw_ratio) + "; own part " +
                bench::fmt("%.2f", g.own_ratio) + ") memory " + bench::fmt("%.2f", g.memory_ratio);
    }
    bench::goal("growth",
                "long play against short: drawn frame " + bench::fmt("%.2f", worst) + " and memory " +
                    bench::fmt("%.2f", worst_memory) + " at worst; " + each + (out.window ? "; in the window (Xvfb, OpenGL)" : "; headless (software)") + ", medians of " +
                    std::to_string(cycles) + " cycles of " + std::to_string(kFramesPerSide) +
                    " frames a side, each side against the reference frames drawn among its frames",
                "<= 1.05", worst <= 1.05 && worst_memory <= 1.05);
    std::error_code ec;
    std::filesystem::remove_all(root, ec);
    std::fflush(stdout);
    _exit(0);
}
