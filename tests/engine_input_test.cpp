/*
 * Drives touches and the Back key through the input dispatcher and checks who receives them. The
 * fixture puts a counting layer on the scene with a button menu above it, so a tap ends up either
 * in the button's callback or in the layer's counters. The tests switch input off in mid-touch,
 * hide or disable what is under the finger, stack listeners at several heights and take the layer
 * off the stage. They read the counters directly after each call, so delivery has to happen within
 * the call itself.
 */
#include <gtest/gtest.h>

#include "engine/button_menu.h"
#include "engine_fixture.h"

using namespace engine;

namespace {
// A screen-like layer that records what reaches its own listener.
class RecordingLayer : public Layer {
public:
    static RecordingLayer* create() { return make<RecordingLayer>(); }
    // Returning true claims the touch, which is what makes the layer the holder of its later
    // moves, its end or its loss.
    bool on_touch_began(Touch&) override { ++began; return true; }
    void on_touch_moved(Touch&) override { ++moved; }
    void on_touch_ended(Touch&) override { ++ended; }
    void on_key_released(Key k) override { if (k == Key::Back) ++backs; }
    void on_touch_lost(Touch& t) override {
        ++lost;
        lost_at = t.location;
        // Switches input off from inside the dispatcher's own notification, so the dispatcher has
        // to cope with its state changing while it is still telling lost ends.
        if (off_again_when_told) Director::get().dispatcher().set_enabled(false);
    }
    int began = 0, moved = 0, ended = 0, backs = 0, lost = 0;
    Vec2 lost_at{0, 0};
    bool off_again_when_told = false;
};
}  // namespace

// Stage with the recording layer at the bottom and a one-button menu centred on (384, 200). Tests
// tap that point to reach the button and (10, 10) to reach the layer alone.
class Input : public EngineStage {
protected:
    void SetUp() override {
        EngineStage::SetUp();
        screen = RecordingLayer::create();
        scene->add_child(screen);
        screen->add_touch_listener();
        screen->set_keypad_enabled(true);
        button = ImageButton::create("Play-Button.png", "Play-Button.png", [this](Node* sender) {
            ++fired;
            last_sender = sender;
        });
        menu = ButtonMenu::create(button);
        menu->set_position(384, 200);
        screen->add_child(menu, 100);
    }
    RecordingLayer* screen = nullptr;
    ImageButton* button = nullptr;
    ButtonMenu* menu = nullptr;
    int fired = 0;
    Node* last_sender = nullptr;
};

// The move and end sent while input is off leave the counters at one move and no end. The later
// tap brings began to 2 but ended only to 1, so the first touch's end is not replayed as an
// ordinary end.
TEST_F(Input, DisabledDispatcherDropsTheEndOfATouchUnderWay) {
    input().touch_began(1, {10, 10});
    input().touch_moved(1, {12, 12});
    input().set_enabled(false);
    input().touch_moved(1, {14, 14});
    input().touch_ended(1, {14, 14});
    input().key_released(Key::Back);
    EXPECT_EQ(screen->began, 1);
    EXPECT_EQ(screen->moved, 1);
    EXPECT_EQ(screen->ended, 0);
    EXPECT_EQ(screen->backs, 0);
    input().set_enabled(true);
    tap({10, 10});
    EXPECT_EQ(screen->began, 2);
    EXPECT_EQ(screen->ended, 1);
}

// The end of a touch the layer held, lost while input was off, is told to it once when input is
// back, where the finger lifted; a touch that began while input was off was never held.
TEST_F(Input, ALostEndIsToldOnceWhenInputIsBack) {
    input().touch_began(1, {10, 10});
    input().set_enabled(false);
    input().touch_began(2, {30, 30});
    input().touch_ended(1, {14, 16});
    input().touch_ended(2, {30, 30});
    EXPECT_EQ(screen->lost, 0);
    input().set_enabled(true);
    EXPECT_EQ(screen->lost, 1);
    EXPECT_EQ(screen->lost_at, (Vec2{14, 16}));
    EXPECT_EQ(screen->ended, 0);
    // A second off and on with no new touch shows that the lost end was used up by the first
    // telling.
    input().set_enabled(false);
    input().set_enabled(true);
    EXPECT_EQ(screen->lost, 1);
}

