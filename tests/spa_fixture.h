#pragma once
// The spa on stage, and a child's hand: touches that start on a tool's icon where the player sees
// it, and drags that bring the tool's working spot over the blemishes, all read from the nodes.
#include <functional>
#include <vector>

#include "app/scene_factories.h"
#include "engine/action.h"
#include "engine/layer.h"
#include "game_fixture.h"
#include "screens/spa/spa_screen_playarea.h"

using S = spa_screen_playarea;

// What the child knows about each step: the icon to take, the part of the tool that does the work
// and where on the face to bring it.
struct SpaStepPlan {
    int step;
    int page;
    engine::Node* S::*icon;
    engine::Node* S::*spot;  // the invisible working spot, or the tool itself
    std::function<std::vector<engine::Node*>(S&)> targets;
};

inline std::vector<engine::Node*> drops(S& s) { return {std::begin(s.water_drops), std::end(s.water_drops)}; }
inline std::vector<engine::Node*> pimples(S& s) { return {std::begin(s.pimples), std::end(s.pimples)}; }
inline std::vector<engine::Node*> marks(S& s) { return {std::begin(s.pimple_dots), std::end(s.pimple_dots)}; }
inline std::vector<engine::Node*> hairs(S& s) { return {std::begin(s.eyebrow_hairs), std::end(s.eyebrow_hairs)}; }

inline const std::vector<SpaStepPlan>& spa_plans() {
    static const std::vector<SpaStepPlan> plans = {
        {1, 0, &S::cream_icon, &S::cream_marker, [](S& s) { return std::vector<engine::Node*>{s.face_mask}; }},
        {2, 0, &S::shower_icon, &S::shower_marker, [](S& s) { return std::vector<engine::Node*>{s.face_mask}; }},
        {3, 0, &S::towel_icon, &S::towel_use, drops},
        {4, 1, &S::cream2_icon, &S::cream2_marker, [](S& s) { return std::vector<engine::Node*>{s.face_mask_2}; }},
        {5, 1, &S::shower2_icon, &S::shower2_marker, [](S& s) { return std::vector<engine::Node*>{s.face_mask_2}; }},
        {6, 1, &S::towel2_icon, &S::towel2_use, drops},
        {7, 2, &S::left_cucumber_icon, &S::left_cucumber_use,
         [](S& s) { return std::vector<engine::Node*>{s.left_cucumber_slot}; }},
        {8, 2, &S::right_cucumber_icon, &S::right_cucumber_use,
         [](S& s) { return std::vector<engine::Node*>{s.right_cucumber_slot}; }},
        {9, 2, &S::shower3_icon, &S::shower3_use, drops},
        {10, 2, &S::towel3_icon, &S::towel3_use, drops},
        {11, 3, &S::pimple_remover_icon, &S::pimple_remover_marker, pimples},
        {12, 3, &S::dot_remover_icon, &S::dot_remover_marker, marks},
        {13, 3, &S::tweezers_icon, &S::tweezers_marker, hairs},
        {14, 4, &S::dark_remover_icon, &S::dark_remover_marker,
         [](S& s) { return std::vector<engine::Node*>{s.left_dark_part, s.right_dark_part}; }},
        {15, 4, &S::lotion_icon, &S::lotion_use, [](S& s) { return std::vector<engine::Node*>{s.character}; }},
        {16, 5, &S::steamer_icon, &S::steamer_use, [](S& s) { return std::vector<engine::Node*>{s.character}; }},
        {17, 5, &S::towel4_icon, &S::towel4_use, drops},
    };
    return plans;
}

