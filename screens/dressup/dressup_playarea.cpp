/*
 * Builds the dress-up screen from constant tables and turns touches into worn items. One table
 * says how each category looks and where its thumbnails go; a second ties the same row numbers to
 * member pointers of the screen. init adds the figure, worn layers and buttons, then binds both
 * tables to the side panel, which makes the thumbnails. After that a touch goes to the panel for
 * paging and opening, and a thumbnail it hits comes back to pick_item, which changes the worn
 * picture and celebrates at that layer's place.
 */
#include "screens/dressup/dressup_playarea.h"

#include "app/AdmobHelper.h"
#include "app/globals.h"
#include "app/scene_factories.h"
#include "app/screen_pictures.h"
#include "engine/action.h"
#include "engine/director.h"
#include "engine/log.h"
#include "screens/common/celebration.h"
#include "screens/front/settings_panel.h"

using engine::ImageNode;
using engine::Vec2;
using D = Dressup_playarea;
namespace act = engine::act;

namespace {

const ScreenTraits kTraits{"Dressup_playarea", 0.0f, 0.0f};

// --- the side panel -----------------------------------------------------------------------------
constexpr Vec2 kNextIn{726.437134f, 171.559189f};
// An x of 1500 is the parking place beyond the right edge. Opening a category brings in the next
// button and keeps the back button parked; paging forward swaps them, and paging back swaps them
// again, so the layout has one page button in view at a time.
constexpr outfit::PanelLayout kPanel{
    .panel_parked = {1500, 520},
    .panel_scale_y = 0.9f,
    .next_parked = {1500, 150},
    .back_parked = {1500, 905},
    .panel_open = {700, 500},
    .back_on_open = {1500, 820},
    .next_on_next = {1500, 170},
    .back_on_next = {716, 839.46051f},
    .next_sound = "click.mp3",
    .back_on_back = {1500, 820},
    .next_on_back = kNextIn,
    .back_sound = "tap_sound.mp3",
    .open_pause = 1.0f,
};

// The five heights belong to items 1-5 or 6-10, depending on the field they fill: shown(755, 650,
// 530, 400, 280) as an opening puts item 1 at (715, 755) and item 5 at (715, 280).
constexpr outfit::Column5 shown(float a, float b, float c, float d, float e) { return {715, {a, b, c, d, e}}; }
// Same order of items, but out of view. Heights may differ from the shown column, so a thumbnail
// can drift as it leaves: hair item 1 opens at 755 and goes away to 770.
constexpr outfit::Column5 away(float a, float b, float c, float d, float e) { return {1500, {a, b, c, d, e}}; }
// Where every thumbnail of the other categories goes when a category opens.
constexpr outfit::Column10 kPutAway{1500, {810, 710, 610, 510, 410, 310, 810, 710, 610, 510}};
// Used at creation only. Item 7 starts again at the height of item 1, so some thumbnails share a
// spot, which doesn't show out there. Hair has its own parking column.
constexpr outfit::Column10 kParked{1500, {780, 680, 580, 480, 380, 280, 780, 680, 580, 480}};

// The rows in the order the touch tests them (and the thumbnails are made).
enum Row { kHair, kDress, kEarring, kNecklace, kBracelet, kShoe, kRows };

// What differs per category; all share the sounds, the bounce and the thumbnail scale.
constexpr outfit::Category category(const char* thumb, const char* worn, const char* open_log, float pulse,
                                    const char* pick_log, Vec2 next_on_open, outfit::Column10 parked,
                                    outfit::Column5 opening, outfit::Column5 back, outfit::Column5 forward,
                                    outfit::Column5 forward_away, outfit::Column5 back_away) {
    // The fields follow the order of the struct, as designated initializers must, while the
    // parameters take back before forward. Both are Column5, so swapped arguments would compile
    // and send the pages to each other's places. The bounce ends on 0.6, the same number as the
    // thumbnail scale, so a picked thumbnail settles at about its resting size.
    return {.thumb_file = thumb,
            .thumb_scale = 0.6f,
            .worn_file = worn,
            .bounce_first = 0.5f,
            .bounce_second = 0.6f,
            .open_sound = "tap_sound.mp3",
            .open_log = open_log,
            .button_pulse = pulse,
            .pick_log = pick_log,
            .side_next_on_open = next_on_open,
            .at_once = -1,
            .parked = parked,
            .opening = opening,
            .forward = forward,
            .back = back,
            .forward_away = forward_away,
            .back_away = back_away,
            .put_away = kPutAway};
}

// Indexed by Row. To trace one thumbnail, hair item 6 is parked at (1500, 280), slides to (715,
// 740) on side next and leaves for (1500, 705) on side back.
constexpr outfit::Category kCategories[kRows] = {
    // thumbnails, worn item, opening log, button pulse, pick log, next button on opening, parking;
    // items 1-5 opening / paging back, items 6-10 paging forward, put away forward / back
    category("Hair %d_Penal.png", "Hair-%d_Use.png", "Main hair_btn", 0.5f, "Main sidepanel_hair", kNextIn,
             {1500, {770, 605, 580, 480, 380, 280, 780, 680, 580, 480}},
             shown(755, 650, 530, 400, 280), shown(750, 650, 530, 400, 280), shown(740, 630, 540, 400, 280),
             away(770, 605, 455, 295, 380), away(705, 590, 483, 381, 240)),
    category("Dress %d_Penal.png", "Dress %d_Use.png", "Main dress_btn", 0.2f, nullptr, {726.437134f, 170.559189f},
             kParked, shown(750, 620, 495, 375, 255), shown(750, 620, 495, 375, 255),
             shown(750, 620, 495, 375, 255), away(800, 650, 524, 414, 265), away(800, 650, 524, 390, 265)),
    category("Earing %d_Penal.png", "Earing-%d_Use.png", "Main earing_btn", 0.2f, nullptr, kNextIn, kParked,
             shown(750, 630, 515, 415, 300), shown(750, 630, 515, 415, 300), shown(750, 630, 515, 415, 300),
             away(780, 680, 580, 480, 380), away(280, 780, 680, 580, 480)),
    category("neckless_panel_%d.png", "Neckless-%d_Use.png", "Main neckless_btn", 0.2f, nullptr, kNextIn, kParked,
             shown(730, 630, 530, 420, 300), shown(730, 630, 530, 420, 300), shown(730, 630, 530, 420, 300),
             away(780, 680, 580, 480, 380), away(780, 780, 680, 580, 480)),
    category("Braclate %d_Penal.png", "Braclate %d_Use.png", "Main Braclate_btn", 0.2f, nullptr, kNextIn, kParked,
             shown(730, 620, 500, 370, 260), shown(730, 620, 500, 370, 260), shown(730, 620, 500, 370, 260),
             away(790, 650, 518, 376, 248), away(730, 620, 500, 370, 260)),
    category("Shoe_panel_%d.png", "Shoe %d_use.png", "Main shoes_btn", 0.2f, nullptr, kNextIn, kParked,
             shown(745, 610, 485, 365, 250), shown(740, 610, 485, 365, 250), shown(725, 610, 485, 365, 260),
             away(760, 610, 500, 375, 250), away(760, 610, 500, 375, 250)),
};

// Each row's nodes on the screen, its button's slide in and its worn layer's start.
struct Members {
    ImageNode* D::*button;
    int D::*open;
    // An array member with index 0 unused, so item n is at index n; bind_rows passes it on as a
    // pointer to its first element.
    D::Thumbs D::*thumbs;
    ImageNode* D::*worn;
    const char* button_image;
    Vec2 button_from, button_to;
    const char* worn_image;
    // Also the place of every later pick, since wearing an item changes only the layer's image.
    Vec2 worn_at;
    int worn_z;
};
// Must keep the order of Row and kCategories: bind_rows joins row r of one table to row r of the
// other, and a row out of place would make a button open another category's thumbnails.
constexpr Members kMembers[kRows] = {
    {&D::hair_button, &D::hair_open, &D::hair_thumbs, &D::hair_use, "Hair Button.png", {-1500, 470}, {70, 560},
     "Hair-8_Use.png", {399.973328f, 875.403137f}, 6},
    {&D::dress_button, &D::dress_open, &D::dress_thumbs, &D::dress_use, "Dress button.png", {-1500, 750}, {70, 820},
     "Dress 4_Use.png", {398.974976f, 446.109894f}, 5},
    {&D::earring_button, &D::earring_open, &D::earring_thumbs, &D::earring_use, "Earing Button.png", {-1500, 600},
     {70, 690}, "Earing-4_Use.png", {396.978241f, 876.401489f}, 10},
    {&D::necklace_button, &D::necklace_open, &D::necklace_thumbs, &D::necklace_use, "Neckless button.png",
     {-1500, 340}, {70, 430}, "Neckless-8_Use.png", {399.974976f, 793.539185f}, 5},
    {&D::bracelet_button, &D::bracelet_open, &D::bracelet_thumbs, &D::bracelet_use, "Braclate Button.png",
     {-1500, 210}, {70, 300}, "Braclate 10_Use.png", {395, 977}, 500},
    {&D::shoe_button, &D::shoe_open, &D::shoe_thumbs, &D::shoe_use, "Shoe_Buttoon.png", {-1500, 80}, {70, 170},
     "Shoe 3_use.png", {460.873352f, 146.600174f}, 0},
};
// The worn layers and the buttons are added in their own orders.
constexpr Row kWornOrder[] = {kShoe, kDress, kNecklace, kHair, kEarring, kBracelet};
// Needs each row once, because init fills the button members from this list and a row left out
// would keep a null button. The order of touch tests comes from kCategories instead.
constexpr Row kButtonOrder[] = {kDress, kEarring, kHair, kNecklace, kBracelet, kShoe};

// Above the highest worn layer, the bracelet at 500.
constexpr int kSettingsZ = 550;

}  // namespace