// Told of its lost ends, a layer that turns input off again keeps the rest for the next return;
// a layer no longer on the stage is told nothing.
TEST_F(Input, LostEndsWaitWhileInputGoesOffAgainAndDieWithTheStage) {
    input().touch_began(1, {10, 10});
    input().touch_began(2, {20, 20});
    input().set_enabled(false);
    input().touch_ended(1, {10, 10});
    // A cancelled touch counts as lost just like an ended one; the two together give the layer two
    // losses to be told.
    input().touch_cancelled(2, {20, 20});
    screen->off_again_when_told = true;
    input().set_enabled(true);
    EXPECT_EQ(screen->lost, 1);
    EXPECT_FALSE(input().is_enabled());
    screen->off_again_when_told = false;
    input().set_enabled(true);
    EXPECT_EQ(screen->lost, 2);

    input().touch_began(3, {10, 10});
    input().set_enabled(false);
    input().touch_ended(3, {10, 10});
    // The extra reference keeps the layer alive off the stage so that its counter can still be
    // read; the release below gives it back.
    screen->retain();
    screen->remove_from_parent();
    input().set_enabled(true);
    EXPECT_EQ(screen->lost, 2);
    screen->release();
    screen = nullptr;
}

TEST_F(Input, MenuAboveTheScreensListenerTakesTheTouch) {
    tap({384, 200});
    EXPECT_EQ(fired, 1);
    EXPECT_EQ(last_sender, button);
    EXPECT_EQ(screen->began, 0);
    EXPECT_EQ(screen->ended, 0);
}

// Sliding from the button to (700, 900) clears the pressed look, and lifting there fires nothing.
// The menu still keeps the touch, so the layer beneath sees no beginning.
TEST_F(Input, ButtonShowsPressedWhileHeldAndFiresOnlyWhenReleasedOverIt) {
    input().touch_began(1, {384, 200});
    EXPECT_TRUE(button->is_pressed());
    input().touch_moved(1, {700, 900});
    EXPECT_FALSE(button->is_pressed());
    input().touch_ended(1, {700, 900});
    EXPECT_EQ(fired, 0);
    EXPECT_EQ(screen->began, 0);
}

TEST_F(Input, HiddenOrDisabledMenusAndButtonsLetTheTouchThrough) {
    struct Case {
        const char* name;
        std::function<void()> make_unavailable;
    };
    const std::vector<Case> cases = {
        {"menu hidden", [this] { menu->set_visible(false); }},
        {"menu disabled", [this] { menu->set_enabled(false); }},
        {"button hidden", [this] { button->set_visible(false); }},
        {"button disabled", [this] { button->set_enabled(false); }},
        {"ancestor hidden", [this] {
             // Holds the menu while it has no parent, since removal could drop its last reference;
             // it is released once the holder has it. The menu's own flags stay on, so only the
             // hidden holder can make it unavailable.
             menu->retain();
             menu->remove_from_parent(false);
             Node* holder = Node::create();
             screen->add_child(holder, 100);
             holder->add_child(menu);
             menu->release();
             holder->set_visible(false);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Builds a new layer, button and menu for each case, so the layer's counters start from
        // zero. The fired count is not reset and must stay 0 across all the cases.
        SetUp();
        c.make_unavailable();
        tap({384, 200});
        EXPECT_EQ(fired, 0);
        EXPECT_EQ(screen->began, 1);
        EXPECT_EQ(screen->ended, 1);
    }
}

TEST_F(Input, TopmostListenerIsAskedFirst) {
    std::vector<int> order;
    auto make = [&](int z, int id, bool swallow) {
        Layer* l = Layer::create();
        screen->add_child(l, z);
        auto lis = std::make_shared<TouchListener>();
        lis->swallow = swallow;
        // Takes id by value because the listener outlives this call of make, while order is shared
        // by reference and outlives the tap.
        lis->on_began = [&order, id](Touch&) { order.push_back(id); return true; };
        input().add_touch_listener(l, lis);
    };
    // Added in the order 5, 50, 20 so that height and not order of adding decides. The listener at
    // 50 claims the touch without swallowing it, so 20 is asked next; that one swallows, and
    // neither 5 nor the screen hears of it.
    make(5, 5, false);
    make(50, 50, false);
    make(20, 20, true);
    tap({10, 10});
    EXPECT_EQ(order, (std::vector<int>{50, 20}));
    EXPECT_EQ(screen->began, 0);
}

TEST_F(Input, BackKeyReachesOnlyScreensOnStage) {
    input().key_released(Key::Back);
    EXPECT_EQ(screen->backs, 1);
    screen->retain();
    screen->remove_from_parent(false);
    input().key_released(Key::Back);
    EXPECT_EQ(screen->backs, 1);
    screen->release();
}
