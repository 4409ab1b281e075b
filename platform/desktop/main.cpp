// The desktop program: a window on the game, or the headless runner for scripts and the tour. Built
// with GLOWUP_PHONE it is the phone's front end, the main that SDL's Android activity runs.
#include <SDL.h>

#include <cstdio>
#include <filesystem>
#include <map>

#include "app/GameApp.h"
#include "app/design_space.h"
#include "engine/device_language.h"
#include "engine/director.h"
#include "engine/file_reading.h"
#include "engine/log.h"
#include "engine/png_writer.h"
#include "engine/random.h"
#include "engine/sdl_canvas.h"
#include "engine/settings_store.h"
#include "engine/texture.h"
#include "platform/fixed_step.h"
#include "platform/desktop/game_window.h"
#ifdef GLOWUP_PHONE
#include "platform/android/native_entry.h"
#endif
#include "platform/launch.h"
#include "platform/window_events.h"
#include "platform/runner/monkey.h"
#include "platform/runner/options.h"
#include "platform/runner/runner.h"
#include "platform/runner/script.h"
#include "platform/runner/script_log.h"
#include "platform/runner/tour.h"

#ifndef GLOWUP_ASSET_DIR
#define GLOWUP_ASSET_DIR "assets"
#endif
#ifndef GLOWUP_JAVA_HOST_CLASSES
#define GLOWUP_JAVA_HOST_CLASSES ""
#endif

using engine::Director;

