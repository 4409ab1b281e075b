#include "platform/runner/monkey.h"

#include "platform/runner/monkey_capture.h"
#include "platform/runner/monkey_hand.h"
#include "platform/runner/spa_hand.h"

#include <algorithm>
#include <cstdio>
#include <deque>
#include <fstream>
#include <random>
#include <sstream>
#include <string_view>

#include "app/screen.h"
#include "engine/audio.h"
#include "engine/button_menu.h"
#include "engine/canvas.h"
#include "engine/director.h"
#include "engine/image_node.h"
#include "engine/layer.h"
#include "engine/settings_store.h"
#include "platform/runner/finger.h"
#include "screens/dressup/dressup_playarea.h"
#include "screens/front/settings_panel.h"
#include "screens/makeup/makeup_playarea.h"
#include "screens/photo/photo_view_playarea.h"
#include "screens/spa/spa_screen_playarea.h"
#include "screens/spa/spa_tools.h"

using engine::Director;
using engine::Node;
using engine::Vec2;

namespace {

constexpr float kWidth = kDesignSize.width, kHeight = kDesignSize.height;
constexpr double kFrame = 1.0 / 60.0;
constexpr double kLongestInputOff = 2.0;
constexpr size_t kEventsKept = 24;  // told with a failure
// Once input is back after a finished spa step, the next tool is in view this soon.
constexpr double kToolInViewAfter = 1.0;
// A spa step whose work is done is closed, with its feedback, this soon (game time).
constexpr double kStepClosedWithin = 1.5;
// An activity not seen for this long (game time) is where the monkey's aimed play goes next.
constexpr double kActivityOverdue = 300;
// How often a scripted hand takes over: one event in so many on the spa, on the photo view.
constexpr int kSpaHandEvery = 150;
constexpr int kPhotoHandEvery = 12;

// Where the child's finger may go: the middle of something drawn on the screen.
struct Target {
    Vec2 at;
    int weight;  // buttons count more than pictures, big pictures (backgrounds) less
};

bool on_screen(const engine::Rect& b) {
    return b.size.width > 0 && b.size.height > 0 && b.max_x() > 0 && b.min_x() < kWidth && b.max_y() > 0 &&
           b.min_y() < kHeight;
}

Vec2 middle(const engine::Rect& b) {
    return {std::clamp(b.min_x() + b.size.width / 2, 0.0f, kWidth), std::clamp(b.min_y() + b.size.height / 2, 0.0f, kHeight)};
}

// Small things are what a child aims at; a picture as big as the screen is mostly background.
int weight_of(const engine::Rect& box, bool button) {
    const float area = box.size.width * box.size.height;
    if (area > kWidth * kHeight / 4) return 1;
    return (area > 200 * 200 ? 3 : 6) + (button ? 2 : 0);
}

// The buttons a second finger may press: enabled, in their enabled menus, on the screen.
void collect_buttons(Node* n, std::vector<Vec2>& out) {
    if (!n->visible()) return;
    if (auto* b = dynamic_cast<engine::ImageButton*>(n)) {
        auto* menu = dynamic_cast<engine::ButtonMenu*>(b->parent());
        const engine::Rect box = Finger::seen_box(b);
        if (menu && menu->visible() && menu->is_enabled() && b->is_enabled() && on_screen(box)) out.push_back(middle(box));
        return;
    }
    for (Node* c : n->children()) collect_buttons(c, out);
}

// What a spa step shows when it is closed: its burst and its sound, as the tools' table gives
// them. Only the steps whose work is on the face (not the slices', not the lotion's).
bool closes_on_the_face(int step) {
    if (step < 1 || step > spa::kSteps) return false;
    const spa::Goal g = spa::tool(step).end.goal;
    return g != spa::Goal::None && g != spa::Goal::SlicePlaced;
}
int step_sounds(const engine::RecordingAudio& a, int step) {
    const spa::Tool& t = spa::tool(step);
    int n = t.done.sound ? a.effects_played(t.done.sound) : 0;
    if (t.end.success_sound && (!t.done.sound || std::string_view(t.end.success_sound) != t.done.sound))
        n += a.effects_played(t.end.success_sound);
    return n;
}
int bursts(const engine::RecordingAudio& a) { return a.effects_played("Particle_sound.mp3"); }
bool is_tool_loop(const std::string& file) {
    for (const spa::Tool* t = spa::tools_begin(); t != spa::tools_end(); ++t)
        if (t->loop.file && file == t->loop.file) return true;
    return false;
}

void collect(Node* n, std::vector<Target>& out) {
    if (!n->visible()) return;
    if (auto* b = dynamic_cast<engine::ImageButton*>(n)) {
        auto* menu = dynamic_cast<engine::ButtonMenu*>(b->parent());
        const engine::Rect box = Finger::seen_box(b);
        if (menu && menu->visible() && menu->is_enabled() && b->is_enabled() && on_screen(box))
            out.push_back({middle(box), weight_of(box, true)});
        return;  // its own pictures are the button
    }
    if (dynamic_cast<engine::ImageNode*>(n)) {
        const engine::Rect box = Finger::seen_box(n);
        if (on_screen(box) && n->opacity() > 0) out.push_back({middle(box), weight_of(box, false)});
    }
    for (Node* c : n->children()) collect(c, out);
}

class Monkey : public Hand {
public:
    Monkey(uint32_t seed, const RunnerHooks& hooks, MonkeyReport& report)
        : rng_(seed), hooks_(hooks), r_(report), one_(1, clock()), two_(2, clock()) {
        for (double& t : activity_seen_at_) t = 0;
    }

