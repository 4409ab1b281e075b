// The game killed at any call it makes of the file system around the language choice, from the
// first launch's start-up to the new menu: every following start reads a valid settings file that
// holds the old choice or the new one, its main menu shows the title of the choice it read, and
// what the killed save left behind is tidied. The kills are counted in calls, not in time, so the
// test says the same on a quiet and on a loaded machine.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <sstream>

#include "app/GameApp.h"
#include "engine/settings_store.h"
#include "game_fixture.h"
#include "recording_file_layer.h"
#include "reliability_process.h"
#include "screens/front/language_selection.h"
#include "screens/front/main_menu.h"

namespace fs = std::filesystem;
using namespace reliability;

namespace {

std::map<std::string, int> parse_settings(const std::string& text) {
    std::map<std::string, int> kv;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        const size_t eq = line.find('=');
        if (eq != std::string::npos) kv[line.substr(0, eq)] = std::atoi(line.c_str() + eq + 1);
    }
    return kv;
}

// One killed launch: its folder, the choice stored before it (0: none, a first launch) and the
// choice it made.
struct Launch {
    std::string folder;
    int old_choice;
    int choice;
    size_t killed_before;  // the call
};

bool killed_or_ended(int status) {
    return (WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) || (WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

class KilledAtAnyCall : public GameTest {
protected:
    // Runs in the death test's child: the launch, from start-up through the loading screen to the
    // main menu, its language popup and the choice, then a moment of the new menu; killed just
    // before call `k` of the file layer, or just after the last one when it makes k calls. A
    // launch that makes fewer than k calls marks its folder as played to the end and exits.
    [[noreturn]] void launch_killed_before(const std::string& folder, int choice, size_t k) {
        std::error_code ec;
        fs::remove_all(data_dir, ec);  // this child's own fixture folder: it never tears down
        engine::set_stderr_logging(false);
        RecordingFileLayer layer;
        layer.kill_before(k);
        engine::Director::get().reset();
        ::reset_globals();
        engine::SettingsStore::shared()->open(folder);
        GameApp app;
        app.did_finish_launching();
        run_for(11.5);
        auto* menu = dynamic_cast<HelloWorld*>(running_screen());
        if (!menu) std::_Exit(3);
        tap_node(menu->multi_button);
        run_for(2.2);
        auto* popup = dynamic_cast<LanguageSelection*>(menu->children().back());
        if (!popup) std::_Exit(4);
        tap_node(popup->language_items[size_t(choice - 1)]);
        run_for(1.5);
        if (layer.count() == k) std::raise(SIGKILL);
        write_text(folder + ".ended", "played to the end");
        std::_Exit(0);
    }

    // A pack without the title pictures: the menu then names in the log the one title it chose.
    std::string make_titleless_pack() {
        const std::string pack = data_dir + "/titleless";
        fs::create_directories(pack);
        for (const auto& e : fs::directory_iterator(GLOWUP_ASSET_DIR)) {
            const std::string name = e.path().filename().string();
            if (name.rfind("Language_title_", 0) == 0) continue;
            fs::create_symlink(fs::absolute(e.path()), fs::path(pack) / name);
        }
        return pack;
    }
};

TEST_F(KilledAtAnyCall, EveryStartReadsTheOldOrTheNewChoiceAndShowsItsTitle) {
#ifdef GLOWUP_UNDER_EMULATOR
    GTEST_SKIP() << "a CPU emulator in user mode cannot start the test program again for each killed launch";
#endif
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The children run this test again up to their kill: they find the folders here.
    if (!std::getenv("GLOWUP_KILLED_LAUNCHES")) setenv("GLOWUP_KILLED_LAUNCHES", data_dir.c_str(), 1);
    const std::string base = std::getenv("GLOWUP_KILLED_LAUNCHES");

    // A first launch (which saves the two first-run keys, then the choice), and a later one on a
    // folder that holds an earlier choice; each killed before every call it makes, in turn.
    std::vector<Launch> launches;
    for (const bool first : {true, false}) {
        for (size_t k = 0;; ++k) {
            ASSERT_LT(k, 200u) << "a launch that never ends its calls";
            Launch l{base + (first ? "/first-" : "/later-") + std::to_string(k), first ? 0 : int(k % 11) + 1,
                     int((k + 5) % 11) + 1, k};
            if (!fs::exists(l.folder)) {
                fs::create_directories(l.folder);
                if (!first) {
                    engine::SettingsStore earlier;
                    earlier.open(l.folder);
                    for (const char* key : {"temp", "temp2"}) earlier.set_int(key, 1);
                    earlier.set_int("set_language", l.old_choice);
                    ASSERT_TRUE(earlier.flush());
                }
            }
            EXPECT_EXIT(launch_killed_before(l.folder, l.choice, k), killed_or_ended, "");
            launches.push_back(l);
            if (fs::exists(l.folder + ".ended")) break;
        }
    }

    const std::string titleless = make_titleless_pack();
    const std::string look = data_dir + "/look.txt", out = data_dir + "/out.txt", log_file = data_dir + "/look.log";
    write_text(look, "wait 11.5\nexpect-screen HelloWorld\nquit\n");
    int kept_old = 0, took_new = 0;
    for (const Launch& l : launches) {
        SCOPED_TRACE("killed before call " + std::to_string(l.killed_before) + " in " + l.folder);
        ASSERT_EQ(run({"--print-settings", "--data", l.folder}, out), 0);
        const std::string printed = read_text(out);
        EXPECT_EQ(printed.find("broken"), std::string::npos) << printed;
        const auto kv = parse_settings(printed);
        const int stored = kv.count("set_language") ? kv.at("set_language") : 0;
        ASSERT_TRUE(stored == l.old_choice || stored == l.choice)
            << "set_language " << stored << ", expected " << l.old_choice << " or " << l.choice;
        (stored == l.choice ? took_new : kept_old)++;
        for (const auto& [k, v] : kv) {
            if (k != "set_language") {
                EXPECT_TRUE((k == "temp" || k == "temp2") && v == 1) << k << "=" << v;
            }
        }

        // The next start shows the title of what it read.
        ASSERT_EQ(run({"--headless", "--script", look, "--data", l.folder, "--assets", titleless, "--language", "fr", "--log",
                       log_file}),
                  0);
        const std::string lines = read_text(log_file);
        if (stored >= 1) {
            EXPECT_NE(lines.find("\nlockopen\n"), std::string::npos);
            char title[80];
            std::snprintf(title, sizeof title, "Cannot load image \"Language_title_%d_lotusveil.png\"", stored);
            EXPECT_NE(lines.find(title), std::string::npos) << "the menu did not show title " << stored;
        } else {
            EXPECT_EQ(lines.find("\nlockopen\n"), std::string::npos);
        }
        // Nothing broken was kept aside, and no half-written file is left.
        for (const auto& e : fs::directory_iterator(l.folder)) {
            const std::string name = e.path().filename().string();
            EXPECT_EQ(name.find(".tmp"), std::string::npos) << name;
            EXPECT_EQ(name.find(".broken"), std::string::npos) << name;
        }
    }
    std::printf("%zu kills, one before every call of a first and of a later launch: %d starts read the old choice, "
                "%d the new one\n",
                launches.size(), kept_old, took_new);
    RecordProperty("kills", int(launches.size()));
    // Kills fell on both sides of the choice.
    EXPECT_GT(kept_old, 0);
    EXPECT_GT(took_new, 0);
}

}  // namespace