namespace {

bool save_frame(engine::SdlCanvas& canvas, const std::string& file) {
    canvas.clear({0, 0, 0, 255});
    Director::get().draw(canvas);
    const std::vector<uint8_t> px = canvas.read_pixels();
    return engine::save_png(file, canvas.pixel_width(), canvas.pixel_height(), px.data());
}

// The start-up benchmark waits for this line.
void tell_first_frame() {
    std::fputs("first frame\n", stdout);
    std::fflush(stdout);
}

int run_headless(const Options& o, GameApp* app, engine::SdlCanvas* canvas, ScriptLog* log) {
    if (o.exit_after_first_frame) {
        Director::get().step(Director::get().animation_interval());
        canvas->clear({0, 0, 0, 255});
        Director::get().draw(*canvas);
        tell_first_frame();
        return 0;
    }
    RunnerHooks hooks;
    hooks.shot = [&](const std::string& file) { return save_frame(*canvas, file); };
    hooks.background = [app] { app->did_enter_background(); };
    hooks.foreground = [app] { app->will_enter_foreground(); };

    if (!o.tour.empty()) {
        engine::set_stderr_logging(false);  // the tour's own lines say where the pictures are
        return run_tour(o.tour, hooks);
    }
    if (o.monkey) {
        const uint32_t seed = o.seed.value_or(1);
        const MonkeyReport r = run_monkey(*o.monkey, seed, hooks);
        std::fputs(describe(r, seed).c_str(), stdout);
        return r.ok() ? 0 : 1;
    }

    if (o.script.empty()) {  // nothing to play: a minute of the game
        Director::get().run_for(60);
        return 0;
    }
    const ScriptParse parsed = read_script(o.script);
    auto report = [&](const std::string& message) {
        const std::string line = script_error_line(o.script, message);
        std::fwrite(line.data(), 1, line.size(), stderr);
    };
    if (!parsed.ok()) {
        report(parsed.error);
        return 2;
    }
    const RunResult r = run_script(parsed.commands, *log, hooks);
    if (r.status != 0) report(r.message);
    return r.status;
}

int run_window(const Options& o, GameApp* app, SDL_Window* window, engine::SdlCanvas* canvas) {
    Director& d = Director::get();
    const Uint64 freq = SDL_GetPerformanceFrequency();
    Uint64 last = SDL_GetPerformanceCounter();
    FixedStep clock(d.animation_interval());
    // The view maps the window's points (origin top left) onto the design area.
    WindowEvents events(window, app, canvas);
    const Uint64 began = last;
    const uint64_t presents_before = canvas->presents();
    uint64_t stepped = 0;
    while (!events.quit()) {
        events.poll();
        const bool minimized = events.in_background();
        const Uint64 now = SDL_GetPerformanceCounter();
        const int frames = clock.advance(static_cast<double>(now - last) / static_cast<double>(freq));
        d.step_frames(frames);
        stepped += static_cast<uint64_t>(frames);
        last = now;
        const double played = static_cast<double>(now - began) / static_cast<double>(freq);
        if (o.count_presents && played >= *o.count_presents) {
            std::printf("presents %llu steps %llu seconds %.3f\n",
                        static_cast<unsigned long long>(canvas->presents() - presents_before),
                        static_cast<unsigned long long>(stepped), played);
            std::fflush(stdout);
            return 0;
        }
        // A turn that stepped no frame would present the same picture again: only a frame the game
        // stepped, or one the window asks for, is drawn.
        const bool changed = events.take_redraw() || frames > 0;
        if (!minimized && changed) {
            canvas->clear({0, 0, 0, 255});
            d.draw(*canvas);
            canvas->present();  // waits for the display's refresh where vsync is available
            if (o.exit_after_first_frame) {
                tell_first_frame();
                return 0;
            }
            between_frames(*canvas, static_cast<double>(SDL_GetPerformanceCounter() - now) / static_cast<double>(freq));
        }
        const double spent = static_cast<double>(SDL_GetPerformanceCounter() - now) / static_cast<double>(freq);
        const double wait = clock.until_next() - spent;
        if (wait > 0.002) SDL_Delay(static_cast<Uint32>(wait * 1000));
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    const OptionsParse parsed = parse_options(args);
    if (!parsed.ok()) {
        std::fprintf(stderr, "glowup: %s\n%s", parsed.error.c_str(), usage_text());
        return 2;
    }
    const Options& o = parsed.options;
    if (o.help) {
        std::fputs(usage_text(), stdout);
        return 0;
    }

    // The lines since start that the script's expect-log may still ask for (none without a script).
    const std::unique_ptr<ScriptLog> log = script_log_for(o);
    if (o.monkey) engine::set_stderr_logging(false);  // its report goes to stdout; --log keeps the lines
    if (!o.log_file.empty() && !engine::set_log_file(o.log_file)) {
        std::fprintf(stderr, "glowup: cannot write the log file %s\n", o.log_file.c_str());
        return 2;
    }
    if (!o.language.empty()) engine::set_device_language_override(o.language);
    if (o.seed) engine::Random::shared().seed(*o.seed);

    const std::string data = o.data.empty() ? default_data_dir() : o.data;
    // Printing only reads: the data folder is left exactly as it was, a broken file included.
    if (o.print_settings) {
        std::map<std::string, int> stored;
        std::string why;
        if (!engine::SettingsStore::read_stored(data, stored, why))
            std::fprintf(stderr, "glowup: %s/%s is broken (%s); the game would start with every key at 0\n", data.c_str(),
                         engine::SettingsStore::kFileName, why.c_str());
        for (const auto& [k, v] : stored) std::printf("%s=%d\n", k.c_str(), v);
        return 0;
    }
#ifdef GLOWUP_PHONE
    // The assets are inside the app's package: SDL's file streams read them from there.
    engine::set_package_opener([](const std::string& name) { return SDL_RWFromFile(name.c_str(), "rb"); });
    const std::string assets = o.assets.empty() ? engine::kPackagedRoot : o.assets;
#else
    const std::string assets = o.assets.empty() ? GLOWUP_ASSET_DIR : o.assets;
#endif

    SDL_Window* window = nullptr;
    std::unique_ptr<engine::SdlCanvas> canvas;
    if (o.headless) {
        SDL_SetHint(SDL_HINT_VIDEODRIVER, "dummy");
        if (SDL_Init(0) != 0) std::fprintf(stderr, "glowup: %s\n", SDL_GetError());
        // Captures draw here too: one copy of every picture.
        canvas = engine::SdlCanvas::headless(static_cast<int>(kDesignSize.width), static_cast<int>(kDesignSize.height));
        if (!canvas) {
            std::fprintf(stderr, "glowup: no software renderer\n");
            return 2;
        }
    } else {
        if (!(window = open_game_window())) return 2;
        // The renderer takes the longest of the start: the loading screen's pictures decode meanwhile.
        decode_first_screen_ahead(assets);
        if (!(canvas = engine::SdlCanvas::for_window(window, true))) return 2;
    }
#ifdef GLOWUP_PHONE
    GameApp* app = launch_game(phone_launch(window, canvas.get(), data, assets));
#else
    GameApp* app = launch_game(desktop_launch(window, canvas.get(), o.host_scale, data, assets));
#endif

    const int status = o.headless ? run_headless(o, app, canvas.get(), log.get()) : run_window(o, app, window, canvas.get());
    Director::get().reset();
    canvas.reset();
    engine::TextureCache::get().clear();
    if (window) SDL_DestroyWindow(window);
    SDL_Quit();
    return status;
}
