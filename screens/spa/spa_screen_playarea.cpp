/*
 * Builds the spa screen from a table of nodes, lays the tool icons on a sliding panel and turns
 * touches into treatment progress. A touch start goes to the page buttons and then to the
 * treatment, which picks up a tool; each move runs the effect of the tool whose turn it is, and a
 * true result closes that step. The step to do, the tool in hand and the loop state are fields
 * shared with the treatment and effects helpers, both constructed from this screen. Pauses switch
 * input off and count on a scheduled call-back to switch it on again.
 */
#include "screens/spa/spa_screen_playarea.h"

#include <new>

#include "app/AdmobHelper.h"
#include "app/globals.h"
#include "app/scene_factories.h"
#include "app/screen_pictures.h"
#include "engine/action.h"
#include "engine/director.h"
#include "engine/image_node.h"
#include "engine/log.h"
#include "engine/particle_emitter.h"
#include "screens/front/settings_panel.h"

using engine::Vec2;
namespace act = engine::act;
using S = spa_screen_playarea;

namespace {

const ScreenTraits kTraits{"spa_screen_playarea", 0.0f, 0.0f};

// How a node of the face starts out.
enum class Look { Plain, Turned, Clear, Shrunk, Hidden };
// Rows of the face that come in sets.
enum class Set { One, Hairs, Marks, Pimples, Drops };
// The parts of a tool that live on the screen (the icon lives on the tool panel).
enum class Part { None, InHand, Marker, Effect };

// One node of the screen, in creation (and drawing) order: a face row or a part of a tool.
struct Piece {
    Set set = Set::One;
    // The screen field that a Set::One row fills; rows of a set use `index` as the slot in their
    // array instead. Tool-part rows use `step` and leave `file` null, since the file comes from
    // the tool's own record.
    spa::Member one = nullptr;
    int index = 0;
    const char* file = nullptr;
    Vec2 at{0, 0};
    Look look = Look::Plain;
    int step = 0;
    Part part = Part::None;
};

// Designated initialisers must follow the order in which Piece declares its fields, so moving a
// field there means reordering these helpers too.
constexpr Piece face(spa::Member m, const char* file, float x, float y, Look look = Look::Plain) {
    return {.set = Set::One, .one = m, .file = file, .at = {x, y}, .look = look};
}
constexpr Piece in_set(Set set, int index, const char* file, float x, float y, Look look = Look::Plain) {
    return {.set = set, .index = index, .file = file, .at = {x, y}, .look = look};
}
constexpr Piece drop(int index, float x, float y) { return in_set(Set::Drops, index, "Water_Drop.png", x, y, Look::Shrunk); }
// The blemish spots shared by pimple n and its mark.
constexpr Vec2 kBlemishes[6] = {{253.21f, 650.71f}, {296.14f, 585.83f}, {496.81f, 650.73f},
                                {436.91f, 545.90f}, {392.98f, 685.67f}, {407.96f, 840.41f}};
constexpr Piece mark(int i) { return in_set(Set::Marks, i, "Pimple-Dots'.png", kBlemishes[i].x, kBlemishes[i].y); }
constexpr Piece pimple(int i) { return in_set(Set::Pimples, i, "Pimple.png", kBlemishes[i].x, kBlemishes[i].y); }
constexpr Piece part(int step, Part p) { return {.step = step, .part = p}; }

// Row order decides what covers what among nodes of equal z: each mark comes before the pimple on
// the same spot, so it shows once the pimple has shrunk away. List a Marker or Effect row just for
// tools whose record has that companion, because build_tool_part uses its node pointer without a
// check.
const Piece kPieces[] = {
    face(&S::background, "spa_I Pad Size.png", 384, 512),
    face(&S::eye_white, "Eye White part.png", 368.03f, 708.68f),
    face(&S::left_eye_ball, "Left Eye Balla.png", 274.18f, 704.68f),
    face(&S::right_eye_ball, "Right Eye Ball.png", 466.86f, 705.68f),
    face(&S::character, "spa_character.png", 373.02f, 552.93f),
    face(&S::head_towel, "Towel.png", 368.03f, 842.46f),
    face(&S::lips, "Lips.png", 374.02f, 553.93f),
    face(&S::bottom_panel_lower, "Penal.png", 384, 57),
    face(&S::bottom_panel_upper, "Penal.png", 385, 200.48f),
    face(&S::dirty_mask, "Face-Dirty-Mask.png", 372.02f, 667.74f),
    in_set(Set::Hairs, 0, "Hair-1_Left-Eye-Brow'.png", 248.22f, 800.53f),
    in_set(Set::Hairs, 1, "Hair-2_Left-Eye-Brow.png", 293.15f, 783.55f),
    in_set(Set::Hairs, 2, "hair-3_Left-Eye-Brow.png", 303.13f, 785.55f, Look::Turned),
    in_set(Set::Hairs, 3, "Hair-1_Right-Wyw-Brow.png", 445.90f, 783.55f),
    in_set(Set::Hairs, 4, "Hair-2_Right-Eye-Brow.png", 475.85f, 793.54f),
    in_set(Set::Hairs, 5, "Hair-3_Right-Eye-Brow.png", 517.78f, 788.55f),
    mark(0), mark(1), mark(2), mark(3), mark(4), mark(5),
    pimple(0), pimple(1), pimple(2), pimple(3), pimple(4), pimple(5),
    face(&S::left_dark_part, "Left Eye Dark part.png", 270.19f, 690.72f),
    face(&S::right_dark_part, "Right Eye Dark Part.png", 472.85f, 690.72f),
    face(&S::panel_next_button, "down_panal_next_button.png", 735000.42f, 380.33f),
    face(&S::panel_back_button, "down_panal_back_button.png", -50, 360.33f),
    face(&S::face_mask, "Face Mask.png", 381, 660, Look::Clear),
    part(1, Part::Marker), part(1, Part::InHand),
    drop(0, 318.11f, 808.51f), drop(1, 384.00f, 805.52f), drop(2, 454.88f, 814.50f), drop(3, 505.80f, 604.85f),
    drop(4, 463.87f, 536.96f), drop(5, 330.09f, 509.00f), drop(6, 270.19f, 564.91f), drop(7, 299.14f, 632.80f),
    drop(8, 381.00f, 630.80f), drop(9, 377.01f, 726.65f),
    part(2, Part::Marker), part(2, Part::Effect), part(2, Part::InHand),
    part(3, Part::InHand),
    part(14, Part::Marker), part(14, Part::InHand),
    part(12, Part::Marker), part(12, Part::InHand),
    part(11, Part::Marker), part(11, Part::InHand),
    part(13, Part::Marker), part(13, Part::InHand),
    part(16, Part::InHand), part(16, Part::Effect),
    part(17, Part::InHand),
    face(&S::left_cucumber_slot, "LEft Cuce Use.png", 276.18f, 705.68f, Look::Hidden),
    face(&S::right_cucumber_slot, "Right Cuce Use.png", 471.86f, 697.70f, Look::Hidden),
    part(7, Part::InHand), part(8, Part::InHand),
    part(9, Part::Marker), part(9, Part::Effect), part(9, Part::InHand),
    part(10, Part::InHand),
    face(&S::face_mask_2, "Cream 2 Face mask.png", 379, 657, Look::Clear),
    part(4, Part::Marker), part(4, Part::InHand),
    part(5, Part::Marker), part(5, Part::Effect), part(5, Part::InHand),
    part(6, Part::InHand),
    part(15, Part::Effect), part(15, Part::InHand),
};

// The page buttons: arriving at a page while the treatment still waits on the page before makes
// the next tools pulse (and, on two pages, brings a full-screen advert).
struct PageArrival {
    int page;
    int step;
    spa::Member pulses[2];
    bool advert;
};
// Example: pressing next on page 0 makes panel_page 1, and if step 3 is still to do, the first row
// matches and cream2_icon pulses. With step 4 to do, no row matches that page.
const PageArrival kPageArrivals[] = {
    {1, 3, {&S::cream2_icon, nullptr}, false},
    {2, 6, {&S::left_cucumber_icon, &S::right_cucumber_icon}, true},
    {3, 9, {&S::pimple_remover_icon, nullptr}, false},
    {4, 12, {&S::dark_remover_icon, nullptr}, true},
};

constexpr const char* kPlateFile = "Plate.png";
constexpr const char* kStepDoneEffect = "attrection_star.plist";

}  // namespace

