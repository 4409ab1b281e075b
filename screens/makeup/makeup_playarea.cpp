/*
 * Runs the makeup activity from constant tables: the face layers, the tool bar, its page steps and
 * eight categories of items. init places the images, binds the category tables to the side panel
 * and then starts listening for touches. A touch goes to the tool bar's page buttons first and
 * then to the panel, which calls apply_item when a thumbnail is picked. apply_item puts the item
 * on the face and ends in finel_particle. The enum Row, kCategories and kMembers share one order,
 * so a change to one has to be made in all three.
 */
#include "screens/makeup/makeup_playarea.h"

#include <array>

#include "app/AdmobHelper.h"
#include "app/globals.h"
#include "app/scene_factories.h"
#include "app/screen_pictures.h"
#include "engine/action.h"
#include "engine/director.h"
#include "screens/common/celebration.h"
#include "screens/front/settings_panel.h"

using engine::ImageNode;
using engine::Vec2;
using M = Makeup_screen_playarea;
namespace act = engine::act;

namespace {

const ScreenTraits kTraits{"Makeup_screen_playarea", 0.0f, 0.0f};

// --- the face: drawing order from bottom to top ---------------------------------------------------
constexpr ImageRow<M> kFace[] = {
    {&M::background, "makeup_I-Pad-Size.png", {384, 512}, 0},
    {&M::eye_white, "Eye-White-Part.png", {360.04f, 674.73f}, 0},
    {&M::eye_ball, "Eye-Ball.png", {362.04f, 674.73f}, 0},
    {&M::character, "makeup_Character.png", {365, 523}, 0},
    {&M::eye_shadow_use, "Eye Shadow 1_Use.png", {362.04f, 692.70f}, 0},
    {&M::eye_lash_use, "Eye Lash 4_Use.png", {362, 674}, 0},
    {&M::necklace_use, "Neckless 3_Use.png", {384, 217.48f}, 0},
    {&M::earring_use, "Earing 10_Use.png", {371.02f, 516.99f}, 10},  // over everything but the video button
    {&M::hair_use, "makeupHair 4_Use.png", {376.01f, 504.01f}, 0},
    {&M::lips_use, "Lips 1_Use.png", {367.03f, 524.98f}, 0},
    {&M::blusher_use, "Blusher 1_Use.png", {368.02f, 556.93f}, 0},
};

// --- the tool bar: page 1 in view, pages 2 and 3 outside ------------------------------------------
constexpr ImageRow<M> kToolBar[] = {
    {&M::bottom_panel_lower, "Bottom-Penall.png", {384, 20.58f}, 0},
    {&M::bottom_panel_upper, "Bottom-Penall.png", {384, 159.58f}, 0},
    {&M::tool_next_button, "down_panal_next_button.png", {735.42f, 310.33f}, 0},
    {&M::tool_back_button, "down_panal_back_button.png", {-30, 310.33f}, 0},
    {&M::lens_tool, "Lence-Tool-Penal.png", {150, 190}, 0},
    {&M::eye_lash_tool, "Eye-Lash-Tool-Penal.png", {370, 230}, 0},
    {&M::eye_shadow_tool, "Eye-Shadow-Tool.png", {650, 200}, 0},
    {&M::comb_tool, "Comb-Tool-penal.png", {1650, 200}, 0},
    {&M::lipstick_tool, "Lipstick-Penal.png", {1500, 150}, 0},
    {&M::blusher_tool, "Blusher-Tool-Penal.png", {1500, 150}, 0},
    {&M::earring_tool, "Earing-Tool-Penal.png", {1500, 150}, 0},
    {&M::necklace_tool, "Neckless-Tool-Penal.png", {1500, 150}, 0},
};

// A step of the tool bar lands on a page and puts buttons in place at once.
struct ToolMove {
    ImageNode* M::*button;
    // A design point; tool_step passes it through at() before it reaches the node.
    Vec2 to;
};
// A row lists just the buttons that change place; the others stay where the last step left them.
// The longest rows use all seven moves (a page button, three tools out, three tools in), so a step
// with more needs a larger array.
struct ToolStep {
    int direction;  // +1 next, -1 back
    int page;       // the page it lands on
    std::array<ToolMove, 7> moves;  // unused entries have no button
};
// Page 2 has two rows because it is entered from both sides: from page 1 the lens, eye lash and
// eye shadow buttons have to leave, from page 3 the earring and necklace buttons.
constexpr ToolStep kToolSteps[] = {
    {+1, 2, {{{&M::tool_back_button, {30, 310.33f}},
              {&M::lens_tool, {-1500, 200}}, {&M::eye_lash_tool, {-370, 230}}, {&M::eye_shadow_tool, {-650, 200}},
              {&M::comb_tool, {150, 200}}, {&M::lipstick_tool, {380, 230}}, {&M::blusher_tool, {650, 200}}}}},
    {+1, 3, {{{&M::tool_next_button, {7350.42f, 310.33f}},
              {&M::comb_tool, {-1500, 200}}, {&M::lipstick_tool, {-3800, 230}}, {&M::blusher_tool, {-6500, 200}},
              {&M::earring_tool, {150, 200}}, {&M::necklace_tool, {620, 200}}}}},
    {-1, 2, {{{&M::tool_next_button, {735.42f, 310.33f}},
              {&M::earring_tool, {1500, 200}}, {&M::necklace_tool, {6500, 200}},
              {&M::comb_tool, {150, 200}}, {&M::lipstick_tool, {370, 230}}, {&M::blusher_tool, {650, 200}}}}},
    {-1, 1, {{{&M::tool_back_button, {-30, 320.33f}},
              {&M::comb_tool, {1500, 200}}, {&M::lipstick_tool, {3700, 230}}, {&M::blusher_tool, {6500, 200}},
              {&M::lens_tool, {150, 190}}, {&M::eye_lash_tool, {370, 230}}, {&M::eye_shadow_tool, {650, 200}}}}},
};

// --- the side panel -----------------------------------------------------------------------------
constexpr outfit::PanelLayout kPanel{
    .panel_parked = {1500, 520},
    .panel_scale_y = 0.8f,
    .next_parked = {1500, 140},
    .back_parked = {1500, 905},
    .panel_open = {700, 680},
    .back_on_open = {1500, 970},
    .next_on_next = {1500, 170},
    .back_on_next = {716, 1000},
    .next_sound = "click.mp3",
    .back_on_back = {1500, 970},
    .next_on_back = {726.44f, 370},
    .back_sound = "click.mp3",
    .open_pause = 0.7f,
};

// Slots at x 715, top to bottom.
constexpr outfit::Column5 kSlots{715, {925, 810, 695, 580, 465}};
// Moves just the end slots and keeps the middle three: slots(915, 450) gives 915, 810, 695, 580,
// 450.
constexpr outfit::Column5 slots(float top, float bottom = 465) { return {715, {top, 810, 695, 580, bottom}}; }
// Parking outside the right edge; the y values only shape the path of a slide.
constexpr outfit::Column10 kParked{1500, {780, 680, 580, 480, 380, 280, 780, 680, 580, 480}};
// The y values here and in kParkedLast are the first and last five of kParked; change them
// together, or a thumbnail's parking height will depend on how it was sent away.
constexpr outfit::Column5 kParkedFirst{1500, {780, 680, 580, 480, 380}};
constexpr outfit::Column5 kParkedLast{1500, {280, 780, 680, 580, 480}};

// The rows in the order the touch tests them (and the thumbnails are made).
enum Row { kLens, kHair, kEyeLash, kEyeShadow, kLip, kBlusher, kEarring, kNecklace, kRows };

// Every category's thumbnails but the hair's slide away when another opens; the hair's are put
// away at once (the eye lash's, when the hair opens).
constexpr outfit::Category category(const char* thumb, float thumb_scale, const char* worn, float first,
                                    float second, const char* sound, float next_y, int at_once,
                                    outfit::Column5 opening = kSlots, outfit::Column5 forward = kSlots,
                                    outfit::Column5 back = kSlots, float back_away_x = 1500) {
    // Fills in what the eight categories share, so a row in kCategories states just its
    // differences. back_away_x replaces the x of the last five's parking column and leaves its
    // heights alone: the lens row passes 7150 where the others keep 1500. The designated
    // initializers must follow the declaration order of the fields in outfit::Category.
    return {.thumb_file = thumb,
            .thumb_scale = thumb_scale,
            .worn_file = worn,
            .bounce_first = first,
            .bounce_second = second,
            .open_sound = sound,
            .open_log = nullptr,
            .button_pulse = 0,
            .pick_log = nullptr,
            .side_next_on_open = {725.44f, next_y},
            .at_once = at_once,
            .parked = kParked,
            .opening = opening,
            .forward = forward,
            .back = back,
            .forward_away = kParkedFirst,
            .back_away = {back_away_x, kParkedLast.y},
            .put_away = kParked};
}

// Rows are found by position, in the order of enum Row. A row too many does not compile, but a
// missing one leaves an empty category at the end without an error. The at_once column holds a Row
// value too, so it follows along when the enum is reordered.
constexpr outfit::Category kCategories[kRows] = {
    // thumbnails, thumb scale, worn item, bounce, opening sound, side next y, put away at once, slots
    category("Lence %d_Penal.png", 1.0f, "Lence %d_Use.png", 0.8f, 1.0f, "tap_sound.mp3", 370, kHair,
             kSlots, kSlots, kSlots, 7150),
    category("Hair %d_Penal.png", 0.6f, "makeupHair %d_Use.png", 0.5f, 0.6f, "tap_sound.mp3", 375, kEyeLash,
             kSlots, {715, {915, 800, 685, 570, 455}}),
    category("Eye Lash %d_Penal.png", 0.8f, "Eye Lash %d_Use.png", 0.5f, 0.8f, "tap_sound.mp3", 375, kHair,
             slots(915), slots(920), slots(915)),
    category("Eye Shadow %d_Penal.png", 0.7f, "Eye Shadow %d_Use.png", 0.5f, 0.7f, "tap_sound.mp3", 375, kHair),
    category("Lip %d_Penal.png", 1.0f, "Lips %d_Use.png", 0.5f, 1.0f, "tap_sound.mp3", 375, kHair),
    category("Blusher %d_Penal.png", 1.0f, "Blusher %d_Use.png", 0.5f, 1.0f, "tap_sound.mp3", 375, kHair),
    category("Earing %d_Penal.png", 1.0f, "Earing %d_Use.png", 0.5f, 0.7f, "click.mp3", 375, kHair),
    category("neckless_panel_%d.png", 0.5f, "Neckless %d_Use.png", 0.3f, 0.5f, "tap_sound.mp3", 375, kHair,
             kSlots, slots(915, 450), slots(920)),
};

// Each row's nodes on the screen.
struct Members {
    // Pointers to members, not to nodes: the table can be constant and exist before any screen
    // does, and bind_rows joins it to one screen through this.
    ImageNode* M::*button;
    int M::*open;
    M::Thumbs M::*thumbs;
    ImageNode* M::*worn;
};
constexpr Members kMembers[kRows] = {
    {&M::lens_tool, &M::lens_open, &M::lens_thumbs, &M::eye_ball},
    {&M::comb_tool, &M::hair_open, &M::hair_thumbs, &M::hair_use},
    {&M::eye_lash_tool, &M::eye_lash_open, &M::eye_lash_thumbs, &M::eye_lash_use},
    {&M::eye_shadow_tool, &M::eye_shadow_open, &M::eye_shadow_thumbs, &M::eye_shadow_use},
    {&M::lipstick_tool, &M::lip_open, &M::lip_thumbs, &M::lips_use},
    {&M::blusher_tool, &M::blusher_open, &M::blusher_thumbs, &M::blusher_use},
    {&M::earring_tool, &M::earring_open, &M::earring_thumbs, &M::earring_use},
    {&M::necklace_tool, &M::necklace_open, &M::necklace_thumbs, &M::necklace_use},
};

}  // namespace