    void play(uint64_t events) {
        frame();
        for (uint64_t i = 0; i < events && r_.ok(); ++i) {
            ++r_.events;
            if (!aim()) event();
            if (pick(0, 7) == 0) draw();
            const int rest = pick(0, 100) < 70 ? pick(0, 20) : pick(20, 150);
            for (int f = 0; f < rest && r_.ok(); ++f) frame();
        }
        if (r_.ok()) check_settings_file();
        if (!r_.ok()) r_.last_events.assign(trail_.begin(), trail_.end());
    }

    // Hand: the scripted hands play through the monkey's own frames, promises and trail.
    void frame() override {
        Director& d = Director::get();
        captures_.before_frame(running_screen());
        d.step(kFrame);
        ++r_.frames;
        check(d);
        const std::string picture = captures_.after_frame(running_screen());
        if (!picture.empty()) fail(picture);
        r_.pictures_checked = captures_.checked();
        r_.pictures_unchecked = captures_.unchecked();
    }
    bool broken() const override { return !r_.ok(); }
    uint64_t captures() const override { return captures_.captures(); }
    int pick(int lo, int hi) override { return std::uniform_int_distribution<int>(lo, hi)(rng_); }
    void note(const std::string& what) override {
        char head[64];
        std::snprintf(head, sizeof head, "#%llu @%llu ", static_cast<unsigned long long>(r_.events),
                      static_cast<unsigned long long>(Director::get().frame_count()));
        trail_.push_back(head + what);
        if (trail_.size() > kEventsKept) trail_.pop_front();
    }

private:
    float pickf(float lo, float hi) { return std::uniform_real_distribution<float>(lo, hi)(rng_); }
    // The fingers' frames are the monkey's: every one checks the promises, and a run of frames
    // stops at the first broken one.
    FrameClock clock() {
        return {[this] { frame(); }, [this] { return r_.ok(); }};
    }
    Finger& finger(int id) { return id == 2 ? two_ : one_; }

    static std::string at(Vec2 p) {
        char buf[48];
        std::snprintf(buf, sizeof buf, "%.1f %.1f", p.x, p.y);
        return buf;
    }

