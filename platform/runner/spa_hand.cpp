#include "platform/runner/spa_hand.h"

#include "app/design_space.h"
#include "app/screen.h"
#include "platform/runner/finger.h"
#include "screens/spa/spa_screen_playarea.h"
#include "screens/spa/spa_tools.h"

SpaHand spa_hand(spa_screen_playarea& spa) {
    const spa::Tool& tool = spa::tool(spa.tool_needto_use);
    SpaHand hand;
    if (engine::Node* icon = spa.node(tool.icon)) hand.icon_at = Finger::seen_position(icon);
    const bool by_marker = tool.marker.node && !tool.hits_with_in_hand;
    hand.spot = by_marker ? spa.node(tool.marker.node) : spa.node(tool.in_hand);
    hand.follow = by_marker ? tool.marker.follow : engine::Vec2{0, 0};
    auto add = [&](engine::Node* const* nodes, int n) { hand.targets.insert(hand.targets.end(), nodes, nodes + n); };
    switch (tool.group) {
    case spa::Group::Pimples: add(spa.pimples, 6); break;
    case spa::Group::Marks: add(spa.pimple_dots, 6); break;
    case spa::Group::Hairs: add(spa.eyebrow_hairs, 6); break;
    case spa::Group::None: break;
    }
    if (tool.effect == spa::Effect::Towel || tool.effect == spa::Effect::Shower) add(spa.water_drops, 10);
    if (tool.effect == spa::Effect::DarkRemover) hand.targets.insert(hand.targets.end(), {spa.left_dark_part, spa.right_dark_part});
    if (tool.target) hand.targets.push_back(spa.node(tool.target));
    if (hand.targets.empty()) hand.targets.push_back(spa.character);  // the lotion and the steamer
    return hand;
}

namespace {

using Spa = spa_screen_playarea;
using engine::Vec2;

// Waits until the panel rests, input is on and the treatment is at `step`.
bool settle(Finger& f, Spa& s, int step) {
    for (int i = 0; i < 8 * 60; ++i) {
        if (s.tool_needto_use == step && Screen::input_is_on() && s.tool_panel->running_action_count() == 0) return true;
        f.frames(1);
    }
    return false;
}

// Takes the step's tool from the panel; returns the offset from the finger to its working spot.
Vec2 take(Finger& f, const SpaHand& hand) {
    f.down(hand.icon_at);
    f.move(f.at() + Vec2{1, 1});
    return Finger::seen_position(hand.spot) - f.at();
}

// Works the tool over its targets, where the player sees them (the screen may be shrunk under the
// host's banner), until it leaves the hand; false when it never does.
bool work(Finger& f, Spa& s, int step, const SpaHand& hand, Vec2 offset) {
    if (step == 15) {  // the lotion only shines; its time ends the step
        f.glide(Finger::seen_position(s.character), 30);
        f.glide(Finger::seen_position(s.character) + Vec2{60, 40}, 30);
        return true;
    }
    if (step == 16) {  // the steamer raises the drops wherever it is waved
        for (int i = 0; i < 60 * 8 && s.tool_using == 16; ++i) {
            if (i % 45 < 30) f.move(Finger::seen_position(s.character) + Vec2{i % 20 < 10 ? 30.0f : -30.0f, 0});
            else f.frames(1);
        }
        return true;
    }
    for (int used = 0; used < 60 * 20 && s.tool_using == step;) {
        for (engine::Node* target : hand.targets) {
            if (s.tool_using != step) break;
            f.glide(Finger::seen_position(target) - offset, 4);
            for (int i = 0; i < 8; ++i) f.move(f.at() + Vec2{i % 2 ? 0.5f : -0.5f, 0});
            used += 12;
        }
    }
    if (s.tool_using == step) return false;
    for (int i = 0; i < 180 && !Screen::input_is_on(); ++i) f.move(f.at());
    return true;
}

}  // namespace

bool play_spa(Finger& finger, Spa& spa, const std::function<void(int step)>& after_step) {
    for (int step = 1; step <= spa::kSteps; ++step) {
        if (!settle(finger, spa, step)) return false;
        const SpaHand hand = spa_hand(spa);
        const Vec2 offset = take(finger, hand);
        if (!work(finger, spa, step, hand, offset)) return false;
        finger.up();
        if (after_step) after_step(step);
    }
    return settle(finger, spa, spa::kSteps + 1);
}

namespace {

// Where the player would see the icon of the step the spa waits for, at its place on the panel.
engine::Vec2 icon_home(spa_screen_playarea& spa, int step) { return spa.tool_panel->to_world_space(spa::tool(step).icon_at); }
engine::Vec2 icon_home(spa_screen_playarea& spa) { return icon_home(spa, spa.tool_needto_use); }
bool in_window(engine::Vec2 at) { return at.x >= 0 && at.x <= kDesignSize.width && at.y >= 0 && at.y <= kDesignSize.height; }

bool seen_in_window(const engine::Node* n) { return n->content_size().width > 0 && in_window(Finger::seen_at(n)); }

}  // namespace

bool spa_tool_in_view(spa_screen_playarea& spa, bool or_next) {
    const int step = spa.tool_needto_use;
    if (step < 1 || step > spa::kSteps || !spa.tool_panel) return false;
    return in_window(icon_home(spa)) || (or_next && step < spa::kSteps && in_window(icon_home(spa, step + 1)));
}

bool spa_work_done(spa_screen_playarea& spa) {
    const int step = spa.tool_needto_use;
    if (step < 1 || step > spa::kSteps) return false;
    const spa::Tool& tool = spa::tool(step);
    auto all_at = [](engine::Node* const* nodes, int n, float s) {
        for (int i = 0; i < n; ++i)
            if (nodes[i]->scale() != s) return false;
        return true;
    };
    engine::Node* mask = spa.node(tool.end.goal_node);
    switch (tool.end.goal) {
        case spa::Goal::MaskFull: return mask->opacity() == 255;
        case spa::Goal::MaskClear: return mask->opacity() == 0;
        case spa::Goal::DropsShown: return all_at(spa.water_drops, 10, 1.0f);
        case spa::Goal::DropsGone: return all_at(spa.water_drops, 10, 0.0f);
        case spa::Goal::PimplesGone: return all_at(spa.pimples, 6, 0.0f);
        case spa::Goal::MarksGone: return all_at(spa.pimple_dots, 6, 0.0f);
        case spa::Goal::HairsGone: return all_at(spa.eyebrow_hairs, 6, 0.0f);
        case spa::Goal::DarkGone: return spa.left_dark_part->scale() == 0.0f && spa.right_dark_part->scale() == 0.0f;
        case spa::Goal::SlicePlaced:
        case spa::Goal::None: return false;
    }
    return false;
}

engine::Node* spa_page_button_towards_tool(spa_screen_playarea& spa) {
    if (spa.tool_needto_use < 1 || spa.tool_needto_use > spa::kSteps || !spa.tool_panel) return nullptr;
    // Next slides the panel to the left, bringing icons from the right.
    engine::Node* button = icon_home(spa).x > 768 ? spa.panel_next_button : spa.panel_back_button;
    return seen_in_window(button) ? button : nullptr;
}
