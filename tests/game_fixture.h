#pragma once
// A headless game for behaviour tests: the placeholder art, a fresh writable directory, recorded
// audio and log, the deterministic clock, and touches and keys injected by hand.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "app/design_space.h"
#include "app/globals.h"
#include "app/screen.h"
#include "engine/audio.h"
#include "engine/director.h"
#include "engine/log.h"
#include "engine/random.h"
#include "engine/settings_store.h"
#include "engine/texture.h"
#include "platform/runner/finger.h"

class GameTest : public ::testing::Test {
protected:
    void SetUp() override {
        using namespace engine;
        Director::get().reset();
        Director::get().set_view(std::make_unique<View>("test"));
        Director::get().view()->set_design_resolution(kDesignSize, ResolutionPolicy::StretchToFill);
        auto audio = std::make_unique<RecordingAudio>();
        audio_ = audio.get();
        Director::get().set_audio(std::move(audio));
        char tmpl[] = "/tmp/glowup-test-XXXXXX";
        data_dir = mkdtemp(tmpl);
        SettingsStore::shared()->open(data_dir);
        TextureCache::get().set_asset_dir(GLOWUP_ASSET_DIR);
        Random::shared().seed(1234);
        ::reset_globals();
    }
    void TearDown() override {
        engine::Director::get().reset();
        ::reset_globals();  // later tests in the same process start from the launch values
        std::error_code ec;
        std::filesystem::remove_all(data_dir, ec);
    }

    // Puts a scene on the stage (the first scene, or a replacement) and runs one frame.
    void start(engine::Scene* scene) {
        auto& d = engine::Director::get();
        if (d.running_scene()) d.replace_scene(scene);
        else d.run_with_scene(scene);
        frames(1);
    }
    // Puts a new screen of class T on the stage and runs one frame; fails the test when none comes.
    template <class T>
    T* open() {
        start(make_scene_with<T>());
        auto* s = dynamic_cast<T*>(running_screen());
        EXPECT_NE(s, nullptr) << "the screen on stage is " << screen_name();
        return s;
    }
    void frames(int n) { engine::Director::get().step_frames(n); }
    void run_for(double seconds) { engine::Director::get().run_for(seconds); }
    engine::EventDispatcher& input() { return engine::Director::get().dispatcher(); }

    // Touches and keys, by the drivers' own finger.
    void tap(float x, float y, int id = 1) { Finger(id).tap({x, y}); }
    // Tapped where the player sees it: the middle of its box on the screen.
    void tap_node(const engine::Node* n) { Finger().tap_node(n); }
    // Down at the first point, a move every frame along the line for `seconds`, up at the second.
    void drag(engine::Vec2 from, engine::Vec2 to, double seconds, int id = 1) {
        Finger(id).drag(from, to, std::max(1, Finger::frames_for(seconds)));
    }
    void back() { Finger().back(); }
    // The class name of the screen on stage.
    std::string screen_name() {
        Screen* s = running_screen();
        return s ? s->type_name() : "";
    }
    engine::RecordingAudio& audio() { return *audio_; }

    engine::LogCapture log;
    std::string data_dir;

private:
    engine::RecordingAudio* audio_ = nullptr;
};
