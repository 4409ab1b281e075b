// The headless tour, played in-process: it reaches every screen, writes its pictures, and every
// file the game asks for on the way is in the placeholder pack.
#include <gtest/gtest.h>

#include <SDL_image.h>

#include <filesystem>
#include <fstream>
#include <set>

#include "app/GameApp.h"
#include "engine/png_writer.h"
#include "engine/sdl_canvas.h"
#include "engine/temporary_file.h"
#include "game_fixture.h"
#include "platform/runner/tour.h"

namespace fs = std::filesystem;

class TourTest : public GameTest {
protected:
    // Plays the tour, keeping the names of the screens it took pictures of.
    int play(const std::string& dir) {
        engine::set_stderr_logging(false);
        GameApp app;
        app.did_finish_launching();
        auto canvas = engine::SdlCanvas::headless(768, 1024);
        RunnerHooks hooks;
        hooks.shot = [&](const std::string& file) {
            screens.insert(running_screen()->type_name());
            canvas->clear({0, 0, 0, 255});
            engine::Director::get().draw(*canvas);
            const auto px = canvas->read_pixels();
            return engine::save_png(file, 768, 1024, px.data());
        };
        const int status = run_tour(dir, hooks);
        engine::set_stderr_logging(true);
        return status;
    }
    std::set<std::string> screens;
};

TEST_F(TourTest, VisitsEveryScreenAndFindsEveryFileInThePack) {
    const std::string dir = data_dir + "/tour";
    EXPECT_EQ(play(dir), 0);
    engine::set_stderr_logging(true);

    EXPECT_EQ(screens, (std::set<std::string>{"Loading_Screen", "HelloWorld", "level_screen", "spa_screen_playarea",
                                              "Makeup_screen_playarea", "Dressup_playarea", "photo_view_playarea"}));
    int pictures = 0;
    for (const auto& e : fs::directory_iterator(dir)) pictures += e.path().extension() == ".png";
    EXPECT_GE(pictures, 19);
    SDL_Surface* saved = IMG_Load((dir + "/Image_Save.png").c_str());
    ASSERT_NE(saved, nullptr);
    EXPECT_EQ(saved->w, 768);
    EXPECT_EQ(saved->h, 1024);
    EXPECT_TRUE(saved->format->Amask != 0);
    SDL_FreeSurface(saved);

    // Every image, sound and particle file asked for exists in the pack.
    const fs::path pack = GLOWUP_ASSET_DIR;
    std::set<std::string> missing;
    for (const std::string& f : engine::TextureCache::get().requested())
        if (!fs::exists(pack / f)) missing.insert(f);
    for (const engine::AudioCall& c : audio().calls())
        if (!c.file.empty() && !fs::exists(pack / c.file)) missing.insert(c.file);
    EXPECT_TRUE(missing.empty()) << "first missing: " << *missing.begin();
    EXPECT_EQ(log.count_containing("Cannot load image"), 0);
    EXPECT_EQ(log.count_containing("cannot be opened"), 0);
    EXPECT_GT(engine::TextureCache::get().requested().size(), 200u);
    // Each screen named beforehand every picture it drew: a first run decodes them all ahead.
    EXPECT_EQ(engine::TextureCache::get().unnamed_uses(), std::vector<std::string>{});
}

// On a full disk the capture is not saved: the tour says so and fails, rather than passing an older
// picture under the name off as the one it captured.
TEST_F(TourTest, ACaptureThatCannotBeSavedIsReportedAndNotCopied) {
    const std::string picture = data_dir + "/Image_Save.png";
    { std::ofstream(picture) << "an earlier picture"; }
    fs::create_symlink("/dev/full", engine::temporary_name_for(picture));
    const std::string dir = data_dir + "/tour";
    testing::internal::CaptureStdout();
    const int status = play(dir);
    const std::string said = testing::internal::GetCapturedStdout();
    EXPECT_EQ(status, 1);
    EXPECT_EQ(said.find("captured Image_Save.png"), std::string::npos) << said;
    EXPECT_NE(said.find("could not be saved"), std::string::npos) << said;
    EXPECT_FALSE(fs::exists(dir + "/Image_Save.png"));
    EXPECT_TRUE(fs::exists(dir + "/17_photo_view.png"));
}
