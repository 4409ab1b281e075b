// The spa treatment: taking the current step's tool, putting it back when the finger lifts, the
// one way a step is closed (whoever closes it) and advanced, the watch on work that outlasts the
// move, and the timed call-backs of the cucumber and lotion steps.
#include "app/globals.h"
#include "engine/action.h"
#include "engine/log.h"
#include "screens/front/settings_panel.h"
#include "screens/spa/spa_screen_playarea.h"

using engine::Vec2;
using S = spa_screen_playarea;

bool spa_screen_playarea::on_touch_began(engine::Touch& t) {
    page_buttons(t.location);
    pick_up(t.location);
    return true;
}

void spa_screen_playarea::pick_up(Vec2 touch) {
    // A closed step waits only for the end of the touch that finished it: its tool stays home.
    if (tool_needto_use < 1 || tool_needto_use > spa::kSteps || closed_step_ == tool_needto_use) return;
    const spa::Tool& tool = spa::tool(tool_needto_use);
    engine::Node* icon = node(tool.icon);
    if (!icon->bounding_box().contains(tool_panel->node_to_parent().inverse().apply(touch))) return;

    if (tool.step != 1) icon->stop_all_actions();
    tool_using = tool.step;
    if (tool.step != 1) loop_sound_state = 1;
    play("click.mp3");
    engine::Node* hand = node(tool.in_hand);
    // The panel's own coordinates: the first move brings the tool under the finger.
    hand->set_position(icon->position());
    icon->set_position(2000, 2000);
    place(tool.marker, tool.marker.at_pickup, hand->position());
    place(tool.effect_node, tool.effect_node.at_pickup, hand->position());
    if (tool.pickup_timer) schedule_once(tool.pickup_timer, tool.pickup_delay);
    if (tool.watched && watched_step_ != tool.step) {
        watched_step_ = tool.step;
        schedule_every_frame(&S::watch_work);
    }
}

void spa_screen_playarea::place(const spa::Companion& c, const spa::Place& where, Vec2 in_hand_at) {
    engine::Node* n = node(c.node);
    if (!n) return;
    switch (where.rule) {
        case spa::Place::Stay: break;
        case spa::Place::Fixed: n->set_position(where.at); break;
        case spa::Place::FromInHand: n->set_position(in_hand_at + where.at); break;
    }
}

void spa_screen_playarea::on_touch_ended(engine::Touch& t) {
    const int step_before = tool_needto_use;
    // A block that raises the step lets the next step's block run in this same touch end.
    for (const spa::Tool* tool = spa::tools_begin(); tool != spa::tools_end(); ++tool)
        if (tool_needto_use == tool->step) put_back(*tool, tool->step != step_before);
    engine::log("TOOL USING =%d", tool_using);
    engine::log("tool_needto_use =%d", tool_needto_use);
    Screen::on_touch_ended(t);
}

void spa_screen_playarea::on_touch_lost(engine::Touch& t) {
    // mend lost_touch_end_heard {
    on_touch_ended(t);
    // mend lost_touch_end_heard }
}

void spa_screen_playarea::put_back(const spa::Tool& tool, bool just_reached) {
    const spa::End& e = tool.end;
    if (e.stops_sounds && !just_reached) stop_sounds();
    if (e.resets_loop) loop_sound_state = 1;
    node(tool.icon)->set_position(tool.icon_at);
    engine::Node* hand = node(tool.in_hand);
    hand->set_position(tool.park);
    place(tool.marker, tool.marker.at_end, hand->position());
    place(tool.effect_node, tool.effect_node.at_end, hand->position());

    const bool met = e.goal == spa::Goal::None || goal_met(tool);
    if (met) {
        // Done by the end of the touch and not closed yet (a tap once the work was over): the step
        // gets its whole feedback now; the advance plays its sound.
        close_if_done(true);
        advance(tool);
    }
    if (e.releases == spa::End::Always || (e.releases == spa::End::OnSuccess && met)) tool_using = 500;
}

void spa_screen_playarea::advance(const spa::Tool& tool) {
    const spa::End& e = tool.end;
    if (e.success_stops_sounds) stop_sounds();
    if (e.success_sound) play(e.success_sound);
    if (e.reparks) node(tool.in_hand)->set_position(tool.park);
    if (e.pulse) pulse(node(e.pulse));
    if (e.lock > 0) lock_input(e.lock);
    if (e.lock_unlock_delay) lock_input(unlock_delay);
    if (e.advances) tool_needto_use = tool.step + 1;
}

bool spa_screen_playarea::close_if_done(bool advance_follows) {
    const int step = tool_needto_use;
    if (step < 1 || step > spa::kSteps || closed_step_ == step) return false;
    const spa::Tool& tool = spa::tool(step);
    if (!tool.end.advances || tool.end.goal == spa::Goal::SlicePlaced || !goal_met(tool)) return false;
    // mend towel_done_at_touch_end {
    close_step(tool, !(advance_follows && tool.end.success_sound && !tool.done.sets_step));
    return true;
    // mend towel_done_at_touch_end }
}

