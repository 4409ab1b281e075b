#include "platform/runner/spa_hand.h"

#include "screens/spa/spa_screen_playarea.h"
#include "screens/spa/spa_tools.h"

SpaHand spa_hand(spa_screen_playarea& spa) {
    const spa::Tool& tool = spa::tool(spa.tool_needto_use);
    SpaHand hand;
    if (engine::Node* icon = spa.node(tool.icon)) hand.icon_at = spa.tool_panel->to_world_space(icon->position());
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

// Where the player would see the icon of the step the spa waits for, at its place on the panel.
engine::Vec2 icon_home(spa_screen_playarea& spa, int step) { return spa.tool_panel->to_world_space(spa::tool(step).icon_at); }
engine::Vec2 icon_home(spa_screen_playarea& spa) { return icon_home(spa, spa.tool_needto_use); }
bool in_window(engine::Vec2 at) { return at.x >= 0 && at.x <= 768 && at.y >= 0 && at.y <= 1024; }

bool seen_in_window(const engine::Node* n) {
    const engine::Rect b = n->bounding_box();
    const engine::Vec2 mid{b.min_x() + b.size.width / 2, b.min_y() + b.size.height / 2};
    const engine::Vec2 at = n->parent() ? n->parent()->to_world_space(mid) : mid;
    return b.size.width > 0 && at.x >= 0 && at.x <= 768 && at.y >= 0 && at.y <= 1024;
}

}  // namespace

bool spa_tool_in_view(spa_screen_playarea& spa, bool or_next) {
    const int step = spa.tool_needto_use;
    if (step < 1 || step > spa::kSteps || !spa.tool_panel) return false;
    return in_window(icon_home(spa)) || (or_next && step < spa::kSteps && in_window(icon_home(spa, step + 1)));
}

engine::Node* spa_page_button_towards_tool(spa_screen_playarea& spa) {
    if (spa.tool_needto_use < 1 || spa.tool_needto_use > spa::kSteps || !spa.tool_panel) return nullptr;
    // Next slides the panel to the left, bringing icons from the right.
    engine::Node* button = icon_home(spa).x > 768 ? spa.panel_next_button : spa.panel_back_button;
    return seen_in_window(button) ? button : nullptr;
}
