/*
 * Runs the side panel: it lays out the thumbnails, opens a category, turns between its two pages
 * and changes what the figure wears. bind() comes first, since the layout and touch code works
 * through the pointers it stores; add_panel() and add_thumbnails() then create the nodes at their
 * parked places. Touch points go to category_buttons(), next_page() and previous_page(), which
 * slide thumbnails and have the items' pictures decoded ahead. The open flags and the page counter
 * live outside the panel and are reached by pointer.
 */
#include "screens/common/outfit_panel.h"

#include "engine/action.h"
#include "engine/director.h"
#include "engine/log.h"
#include "engine/texture.h"

namespace outfit {

using engine::ImageNode;
using engine::Vec2;
namespace act = engine::act;

// A node not created yet counts as not hit, so callers need no null check.
bool hit(const engine::Node* node, Vec2 p) { return node && node->bounding_box().contains(p); }


// The screen and layout are kept as pointers, not copied, so both must outlive the use of the
// panel.
void SidePanel::bind(Screen* screen, const PanelLayout* layout, std::vector<Bound> categories, PanelNodes nodes) {
    screen_ = screen;
    layout_ = layout;
    categories_ = std::move(categories);
    nodes_ = nodes;
}

namespace {
// Used both for naming the pictures and for creating the nodes, so the two cannot drift apart.
constexpr const char* kPanelFile = "Side-Penal.png";
constexpr const char* kNextFile = "dress_up_next_button.png";
constexpr const char* kBackFile = "dress_up_back_button.png";
}  // namespace

void SidePanel::name_panel_pictures(ScreenPictures& names) {
    for (const char* f : {kPanelFile, kNextFile, kBackFile}) names.opens_with(f);
}

void SidePanel::add_panel() {
    const PanelLayout& l = *layout_;
    // Writes the new node through the pointer to the owner's member. The extra vertical factor
    // stretches only the panel; the two buttons pass 1.
    auto add = [this](ImageNode** member, const char* file, Vec2 at, float scale_y) {
        *member = ImageNode::create(file);
        (*member)->set_position(screen_->at(at.x, at.y));
        (*member)->set_scale(screen_->scale_x, screen_->scale_y * scale_y);
        screen_->add_child(*member, 0);
    };
    add(nodes_.panel, kPanelFile, l.panel_parked, l.panel_scale_y);
    add(nodes_.next, kNextFile, l.next_parked, 1.0f);
    add(nodes_.back, kBackFile, l.back_parked, 1.0f);
}

void SidePanel::add_thumbnails() {
    // A reference to the counter outside the panel, so the loop below changes it and leaves it at
    // kItems + 1.
    int& n = *nodes_.loop_index;
    for (const Bound& c : categories_) {
        const Category& look = *c.look;
        // Thumbnails are numbered from 1, like their files, whereas the columns of places start at
        // 0; hence the n - 1 and i - 1 in the lookups.
        for (n = 1; n < kItems + 1; ++n) {
            ImageNode* thumb = ImageNode::create(numbered(look.thumb_file, n));
            c.thumbs[n] = thumb;
            // A stopgap position, replaced by the parked place once the category's thumbnails are
            // all made.
            thumb->set_position(2000, 2000);
            thumb->set_scale(screen_->scale_x * look.thumb_scale, screen_->scale_y * look.thumb_scale);
            screen_->add_child(thumb, 0);
        }
        for (int i = 1; i <= kItems; ++i) place(c.thumbs[i], look.parked.x, look.parked.y[i - 1]);
    }
}

void SidePanel::slide(ImageNode* node, float x, float y) const {
    node->run_action(act::move_to(kThumbMove, screen_->at(x, y)));
}

// Putting a thumbnail away at once also ends the slide it may still be on, which would otherwise
// carry it back into the panel over the category that has just opened.
void SidePanel::place(ImageNode* node, float x, float y) const {
    node->stop_all_actions();
    node->set_position(screen_->at(x, y));
}

void SidePanel::slide_five(const Bound& c, int first, const Column5& to) const {
    // With first 6, thumbnail 6 takes the top entry y[0] of the column, thumbnail 7 takes y[1],
    // and so on.
    for (int i = 0; i < kSlots; ++i) slide(c.thumbs[first + i], to.x, to.y[i]);
}

void SidePanel::decode_ahead(const Bound& c, std::initializer_list<int> pages_from) const {
    // The files keep the order of the pages given, so turn_to() lists the incoming page first.
    // Calling again without a page is what lets its unpicked pictures go.
    std::vector<std::string> files;
    for (int first : pages_from)
        for (const std::string& f : numbered_series(c.look->worn_file, first, first + kSlots - 1)) files.push_back(f);
    engine::TextureCache::get().decode_row_ahead(files);
}

// A page turn needs no pause: the page coming in is decoded on the workers (a few milliseconds a
// picture) while its thumbnails travel from off the right edge, most of the slide before the first
// of them is in reach. The page leaving stays in reach of a finger at the start of its slide, so
// its items stay decoded until the slide ends; only then do the unpicked ones go. A second turn
// within the slide starts the wait again.
void SidePanel::turn_to(const Bound& c, int first) {
    // Saved before it is overwritten: a turn from the first page to the second asks for the pages
    // starting at 6 and at 1.
    const int left = shown_first_;
    shown_first_ = first;
    decode_ahead(c, {first, left});
    screen_->unschedule(kPageLeftKey);
    // The timer holds a pointer to this panel, which therefore has to live as long as the screen
    // may still fire it.
    screen_->schedule_once(kPageLeftKey, [this](float) { page_left_slid_away(); }, kThumbMove);
}

void SidePanel::page_left_slid_away() const {
    // The row is looked up when the timer fires, not when the turn began.
    const int row = open_row();
    if (row >= 0) decode_ahead(categories_[row], {shown_first_});
}

void SidePanel::next_page(Vec2 p) {
    ImageNode* next = *nodes_.next;
    if (!hit(next, p)) return;
    const PanelLayout& l = *layout_;
    next->run_action(act::move_to(kPanelMove, screen_->at(l.next_on_next.x, l.next_on_next.y)));
    (*nodes_.back)->run_action(act::move_to(kPanelMove, screen_->at(l.back_on_next.x, l.back_on_next.y)));
    int& page = *nodes_.side_page;
    // Counts even if no thumbnails move. From 0 it becomes 1 and thumbnails 6 onwards come in; at
    // another value, or with no category open, only the two buttons travel.
    page += 1;
    play_sound(l.next_sound);
    const int row = open_row();
    if (row < 0 || page != 1) return;
    const Bound& c = categories_[row];
    slide_five(c, 6, c.look->forward);
    slide_five(c, 1, c.look->forward_away);
    turn_to(c, 6);
}

void SidePanel::previous_page(Vec2 p) {
    ImageNode* back = *nodes_.back;
    if (!hit(back, p)) return;
    const PanelLayout& l = *layout_;
    back->run_action(act::move_to(kPanelMove, screen_->at(l.back_on_back.x, l.back_on_back.y)));
    (*nodes_.next)->run_action(act::move_to(kPanelMove, screen_->at(l.next_on_back.x, l.next_on_back.y)));
    int& page = *nodes_.side_page;
    // The mirror of next_page(): only the step from 1 to 0 brings thumbnails 1 onwards back.
    page -= 1;
    play_sound(l.back_sound);
    const int row = open_row();
    if (row < 0 || page != 0) return;
    const Bound& c = categories_[row];
    slide_five(c, 1, c.look->back);
    slide_five(c, 6, c.look->back_away);
    turn_to(c, 1);
}

void SidePanel::category_buttons(Vec2 p) {
    for (size_t row = 0; row < categories_.size(); ++row) {
        const Bound& c = categories_[row];
        // The open category is skipped, so touching its button again does not throw the panel back
        // to its first page.
        if (*c.open == 0 && hit(*c.button, p)) open(static_cast<int>(row));
    }
}

void SidePanel::open(int row) {
    const Bound& c = categories_[row];
    const Category& look = *c.look;
    const PanelLayout& l = *layout_;
    if (look.open_log) engine::log_line(look.open_log);
    // All flags are cleared before one is set, so at most one category is open, which open_row()
    // relies on.
    for (const Bound& other : categories_) *other.open = 0;
    *c.open = 1;
    // Touches are off while the panel moves; the timer on the next line turns them on again after
    // open_pause.
    Screen::input_off();
    screen_->schedule_once(&Screen::set_touch_enable, l.open_pause);
    play_sound(look.open_sound);
    if (look.button_pulse > 0)
        (*c.button)->run_action(act::seq(act::scale_to(look.button_pulse, 0.9f), act::scale_to(look.button_pulse, 1.0f)));
    *nodes_.side_page = 0;
    (*nodes_.panel)->run_action(act::move_to(kPanelMove, screen_->at(l.panel_open.x, l.panel_open.y)));
    (*nodes_.next)->run_action(act::move_to(kPanelMove, screen_->at(look.side_next_on_open.x, look.side_next_on_open.y)));
    (*nodes_.back)->run_action(act::move_to(kPanelMove, screen_->at(l.back_on_open.x, l.back_on_open.y)));
    slide_five(c, 1, look.opening);
    // The first page's items are decoded while its thumbnails slide in and the input pauses.
    screen_->unschedule(kPageLeftKey);
    shown_first_ = 1;
    decode_ahead(c, {1});
    for (size_t other = 0; other < categories_.size(); ++other) {
        if (static_cast<int>(other) == row) continue;
        const Bound& o = categories_[other];
        const Column10& away = o.look->put_away;
        for (int n = 1; n <= kItems; ++n) {
            // One row, named by at_once, jumps away without a slide; if at_once matches no other
            // row, they all slide.
            if (static_cast<int>(other) == look.at_once) place(o.thumbs[n], away.x, away.y[n - 1]);
            else slide(o.thumbs[n], away.x, away.y[n - 1]);
        }
    }
}

void SidePanel::bounce(const Bound& c, int n) const {
    // The scales are absolute, so both include the screen's factor: with a factor of 2, a
    // bounce_first of 0.5 scales to 1.
    const float m = screen_->mean_factor();
    c.thumbs[n]->run_action(act::seq(act::scale_to(0.2, m * c.look->bounce_first), act::scale_to(0.2, m * c.look->bounce_second)));
}

// Only the picture of the existing node changes. The file is from the series that decode_ahead()
// requests, so an item on the shown page has been asked for already.
void SidePanel::wear(const Bound& c, int n) const { (*c.worn)->set_image(numbered(c.look->worn_file, n)); }

// Row 0 is a valid answer, so callers must test for a negative result to learn that nothing is
// open.
int SidePanel::open_row() const {
    for (size_t row = 0; row < categories_.size(); ++row)
        if (*categories_[row].open == 1) return static_cast<int>(row);
    return -1;
}

}  // namespace outfit