void spa_screen_playarea::close_and_advance(const spa::Tool& tool) {
    const bool raised_by_close = tool.done.sets_step != 0;
    close_step(tool, raised_by_close || !tool.end.success_sound);
    if (!raised_by_close && tool_needto_use == tool.step) advance(tool);
}

void spa_screen_playarea::close_step(const spa::Tool& tool, bool with_sound) {
    const spa::Done& d = tool.done;
    engine::Node* hand = node(tool.in_hand);
    hand->set_position(tool.park);
    place(tool.marker, tool.marker.at_done, hand->position());
    place(tool.effect_node, tool.effect_node.at_done, hand->position());
    if (d.returns_icon) node(tool.icon)->set_position(tool.icon_at);
    if (d.stops_in_hand_actions) hand->stop_all_actions();
    if (d.stops_sounds) stop_sounds();
    tool_using = 500;
    if (closed_step_ == tool.step) return;  // closed already: only put away
    closed_step_ = tool.step;
    if (watched_step_ == tool.step) stop_watching();
    if (d.sound && with_sound) play(d.sound);
    if (d.pulse) pulse(node(d.pulse));
    if (d.burst) complition_particle();
    if (d.lock) completion_lock();
    slide_to_next_tool(tool);
    if (d.pause_after_slide > 0) lock_input(d.pause_after_slide);
    if (d.timer) schedule_once(d.timer, d.timer_delay);
    if (d.sets_step) tool_needto_use = d.sets_step;
    // The end of the treatment shows the settings fan open, as if the player had pressed it; a fan
    // the child opened already stays open.
    if (d.opens_settings && ::Setting_Playarea) {
        // mend treatment_end_fan_open {
        if (!::Setting_Playarea->is_open) ::Setting_Playarea->panel_clicked(::Setting_Playarea->setting_item);
        // mend treatment_end_fan_open }
    }
}

void spa_screen_playarea::stop_watching() {
    watched_step_ = 0;
    unschedule(&S::watch_work);
}

void spa_screen_playarea::watch_work(float) {
    const int step = watched_step_;
    if (!step) return;
    if (tool_needto_use != step || closed_step_ == step) return stop_watching();  // ended or closed another way
    // With the tool in hand this is the drag's own finish (the finger may rest), and the touch's
    // end raises the step.
    if (tool_using == step) {
        if (close_if_done(false)) stop_watching();
        return;
    }
    if (!goal_met(spa::tool(step))) return;
    stop_watching();
    // The finger is up: nothing else would close the step.
    // mend work_done_after_the_lift {
    close_and_advance(spa::tool(step));
    // mend work_done_after_the_lift }
}

bool spa_screen_playarea::goal_met(const spa::Tool& tool) {
    engine::Node* n = node(tool.end.goal_node);
    switch (tool.end.goal) {
        case spa::Goal::None: return true;
        case spa::Goal::MaskFull: return n->opacity() == 255;
        case spa::Goal::MaskClear: return n->opacity() == 0;
        case spa::Goal::DropsShown: return drops_at(1.0f);
        case spa::Goal::DropsGone: return drops_at(0.0f);
        case spa::Goal::SlicePlaced: return node(tool.in_hand)->bounding_box().intersects(n->bounding_box());
        case spa::Goal::PimplesGone: return group_scaled_to(spa::Group::Pimples, 0.0f);
        case spa::Goal::MarksGone: return group_scaled_to(spa::Group::Marks, 0.0f);
        case spa::Goal::HairsGone: return group_scaled_to(spa::Group::Hairs, 0.0f);
        case spa::Goal::DarkGone: return left_dark_part->scale() == 0.0f && right_dark_part->scale() == 0.0f;
    }
    return false;
}

engine::Node** spa_screen_playarea::group(spa::Group g) {
    switch (g) {
        case spa::Group::Pimples: return pimples;
        case spa::Group::Marks: return pimple_dots;
        case spa::Group::Hairs: return eyebrow_hairs;
        case spa::Group::None: break;
    }
    return nullptr;
}

bool spa_screen_playarea::group_scaled_to(spa::Group g, float s) {
    engine::Node** set = group(g);
    for (int i = 0; i < 6; ++i)
        if (set[i]->scale() != s) return false;
    return true;
}

bool spa_screen_playarea::drops_at(float s) {
    for (engine::Node* d : water_drops)
        if (d->scale() != s) return false;
    return true;
}

// --- timed call-backs ------------------------------------------------------------------------

void spa_screen_playarea::cucumber_method(float) {
    tool_needto_use = 8;
    left_cucumber_icon->set_position(2000, 2000);
    pulse(right_cucumber_icon);
}

void spa_screen_playarea::cucumber_method2(float) {
    tool_needto_use = 9;
    play("cool.mp3");
    right_cucumber_use->set_visible(false);
    right_cucumber_slot->set_visible(false);
    left_cucumber_use->set_visible(false);
    left_cucumber_slot->set_visible(false);
    right_cucumber_icon->set_position(2000, 2000);
    cue_tool(9);
    complition_particle();
    lock_input(0.8f);
}

void spa_screen_playarea::finel_change_var(float) { close_step(spa::tool(15)); }
