// A child let loose on the game from launch: a few seeds of the monkey, every screen and activity
// reached, no promise broken (crashes, leaks and invalid accesses are the sanitizer build's part).
// And the monkey's checks themselves: each catches the fault it is there for.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <set>

#include "app/scene_factories.h"
#include "monkey_fixture.h"
#include "platform/runner/monkey_capture.h"
#include "platform/runner/options.h"
#include "reliability_process.h"
#include "screens/makeup/makeup_playarea.h"
#include "screens/spa/spa_screen_playarea.h"

namespace {

struct SeededRun {
    uint32_t seed;
    float host_scale;  // what the host answers for the banner's strip (1.0: no answer)
    uint64_t events;
};

const SeededRun kRuns[] = {{2, 1.0f, 1500}, {3, 1.0f, 1500}, {7, 0.9f, 1000}};

TEST_F(MonkeyTest, SeededChildrenReachEveryScreenAndBreakNoPromise) {
    std::set<std::string> seen;
    for (const SeededRun& run : kRuns) {
        engine::Random::shared().seed(run.seed);  // as `glowup --monkey N --seed S --host-scale F` plays it
        launch(run.host_scale);
        const MonkeyReport r = play(run.events, run.seed);
        EXPECT_TRUE(r.ok()) << describe(r, run.seed);
        EXPECT_EQ(r.events, run.events);
        EXPECT_LE(r.longest_input_off, 2.0 + 1.0 / 120);
        for (const auto& [name, frames] : r.seen) seen.insert(name);
        // Whatever the child brought about, each screen had named the picture beforehand.
        EXPECT_EQ(engine::TextureCache::get().unnamed_uses(), std::vector<std::string>{});
        std::printf("%s", describe(r, run.seed).c_str());
    }
    // The description page and the rate-us popup have no way in that a finger can reach.
    for (const char* screen : {"Loading_Screen", "HelloWorld", "LanguageSelection", "level_screen", "spa_screen_playarea",
                               "Makeup_screen_playarea", "Dressup_playarea", "photo_view_playarea"})
        EXPECT_TRUE(seen.count(screen)) << screen << " never reached";
}

// Faults planted in the game, each of which the monkey must report.
struct Planted {
    const char* name;
    std::function<void()> plant;  // after launch, before the monkey plays
    const char* report;           // what the failure says
    uint64_t events = 300;
};

const Planted kPlanted[] = {
    {"input_left_off", [] { Screen::input_off(); }, "input off for more than 2.0 s"},
    {"a_key_the_game_never_writes", [] { engine::SettingsStore::shared()->set_int("bonus", 1); }, "stored keys: bonus=1"},
    {"a_language_out_of_range", [] { engine::SettingsStore::shared()->set_int("set_language", 12); }, "stored keys: set_language=12"},
    {"two_makeup_categories_open",
     [] {
         engine::Director::get().replace_scene(make_makeup_scene());
         engine::Director::get().step_frames(1);
         auto* m = dynamic_cast<Makeup_screen_playarea*>(running_screen());
         ASSERT_NE(m, nullptr);
         m->lens_open = m->lip_open = 1;
     },
     "two makeup categories open at once"},
    {"the_spa_going_back",
     [] {
         engine::Director::get().replace_scene(make_spa_scene());
         engine::Director::get().step_frames(1);
         auto* s = dynamic_cast<spa_screen_playarea*>(running_screen());
         ASSERT_NE(s, nullptr);
         s->tool_needto_use = 5;
         s->schedule_once("planted", [s](float) { s->tool_needto_use = 2; }, 0.05f);
     },
     "the spa went back from step 5 to 2"},
    {"a_spa_step_done_with_its_next_tool_out_of_view",
     [] {
         engine::Director::get().replace_scene(make_spa_scene());
         engine::Director::get().step_frames(1);
         auto* s = dynamic_cast<spa_screen_playarea*>(running_screen());
         ASSERT_NE(s, nullptr);
         s->tool_needto_use = 3;  // the towel's step done, with its burst and sound, and the panel left on its page
         s->schedule_once("planted", [s](float) {
             s->complition_particle();
             engine::Director::get().audio().play_effect("nice1.mp3", false);
             s->tool_needto_use = 4;
         }, 0.05f);
     },
     "the tool of spa step 4 is out of view 1.0 s after input came back"},
    {"a_spa_tool_left_on_the_face",
     [] {
         engine::Director::get().replace_scene(make_spa_scene());
         engine::Director::get().step_frames(1);
         auto* s = dynamic_cast<spa_screen_playarea*>(running_screen());
         ASSERT_NE(s, nullptr);
         s->shower_use->set_position(s->character->position());  // as a lift never heard leaves it
     },
     "the tool of spa step 2 stays on the face with no finger down"},
    {"a_tool_loop_left_playing",
     [] {
         engine::Director::get().replace_scene(make_spa_scene());
         engine::Director::get().step_frames(1);
         engine::Director::get().audio().play_effect("towel_playing.mp3", true);
     },
     "\"towel_playing.mp3\" plays on with no finger down"},
    {"a_host_scale_that_pins_the_main_menu", [] { scale_view = 1e30f; }, "aimed play did not reach", 700},
};

void PrintTo(const Planted& p, std::ostream* os) { *os << p.name; }

class MonkeyCatches : public MonkeyTest, public ::testing::WithParamInterface<Planted> {};

TEST_P(MonkeyCatches, ThePlantedFault) {
    launch(1.0f);
    engine::Director::get().step_frames(11 * 60);  // past the loading screen
    GetParam().plant();
    if (HasFatalFailure()) return;
    const MonkeyReport r = play(GetParam().events, 9);
    EXPECT_FALSE(r.ok());
    EXPECT_EQ(r.failure.rfind(GetParam().report, 0), 0u) << r.failure;
}

INSTANTIATE_TEST_SUITE_P(Faults, MonkeyCatches, ::testing::ValuesIn(kPlanted), [](const auto& info) { return std::string(info.param.name); });

// The saved picture's check: of the pixels where the popup would show over the look, the picture
// must have most as the look alone draws them.
struct PictureCase {
    const char* name;
    int popup_pixels;     // where the popup shows (a square in the corner)
    int saved_as_popup;   // of them, those the saved picture has as the popup draws them
    bool shows_popup;
};

const PictureCase kPictures[] = {
    {"the_look_alone", 4000, 0, false},
    {"the_whole_popup", 4000, 4000, true},
    {"most_of_the_popup", 4000, 2100, true},
    {"a_few_pixels_moved", 4000, 1900, false},
    {"a_popup_too_small_to_see", 40, 40, false},
    {"no_popup_at_all", 0, 0, false},
};

TEST(MonkeyPictureCheck, TellsThePopupInTheSavedPicture) {
    for (const PictureCase& c : kPictures) {
        std::vector<uint8_t> look(64 * 100 * 4, 200), with_popup = look, saved = look;
        for (int i = 0; i < c.popup_pixels; ++i) {
            for (int ch = 0; ch < 3; ++ch) with_popup[i * 4 + ch] = 60;  // the shade darkens the look
            if (i < c.saved_as_popup)
                for (int ch = 0; ch < 3; ++ch) saved[i * 4 + ch] = 62;
        }
        const PopupPixels seen = compare_with_popup(saved, look, with_popup);
        EXPECT_EQ(seen.popup, static_cast<uint64_t>(c.popup_pixels)) << c.name;
        EXPECT_EQ(seen.like_popup, static_cast<uint64_t>(c.saved_as_popup)) << c.name;
        EXPECT_EQ(seen.shows_popup(), c.shows_popup) << c.name;
    }
}

}  // namespace

