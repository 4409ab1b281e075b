// How a spa step ends, whatever the finger does: work that finishes after the lift still closes
// its step, every close gives the step its whole feedback (its sound heard to its end, its burst,
// the next tool in view and pulsing, the settings fan open at the end of the treatment), and a
// finger lifted while input was off finds its tool put home once input is back.
#include <string>

#include "app/globals.h"
#include "engine/audio.h"
#include "screens/front/settings_panel.h"
#include "spa_fixture.h"

using engine::Vec2;

namespace {

// Whether `file` was played and nothing has stopped it since (the last time it was played).
bool heard_to_its_end(const engine::RecordingAudio& a, const std::string& file) {
    bool playing = false;
    for (const auto& c : a.calls()) {
        if (c.op == "play_effect" && c.file == file) playing = true;
        else if (c.op == "stop_all_effects") playing = false;
    }
    return playing;
}

bool in_view(Vec2 p) { return p.x > 0 && p.x < 768 && p.y > 0 && p.y < 1024; }

}  // namespace

class SpaStepEnd : public SpaTest {
protected:
    // One quick pass of the step's tool over each of its targets, so that the work on each has
    // started and none is over when the pass ends.
    void quick_pass(int step) {
        const Vec2 offset = take(step);
        for (engine::Node* t : plan(step).targets(*spa)) glide(t->position() - offset, 2);
    }
    // The close's feedback, checked once the step has moved on.
    void expect_whole_feedback(int step, const char* sound) {
        SCOPED_TRACE("feedback of step " + std::to_string(step));
        EXPECT_EQ(audio().effects_played("Particle_sound.mp3"), 1) << "no burst, or more than one";
        EXPECT_TRUE(heard_to_its_end(audio(), sound)) << sound << " was cut or never played";
        EXPECT_EQ(spa->tool_using, 500);
        if (step == 17) {
            ASSERT_NE(Setting_Playarea, nullptr);
            EXPECT_TRUE(Setting_Playarea->is_open) << "the settings fan is not open at the end of the treatment";
            return;
        }
        ASSERT_TRUE(settle_at(step + 1));
        engine::Node* next = spa->*plan(step + 1).icon;
        EXPECT_GT(next->running_action_count(), 0) << "the next tool does not pulse";
        EXPECT_TRUE(in_view(icon_point(plan(step + 1).icon))) << "the next tool is out of view";
        down(icon_point(plan(step + 1).icon));
        EXPECT_EQ(spa->tool_using, step + 1) << "the first touch on the next tool did not take it";
        up();
    }
};

// --- work that finishes after the finger lifted -----------------------------------------------

struct LateWork {
    int step;
    const char* sound;  // the step's sound, as the child hears it
};
void PrintTo(const LateWork& c, std::ostream* os) { *os << "step " << c.step; }

class SpaLateWork : public SpaStepEnd, public ::testing::WithParamInterface<LateWork> {};

TEST_P(SpaLateWork, ClosesItsStepWhenTheWorkIsDone) {
    const int step = GetParam().step;
    begin_at(step);
    face_at(step);
    quick_pass(step);
    ASSERT_EQ(spa->tool_using, step) << "the pass itself finished the work";
    up();
    EXPECT_EQ(spa->tool_needto_use, step) << "the work was already done at the lift";
    // The last effects end within a second of the lift; nothing else touches the game.
    for (int i = 0; i < 90 && spa->tool_needto_use == step; ++i) tick();
    ASSERT_NE(spa->tool_needto_use, step) << "the face is clean and the step is still open";
    expect_whole_feedback(step, GetParam().sound);
}

INSTANTIATE_TEST_SUITE_P(Steps, SpaLateWork,
                         ::testing::Values(LateWork{3, "nice1.mp3"}, LateWork{6, "nice1.mp3"}, LateWork{10, "nice1.mp3"},
                                           LateWork{11, "nice1.mp3"}, LateWork{12, "nice1.mp3"},
                                           LateWork{14, "nice1.mp3"}, LateWork{17, "nice1.mp3"}),
                         [](const auto& info) { return "step_" + std::to_string(info.param.step); });

// --- a towel step, however it ends ---------------------------------------------------------------

enum class TowelWay { WipedInTheDrag, RestedOnTheLastDrops, TapOnceTheFaceIsDry };

struct TowelEnd {
    int step;
    TowelWay way;
    bool fan_open_before;  // the child opened the settings fan first
};
void PrintTo(const TowelEnd& c, std::ostream* os) { *os << "step " << c.step << " way " << static_cast<int>(c.way); }

std::string towel_case_name(const ::testing::TestParamInfo<TowelEnd>& info) {
    static const char* const ways[] = {"wiped_in_the_drag", "rested_on_the_last_drops", "tap_once_dry"};
    return "step_" + std::to_string(info.param.step) + "_" + ways[static_cast<int>(info.param.way)] +
           (info.param.fan_open_before ? "_fan_open_before" : "");
}

class SpaTowelEnd : public SpaStepEnd, public ::testing::WithParamInterface<TowelEnd> {};

TEST_P(SpaTowelEnd, GivesTheStepItsWholeFeedback) {
    const TowelEnd& c = GetParam();
    begin_at(c.step);
    if (c.fan_open_before) {
        tap_node(Setting_Playarea->setting_item);
        wait(1.2);
        ASSERT_TRUE(Setting_Playarea->is_open);
        audio().clear();
    }
    switch (c.way) {
        case TowelWay::WipedInTheDrag:
            face_at(c.step);
            ASSERT_TRUE(work_until_done(c.step));
            hold_until_input_back_then_lift();
            break;
        case TowelWay::RestedOnTheLastDrops:
            face_at(c.step);
            quick_pass(c.step);
            wait(0.8);  // the finger rests while the last drops go
            hold_until_input_back_then_lift();
            break;
        case TowelWay::TapOnceTheFaceIsDry:
            // The drops are gone already (never shown); a touch's end finds the work done.
            tap_at(away());
            break;
    }
    ASSERT_NE(spa->tool_needto_use, c.step);
    expect_whole_feedback(c.step, "nice1.mp3");
}