engine::Scene* make_spa_scene() { return make_scene_with<spa_screen_playarea>(kTraits.name); }

// Tool-part rows carry no file, so tool pictures are gathered from the tool table. A picture used
// outside both tables, such as the plate, has to be named by hand here.
void name_spa_pictures(ScreenPictures& names) {
    for (const Piece& p : kPieces)
        if (p.file) names.opens_with(p.file);
    for (const spa::Tool* t = spa::tools_begin(); t != spa::tools_end(); ++t) {
        names.opens_with(t->icon_file);
        names.opens_with(t->in_hand_file);
        for (const spa::Companion* c : {&t->marker, &t->effect_node}) {
            if (!c->file) continue;
            if (c->particle) names.opens_with_effect(c->file);
            else names.opens_with(c->file);
        }
    }
    names.opens_with(kPlateFile);
    name_activity_panel_pictures(names);
    names.opens_with(kVideoAdsButtonFile);
    names.may_fire(kStepDoneEffect);
    spa::name_effect_pictures(names);
}

// Returns null when allocation or init fails, releasing the half-built screen in the second case.
// On success the screen is autoreleased, so a caller must retain it or give it a parent to keep
// it.
spa_screen_playarea* spa_screen_playarea::create() {
    auto* s = new (std::nothrow) spa_screen_playarea();
    if (!s) return nullptr;
    s->loop_sound_state = 1;
    if (!s->init()) {
        s->release();
        return nullptr;
    }
    s->autorelease();
    return s;
}

