// Rules of the treatment's order: which icon answers, what the end of a touch does, the input
// lock after a finished tool, and the steps closed by timed call-backs.
#include <functional>
#include <string>

#include "app/globals.h"
#include "engine/audio.h"
#include "spa_fixture.h"

using engine::Vec2;

namespace {
int page_of(int step) { return spa_plans()[static_cast<size_t>(step - 1)].page; }
}  // namespace

TEST_F(SpaTest, OnlyTheCurrentStepsIconAnswers) {
    for (int current : {1, 7, 12, 16}) {
        SCOPED_TRACE("current step " + std::to_string(current));
        begin_at(current);
        for (const SpaStepPlan& other : spa_plans()) {
            if (other.step == current) continue;
            spa->tool_panel->set_position(-768.0f * static_cast<float>(other.page), 10);
            const int clicks = audio().effects_played("click.mp3");
            const Vec2 icon_at = (spa->*other.icon)->position();
            tap_at(icon_point(other.icon));
            EXPECT_NE(spa->tool_using, other.step) << "icon of step " << other.step;
            EXPECT_EQ(audio().effects_played("click.mp3"), clicks);
            EXPECT_EQ((spa->*other.icon)->position(), icon_at);
        }
        spa->tool_panel->set_position(-768.0f * static_cast<float>(page_of(current)), 10);
        down(icon_point(plan(current).icon));
        EXPECT_EQ(spa->tool_using, current);
        EXPECT_EQ(audio().effects_played("click.mp3"), 1);
        // While the tool is in hand its icon is away from the panel: a second finger on the icon's
        // place takes nothing.
        const int clicks = audio().effects_played("click.mp3");
        input().touch_began(2, finger);
        tick();
        EXPECT_EQ(audio().effects_played("click.mp3"), clicks);
        input().touch_ended(2, finger);
        up();
        wait(1.5);
        audio().clear();
    }
}

// A touch that hits no icon still runs the current step's block at its end: the step advances if
// its condition already holds, with the step's success sound.
struct AwayCase {
    const char* name;
    int step;
    std::function<void(S&)> prepare;
    int step_after;
    const char* sound;  // played by the advance; null: none
};

TEST_F(SpaTest, TouchEndingAwayFromEveryIconRunsTheCurrentBlock) {
    const AwayCase cases[] = {
        {"mask 1 full", 1, [](S& s) { s.face_mask->set_opacity(255); }, 2, "ohwow.mp3"},
        {"mask 1 not quite full", 1, [](S& s) { s.face_mask->set_opacity(254); }, 1, nullptr},
        {"mask 1 clear", 2,
         [](S& s) {
             s.face_mask->set_opacity(0);
             for (auto* d : s.water_drops) d->set_scale(1.0f);
         },
         3, "cool.mp3"},
        {"drops gone after the first shower", 3, [](S&) {}, 4, "nice1.mp3"},
        {"mask 2 full", 4, [](S& s) { s.face_mask_2->set_opacity(255); }, 5, nullptr},
        {"drops shown", 9, [](S& s) { for (auto* d : s.water_drops) d->set_scale(1.0f); }, 10, "cool.mp3"},
        {"one drop short of full", 9,
         [](S& s) {
             for (auto* d : s.water_drops) d->set_scale(1.0f);
             s.water_drops[4]->set_scale(0.999f);
         },
         9, nullptr},
        {"pimples gone", 11, [](S& s) { for (auto* p : s.pimples) p->set_scale(0.0f); }, 12, "nice1.mp3"},
        {"hairs gone", 13, [](S& s) { for (auto* h : s.eyebrow_hairs) h->set_scale(0.0f); }, 14, "nice1.mp3"},
        {"dark circles gone, straight into the lotion's praise", 14,
         [](S& s) {
             s.left_dark_part->set_scale(0.0f);
             s.right_dark_part->set_scale(0.0f);
         },
         15, "ohwow.mp3"},
        {"steamed drops", 16, [](S& s) { for (auto* d : s.water_drops) d->set_scale(1.0f); }, 17, "cool.mp3"},
    };
    for (const AwayCase& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        log.clear();
        begin_at(c.step);
        c.prepare(*spa);
        tap_at(away());
        EXPECT_EQ(spa->tool_needto_use, c.step_after);
        EXPECT_EQ(spa->tool_using, 500);
        if (c.sound) {
            EXPECT_EQ(audio().effects_played(c.sound), 1);
        }
        EXPECT_TRUE(log.contains("tool_needto_use =" + std::to_string(c.step_after)));
        TearDown();
    }
}