    // A point the finger goes to: mostly something on the screen, now and then anywhere, and
    // often the same thing again, as children do.
    Vec2 somewhere() {
        if (pick(0, 9) < 3 && last_visit_seen_ == visit_) return last_ + Vec2{pickf(-3, 3), pickf(-3, 3)};
        last_ = fresh_point();
        last_visit_seen_ = visit_;
        return last_;
    }
    Vec2 fresh_point() {
        std::vector<Target> targets;
        if (engine::Scene* s = Director::get().running_scene()) collect(s, targets);
        if (targets.empty() || pick(0, 9) == 0) return {pickf(0, kWidth), pickf(0, kHeight)};
        int total = 0;
        for (const Target& t : targets) total += t.weight;
        int w = pick(0, total - 1);
        for (const Target& t : targets) {
            if (w < t.weight) return t.at + Vec2{pickf(-6, 6), pickf(-6, 6)};
            w -= t.weight;
        }
        return targets.back().at;
    }

    // Aimed play: the activity least lately seen, once it is overdue, is gone to on purpose, and
    // the way there must be found in bounded time. False when nothing is overdue.
    bool aim() {
        const double now = Director::get().time();
        int oldest = 0;
        for (int a = 1; a < kActivities; ++a)
            if (activity_seen_at_[a] < activity_seen_at_[oldest]) oldest = a;
        if (now - activity_seen_at_[oldest] < kActivityOverdue) return false;
        ++r_.ways;
        const std::string stuck = reach_activity(*this, static_cast<Activity>(oldest));
        if (!stuck.empty()) fail(stuck);
        return true;
    }

    // Now and then a child who knows the activity finishes it from wherever the monkey left it.
    bool hand_over() {
        Screen* screen = running_screen();
        if (auto* spa = dynamic_cast<spa_screen_playarea*>(screen);
            spa && spa->tool_needto_use >= 1 && spa->tool_needto_use <= spa::kSteps && pick(1, kSpaHandEvery) == 1) {
            ++r_.spa_hands;
            const std::string stuck = finish_spa(*this, *spa);
            if (!stuck.empty()) fail(stuck);
            return true;
        }
        if (auto* photo = dynamic_cast<photo_view_playarea*>(screen); photo && pick(1, kPhotoHandEvery) == 1) {
            ++r_.photo_hands;
            const std::string stuck = finish_photo(*this, *photo);
            if (!stuck.empty()) fail(stuck);
            return true;
        }
        return false;
    }

    void event() {
        if (hand_over()) return;
        const int kind = pick(0, 99);
        auto* spa = dynamic_cast<spa_screen_playarea*>(running_screen());
        if (spa && kind < 30 && spa->tool_needto_use >= 1 && spa->tool_needto_use <= spa::kSteps) treat(*spa);
        else if (kind < 50) tap(1, somewhere());
        else if (kind < 75) drag();
        else if (kind < 79) two_fingers();
        else if (kind < 83) drag_and_press();
        else if (kind < 90) long_press();
        else if (kind < 94) back();
        else if (kind < 97) away();
        else idle();
    }

    void tap(int id, Vec2 p) {
        note("tap " + at(p));
        finger(id).tap(p, pick(0, 6));  // a quick finger is up within the same frame
    }

    void long_press() {
        const Vec2 p = somewhere();
        note("press " + at(p));
        one_.tap(p, pick(30, 150));
    }

    // From one thing to another (a tool to the face), wandering a little; sometimes the system
    // takes the touch away at the end.
    void drag() {
        const Vec2 from = somewhere();
        const Vec2 to = pick(0, 3) ? somewhere() : Vec2{pickf(0, kWidth), pickf(0, kHeight)};
        const int n = pick(4, 150);
        const float wobble = pick(0, 1) ? pickf(0, 40) : 0;
        note("drag " + at(from) + " -> " + at(to) + " in " + std::to_string(n) + " frames");
        one_.down(from);
        Vec2 p = from;
        for (int i = 1; i <= n && r_.ok(); ++i) {
            const float t = static_cast<float>(i) / static_cast<float>(n);
            p = from + (to - from) * t + Vec2{pickf(-wobble, wobble), pickf(-wobble, wobble)};
            one_.move(p);
            if (i == n / 2) {
                const int odd = pick(0, 59);
                if (odd == 0) away();  // the phone rings mid-drag
                else if (odd == 1) back();
                else if (odd < 4) tap(2, somewhere());  // another finger meanwhile
            else if (odd < 6) press_with_second_finger(one_, p);
            }
        }
        if (pick(0, 15) == 0) one_.cancel();
        else one_.lift();
        frame();
    }

