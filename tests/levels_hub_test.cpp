// The level selection hub: its strip of four entries, paging, the entries' hand-over to the
// activities, the tap particle, ads and the way home.
#include <string>
#include <vector>

#include "app/scene_factories.h"
#include "engine/particle_emitter.h"
#include "engine/particle_system.h"  // the emitter's inline factory needs its simulation complete
#include "front_fixture.h"
#include "screens/levels/level_screen.h"

namespace {

// Works on one hub at a time: a test opens it, pages to the entry it wants, then steps the clock
// to see what a tap brings. Positions are compared within a thousandth because they come out of
// float arithmetic.
class LevelHubTest : public FrontTest {
protected:
    void expect_at(const engine::Node* n, float x, float y) {
        EXPECT_NEAR(n->position().x, x, 1e-3);
        EXPECT_NEAR(n->position().y, y, 1e-3);
    }
    // Pages forwards only; a page at or before the current one returns at once. Each tap gets 0.6
    // s so the strip has slid before the next. Page 3 from a fresh hub is three taps, 1.8 s. The
    // loop ends only if every tap raises the counter, so keep the target within 0 to 3.
    void go_to_page(level_screen* hub, int page) {
        while (hub->page < page) {
            tap_node(hub->next_item);
            run_for(0.6);
        }
    }
};

TEST_F(LevelHubTest, EveryCreationAsksForAFullScreenAd) {
    for (int i = 1; i <= 3; ++i) {
        open<level_screen>();
        // Neither count is cleared between rounds, so both must equal the number of hubs built so
        // far.
        EXPECT_EQ(log.count("AppLovin_FullAd CALLED"), i);
        EXPECT_EQ(host_calls("AppLovin_FullAd"), i);
    }
}

TEST_F(LevelHubTest, BuildsTheStripAndButtonsInOrder) {
    level_screen* hub = open<level_screen>();
    std::vector<std::string> steps;
    // Keeps lines of one character followed by "_level". The length is checked first, so substr(1)
    // has something to cut.
    for (const std::string& l : log.lines())
        if (l.size() == 7 && l.substr(1) == "_level") steps.push_back(l);
    EXPECT_EQ(steps, (std::vector<std::string>{"1_level", "2_level", "3_level", "4_level", "5_level", "6_level",
                                               "7_level", "8_level"}));
    EXPECT_EQ(hub->level_strip->z_order(), 50);
    // 6144 is eight screen widths of 768.
    EXPECT_EQ(hub->level_strip->content_size(), (engine::Size{6144, 1024}));
    const engine::ImageNode* entries[] = {hub->spa_entry, hub->makeup_entry, hub->dressup_entry, hub->photo_entry};
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(entries[i]->parent(), hub->level_strip);
        EXPECT_EQ(entries[i]->image_file(), "Level-" + std::to_string(i + 1) + ".png");
        EXPECT_EQ(entries[i]->anchor(), (engine::Vec2{0.5f, 1.0f}));
        // With its anchor at the middle of its top edge, each entry hangs down from y 900, centred
        // on its own page: entry 0 at x 384, entry 3 at 2688.
        expect_at(entries[i], 384.0f + 768.0f * static_cast<float>(i), 900);
    }
    expect_at(hub->video_button, 700.43f, 958.25f);
    expect_at(hub->home_menu, 60, 940);
    expect_at(hub->next_menu, 700, 220);
    expect_at(hub->previous_menu, -70, 220);
    EXPECT_EQ(hub->page, 0);
    EXPECT_EQ(hub->selected_level, 0);
}

TEST_F(LevelHubTest, ReachesPageThreeAndBackWithTheButtonsParked) {
    level_screen* hub = open<level_screen>();
    for (int page = 1; page <= 3; ++page) {
        tap_node(hub->next_item);
        run_for(0.6);
        EXPECT_EQ(hub->page, page);
        // A page forward moves the strip one screen width left, so page 3 stands at -2304.
        EXPECT_NEAR(hub->level_strip->position().x, -768.0f * static_cast<float>(page), 1e-2);
        expect_at(hub->previous_menu, 70, 220);
    }
    expect_at(hub->next_menu, 1200, 220);
    // A fixed point, since tap_node would follow the button to its parking place at 1200.
    tap(700, 220);  // where next stood: nothing there now
    run_for(0.6);
    EXPECT_EQ(hub->page, 3);
    for (int page = 2; page >= 0; --page) {
        tap_node(hub->previous_item);
        run_for(0.6);
        EXPECT_EQ(hub->page, page);
        EXPECT_NEAR(hub->level_strip->position().x, -768.0f * static_cast<float>(page), 1e-2);
        expect_at(hub->next_menu, 700, 220);
    }
    expect_at(hub->previous_menu, -200, 220);
    // Three taps forwards and three back; the tap on the empty place must add no click.
    EXPECT_EQ(audio().effects_played("click.mp3"), 6);
}

struct EntryCase {
    int page;
    const char* screen;
    const char* particle;
};
// GoogleTest finds this by argument type, so it has to stay in the namespace of EntryCase.
void PrintTo(const EntryCase& c, std::ostream* os) { *os << c.screen; }

