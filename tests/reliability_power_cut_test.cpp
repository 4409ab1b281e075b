// The power goes at any moment of a language choice or of a capture: after a cut following any
// one call the game made of the file system, and whatever the disk kept of what was not yet
// synced, the settings and the picture are each the old file or the new one, whole; and once a
// save is done, a cut leaves the new one.
#include <gtest/gtest.h>

#include <cstdio>

#include "app/scene_factories.h"
#include "engine/image_file.h"
#include "engine/png_writer.h"
#include "engine/texture.h"
#include "language_popup_fixture.h"
#include "power_cut.h"
#include "recording_file_layer.h"
#include "screens/front/language_selection.h"
#include "screens/front/main_menu.h"
#include "screens/photo/photo_view_playarea.h"

namespace {

constexpr const char* kSettings = "settings.ini";
constexpr const char* kPicture = "Image_Save.png";

class PowerCut : public LanguagePopupTest {
protected:
    // What an earlier visit left: the fourth language and a picture.
    void earlier_visit() {
        engine::SettingsStore* store = engine::SettingsStore::shared();
        store->set_int("temp", 1);
        store->set_int("temp2", 1);
        store->set_int("set_language", 4);
        ASSERT_TRUE(store->flush());
        const std::vector<uint8_t> px(16 * 16 * 4, 77);
        ASSERT_TRUE(engine::save_png(data_dir + "/" + kPicture, 16, 16, px.data()));
    }

    // Cuts after every one of `calls` (and before the first), in every way the disk may be found.
    // Each of the two files must be what it was before, or what it is after, whole; after the
    // last call, the file that changed must be the new one. Returns the cut points.
    size_t cut_everywhere(const power_cut::Folder& before, const std::vector<FileCall>& calls, const char* changed) {
        const power_cut::Folder after = power_cut::read_folder(data_dir);
        EXPECT_NE(before.at(changed), after.at(changed)) << changed << " was not saved";
        size_t states = 0;
        for (size_t n = 0; n <= calls.size(); ++n) {
            power_cut::Model disk(data_dir, before);
            disk.play(calls, n);
            const std::string cut = n == 0 ? "before the first call" : std::string("after ") + kind_name(calls[n - 1].kind);
            for (const power_cut::Folder& found : disk.states_after_cut()) {
                ++states;
                for (const char* file : {kSettings, kPicture}) {
                    const auto it = found.find(file);
                    const bool present = it != found.end();
                    const bool old_one = present && it->second == before.at(file);
                    const bool new_one = present && it->second == after.at(file);
                    EXPECT_TRUE(old_one || new_one) << "cut " << n << " (" << cut << "): " << file << " is "
                                                    << (present ? std::to_string(it->second.size()) + " bytes of neither" : "gone");
                    if (n == calls.size() && file == std::string(changed)) {
                        EXPECT_TRUE(new_one) << "after the save was done, a cut lost the new " << file;
                    }
                }
            }
        }
        std::printf("[ figures  ] %zu cut points (%zu calls), %zu states of the disk, each old or new\n", calls.size() + 1,
                    calls.size(), states);
        return calls.size() + 1;
    }
};

TEST_F(PowerCut, AfterAnyCallOfALanguageChoiceOrACaptureEachFileIsTheOldOrTheNewOne) {
    earlier_visit();
    if (HasFatalFailure()) return;

    // The seventh language.
    LanguageSelection* popup = open_language_popup();
    ASSERT_NE(popup, nullptr);
    power_cut::Folder before = power_cut::read_folder(data_dir);
    std::vector<FileCall> calls;
    {
        RecordingFileLayer recording;
        tap_node(popup->language_items[6]);
        run_for(1.5);
        calls = recording.calls();
    }
    ASSERT_EQ(engine::SettingsStore::shared()->get_int("set_language"), 7);
    ASSERT_FALSE(calls.empty());
    const size_t choice_cuts = cut_everywhere(before, calls, kSettings);
    RecordProperty("language_choice_cut_points", int(choice_cuts));

    // A capture on the photo view.
    start(make_photo_scene());
    run_for(1.0);
    auto* photo = dynamic_cast<photo_view_playarea*>(running_screen());
    ASSERT_NE(photo, nullptr);
    before = power_cut::read_folder(data_dir);
    {
        RecordingFileLayer recording;
        tap_node(photo->camera_button);
        run_for(1.0);
        engine::wait_for_png_writes();
        calls = recording.calls();
    }
    ASSERT_FALSE(calls.empty());
    const std::string saved = power_cut::read_folder(data_dir).at(kPicture);
    const engine::TexturePtr picture =
        engine::decode_image(reinterpret_cast<const uint8_t*>(saved.data()), saved.size(), kPicture);
    ASSERT_TRUE(picture && !picture->is_placeholder());
    EXPECT_EQ(picture->width(), 768);
    EXPECT_EQ(picture->height(), 1024);
    const size_t capture_cuts = cut_everywhere(before, calls, kPicture);
    RecordProperty("capture_cut_points", int(capture_cuts));
    EXPECT_EQ(log.count_containing("could not save"), 0);
    EXPECT_EQ(log.count_containing("Cannot write picture"), 0);
}

}  // namespace