    // A child who knows the spa: takes the step's tool from the panel and rubs it over the face,
    // over what the tool works on, for a while.
    void treat(spa_screen_playarea& spa) {
        if (!spa.node(spa::tool(spa.tool_needto_use).icon) || !spa.tool_panel) return tap(1, somewhere());
        const SpaHand hand = spa_hand(spa);
        const Vec2 from = hand.icon_at;
        std::vector<Node*> spots = hand.targets;
        const bool only_face = spots.size() == 1 && spots[0] == spa.character;
        if (!only_face && pick(0, 3) == 0) spots.push_back(spa.character);
        const Vec2 follow = hand.follow;
        note("treat step " + std::to_string(spa.tool_needto_use) + " from " + at(from));
        one_.down(from);
        Vec2 p = from;
        int moves = pick(60, 400);
        const int second_at = pick(0, 4) == 0 ? pick(0, moves) : -1;  // a second finger on a button
        for (int i = 0; i < moves && r_.ok() && running_screen() == &spa; ++i) {
            if (second_at >= 0 && i >= second_at && i < second_at + 7) {
                press_with_second_finger(one_, p);
                break;
            }
            Node* spot = spots[static_cast<size_t>(pick(0, static_cast<int>(spots.size()) - 1))];
            if (!spot) continue;
            const Vec2 goal = Finger::seen_position(spot) - follow;
            for (int k = 0; k < 6 && r_.ok(); ++k) {
                p = p + (goal - p) * 0.4f + Vec2{pickf(-2, 2), pickf(-2, 2)};
                one_.move(p);
            }
            i += 6;
        }
        one_.up();
    }

    // A button for a second finger (the video's, the settings'), or null.
    bool button_point(Vec2& at) {
        std::vector<Vec2> buttons;
        if (engine::Scene* s = Director::get().running_scene()) collect_buttons(s, buttons);
        if (buttons.empty()) return false;
        at = buttons[static_cast<size_t>(pick(0, static_cast<int>(buttons.size()) - 1))] + Vec2{pickf(-4, 4), pickf(-4, 4)};
        return true;
    }
    // A second finger presses a button while the first is down; the first goes on a little and
    // lifts, often inside the pause the button brings.
    void press_with_second_finger(Finger& first, Vec2& p) {
        Vec2 b;
        if (!button_point(b)) return;
        note("second finger on the button at " + at(b));
        two_.tap(b, pick(0, 4));
        const int more = pick(0, 3) ? pick(0, 40) : pick(40, 120);
        for (int i = 0; i < more && r_.ok(); ++i) {
            p = p + Vec2{pickf(-3, 3), pickf(-3, 3)};
            first.move(p);
        }
    }
    // The first finger drags; a second finger presses a button on the way.
    void drag_and_press() {
        Vec2 p = somewhere();
        const Vec2 to = somewhere();
        const int n = pick(4, 60);
        note("drag " + at(p) + " -> " + at(to) + " with a second finger on a button");
        one_.down(p);
        const Vec2 from = p;
        for (int i = 1; i <= n && r_.ok(); ++i) {
            p = from + (to - from) * (static_cast<float>(i) / static_cast<float>(n));
            one_.move(p);
        }
        press_with_second_finger(one_, p);
        one_.lift();
        frame();
    }

    // Two fingers at once: down together or one after the other, lifted in either order.
    void two_fingers() {
        const Vec2 a = somewhere(), b = somewhere();
        note("two fingers " + at(a) + " and " + at(b));
        one_.touch(a);
        if (pick(0, 1)) frames(pick(1, 4));
        two_.touch(b);
        frames(pick(0, 5));
        if (pick(0, 2) == 0) two_.move(b + Vec2{pickf(-50, 50), pickf(-50, 50)});
        if (pick(0, 1)) {
            one_.lift_at(a);
            frames(pick(0, 3));
            two_.lift_at(b);
        } else {
            two_.lift_at(b);
            frames(pick(0, 3));
            one_.lift_at(a);
        }
        frame();
    }