void name_dressup_pictures(ScreenPictures& names) {
    names.opens_with(figure::kFace);
    for (const Members& m : kMembers) {
        // The starting item is on show at once, so it is named here as an opening picture,
        // although the panel also names it among the ten that may be picked: "Hair-8_Use.png" is
        // item 8 of the hair row.
        names.opens_with(m.worn_image);
        names.opens_with(m.button_image);
    }
    outfit::SidePanel::name_pictures(names, kCategories);
    names.opens_with(kVideoAdsButtonFile);
    name_activity_panel_pictures(names);
    outfit::name_celebration_pictures(names);
}

engine::Scene* make_dressup_scene() { return make_scene_with<Dressup_playarea>(kTraits.name); }

bool Dressup_playarea::init() {
    if (!init_screen(kTraits)) return false;
    set_keypad_enabled(true);
    engine::log_line("Main Dressup");

    // The figure, with the eye lash announced.
    DressupFigure& look = *this;
    const std::span<const ImageRow<DressupFigure>> face(figure::kFace);
    // Splits the face table at the eye lash row, so the log line falls between the two parts while
    // the rows keep their table order.
    place_into(look, face.first(figure::kEyeLashRow));
    engine::log_line("Main lash");
    place_into(look, face.subspan(figure::kEyeLashRow));

    engine::log_line("Main useitem");
    for (Row row : kWornOrder) {
        const Members& m = kMembers[row];
        this->*m.worn = add_image(m.worn_image, m.worn_at, m.worn_z);
    }
    // The category buttons slide in from the left.
    for (Row row : kButtonOrder) {
        const Members& m = kMembers[row];
        this->*m.button = add_image(m.button_image, m.button_from);
        (this->*m.button)->run_action(act::move_to(0.5, at(m.button_to)));
    }

    // Must come before add_panel and add_thumbnails, which work on the bound rows. The panel keeps
    // addresses of the tables and of this screen's members, so both have to outlive it.
    panel_.bind_rows(this, &kPanel, kCategories, kMembers);
    panel_.add_panel();
    engine::log_line("Main panel");
    panel_.add_thumbnails();

    video_ads_menu = add_video_ads_button(video_ads_item, {200, 820}, 100, 1,
                                          [this](engine::Node* sender) { VideoADS_clicked(sender); });

    engine::log_line("Main Setting_Playarea");
    // If the settings panel can't be created, the screen goes on without it.
    if (auto* settings = Setting_Playarea::create()) add_child(settings, kSettingsZ);

    start_view_scale_chain();
    // Comes after the binding and the creation of the nodes, which the touch checks rely on.
    register_touch_listener();
    return true;
}

