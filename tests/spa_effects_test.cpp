// What the tools do while they are dragged over the face.
#include <algorithm>
#include <functional>
#include <string>

#include "app/globals.h"
#include "app/scene_factories.h"
#include "engine/audio.h"
#include "engine/particle_emitter.h"
#include "screens/front/settings_panel.h"
#include "spa_fixture.h"

using engine::Vec2;

namespace {
int emitters(S& s, const std::string& plist) {
    int n = 0;
    for (engine::Node* c : s.children())
        if (auto* p = dynamic_cast<engine::ParticleEmitter*>(c); p && p->file() == plist) ++n;
    return n;
}
bool meets(engine::Node* a, engine::Node* b) { return a->bounding_box().intersects(b->bounding_box()); }
}  // namespace

TEST_F(SpaTest, MovesWithoutTheCurrentToolChangeNothing) {
    // No tool in hand.
    down(away());
    glide(spa->face_mask->position(), 20);
    up();
    EXPECT_EQ(spa->face_mask->opacity(), 0);
    EXPECT_EQ(spa->cream_use->position(), (Vec2{154.38f, -2000}));
    // A tool whose step is not the current one.
    spa->tool_using = 4;
    down(away());
    glide(spa->face_mask_2->position(), 20);
    EXPECT_EQ(spa->face_mask_2->opacity(), 0);
    EXPECT_EQ(spa->cream2_use->position(), (Vec2{364.03f, -2000}));
}

TEST_F(SpaTest, CreamFillsTheMaskTwoAtATimeAndJumpsToFull) {
    const Vec2 offset = take(1);
    EXPECT_EQ(audio().effects_played("Cream_playing.mp3"), 0) << "the loop waits for the mask";
    int moves = 0;
    glide(spa->face_mask->position() - offset, 1);
    ++moves;
    EXPECT_EQ(spa->face_mask->opacity(), 2);
    EXPECT_EQ(audio().effects_played("Cream_playing.mp3"), 1);
    // Off the mask and back: the opacity waits where it was.
    glide(Vec2{700, 100} - offset, 1);
    EXPECT_EQ(spa->face_mask->opacity(), 2);
    while (spa->tool_using == 1 && moves < 200) {
        move(spa->face_mask->position() - offset + Vec2{moves % 2 ? 1.0f : -1.0f, 0});
        ++moves;
        if (moves == 119) {
            EXPECT_EQ(spa->face_mask->opacity(), 238);
        }
    }
    EXPECT_EQ(moves, 120);
    EXPECT_EQ(spa->face_mask->opacity(), 255);
    EXPECT_EQ(audio().effects_played("Cream_playing.mp3"), 1);
    EXPECT_EQ(audio().effects_played("ohwow.mp3"), 1);
    EXPECT_EQ(audio().effects_played("Particle_sound.mp3"), 1);
    EXPECT_GT(spa->shower_icon->running_action_count(), 0);
    EXPECT_EQ(spa->cream_use->position(), (Vec2{154.38f, -2000}));
    EXPECT_EQ(spa->cream_icon->position(), (Vec2{140.38f, 220.42f}));
    EXPECT_EQ(spa->tool_needto_use, 1) << "the touch end raises the step";
}

TEST_F(SpaTest, AFullMaskCountsOnlyWhileTheCreamIsOnIt) {
    spa->face_mask->set_opacity(255);
    const Vec2 offset = take(1);
    glide(Vec2{700, 120} - offset, 5);
    EXPECT_EQ(spa->tool_using, 1);
    work_at(offset, spa->face_mask->position(), 3, 0);
    EXPECT_EQ(spa->tool_using, 500);
    EXPECT_EQ(audio().effects_played("ohwow.mp3"), 1);
}

TEST_F(SpaTest, ShowerWashesTheMaskOffAndShowsEveryDropInTheSameMove) {
    begin_at(2);
    spa->face_mask->set_opacity(255);
    const Vec2 offset = take(2);
    int moves = 0;
    while (spa->tool_using == 2 && moves < 200) {
        move(spa->face_mask->position() - offset + Vec2{moves % 2 ? 1.0f : -1.0f, 0});
        ++moves;
        if (moves == 102) {
            EXPECT_EQ(spa->face_mask->opacity(), 51);
            EXPECT_TRUE(spa->dirty_mask->visible());
        }
    }
    EXPECT_EQ(moves, 103);
    EXPECT_EQ(spa->face_mask->opacity(), 0);
    EXPECT_FALSE(spa->dirty_mask->visible());
    EXPECT_TRUE(log.contains("opacity decres...."));
    EXPECT_TRUE(log.contains("water... drop...."));
    EXPECT_EQ(audio().effects_played("cool.mp3"), 1);
    EXPECT_EQ(spa->shower_use->position(), (Vec2{414.95f, -2000}));
    EXPECT_EQ(spa->shower_spray->position(), (Vec2{414.95f, -2000}));
}

