// What the tool in hand does while the finger moves: creams fade a mask in, showers wash it off
// and raise water drops, towels wipe the drops, the steamer raises them by itself, the removers and
// the tweezers take the blemishes away and the cucumber slices go on the eyes.
#include "engine/action.h"
#include "engine/log.h"
#include "engine/particle_emitter.h"
#include "screens/spa/spa_screen_playarea.h"

using engine::Vec2;
namespace act = engine::act;

namespace {
// When the steamer brings each of the ten drops up after a move.
constexpr double kSteamDelays[10] = {0.2, 0.5, 1.0, 1.4, 1.6, 1.8, 2.2, 2.6, 2.9, 3.4};
}  // namespace

void spa_screen_playarea::on_touch_moved(engine::Touch& t) {
    for (const spa::Tool* tool = spa::tools_begin(); tool != spa::tools_end(); ++tool)
        if (tool_needto_use == tool->step && tool_using == tool->step) work(*tool, t.location);
}

void spa_screen_playarea::work(const spa::Tool& tool, Vec2 touch) {
    engine::Node* hand = node(tool.in_hand);
    hand->set_position(touch);
    if (engine::Node* m = node(tool.marker.node)) m->set_position(touch + tool.marker.follow);
    if (engine::Node* e = node(tool.effect_node.node)) e->set_position(touch + tool.effect_node.follow);
    if (tool.loop.start == spa::Loop::FirstMove) start_loop(tool);

    bool done = false;
    switch (tool.effect) {
        case spa::Effect::Cream: done = work_cream(tool); break;
        case spa::Effect::Shower: done = work_shower(tool); break;
        case spa::Effect::Towel: done = work_towel(tool); break;
        case spa::Effect::Steamer: done = work_steamer(tool); break;
        case spa::Effect::Slice: done = work_slice(tool); break;
        case spa::Effect::Remover: done = work_remover(tool); break;
        case spa::Effect::Tweezers: done = work_tweezers(tool); break;
        case spa::Effect::DarkRemover: done = work_dark_remover(tool); break;
        case spa::Effect::Lotion: break;  // the lotion's time ends its step
    }
    if (done) close_step(tool);
}

void spa_screen_playarea::start_loop(const spa::Tool& tool) {
    if (loop_sound_state != 1) return;
    if (tool.loop.stops_sounds) stop_sounds();
    if (const int id = play(tool.loop.file, true)) playing_loops_.push_back(id);
    loop_sound_state = 2;
}

bool spa_screen_playarea::work_cream(const spa::Tool& tool) {
    engine::Node* mask = node(tool.target);
    if (!node(tool.marker.node)->bounding_box().intersects(mask->bounding_box())) return false;
    start_loop(tool);
    if (mask->opacity() != 255) {
        engine::log("intersects....");
        const uint8_t raised = static_cast<uint8_t>(mask->opacity() + 2);
        mask->set_opacity(raised);
        if (raised > 239) {
            engine::log("opacity increase....");
            mask->set_opacity(255);
            stop_sounds();
        }
    }
    // A full mask counts only while the cream is still on it.
    return mask->opacity() == 255;
}

bool spa_screen_playarea::work_shower(const spa::Tool& tool) {
    const engine::Rect hit = tool.hits_with_in_hand ? node(tool.in_hand)->bounding_box()
                                                    : node(tool.marker.node)->bounding_box();
    for (int n = 0; n < 10; ++n) {
        if (!hit.intersects(water_drops[n]->bounding_box())) continue;
        if (tool.drops_rise_once) raise_drop_once(n, 0);
        else water_drops[n]->run_action(act::scale_to(0.2, mean_factor()));
    }

    engine::Node* mask = node(tool.target);
    if (mask && node(tool.marker.node)->bounding_box().intersects(mask->bounding_box()) && mask->opacity() != 0) {
        engine::log("intersects....");
        const uint8_t lowered = static_cast<uint8_t>(mask->opacity() - 2);
        mask->set_opacity(lowered);
        if (lowered <= 49) {
            engine::log("opacity decres....");
            mask->set_opacity(0);
            for (engine::Node* d : water_drops) d->set_scale(1.0f);
            dirty_mask->set_visible(false);
            stop_sounds();
        }
    }
    if (!drops_at(1.0f) || (mask && mask->opacity() != 0)) return false;
    engine::log("water... drop....");
    return true;
}

bool spa_screen_playarea::work_towel(const spa::Tool& tool) {
    const engine::Rect towel = node(tool.in_hand)->bounding_box();
    for (engine::Node* d : water_drops)
        if (towel.intersects(d->bounding_box())) d->run_action(act::scale_to(0.5, mean_factor() * 0));
    return drops_at(0.0f);
}

bool spa_screen_playarea::work_steamer(const spa::Tool&) {
    // mend steamer_not_done_while_moving {
    for (int n = 0; n < 10; ++n) raise_drop_once(n, kSteamDelays[n]);
    // mend steamer_not_done_while_moving }
    return drops_at(1.0f);
}

void spa_screen_playarea::raise_drop_once(int n, double delay) {
    if (drop_risen_in_[n] == tool_needto_use) return;
    drop_risen_in_[n] = tool_needto_use;
    engine::ActionPtr rise = act::scale_to(0.2, mean_factor());
    water_drops[n]->run_action(delay > 0 ? act::seq(act::delay(delay), std::move(rise)) : std::move(rise));
}

bool spa_screen_playarea::work_slice(const spa::Tool& tool) {
    engine::Node* slice = node(tool.in_hand);
    engine::Node* slot = node(tool.target);
    if (!slice->bounding_box().intersects(slot->bounding_box())) return false;
    slice->set_position(2000, 2000);
    slot->set_visible(true);
    return true;
}

bool spa_screen_playarea::work_remover(const spa::Tool& tool) {
    const engine::Rect spot = node(tool.marker.node)->bounding_box();
    engine::Node** targets = group(tool.group);
    // Only the first blemish met is worked on, even one already taken away.
    for (int i = 0; i < 6; ++i) {
        if (!targets[i]->bounding_box().intersects(spot)) continue;
        stop_sounds();
        targets[i]->run_action(act::scale_to(1.0, 0.0f));
        break;
    }
    return group_scaled_to(tool.group, 0.0f);
}

bool spa_screen_playarea::work_tweezers(const spa::Tool& tool) {
    engine::Node* spot = node(tool.marker.node);
    for (engine::Node* hair : eyebrow_hairs) {
        if (!hair->bounding_box().intersects(spot->bounding_box())) continue;
        stop_sounds();
        // Only a hair plucked now sparkles; the spot of one already plucked has nothing left to show.
        const bool plucked_now = hair->scale() != 0.0f;
        hair->set_scale(0.0f);
        if (plucked_now) eyebrow_particle.reset(engine::ParticleEmitter::fire(this, "eyebrow.plist", spot->position(), {scale_x, scale_y}, 0));
    }
    return group_scaled_to(spa::Group::Hairs, 0.0f);
}

bool spa_screen_playarea::work_dark_remover(const spa::Tool& tool) {
    const engine::Rect spot = node(tool.marker.node)->bounding_box();
    engine::Node* dark = nullptr;
    if (spot.intersects(left_dark_part->bounding_box())) dark = left_dark_part;
    else if (spot.intersects(right_dark_part->bounding_box())) dark = right_dark_part;
    if (dark) dark->run_action(act::seq(act::fade_out(0.8), act::scale_to(0, 0.0f)));
    return left_dark_part->scale() == 0.0f && right_dark_part->scale() == 0.0f;
}

