#include "platform/runner/monkey_hand.h"

#include <cmath>
#include <cstdio>

#include "app/design_space.h"
#include "app/screen.h"
#include "engine/director.h"
#include "platform/runner/spa_hand.h"
#include "screens/front/language_selection.h"
#include "screens/front/main_menu.h"
#include "screens/front/settings_panel.h"
#include "screens/levels/level_screen.h"
#include "screens/photo/photo_view_playarea.h"
#include "screens/spa/spa_screen_playarea.h"
#include "screens/spa/spa_tools.h"

using engine::Director;
using engine::Node;
using engine::Vec2;

bool in_window(Vec2 p) {
    return std::isfinite(p.x) && std::isfinite(p.y) && p.x >= 0 && p.x <= kDesignSize.width && p.y >= 0 &&
           p.y <= kDesignSize.height;
}

namespace {

double now() { return Director::get().time(); }

// Waits, up to `seconds`, until `ready` holds; false when it never did (or the hand must stop).
template <class Ready>
bool wait_until(Hand& f, double seconds, Ready ready) {
    const double until = now() + seconds;
    while (!ready()) {
        if (f.broken() || now() > until) return false;
        f.frame();
    }
    return true;
}

std::string number(double v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.2f", v);
    return buf;
}

// An open settings fan lies over the panel and the buttons below it: a child closes it first.
// True when there was one to close.
bool close_settings(Hand& f, Node* screen) {
    for (Node* c : screen->children()) {
        auto* panel = dynamic_cast<SettingsPanel*>(c);
        if (!panel || !panel->is_open || !panel->setting_item) continue;
        f.note("hand: close the settings");
        f.tap(Finger::seen_at(panel->setting_item));
        f.wait(1.0);
        return true;
    }
    return false;
}

// A closed settings fan opened; true when there was one to open.
bool open_settings(Hand& f, Node* screen) {
    for (Node* c : screen->children()) {
        auto* panel = dynamic_cast<SettingsPanel*>(c);
        if (!panel || panel->is_open || !panel->setting_item) continue;
        f.note("hand: open the settings");
        f.tap(Finger::seen_at(panel->setting_item));
        f.wait(1.0);
        return true;
    }
    return false;
}

// --- the spa --------------------------------------------------------------------------------

using Spa = spa_screen_playarea;

constexpr double kStepSeconds = 20;  // of work with one tool before the hand gives up on it

// The finger keeps moving over what the tool works on, one frame after another.
void scrub(Hand& f, Spa& s, const SpaHand& hand, Vec2 offset, int moves) {
    const Vec2 face = Finger::seen_position(s.character);
    for (int i = 0; i < moves && !f.broken(); i += 4) {
        const Node* t = hand.targets[static_cast<size_t>(f.pick(0, static_cast<int>(hand.targets.size()) - 1))];
        const Vec2 goal = t == s.character ? face + Vec2{static_cast<float>(f.pick(-60, 60)), static_cast<float>(f.pick(-60, 60))}
                                           : Finger::seen_position(t) - offset;
        f.glide(goal, 4);
    }
}

// One go with the step's tool: take it, work with it, lift. Returns a fault the hand met.
std::string work_step(Hand& f, Spa& s, bool rests) {
    const int step = s.tool_needto_use;
    const spa::Tool& tool = spa::tool(step);
    const SpaHand hand = spa_hand(s);
    f.note("hand: step " + std::to_string(step) + (rests ? ", resting the tool" : ""));
    f.down(hand.icon_at);
    f.move(f.at() + Vec2{1, 1});
    // A finished tool locks input for a moment; the finger rests on the face meanwhile, so that
    // the touch's end is heard.
    auto lift = [&] {
        for (int i = 0; i < 180 && !Screen::input_is_on() && running_screen() == &s && !f.broken(); ++i) f.move(f.at());
        f.up();
    };
    // Missed the icon, or the first move already found the work done: lift, and try again.
    if (s.tool_using != step) {
        lift();
        return "";
    }
    // The working spot's offset from the finger, as the player sees it (the screen may be shrunk
    // under the host's banner).
    const Vec2 offset{hand.follow.x * s.engine::Node::scale_x(), hand.follow.y * s.engine::Node::scale_y()};
    auto working = [&] { return !f.broken() && running_screen() == &s && s.tool_using == step && s.tool_needto_use == step; };

    if (tool.effect == spa::Effect::Lotion) {  // it only shines; its time ends the step
        f.glide(Finger::seen_position(s.character), 20);
        f.up();
        wait_until(f, 7, [&] { return s.tool_needto_use != step; });
        return "";
    }
    const bool scrubbed = tool.effect == spa::Effect::Steamer || (tool.effect == spa::Effect::Shower && tool.hits_with_in_hand);
    if (scrubbed) {
        // The drops come up where the tool passes (the steamer: by themselves); a child keeps it
        // moving over the face until they are all up.
        if (tool.effect == spa::Effect::Shower)
            for (Node* d : hand.targets)
                if (working()) f.glide(Finger::seen_position(d) - offset, 4);
        const double until = now() + kScrubSeconds;
        while (working() && now() < until) scrub(f, s, hand, offset, 8);
        if (working()) {
            lift();
            std::string why = "step ";
            why += std::to_string(step);
            why += " did not finish in ";
            why += number(kScrubSeconds);
            why += " s while the finger kept moving over the face (drops at";
            for (const Node* d : s.water_drops) {
                why += ' ';
                why += number(d->scale());
                if (d->running_action_count()) why += '*';
            }
            why += "; * still changing)";
            return why;
        }
    } else {
        const double until = now() + kStepSeconds;
        while (working() && now() < until) {
            for (Node* target : hand.targets) {
                if (!working()) break;
                f.glide(Finger::seen_position(target) - offset, 4);
                for (int i = 0; i < 8 && working(); ++i) f.move(f.at() + Vec2{i % 2 ? 0.5f : -0.5f, 0});
            }
            if (rests && working()) {  // rests the tool a moment and lifts: the touch's end may finish it
                f.wait(0.6);
                break;
            }
        }
    }
    lift();
    return "";
}

}  // namespace

