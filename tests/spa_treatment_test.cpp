// The spa treatment played through by a child's hand, and the rules of the sequence that a careless
// build gets wrong.
#include <string>
#include <vector>

#include "app/globals.h"
#include "engine/audio.h"
#include "engine/particle_emitter.h"
#include "screens/front/settings_panel.h"
#include "spa_fixture.h"

using engine::Vec2;

namespace {

// Lines with the given prefix, in order, with the prefix cut off.
std::vector<std::string> values_logged(const engine::LogCapture& log, const std::string& prefix) {
    std::vector<std::string> out;
    for (const std::string& l : log.lines())
        if (l.rfind(prefix, 0) == 0) out.push_back(l.substr(prefix.size()));
    return out;
}

int loops_played(const engine::RecordingAudio& a, const std::string& file) {
    int n = 0;
    for (const auto& c : a.calls()) n += c.op == "play_effect" && c.file == file && c.loop;
    return n;
}

// Effects of this file on the screen, and how many of them are spent.
std::pair<int, int> children_and_spent(S& s, const std::string& plist) {
    int n = 0, spent = 0;
    for (engine::Node* c : s.children())
        if (auto* p = dynamic_cast<engine::ParticleEmitter*>(c); p && p->file() == plist) {
            ++n;
            spent += p->is_finished();
        }
    return {n, spent};
}

}  // namespace

TEST_F(SpaTest, ChildPlaysTheWholeTreatmentInOrder) {
    for (int step = 1; step <= 17; ++step) {
        SCOPED_TRACE("step " + std::to_string(step));
        ASSERT_TRUE(settle_at(step)) << "stuck at step " << spa->tool_needto_use;
        // The tool to take now pulses (the very first one excepted), in view on the panel.
        if (step > 1) {
            EXPECT_GT((spa->*plan(step).icon)->running_action_count(), 0) << "no cue for the next tool";
        }
        const Vec2 icon_seen = icon_point(plan(step).icon);
        EXPECT_TRUE(icon_seen.x > 0 && icon_seen.x < 768) << "the tool to take is out of view";
        if (step == 15) {
            // The lotion only shines; its time ends the step.
            take(15);
            glide(spa->character->position(), 30);
            glide(spa->character->position() + Vec2{60, 40}, 30);
            up();
            continue;
        }
        if (step == 16) {
            // The steamer raises the drops wherever it goes: the child waves it about, resting now
            // and then, until the drops are all up.
            take(16);
            for (int i = 0; i < 60 * 8 && spa->tool_using == 16; ++i) {
                if (i % 45 < 30) move(spa->character->position() + Vec2{i % 20 < 10 ? 30.0f : -30.0f, 0});
                else tick();
            }
            ASSERT_EQ(spa->tool_using, 500);
            ASSERT_EQ(spa->tool_needto_use, 17);
            up();
            continue;
        }
        ASSERT_TRUE(work_until_done(step)) << "the tool never finished its work";
        hold_until_input_back_then_lift();
    }
    ASSERT_TRUE(settle_at(18));

    std::vector<int> all(18);
    for (int i = 0; i < 18; ++i) all[static_cast<size_t>(i)] = i + 1;
    EXPECT_EQ(steps_seen, all);

    // The end of the treatment opened the settings fan, once.
    ASSERT_NE(Setting_Playarea, nullptr);
    EXPECT_TRUE(Setting_Playarea->is_open);
    EXPECT_EQ(audio().effects_played("tap_sound.mp3"), 1);

    // What each lift of the finger found: the step after the one just done, except where a timed
    // call-back still had to close it (the right slice, the lotion).
    EXPECT_EQ(values_logged(log, "tool_needto_use ="),
              (std::vector<std::string>{"2", "3", "4", "5", "6", "7", "8", "8", "10", "11", "12", "13", "14", "15",
                                        "15", "17", "18"}));
    std::vector<std::string> using_logged(17, "500");
    using_logged[14] = "15";  // the lotion stays in hand until its time is up
    EXPECT_EQ(values_logged(log, "TOOL USING ="), using_logged);
    EXPECT_EQ(log.count_containing("x= "), 17);

    // Sounds of the steps.
    EXPECT_EQ(audio().effects_played("click.mp3"), 17);
    EXPECT_EQ(loops_played(audio(), "Cream_playing.mp3"), 2);
    EXPECT_EQ(loops_played(audio(), "shower.mp3"), 3);
    EXPECT_EQ(loops_played(audio(), "towel_playing.mp3"), 4);
    EXPECT_EQ(loops_played(audio(), "steam_playing.mp3"), 1);
    EXPECT_EQ(audio().effects_played("ohwow.mp3"), 10);
    // Showers at the end of their drag and of their touch, and the second slice (the steamer ends
    // during its drag, so its touch end finds step 17).
    EXPECT_EQ(audio().effects_played("cool.mp3"), 7);
    EXPECT_EQ(audio().effects_played("nice1.mp3"), 12);
    EXPECT_EQ(audio().effects_played("Particle_sound.mp3"), 14);
    // Every burst plays (the last one still on the screen); the spent ones have left it.
    const auto [bursts, spent] = children_and_spent(*spa, "attrection_star.plist");
    EXPECT_GE(bursts, 1);
    EXPECT_EQ(spent, 0);
    ASSERT_NE(spa->particle, nullptr);
    EXPECT_EQ(spa->particle->file(), "attrection_star.plist");
    run_for(3);
    EXPECT_EQ(children_and_spent(*spa, "attrection_star.plist").first, 0);

    // The face is clean: dirt gone, masks washed off, drops wiped, blemishes and hairs taken away.
    EXPECT_FALSE(spa->dirty_mask->visible());
    EXPECT_EQ(spa->face_mask->opacity(), 0);
    EXPECT_EQ(spa->face_mask_2->opacity(), 0);
    for (engine::Node* n : drops(*spa)) EXPECT_EQ(n->scale(), 0.0f);
    for (engine::Node* n : pimples(*spa)) EXPECT_EQ(n->scale(), 0.0f);
    for (engine::Node* n : marks(*spa)) EXPECT_EQ(n->scale(), 0.0f);
    for (engine::Node* n : hairs(*spa)) EXPECT_EQ(n->scale(), 0.0f);
    EXPECT_EQ(spa->left_dark_part->scale(), 0.0f);
    EXPECT_EQ(spa->right_dark_part->scale(), 0.0f);

    // No icon answers any more.
    for (const SpaStepPlan& p : spa_plans()) {
        spa->tool_panel->set_position(-768.0f * static_cast<float>(p.page), 10);
        tap_at(icon_point(p.icon));
        EXPECT_EQ(spa->tool_using, 500) << "icon of step " << p.step;
        EXPECT_EQ(spa->tool_needto_use, 18);
        wait(1.2);
    }
}
