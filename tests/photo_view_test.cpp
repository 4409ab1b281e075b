// The photo view: the look, the background cycle, the camera, the video-ads button, the back key.
#include <algorithm>
#include <string>

#include "engine/particle_emitter.h"
#include "photo_view_fixture.h"
#include "screens/front/settings_panel.h"

namespace {

// One row ties a layer of the view to the global pick that decides its picture, with the file
// expected for pick 10 and for pick 3, and the place and z order expected for both. The layer is a
// pointer to member because the table exists before any view does; it is applied to each view the
// test opens. The pick is a plain pointer, so the test can write the global through it.
struct WornCase {
    engine::ImageNode* photo_view_playarea::*layer;
    int* pick;
    const char* at_10;
    const char* at_3;
    float x, y;
    int z;
};

// File names are written out in full because no single pattern yields them: separators differ from
// row to row, and the dress expects number 4 for pick 10 while the other rows expect 10.
const WornCase kWorn[] = {
    {&photo_view_playarea::shoe_use, &pass_shoes_count, "Shoe 10_use.png", "Shoe 3_use.png", 460.873352f, 146.600174f, 0},
    {&photo_view_playarea::dress_use, &pass_dress_count, "Dress 4_Use.png", "Dress 3_Use.png", 401.970062f, 445.103302f, 5},
    {&photo_view_playarea::necklace_use, &pass_neckles_count, "Neckless-10_Use.png", "Neckless-3_Use.png", 399.974976f, 793.539185f, 5},
    {&photo_view_playarea::hair_use, &pass_hair_count, "Hair-10_Use.png", "Hair-3_Use.png", 399.973328f, 875.403137f, 6},
    {&photo_view_playarea::earring_use, &pass_earing_count, "Earing-10_Use.png", "Earing-3_Use.png", 396.978241f, 876.401489f, 10},
    {&photo_view_playarea::bracelet_use, &pass_braclate_count, "Braclate 10_Use.png", "Braclate 3_Use.png", 395, 977, 500},
};

// Counts direct children that are particle emitters at z order 5; emitters at another z order or
// deeper in the tree are left out.
int star_count(photo_view_playarea* s) {
    return static_cast<int>(std::count_if(s->children().begin(), s->children().end(), [](engine::Node* n) {
        return dynamic_cast<engine::ParticleEmitter*>(n) && n->z_order() == 5;
    }));
}

}  // namespace

TEST_F(PhotoViewTest, WearsTheLookHandedOverByTheLevelSelection) {
    for (int pick : {10, 3}) {
        SCOPED_TRACE(pick);
        // All six picks are set before the view opens, so that one opening is checked against the
        // whole table.
        for (const WornCase& w : kWorn) *w.pick = pick;
        photo_view_playarea* s = open<photo_view_playarea>();
        for (const WornCase& w : kWorn) {
            engine::ImageNode* layer = s->*w.layer;
            ASSERT_NE(layer, nullptr);
            EXPECT_EQ(layer->image_file(), pick == 10 ? w.at_10 : w.at_3);
            EXPECT_EQ(layer->parent(), s);
            EXPECT_EQ(layer->z_order(), w.z);
            EXPECT_FLOAT_EQ(layer->position().x, w.x);
            EXPECT_FLOAT_EQ(layer->position().y, w.y);
        }
        EXPECT_EQ(s->background->image_file(), "Dress_I Pad Size.png");
        EXPECT_EQ(s->background_number, 0);
    }
}

