#include "platform/desktop/game_window.h"

#include <SDL.h>

#include <chrono>
#include <cstdio>

#include "app/design_space.h"
#include "engine/audio.h"
#include "engine/sdl_canvas.h"
#include "engine/texture.h"
#include "platform/desktop/desktop_host.h"

SDL_Window* open_game_window() {
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_AUDIO | SDL_INIT_EVENTS) != 0) {
        std::fprintf(stderr, "glowup: no display (%s); try --headless or --tour DIR\n", SDL_GetError());
        return nullptr;
    }
    SDL_DisplayMode mode{};
    int h = static_cast<int>(kDesignSize.height);
    if (SDL_GetDesktopDisplayMode(0, &mode) == 0 && mode.h > 0 && mode.h - 100 < h) h = mode.h - 100;
    SDL_Window* window = SDL_CreateWindow("Glowup", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, h * 3 / 4, h,
                                          SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    if (!window) {
        std::fprintf(stderr, "glowup: cannot open a window (%s)\n", SDL_GetError());
        return nullptr;
    }
    return window;
}

Launch window_launch(SDL_Window* window, engine::SdlCanvas* canvas, std::string data_dir, std::string asset_dir) {
    Launch launch;
    if (window) launch.audio = engine::make_sdl_audio(asset_dir);
    else launch.audio = std::make_unique<engine::RecordingAudio>();
    launch.data_dir = std::move(data_dir);
    launch.asset_dir = std::move(asset_dir);
    launch.canvas = canvas;
    launch.fetch = window ? PictureFetch::AheadAfterFirstFrame : PictureFetch::OnDemand;
    return launch;
}

Launch desktop_launch(SDL_Window* window, engine::SdlCanvas* canvas, float host_scale, std::string data_dir,
                      std::string asset_dir) {
    Launch launch = window_launch(window, canvas, std::move(data_dir), std::move(asset_dir));
    launch.install_host = [window, host_scale] { install_desktop_host(host_scale, window); };
    return launch;
}

void between_frames(engine::SdlCanvas& canvas, double spent) {
    // In real time, the pictures of the screens that can follow are decoded on worker threads
    // while the current one plays (the loading screen's ten seconds first); started only after
    // the first frame, so that they do not hold up the first frame.
    frame_presented();
    // Pictures the last scene change let go are freed in the time left over, then the decoded
    // ones go to the renderer in what remains.
    let_go_and_upload_ahead(canvas, kFrameWorkSeconds - spent);
}

int upload_cached_pictures_ahead(engine::SdlCanvas& canvas, double seconds) {
    engine::TextureCache& cache = engine::TextureCache::get();
    return canvas.upload_ahead(cache.arrivals(), [&] { return cache.pictures(); }, seconds);
}