TEST_F(SpaTest, TouchEndPutsTheToolBackAndStopsItsSounds) {
    take(1);
    glide(spa->face_mask->position(), 10);
    EXPECT_EQ(audio().effects_played("Cream_playing.mp3"), 1);
    up();
    EXPECT_EQ(spa->tool_using, 500);
    EXPECT_EQ(spa->tool_needto_use, 1);
    EXPECT_EQ(spa->cream_use->position(), (Vec2{154.38f, -2000}));
    EXPECT_EQ(spa->cream_marker->position(), spa->cream_use->position());
    EXPECT_EQ(spa->cream_icon->position(), (Vec2{140.38f, 220.42f}));
    EXPECT_EQ(audio().calls().back().op, "stop_all_effects");
    // The mask keeps what the cream put on.
    EXPECT_GT(spa->face_mask->opacity(), 0);
}

TEST_F(SpaTest, EveryTouchEndDuringTheLotionPraisesAgain) {
    begin_at(15);
    for (int i = 1; i <= 3; ++i) {
        tap_at(away());
        EXPECT_EQ(audio().effects_played("ohwow.mp3"), i);
        EXPECT_EQ(spa->tool_needto_use, 15);
        EXPECT_FALSE(Screen::input_is_on());
        wait(1.05);
        EXPECT_TRUE(Screen::input_is_on());
    }
    EXPECT_GT(spa->tweezers_icon->running_action_count(), 0);
}

TEST_F(SpaTest, LiftingTheFinishingFingerAfterTheLockAdvancesAtOnce) {
    ASSERT_TRUE(work_until_done(1));
    hold_until_input_back_then_lift();
    EXPECT_EQ(spa->tool_needto_use, 2);
}

TEST_F(SpaTest, AFinishedToolMovesAPendingReEnableToTheUnlockDelay) {
    spa->face_mask->set_opacity(238);  // one more pass of cream fills it
    spa->schedule_once(&S::settouchenable_true, 0.3f);
    const Vec2 offset = take(1);
    work_at(offset, spa->face_mask->position(), 3, 0);
    ASSERT_EQ(spa->tool_using, 500);
    EXPECT_FALSE(Screen::input_is_on());
    wait(0.9);
    EXPECT_FALSE(Screen::input_is_on()) << "the earlier re-enable was not cancelled";
    wait(0.15);
    EXPECT_TRUE(Screen::input_is_on());
}

TEST_F(SpaTest, ASliceReleasedAwayFromItsEyeStaysInHand) {
    begin_at(7);
    take(7);
    glide(spa->character->position() + Vec2{150, -250}, 10);
    up();
    EXPECT_EQ(spa->tool_using, 7);
    EXPECT_EQ(spa->left_cucumber_icon->position(), (Vec2{1646, 230.42f}));
    EXPECT_FALSE(spa->left_cucumber_slot->visible());

    // The next drag anywhere brings the slice back under the finger.
    down(away() + Vec2{100, -200});
    move(finger + Vec2{5, 5});
    EXPECT_EQ(spa->left_cucumber_use->position(), finger);
    glide(spa->left_cucumber_slot->position(), 20);
    EXPECT_TRUE(spa->left_cucumber_slot->visible());
    EXPECT_EQ(spa->tool_using, 500);
    hold_until_input_back_then_lift();
    EXPECT_EQ(spa->tool_needto_use, 8);
    EXPECT_GT(spa->right_cucumber_icon->running_action_count(), 0);
    EXPECT_EQ(spa->left_cucumber_icon->position(), (Vec2{2000, 2000}));
}

TEST_F(SpaTest, TakingTheLotionAgainDoesNotDelayTheEndOfItsStep) {
    begin_at(15);
    take(15);
    const double taken = engine::Director::get().time();
    up();
    wait(2.5);
    take(15);
    EXPECT_EQ(spa->tool_using, 15);
    up();
    while (spa->tool_needto_use == 15 && engine::Director::get().time() < taken + 10) tick();
    EXPECT_EQ(spa->tool_needto_use, 16);
    EXPECT_NEAR(engine::Director::get().time() - taken, 5.0, 2.5 / 60);
    EXPECT_GT(spa->steamer_icon->running_action_count(), 0);
}

