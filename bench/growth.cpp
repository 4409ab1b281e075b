// Growth: does a screen get slower or bigger the longer a child plays on it? A screen after long
// play against the same screen after a short play that already shows everything there is to show
// (so that what the picture holds is the same on both sides), the fresh screen shown beside:
//   makeup and dress-up: 30 items put on (three categories, both pages), then on to 500;
//   the photo view: 10 background changes, then on to 500; the spa: 6 s of steamer moves, then on
//   to a minute (the treatment put straight at its steamer step).
// A frame as the player gets it: the update, the drawing (rasterizing included) and the present,
// in the game's window as the program opens it when there is a DISPLAY (scripts/bench.sh starts
// an Xvfb), else on the headless software canvas; and the process's resident memory. Idle frames
// are measured, after the last celebration has died down; the median round of each side counts.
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
#include "engine/allocator_tuning.h"
#include "engine/audio.h"
#include "engine/canvas.h"
#include "engine/director.h"
#include "engine/layer.h"
#include "engine/log.h"
#include "engine/sdl_canvas.h"
#include "engine/settings_store.h"
#include "engine/texture.h"
#include "platform/desktop_host.h"
#include "platform/game_window.h"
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
    void draw() {
        const double began = bench::now_s();
        canvas->clear({0, 0, 0, 255});
        dir().draw(*canvas);
        canvas->present();
        if (window) {
            between_frames(*canvas, bench::now_s() - began);
            SDL_Event e;
            while (SDL_PollEvent(&e)) {
            }
        }
    }
};

struct Cost {
    std::vector<double> drawn;  // ms per frame (update, drawing, present), one entry per round
    size_t rss = 0;             // the process's resident size after the rounds
};

// Rounds of idle frames, each stepped, drawn and presented as the window's loop does.
void measure(Cost& c, Output& out, int rounds) {
    constexpr int kFrames = 30;
    for (int r = 0; r < rounds; ++r) {
        const double t0 = bench::now_s();
        for (int i = 0; i < kFrames; ++i) {
            dir().step(1.0 / 60);
            out.draw();
        }
        c.drawn.push_back((bench::now_s() - t0) / kFrames * 1e3);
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
    double fresh_mb, short_mb, long_mb, memory_ratio;
};

// The screen fresh, after a short play that puts everything on show (every category worn, every
// background seen), and after long play on: what grows with time is the long against the short.
Growth run_case(const ScreenCase& sc, Output& out, int rounds) {
    Cost fresh, short_play, long_play;
    dir().replace_scene(sc.make());
    frames(2);
    wait(3.0);  // the screen's own start-up (view scale, first animations)
    measure(fresh, out, rounds);
    sc.play(sc.short_play, false);
    wait(3.0);  // the last celebration dies down
    measure(short_play, out, rounds);
    const std::string what = sc.play(sc.long_play - sc.short_play, true);
    wait(3.0);
    measure(long_play, out, rounds);
    const double s = bench::median(short_play.drawn), l = bench::median(long_play.drawn);
    return {sc.name,
            what,
            bench::median(fresh.drawn),
            s,
            l,
            s > 0 ? l / s : 0,
            fresh.rss / 1048576.0,
            short_play.rss / 1048576.0,
            long_play.rss / 1048576.0,
            short_play.rss ? double(long_play.rss) / double(short_play.rss) : 0};
}

}  // namespace

int main() {
    engine::tune_allocator_for_pictures();  // as the program's main() does
    set_stderr_logging(false);
    const std::string root = "/tmp/glowup_bench_growth_" + std::to_string(getpid());
    std::filesystem::create_directories(root);
    SettingsStore::shared()->open(root);
    TextureCache::get().set_asset_dir(GLOWUP_ASSET_DIR);
    Output out;
    const char* display = std::getenv("DISPLAY");
    if (display && *display) {
        SDL_Window* w = open_game_window(1.0f);
        if (w) out.canvas = SdlCanvas::for_window(w, false);  // a frame's time is its work
        out.window = out.canvas != nullptr;
    }
    if (!out.canvas) {
        SDL_SetHint(SDL_HINT_VIDEODRIVER, "dummy");
        SDL_Init(0);
        install_desktop_host(1.0f, nullptr);
        dir().set_audio(std::make_unique<RecordingAudio>());
        out.canvas = SdlCanvas::headless(768, 1024);
    }
    dir().set_canvas(out.canvas.get());
    dir().run_with_scene(Scene::create());
    out.draw();
    if (out.window) decode_ahead_after_first_frame();
    const int rounds = bench::reps(15);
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
        const Growth g = run_case(sc, out, rounds);
        std::printf("growth %s (then %s): drawn frame fresh %.3f ms, after a short play %.3f ms, after long play "
                    "%.3f ms, ratio %.3f; memory fresh %.1f MB, short %.1f MB, long %.1f MB, ratio %.3f\n",
                    g.name.c_str(), g.what.c_str(), g.fresh_ms, g.short_ms, g.long_ms, g.ratio, g.fresh_mb, g.short_mb,
                    g.long_mb, g.memory_ratio);
        std::fflush(stdout);
        worst = std::max(worst, g.ratio);
        worst_memory = std::max(worst_memory, g.memory_ratio);
        each += (each.empty() ? "" : ", ") + g.name + " " + bench::fmt("%.2f", g.ratio) + " (" + bench::fmt("%.2f", g.short_ms) +
                " -> " + bench::fmt("%.2f", g.long_ms) + " ms) memory " + bench::fmt("%.2f", g.memory_ratio);
    }
    bench::goal("growth",
                "long play against short: drawn frame " + bench::fmt("%.2f", worst) + " and memory " +
                    bench::fmt("%.2f", worst_memory) + " at worst; " + each + (out.window ? "; in the window (Xvfb, OpenGL)" : "; headless (software)"),
                "<= 1.05", worst <= 1.05 && worst_memory <= 1.05);
    std::error_code ec;
    std::filesystem::remove_all(root, ec);
    std::fflush(stdout);
    _exit(0);
}