class SpaTest : public GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        engine::set_stderr_logging(false);
        start(make_spa_scene());
        spa = dynamic_cast<S*>(running_screen());
        ASSERT_NE(spa, nullptr);
    }
    void TearDown() override {
        GameTest::TearDown();
        engine::set_stderr_logging(true);
    }

    // One case of a table on a fresh spa; a failed assertion ends that case only.
    void on_fresh_spa(const std::function<void()>& play_case) {
        SetUp();
        play_case();
        TearDown();
    }

    const SpaStepPlan& plan(int step) { return spa_plans()[static_cast<size_t>(step - 1)]; }

    // One frame at a time, noting every step the treatment passes through.
    void tick(int n = 1) {
        for (int i = 0; i < n; ++i) {
            frames(1);
            if (steps_seen.empty() || steps_seen.back() != spa->tool_needto_use) steps_seen.push_back(spa->tool_needto_use);
        }
    }
    void wait(double seconds) { tick(static_cast<int>(seconds * 60 + 0.5)); }

    // The child's hand: every frame of its touches is a tick.
    void down(engine::Vec2 p) { hand.down(p); }
    void move(engine::Vec2 p) { hand.move(p); }
    void up() { hand.up(); }
    void tap_at(engine::Vec2 p) { hand.tap(p); }
    // Glides the finger to p over `n` frames.
    void glide(engine::Vec2 p, int n) { hand.glide(p, n); }

    // A second finger taps a node (a button) where the player sees it, while the first stays down.
    void tap_second_finger_on(const engine::Node* n) { Finger(2).tap_node(n); }

    // Where the player sees a tool's icon: its panel position converted to the screen.
    engine::Vec2 icon_point(engine::Node* S::*icon) { return Finger::seen_position(spa->*icon); }
    // A point of the face away from every icon and button.
    engine::Vec2 away() { return spa->character->position() + engine::Vec2{0, 120}; }

    // Puts the treatment at a later step with its page of the panel in view (for rules of that step).
    void begin_at(int step) {
        spa->tool_needto_use = step;
        spa->tool_panel->set_position(-768.0f * static_cast<float>(plan(step).page), 10);
    }

    // The face as the step before leaves it for `step`: the mask to wash off, the drops to wipe.
    void face_at(int step) {
        if (step == 2) spa->face_mask->set_opacity(255);
        if (step == 5) spa->face_mask_2->set_opacity(255);
        if (step == 3 || step == 6 || step == 10 || step == 17)
            for (engine::Node* d : spa->water_drops) d->set_scale(1.0f);
    }

    // Takes the step's tool and makes a first move so that the tool is under the finger; returns
    // the offset from the finger to the tool's working spot.
    engine::Vec2 take(int step) {
        const SpaStepPlan& p = plan(step);
        down(icon_point(p.icon));
        move(finger + engine::Vec2{1, 1});
        return (spa->*p.spot)->position() - finger;
    }
    // Brings the working spot over a point of the face.
    void work_at(engine::Vec2 offset, engine::Vec2 target, int glide_frames, int dwell_frames) {
        glide(target - offset, glide_frames);
        for (int i = 0; i < dwell_frames; ++i) move(finger + engine::Vec2{i % 2 ? 0.5f : -0.5f, 0});
    }
    // Passes over the step's targets until the tool leaves the hand (its work is done) or the
    // frame budget runs out; returns whether the work was done.
    bool work_until_done(int step, int max_frames = 60 * 20) {
        const engine::Vec2 offset = take(step);
        const auto targets = plan(step).targets(*spa);
        int used = 0;
        while (used < max_frames && spa->tool_using == step) {
            for (engine::Node* t : targets) {
                if (spa->tool_using != step) break;
                work_at(offset, t->position(), 4, 8);
                used += 12;
            }
        }
        return spa->tool_using != step;
    }
    // Keeps the finger down until input is back, then lifts it.
    void hold_until_input_back_then_lift(double max_seconds = 3) {
        for (int i = 0; i < max_seconds * 60 && !Screen::input_is_on(); ++i) move(finger);
        up();
    }
    // Waits until the panel rests, input is on and the treatment has reached `step`.
    bool settle_at(int step, double max_seconds = 8) {
        for (int i = 0; i < max_seconds * 60; ++i) {
            if (spa->tool_needto_use == step && Screen::input_is_on() && spa->tool_panel->running_action_count() == 0)
                return true;
            tick();
        }
        return false;
    }

    S* spa = nullptr;
    Finger hand{1, FrameClock{[this] { tick(); }, {}}};
    const engine::Vec2& finger = hand.at();  // where the hand is
    std::vector<int> steps_seen;
};