    void back() {
        note("back");
        const int hold = pick(0, 1) ? pick(1, 3) : 0;
        one_.back(hold);
    }

    // To the background and back after a short spell (no frame runs meanwhile).
    void away() {
        note("background");
        if (hooks_.background) hooks_.background();
        frames(pick(0, 30));
        if (hooks_.foreground) hooks_.foreground();
        frame();
    }

    void idle() {
        note("idle");
        frames(pick(60, 240));
    }

    // The picture of the moment, on the front-end's canvas when there is one (what a phone would
    // show), so that drawing meets every state the child brings about.
    static void draw() {
        Director& d = Director::get();
        if (engine::Canvas* c = d.canvas()) {
            c->clear({0, 0, 0, 255});
            d.draw(*c);
        }
    }


    void fail(const std::string& why) {
        if (r_.ok()) r_.failure = why;
    }

    void check(Director& d) {
        Screen* screen = running_screen();
        if (!screen) {
            if (d.is_animating()) fail("no screen on the stage");
            return;
        }
        if (screen != screen_) {  // a new visit (the screen before it is still alive when it comes)
            screen_ = screen;
            ++visit_;
            spa_step_ = -1;
            tool_check_ = false;
            closing_ = {};
            fan_checked_ = false;
        }
        if (!d.is_animating()) return;
        ++r_.seen[screen->type_name()];
        for (int a = 0; a < kActivities; ++a)
            if (screen_name(static_cast<Activity>(a)) == std::string_view(screen->type_name())) activity_seen_at_[a] = d.time();
        for (Node* c : screen->children()) {  // popups and panels over the screen
            if (!dynamic_cast<engine::Layer*>(c) || !c->visible() || !on_screen(Finger::seen_box(c))) continue;
            const std::string name = c->type_name();
            if (name != "Layer" && name != "ColorLayer") ++r_.seen[name];
        }

        // Input: off since when, in game time.
        if (d.dispatcher().is_enabled()) {
            off_since_ = -1;
        } else {
            if (off_since_ < 0) off_since_ = d.time();
            const double off = d.time() - off_since_;
            r_.longest_input_off = std::max(r_.longest_input_off, off);
            if (off > kLongestInputOff + kFrame / 2) fail("input off for more than 2.0 s on " + std::string(screen->type_name()));
        }

        if (auto* m = dynamic_cast<Makeup_screen_playarea*>(screen)) {
            const int open[] = {m->lens_open, m->eye_lash_open, m->eye_shadow_open, m->hair_open,
                                m->lip_open, m->blusher_open, m->earring_open, m->necklace_open};
            if (std::count_if(std::begin(open), std::end(open), [](int o) { return o != 0; }) > 1)
                fail("two makeup categories open at once");
        }
        if (auto* dr = dynamic_cast<Dressup_playarea*>(screen)) {
            const int open[] = {dr->hair_open, dr->earring_open, dr->necklace_open, dr->dress_open, dr->bracelet_open, dr->shoe_open};
            if (std::count_if(std::begin(open), std::end(open), [](int o) { return o != 0; }) > 1)
                fail("two dress-up categories open at once");
        }
        if (auto* spa = dynamic_cast<spa_screen_playarea*>(screen)) {
            if (spa->tool_needto_use < spa_step_)
                fail("the spa went back from step " + std::to_string(spa_step_) + " to " + std::to_string(spa->tool_needto_use));
            if (spa_step_ >= 0 && spa->tool_needto_use > spa_step_) {  // a step done: its input lock may follow
                tool_check_ = true;
                input_on_since_ = -1;
            }
            spa_step_ = spa->tool_needto_use;
            check_tool_in_view(d, *spa);
            check_steps_close(d, *spa);
            check_nothing_half_held(d, *spa);
            r_.deepest_spa_step = std::max(r_.deepest_spa_step, spa_step_);
        }
        const std::string bad = bad_keys(engine::SettingsStore::shared()->values());
        if (!bad.empty()) fail("stored keys: " + bad);
    }