INSTANTIATE_TEST_SUITE_P(Ways, SpaTowelEnd,
                         ::testing::Values(TowelEnd{3, TowelWay::WipedInTheDrag, false},
                                           TowelEnd{3, TowelWay::RestedOnTheLastDrops, false},
                                           TowelEnd{3, TowelWay::TapOnceTheFaceIsDry, false},
                                           TowelEnd{10, TowelWay::WipedInTheDrag, false},
                                           TowelEnd{10, TowelWay::TapOnceTheFaceIsDry, false},
                                           TowelEnd{17, TowelWay::WipedInTheDrag, false},
                                           TowelEnd{17, TowelWay::RestedOnTheLastDrops, false},
                                           TowelEnd{17, TowelWay::TapOnceTheFaceIsDry, false},
                                           TowelEnd{17, TowelWay::WipedInTheDrag, true},
                                           TowelEnd{17, TowelWay::TapOnceTheFaceIsDry, true}),
                         towel_case_name);

// --- a finger lifted while input was off --------------------------------------------------------

// The first finger holds the tool; a second finger presses the video button (input off for
// 0.8 s) and the first lifts inside that pause. Once input is back the tool is home, its loop is
// silent, and the next touch on its icon takes it again.
struct LostLift {
    int step;
    const char* loop;  // the tool's loop sound, started by its first moves; null: none
};
void PrintTo(const LostLift& c, std::ostream* os) { *os << "step " << c.step; }

class SpaLostLift : public SpaStepEnd, public ::testing::WithParamInterface<LostLift> {};

TEST_P(SpaLostLift, PutsTheToolHomeWhenInputIsBack) {
    const LostLift& c = GetParam();
    begin_at(c.step);
    face_at(c.step);
    const Vec2 offset = take(c.step);
    glide(spa->character->position() - offset + Vec2{0, 40}, 6);
    if (c.loop) {
        ASSERT_EQ(audio().loops_playing(), std::vector<std::string>{c.loop});
    }
    tap_second_finger_on(spa->video_ads_item);
    ASSERT_FALSE(Screen::input_is_on()) << "the video did not pause input";
    wait(0.3);
    up();  // unheard: input is off
    for (int i = 0; i < 60 && !Screen::input_is_on(); ++i) tick();
    ASSERT_TRUE(Screen::input_is_on());
    EXPECT_NE(spa->tool_using, c.step) << "the tool stays in hand with no finger down";
    const Vec2 home = Finger::seen_position(spa->*plan(c.step).spot);
    EXPECT_FALSE(in_view(home)) << "the tool is still on the face";
    EXPECT_TRUE(audio().loops_playing().empty()) << "the tool's loop goes on";
    EXPECT_EQ(spa->tool_needto_use, c.step);
    down(icon_point(plan(c.step).icon));
    EXPECT_EQ(spa->tool_using, c.step);
    up();
}

INSTANTIATE_TEST_SUITE_P(Steps, SpaLostLift,
                         ::testing::Values(LostLift{2, "shower.mp3"}, LostLift{3, "towel_playing.mp3"},
                                           LostLift{11, nullptr}, LostLift{16, "steam_playing.mp3"},
                                           LostLift{17, "towel_playing.mp3"}),
                         [](const auto& info) { return "step_" + std::to_string(info.param.step); });

// A step finished in the drag locks input for a moment; a finger lifted inside that lock is heard
// when input is back, and the step moves on then, without another touch.
class SpaLiftInTheLock : public SpaStepEnd, public ::testing::WithParamInterface<int> {};

TEST_P(SpaLiftInTheLock, MovesTheStepOnWhenInputIsBack) {
    const int step = GetParam();
    begin_at(step);
    face_at(step);
    ASSERT_TRUE(work_until_done(step));
    ASSERT_FALSE(Screen::input_is_on());
    up();  // inside the lock
    EXPECT_EQ(spa->tool_needto_use, step);
    for (int i = 0; i < 90 && !Screen::input_is_on(); ++i) tick();
    EXPECT_EQ(spa->tool_needto_use, step + 1) << "the lift was lost";
}

INSTANTIATE_TEST_SUITE_P(Steps, SpaLiftInTheLock, ::testing::Values(1, 3, 9, 11, 13),
                         [](const auto& info) { return "step_" + std::to_string(info.param); });

// A step closed in the drag waits only for the end of its touch: a second finger on its icon
// takes nothing, and that finger's lift moves the step on.
TEST_P(SpaLiftInTheLock, AClosedStepsToolStaysHome) {
    const int step = GetParam();
    begin_at(step);
    face_at(step);
    ASSERT_TRUE(work_until_done(step));
    for (int i = 0; i < 90 && !Screen::input_is_on(); ++i) move(finger);
    ASSERT_TRUE(Screen::input_is_on());
    Finger second(2, FrameClock{[this] { tick(); }, {}});
    second.down(icon_point(plan(step).icon));
    EXPECT_NE(spa->tool_using, step) << "the closed step's tool was taken again";
    second.up();
    EXPECT_EQ(spa->tool_needto_use, step + 1);
    up();
}
