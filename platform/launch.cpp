/*
 * Hands the parts of a Launch to the settings store, the texture cache and the director, then
 * starts the application object. The fetch choice is kept at file scope, where frame_presented
 * reads it after each frame and acts on it once per launch. The two functions at the end spend a
 * frame's spare time and measure themselves against a budget in seconds.
 */
#include "platform/launch.h"

#include <chrono>
#include <filesystem>

#include "app/GameApp.h"
#include "app/design_space.h"
#include "app/screen_graph.h"
#include "engine/allocator_tuning.h"
#include "engine/audio.h"
#include "engine/director.h"
#include "engine/sdl_canvas.h"
#include "engine/settings_store.h"
#include "engine/texture.h"

namespace {

PictureFetch fetch_policy = PictureFetch::OnDemand;
bool fetch_started = false;

}  // namespace

GameApp* launch_game(Launch launch) {
    engine::tune_allocator_for_pictures();
    std::error_code ec;
    std::filesystem::create_directories(launch.data_dir, ec);
    engine::SettingsStore::shared()->open(launch.data_dir);
    engine::TextureCache::get().set_asset_dir(launch.asset_dir);
    if (launch.install_host) launch.install_host();
    engine::Director& director = engine::Director::get();
    if (launch.audio) director.set_audio(std::move(launch.audio));
    if (launch.canvas) {
        launch.canvas->set_design_size(kDesignSize);
        director.set_canvas(launch.canvas);
    }
    fetch_policy = launch.fetch;
    // Cleared at each launch, so that a second one in the same process starts fetching after its
    // own first frame.
    fetch_started = false;

    GameApp* app = launch.app ? launch.app : glowup_native_entry();
    app->init_surface_attributes();
    app->did_finish_launching();
    return app;
}

void decode_first_screen_ahead(const std::string& asset_dir) {
    engine::TextureCache& cache = engine::TextureCache::get();
    cache.set_asset_dir(asset_dir);
    cache.preload(first_screen_pictures());
}

void frame_presented() {
    if (fetch_started || fetch_policy != PictureFetch::AheadAfterFirstFrame) return;
    start_fetching_ahead();
}

void start_fetching_ahead() {
    fetch_started = true;
    engine::TextureCache::get().decode_ahead_folder();
}

bool fetch_ahead_some(double seconds) {
    using clock = std::chrono::steady_clock;
    const auto since = [](clock::time_point t) { return std::chrono::duration<double>(clock::now() - t).count(); };
    // What one slice costs here: up at once to the dearest seen, down slowly. A slice that would
    // end past `seconds` is left to the next frame.
    static double slice_cost = 0;
    const auto start = clock::now();
    for (bool first = true;; first = false) {
        // With a budget of 4 ms and slices of 1.5 ms, two slices run; a third would end at 4.5 ms,
        // so it waits.
        if (!first && since(start) + slice_cost > seconds) return true;
        const auto began = clock::now();
        if (!engine::TextureCache::get().decode_queued()) return false;
        const double took = since(began);
        // From 1.6 ms, a slice of 3.2 ms lifts the cost to 3.2 at once; another of 1.6 lowers it
        // only to 3.1.
        slice_cost = took > slice_cost ? took : slice_cost + (took - slice_cost) / 16;
    }
}

double let_go_and_upload_ahead(engine::SdlCanvas& canvas, double seconds) {
    using clock = std::chrono::steady_clock;
    const auto start = clock::now();
    const auto spent = [&] { return std::chrono::duration<double>(clock::now() - start).count(); };
    engine::TextureCache& cache = engine::TextureCache::get();
    cache.let_go_some(seconds / 2);
    // The time is read again here, so a slow freeing shrinks the upload's share.
    canvas.upload_ahead(cache.arrivals(), [&] { return cache.pictures(); }, seconds - spent());
    return seconds - spent();
}
