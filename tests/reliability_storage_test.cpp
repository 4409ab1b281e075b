// A writable directory that refuses the game's files (a temporary name taken by a directory, a
// link to a full disk, or a pipe that nothing will ever read): the first launch's saves, saving
// the language and capturing the photo each fail at once with one log line, the files already
// there stay as they were, and the game goes on.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <sys/stat.h>

#include "app/GameApp.h"
#include "app/scene_factories.h"
#include "engine/png_writer.h"
#include "engine/temporary_file.h"
#include "language_popup_fixture.h"
#include "reliability_process.h"
#include "screens/front/language_selection.h"
#include "screens/front/main_menu.h"
#include "screens/levels/level_screen.h"
#include "screens/photo/photo_view_playarea.h"

namespace fs = std::filesystem;
using reliability::read_text;
using reliability::write_text;

namespace {

engine::Vec2 seen_at(const engine::Node* n) {
    const engine::Rect b = n->bounding_box();
    const engine::Vec2 mid{b.min_x() + b.size.width / 2, b.min_y() + b.size.height / 2};
    return n->parent() ? n->parent()->to_world_space(mid) : mid;
}

struct Refusal {
    const char* name;
    std::function<void(const fs::path& temp_file)> make;  // makes the temporary name unusable
};

const Refusal kRefusals[] = {
    {"temporary_name_taken_by_a_directory", [](const fs::path& t) { fs::create_directories(t / "occupied"); }},
    {"disk_full", [](const fs::path& t) { fs::create_symlink("/dev/full", t); }},
    {"a_pipe_at_each_temporary_name", [](const fs::path& t) { ASSERT_EQ(mkfifo(t.c_str(), 0644), 0); }},
};

void PrintTo(const Refusal& r, std::ostream* os) { *os << r.name; }

class RefusingStorage : public LanguagePopupTest, public ::testing::WithParamInterface<Refusal> {
protected:
    void tap_node(const engine::Node* n) {
        const engine::Vec2 p = seen_at(n);
        tap(p.x, p.y);
    }
    std::string settings_file() const { return data_dir + "/" + engine::SettingsStore::kFileName; }
    std::string picture_file() const { return data_dir + "/Image_Save.png"; }
};

TEST_P(RefusingStorage, LanguageAndPhotoFailWithOneLineEachAndTheOldFilesStay) {
    // What an earlier visit left: the fourth language and a picture.
    engine::SettingsStore* store = engine::SettingsStore::shared();
    store->set_int("temp", 1);
    store->set_int("temp2", 1);
    store->set_int("set_language", 4);
    ASSERT_TRUE(store->flush());
    write_text(picture_file(), "an earlier picture");
    const std::string old_settings = read_text(settings_file());
    GetParam().make(engine::temporary_name_for(settings_file()));
    GetParam().make(engine::temporary_name_for(picture_file()));
    engine::set_stderr_logging(false);

    // The seventh language: the save fails, the menu comes back in that language all the same.
    LanguageSelection* popup = open_language_popup();
    ASSERT_NE(popup, nullptr);
    tap_node(popup->language_items[6]);
    run_for(1.5);
    EXPECT_EQ(log.count_containing("settings: could not save"), 1);
    EXPECT_EQ(read_text(settings_file()), old_settings);
    EXPECT_EQ(store->get_int("set_language"), 7);  // this visit goes on in the new language
    auto* menu = dynamic_cast<HelloWorld*>(running_screen());
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(menu->title_file, "Language_title_7_lotusveil.png");

    // The game goes on: play, then the photo view's camera.
    tap_node(menu->play_button);
    run_for(0.5);
    ASSERT_EQ(screen_name(), "level_screen");
    start(make_photo_scene());
    run_for(1.0);
    auto* photo = dynamic_cast<photo_view_playarea*>(running_screen());
    ASSERT_NE(photo, nullptr);
    tap_node(photo->camera_button);
    run_for(1.0);
    engine::wait_for_png_writes();
    EXPECT_EQ(log.count_containing("Cannot write picture"), 1);
    EXPECT_EQ(read_text(picture_file()), "an earlier picture");
    ASSERT_NE(photo->level_item, nullptr);
    tap_node(photo->level_item);  // waits for the failed picture, then leaves
    run_for(0.5);
    EXPECT_EQ(screen_name(), "level_screen");
    EXPECT_EQ(log.count_containing("settings: could not save"), 1);
    engine::set_stderr_logging(true);
}

// Before the first frame: the two first-run saves fail, and the loading screen comes all the same.
TEST_P(RefusingStorage, FirstLaunchSavesFailWithOneLineEachAndTheLoadingScreenComes) {
    GetParam().make(engine::temporary_name_for(settings_file()));
    engine::set_stderr_logging(false);
    GameApp app;
    EXPECT_TRUE(app.did_finish_launching());
    frames(1);
    EXPECT_EQ(screen_name(), "Loading_Screen");
    EXPECT_EQ(log.count_containing("settings: could not save"), 2);
    EXPECT_FALSE(fs::exists(settings_file()));
    EXPECT_EQ(engine::SettingsStore::shared()->get_int("temp2"), 1);  // this launch goes on
    engine::set_stderr_logging(true);
}

INSTANTIATE_TEST_SUITE_P(Ways, RefusingStorage, ::testing::ValuesIn(kRefusals), [](const auto& info) { return std::string(info.param.name); });

}  // namespace
