// The spa as it comes on stage: its layers in drawing order, the tool panel and its pages, the page
// buttons, the video-ads button, the settings fan and the back key.
#include <algorithm>
#include <string>
#include <vector>

#include "app/globals.h"
#include "engine/audio.h"
#include "engine/image_node.h"
#include "screens/front/settings_panel.h"
#include "spa_fixture.h"

using engine::Vec2;

namespace {
// A null node and a node of another type both fail the cast and give an empty string, so callers
// can compare file names without checking the type first.
std::string image_of(engine::Node* n) {
    auto* i = dynamic_cast<engine::ImageNode*>(n);
    return i ? i->image_file() : "";
}
// The node must be a direct child of the screen. For any other node the search runs to the end and
// returns the number of children, which is larger than every real index.
size_t draw_index(S& s, engine::Node* n) {
    const auto& kids = s.sorted_children();
    return static_cast<size_t>(std::find(kids.begin(), kids.end(), n) - kids.begin());
}
}  // namespace

TEST_F(SpaTest, StartsAtStepOneWithNothingInHand) {
    EXPECT_EQ(screen_name(), "spa_screen_playarea");
    EXPECT_EQ(spa->tool_needto_use, 1);
    // Zero belongs to a fresh screen only: once a step has closed, the step tests expect 500 here
    // instead.
    EXPECT_EQ(spa->tool_using, 0);
    EXPECT_EQ(spa->loop_sound_state, 1);
    EXPECT_EQ(spa->unlock_delay, 1.0f);
    EXPECT_EQ(spa->panel_page, 0);
    EXPECT_EQ(spa->particle, nullptr);
    EXPECT_TRUE(Screen::input_is_on());
    EXPECT_TRUE(spa->keypad_enabled());
    EXPECT_EQ(spa->anchor(), (Vec2{0.5f, 1.0f}));
    // The first tool gets no cue; icons start to pulse only for later steps.
    for (const SpaStepPlan& p : spa_plans()) EXPECT_EQ((spa->*p.icon)->running_action_count(), 0) << p.step;
    EXPECT_EQ(spa->tool_panel->position(), (Vec2{0, 10}));
    EXPECT_EQ(spa->tool_panel->z_order(), 100);
    EXPECT_GT(spa->panel_next_button->position().x, 1500);
}

TEST_F(SpaTest, FaceLayersAreDrawnInTheirOrder) {
    std::vector<engine::Node*> order = {spa->background, spa->eye_white, spa->left_eye_ball, spa->right_eye_ball,
                                        spa->character, spa->head_towel, spa->lips, spa->bottom_panel_lower,
                                        spa->bottom_panel_upper, spa->dirty_mask};
    for (auto* n : spa->eyebrow_hairs) order.push_back(n);
    for (auto* n : spa->pimple_dots) order.push_back(n);
    for (auto* n : spa->pimples) order.push_back(n);
    for (auto* n : {spa->left_dark_part, spa->right_dark_part, spa->panel_next_button, spa->panel_back_button,
                    spa->face_mask})
        order.push_back(n);
    for (auto* n : spa->water_drops) order.push_back(n);
    for (auto* n : {spa->left_cucumber_slot, spa->right_cucumber_slot, spa->face_mask_2, spa->lotion_shine})
        order.push_back(n);
    // Comparing neighbours is enough, because each layer lying below the next fixes the whole
    // chain. The layers compared share z-order 0, so their order cannot come from z values.
    for (size_t i = 0; i + 1 < order.size(); ++i) {
        ASSERT_NE(order[i], nullptr) << i;
        EXPECT_LT(draw_index(*spa, order[i]), draw_index(*spa, order[i + 1])) << "layer " << i;
        EXPECT_EQ(order[i]->z_order(), 0);
    }
    EXPECT_EQ(image_of(spa->character), "spa_character.png");
    EXPECT_EQ(image_of(spa->pimples[3]), "Pimple.png");
    EXPECT_EQ(spa->pimples[3]->position(), spa->pimple_dots[3]->position());
    EXPECT_EQ(spa->eyebrow_hairs[2]->rotation(), 180.0f);
    // These layers exist from the start but are hidden in three ways: masks by opacity, drops by
    // scale, cucumber slots by visibility.
    EXPECT_EQ(spa->face_mask->opacity(), 0);
    EXPECT_EQ(spa->face_mask_2->opacity(), 0);
    for (auto* d : spa->water_drops) EXPECT_EQ(d->scale(), 0.0f);
    EXPECT_FALSE(spa->left_cucumber_slot->visible());
    EXPECT_FALSE(spa->right_cucumber_slot->visible());
}