TEST_F(SpaTest, ThirdShowerRaisesOnlyTheDropsItsOwnImagePasses) {
    begin_at(9);
    take(9);
    engine::Node* first = spa->water_drops[0];
    move(first->position());
    wait(0.3);
    EXPECT_EQ(first->scale(), 1.0f);
    for (engine::Node* d : spa->water_drops)
        if (d != first && !meets(spa->shower3_use, d)) {
            EXPECT_EQ(d->scale(), 0.0f);
        }
    EXPECT_EQ(spa->tool_using, 9);
}

TEST_F(SpaTest, TowelOverAGoneDropStartsAnotherWipeWithNoChange) {
    begin_at(3);
    engine::Node* d = spa->water_drops[4];
    d->set_scale(1.0f);
    spa->water_drops[0]->set_scale(1.0f);  // far from it, still to wipe: the step goes on
    take(3);
    glide(d->position(), 4);
    wait(0.6);
    EXPECT_EQ(d->scale(), 0.0f);
    const int before = d->running_action_count();
    move(finger + Vec2{1, 0});
    EXPECT_EQ(d->running_action_count(), before + 1);
    EXPECT_EQ(d->scale(), 0.0f);
}

TEST_F(SpaTest, RemoverTakesOnlyTheLowerNumberedOfTwoPimplesItMeets) {
    begin_at(11);
    const Vec2 offset = take(11);
    // Find two pimples that the working spot meets at once, the spot still covering the centre of
    // the lower-numbered one (where its box stays once it is taken away).
    int lower = -1, higher = -1;
    const engine::Size spot = spa->pimple_remover_marker->bounding_box().size;
    auto toward = [](float from, float to, float reach) { return from + std::clamp(to - from, -reach, reach); };
    for (int i = 0; i < 6 && lower < 0; ++i)
        for (int j = i + 1; j < 6 && lower < 0; ++j) {
            const Vec2 a = spa->pimples[i]->position(), b = spa->pimples[j]->position();
            move(Vec2{toward(a.x, b.x, spot.width / 2 - 1), toward(a.y, b.y, spot.height / 2 - 1)} - offset);
            if (meets(spa->pimple_remover_marker, spa->pimples[i]) && meets(spa->pimple_remover_marker, spa->pimples[j])) {
                lower = i;
                higher = j;
            }
        }
    ASSERT_GE(lower, 0) << "no two pimples lie within one working spot";
    wait(1.1);  // the finger rests
    EXPECT_EQ(spa->pimples[lower]->scale(), 0.0f);
    EXPECT_EQ(spa->pimples[higher]->scale(), 1.0f);
    move(finger + Vec2{0.5f, 0});
    wait(1.1);
    EXPECT_EQ(spa->pimples[higher]->scale(), 1.0f) << "the taken pimple still counts as the first one met";
    // Away from the first, the second goes too.
    glide(spa->pimples[higher]->position() - offset + (spa->pimples[higher]->position() - spa->pimples[lower]->position()) * 0.5f, 6);
    if (!meets(spa->pimple_remover_marker, spa->pimples[lower])) {
        wait(1.1);
        move(finger);
        EXPECT_EQ(spa->pimples[higher]->scale(), 0.0f);
    }
}

// Every hair the working spot meets is plucked at once and sparkles where the spot is: one
// sparkle for the hairs plucked in one move, none for moves over hairs already plucked.
TEST_F(SpaTest, TweezersPluckEveryHairMetAndSparkleOnlyForHairsPluckedNow) {
    begin_at(13);
    const Vec2 offset = take(13);
    engine::Node* hair = spa->eyebrow_hairs[0];
    move(hair->position() - offset);
    ASSERT_TRUE(meets(spa->tweezers_marker, hair));
    EXPECT_EQ(hair->scale(), 0.0f) << "plucked at once";
    int met = 0;
    for (engine::Node* h : spa->eyebrow_hairs) met += meets(spa->tweezers_marker, h);
    ASSERT_LT(met, 6) << "the step would be over";
    EXPECT_EQ(emitters(*spa, "eyebrow.plist"), 1);
    ASSERT_NE(spa->eyebrow_particle, nullptr);
    EXPECT_EQ(spa->eyebrow_particle->position(), spa->tweezers_marker->position());
    for (int i = 0; i < 4; ++i) move(finger + Vec2{i % 2 ? 0.5f : -0.5f, 0});
    EXPECT_EQ(emitters(*spa, "eyebrow.plist"), 1) << "plucked hairs make no more sparkles";
    wait(1.0);
    EXPECT_EQ(emitters(*spa, "eyebrow.plist"), 0) << "a spent sparkle leaves the screen";
}