class LevelEntryTest : public LevelHubTest, public ::testing::WithParamInterface<EntryCase> {};

TEST_P(LevelEntryTest, OpensItsActivityOneSecondAfterTheTapWithAParticleUnderTheFinger) {
    level_screen* hub = open<level_screen>();
    go_to_page(hub, GetParam().page);
    const engine::ImageNode* entries[] = {hub->spa_entry, hub->makeup_entry, hub->dressup_entry, hub->photo_entry};
    // The entry's own position is a point on the strip, which has moved by now, so the tap needs
    // the place where it is seen.
    const engine::Vec2 finger = Finger::seen_at(entries[GetParam().page]);
    ASSERT_GT(finger.x, 0);
    ASSERT_LT(finger.x, 768);
    tap(finger.x, finger.y);
    // Pages count from 0, selected levels from 1.
    EXPECT_EQ(hub->selected_level, GetParam().page + 1);
    EXPECT_EQ(audio().effects_played("level_viewtap.mp3"), 1);
    run_for(0.15);
    ASSERT_NE(hub->tap_particle, nullptr);
    EXPECT_EQ(hub->tap_particle->file(), GetParam().particle);
    EXPECT_EQ(hub->tap_particle->parent(), hub);
    EXPECT_EQ(hub->tap_particle->z_order(), 5000);
    expect_at(hub->tap_particle.get(), finger.x, finger.y);
    // By now 0.85 s have passed since the tap and the hub must still be on stage; the 0.2 s below
    // cross the one-second mark.
    run_for(0.7);
    EXPECT_EQ(screen_name(), "level_screen");
    run_for(0.2);
    EXPECT_EQ(screen_name(), GetParam().screen);
}

// Test names must be unique, and two cases share a particle, so the screen names the case.
INSTANTIATE_TEST_SUITE_P(FourEntries, LevelEntryTest,
                         ::testing::Values(EntryCase{0, "spa_screen_playarea", "ExplodingRing.plist"},
                                           EntryCase{1, "Makeup_screen_playarea", "dress.plist"},
                                           EntryCase{2, "Dressup_playarea", "Complete_Star_Blue_Particle.plist"},
                                           EntryCase{3, "photo_view_playarea", "Complete_Star_Blue_Particle.plist"}),
                         [](const auto& info) { return std::string(info.param.screen); });

TEST_F(LevelHubTest, PhotoEntryHandsOverTheDefaultLook) {
    // Starts from values other than 10, so a field the tap left alone would show. The check
    // follows without running the clock: the look is set by the tap, not by the scene change.
    pass_dress_count = pass_earing_count = pass_hair_count = 3;
    pass_neckles_count = pass_braclate_count = pass_shoes_count = 7;
    level_screen* hub = open<level_screen>();
    go_to_page(hub, 3);
    tap_node(hub->photo_entry);
    for (int v : {pass_dress_count, pass_earing_count, pass_hair_count, pass_neckles_count, pass_braclate_count,
                  pass_shoes_count})
        EXPECT_EQ(v, 10);
}

TEST_F(LevelHubTest, TheFirstReplacementWins) {
    level_screen* hub = open<level_screen>();
    tap_node(hub->spa_entry);
    // Brings the makeup entry into view while the spa's one-second wait is running.
    tap_node(hub->next_item);
    run_for(0.55);
    tap_node(hub->makeup_entry);  // about 0.6 s after the spa
    EXPECT_EQ(hub->selected_level, 2);
    EXPECT_EQ(audio().effects_played("level_viewtap.mp3"), 2);
    run_for(0.4);
    EXPECT_EQ(screen_name(), "spa_screen_playarea");
    // Runs past the moment, about 1.6 s after the first tap, when the makeup's own replacement
    // would be due.
    run_for(1.5);
    EXPECT_EQ(screen_name(), "spa_screen_playarea");
}

TEST_F(LevelHubTest, LongPressPlacesTheParticleOnTheStripsPoint) {
    level_screen* hub = open<level_screen>();
    go_to_page(hub, 2);
    const engine::Vec2 finger = Finger::seen_at(hub->dressup_entry);
    // The finger stays down for the whole wait, so the particle comes from the press and not from
    // a release. On page 2 the strip stands 1536 to the left, which is the offset expected below.
    input().touch_began(1, finger);
    run_for(0.2);
    ASSERT_NE(hub->tap_particle, nullptr);
    // Two screen widths to the right of the finger, off the screen.
    expect_at(hub->tap_particle.get(), finger.x + 2 * 768, finger.y);
    input().touch_ended(1, finger);
    frames(1);
}

TEST_F(LevelHubTest, HomeLeadsToTheMainMenu) {
    level_screen* hub = open<level_screen>();
    // Unlike an entry, home has no one-second pause: a single frame is enough.
    tap_node(hub->home_item);
    frames(1);
    EXPECT_EQ(screen_name(), "HelloWorld");
}

}  // namespace
