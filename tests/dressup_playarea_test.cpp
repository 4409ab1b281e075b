// The dress-up activity: its start look, the category buttons, the side panel's categories and
// pages, and what a pick does (ad counter shared with the makeup, bounce, worn layer, celebration).
#include <array>
#include <set>

#include "app/scene_factories.h"
#include "outfit_test_support.h"
#include "screens/dressup/dressup_playarea.h"
#include "screens/front/settings_panel.h"
#include "screens/makeup/makeup_playarea.h"

using engine::ImageNode;
using engine::Node;
using engine::Vec2;
using outfit_test::on_screen;
using outfit_test::visible_thumbs;

namespace {

// The values index kExpect and are passed to cat(), thumb(), items() and pick() as the row, so a
// new category needs its place here and in kExpect in the same order. kRows stays last because it
// serves as the count, six.
enum Row { kHair, kDress, kEarring, kNecklace, kBracelet, kShoe, kRows };
using Ys = std::array<float, 5>;
// What the tests expect of one category. The numbers are compared with node positions after
// movement has ended, so a change to the layout of the screen has to be repeated here.
struct Expect {
    const char* name;
    const char* open_log;
    float pulse;  // seconds per half of the button's pulse
    const char* start_worn;
    const char* worn_item_3;
    Vec2 worn_at;
    int worn_z;
    Vec2 button_at;
    // Heights of five thumbnails each. At x 715 stand opening (items 1 to 5 after the category
    // button), back (items 1 to 5 after paging back) and forward (items 6 to 10). At x 1500 are
    // the places where a page is put away: forward_away for items 1 to 5, back_away for items 6 to
    // 10.
    Ys opening, back, forward, forward_away, back_away;
};
// Rows follow the order of Row. The lists of one category may differ slightly: hair item 1 opens
// at 755, returns at 750 when paged back to, and is put away at 770.
constexpr Expect kExpect[kRows] = {
    {"hair", "Main hair_btn", 0.5f, "Hair-8_Use.png", "Hair-3_Use.png", {399.973328f, 875.403137f}, 6, {70, 560},
     {755, 650, 530, 400, 280}, {750, 650, 530, 400, 280}, {740, 630, 540, 400, 280}, {770, 605, 455, 295, 380},
     {705, 590, 483, 381, 240}},
    {"dress", "Main dress_btn", 0.2f, "Dress 4_Use.png", "Dress 3_Use.png", {398.974976f, 446.109894f}, 5, {70, 820},
     {750, 620, 495, 375, 255}, {750, 620, 495, 375, 255}, {750, 620, 495, 375, 255}, {800, 650, 524, 414, 265},
     {800, 650, 524, 390, 265}},
    {"earring", "Main earing_btn", 0.2f, "Earing-4_Use.png", "Earing-3_Use.png", {396.978241f, 876.401489f}, 10,
     {70, 690}, {750, 630, 515, 415, 300}, {750, 630, 515, 415, 300}, {750, 630, 515, 415, 300},
     {780, 680, 580, 480, 380}, {280, 780, 680, 580, 480}},
    {"necklace", "Main neckless_btn", 0.2f, "Neckless-8_Use.png", "Neckless-3_Use.png", {399.974976f, 793.539185f}, 5,
     {70, 430}, {730, 630, 530, 420, 300}, {730, 630, 530, 420, 300}, {730, 630, 530, 420, 300},
     {780, 680, 580, 480, 380}, {780, 780, 680, 580, 480}},
    {"bracelet", "Main Braclate_btn", 0.2f, "Braclate 10_Use.png", "Braclate 3_Use.png", {395, 977}, 500, {70, 300},
     {730, 620, 500, 370, 260}, {730, 620, 500, 370, 260}, {730, 620, 500, 370, 260}, {790, 650, 518, 376, 248},
     {730, 620, 500, 370, 260}},
    {"shoe", "Main shoes_btn", 0.2f, "Shoe 3_use.png", "Shoe 3_use.png", {460.873352f, 146.600174f}, 0, {70, 170},
     {745, 610, 485, 365, 250}, {740, 610, 485, 365, 250}, {725, 610, 485, 365, 260}, {760, 610, 500, 375, 250},
     {760, 610, 500, 375, 250}},
};
// Heights at x 1500 of the ten thumbnails of a category that is not open, with item n at index n -
// 1. The steps of 100 start over after item 6: item 6 rests at 310 and item 7 at 810 again.
constexpr std::array<float, 10> kPutAwayY{810, 710, 610, 510, 410, 310, 810, 710, 610, 510};

// Adds a way to open a category on top of the shared outfit fixture, which supplies the screen s
// and the lookups by row.
class DressupTest : public OutfitActivityTest<Dressup_playarea> {
protected:
    // Leaves the category open with its thumbnails at rest, also when another category was open
    // before.
    void open(int row) {
        // A button left of the screen cannot be tapped. The wait happens on the first call of a
        // test, and later calls find the buttons in place.
        if ((*cat(row).button)->position().x < 0) run_for(0.5);  // the buttons slide in first
        tap_node(*cat(row).button);
        settle();
    }
};

// Checks the screen before any time has passed, then once more after the half second in which the
// buttons arrive.
TEST_F(DressupTest, StartsWithTheStartLookButtonsSlidingInAndThePanelAway) {
    for (int row = 0; row < kRows; ++row) {
        SCOPED_TRACE(kExpect[row].name);
        const ImageNode* worn = *cat(row).worn;
        EXPECT_EQ(worn->image_file(), kExpect[row].start_worn);
        EXPECT_AT(worn, kExpect[row].worn_at.x, kExpect[row].worn_at.y);
        EXPECT_EQ(worn->z_order(), kExpect[row].worn_z);
        EXPECT_LT((*cat(row).button)->position().x, 0);
        // Thumbnails are numbered from 1 to 10, and an x of 1500 or more is off the screen to the
        // right.
        for (int n = 1; n <= 10; ++n) {
            EXPECT_FLOAT_EQ(thumb(row, n)->scale_x(), 0.6f);
            EXPECT_GE(thumb(row, n)->position().x, 1500);
        }
    }
    EXPECT_AT(thumb(kHair, 2), 1500, 605);
    EXPECT_AT(thumb(kShoe, 2), 1500, 680);
    EXPECT_EQ(s->loop_index, 11);
    EXPECT_EQ(s->video_ads_menu->z_order(), 100);
    EXPECT_AT(s->video_ads_menu, 200, 820);
    EXPECT_EQ(s->video_ads_item->tag(), 1);
    // The settings panel is looked for among all children by its type, so a second one added by
    // mistake would be counted too.
    int panels = 0;
    for (Node* c : s->children())
        if (dynamic_cast<class Setting_Playarea*>(c)) {
            ++panels;
            EXPECT_EQ(c->z_order(), 550);
        }
    EXPECT_EQ(panels, 1);
    EXPECT_FLOAT_EQ(s->side_panel->scale_y(), 0.9f);
    for (const Node* n : {s->side_panel, s->side_next_button, s->side_back_button}) EXPECT_GE(n->position().x, 1500);

    // Log lines of creation, in order.
    std::vector<std::string> main_lines;
    // rfind with start position 0 can match only at the very beginning, so this keeps the lines
    // that start with "Main " and ignores those that merely contain it.
    for (const auto& l : log.lines())
        if (l.rfind("Main ", 0) == 0) main_lines.push_back(l);
    // The whole list is compared, so an extra, missing or reordered "Main " line fails.
    EXPECT_EQ(main_lines, (std::vector<std::string>{"Main Dressup", "Main lash", "Main useitem", "Main panel",
                                                      "Main Setting_Playarea"}));

    run_for(0.5);
    for (int row = 0; row < kRows; ++row) EXPECT_AT(*cat(row).button, kExpect[row].button_at.x, kExpect[row].button_at.y);
    // With the buttons in place no category is open yet, so no thumbnail may show.
    EXPECT_TRUE(visible_thumbs(*s).empty());
}

TEST_F(DressupTest, OpeningACategoryShowsItsFirstFiveAndPutsAwayTheRest) {
    run_for(0.5);
    // Hair comes twice: first with nothing open, then after the shoes, when its own thumbnails
    // have been put away by the other categories and must come back to the opening places.
    for (int row : {kHair, kDress, kEarring, kNecklace, kBracelet, kShoe, kHair}) {
        SCOPED_TRACE(kExpect[row].name);
        audio().clear();
        log.clear();
        ImageNode* button = *cat(row).button;
        tap_node(button);
        EXPECT_TRUE(log.contains(kExpect[row].open_log));
        EXPECT_EQ(audio().effects_played("tap_sound.mp3"), 1);
        // The tap sound has to be the only audio call of any kind, not just the only effect.
        EXPECT_EQ(audio().calls().size(), 1u);
        // Stops one frame before the first half of the pulse ends, where the scale is close to its
        // low point of 0.9. For hair that is 0.5 - 1/60, about 0.483 s after the tap.
        run_for(kExpect[row].pulse - 1.0 / 60);
        EXPECT_NEAR(button->scale_x(), 0.9f, 0.01f);
        // The pulse cancels out: whatever its length, 0.95 - 1/60 s, about 0.93 s, have now passed
        // since the tap. Input is still off here and back on 0.1 s later, which places the end of
        // the pause near one second.
        run_for(0.95 - kExpect[row].pulse);
        EXPECT_FALSE(Screen::input_is_on());
        run_for(0.1);
        EXPECT_TRUE(Screen::input_is_on());
        EXPECT_FLOAT_EQ(button->scale_x(), 1.0f);
        EXPECT_EQ(*cat(row).open, 1);
        EXPECT_EQ(open_flags(), 1);
        EXPECT_EQ(s->side_page, 0);
        EXPECT_EQ(visible_thumbs(*s), items(row, 1));
        for (int i = 0; i < 5; ++i) EXPECT_AT(thumb(row, i + 1), 715, kExpect[row].opening[i]);
        EXPECT_AT(s->side_panel, 700, 500);
        // Opening the dresses puts the next button one unit lower than the other categories do.
        // Paging back uses 171.559189 for the dresses as well, see PagingUsesEachCategorysPlaces.
        EXPECT_AT(s->side_next_button, 726.437134f, row == kDress ? 170.559189f : 171.559189f);
        EXPECT_AT(s->side_back_button, 1500, 820);
        // Holds for categories that were never opened as well as for the one just left, so each
        // opening has to place the thumbnails of all the others.
        for (int other = 0; other < kRows; ++other) {
            if (other == row) continue;
            for (int n = 1; n <= 10; ++n) EXPECT_AT(thumb(other, n), 1500, kPutAwayY[n - 1]);
        }
    }
}

// A second tap must not start the pulse, the sound or the input pause again, and must not close
// the category.
TEST_F(DressupTest, TheButtonOfTheOpenCategoryDoesNothing) {
    for (int row = 0; row < kRows; ++row) {
        SCOPED_TRACE(kExpect[row].name);
        open(row);
        audio().clear();
        log.clear();
        tap_node(*cat(row).button);
        EXPECT_TRUE(audio().calls().empty());
        EXPECT_FALSE(log.contains(kExpect[row].open_log));
        EXPECT_TRUE(Screen::input_is_on());
        // Screen::set_touch_enable is the scheduled call that gives input back, so finding it
        // unscheduled shows that no pause was begun.
        EXPECT_FALSE(s->is_scheduled(&Screen::set_touch_enable));
        EXPECT_FALSE(anything_moving());
        EXPECT_EQ(open_flags(), 1);
    }
}

// Goes one page forward and back in each category and checks both pages, the one that arrives and
// the one that leaves.
TEST_F(DressupTest, PagingUsesEachCategorysPlaces) {
    for (int row = 0; row < kRows; ++row) {
        SCOPED_TRACE(kExpect[row].name);
        open(row);
        tap_node(s->side_next_button);
        // Checked before settle(), since a scheduled call would have run and gone by the time
        // everything rests.
        EXPECT_FALSE(s->is_scheduled(&Screen::set_touch_enable));  // paging pauses nothing
        settle();
        EXPECT_EQ(visible_thumbs(*s), items(row, 6));
        EXPECT_AT(s->side_back_button, 716, 839.46051f);
        // The same slot i stands for item i + 6 on the second page and item i + 1 on the first.
        // For earrings paged back, item 6 leaves to 280 and item 7 to 780.
        for (int i = 0; i < 5; ++i) {
            EXPECT_AT(thumb(row, i + 6), 715, kExpect[row].forward[i]);
            EXPECT_AT(thumb(row, i + 1), 1500, kExpect[row].forward_away[i]);
        }
        tap_node(s->side_back_button);
        settle();
        EXPECT_EQ(visible_thumbs(*s), items(row, 1));
        EXPECT_AT(s->side_next_button, 726.437134f, 171.559189f);
        for (int i = 0; i < 5; ++i) {
            EXPECT_AT(thumb(row, i + 1), 715, kExpect[row].back[i]);
            EXPECT_AT(thumb(row, i + 6), 1500, kExpect[row].back_away[i]);
        }
    }
    // The sounds are not cleared inside the loop, so this is the total for all categories: of the
    // two paging taps in each, only the step forward plays click.mp3.
    EXPECT_EQ(audio().effects_played("click.mp3"), kRows);
}

// side_page is a plain counter without limits. Thumbnails move when a step forward lands on 1 or a
// step back lands on 0; other steps change the number alone.
TEST_F(DressupTest, ThePageCounterMovesThumbnailsOnlyWhenItLandsOnOneOrZero) {
    open(kDress);
    tap_node(s->side_next_button);
    ASSERT_TRUE(on_screen(s->side_next_button));  // still sliding away
    // The next button can be hit twice because it is still sliding off, which takes the counter
    // from 1 to 2 while the second page stays.
    tap_node(s->side_next_button);
    EXPECT_EQ(s->side_page, 2);
    settle();
    EXPECT_EQ(visible_thumbs(*s), items(kDress, 6));

    audio().clear();
    tap_node(s->side_back_button);
    EXPECT_EQ(s->side_page, 1);
    EXPECT_EQ(audio().effects_played("tap_sound.mp3"), 1);
    // Coming back from 2 to 1 plays the sound but must start no movement, since items 6 to 10 are
    // already showing.
    for (int n = 1; n <= 10; ++n) EXPECT_EQ(thumb(kDress, n)->running_action_count(), 0);
    ASSERT_TRUE(on_screen(s->side_back_button));
    tap_node(s->side_back_button);
    EXPECT_EQ(s->side_page, 0);
    settle();
    EXPECT_EQ(visible_thumbs(*s), items(kDress, 1));

    // Below 0 too: the next step forward then lands on 0 and shows nothing new.
    tap_node(s->side_next_button);
    settle();
    tap_node(s->side_back_button);
    // Again a second tap on a button that is still leaving: the first lands on 0 and shows items 1
    // to 5, the second goes on to -1.
    tap_node(s->side_back_button);
    EXPECT_EQ(s->side_page, -1);
    settle();
    tap_node(s->side_next_button);
    EXPECT_EQ(s->side_page, 0);
    settle();
    EXPECT_EQ(visible_thumbs(*s), items(kDress, 1));
    // The step forward brings the back button in even though the first page is still showing.
    EXPECT_TRUE(on_screen(s->side_back_button));

    // A category button sets the counter back to 0 from wherever it stands.
    tap_node(s->side_back_button);
    settle();
    ASSERT_EQ(s->side_page, -1);
    open(kShoe);
    EXPECT_EQ(s->side_page, 0);
    EXPECT_EQ(visible_thumbs(*s), items(kShoe, 1));
}

// Thumbnails take touches during their slide, since paging does not pause input.
TEST_F(DressupTest, AThumbnailIsPickedWhileItSlidesIn) {
    open(kHair);
    tap_node(s->side_next_button);
    ImageNode* sixth = thumb(kHair, 6);
    // Steps one frame at a time, at most 60, until some point of the sixth thumbnail is not
    // covered by another touchable node. The two assertions after it make sure the slide is not
    // over by then.
    for (int i = 0; i < 60 && !outfit_test::free_point(sixth, outfit_test::touchables(*s)); ++i) frames(1);
    ASSERT_GT(sixth->running_action_count(), 0);
    ASSERT_GT(sixth->position().x, 715);
    tap_node(sixth);
    EXPECT_EQ(s->hair_use->image_file(), "Hair-6_Use.png");
    EXPECT_TRUE(log.contains("Main sidepanel_hair"));
    EXPECT_EQ(FullScreen_ad, 1);
}

// One touch is tested against every thumbnail and does not stop at the first hit, so each one
// under the finger is picked, counted and heard.
TEST_F(DressupTest, OverlappingThumbnailsAreAllPickedInTestOrder) {
    open(kHair);
    const Vec2 at = thumb(kHair, 1)->position();
    // Shoe and dress thumbnails are placed by hand onto the first hair thumbnail; their categories
    // are not open, yet they can be picked.
    thumb(kShoe, 4)->set_position(at);
    thumb(kDress, 2)->set_position(at);
    touch(at);
    EXPECT_EQ(FullScreen_ad, 3);
    EXPECT_EQ(audio().effects_played("texture_change.mp3"), 3);
    EXPECT_EQ(s->hair_use->image_file(), "Hair-1_Use.png");
    EXPECT_EQ(s->dress_use->image_file(), "Dress 2_Use.png");
    EXPECT_EQ(s->shoe_use->image_file(), "Shoe 4_use.png");
    const auto all = outfit_test::effects(*s);
    ASSERT_EQ(all.size(), 3u);
    // Each cheer goes to its own item: hair, dress, shoe in the order of the tests.
    EXPECT_AT(all[0], 399, 875);
    EXPECT_AT(all[1], 398, 446);
    EXPECT_AT(all[2], 460, 146);
    // particle holds only the latest cheer, here the one for the shoe.
    EXPECT_EQ(s->particle, all[2]);
}

TEST_F(DressupTest, PicksDressTheCharacterAndAreCheeredOnTheItem) {
    // After its bounce a thumbnail rests at 0.6 times this factor, while at the start of the
    // screen its scale is plain 0.6.
    const float m = s->mean_factor();
    int picked = 0;
    for (int row = 0; row < kRows; ++row) {
        SCOPED_TRACE(kExpect[row].name);
        open(row);
        // Cleared after opening, so that the log and sound checks below see this pick alone.
        log.clear();
        audio().clear();
        tap_node(thumb(row, 3));
        ++picked;
        ImageNode* worn = *cat(row).worn;
        EXPECT_EQ(worn->image_file(), kExpect[row].worn_item_3);
        EXPECT_AT(worn, kExpect[row].worn_at.x, kExpect[row].worn_at.y);
        EXPECT_EQ(worn->z_order(), kExpect[row].worn_z);
        EXPECT_EQ(log.contains("Main sidepanel_hair"), row == kHair);
        EXPECT_EQ(audio().effects_played("texture_change.mp3"), 1);
        // The cast drops the fraction, so hair at 399.97, 875.40 is cheered at 399, 875.
        EXPECT_EQ(s->particle_x, static_cast<int>(kExpect[row].worn_at.x));
        EXPECT_EQ(s->particle_y, static_cast<int>(kExpect[row].worn_at.y));

        const auto all = outfit_test::effects(*s);
        ASSERT_FALSE(all.empty());
        // Cheers of earlier picks may still be running or may already have left, so only an upper
        // limit is certain.
        EXPECT_LE(all.size(), static_cast<size_t>(picked));
        EXPECT_EQ(all.back(), s->particle);
        EXPECT_EQ(s->particle->z_order(), 25);
        EXPECT_AT(s->particle, s->particle_x, s->particle_y);
        // Any of the known cheers will do, but exactly one, and its log line, voice and effect
        // file must belong together.
        int cases = 0;
        for (const auto& cheer : outfit_test::kCheers)
            if (log.contains(cheer.log)) {
                ++cases;
                EXPECT_EQ(audio().effects_played(cheer.voice), 1);
                EXPECT_EQ(s->particle->file(), cheer.effect);
            }
        EXPECT_EQ(cases, 1);

        run_for(0.95);
        EXPECT_FALSE(Screen::input_is_on());
        run_for(0.1);
        EXPECT_TRUE(Screen::input_is_on());
        EXPECT_FLOAT_EQ(thumb(row, 3)->scale_x(), 0.6f * m);
        EXPECT_FLOAT_EQ(thumb(row, 3)->scale_y(), 0.6f * m);
    }
    // Picking the item already worn counts and cheers again.
    pick(kShoe, 3);
    EXPECT_EQ(FullScreen_ad, kRows + 1);
    ASSERT_FALSE(outfit_test::effects(*s).empty());
    EXPECT_EQ(outfit_test::effects(*s).back(), s->particle);
    // Spent cheers leave the screen; the last one is still known.
    run_for(3);
    EXPECT_TRUE(outfit_test::effects(*s).empty());
    EXPECT_EQ(s->particle->parent(), nullptr);
}

// Both activities raise the same global counter. A pick that finds it at 10 shows the ad and
// leaves it at 1, so ads come with items 11 and 21.
TEST_F(DressupTest, MakeupAndDressUpItemsCountTogetherForTheFullScreenAd) {
    // Six items in the makeup activity, then on to the dress-up.
    start(make_makeup_scene());
    auto* makeup = dynamic_cast<Makeup_screen_playarea*>(running_screen());
    ASSERT_NE(makeup, nullptr);
    touch_node(*makeup, makeup->lens_tool);
    settle();
    for (int i = 1; i <= 6; ++i) {
        // Maps items to thumbnails 1 to 5 and around again, so item 6 uses thumbnail 1.
        touch_node(*makeup, makeup->lens_thumbs[(i - 1) % 5 + 1]);
        settle();
    }
    EXPECT_EQ(FullScreen_ad, 6);
    enter();
    open(kNecklace);
    for (int i = 7; i <= 21; ++i) {
        // The same cycle goes on with the first five necklaces, which are on screen after opening:
        // item 7 picks number 2.
        pick(kNecklace, (i - 1) % 5 + 1);
        EXPECT_EQ(ads(), i >= 21 ? 2 : i >= 11 ? 1 : 0) << "item " << i;
    }
    // Item 21 showed the second ad and set the counter to 1.
    EXPECT_EQ(FullScreen_ad, 1);

    // A counter left at 10 brings the ad with the very next pick.
    FullScreen_ad = 10;
    pick(kNecklace, 2);
    EXPECT_EQ(ads(), 3);
    EXPECT_EQ(FullScreen_ad, 1);
}

}  // namespace