std::string finish_spa(Hand& f, Spa& s) {
    const bool rests = f.pick(0, 2) == 0;
    const int from = s.tool_needto_use;
    const double start = now();
    auto here = [&] { return !f.broken() && running_screen() == &s; };
    f.note("hand: the spa from step " + std::to_string(from));
    // Now and then a child opens the settings fan before the last towel, and leaves it open.
    bool fan_left_open = false;
    while (here() && s.tool_needto_use >= 1 && s.tool_needto_use <= spa::kSteps) {
        if (now() - start > kSpaHandSeconds)
            return "the hand could not finish the spa within " + number(kSpaHandSeconds) + " s (from step " + std::to_string(from) +
                   ", stuck at step " + std::to_string(s.tool_needto_use) + ")";
        // Waits, as a child does, for the panel to rest and the game to listen.
        if (!Screen::input_is_on() || s.tool_panel->running_action_count() > 0) {
            f.frame();
            continue;
        }
        if (s.tool_needto_use == spa::kSteps && !fan_left_open && f.pick(0, 1) == 0) {
            fan_left_open = true;
            if (open_settings(f, &s)) continue;
        }
        if (!fan_left_open && close_settings(f, &s)) continue;
        if (!spa_tool_in_view(s)) {
            // A step done in a drag whose end went unheard (input was off) waits for a touch's
            // end, with the panel already on the next tool: a tap on the face gives it one.
            f.note("hand: a tap on the face");
            f.tap(Finger::seen_position(s.character));
            // A short while: the monkey's own promise on the panel speaks first.
            wait_until(f, 2.0, [&] { return !here() || spa_tool_in_view(s); });
            if (!here() || spa_tool_in_view(s)) continue;
            Node* button = spa_page_button_towards_tool(s);
            if (!button)
                return "the hand cannot reach the tool of step " + std::to_string(s.tool_needto_use) +
                       ": it is out of view and no page button leads to it";
            f.note("hand: page button");
            f.tap(Finger::seen_at(button));
            continue;
        }
        const std::string fault = work_step(f, s, rests);
        if (!fault.empty()) return fault;
    }
    return "";
}

// --- the photo view -------------------------------------------------------------------------