bool spa_screen_playarea::init() {
    if (!init_screen(kTraits)) return false;
    input_on();
    set_keypad_enabled(true);
    unlock_delay = 1.0f;
    tool_needto_use = 1;

    build_face();
    TOOL_PANEL(1.0f);

    // The `class` keyword is needed because a global variable shares the type's name and hides it;
    // the next line stores the panel in that variable. If create() gives null, the screen opens
    // without the panel.
    if (class Setting_Playarea* panel = Setting_Playarea::create()) {
        ::Setting_Playarea = panel;
        add_child(panel, 5);
    }

    start_view_scale_chain();
    register_touch_listener();

    video_ads_menu = add_video_ads_button(video_ads_item, {700.43f, 948.25f}, 100, 1,
                                          [this](engine::Node* sender) { VideoADS_clicked(sender); });
    return true;
}

// Stores each new node in the field or array slot its row names, so the effects can reach it
// later. The starting looks prepare later steps: a Clear mask has opacity 0 for a cream to raise,
// and drops start at scale 0, which stands for a drop that is not there.
void spa_screen_playarea::build_face() {
    for (const Piece& p : kPieces) {
        if (p.part != Part::None) {
            build_tool_part(spa::tool(p.step), static_cast<int>(p.part));
            continue;
        }
        engine::Node* n = add_image(p.file, p.at, 0, p.look == Look::Shrunk ? 0.0f : 1.0f);
        if (p.look == Look::Turned) n->set_rotation(180);
        if (p.look == Look::Clear) n->set_opacity(0);
        if (p.look == Look::Hidden) n->set_visible(false);
        switch (p.set) {
            case Set::One: this->*p.one = n; break;
            case Set::Hairs: eyebrow_hairs[p.index] = n; break;
            case Set::Marks: pimple_dots[p.index] = n; break;
            case Set::Pimples: pimples[p.index] = n; break;
            case Set::Drops: water_drops[p.index] = n; break;
        }
    }
}

// `which` is a Part passed as an int, since Part is local to this source and the class declaration
// cannot name it.
void spa_screen_playarea::build_tool_part(const spa::Tool& tool, int which) {
    switch (static_cast<Part>(which)) {
        case Part::InHand:
            this->*tool.in_hand = add_image(tool.in_hand_file, tool.created_at, tool.in_hand_z);
            break;
        case Part::Marker: {
            const spa::Companion& m = tool.marker;
            engine::Node* n = add_image(m.file, m.created_at, m.z, m.scale);
            // Invisible, yet it still does work: the effects move it with the finger and test its
            // bounding box against the face.
            n->set_visible(false);
            this->*m.node = n;
            break;
        }
        case Part::Effect: {
            const spa::Companion& e = tool.effect_node;
            engine::ParticleEmitter* n = engine::ParticleEmitter::create(e.file);
            n->set_position(at(e.created_at.x, e.created_at.y));
            n->set_scale(e.scale * scale_x, e.scale * scale_y);
            add_child(n, e.z);
            this->*e.node = n;
            break;
        }
        case Part::None: break;
    }
}