    // A short while after input is back from a finished step, the next step's tool is on the
    // visible page of the panel, where the child can take it (or the treatment is over). A step
    // done in a drag whose end went unheard waits for a touch's end: its next tool counts too.
    void check_tool_in_view(Director& d, spa_screen_playarea& spa) {
        if (!tool_check_) return;
        if (!d.dispatcher().is_enabled()) {
            input_on_since_ = -1;
            return;
        }
        if (input_on_since_ < 0) input_on_since_ = d.time();
        if (d.time() - input_on_since_ < kToolInViewAfter - kFrame / 2 || spa.tool_panel->running_action_count() > 0) return;
        tool_check_ = false;
        if (spa.tool_needto_use > spa::kSteps || spa_tool_in_view(spa, true)) return;
        fail("the tool of spa step " + std::to_string(spa.tool_needto_use) + " is out of view " + std::to_string(kToolInViewAfter).substr(0, 3) +
             " s after input came back (panel at x " + std::to_string(static_cast<int>(spa.tool_panel->position().x)) + ")");
    }

    bool a_finger_is_down() const { return one_.is_down() || two_.is_down() || is_down(); }

    // A spa step whose work is done is closed within kStepClosedWithin of game time, whatever the
    // fingers did: its tool put home, its burst and sound given, and, once no finger is down and
    // input is on, the step moved on; a step that moves on has had its feedback; the treatment's
    // end shows the settings fan open.
    void check_steps_close(Director& d, spa_screen_playarea& spa) {
        auto* a = dynamic_cast<engine::RecordingAudio*>(&d.audio());
        if (!a) return;
        const int step = spa.tool_needto_use;
        auto missing = [&](int s) -> std::string {
            if (!closes_on_the_face(s)) return "";
            const spa::Tool& t = spa::tool(s);
            if (t.done.burst && bursts(*a) <= closing_.bursts) return "burst";
            if ((t.done.sound || t.end.success_sound) && step_sounds(*a, s) <= closing_.sounds) return "sound";
            return "";
        };
        // The end of the treatment: its close shows the fan open.
        if (!fan_checked_ && closing_.step == spa::kSteps && (step > spa::kSteps || bursts(*a) > closing_.bursts)) {
            fan_checked_ = true;
            for (Node* c : spa.children())
                if (auto* panel = dynamic_cast<SettingsPanel*>(c); panel && !panel->is_open)
                    return fail("the settings fan is not open at the end of the spa's treatment");
        }
        if (step != closing_.step) {
            const std::string gone = closing_.step >= 1 && step > closing_.step ? missing(closing_.step) : "";
            if (!gone.empty()) return fail("spa step " + std::to_string(closing_.step) + " moved on without its " + gone);
            closing_ = {step, bursts(*a), step >= 1 && step <= spa::kSteps ? step_sounds(*a, step) : 0, -1};
        }
        if (!closes_on_the_face(step) || !spa_work_done(spa)) {
            closing_.done_since = -1;
            return;
        }
        if (closing_.done_since < 0) closing_.done_since = d.time();
        if (d.time() - closing_.done_since < kStepClosedWithin - kFrame / 2) return;
        const std::string head = "spa step " + std::to_string(step) + ": its work is done and ";
        const std::string within = " " + std::to_string(kStepClosedWithin).substr(0, 3) + " s later";
        if (spa.tool_using == step) return fail(head + "its tool is still in hand" + within);
        const std::string no = missing(step);
        if (!no.empty()) return fail(head + "no " + no + within);
        if (d.dispatcher().is_enabled() && !a_finger_is_down()) fail(head + "the step is still open" + within + ", no finger down");
    }