// Names the pictures for the same tables that init places, so a new row in kFace, kToolBar or
// kCategories is covered here without further work.
void name_makeup_pictures(ScreenPictures& names) {
    names.opens_with(kFace);
    names.opens_with(kToolBar);
    outfit::SidePanel::name_pictures(names, kCategories);
    names.opens_with(kVideoAdsButtonFile);
    name_activity_panel_pictures(names);
    outfit::name_celebration_pictures(names);
}

engine::Scene* make_makeup_scene() { return make_scene_with<Makeup_screen_playarea>(kTraits.name); }

bool Makeup_screen_playarea::init() {
    if (!init_screen(kTraits)) return false;
    set_keypad_enabled(true);
    // The counter has to match the page kToolBar lays out. Left at 0, the first tap on next would
    // land on page 1, for which there is no forward row, and no button would move.
    tool_page = 1;

    // Most layers share z 0, so the order of the rows and of these two calls decides what covers
    // what. Both calls come before bind_rows, so the nodes kMembers refers to are in place by
    // then.
    place(kFace);
    place(kToolBar);

    // kPanel is handed over by address, which works because it lives as long as the program.
    panel_.bind_rows(this, &kPanel, kCategories, kMembers);
    panel_.add_panel();
    panel_.add_thumbnails();

    // If the settings panel cannot be created, the activity opens without it.
    if (auto* settings = Setting_Playarea::create()) add_child(settings, 5);

    start_view_scale_chain();
    register_touch_listener();

    video_ads_menu = add_video_ads_button(video_ads_item, {60.43f, 850.25f}, 100, -1,
                                          [this](engine::Node* sender) { VideoADS_clicked(sender); });
    return true;
}