TEST_F(SpaTest, DarkRemoverFadesTheLeftCircleBeforeTheRight) {
    begin_at(14);
    const Vec2 offset = take(14);
    move(spa->left_dark_part->position() - offset);
    wait(0.9);
    EXPECT_EQ(spa->left_dark_part->opacity(), 0);
    EXPECT_EQ(spa->left_dark_part->scale(), 0.0f);
    EXPECT_EQ(spa->right_dark_part->scale(), 1.0f);
    glide(spa->right_dark_part->position() - offset, 10);
    wait(0.9);
    move(finger);
    EXPECT_EQ(spa->right_dark_part->scale(), 0.0f);
    EXPECT_EQ(spa->tool_using, 500);
    EXPECT_EQ(audio().effects_played("ohwow.mp3"), 1);
    EXPECT_GT(spa->lotion_icon->running_action_count(), 0);
}

TEST_F(SpaTest, SteamerCompletesItsStepAboutThreeSixSecondsAfterItsFirstMove) {
    begin_at(16);
    take(16);  // the first move
    const double first = engine::Director::get().time() - 1.0 / 60;
    EXPECT_EQ(audio().effects_played("steam_playing.mp3"), 1);
    // The finger rests on the face, then moves again far from it, without lifting.
    wait(3.4);
    EXPECT_EQ(spa->tool_needto_use, 16);
    for (int i = 0; i < 60 && spa->tool_needto_use == 16; ++i) move(Vec2{650, 950} + Vec2{0, static_cast<float>(i % 3)});
    EXPECT_EQ(spa->tool_needto_use, 17);
    EXPECT_NEAR(engine::Director::get().time() - first, 3.6, 1.5 / 60);
    EXPECT_EQ(spa->tool_using, 500);
    EXPECT_EQ(audio().effects_played("ohwow.mp3"), 1);
    EXPECT_GT(spa->towel4_icon->running_action_count(), 0);
    EXPECT_TRUE(Screen::input_is_on()) << "the steamer does not lock input";
    EXPECT_EQ(spa->steamer_icon->position(), (Vec2{4040, 258.42f}));
}

// The third shower and the steamer finish their step once every drop they raise is up, a fixed
// time after the drops start rising, however the child goes on: moving all the time, resting the
// finger, or lifting it early. The step's own cue follows (its sound, the next tool's pulse), and
// the child's first touch on the next tool takes it.
struct RiseCase {
    const char* name;
    int step;
    int rounds;      // passes over the ten drops after the first move
    int per_drop;    // frames of moves from one drop to the next
    double rub;      // then seconds of rubbing in place
    bool lifts;      // then lifts; otherwise holds still
    double done_by;  // latest completion, in seconds after the first move
};