// All four checks run for each touch; a hit in one does not stop the next. Thumbnails that overlap
// under the finger are each picked, in table and item order.
bool Dressup_playarea::on_touch_began(engine::Touch& t) {
    const Vec2 p = t.location;
    panel_.next_page(p);
    panel_.previous_page(p);
    panel_.category_buttons(p);
    panel_.picks(p, [this](const outfit::Bound& c, int n) { pick_item(c, n); });
    return true;
}

void Dressup_playarea::pick_item(const outfit::Bound& c, int n) {
    if (c.look->pick_log) engine::log_line(c.look->pick_log);
    // Read from the layer itself, so the sparkles follow its actual position. The casts drop the
    // fraction: 398.97 becomes 398. Both members must be set before finel_particle reads them.
    const Vec2 worn_at = (*c.worn)->position();
    particle_x = static_cast<int>(worn_at.x);
    particle_y = static_cast<int>(worn_at.y);
    count_item_for_fullscreen_ad();
    play_sound("texture_change.mp3");
    panel_.bounce(c, n);
    panel_.wear(c, n);
    finel_particle(0.1f);
}

// The sparkles go where the picked item is worn.
void Dressup_playarea::finel_particle(float) {
    // Holds input for a second, so further touches can't pile up picks during the cheer.
    pause_input(1.0f);
    particle = outfit::celebrate(*this, {static_cast<float>(particle_x), static_cast<float>(particle_y)}, 25);
}
