/*
 * Checks what starting the app does to saved settings, global pointers, view and audio, and how it
 * behaves across a trip to the background. The tests share a fixture whose launch() imitates a new
 * run of the program over the same data directory, so a second call sees what the first one saved.
 * Time moves only when a test hands out frames.
 */
#include <gtest/gtest.h>

#include "app/GameApp.h"
#include "engine/action.h"
#include "engine/builtin_host.h"
#include "game_fixture.h"

using engine::Director;

namespace {
class GameAppTest : public GameTest {
protected:
    // A launch of the program on the same writable directory: a fresh store read from disk.
    void launch() {
        engine::Director::get().reset();
        auto audio = std::make_unique<engine::RecordingAudio>();
        // Taken before the move, which leaves the local unique_ptr empty. A later launch()
        // installs another recorder and points audio_ at it.
        audio_ = audio.get();
        Director::get().set_audio(std::move(audio));
        reset_globals();
        // Reopening the same directory is what lets a second launch find the keys of the first.
        engine::SettingsStore::shared()->open(data_dir);
        app.did_finish_launching();
        frames(1);
    }
    GameApp app;
    engine::RecordingAudio* audio_ = nullptr;
};
}  // namespace

TEST_F(GameAppTest, FirstLaunchWritesTheFirstRunKeysAndRunsTheLoadingScreen) {
    launch();
    EXPECT_EQ(screen_name(), "Loading_Screen");
    EXPECT_EQ(temp, engine::SettingsStore::shared());
    EXPECT_EQ(temp_lang, engine::SettingsStore::shared());
    EXPECT_EQ(set_language, engine::SettingsStore::shared());
    EXPECT_EQ(chack_lock, engine::SettingsStore::shared());
    // On disk, not only in memory.
    engine::SettingsStore::shared()->open(data_dir);
    EXPECT_EQ(engine::SettingsStore::shared()->get_int("temp2"), 1);
    EXPECT_EQ(engine::SettingsStore::shared()->get_int("temp"), 1);
    // The view and the music.
    EXPECT_EQ(Director::get().view()->name(), "moonfest_glowup");
    EXPECT_EQ(Director::get().win_size(), (engine::Size{768, 1024}));
    EXPECT_FLOAT_EQ(static_cast<float>(Director::get().animation_interval()), 1.0f / 60);
    EXPECT_TRUE(audio_->music_playing());
    EXPECT_EQ(audio_->music_file(), "Moonfest.mp3");
    EXPECT_FLOAT_EQ(audio_->music_volume(), 0.5f);
    EXPECT_FLOAT_EQ(audio_->effects_volume(), 1.0f);
}

TEST_F(GameAppTest, SecondLaunchWritesNothing) {
    launch();
    const auto settings_file = std::filesystem::path(data_dir) / "settings.ini";
    const auto written = std::filesystem::last_write_time(settings_file);
    const auto size = std::filesystem::file_size(settings_file);
    launch();
    // The first launch set both pointers, so null here shows that the globals were reset and that
    // this start did not set them again.
    EXPECT_EQ(temp, nullptr);
    EXPECT_EQ(temp_lang, nullptr);
    EXPECT_EQ(set_language, engine::SettingsStore::shared());
    EXPECT_EQ(chack_lock, engine::SettingsStore::shared());
    // Time and size are compared together: rewriting equal content keeps the size, and a quick
    // write may fall within the file clock's resolution.
    EXPECT_EQ(std::filesystem::last_write_time(settings_file), written);
    EXPECT_EQ(std::filesystem::file_size(settings_file), size);
    EXPECT_EQ(screen_name(), "Loading_Screen");
}

TEST_F(GameAppTest, BackgroundFreezesTimersAndActionsWhichResumeAndTheMusicIsLeftAlone) {
    launch();
    run_for(4.0);
    Screen* loading = running_screen();
    engine::Node* probe = engine::Node::create();
    loading->add_child(probe);
    probe->run_action(engine::act::move_to(2.0, {200, 0}));
    run_for(1.0);
    // Halfway through the two-second move, so a frozen action can be told from a finished one.
    const float x = probe->position().x;
    const size_t calls_before = audio_->calls().size();
    app.did_enter_background();
    run_for(30.0);  // the front-end keeps handing frames; none runs
    EXPECT_EQ(screen_name(), "Loading_Screen");
    EXPECT_FLOAT_EQ(probe->position().x, x);
    app.will_enter_foreground();
    EXPECT_EQ(audio_->calls().size(), calls_before);  // neither paused nor resumed by the game
    run_for(1.0);
    // One second before the pause and one after complete the two-second move; the 30 seconds
    // between count for nothing.
    EXPECT_FLOAT_EQ(probe->position().x, 200);
    EXPECT_EQ(screen_name(), "Loading_Screen");  // 6 s of play so far
    // Brings the counted play to 4 + 1 + 1 + 4.1 = 10.1 seconds, by when the loading screen has
    // given way.
    run_for(4.1);
    EXPECT_EQ(screen_name(), "HelloWorld");
}