// Icons are children of the panel and move with it, so their positions are relative to it. Pages
// are 768 wide: the plate at x 1686 lies 150 into page 2, as 1686 - 2 * 768 = 150. The float
// argument is ignored.
void spa_screen_playarea::TOOL_PANEL(float) {
    tool_panel = engine::ColorLayer::create(engine::Color4B{0, 0, 0, 0}, 5 * scale_x, win_size.height / 300);
    tool_panel->set_position(0, 10);
    add_child(tool_panel, 100);
    auto add_icon = [this](const char* file, Vec2 where, float scale) {
        engine::ImageNode* n = engine::ImageNode::create(file);
        n->set_position(where);
        n->set_scale(scale * scale_x, scale * scale_y);
        tool_panel->add_child(n, 0);
        return n;
    };
    for (const spa::Tool* t = spa::tools_begin(); t != spa::tools_end(); ++t) {
        // The two slices lie on their plate.
        if (t->step == 7) cucumber_plate = add_icon(kPlateFile, {1686, 200.42f}, 1.0f);
        this->*t->icon = add_icon(t->icon_file, t->icon_at, t->icon_scale);
    }
}

void spa_screen_playarea::VideoADS_clicked(engine::Node*) { show_video_ad(); }

// The buttons are plain image nodes, so a press is found by testing their bounding boxes against
// the start of the touch. That is why a button is retired by moving it away: hiding it would leave
// its box to be hit.
void spa_screen_playarea::page_buttons(Vec2 touch) {
    if (panel_next_button->bounding_box().contains(touch)) {
        play("click.mp3");
        ++panel_page;
        panel_back_button->set_position(30, 380.33f);
        slide_panel();
        lock_input(0.8f);
        // Pages count from 0 to 5. Nothing follows page 5, so the next button is parked at x 1500,
        // beyond the 768-wide page.
        if (panel_page == 5) {
            panel_next_button->set_position(1500, 360.33f);
            panel_back_button->set_position(30, 380.33f);
        }
        bool advert = false;
        for (const PageArrival& a : kPageArrivals) {
            if (panel_page != a.page || tool_needto_use != a.step) continue;
            for (spa::Member m : a.pulses)
                if (m) pulse(node(m));
            advert = a.advert;
        }
        if (advert) AdmobHelper::SHOW_CHARTBOOST_FULLSCREEN();
    }
    if (panel_back_button->bounding_box().contains(touch)) {
        play("click.mp3");
        --panel_page;
        panel_next_button->set_position(735.42f, 380.33f);
        // Unlike slide_panel, the way back starts without a delay; the move takes 1.0 seconds, as
        // long as the input lock below.
        tool_panel->run_action(act::ease_back_in_out(act::move_by(1.0, {768, 0})));
        lock_input(1.0f);
        if (panel_page == 0) {
            panel_back_button->set_position(-30, 360.33f);
            panel_next_button->set_position(735.42f, 380.33f);
        }
    }
}

// --- touches: the treatment takes and puts back the tool, its effects work the face -----------

bool spa_screen_playarea::on_touch_began(engine::Touch& t) {
    page_buttons(t.location);
    treatment.pick_up(t.location);
    return true;
}

void spa_screen_playarea::on_touch_moved(engine::Touch& t) {
    // The step to do and the tool in hand must both equal the row's step, so a tool taken out of
    // turn changes nothing here. The checks short-circuit, so work() is not called for rows that
    // fail them.
    for (const spa::Tool* tool = spa::tools_begin(); tool != spa::tools_end(); ++tool)
        if (tool_needto_use == tool->step && tool_using == tool->step && effects.work(*tool, t.location))
            treatment.close_step(*tool);
}

void spa_screen_playarea::on_touch_ended(engine::Touch& t) {
    treatment.touch_ended();
    engine::log("TOOL USING =%d", tool_using);
    engine::log("tool_needto_use =%d", tool_needto_use);
    Screen::on_touch_ended(t);
}

void spa_screen_playarea::on_touch_lost(engine::Touch& t) {
    // mend lost_touch_end_heard {
    on_touch_ended(t);
    // mend lost_touch_end_heard }
}

