// The program killed at any moment around the language choice: every following start reads a
// valid settings file that holds the old choice or the new one, and its main menu shows the title
// of the choice it read.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <random>
#include <thread>

#include "engine/settings_store.h"
#include "app/scene_factories.h"
#include "game_fixture.h"
#include "reliability_process.h"
#include "screens/front/language_selection.h"
#include "screens/front/main_menu.h"

namespace fs = std::filesystem;
using namespace reliability;

namespace {

// How many kills; GLOWUP_KILLS asks for more.
int kill_count() {
    const char* v = std::getenv("GLOWUP_KILLS");
    const int n = v ? std::atoi(v) : 0;
    return n > 0 ? n : 30;
}

engine::Vec2 seen_at(const engine::Node* n) {
    const engine::Rect b = n->bounding_box();
    const engine::Vec2 mid{b.min_x() + b.size.width / 2, b.min_y() + b.size.height / 2};
    return n->parent() ? n->parent()->to_world_space(mid) : mid;
}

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

class KilledAtAnyMoment : public GameTest {
protected:
    // Where the language button and the popup's buttons are, read from the screens themselves.
    void find_buttons() {
        engine::set_stderr_logging(false);
        start(make_main_menu_scene());
        run_for(1.5);
        auto* menu = dynamic_cast<HelloWorld*>(running_screen());
        ASSERT_NE(menu, nullptr);
        language_button_ = seen_at(menu->multi_button);
        tap(language_button_.x, language_button_.y);
        run_for(2.2);
        auto* popup = dynamic_cast<LanguageSelection*>(menu->children().back());
        ASSERT_NE(popup, nullptr);
        for (int i = 0; i < LanguageSelection::kLanguageCount; ++i) choices_[i] = seen_at(popup->language_items[i]);
        engine::set_stderr_logging(true);
    }

    // From launch: the loading screen, the main menu, the language popup and choice `number`, then
    // `after` seconds more of the new menu.
    std::string choice_script(int number, double after) const {
        char buf[256];
        const engine::Vec2 c = choices_[number - 1];
        std::snprintf(buf, sizeof buf, "wait 11.5\ntap %.2f %.2f\nwait 2.2\ntap %.2f %.2f\nwait %.2f\nquit\n", language_button_.x,
                      language_button_.y, c.x, c.y, after);
        return buf;
    }

    // A pack without the title pictures: the menu then names in the log the one title it chose.
    void make_titleless_pack() {
        titleless_ = data_dir + "/titleless";
        fs::create_directories(titleless_);
        for (const auto& e : fs::directory_iterator(GLOWUP_ASSET_DIR)) {
            const std::string name = e.path().filename().string();
            if (name.rfind("Language_title_", 0) == 0) continue;
            fs::create_symlink(fs::absolute(e.path()), fs::path(titleless_) / name);
        }
    }

    engine::Vec2 language_button_;
    engine::Vec2 choices_[LanguageSelection::kLanguageCount];
    std::string titleless_;
};

TEST_F(KilledAtAnyMoment, EveryStartReadsTheOldOrTheNewChoiceAndShowsItsTitle) {
    find_buttons();
    if (HasFatalFailure()) return;
    make_titleless_pack();
    const std::string game = data_dir + "/game";
    fs::create_directories(game);
    const std::string script = data_dir + "/choose.txt", look = data_dir + "/look.txt", out = data_dir + "/out.txt";
    write_text(look, "wait 11.5\nexpect-screen HelloWorld\nquit\n");

    // How long a start takes to reach the choice, on this machine and build, now: the middle of
    // three starts (the first pays for a cold disk cache, and other work may share the machine).
    write_text(script, choice_script(5, 0.1));
    std::vector<double> starts;
    for (int i = 0; i < 3; ++i) {
        const auto t0 = std::chrono::steady_clock::now();
        ASSERT_EQ(run({"--headless", "--script", script, "--data", data_dir + "/calibration" + std::to_string(i)}), 0);
        starts.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
    }
    std::sort(starts.begin(), starts.end());
    const double to_choice = starts[1];

    std::mt19937 rng(20240611);
    int old_choice = 0, kept_old = 0, took_new = 0, finished = 0;
    const int kills = kill_count();
    for (int i = 0; i < kills; ++i) {
        const int choice = i % LanguageSelection::kLanguageCount + 1;  // never the one stored before
        write_text(script, choice_script(choice, 3600));  // still running when the kill comes
        const double at = std::uniform_real_distribution<double>(0.3, 1.7)(rng) * to_choice;
        const pid_t pid = launch({"--headless", "--script", script, "--data", game});
        ASSERT_GT(pid, 0);
        std::this_thread::sleep_for(std::chrono::duration<double>(at));
        kill(pid, SIGKILL);
        if (wait_for(pid) != 128 + SIGKILL) ++finished;

        ASSERT_EQ(run({"--print-settings", "--data", game}, out), 0);
        const std::string printed = read_text(out);
        EXPECT_EQ(printed.find("broken"), std::string::npos) << "kill " << i << ": " << printed;
        {
            engine::SettingsStore kept;
            kept.open(game);
            EXPECT_TRUE(kept.kept_broken_files().empty()) << "kill " << i;
        }
        const auto kv = parse_settings(printed);
        const int stored = kv.count("set_language") ? kv.at("set_language") : 0;
        ASSERT_TRUE(stored == old_choice || stored == choice)
            << "kill " << i << " after " << at << " s: set_language " << stored << ", expected " << old_choice << " or " << choice;
        (stored == choice ? took_new : kept_old)++;
        for (const auto& [k, v] : kv) {
            if (k != "set_language") {
                EXPECT_TRUE((k == "temp" || k == "temp2") && v == 1) << "kill " << i << ": " << k << "=" << v;
            }
        }

        // The next start shows the title of what it read.
        const std::string log_file = data_dir + "/look.log";
        ASSERT_EQ(run({"--headless", "--script", look, "--data", game, "--assets", titleless_, "--language", "fr", "--log", log_file}), 0);
        const std::string lines = read_text(log_file);
        if (stored >= 1) {
            EXPECT_NE(lines.find("\nlockopen\n"), std::string::npos) << "kill " << i;
            char title[80];
            std::snprintf(title, sizeof title, "Cannot load image \"Language_title_%d_lotusveil.png\"", stored);
            EXPECT_NE(lines.find(title), std::string::npos) << "kill " << i << ": the menu did not show title " << stored;
        } else {
            EXPECT_EQ(lines.find("\nlockopen\n"), std::string::npos) << "kill " << i;
        }
        old_choice = stored;
    }
    std::printf("%d kills: %d starts read the old choice, %d the new one; %d runs ended before the kill\n", kills, kept_old,
                took_new, finished);
    RecordProperty("kills", kills);
    // Kills fell on both sides of the choice.
    EXPECT_GT(kept_old, 0);
    EXPECT_GT(took_new, 0);
}

}  // namespace