// The program's --monkey option: parsed with its seed, refused without a whole number, and run
// from launch by the real program with its report on standard output.
namespace {

TEST(MonkeyOption, ParsesTheEventsAndRefusesWhatIsNoCount) {
    const OptionsParse ok = parse_options({"--monkey", "1000000", "--seed", "7"});
    ASSERT_TRUE(ok.ok()) << ok.error;
    ASSERT_TRUE(ok.options.monkey.has_value());
    EXPECT_EQ(*ok.options.monkey, 1000000u);
    EXPECT_EQ(ok.options.seed.value_or(0), 7u);
    EXPECT_TRUE(ok.options.headless);
    for (const char* bad : {"-5", "many", "", "12x"}) EXPECT_FALSE(parse_options({"--monkey", bad}).ok()) << bad;
    EXPECT_FALSE(parse_options({"--monkey"}).ok());
}

TEST(MonkeyOption, TheProgramPlaysAndReports) {
    char tmpl[] = "/tmp/glowup-monkey-XXXXXX";
    const std::string dir = mkdtemp(tmpl);
    const std::string out = dir + "/out.txt";
    EXPECT_EQ(reliability::run({"--monkey", "200", "--seed", "3", "--data", dir + "/data"}, out), 0);
    const std::string report = reliability::read_text(out);
    EXPECT_NE(report.find("Glowup monkey, seed 3: 200 events"), std::string::npos) << report;
    EXPECT_NE(report.find("no broken promise"), std::string::npos) << report;
    std::filesystem::remove_all(dir);
}

}  // namespace