TEST_F(SpaTest, ToolsInHandAndTheirSpotsWaitOffScreenAboveTheFace) {
    for (const SpaStepPlan& p : spa_plans()) {
        SCOPED_TRACE(p.step);
        engine::Node* spot = spa->*p.spot;
        EXPECT_LE(spot->position().y, -2000);
        if (spot != nullptr && image_of(spot) == "1471709227_Star Red.png") {
            EXPECT_FALSE(spot->visible());
        }
    }
    EXPECT_EQ(spa->cream_marker->z_order(), 500);
    EXPECT_EQ(spa->shower_marker->z_order(), 0);
    EXPECT_EQ(spa->left_cucumber_use->z_order(), 101);
    EXPECT_EQ(spa->towel_use->z_order(), 500);
    EXPECT_EQ(spa->steam->z_order(), 501);
    EXPECT_EQ(spa->steam->position(), (Vec2{665.54f, -2200}));
    // Drawn above every face layer.
    EXPECT_GT(draw_index(*spa, spa->towel4_use), draw_index(*spa, spa->face_mask_2));
}

TEST_F(SpaTest, ToolPanelPagesHoldTheirSteps) {
    const auto& icons = spa->tool_panel->children();
    ASSERT_EQ(icons.size(), 18u);
    EXPECT_EQ(icons[6], spa->cucumber_plate);
    for (const SpaStepPlan& p : spa_plans()) {
        // Positions are relative to the panel, and each page is 768 wide with its right edge
        // excluded. Page 1 runs from 768 up to 1536, so cream2_icon at 768 + 154 = 922 belongs to
        // it and stands at x 154 once the panel has slid by -768.
        const float x = (spa->*p.icon)->position().x;
        EXPECT_GE(x, 768.0f * static_cast<float>(p.page)) << p.step;
        EXPECT_LT(x, 768.0f * static_cast<float>(p.page + 1)) << p.step;
        EXPECT_EQ((spa->*p.icon)->parent(), spa->tool_panel);
    }
    EXPECT_FLOAT_EQ(spa->cream2_icon->scale_x(), 0.9f);
    EXPECT_EQ(spa->cream2_icon->position().x, 768.0f + 154);
}

TEST_F(SpaTest, SettingsFanIsTheSpasOwn) {
    ASSERT_NE(Setting_Playarea, nullptr);
    // The fan is reached through a global, so its parent is checked to prove that it belongs to
    // this screen.
    EXPECT_EQ(static_cast<engine::Node*>(Setting_Playarea)->parent(), spa);
    EXPECT_EQ(static_cast<engine::Node*>(Setting_Playarea)->z_order(), 5);
    EXPECT_FALSE(Setting_Playarea->is_open);
}

TEST_F(SpaTest, VideoAdsLeaveTheTreatmentAtItsStep) {
    for (int press = 0; press < 2; ++press) {
        tap_at(spa->video_ads_menu->position());
        // A press turns input off for 0.8 s; without this wait the second tap would go unheard and
        // the count would stay at one.
        wait(0.85);
    }
    EXPECT_EQ(log.count("showVideo"), 2);
    EXPECT_EQ(spa->tool_needto_use, 1);
}

// The page buttons: the back handler is what first brings the next button into reach.
class SpaPageTest : public SpaTest {
protected:
    // Taps wherever the button stands at that moment, so it still hits after a handler has moved
    // the button. The wait of 1.6 s outlasts both the input lock and the slide, so the next press
    // is heard and the panel is at rest.
    void press_next() { tap_at(spa->panel_next_button->position()); wait(1.6); }
    void press_back() { tap_at(spa->panel_back_button->position()); wait(1.6); }
    void SetUp() override {
        SpaTest::SetUp();
        // The same place the back handler gives the button, so tests can start with next without
        // pressing back first.
        spa->panel_next_button->set_position(735.42f, 380.33f);
    }
};

