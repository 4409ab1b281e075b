// Starting the game as every front end does: the pictures fetched ahead while the loading screen
// plays are still there for the screens after it, so that none of them decodes on the frame loop.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <thread>

#include "app/GameApp.h"
#include "engine/sdl_canvas.h"
#include "engine/texture.h"
#include "game_fixture.h"
#include "platform/launch.h"
#include "platform/runner/tour.h"

namespace {

size_t pictures_in_pack() {
    size_t n = 0;
    for (const auto& e : std::filesystem::directory_iterator(GLOWUP_ASSET_DIR))
        n += e.path().extension() == ".png";
    return n;
}

}  // namespace

class LaunchTest : public GameTest {
protected:
    void TearDown() override {
        engine::Director::get().reset();
        engine::Director::get().set_canvas(nullptr);
        app_.reset();
        engine::TextureCache::get().clear();
        engine::set_stderr_logging(true);
        GameTest::TearDown();
    }
    std::unique_ptr<GameApp> app_;
};

TEST_F(LaunchTest, PicturesFetchedAheadDuringTheLoadingScreenServeEveryLaterScreen) {
    engine::set_stderr_logging(false);
    engine::Director::get().reset();
    engine::TextureCache::get().clear();
    const uint64_t arrived_before = engine::TextureCache::get().arrivals();
    auto canvas = engine::SdlCanvas::headless(192, 256);
    Launch launch;
    launch.data_dir = data_dir;
    launch.asset_dir = GLOWUP_ASSET_DIR;
    launch.canvas = canvas.get();
    launch.fetch = PictureFetch::AheadAfterFirstFrame;
    app_.reset(launch_game(std::move(launch)));
    frame_presented();  // the first frame is on screen: the rest of the pack is fetched

    // Every picture of the pack decoded (on the workers, or here where there are none) before the
    // loading screen hands over, as the loading screen's ten seconds allow in play.
    const size_t pack = pictures_in_pack();
    const auto give_up = std::chrono::steady_clock::now() + std::chrono::minutes(2);
    while (engine::TextureCache::get().arrivals() - arrived_before < pack && std::chrono::steady_clock::now() < give_up)
        if (!fetch_ahead_some(0.01)) std::this_thread::sleep_for(std::chrono::milliseconds(2));
    ASSERT_GE(engine::TextureCache::get().arrivals() - arrived_before, pack);

    const uint64_t decoded_before = engine::TextureCache::get().load_costs().decoded_on_call;
    RunnerHooks hooks;
    hooks.shot = [](const std::string&) { return true; };
    hooks.background = [this] { app_->did_enter_background(); };
    hooks.foreground = [this] { app_->will_enter_foreground(); };
    ASSERT_EQ(run_tour(data_dir + "/tour", hooks), 0);
    EXPECT_LE(engine::TextureCache::get().load_costs().decoded_on_call - decoded_before, 1u);
}
