// Starting the game as every front end does: the pictures fetched ahead while the loading screen
// plays, and at every scene change after it, are there for each screen when it is built, so that
// none of them decodes on the frame loop; and only what the screens draw is fetched, not the pack.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

#include "app/GameApp.h"
#include "app/screen.h"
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

TEST_F(LaunchTest, PicturesFetchedAheadServeEveryLaterScreenAndNotTheWholePack) {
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

    // What is fetched ahead for the main menu decoded (on the workers, or here where there are
    // none) before the loading screen hands over, as its ten seconds allow in play: the menu's
    // pictures, not the pack's.
    auto settle = [] {
        while (fetch_ahead_some(0.01)) {
        }
        engine::TextureCache::get().wait_until_decoded();
    };
    settle();
    const uint64_t fetched = engine::TextureCache::get().arrivals() - arrived_before;
    EXPECT_GT(fetched, 10u);
    EXPECT_LT(fetched, pictures_in_pack() / 4) << "the loading screen fetched pictures no screen after it draws";

    // Each frame as long as fetching ahead needs (in play, the screens' seconds and the tap's
    // pause before an activity opens give it that time).
    engine::Node* waiter = engine::Node::create();
    waiter->retain();
    engine::Director::get().scheduler().schedule_every_frame(waiter, "fetch settles", [&](float) { settle(); });
    const uint64_t decoded_before = engine::TextureCache::get().load_costs().decoded_on_call;
    RunnerHooks hooks;
    hooks.shot = [](const std::string&) { return true; };
    hooks.background = [this] { app_->did_enter_background(); };
    hooks.foreground = [this] { app_->will_enter_foreground(); };
    ASSERT_EQ(run_tour(data_dir + "/tour", hooks), 0);
    engine::Director::get().scheduler().unschedule_all(waiter);
    waiter->release();
    EXPECT_LE(engine::TextureCache::get().load_costs().decoded_on_call - decoded_before, 1u);
}

// A window's front end starts decoding the loading screen's pictures before it makes its
// renderer: the launch that follows builds the loading screen from them, decoding none itself.
TEST_F(LaunchTest, FirstScreenDecodedAheadServesTheLoadingScreen) {
    engine::set_stderr_logging(false);
    engine::Director::get().reset();
    engine::TextureCache& cache = engine::TextureCache::get();
    cache.clear();
    const uint64_t arrived_before = cache.arrivals();
    decode_first_screen_ahead(GLOWUP_ASSET_DIR);
    while (fetch_ahead_some(0.01)) {
    }
    cache.wait_until_decoded();
    const uint64_t decoded_ahead = cache.arrivals() - arrived_before;
    EXPECT_GT(decoded_ahead, 0u);

    const uint64_t decoded_on_call = cache.load_costs().decoded_on_call;
    auto canvas = engine::SdlCanvas::headless(192, 256);
    Launch launch;
    launch.data_dir = data_dir;
    launch.asset_dir = GLOWUP_ASSET_DIR;
    launch.canvas = canvas.get();
    app_.reset(launch_game(std::move(launch)));
    engine::Director::get().step_frames(1);
    ASSERT_NE(running_screen(), nullptr);
    EXPECT_STREQ(running_screen()->type_name(), "Loading_Screen");
    EXPECT_EQ(cache.load_costs().decoded_on_call, decoded_on_call) << "the loading screen decoded a picture itself";
}
