// The makeup activity: its start look, the tool bar, the side panel's categories and pages, and
// what applying an item does (ad counter, bounce, worn layer, celebration).
#include <array>
#include <set>

#include "app/scene_factories.h"
#include "outfit_test_support.h"
#include "screens/front/settings_panel.h"
#include "screens/makeup/makeup_playarea.h"

using engine::ImageNode;
using engine::Node;
using engine::Vec2;
using outfit_test::on_screen;
using outfit_test::visible_thumbs;

namespace {

// The categories in the order the screen tests them, with what the player sees of each.
enum Row { kLens, kHair, kEyeLash, kEyeShadow, kLip, kBlusher, kEarring, kNecklace, kRows };
// What one category should show. The three y lists hold the slots of the five visible thumbnails,
// top to bottom: items 1 to 5 on opening, items 6 to 10 after paging forward, and items 1 to 5
// again after paging back. They are kept apart because some categories use different slots each
// time: the necklace's first item opens at 925 but returns to 920.
struct Expect {
    const char* name;
    int tool_page;
    const char* open_sound;
    float thumb_scale;
    float rest_scale;         // after a bounce, times the mean factor
    const char* worn_item_3;  // the worn layer's image after item 3
    std::array<float, 5> opening_y;
    std::array<float, 5> forward_y;
    std::array<float, 5> back_y;
};
// Five slots, 115 apart.
constexpr std::array<float, 5> kSlots{925, 810, 695, 580, 465};
// Indexed by Row, so the rows must stay in the order of that enum. The earring is the odd one: it
// opens with another sound, and its thumbnails start at full size but rest at 0.7 once picked.
constexpr Expect kExpect[kRows] = {
    {"lens", 1, "tap_sound.mp3", 1.0f, 1.0f, "Lence 3_Use.png", kSlots, kSlots, kSlots},
    {"hair", 2, "tap_sound.mp3", 0.6f, 0.6f, "makeupHair 3_Use.png", kSlots, {915, 800, 685, 570, 455}, kSlots},
    {"eye lash", 1, "tap_sound.mp3", 0.8f, 0.8f, "Eye Lash 3_Use.png", {915, 810, 695, 580, 465},
     {920, 810, 695, 580, 465}, {915, 810, 695, 580, 465}},
    {"eye shadow", 1, "tap_sound.mp3", 0.7f, 0.7f, "Eye Shadow 3_Use.png", kSlots, kSlots, kSlots},
    {"lip", 2, "tap_sound.mp3", 1.0f, 1.0f, "Lips 3_Use.png", kSlots, kSlots, kSlots},
    {"blusher", 2, "tap_sound.mp3", 1.0f, 1.0f, "Blusher 3_Use.png", kSlots, kSlots, kSlots},
    {"earring", 3, "click.mp3", 1.0f, 0.7f, "Earing 3_Use.png", kSlots, kSlots, kSlots},
    {"necklace", 3, "tap_sound.mp3", 0.5f, 0.5f, "Neckless 3_Use.png", kSlots, {915, 810, 695, 580, 450},
     {920, 810, 695, 580, 465}},
};

class MakeupTest : public OutfitActivityTest<Makeup_screen_playarea> {
protected:
    std::vector<const Node*> other_touchables() const override { return {s->tool_next_button, s->tool_back_button}; }
    // At most one of the two loops runs. No time passes between taps, because the counter and the
    // bar change at the tap itself. Ask only for pages 1 to 3: beyond them the button needed is
    // parked off the screen and the loop would not end.
    void to_tool_page(int page) {
        while (s->tool_page < page) tap_node(s->tool_next_button);
        while (s->tool_page > page) tap_node(s->tool_back_button);
    }
    // The tool page comes first, since a category's button can be tapped only while its page is
    // showing. Opening the category that is already open changes nothing.
    void open(int row) {
        to_tool_page(kExpect[row].tool_page);
        tap_node(*cat(row).button);
        settle();
    }
};

TEST_F(MakeupTest, StartsWithTheInitialLookAndEverythingButToolPageOneParked) {
    const std::pair<ImageNode*, const char*> worn[] = {
        {s->eye_ball, "Eye-Ball.png"},         {s->eye_lash_use, "Eye Lash 4_Use.png"},
        {s->eye_shadow_use, "Eye Shadow 1_Use.png"}, {s->hair_use, "makeupHair 4_Use.png"},
        {s->lips_use, "Lips 1_Use.png"},       {s->blusher_use, "Blusher 1_Use.png"},
        {s->earring_use, "Earing 10_Use.png"}, {s->necklace_use, "Neckless 3_Use.png"},
    };
    for (auto [node, file] : worn) EXPECT_EQ(node->image_file(), file);
    EXPECT_EQ(s->earring_use->z_order(), 10);
    EXPECT_EQ(s->hair_use->z_order(), 0);
    EXPECT_EQ(s->video_ads_menu->z_order(), 100);
    EXPECT_AT(s->video_ads_menu, 60.43f, 850.25f);
    int panels = 0;
    for (Node* c : s->children())
        if (dynamic_cast<class Setting_Playarea*>(c)) {
            ++panels;
            EXPECT_EQ(c->z_order(), 5);
        }
    EXPECT_EQ(panels, 1);

    EXPECT_EQ(s->tool_page, 1);
    EXPECT_EQ(open_flags(), 0);
    EXPECT_EQ(s->side_page, 0);
    EXPECT_TRUE(visible_thumbs(*s).empty());
    // Parked things stand at x 1500 or beyond, well past the 768 width of the screen.
    for (const Node* n : {s->side_panel, s->side_next_button, s->side_back_button, s->comb_tool, s->lipstick_tool,
                          s->blusher_tool, s->earring_tool, s->necklace_tool})
        EXPECT_GE(n->position().x, 1500);
    for (const Node* n : {s->lens_tool, s->eye_lash_tool, s->eye_shadow_tool, s->tool_next_button})
        EXPECT_TRUE(on_screen(n));
    EXPECT_AT(s->tool_back_button, -30, 310.33f);
    EXPECT_FLOAT_EQ(s->side_panel->scale_y(), 0.8f);

    std::set<const Node*> distinct;
    for (int row = 0; row < kRows; ++row)
        for (int n = 1; n <= 10; ++n) {
            // A thumbnail shared by two rows or two numbers would make the set smaller than 8
            // times 10.
            distinct.insert(thumb(row, n));
            EXPECT_FLOAT_EQ(thumb(row, n)->scale_x(), kExpect[row].thumb_scale) << kExpect[row].name;
            EXPECT_EQ(thumb(row, n)->parent(), s);
        }
    EXPECT_EQ(distinct.size(), 80u);
    EXPECT_EQ(thumb(kNecklace, 7)->image_file(), "neckless_panel_7.png");
    // One past the tenth and last thumbnail.
    EXPECT_EQ(s->loop_index, 11);
}

TEST_F(MakeupTest, ToolBarPagesAndTheirUnboundedCounter) {
    tap_node(s->tool_next_button);
    EXPECT_EQ(s->tool_page, 2);
    EXPECT_AT(s->tool_back_button, 30, 310.33f);
    EXPECT_AT(s->lipstick_tool, 380, 230);
    EXPECT_AT(s->comb_tool, 150, 200);
    EXPECT_FALSE(on_screen(s->lens_tool));
    tap_node(s->tool_next_button);
    EXPECT_EQ(s->tool_page, 3);
    EXPECT_AT(s->earring_tool, 150, 200);
    EXPECT_AT(s->necklace_tool, 620, 200);
    EXPECT_FALSE(on_screen(s->tool_next_button));
    EXPECT_FALSE(on_screen(s->lipstick_tool));
    tap_node(s->tool_back_button);
    EXPECT_EQ(s->tool_page, 2);
    EXPECT_AT(s->lipstick_tool, 370, 230);  // backwards it lands at 370
    EXPECT_FALSE(on_screen(s->earring_tool));
    tap_node(s->tool_back_button);
    EXPECT_EQ(s->tool_page, 1);
    EXPECT_AT(s->tool_back_button, -30, 320.33f);
    EXPECT_AT(s->lens_tool, 150, 190);
    // Two taps forwards and two back, one click each.
    EXPECT_EQ(audio().effects_played("click.mp3"), 4);

    // The parked page buttons are what keeps the counter within 1 to 3: stepped to any other
    // page, the bar moves nothing, and only landing on 2 or 3 (forwards) or 2 or 1 (backwards) does.
    s->tool_page = 0;
    // From 0 the step forwards lands on 1, which is not a page that moves the bar in this
    // direction, so the comb stays parked. The next step lands on 2 and brings it in.
    tap_node(s->tool_next_button);
    EXPECT_EQ(s->tool_page, 1);
    EXPECT_AT(s->tool_back_button, -30, 320.33f);
    EXPECT_AT(s->comb_tool, 1500, 200);
    tap_node(s->tool_next_button);
    EXPECT_EQ(s->tool_page, 2);
    EXPECT_AT(s->comb_tool, 150, 200);
    // The same from above: the step back lands on 3, so page 2's comb stays and the earring tool
    // does not appear.
    s->tool_page = 4;
    tap_node(s->tool_back_button);
    EXPECT_EQ(s->tool_page, 3);
    EXPECT_AT(s->comb_tool, 150, 200);
    EXPECT_FALSE(on_screen(s->earring_tool));
}

TEST_F(MakeupTest, OpeningACategoryShowsItsFirstFiveAndClosesTheOthers) {
    // Every category in turn; each one closes whichever was open before.
    for (int row : {kLens, kEyeLash, kHair, kEyeShadow, kLip, kEarring, kBlusher, kNecklace, kLens}) {
        SCOPED_TRACE(kExpect[row].name);
        to_tool_page(kExpect[row].tool_page);
        // Cleared after the paging, whose taps click as well, so that the single call counted
        // below is the opening sound.
        audio().clear();
        tap_node(*cat(row).button);
        EXPECT_EQ(audio().effects_played(kExpect[row].open_sound), 1);
        EXPECT_EQ(audio().calls().size(), 1u);
        // Input comes back 0.7 s after the tap; 0.65 s and then 0.75 s look at it from both sides.
        run_for(0.65);
        EXPECT_FALSE(Screen::input_is_on());
        run_for(0.1);
        EXPECT_TRUE(Screen::input_is_on());
        settle();
        EXPECT_EQ(*cat(row).open, 1);
        // With this category's own flag at 1, a total of 1 means that no other is open.
        EXPECT_EQ(open_flags(), 1);
        EXPECT_EQ(s->side_page, 0);
        EXPECT_EQ(visible_thumbs(*s), items(row, 1));
        for (int i = 0; i < 5; ++i) EXPECT_AT(thumb(row, i + 1), 715, kExpect[row].opening_y[i]);
        EXPECT_AT(s->side_panel, 700, 680);
        EXPECT_AT(s->side_next_button, 725.44f, row == kLens ? 370.0f : 375.0f);
        EXPECT_AT(s->side_back_button, 1500, 970);
        for (int other = 0; other < kRows; ++other) {
            if (other == row) continue;
            // All ten are checked, so items left over from a second side page would be caught too.
            for (int n = 1; n <= 10; ++n) EXPECT_GE(thumb(other, n)->position().x, 1500);
        }
    }
}

TEST_F(MakeupTest, TheButtonOfTheOpenCategoryDoesNothing) {
    for (int row = 0; row < kRows; ++row) {
        SCOPED_TRACE(kExpect[row].name);
        open(row);
        // Opening the category made a sound of its own, which must not be mistaken for one made by
        // the second tap.
        audio().clear();
        log.clear();
        tap_node(*cat(row).button);
        EXPECT_TRUE(audio().calls().empty());
        EXPECT_TRUE(Screen::input_is_on());
        // A tap that had locked input would have left its timed return waiting here.
        EXPECT_FALSE(s->is_scheduled(&Screen::set_touch_enable));
        EXPECT_FALSE(anything_moving());
        EXPECT_EQ(*cat(row).open, 1);
        EXPECT_EQ(open_flags(), 1);
    }
}

TEST_F(MakeupTest, ThumbnailsPutAwayAtOnceDoNotSlideBackIn) {
    // Input returns 0.7 s after a category opens, while its thumbnails still slide for 0.1 s;
    // opening the next category then must not leave them in the panel.
    struct Case {
        int first, second;
    };
    // Hair and lip share a tool page; going from eye lash to hair needs a tool page step in
    // between, while the first slide is still running.
    for (Case c : {Case{kHair, kLip}, Case{kEyeLash, kHair}}) {
        SCOPED_TRACE(kExpect[c.first].name);
        to_tool_page(kExpect[c.first].tool_page);
        tap_node(*cat(c.first).button);
        // Between 0.7 s, when input returns, and 0.8 s, when the slide ends. The two assertions
        // below stop the test if that window is missed, as the rest would then prove nothing. This
        // is also why open() is not used: it would play the slide out.
        run_for(0.72);
        ASSERT_TRUE(Screen::input_is_on());
        ASSERT_GT(thumb(c.first, 1)->running_action_count(), 0);
        to_tool_page(kExpect[c.second].tool_page);
        tap_node(*cat(c.second).button);
        for (int n = 1; n <= 10; ++n) {
            EXPECT_GE(thumb(c.first, n)->position().x, 1500);  // at once, not sliding
            // An action still running would carry the thumbnail back to its slot after it had been
            // parked.
            EXPECT_EQ(thumb(c.first, n)->running_action_count(), 0);
        }
        settle();
        EXPECT_EQ(visible_thumbs(*s), items(c.second, 1));
    }
}

TEST_F(MakeupTest, SidePagesMoveThumbnailsOnlyWhenTheCounterLandsOnOneOrZero) {
    open(kLens);
    tap_node(s->side_next_button);
    EXPECT_EQ(s->side_page, 1);
    ASSERT_TRUE(on_screen(s->side_next_button));  // still sliding away
    // The first tap lands on 1 and slides items 6 to 10 in. This one only raises the counter to 2,
    // and the slide already begun goes on.
    tap_node(s->side_next_button);
    EXPECT_EQ(s->side_page, 2);
    EXPECT_EQ(audio().effects_played("click.mp3"), 2);
    settle();
    EXPECT_EQ(visible_thumbs(*s), items(kLens, 6));
    EXPECT_AT(s->side_back_button, 716, 1000);

    tap_node(s->side_back_button);
    EXPECT_EQ(s->side_page, 1);
    // From 2 back to 1 no thumbnail moves; only the tap that reaches 0 brings the first five back.
    for (int n = 1; n <= 10; ++n) EXPECT_EQ(thumb(kLens, n)->running_action_count(), 0);
    ASSERT_TRUE(on_screen(s->side_back_button));
    tap_node(s->side_back_button);
    EXPECT_EQ(s->side_page, 0);
    settle();
    EXPECT_EQ(visible_thumbs(*s), items(kLens, 1));
    for (int n = 6; n <= 10; ++n) EXPECT_EQ(thumb(kLens, n)->position().x, 7150);  // lens items go far right
    // Paging back leaves this button at 726.44, one unit right of where opening the category puts
    // it.
    EXPECT_AT(s->side_next_button, 726.44f, 370);
    EXPECT_AT(s->side_back_button, 1500, 970);

    // Below 0 as well: back again while the back button slides away, and the next step forward
    // lands on 0, which moves no thumbnail; only the step after that shows items 6 to 10.
    tap_node(s->side_next_button);
    settle();
    tap_node(s->side_back_button);
    ASSERT_TRUE(on_screen(s->side_back_button));
    tap_node(s->side_back_button);
    EXPECT_EQ(s->side_page, -1);
    settle();
    tap_node(s->side_next_button);
    EXPECT_EQ(s->side_page, 0);
    settle();
    EXPECT_EQ(visible_thumbs(*s), items(kLens, 1));
    tap_node(s->side_back_button);
    EXPECT_EQ(s->side_page, -1);
    settle();
    // From -1 the two taps pass 0, which moves nothing, and land on 1, which shows items 6 to 10.
    tap_node(s->side_next_button);
    tap_node(s->side_next_button);  // while it slides away
    EXPECT_EQ(s->side_page, 1);
    settle();
    EXPECT_EQ(visible_thumbs(*s), items(kLens, 6));
    tap_node(s->side_back_button);
    settle();
    EXPECT_EQ(visible_thumbs(*s), items(kLens, 1));

    // A category opened from page 2 starts again on page 0.
    tap_node(s->side_next_button);
    tap_node(s->side_next_button);
    settle();
    ASSERT_EQ(s->side_page, 2);
    open(kEyeShadow);
    EXPECT_EQ(s->side_page, 0);
    EXPECT_EQ(visible_thumbs(*s), items(kEyeShadow, 1));
}

TEST_F(MakeupTest, PagingForwardAndBackUsesEachCategorysSlots) {
    for (int row = 0; row < kRows; ++row) {
        SCOPED_TRACE(kExpect[row].name);
        open(row);
        tap_node(s->side_next_button);
        settle();
        EXPECT_EQ(visible_thumbs(*s), items(row, 6));
        // Slot i holds item i + 6 on the second side page. Hair sits 10 lower there in every slot;
        // the necklace differs only in its first and last.
        for (int i = 0; i < 5; ++i) EXPECT_AT(thumb(row, i + 6), 715, kExpect[row].forward_y[i]);
        tap_node(s->side_back_button);
        settle();
        for (int i = 0; i < 5; ++i) EXPECT_AT(thumb(row, i + 1), 715, kExpect[row].back_y[i]);
    }
}

TEST_F(MakeupTest, AThumbnailIsAppliedWhileItSlidesIn) {
    open(kLens);
    tap_node(s->side_next_button);
    ImageNode* sixth = thumb(kLens, 6);
    // Steps one frame at a time until some point of the sixth thumbnail is covered by nothing else
    // that takes touches. The limit of 60 frames makes a thumbnail that never comes free fail the
    // assertions below instead of hanging the test.
    for (int i = 0; i < 60 && !outfit_test::free_point(sixth, outfit_test::touchables(*s)); ++i) frames(1);
    // Still moving and still right of its slot, so the tap really meets it in mid-slide.
    ASSERT_GT(sixth->running_action_count(), 0);
    ASSERT_GT(sixth->position().x, 715);
    tap_node(sixth);
    EXPECT_EQ(s->eye_ball->image_file(), "Lence 6_Use.png");
    // The ad counter goes up by one for each item applied.
    EXPECT_EQ(FullScreen_ad, 1);
}

TEST_F(MakeupTest, OverlappingThumbnailsAreAllPickedInTestOrder) {
    open(kLens);
    // Two more thumbnails stacked on lens 1: lens 2 and hair 3.
    const Vec2 at = thumb(kLens, 1)->position();
    thumb(kLens, 2)->set_position(at);
    thumb(kHair, 3)->set_position(at);
    // One touch picks all three: lens 1, lens 2, then hair 3. The counter, the sound and the cheer
    // each go three times, and the later lens overwrites the earlier one.
    touch(at);
    EXPECT_EQ(FullScreen_ad, 3);
    EXPECT_EQ(audio().effects_played("texture_change.mp3"), 3);
    EXPECT_EQ(s->eye_ball->image_file(), "Lence 2_Use.png");  // lens 1, then lens 2
    EXPECT_EQ(s->hair_use->image_file(), "makeupHair 3_Use.png");
    EXPECT_EQ(log.count_containing("case"), 3);
    // One effect per cheer drawn: a cheer drawn twice on the same spot starts its effect over.
    size_t drawn = 0;
    // Adds 1 for each different cheer in the log, however often it was drawn. Three picks that
    // draw one cheer twice and another once give 2, and two effects on screen.
    for (const auto& cheer : outfit_test::kCheers) drawn += log.contains(cheer.log);
    EXPECT_EQ(outfit_test::effects(*s).size(), drawn);
}

TEST_F(MakeupTest, AppliedItemsDressTheFaceAndBounceTheThumbnail) {
    // The bounce ends at this factor times the category's resting scale, so hair rests at 0.6
    // times it.
    const float m = s->mean_factor();
    for (int row = 0; row < kRows; ++row) {
        SCOPED_TRACE(kExpect[row].name);
        open(row);
        ImageNode* worn = *cat(row).worn;
        // Noted before the pick, because applying an item must change only the picture of the worn
        // layer, not its place or its depth.
        const Vec2 where = worn->position();
        const int z = worn->z_order();
        pick(row, 3);
        EXPECT_EQ(worn->image_file(), kExpect[row].worn_item_3);
        EXPECT_EQ(worn->position(), where);
        EXPECT_EQ(worn->z_order(), z);
        EXPECT_FLOAT_EQ(thumb(row, 3)->scale_x(), m * kExpect[row].rest_scale);
        EXPECT_FLOAT_EQ(thumb(row, 3)->scale_y(), m * kExpect[row].rest_scale);
        // The neighbour was not tapped and keeps its first scale, without the mean factor.
        EXPECT_FLOAT_EQ(thumb(row, 4)->scale_x(), kExpect[row].thumb_scale);
    }
    // The earring thumbnail stays at 0.7 through paging and a second tap.
    open(kEarring);
    EXPECT_FLOAT_EQ(thumb(kEarring, 3)->scale_x(), 0.7f * m);
    // Paging away and back moves the thumbnail and must not reset its scale to the 1.0 it started
    // with.
    tap_node(s->side_next_button);
    settle();
    tap_node(s->side_back_button);
    settle();
    EXPECT_FLOAT_EQ(thumb(kEarring, 3)->scale_x(), 0.7f * m);
    pick(kEarring, 3);
    EXPECT_FLOAT_EQ(thumb(kEarring, 3)->scale_y(), 0.7f * m);
}

TEST_F(MakeupTest, TheEleventhAndTwentyFirstItemsRequestAFullScreenAd) {
    open(kLip);
    for (int i = 1; i <= 21; ++i) {
        // Goes round items 1 to 5, all on the first side page, so no paging is needed: item 6 is
        // thumbnail 1 again, and so is item 21.
        pick(kLip, (i - 1) % 5 + 1);
        EXPECT_EQ(ads(), i >= 21 ? 2 : i >= 11 ? 1 : 0) << "item " << i;
        if (i == 11 || i == 21) {
            // The item that sets off the ad is itself counted as the first of the next round, so
            // ten items lie between one request and the next.
            EXPECT_EQ(FullScreen_ad, 1);
        }
    }
}

TEST_F(MakeupTest, EveryItemIsCheeredAndEachEffectLeavesOnceSpent) {
    open(kBlusher);
    for (int i = 1; i <= 6; ++i) {
        // Cleared each round, so that the log and the sounds show this item's cheer alone.
        log.clear();
        audio().clear();
        // Takes thumbnails 2, 3, 4, 5, 1, 2, so the same one is not tapped twice running.
        tap_node(thumb(kBlusher, i % 5 + 1));
        EXPECT_FALSE(Screen::input_is_on());
        const auto all = outfit_test::effects(*s);
        ASSERT_FALSE(all.empty());
        // An upper bound only: earlier effects may have left already, and a cheer drawn again
        // starts its effect over instead of adding one.
        EXPECT_LE(all.size(), static_cast<size_t>(i));
        // The newest effect comes last, and the screen's particle member points at it.
        EXPECT_EQ(all.back(), s->particle);
        int cases = 0;
        for (const auto& cheer : outfit_test::kCheers)
            if (log.contains(cheer.log)) {
                ++cases;
                EXPECT_EQ(audio().effects_played(cheer.voice), 1);
                EXPECT_EQ(s->particle->file(), cheer.effect);
            }
        EXPECT_EQ(cases, 1);
        EXPECT_AT(s->particle, 358, 560);
        EXPECT_EQ(s->particle->z_order(), 5);
        // The same 0.7 s lock as on opening a category, again looked at from both sides; the next
        // round's tap needs it lifted.
        run_for(0.65);
        EXPECT_FALSE(Screen::input_is_on());
        run_for(0.1);
        EXPECT_TRUE(Screen::input_is_on());
    }
    run_for(5);
    EXPECT_TRUE(outfit_test::effects(*s).empty()) << "spent celebrations leave the screen";
    // Read after the effect has left the screen, so the member must still keep it alive.
    EXPECT_TRUE(s->particle->is_finished());
}

}  // namespace
