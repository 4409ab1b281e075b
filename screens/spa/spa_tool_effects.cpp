/*
 * Moves the tool in hand, its marker and its spray to the finger and applies the tool's effect to
 * the screen's face nodes. work() places the nodes, may start the tool's loop, then hands over to
 * one method per kind of effect, which answers whether the step's work is finished. Progress lives
 * mostly in the nodes themselves, as opacity or scale, so effects that run as timed actions report
 * done on a later call.
 */
#include "screens/spa/spa_tool_effects.h"

#include "app/screen_pictures.h"
#include "engine/action.h"
#include "engine/log.h"
#include "engine/particle_emitter.h"
#include "screens/spa/spa_screen_playarea.h"

using engine::Vec2;
namespace act = engine::act;

namespace spa {

namespace {
constexpr const char* kPluckEffect = "eyebrow.plist";
// When the steamer brings each of the ten drops up after a move.
constexpr double kSteamDelays[10] = {0.2, 0.5, 1.0, 1.4, 1.6, 1.8, 2.2, 2.6, 2.9, 3.4};
}  // namespace

void name_effect_pictures(ScreenPictures& names) { names.may_fire(kPluckEffect); }

bool ToolEffects::work(const Tool& tool, Vec2 touch) {
    // The nodes must move before the effect runs, because its hit tests read their bounding boxes.
    // Tools without a marker or spray get a null node and skip that line.
    engine::Node* hand = spa_.node(tool.in_hand);
    hand->set_position(touch);
    if (engine::Node* m = spa_.node(tool.marker.node)) m->set_position(touch + tool.marker.follow);
    if (engine::Node* e = spa_.node(tool.effect_node.node)) e->set_position(touch + tool.effect_node.follow);
    if (tool.loop.start == Loop::FirstMove) start_loop(tool);

    switch (tool.effect) {
        case Effect::Cream: return cream(tool);
        case Effect::Shower: return shower(tool);
        case Effect::Towel: return towel(tool);
        case Effect::Steamer: return steamer(tool);
        case Effect::Slice: return slice(tool);
        case Effect::Remover: return remover(tool);
        case Effect::Tweezers: return tweezers(tool);
        case Effect::DarkRemover: return dark_remover(tool);
        case Effect::Lotion: break;  // the lotion's time ends its step
    }
    return false;
}

// State 2 blocks a restart, so when an effect stops the sound during a drag the loop stays silent
// until the state is 1 again. Old sounds are stopped before play, or the new loop would be cut off
// too.
void ToolEffects::start_loop(const Tool& tool) {
    if (spa_.loop_sound_state != 1) return;
    if (tool.loop.stops_sounds) spa_.stop_sounds();
    if (const int id = spa_.play(tool.loop.file, true)) spa_.playing_loops_.push_back(id);
    spa_.loop_sound_state = 2;
}

bool ToolEffects::cream(const Tool& tool) {
    engine::Node* mask = spa_.node(tool.target);
    if (!spa_.node(tool.marker.node)->bounding_box().intersects(mask->bounding_box())) return false;
    start_loop(tool);
    if (mask->opacity() != 255) {
        engine::log("intersects....");
        // From 0, the 120th move on the mask reaches 240, passes 239 and snaps to 255.
        const uint8_t raised = static_cast<uint8_t>(mask->opacity() + 2);
        mask->set_opacity(raised);
        if (raised > 239) {
            engine::log("opacity increase....");
            mask->set_opacity(255);
            spa_.stop_sounds();
        }
    }
    // A full mask counts only while the cream is still on it.
    return mask->opacity() == 255;
}

bool ToolEffects::shower(const Tool& tool) {
    const engine::Rect hit = tool.hits_with_in_hand ? spa_.node(tool.in_hand)->bounding_box()
                                                    : spa_.node(tool.marker.node)->bounding_box();
    for (int n = 0; n < 10; ++n) {
        if (!hit.intersects(spa_.water_drops[n]->bounding_box())) continue;
        if (tool.drops_rise_once) raise_drop_once(n, 0);
        else spa_.water_drops[n]->run_action(act::scale_to(0.2, spa_.mean_factor()));
    }

    engine::Node* mask = spa_.node(tool.target);
    // Testing for 0 keeps the subtraction below from wrapping round to 254.
    if (mask && spa_.node(tool.marker.node)->bounding_box().intersects(mask->bounding_box()) && mask->opacity() != 0) {
        engine::log("intersects....");
        // From 255, the 103rd wash reaches 49 and snaps to 0.
        const uint8_t lowered = static_cast<uint8_t>(mask->opacity() - 2);
        mask->set_opacity(lowered);
        if (lowered <= 49) {
            engine::log("opacity decres....");
            mask->set_opacity(0);
            // Raises even the drops the spray never met, so the move that clears the mask also
            // finishes the step.
            for (engine::Node* d : spa_.water_drops) d->set_scale(1.0f);
            spa_.dirty_mask->set_visible(false);
            spa_.stop_sounds();
        }
    }
    if (!spa_.drops_at(1.0f) || (mask && mask->opacity() != 0)) return false;
    engine::log("water... drop....");
    return true;
}

bool ToolEffects::towel(const Tool& tool) {
    const engine::Rect cloth = spa_.node(tool.in_hand)->bounding_box();
    for (engine::Node* d : spa_.water_drops)
        if (cloth.intersects(d->bounding_box())) d->run_action(act::scale_to(0.5, spa_.mean_factor() * 0));
    // A wipe takes half a second, so the move that first touches the last drop still returns
    // false.
    return spa_.drops_at(0.0f);
}

bool ToolEffects::steamer(const Tool&) {
    // mend steamer_not_done_while_moving {
    for (int n = 0; n < 10; ++n) raise_drop_once(n, kSteamDelays[n]);
    // mend steamer_not_done_while_moving }
    return spa_.drops_at(1.0f);
}

void ToolEffects::raise_drop_once(int n, double delay) {
    // Holding the step instead of a flag lets a drop raised in step 9 rise again in a later one;
    // the initial 0 matches no step.
    if (drop_risen_in_[n] == spa_.tool_needto_use) return;
    drop_risen_in_[n] = spa_.tool_needto_use;
    engine::ActionPtr rise = act::scale_to(0.2, spa_.mean_factor());
    spa_.water_drops[n]->run_action(delay > 0 ? act::seq(act::delay(delay), std::move(rise)) : std::move(rise));
}

bool ToolEffects::slice(const Tool& tool) {
    engine::Node* piece = spa_.node(tool.in_hand);
    engine::Node* slot = spa_.node(tool.target);
    if (!piece->bounding_box().intersects(slot->bounding_box())) return false;
    // The slice in hand is sent far off and the slot's own picture takes its place on the eye.
    piece->set_position(2000, 2000);
    slot->set_visible(true);
    return true;
}

bool ToolEffects::remover(const Tool& tool) {
    const engine::Rect spot = spa_.node(tool.marker.node)->bounding_box();
    engine::Node** targets = spa_.group(tool.group);
    // Only the first blemish met is worked on, even one already taken away.
    for (int i = 0; i < 6; ++i) {
        if (!targets[i]->bounding_box().intersects(spot)) continue;
        spa_.stop_sounds();
        // The shrink lasts a second, so the result turns true on a call after all six have reached
        // 0.
        targets[i]->run_action(act::scale_to(1.0, 0.0f));
        break;
    }
    return spa_.group_scaled_to(tool.group, 0.0f);
}

bool ToolEffects::tweezers(const Tool& tool) {
    engine::Node* spot = spa_.node(tool.marker.node);
    // There is no break, so one move can pluck several hairs. Their scale is set directly, so the
    // last pluck returns true at once.
    for (engine::Node* hair : spa_.eyebrow_hairs) {
        if (!hair->bounding_box().intersects(spot->bounding_box())) continue;
        spa_.stop_sounds();
        // Only a hair plucked now sparkles; the spot of one already plucked has nothing left to show.
        const bool plucked_now = hair->scale() != 0.0f;
        hair->set_scale(0.0f);
        if (plucked_now)
            spa_.eyebrow_particle.reset(
                engine::ParticleEmitter::fire(&spa_, kPluckEffect, spot->position(), {spa_.scale_x, spa_.scale_y}, 0));
    }
    return spa_.group_scaled_to(Group::Hairs, 0.0f);
}

bool ToolEffects::dark_remover(const Tool& tool) {
    const engine::Rect spot = spa_.node(tool.marker.node)->bounding_box();
    engine::Node* dark = nullptr;
    if (spot.intersects(spa_.left_dark_part->bounding_box())) dark = spa_.left_dark_part;
    else if (spot.intersects(spa_.right_dark_part->bounding_box())) dark = spa_.right_dark_part;
    // Fading leaves the scale alone, so the instant scale to 0 afterwards is the sign of
    // completion that the return line reads.
    if (dark) dark->run_action(act::seq(act::fade_out(0.8), act::scale_to(0, 0.0f)));
    return spa_.left_dark_part->scale() == 0.0f && spa_.right_dark_part->scale() == 0.0f;
}

}  // namespace spa