TEST_F(SpaTest, RisingDropsFinishTheirStepHoweverTheToolIsMoved) {
    const RiseCase cases[] = {
        {"steamer moved round the face all the time", 16, 30, 4, 0, false, 3.6},
        {"steamer rubbed in place a second, then lifted", 16, 0, 4, 1.0, true, 3.6},
        {"steamer resting after its first move", 16, 0, 4, 0, false, 3.6},
        // One quick pass, so that the last drop met is still rising when the pass ends.
        {"third shower passed over every drop, then rubbed on the last", 9, 1, 1, 3.0, false, 0.5},
        {"third shower passed over every drop, then lifted", 9, 1, 1, 0, true, 0.5},
    };
    for (const RiseCase& c : cases) {
        SCOPED_TRACE(c.name);
        on_fresh_spa([&] {
            begin_at(c.step);
            const Vec2 offset = take(c.step);
            const double first = engine::Director::get().time() - 1.0 / 60;
            const auto since_first = [&] { return engine::Director::get().time() - first; };
            for (int i = 0; i < c.rounds * 10 && spa->tool_using == c.step; ++i)
                glide(spa->water_drops[i % 10]->position() - offset, c.per_drop);
            const double rub_from = since_first();
            for (int i = 0; since_first() < rub_from + c.rub && spa->tool_using == c.step; ++i)
                move(finger + Vec2{i % 2 ? 2.0f : -2.0f, 0});
            if (c.lifts) {
                ASSERT_EQ(spa->tool_using, c.step) << "finished before the finger lifted";
                up();
            }
            // Finished: the tool left the hand (held), or the step moved on (lifted).
            const auto finished = [&] { return c.lifts ? spa->tool_needto_use != c.step : spa->tool_using != c.step; };
            while (!finished() && since_first() < 8) tick();
            ASSERT_TRUE(finished()) << "the step never finished";
            EXPECT_LE(since_first(), c.done_by + 2.5 / 60);
            if (c.step == 16) {
                EXPECT_NEAR(since_first(), 3.6, 2.5 / 60);
            }
            for (engine::Node* d : spa->water_drops) EXPECT_EQ(d->scale(), 1.0f);
            EXPECT_EQ(spa->tool_using, 500);
            EXPECT_EQ(audio().effects_played(c.step == 9 ? "cool.mp3" : "ohwow.mp3"), 1);
            engine::Node* next_icon = spa->*plan(c.step + 1).icon;
            EXPECT_GT(next_icon->running_action_count(), 0) << "the next tool does not pulse";
            if (!c.lifts) hold_until_input_back_then_lift();
            EXPECT_EQ(spa->tool_needto_use, c.step + 1);
            ASSERT_TRUE(settle_at(c.step + 1));
            down(icon_point(plan(c.step + 1).icon));
            EXPECT_EQ(spa->tool_using, c.step + 1) << "the first touch on the next tool was lost";
            up();
        });
    }
}

// Every drop rises once in the steamer's step: moves after the drops are up leave nothing waiting
// to raise a drop the fourth towel has wiped.
TEST_F(SpaTest, ADropWipedByTheFourthTowelStaysGone) {
    begin_at(16);
    take(16);
    wait(3.5);
    for (int i = 0; i < 60 && spa->tool_needto_use == 16; ++i) move(finger + Vec2{1, 0});
    ASSERT_EQ(spa->tool_needto_use, 17);
    up();
    engine::Node* last = spa->water_drops[9];  // the slowest to come up
    take(17);
    glide(last->position(), 4);
    wait(0.6);
    EXPECT_EQ(last->scale(), 0.0f);
    up();
    wait(3.2);
    EXPECT_EQ(last->scale(), 0.0f);
    ASSERT_TRUE(work_until_done(17));
    hold_until_input_back_then_lift();
    EXPECT_EQ(spa->tool_needto_use, 18);
    EXPECT_EQ(audio().effects_played("tap_sound.mp3"), 1);
}

// A tool's loop plays while the finger holds the tool; leaving the spa right then, by any way out,
// silences it: nothing of the spa plays on into the levels.
TEST_F(SpaTest, LeavingTheSpaStopsTheLoopOfTheToolInHand) {
    struct Loop {
        int step;
        const char* sound;
    };
    struct Exit {
        const char* name;
        std::function<void()> leave;
    };
    const Loop loops[] = {{1, "Cream_playing.mp3"}, {2, "shower.mp3"}, {3, "towel_playing.mp3"}, {16, "steam_playing.mp3"}};
    const Exit exits[] = {
        {"back key", [this] { back(); }},
        {"the settings panel's menu button",
         [this] {
             class Setting_Playarea* panel = Setting_Playarea;
             ASSERT_NE(panel, nullptr);
             tap_second_finger_on(panel->setting_item);
             run_for(1.5);
             tap_second_finger_on(panel->menu_item);
             run_for(0.6);  // the spa is gone: no more looking at it
         }},
        {"another screen in its place", [] { engine::Director::get().replace_scene(make_main_menu_scene()); }},
    };
    for (const Loop& loop : loops) {
        for (const Exit& exit : exits) {
            SCOPED_TRACE(std::string(loop.sound) + ", " + exit.name);
            on_fresh_spa([&] {
                begin_at(loop.step);
                if (loop.step == 3)
                    for (engine::Node* d : spa->water_drops) d->set_scale(1.0f);  // drops for the towel
                const Vec2 offset = take(loop.step);
                const auto targets = plan(loop.step).targets(*spa);
                work_at(offset, targets.front()->position(), 6, 2);
                ASSERT_EQ(spa->tool_using, loop.step) << "the tool's work ended already";
                ASSERT_EQ(audio().loops_playing(), std::vector<std::string>{loop.sound});
                exit.leave();
                frames(2);
                EXPECT_NE(screen_name(), "spa_screen_playarea");
                EXPECT_TRUE(audio().loops_playing().empty());
            });
        }
    }
}