std::string finish_photo(Hand& f, photo_view_playarea& p) {
    auto here = [&] { return !f.broken() && running_screen() == &p; };
    auto popup_resting = [&] { return p.popup_layer->running_action_count() == 0; };
    // Counted, not told by the capture's address, which a later capture may take again.
    auto photo_shown = [&](uint64_t before) { return f.captures() > before && p.popup_layer->scale() == 1.0f && popup_resting(); };
    const uint64_t before = f.captures();
    const double until = now() + kPhotoHandSeconds;
    f.note("hand: a photo");
    while (here() && !photo_shown(before)) {
        if (now() > until) return "the hand's photo did not come within " + number(kPhotoHandSeconds) + " s";
        if (!Screen::input_is_on()) {
            f.frame();
            continue;
        }
        // An open popup is closed first, and the next photo taken soon after, at a child's pace:
        // often while the closed popup still shrinks (a tap within the closing gesture is lost).
        const bool closed = p.shade_item && p.shade_item->opacity() == 0;
        if (p.popup_layer->scale() > 0 && p.close_item && !closed) {
            wait_until(f, 1.0, popup_resting);
            if (!here()) break;
            f.note("hand: close the popup");
            f.tap(Finger::seen_at(p.close_item));
            f.wait(f.pick(6, 60) / 60.0);
            continue;
        }
        f.note("hand: the camera");
        const uint64_t last = f.captures();
        f.tap(Finger::seen_at(p.camera_button));
        if (f.pick(0, 2) == 0) {  // and again, quickly
            f.frames(f.pick(2, 12));
            if (here()) f.tap(Finger::seen_at(p.camera_button));
        }
        wait_until(f, 1.5, [&] { return !here() || photo_shown(last); });
    }
    return "";
}

// --- the way to an activity -----------------------------------------------------------------

namespace {

Node* entry_of(level_screen& l, Activity a) {
    switch (a) {
        case Activity::Spa: return l.spa_entry;
        case Activity::Makeup: return l.makeup_entry;
        case Activity::Dressup: return l.dressup_entry;
        case Activity::Photo: return l.photo_entry;
    }
    return nullptr;
}

// One move on the way: a tap or a key, or a frame of waiting.
void step_towards(Hand& f, Activity a) {
    Screen* screen = running_screen();
    if (!screen || !Screen::input_is_on()) return f.frame();
    if (auto* menu = dynamic_cast<HelloWorld*>(screen)) {
        for (Node* c : menu->children())
            if (auto* lang = dynamic_cast<LanguageSelection*>(c)) {  // a choice closes it
                f.note("way: a language");
                return f.tap(Finger::seen_at(lang->language_items[static_cast<size_t>(f.pick(0, LanguageSelection::kLanguageCount - 1))]));
            }
        if (close_settings(f, screen)) return;
        f.note("way: play");
        f.tap(Finger::seen_at(menu->play_button));
        return f.frames(30);
    }
    if (close_settings(f, screen)) return;
    if (auto* l = dynamic_cast<level_screen*>(screen)) {
        const Vec2 at = Finger::seen_at(entry_of(*l, a));
        if (in_window(at) && at.x > 60 && at.x < 708) {
            f.note(std::string("way: the entry of ") + screen_name(a));
            f.tap(at);
            return f.frames(75);  // the activity opens a second later
        }
        Node* button = at.x > 384 ? static_cast<Node*>(l->next_item) : static_cast<Node*>(l->previous_item);
        f.note("way: a page of the hub");
        f.tap(Finger::seen_at(button));
        return f.frames(60);
    }
    if (std::string(screen->type_name()) == "Loading_Screen") return f.frames(30);
    f.note("way: back");  // every other screen leads back towards the hub
    auto& input = Director::get().dispatcher();
    input.key_pressed(engine::Key::Back);
    input.key_released(engine::Key::Back);
    f.frames(10);
}

}  // namespace

const char* screen_name(Activity a) {
    switch (a) {
        case Activity::Spa: return "spa_screen_playarea";
        case Activity::Makeup: return "Makeup_screen_playarea";
        case Activity::Dressup: return "Dressup_playarea";
        case Activity::Photo: return "photo_view_playarea";
    }
    return "";
}

std::string reach_activity(Hand& f, Activity a) {
    const double start = now();
    f.note(std::string("way: to ") + screen_name(a));
    auto arrived = [&] { return running_screen() && std::string(running_screen()->type_name()) == screen_name(a); };
    while (!arrived() && !f.broken()) {
        if (now() - start > kWaySeconds)
            return std::string("aimed play did not reach ") + screen_name(a) + " within " + number(kWaySeconds) + " s (stuck on " +
                   (running_screen() ? running_screen()->type_name() : "nothing") + ")";
        step_towards(f, a);
    }
    return "";
}
