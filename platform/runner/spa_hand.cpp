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