// No test ends the touch: each one runs for every touch. tool_step moves its buttons at once, so
// the calls after it already work with the new positions.
bool Makeup_screen_playarea::on_touch_began(engine::Touch& t) {
    const Vec2 p = t.location;
    if (outfit::hit(tool_next_button, p)) tool_step(+1);
    if (outfit::hit(tool_back_button, p)) tool_step(-1);
    panel_.next_page(p);
    panel_.previous_page(p);
    panel_.category_buttons(p);
    panel_.picks(p, [this](const outfit::Bound& c, int n) { apply_item(c, n); });
    return true;
}

// The tool bar's page counter has no bounds of its own: only the parked page buttons keep it
// within 1 to 3, and a step to any other page moves nothing.
void Makeup_screen_playarea::tool_step(int direction) {
    play_sound("click.mp3");
    // Counts even when no row matches, so the page buttons' parking places in kToolSteps are part
    // of the logic: next is parked on page 3 and back on page 1.
    tool_page += direction;
    for (const ToolStep& step : kToolSteps) {
        // Both values must match. Going back from page 3 gives direction -1 and page 2, which
        // picks the third row and not the first, though that also lands on page 2.
        if (step.direction != direction || step.page != tool_page) continue;
        // Entries a row leaves out are value-initialized, so their button is a null member pointer
        // and must not be dereferenced.
        for (const ToolMove& move : step.moves)
            if (move.button) (this->*move.button)->set_position(at(move.to));
    }
}

// c is the category's row bound to this screen and n the number of the picked item; both go on to
// the thumbnail's bounce and to the layer worn on the face.
void Makeup_screen_playarea::apply_item(const outfit::Bound& c, int n) {
    count_item_for_fullscreen_ad();
    panel_.bounce(c, n);
    play_sound("texture_change.mp3");
    panel_.wear(c, n);
    finel_particle(0.1f);
}

void Makeup_screen_playarea::finel_particle(float) {
    // Input is paused after the item is on, so the pick itself is complete before further touches
    // are held off.
    pause_input(0.7f);
    particle = outfit::celebrate(*this, at(358, 560), 5);
}
