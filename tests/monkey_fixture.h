#pragma once
// The game launched as the program launches it, for the monkey to play in-process.
#include <memory>

#include "app/GameApp.h"
#include "engine/sdl_canvas.h"
#include "game_fixture.h"
#include "platform/desktop/desktop_host.h"
#include "platform/desktop/game_window.h"
#include "platform/runner/monkey.h"

class MonkeyTest : public GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        engine::set_stderr_logging(false);
    }
    void TearDown() override {
        engine::Director::get().reset();
        engine::Director::get().set_canvas(nullptr);
        app_.reset();
        uninstall_desktop_host();
        engine::set_stderr_logging(true);
        GameTest::TearDown();
    }

    // As the program starts the game.
    void launch(float host_scale) {
        engine::Director::get().reset();
        reset_globals();
        // Small, but every picture the child brings about goes through it, as on the phone.
        if (!canvas_) canvas_ = engine::SdlCanvas::headless(192, 256);
        app_.reset(launch_game(desktop_launch(nullptr, canvas_.get(), host_scale, data_dir, GLOWUP_ASSET_DIR)));
    }
    RunnerHooks hooks() {
        RunnerHooks h;
        h.background = [this] { app_->did_enter_background(); };
        h.foreground = [this] { app_->will_enter_foreground(); };
        return h;
    }
    MonkeyReport play(uint64_t events, uint32_t seed) {
        const RunnerHooks h = hooks();
        MonkeyReport r = run_monkey(events, seed, h);
        log.clear();  // the lines of a long run are not needed
        return r;
    }

    std::unique_ptr<GameApp> app_;
    std::unique_ptr<engine::SdlCanvas> canvas_;
};
