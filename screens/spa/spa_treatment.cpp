#include "screens/spa/spa_treatment.h"

#include "app/globals.h"
#include "engine/log.h"
#include "screens/front/settings_panel.h"
#include "screens/spa/spa_screen_playarea.h"

using engine::Vec2;
using S = spa_screen_playarea;

namespace spa {

void Treatment::pick_up(Vec2 touch) {
    // A closed step waits only for the end of the touch that finished it: its tool stays home.
    if (spa_.tool_needto_use < 1 || spa_.tool_needto_use > kSteps || closed_step_ == spa_.tool_needto_use) return;
    const Tool& tool = spa::tool(spa_.tool_needto_use);
    engine::Node* icon = spa_.node(tool.icon);
    if (!icon->bounding_box().contains(spa_.tool_panel->node_to_parent().inverse().apply(touch))) return;

    if (tool.step != 1) icon->stop_all_actions();
    spa_.tool_using = tool.step;
    if (tool.step != 1) spa_.loop_sound_state = 1;
    spa_.play("click.mp3");
    engine::Node* hand = spa_.node(tool.in_hand);
    // The panel's own coordinates: the first move brings the tool under the finger.
    hand->set_position(icon->position());
    icon->set_position(2000, 2000);
    place(tool.marker, tool.marker.at_pickup, hand->position());
    place(tool.effect_node, tool.effect_node.at_pickup, hand->position());
    if (tool.pickup_timer) spa_.schedule_once(tool.pickup_timer, tool.pickup_delay);
    if (tool.watched && watched_step_ != tool.step) {
        watched_step_ = tool.step;
        spa_.schedule_every_frame(&S::watch_work);
    }
}

void Treatment::place(const Companion& c, const Place& where, Vec2 in_hand_at) {
    engine::Node* n = spa_.node(c.node);
    if (!n) return;
    switch (where.rule) {
        case Place::Stay: break;
        case Place::Fixed: n->set_position(where.at); break;
        case Place::FromInHand: n->set_position(in_hand_at + where.at); break;
    }
}

void Treatment::touch_ended() {
    const int step_before = spa_.tool_needto_use;
    // A block that raises the step lets the next step's block run in this same touch end.
    for (const Tool* tool = tools_begin(); tool != tools_end(); ++tool)
        if (spa_.tool_needto_use == tool->step) put_back(*tool, tool->step != step_before);
}

void Treatment::put_back(const Tool& tool, bool just_reached) {
    const End& e = tool.end;
    if (e.stops_sounds && !just_reached) spa_.stop_sounds();
    if (e.resets_loop) spa_.loop_sound_state = 1;
    spa_.node(tool.icon)->set_position(tool.icon_at);
    engine::Node* hand = spa_.node(tool.in_hand);
    hand->set_position(tool.park);
    place(tool.marker, tool.marker.at_end, hand->position());
    place(tool.effect_node, tool.effect_node.at_end, hand->position());

    const bool met = e.goal == Goal::None || goal_met(tool);
    if (met) {
        // Done by the end of the touch and not closed yet (a tap once the work was over): the step
        // gets its whole feedback now; the advance plays its sound.
        close_if_done(true);
        advance(tool);
    }
    if (e.releases == End::Always || (e.releases == End::OnSuccess && met)) spa_.tool_using = 500;
}

void Treatment::advance(const Tool& tool) {
    const End& e = tool.end;
    if (e.success_stops_sounds) spa_.stop_sounds();
    if (e.success_sound) spa_.play(e.success_sound);
    if (e.reparks) spa_.node(tool.in_hand)->set_position(tool.park);
    if (e.pulse) spa_.pulse(spa_.node(e.pulse));
    if (e.lock > 0) spa_.lock_input(e.lock);
    if (e.lock_unlock_delay) spa_.lock_input(spa_.unlock_delay);
    if (e.advances) spa_.tool_needto_use = tool.step + 1;
}

bool Treatment::close_if_done(bool advance_follows) {
    const int step = spa_.tool_needto_use;
    if (step < 1 || step > kSteps || closed_step_ == step) return false;
    const Tool& tool = spa::tool(step);
    if (!tool.end.advances || tool.end.goal == Goal::SlicePlaced || !goal_met(tool)) return false;
    // mend towel_done_at_touch_end {
    close_step(tool, !(advance_follows && tool.end.success_sound && !tool.done.sets_step));
    return true;
    // mend towel_done_at_touch_end }
}

void Treatment::close_and_advance(const Tool& tool) {
    const bool raised_by_close = tool.done.sets_step != 0;
    close_step(tool, raised_by_close || !tool.end.success_sound);
    if (!raised_by_close && spa_.tool_needto_use == tool.step) advance(tool);
}

void Treatment::close_step(const Tool& tool, bool with_sound) {
    const Done& d = tool.done;
    engine::Node* hand = spa_.node(tool.in_hand);
    hand->set_position(tool.park);
    place(tool.marker, tool.marker.at_done, hand->position());
    place(tool.effect_node, tool.effect_node.at_done, hand->position());
    if (d.returns_icon) spa_.node(tool.icon)->set_position(tool.icon_at);
    if (d.stops_in_hand_actions) hand->stop_all_actions();
    if (d.stops_sounds) spa_.stop_sounds();
    spa_.tool_using = 500;
    if (closed_step_ == tool.step) return;  // closed already: only put away
    closed_step_ = tool.step;
    if (watched_step_ == tool.step) stop_watching();
    if (d.sound && with_sound) spa_.play(d.sound);
    if (d.pulse) spa_.pulse(spa_.node(d.pulse));
    if (d.burst) spa_.complition_particle();
    if (d.lock) spa_.completion_lock();
    spa_.slide_to_next_tool(tool);
    if (d.pause_after_slide > 0) spa_.lock_input(d.pause_after_slide);
    if (d.timer) spa_.schedule_once(d.timer, d.timer_delay);
    if (d.sets_step) spa_.tool_needto_use = d.sets_step;
    // The end of the treatment shows the settings fan open, as if the player had pressed it; a fan
    // the child opened already stays open.
    if (d.opens_settings && ::Setting_Playarea) {
        // mend treatment_end_fan_open {
        if (!::Setting_Playarea->is_open) ::Setting_Playarea->panel_clicked(::Setting_Playarea->setting_item);
        // mend treatment_end_fan_open }
    }
}

void Treatment::stop_watching() {
    watched_step_ = 0;
    spa_.unschedule(&S::watch_work);
}

void Treatment::watch_work() {
    const int step = watched_step_;
    if (!step) return;
    if (spa_.tool_needto_use != step || closed_step_ == step) return stop_watching();  // ended or closed another way
    // With the tool in hand this is the drag's own finish (the finger may rest), and the touch's
    // end raises the step.
    if (spa_.tool_using == step) {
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

bool Treatment::goal_met(const Tool& tool) {
    engine::Node* n = spa_.node(tool.end.goal_node);
    switch (tool.end.goal) {
        case Goal::None: return true;
        case Goal::MaskFull: return n->opacity() == 255;
        case Goal::MaskClear: return n->opacity() == 0;
        case Goal::DropsShown: return spa_.drops_at(1.0f);
        case Goal::DropsGone: return spa_.drops_at(0.0f);
        case Goal::SlicePlaced: return spa_.node(tool.in_hand)->bounding_box().intersects(n->bounding_box());
        case Goal::PimplesGone: return spa_.group_scaled_to(Group::Pimples, 0.0f);
        case Goal::MarksGone: return spa_.group_scaled_to(Group::Marks, 0.0f);
        case Goal::HairsGone: return spa_.group_scaled_to(Group::Hairs, 0.0f);
        case Goal::DarkGone: return spa_.left_dark_part->scale() == 0.0f && spa_.right_dark_part->scale() == 0.0f;
    }
    return false;
}

// --- timed ends --------------------------------------------------------------------------------

void Treatment::left_slice_rested() {
    spa_.tool_needto_use = 8;
    spa_.left_cucumber_icon->set_position(2000, 2000);
    spa_.pulse(spa_.right_cucumber_icon);
}

void Treatment::right_slice_rested() {
    spa_.tool_needto_use = 9;
    spa_.play("cool.mp3");
    spa_.right_cucumber_use->set_visible(false);
    spa_.right_cucumber_slot->set_visible(false);
    spa_.left_cucumber_use->set_visible(false);
    spa_.left_cucumber_slot->set_visible(false);
    spa_.right_cucumber_icon->set_position(2000, 2000);
    spa_.cue_tool(9);
    spa_.complition_particle();
    spa_.lock_input(0.8f);
}

void Treatment::lotion_time_over() { close_step(spa::tool(15)); }

}  // namespace spa