TEST_F(SpaTest, BothSlicesCloseTheirStepsByTime) {
    // Brings the step's slice towards its eye until it lies there; returns when that happened.
    auto place_slice = [this](int step, engine::Node* slot) {
        take(step);
        const Vec2 from = finger, to = slot->position();
        for (int i = 1; i <= 30 && !slot->visible(); ++i) move(from + (to - from) * (static_cast<float>(i) / 30));
        EXPECT_TRUE(slot->visible());
        return engine::Director::get().time();
    };
    begin_at(7);
    const double placed = place_slice(7, spa->left_cucumber_slot);
    for (int i = 0; i < 120 && spa->tool_needto_use == 7; ++i) tick();
    EXPECT_NEAR(engine::Director::get().time() - placed, 1.0, 1.5 / 60);
    hold_until_input_back_then_lift();
    ASSERT_TRUE(settle_at(8));

    const double placed2 = place_slice(8, spa->right_cucumber_slot);
    hold_until_input_back_then_lift();
    EXPECT_EQ(spa->tool_needto_use, 8);
    for (int i = 0; i < 240 && spa->tool_needto_use == 8; ++i) tick();
    EXPECT_NEAR(engine::Director::get().time() - placed2, 2.0, 1.5 / 60);
    EXPECT_EQ(audio().effects_played("cool.mp3"), 1);
    EXPECT_EQ(audio().effects_played("Particle_sound.mp3"), 1);
    EXPECT_FALSE(spa->left_cucumber_slot->visible());
    EXPECT_FALSE(spa->right_cucumber_slot->visible());
    EXPECT_EQ(spa->right_cucumber_icon->position(), (Vec2{2000, 2000}));
    EXPECT_FALSE(Screen::input_is_on());
    wait(0.85);
    EXPECT_TRUE(Screen::input_is_on());
}

// However a towel's step is seen done, the panel brings the next tool into view, once, and the
// child can take it there: finished during the drag; the towel resting on the last drop until the
// drops are gone and then lifted; or lifted while the drops still shrink, and a tap on the face.
struct TowelFinish {
    const char* name;
    bool keeps_wiping;  // goes on over the face until the towel's work is done
    bool rests;         // rests on the last drop before lifting; otherwise lifts at once
};

TEST_F(SpaTest, TheNextToolComesIntoViewHoweverATowelStepEnds) {
    const TowelFinish ways[] = {
        {"finished during the drag", true, false},
        {"rested on the last drop, then lifted", false, true},
        {"lifted early, then a tap on the face", false, false},
    };
    for (int step : {3, 6, 10}) {
        for (const TowelFinish& way : ways) {
            SCOPED_TRACE("step " + std::to_string(step) + ", " + way.name);
            on_fresh_spa([&] {
                begin_at(step);
                for (engine::Node* d : spa->water_drops) d->set_scale(1.0f);
                if (way.keeps_wiping) {
                    ASSERT_TRUE(work_until_done(step));
                    hold_until_input_back_then_lift();
                } else {
                    // One quick pass over every drop: none is gone before the finger stops.
                    const Vec2 offset = take(step);
                    for (engine::Node* d : spa->water_drops) glide(d->position() - offset, 2);
                    ASSERT_EQ(spa->tool_using, step) << "the pass itself finished the towel's work";
                    if (way.rests) {
                        wait(0.7);
                        up();
                    } else {
                        up();
                        EXPECT_EQ(spa->tool_needto_use, step);
                        wait(0.7);
                        tap_at(away());
                    }
                }
                ASSERT_TRUE(settle_at(step + 1));
                EXPECT_FLOAT_EQ(spa->tool_panel->position().x, -768.0f * static_cast<float>(page_of(step + 1)));
                const Vec2 next = icon_point(plan(step + 1).icon);
                EXPECT_GT(next.x, 0.0f);
                EXPECT_LT(next.x, 768.0f);
                down(next);
                EXPECT_EQ(spa->tool_using, step + 1);
                up();
            });
        }
    }
}
