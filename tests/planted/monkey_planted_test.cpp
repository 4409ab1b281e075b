// A fault planted in the game (one mend taken out of a copy of its source, see CMakeLists.txt):
// the monkey, started on the activity where the fault lies, must catch it within a few seeds, and
// report it as the promise that the fault breaks.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "app/scene_factories.h"
#include "monkey_fixture.h"

namespace {

struct Planted {
    const char* name;                  // as the build names the faulty game
    engine::Scene* (*start)();         // the activity where the monkey starts (null: from launch)
    std::vector<std::string> reports;  // how the monkey may tell it: a broken promise starting so
    float host_scale = 1.0f;           // what the host answers to the scale query
};

// How the monkey tells a spa step left open once its work is done.
std::vector<std::string> steps_left_open(const char* what) {
    std::vector<std::string> out;
    for (int step = 1; step <= 17; ++step) out.push_back("spa step " + std::to_string(step) + ": its work is done and " + what);
    return out;
}
std::vector<std::string> joined(std::vector<std::string> a, const std::vector<std::string>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

const Planted kPlanted[] = {
    {"towel_done_at_touch_end", make_spa_scene,
     joined({"the tool of spa step 4 is out of view", "the tool of spa step 7 is out of view", "the tool of spa step 11 is out of view",
             "the hand cannot reach the tool of step", "spa step 3 moved on without", "spa step 6 moved on without",
             "spa step 10 moved on without", "spa step 17 moved on without"},
            steps_left_open("its tool is still in hand"))},
    {"lost_touch_end_heard", make_spa_scene,
     joined({"the tool of spa step", "\"shower.mp3\" plays on", "\"towel_playing.mp3\" plays on", "\"steam_playing.mp3\" plays on",
             "\"Cream_playing.mp3\" plays on"},
            steps_left_open("the step is still open"))},
    {"work_done_after_the_lift", make_spa_scene, joined(steps_left_open("the step is still open"), steps_left_open("no "))},
    {"treatment_end_fan_open", make_spa_scene, {"the settings fan is not open at the end of the spa's treatment"}},
    {"steamer_not_done_while_moving", make_spa_scene, {"step 16 did not finish", "step 9 did not finish"}},
    {"capture_during_popup_animation", make_photo_scene, {"the saved picture shows the popup"}},
    {"absurd_host_scale_taken_in", nullptr, {"aimed play did not reach"}, 1e30f},
    {"capture_at_the_tap", make_photo_scene, {"a capture the watch did not see coming"}},
    {"host_scale_floor", nullptr, {"aimed play did not reach", "stuck on"}, 1e-9f},
};

const Planted* planted() {
    for (const Planted& p : kPlanted)
        if (std::strcmp(p.name, GLOWUP_PLANTED_FAULT) == 0) return &p;
    return nullptr;
}

class MonkeyPlanted : public MonkeyTest {};

TEST_F(MonkeyPlanted, TheMonkeyCatchesTheFault) {
    const Planted* p = planted();
    ASSERT_NE(p, nullptr) << "no row for the planted fault " << GLOWUP_PLANTED_FAULT;
    MonkeyReport caught;
    uint32_t seed = 1;
    for (; seed <= 6 && caught.ok(); ++seed) {
        engine::Random::shared().seed(seed);
        launch(p->host_scale);
        if (p->start) {
            engine::Director::get().step_frames(11 * 60);  // past the loading screen
            engine::Director::get().replace_scene(p->start());
        }
        caught = play(4000, seed);
    }
    ASSERT_FALSE(caught.ok()) << "six seeds of the monkey never caught " << p->name;
    bool told = false;
    for (const std::string& report : p->reports) told = told || caught.failure.rfind(report, 0) == 0;
    EXPECT_TRUE(told) << describe(caught, seed - 1);
    std::printf("%s", describe(caught, seed - 1).c_str());
}

}  // namespace