TEST_F(SpaPageTest, NextSlidesThePanelAfterAPauseAndLocksInput) {
    tap_at(spa->panel_next_button->position());
    EXPECT_EQ(spa->panel_page, 1);
    EXPECT_EQ(audio().effects_played("click.mp3"), 1);
    EXPECT_EQ(spa->panel_back_button->position(), (Vec2{30, 380.33f}));
    EXPECT_FALSE(Screen::input_is_on());
    // Checks at about 0.4, 0.8 and 1.6 s after the tap: still inside the pause, input back on,
    // slide finished.
    wait(0.4);
    EXPECT_EQ(spa->tool_panel->position(), (Vec2{0, 10})) << "the slide waits half a second";
    wait(0.4);
    EXPECT_TRUE(Screen::input_is_on());
    wait(0.8);
    EXPECT_EQ(spa->tool_panel->position(), (Vec2{-768, 10}));
}

TEST_F(SpaPageTest, PagesAreCountedWithoutBounds) {
    for (int i = 1; i <= 5; ++i) press_next();
    EXPECT_EQ(spa->panel_page, 5);
    EXPECT_EQ(spa->panel_next_button->position(), (Vec2{1500, 360.33f}));
    EXPECT_EQ(spa->tool_panel->position(), (Vec2{-768 * 5, 10}));
    // The panel's x is -768 times the page. Five presses forward give -3840; six back give page 5
    // - 6 = -1 and x = 768. The sixth press still works although the button has gone to x -30.
    for (int i = 1; i <= 6; ++i) press_back();
    EXPECT_EQ(spa->panel_page, -1);
    EXPECT_EQ(spa->tool_panel->position(), (Vec2{768, 10}));
    EXPECT_EQ(spa->panel_next_button->position(), (Vec2{735.42f, 380.33f}));
}

TEST_F(SpaPageTest, BackAtPageZeroHidesItselfAgain) {
    press_next();
    press_back();
    EXPECT_EQ(spa->panel_page, 0);
    EXPECT_EQ(spa->panel_back_button->position(), (Vec2{-30, 360.33f}));
    EXPECT_EQ(spa->tool_panel->position(), (Vec2{0, 10}));
}

TEST_F(SpaPageTest, TouchMissingThePageButtonsLeavesThePanel) {
    tap_at(away());
    // As long as a real press needs, so a slide started by mistake would show.
    wait(1.6);
    EXPECT_EQ(spa->panel_page, 0);
    EXPECT_EQ(spa->tool_panel->position(), (Vec2{0, 10}));
}

// Arriving at a page while the treatment still waits on the page before.
struct Arrival {
    int page;
    // The step whose tools come first on this page; arrival gives the cue only when the treatment
    // waits at exactly this step.
    int step;
    // Pointers to members rather than nodes, because the screen is built anew for every round.
    std::vector<engine::Node* S::*> pulses;
    bool advert;
};

TEST_F(SpaPageTest, ArrivingEarlyAtAPageMakesItsFirstToolsPulse) {
    const Arrival arrivals[] = {
        {1, 3, {&S::cream2_icon}, false},
        {2, 6, {&S::left_cucumber_icon, &S::right_cucumber_icon}, true},
        {3, 9, {&S::pimple_remover_icon}, false},
        {4, 12, {&S::dark_remover_icon}, true},
    };
    for (const Arrival& a : arrivals) {
        SCOPED_TRACE("page " + std::to_string(a.page));
        // The page before, at the step before and at the step itself.
        for (int step : {a.step - 1, a.step}) {
            // Each round needs a fresh screen, without pulses left from the last. The framework
            // also calls SetUp before the test and TearDown after it, so both must bear being run
            // twice in a row.
            SetUp();
            // Drops whatever was logged earlier, so the advert count below covers this arrival
            // alone.
            log.clear();
            spa->panel_page = a.page - 1;
            spa->tool_needto_use = step;
            face_at(step);  // the press's touch end, heard once input is back, finds the step to do
            press_next();
            // For page 2, both cucumber icons must be still at step 5 and both must pulse at step
            // 6.
            for (auto icon : a.pulses) EXPECT_EQ((spa->*icon)->running_action_count() > 0, step == a.step);
            EXPECT_EQ(log.count("CHARTBOOST FULLAD CALLED"), a.advert && step == a.step ? 1 : 0);
            TearDown();
        }
    }
}
