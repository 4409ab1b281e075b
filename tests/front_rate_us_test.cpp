// The rate-us screen: rating stores the unlock mark, either button clears the screen, back leaves.
#include "app/scene_factories.h"
#include "engine/settings_store.h"
#include "front_fixture.h"
#include "screens/front/rate_us_popup.h"

namespace {

class RateUsTest : public FrontTest {
protected:
    // The mark as a new start of the app would read it from disk.
    int stored_mark() {
        // A second store object holds none of the shared store's values in memory, so it sees just
        // what was written under data_dir. A mark that the screen set but did not flush would read
        // as 0 here and fail the rating test.
        engine::SettingsStore fresh;
        fresh.open(data_dir);
        return fresh.get_int("chack_lock_level");
    }
    void expect_cleared(Rate_Us_Popup_screen* s) {
        // Clearing means moving, not removing: each node listed is expected at (2000, 2000),
        // outside the 768 by 1024 layout, and must still exist for its position to be read. For
        // the two buttons it is the item itself that moves, not the menu that holds it.
        const engine::Node* moved[] = {s->background_menu, s->rate_popup, s->rate_title, s->unlock_label,
                                       s->rate_label, s->rateus_item, s->cancel_item};
        for (const engine::Node* n : moved) EXPECT_EQ(n->position(), (engine::Vec2{2000, 2000}));
    }
};

TEST_F(RateUsTest, ShowsTheQuestion) {
    Rate_Us_Popup_screen* s = open<Rate_Us_Popup_screen>();
    EXPECT_EQ(s->unlock_label->text(), "To Unlock This View");
    EXPECT_EQ(s->rate_label->text(), "Rate This Game");
    EXPECT_EQ(s->rateus_menu->position(), (engine::Vec2{293.14f, 391.20f}));
    EXPECT_EQ(s->cancel_menu->position(), (engine::Vec2{481.84f, 391.20f}));
    EXPECT_GT(s->rate_title->position().y, 1024);
}

TEST_F(RateUsTest, RateAsksTheHostOnceStoresTheMarkAndClearsTheScreen) {
    Rate_Us_Popup_screen* s = open<Rate_Us_Popup_screen>();
    tap_node(s->rateus_item);
    EXPECT_EQ(host_calls("rateUs"), 1);
    EXPECT_EQ(audio().effects_played("click.mp3"), 1);
    EXPECT_EQ(chack_lock, engine::SettingsStore::shared());
    EXPECT_EQ(stored_mark(), 2);
    expect_cleared(s);
    // The cleared screen is still the running one, so the back key is what leaves it; the frame
    // lets the change of scene happen before the name is read.
    back();
    frames(1);
    EXPECT_EQ(screen_name(), "HelloWorld");
}

TEST_F(RateUsTest, CancelStoresNothingAndClearsTheScreen) {
    Rate_Us_Popup_screen* s = open<Rate_Us_Popup_screen>();
    tap_node(s->cancel_item);
    EXPECT_EQ(audio().effects_played("click.mp3"), 1);
    EXPECT_EQ(host_calls("rateUs"), 0);
    EXPECT_EQ(stored_mark(), 0);
    // The disk was checked above; this checks the shared store too, where a mark set without a
    // flush would still show.
    EXPECT_EQ(engine::SettingsStore::shared()->get_int("chack_lock_level"), 0);
    expect_cleared(s);
}

}  // namespace