TEST_F(PhotoViewTest, BackgroundCycleShowsOneToFiveThenOneAgainWithAStarEachTime) {
    photo_view_playarea* s = open<photo_view_playarea>();
    struct Step { const char* shown; int number_after; };
    // The number after a tap is the shown picture's number modulo 5: the fifth tap shows
    // Background-5 and leaves 0, and the sixth step proves that 0 leads back to Background-1.
    const Step steps[] = {{"Background-1.png", 1}, {"Background-2.png", 2}, {"Background-3.png", 3},
                          {"Background-4.png", 4}, {"Background-5.png", 0}, {"Background-1.png", 1}};
    int taps = 0;
    for (const Step& step : steps) {
        SCOPED_TRACE(taps + 1);
        tap_node(s->bg_change_button);
        ++taps;
        EXPECT_EQ(s->background->image_file(), step.shown);
        EXPECT_EQ(s->background_number, step.number_after);
        // The lower bound is the star this tap made; the upper one leaves room for stars of
        // earlier taps, about 0.8 s apart, that are still playing.
        EXPECT_GE(star_count(s), 1);  // each star leaves once spent
        EXPECT_LE(star_count(s), 3);
        ASSERT_NE(s->star_particle, nullptr);
        EXPECT_EQ(s->star_particle->file(), "Complete_Star_Blue_Particle.plist");
        EXPECT_EQ(s->star_particle->position(), (engine::Vec2{384, 512}));
        EXPECT_FLOAT_EQ(s->bg_change_button->scale_x(), 0.9f);
        EXPECT_FLOAT_EQ(s->bg_change_button->scale_y(), 0.9f);
        // Only accepted taps are counted, so a sound from the lost tap below would show up here in
        // the next step, as 3 instead of 2.
        EXPECT_EQ(audio().effects_played("texture_change.mp3"), taps);

        // Input rests for 0.8 s: a second tap now is lost.
        EXPECT_FALSE(Screen::input_is_on());
        tap_node(s->bg_change_button);
        EXPECT_EQ(s->background->image_file(), step.shown);
        run_for(0.8);
        EXPECT_TRUE(Screen::input_is_on());
    }
    // The counter passes through 0, which must not turn into a request for a picture numbered 0.
    const auto& asked = engine::TextureCache::get().requested();
    EXPECT_EQ(std::find(asked.begin(), asked.end(), "Background-0.png"), asked.end());
    run_for(2);
    EXPECT_EQ(star_count(s), 0) << "spent stars leave the screen";
    // Reads the last star after it has left the view's children, so the emitter has to outlive its
    // removal.
    EXPECT_TRUE(s->star_particle->is_finished());
}

TEST_F(PhotoViewTest, EveryCameraTapAsksForAFullScreenAdAndOpensThePopupOnTheNextFrame) {
    photo_view_playarea* s = open<photo_view_playarea>();
    for (int round = 1; round <= 3; ++round) {
        SCOPED_TRACE(round);
        const engine::Vec2 c = Finger::seen_at(s->camera_button);
        // The touch is split into its two halves because the ad and the sound are due on touch
        // down, before any frame has run.
        input().touch_began(1, c);
        EXPECT_EQ(log.count("AppLovin_FullAd CALLED"), round);
        EXPECT_EQ(audio().effects_played("camera_Click.wav"), round);
        EXPECT_EQ(s->snapshot, nullptr);  // not before the next frame
        frames(1);
        EXPECT_NE(s->snapshot, nullptr);
        input().touch_ended(1, c);
        run_for(0.7);
        EXPECT_FLOAT_EQ(s->popup_layer->scale(), 1.0f);
        // Closing must also clear the snapshot, since the next round expects it to be null again
        // right after its touch.
        tap_node(s->close_item);
        run_for(0.7);
        EXPECT_FLOAT_EQ(s->popup_layer->scale(), 0.0f);
    }
    EXPECT_EQ(log.count("AppLovin_FullAd CALLED"), 3);
}

TEST_F(PhotoViewTest, CameraClosesAnOpenSettingsPanel) {
    photo_view_playarea* s = open<photo_view_playarea>();
    // Read only after the view is open; the parent check confirms that the global points to this
    // view's panel.
    class Setting_Playarea* panel = Setting_Playarea1;
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->parent(), s);
    EXPECT_EQ(panel->z_order(), 550);
    tap_node(panel->setting_item);
    ASSERT_TRUE(panel->is_open);
    run_for(1.5);  // the panel's own lock and fan
    tap_node(s->camera_button);
    EXPECT_FALSE(panel->is_open);
    EXPECT_NE(s->snapshot, nullptr);
    EXPECT_TRUE(panel->visible());  // only hidden for the picture
}

