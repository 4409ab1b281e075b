/*
 * Holds the constant data behind a treatment of seventeen steps: which panel icon is taken, what
 * appears in hand, what goes along with it, when the work counts as finished and what feedback
 * follows. Treatment fetches a single row by step number through tool(), while touch_ended walks
 * from tools_begin() to tools_end() in order. Rows name nodes by pointer to member, so they hold
 * no live objects and are resolved against a screen through spa_.node() at the moment of use.
 * Progress is kept elsewhere, in the screen's tool_needto_use and tool_using and in Treatment's
 * closed_step_ and watched_step_.
 */
#include "screens/spa/spa_tools.h"

#include "screens/spa/spa_screen_playarea.h"

namespace spa {
namespace {

using S = spa_screen_playarea;

// Shared by the nine rows that have a marker (1, 2, 4, 5, 9 and 11 to 14). The string has to match
// the image's file name exactly, space included, so renaming the asset means changing it here.
constexpr const char* kMarker = "1471709227_Star Red.png";
// Particle file of the three showers; the lotion and the steamer name their own particle files in
// their rows.
constexpr const char* kSpray = "shower_particle.plist";

// The working spot of a tool: an invisible star, parked below the screen.
constexpr Companion marker(Member m, float scale, engine::Vec2 created_at, engine::Vec2 follow, Place at_end,
                           Place at_done, int z = 0, Place at_pickup = {}) {
    // The three places are resolved at different moments. At pick-up an offset is added to the
    // icon's place, which the hand has just taken; at a touch's end or a close it is added to the
    // hand's park, because the hand is moved first. In step 4 the park is (154.38, -2000), so
    // at_end with (0, -200) gives (154.38, -2200) and at_done with (0, 0) gives (154.38, -2000).
    // Leaving at_pickup out gives Place::Stay: the markers of steps 11 to 14 are not moved by
    // pick_up.
    return {.node = m, .file = kMarker, .particle = false, .z = z, .scale = scale, .created_at = created_at,
            .follow = follow, .at_pickup = at_pickup, .at_end = at_end, .at_done = at_done};
}

// The three showers: the spray over the head, the working spot beside it.
constexpr Companion shower_marker(Member m) {
    // The end and done places repeat the creation point, which is also the park of the rows for
    // steps 2, 5 and 9, so change them together. At pick-up the marker is set from the icon's
    // place: in step 2 the icon stands at (414.95, 240.50), which puts the marker at (349.95,
    // 310.50). These are panel coordinates, and they last until the first move.
    return marker(m, 0.6f, {414.95f, -2000}, {-65, 15}, fixed(414.95f, -2000), fixed(414.95f, -2000), 0,
                  from_in_hand(-65, 70));
}
// Rows 2, 5 and 9 call this with different members, so the showers share settings but not a node.
// Changing an offset here changes all three steps.
constexpr Companion shower_spray(Member m) {
    // A z of 500 equals the in_hand_z of the shower rows. The pick-up offset and the follow offset
    // are separate values: taking the shower in step 5 from its icon at (1182, 240.55) puts the
    // spray at (1122, 300.55), while during a move it is meant to keep (-10, 50) from the finger.
    // Both the touch's end and the close send it back below the screen, so it is put away
    // whichever comes first.
    return {.node = m, .file = kSpray, .particle = true, .z = 500, .scale = 1.0f, .created_at = {414.95f, -2000},
            .follow = {-10, 50}, .at_pickup = from_in_hand(-60, 60), .at_end = fixed(414.95f, -2000),
            .at_done = fixed(414.95f, -2000)};
}

// Used by steps 1 and 4. pick_up leaves loop_sound_state alone for step 1 and sets it to 1 for
// later steps, so the first cream depends on resets_loop in its End, which sets the state back to
// 1 when a touch ends.
constexpr Loop kCreamLoop{Loop::OnMask, false, "Cream_playing.mp3"};
// Used by steps 2, 5 and 9. The values are positional: start, stops_sounds, file. Stops_sounds is
// true for the shower and the towel and false for the cream and the steam.
constexpr Loop kShowerLoop{Loop::FirstMove, true, "shower.mp3"};
// Used by the four towel rows, 3, 6, 10 and 17. They also set success_stops_sounds, so advance()
// silences what is playing before it starts nice1.mp3.
constexpr Loop kTowelLoop{Loop::FirstMove, true, "towel_playing.mp3"};
// Used by step 16 alone. Like the other rows with a loop, it sets resets_loop and stops_sounds in
// its End, so lifting the finger stops the sound and sets loop_sound_state back to 1.
constexpr Loop kSteamLoop{Loop::FirstMove, false, "steam_playing.mp3"};

// The row for step n must sit at index n - 1, since tool() indexes by number and touch_ended
// relies on rising order. Fields left out take their defaults: in Done, returns_icon,
// stops_sounds, burst and lock are on unless a row turns them off, and a missing effect would
// silently mean Effect::Cream. Rows 7, 8 and 15 do not set advances, so a touch's end never raises
// those steps: left_slice_rested sets 8, right_slice_rested sets 9, and closing the lotion sets 16
// through sets_step.
const Tool kTools[kSteps] = {
    {.step = 1,
     .icon = &S::cream_icon, .icon_file = "Face Mask Cream .png", .icon_at = {140.38f, 220.42f}, .icon_scale = 1.0f,
     .in_hand = &S::cream_use, .in_hand_file = "Cream Applier.png", .in_hand_z = 500,
     .created_at = {154.38f, -2000}, .park = {154.38f, -2000},
     .marker = marker(&S::cream_marker, 0.7f, {154.38f, -2000}, {0, 0}, from_in_hand(0, 0), from_in_hand(0, 0), 500,
                      from_in_hand(0, 0)),
     .effect = Effect::Cream, .target = &S::face_mask, .loop = kCreamLoop,
     .end = {.resets_loop = true, .stops_sounds = true, .goal = Goal::MaskFull, .goal_node = &S::face_mask,
             .success_stops_sounds = true, .success_sound = "ohwow.mp3", .advances = true},
     .done = {.sound = "ohwow.mp3", .pulse = &S::shower_icon}},
    {.step = 2,
     .icon = &S::shower_icon, .icon_file = "Shower.png", .icon_at = {414.95f, 240.50f}, .icon_scale = 1.0f,
     .in_hand = &S::shower_use, .in_hand_file = "Shower.png", .in_hand_z = 500,
     .created_at = {514.95f, -5000}, .park = {414.95f, -2000},
     .marker = shower_marker(&S::shower_marker), .effect_node = shower_spray(&S::shower_spray),
     .effect = Effect::Shower, .target = &S::face_mask, .loop = kShowerLoop,
     .end = {.resets_loop = true, .stops_sounds = true, .goal = Goal::MaskClear, .goal_node = &S::face_mask,
             .success_sound = "cool.mp3", .advances = true},
     .done = {.sound = "cool.mp3", .pulse = &S::towel_icon}},
    {.step = 3,
     .icon = &S::towel_icon, .icon_file = "Towle penal.png", .icon_at = {665.54f, 195.52f}, .icon_scale = 1.0f,
     .in_hand = &S::towel_use, .in_hand_file = "Towel Use.png", .in_hand_z = 500,
     .created_at = {665.54f, -5000}, .park = {665.54f, -2000},
     .effect = Effect::Towel, .watched = true, .loop = kTowelLoop,
     .end = {.resets_loop = true, .stops_sounds = true, .goal = Goal::DropsGone,
             .success_stops_sounds = true, .success_sound = "nice1.mp3", .advances = true, .lock = 0.8f},
     .done = {.sound = "nice1.mp3", .slide = true}},
    {.step = 4,
     .icon = &S::cream2_icon, .icon_file = "Cream 2.png", .icon_at = {922, 187.55f}, .icon_scale = 0.9f,
     .in_hand = &S::cream2_use, .in_hand_file = "Cream 2 Applier.png", .in_hand_z = 500,
     .created_at = {364.03f, -2000}, .park = {154.38f, -2000},
     .marker = marker(&S::cream2_marker, 0.8f, {364.03f, -2000}, {0, 0}, from_in_hand(0, -200), from_in_hand(0, 0)),
     .effect = Effect::Cream, .target = &S::face_mask_2, .loop = kCreamLoop,
     .end = {.resets_loop = true, .stops_sounds = true, .goal = Goal::MaskFull, .goal_node = &S::face_mask_2,
             .advances = true},
     .done = {.sound = "ohwow.mp3", .pulse = &S::shower2_icon}},
    {.step = 5,
     .icon = &S::shower2_icon, .icon_file = "Shower.png", .icon_at = {1182, 240.55f}, .icon_scale = 1.0f,
     .in_hand = &S::shower2_use, .in_hand_file = "Shower.png", .in_hand_z = 500,
     .created_at = {414.95f, -5000}, .park = {414.95f, -2000},
     .marker = shower_marker(&S::shower2_marker), .effect_node = shower_spray(&S::shower2_spray),
     .effect = Effect::Shower, .target = &S::face_mask_2, .loop = kShowerLoop,
     .end = {.resets_loop = true, .stops_sounds = true, .goal = Goal::MaskClear, .goal_node = &S::face_mask_2,
             .success_sound = "cool.mp3", .advances = true},
     .done = {.sound = "cool.mp3", .pulse = &S::towel2_icon}},
    {.step = 6,
     .icon = &S::towel2_icon, .icon_file = "Towle penal.png", .icon_at = {1433, 195.55f}, .icon_scale = 1.0f,
     .in_hand = &S::towel2_use, .in_hand_file = "Towel Use.png", .in_hand_z = 500,
     .created_at = {6650.54f, -2000}, .park = {665.54f, -2000},
     .effect = Effect::Towel, .watched = true, .loop = kTowelLoop,
     .end = {.resets_loop = true, .stops_sounds = true, .goal = Goal::DropsGone,
             .success_stops_sounds = true, .success_sound = "nice1.mp3", .advances = true, .lock = 0.8f},
     .done = {.sound = "nice1.mp3", .slide = true}},
    {.step = 7,
     .icon = &S::left_cucumber_icon, .icon_file = "Cuce 1 Plate.png", .icon_at = {1646, 230.42f}, .icon_scale = 1.0f,
     .in_hand = &S::left_cucumber_use, .in_hand_file = "LEft Cuce Use.png", .in_hand_z = 101,
     .created_at = {665.54f, -2000}, .park = {2000, 2000},
     .effect = Effect::Slice, .target = &S::left_cucumber_slot,
     .end = {.goal = Goal::SlicePlaced, .goal_node = &S::left_cucumber_slot, .reparks = true,
             .releases = End::OnSuccess},
     .done = {.returns_icon = false, .stops_sounds = false, .burst = false, .timer = &S::cucumber_method,
              .timer_delay = 1.0f}},
    {.step = 8,
     .icon = &S::right_cucumber_icon, .icon_file = "Cuce 2 Plate.png", .icon_at = {1721, 230.42f}, .icon_scale = 1.0f,
     .in_hand = &S::right_cucumber_use, .in_hand_file = "Right Cuce Use.png", .in_hand_z = 101,
     .created_at = {665.54f, -2000}, .park = {2000, 2000},
     .effect = Effect::Slice, .target = &S::right_cucumber_slot,
     .end = {.goal = Goal::SlicePlaced, .goal_node = &S::right_cucumber_slot, .reparks = true,
             .releases = End::OnSuccess},
     .done = {.returns_icon = false, .stops_sounds = false, .burst = false, .timer = &S::cucumber_method2,
              .timer_delay = 2.0f}},
    {.step = 9,
     .icon = &S::shower3_icon, .icon_file = "Shower.png", .icon_at = {1936, 240.55f}, .icon_scale = 1.0f,
     .in_hand = &S::shower3_use, .in_hand_file = "Shower.png", .in_hand_z = 500,
     .created_at = {414.95f, -5000}, .park = {414.95f, -2000},
     .marker = shower_marker(&S::shower3_marker), .effect_node = shower_spray(&S::shower3_spray),
     .effect = Effect::Shower, .hits_with_in_hand = true, .drops_rise_once = true, .watched = true, .loop = kShowerLoop,
     .end = {.resets_loop = true, .stops_sounds = true, .goal = Goal::DropsShown,
             .success_sound = "cool.mp3", .advances = true},
     .done = {.sound = "cool.mp3", .pulse = &S::towel3_icon}},
    {.step = 10,
     .icon = &S::towel3_icon, .icon_file = "Towle penal.png", .icon_at = {2191, 185.55f}, .icon_scale = 1.0f,
     .in_hand = &S::towel3_use, .in_hand_file = "Towel Use.png", .in_hand_z = 500,
     .created_at = {665.54f, -2000}, .park = {665.54f, -2000},
     .effect = Effect::Towel, .watched = true, .loop = kTowelLoop,
     .end = {.resets_loop = true, .stops_sounds = true, .goal = Goal::DropsGone,
             .success_stops_sounds = true, .success_sound = "nice1.mp3", .advances = true, .lock = 0.8f},
     .done = {.sound = "nice1.mp3", .slide = true}},
    {.step = 11,
     .icon = &S::pimple_remover_icon, .icon_file = "Pimple Remover Penal.png", .icon_at = {2458, 177.55f},
     .icon_scale = 1.0f,
     .in_hand = &S::pimple_remover_use, .in_hand_file = "Pimple Remover_Use.png", .in_hand_z = 500,
     .created_at = {665.54f, -2000}, .park = {665.54f, -2000},
     .marker = marker(&S::pimple_remover_marker, 0.8f, {665.54f, -2000}, {-110, 15}, fixed(665.54f, -2000),
                      fixed(665.54f, -2000)),
     .effect = Effect::Remover, .group = Group::Pimples, .watched = true,
     .end = {.stops_sounds = true, .goal = Goal::PimplesGone, .success_stops_sounds = true,
             .success_sound = "nice1.mp3", .advances = true},
     .done = {.sound = "ohwow.mp3", .pulse = &S::dot_remover_icon}},
    {.step = 12,
     .icon = &S::dot_remover_icon, .icon_file = "Pimple Dot remover.png", .icon_at = {2718, 177.55f}, .icon_scale = 1.0f,
     .in_hand = &S::dot_remover_use, .in_hand_file = "Pimple Dot remover.png", .in_hand_z = 500,
     .created_at = {665.54f, -2000}, .park = {665.54f, -2000},
     .marker = marker(&S::dot_remover_marker, 0.9f, {665.54f, -2000}, {-70, 5}, fixed(665.54f, -2000),
                      fixed(665.54f, -2000)),
     .effect = Effect::Remover, .group = Group::Marks, .watched = true,
     .end = {.stops_sounds = true, .goal = Goal::MarksGone, .success_stops_sounds = true,
             .success_sound = "nice1.mp3", .advances = true},
     .done = {.sound = "ohwow.mp3", .pulse = &S::tweezers_icon}},
    {.step = 13,
     .icon = &S::tweezers_icon, .icon_file = "Twizzer.png", .icon_at = {2969, 177.55f}, .icon_scale = 1.0f,
     .in_hand = &S::tweezers_use, .in_hand_file = "Twizzer_use.png", .in_hand_z = 500,
     .created_at = {665.54f, -2000}, .park = {660.54f, -2000},
     .marker = marker(&S::tweezers_marker, 0.8f, {665.54f, -2000}, {-80, 10}, fixed(660.54f, -2000),
                      fixed(660.54f, -2000)),
     .effect = Effect::Tweezers, .group = Group::Hairs,
     .end = {.stops_sounds = true, .goal = Goal::HairsGone, .success_stops_sounds = true,
             .success_sound = "nice1.mp3", .advances = true, .lock = 0.8f},
     .done = {.sound = "ohwow.mp3", .pulse = &S::tweezers_icon, .burst = false, .slide = true,
              .pause_after_slide = 1.0f, .stops_in_hand_actions = true}},
    {.step = 14,
     .icon = &S::dark_remover_icon, .icon_file = "Eye Dark Part Remover.png", .icon_at = {3222, 220.42f},
     .icon_scale = 0.9f,
     .in_hand = &S::dark_remover_use, .in_hand_file = "Eye Dark Part Remover.png", .in_hand_z = 500,
     .created_at = {665.54f, -2000}, .park = {154.38f, -2000},
     .marker = marker(&S::dark_remover_marker, 0.8f, {665.54f, -2000}, {-45, 80}, fixed(154.38f, -2000), {}),
     .effect = Effect::DarkRemover, .watched = true,
     .end = {.stops_sounds = true, .goal = Goal::DarkGone, .success_stops_sounds = true,
             .success_sound = "nice1.mp3", .advances = true},
     .done = {.stops_sounds = false, .sound = "ohwow.mp3", .pulse = &S::lotion_icon}},
    {.step = 15,
     .icon = &S::lotion_icon, .icon_file = "Face Lotion Penal.png", .icon_at = {3642, 250.42f}, .icon_scale = 0.9f,
     .in_hand = &S::lotion_use, .in_hand_file = "Applier.png", .in_hand_z = 500,
     .created_at = {665.54f, -2000}, .park = {190.95f, -2000},
     .effect_node = {.node = &S::lotion_shine, .file = "multicolor_shine_star copy.plist", .particle = true, .z = 0,
                     .scale = 1.0f, .created_at = {1500, 2666.67f}, .follow = {0, 0}, .at_pickup = {},
                     .at_end = fixed(190.95f, -2000), .at_done = fixed(190.95f, -2000)},
     .effect = Effect::Lotion,
     .pickup_timer = &S::finel_change_var, .pickup_delay = 5.0f,
     // No goal: the lotion's time ends the step; every touch end praises and waits.
     .end = {.stops_sounds = true, .goal = Goal::None, .success_sound = "ohwow.mp3", .pulse = &S::tweezers_icon,
             .lock_unlock_delay = true, .releases = End::Never},
     // Closed by its time (finel_change_var): the steamer's page slides in and the steamer pulses.
     .done = {.stops_sounds = false, .pulse = &S::steamer_icon, .lock = false, .slide = true, .pause_after_slide = 1.0f,
              .sets_step = 16}},
    {.step = 16,
     .icon = &S::steamer_icon, .icon_file = "Stemer.png", .icon_at = {4040, 258.42f}, .icon_scale = 1.0f,
     .in_hand = &S::steamer_use, .in_hand_file = "Stemer.png", .in_hand_z = 500,
     .created_at = {665.54f, -2000}, .park = {190.95f, -2000},
     .effect_node = {.node = &S::steam, .file = "steam.plist", .particle = true, .z = 501, .scale = 1.0f,
                     .created_at = {665.54f, -2200}, .follow = {0, 0}, .at_pickup = {},
                     .at_end = fixed(170.95f, -2000), .at_done = fixed(170.95f, -2000)},
     .effect = Effect::Steamer, .drops_rise_once = true, .watched = true, .loop = kSteamLoop,
     .end = {.resets_loop = true, .stops_sounds = true, .goal = Goal::DropsShown,
             .success_sound = "cool.mp3", .advances = true},
     .done = {.sound = "ohwow.mp3", .pulse = &S::towel4_icon, .burst = false, .lock = false, .sets_step = 17}},
    {.step = 17,
     .icon = &S::towel4_icon, .icon_file = "Towle penal.png", .icon_at = {4505, 195.52f}, .icon_scale = 1.0f,
     .in_hand = &S::towel4_use, .in_hand_file = "Towel Use.png", .in_hand_z = 500,
     .created_at = {665.54f, -2000}, .park = {665.54f, -2000},
     .effect = Effect::Towel, .watched = true, .loop = kTowelLoop,
     .end = {.resets_loop = true, .stops_sounds = true, .goal = Goal::DropsGone,
             .success_stops_sounds = true, .success_sound = "nice1.mp3", .advances = true},
     .done = {.sound = "nice1.mp3", .opens_settings = true}},
};

}  // namespace

// Steps count from 1: tool(1) is kTools[0] and tool(17) is kTools[16]. The range is not checked
// here, so 0 or 18 would read outside the table; pick_up and close_if_done test tool_needto_use
// first. The reference stays valid for the whole run.
const Tool& tool(int step) { return kTools[step - 1]; }
// Start of the walk in touch_ended. Because rows rise by step, a row that advances from 2 to 3 is
// followed in the same pass by row 3, whose tool is put back too, with just_reached set so that it
// does not cut off the sound just started.
const Tool* tools_begin() { return kTools; }
// One past the row of step 17, for use as a loop bound and never to be read.
const Tool* tools_end() { return kTools + kSteps; }

}  // namespace spa