void spa_screen_playarea::watch_work(float) { treatment.watch_work(); }

// --- timed call-backs ------------------------------------------------------------------------

void spa_screen_playarea::cucumber_method(float) { treatment.left_slice_rested(); }

void spa_screen_playarea::cucumber_method2(float) { treatment.right_slice_rested(); }

void spa_screen_playarea::finel_change_var(float) { treatment.lotion_time_over(); }

void spa_screen_playarea::back_action() { engine::Director::get().replace_scene(make_level_scene()); }

// --- the face's state ----------------------------------------------------------------------

engine::Node** spa_screen_playarea::group(spa::Group g) {
    switch (g) {
        case spa::Group::Pimples: return pimples;
        case spa::Group::Marks: return pimple_dots;
        case spa::Group::Hairs: return eyebrow_hairs;
        case spa::Group::None: break;
    }
    return nullptr;
}

// The comparison is exact: a node still shrinking at 0.01 counts as unfinished. The set must be a
// real one, because group() gives null for None and the loop reads six nodes without a check.
bool spa_screen_playarea::group_scaled_to(spa::Group g, float s) {
    engine::Node** set = group(g);
    for (int i = 0; i < 6; ++i)
        if (set[i]->scale() != s) return false;
    return true;
}

// Asks about all ten drops at once: 1 means all are up, 0 means all are wiped away. A single drop
// at 0.5 makes both answers false.
bool spa_screen_playarea::drops_at(float s) {
    for (engine::Node* d : water_drops)
        if (d->scale() != s) return false;
    return true;
}

// --- shared pieces -------------------------------------------------------------------------

void spa_screen_playarea::pulse(engine::Node* n) {
    n->run_action(act::repeat_forever(act::seq(act::scale_to(0.5, 0.9f), act::scale_to(0.5, 1.0f))));
}

// With the half-second wait, the panel comes to rest 1.5 seconds after the call, one page width
// further left.
void spa_screen_playarea::slide_panel() {
    tool_panel->run_action(act::seq(act::delay(0.5), act::ease_back_in_out(act::move_by(1.0, {-768, 0}))));
}

// The remembered step makes a second call for the same step return at once. Without it the panel
// would travel 1536 instead of 768 and skip a page.
void spa_screen_playarea::slide_to_next_tool(const spa::Tool& tool) {
    if (!tool.done.slide || panel_slid_for_step_ == tool.step) return;
    panel_slid_for_step_ = tool.step;
    slide_panel();
    cue_tool(tool.step + 1);
}

void spa_screen_playarea::cue_tool(int step) {
    if (step < 1 || step > spa::kSteps) return;
    engine::Node* icon = node(spa::tool(step).icon);
    // Two endless pulses on one icon would fight over its scale, so an icon with running actions
    // is left alone.
    if (icon->running_action_count() == 0) pulse(icon);
}

void spa_screen_playarea::lock_input(float seconds) {
    input_off();
    schedule_once(&S::settouchenable_true, seconds);
}

void spa_screen_playarea::completion_lock() {
    input_off();
    unschedule(&S::settouchenable_true);
    schedule_once(&S::settouchenable_true, unlock_delay);
}

void spa_screen_playarea::settouchenable_true(float) { input_on(); }

// Silences one-shot sounds as well as loops, then empties the list, because its ids no longer name
// playing loops.
void spa_screen_playarea::stop_sounds() {
    engine::Director::get().audio().stop_all_effects();
    playing_loops_.clear();
}

int spa_screen_playarea::play(const char* file, bool loop) {
    return engine::Director::get().audio().play_effect(file, loop);
}

// Stops the tool loops by id, so that other sounds, such as a click, are not cut off as
// stop_sounds would do.
void spa_screen_playarea::on_exit() {
    for (int id : playing_loops_) engine::Director::get().audio().stop_effect(id);
    playing_loops_.clear();
    Screen::on_exit();
}

// The burst sits at half the width and about 59 percent of the height: a height of 1024 gives 1024
// / 768 * 450 = 600.
void spa_screen_playarea::complition_particle() {
    play("Particle_sound.mp3");
    particle.reset(engine::ParticleEmitter::fire(this, kStepDoneEffect, {win_size.width / 2, win_size.height / 768 * 450},
                                                 {scale_x, scale_y}, 0));
}