    // With input on and no finger down, no tool is on the face and no tool's loop plays.
    void check_nothing_half_held(Director& d, spa_screen_playarea& spa) {
        if (!d.dispatcher().is_enabled() || a_finger_is_down()) return;
        for (const spa::Tool* t = spa::tools_begin(); t != spa::tools_end(); ++t)
            if (Node* hand = spa.node(t->in_hand); hand && hand->visible() && in_window(Finger::seen_position(hand)))
                return fail("the tool of spa step " + std::to_string(t->step) + " stays on the face with no finger down");
        if (auto* a = dynamic_cast<engine::RecordingAudio*>(&d.audio()))
            for (const std::string& loop : a->loops_playing())
                if (is_tool_loop(loop)) return fail("\"" + loop + "\" plays on with no finger down");
    }

    // Keys and values the game never writes.
    static std::string bad_keys(const std::map<std::string, int>& values) {
        std::string bad;
        for (const auto& [k, v] : values) {
            const bool ok = ((k == "temp2" || k == "temp") && v == 1) || (k == "set_language" && v >= 1 && v <= 11) ||
                            (k == "chack_lock_level" && v == 2);
            if (!ok) bad += k + "=" + std::to_string(v) + " ";
        }
        return bad;
    }

    void check_settings_file() {
        engine::SettingsStore* store = engine::SettingsStore::shared();
        std::ifstream in(store->file_path(), std::ios::binary);
        if (!in) return fail("no settings file at " + store->file_path());
        std::stringstream text;
        text << in.rdbuf();
        std::map<std::string, int> values;
        std::string why;
        if (!engine::SettingsStore::parse(text.str(), values, why)) return fail("the settings file is broken: " + why);
        if (values != store->values()) return fail("the settings file differs from the keys in memory");
        const std::string bad = bad_keys(values);
        if (!bad.empty()) fail("stored keys in the file: " + bad);
    }

    std::mt19937 rng_;
    const RunnerHooks& hooks_;
    MonkeyReport& r_;
    std::deque<std::string> trail_;
    Screen* screen_ = nullptr;
    Vec2 last_{0, 0};
    // Visits are counted, not told by the screen's address: a later screen may be made at the
    // address of one long gone, and when depends on the picture writer's thread.
    uint64_t visit_ = 0;
    uint64_t last_visit_seen_ = ~uint64_t{0};
    int spa_step_ = -1;
    double off_since_ = -1;
    Finger one_, two_;
    bool tool_check_ = false;     // a spa step was done: its next tool is yet to be looked for
    // The spa step on stage: the bursts and its sounds played when it began, and since when its
    // work is done (-1: not done).
    struct Closing {
        int step = -1;
        int bursts = 0, sounds = 0;
        double done_since = -1;
    } closing_;
    bool fan_checked_ = false;  // the treatment's end was seen, with the fan
    double input_on_since_ = -1;  // since when input is on again after it
    double activity_seen_at_[kActivities];  // game time each activity was last on stage
    CaptureWatch captures_;
};

}  // namespace

MonkeyReport run_monkey(uint64_t events, uint32_t seed, const RunnerHooks& hooks) {
    MonkeyReport report;
    Monkey(seed, hooks, report).play(events);
    return report;
}

std::string describe(const MonkeyReport& r, uint32_t seed) {
    std::ostringstream out;
    out << "Glowup monkey, seed " << seed << ": " << r.events << " events, " << r.frames << " frames ("
        << static_cast<uint64_t>(static_cast<double>(r.frames) * kFrame) << " s of play), longest input pause "
        << r.longest_input_off << " s, deepest spa step " << r.deepest_spa_step << "\n";
    out << "scripted hands: " << r.spa_hands << " in the spa, " << r.photo_hands << " in the photo view, " << r.ways
        << " ways to an overdue activity; saved pictures checked: " << r.pictures_checked
        << ", not checked: " << r.pictures_unchecked << "\n";
    out << "frames on screen:";
    for (const auto& [name, frames] : r.seen) out << " " << name << "(" << frames << ")";
    out << "\n";
    if (r.ok()) {
        out << "no broken promise\n";
    } else {
        out << "FAILED: " << r.failure << "\nthe last events:\n";
        for (const std::string& e : r.last_events) out << "  " << e << "\n";
    }
    return out.str();
}
