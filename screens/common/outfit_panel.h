#pragma once
// The side panel of the makeup and dress-up activities. Each activity has categories of ten worn
// items; a category has a button, ten thumbnails that slide into a column of five slots, and the
// layer on the character that wears the chosen item. The activity describes its categories in one
// table of Category rows and binds each row to its own nodes; this panel runs the rules on them:
// opening a category, paging its thumbnails, finding the thumbnails under a touch.
#include <array>
#include <initializer_list>
#include <string>
#include <vector>

#include "app/screen.h"
#include "app/screen_pictures.h"
#include "engine/image_node.h"

namespace outfit {

constexpr int kItems = 10;  // item numbers 1 to 10
constexpr int kSlots = 5;   // thumbnails the panel shows at a time

// A category's thumbnails, indexed by item number 1 to 10.
using Thumbs = engine::ImageNode* [kItems + 1];

constexpr float kPanelMove = 0.5f;  // the panel and its page buttons
constexpr float kThumbMove = 0.8f;  // every thumbnail

// Thumbnails in a column: one x and a y for each item, in item order (design points).
struct Column5 {
    float x;
    std::array<float, kSlots> y;
};
struct Column10 {
    float x;
    std::array<float, kItems> y;
};

// One category of worn items, as its activity's table describes it.
struct Category {
    const char* thumb_file;   // thumbnail image, "%d" the item number
    float thumb_scale;        // of the thumbnails, times the design factors
    const char* worn_file;    // the worn layer's image for item n
    float bounce_first;       // a picked thumbnail bounces to these, times the mean factor
    float bounce_second;
    const char* open_sound;   // played when the category opens
    const char* open_log;     // logged when the category opens, or null
    float button_pulse;       // seconds of each half of the button's pulse on opening; 0: no pulse
    const char* pick_log;     // logged for every pick, or null
    engine::Vec2 side_next_on_open;  // where the side next button goes when the category opens
    int at_once;              // row whose thumbnails are put away without sliding when this opens; -1 none
    Column10 parked;          // all ten on creation
    Column5 opening;          // items 1-5 when the category opens
    Column5 forward;          // items 6-10 on side next
    Column5 back;             // items 1-5 on side back
    Column5 forward_away;     // items 1-5 on side next
    Column5 back_away;        // items 6-10 on side back
    Column10 put_away;        // all ten when another category opens
};

// Where the panel and its page buttons stand and go, and what paging sounds like.
struct PanelLayout {
    engine::Vec2 panel_parked;
    float panel_scale_y;  // the panel's vertical scale, times the vertical factor
    engine::Vec2 next_parked, back_parked;
    engine::Vec2 panel_open, back_on_open;  // when a category opens (the next button: per category)
    engine::Vec2 next_on_next, back_on_next;
    const char* next_sound;
    engine::Vec2 back_on_back, next_on_back;
    const char* back_sound;
    float open_pause;  // input pause when a category opens
};

// A category row bound to the screen's members.
struct Bound {
    const Category* look = nullptr;
    engine::ImageNode** button = nullptr;
    int* open = nullptr;
    engine::ImageNode** thumbs = nullptr;  // indexed by item number 1 to 10
    engine::ImageNode** worn = nullptr;
};

// The page buttons and the panel frame, as the screen holds them.
struct PanelNodes {
    engine::ImageNode** panel = nullptr;
    engine::ImageNode** next = nullptr;
    engine::ImageNode** back = nullptr;
    int* side_page = nullptr;
    int* loop_index = nullptr;
};

// A node is hit when its bounding box, in the screen's space, holds the touch.
bool hit(const engine::Node* node, engine::Vec2 p);

class SidePanel {
public:
    // The panel's pictures for an activity of these categories: its frame, page buttons and
    // thumbnails as it opens, every item's worn picture while it plays.
    template <std::size_t N>
    static void name_pictures(ScreenPictures& names, const Category (&categories)[N]) {
        name_panel_pictures(names);
        for (const Category& c : categories) {
            names.opens_with_numbered(c.thumb_file, 1, kItems);
            names.may_pick_numbered(c.worn_file, 1, kItems);
        }
    }

    void bind(Screen* screen, const PanelLayout* layout, std::vector<Bound> categories, PanelNodes nodes);
    // Binds the activity's table of categories to its members: row r of `members` names the
    // button, open flag, thumbnails and worn layer (members of S) of category r. The panel's frame,
    // page buttons and counters are S's side_panel, side_next_button, side_back_button, side_page
    // and loop_index.
    template <class S, class Members, std::size_t N>
    void bind_rows(S* screen, const PanelLayout* layout, const Category (&categories)[N], const Members (&members)[N]) {
        std::vector<Bound> bound;
        for (std::size_t r = 0; r < N; ++r) {
            const Members& m = members[r];
            bound.push_back({&categories[r], &(screen->*m.button), &(screen->*m.open), screen->*m.thumbs, &(screen->*m.worn)});
        }
        bind(screen, layout, std::move(bound),
             {&screen->side_panel, &screen->side_next_button, &screen->side_back_button, &screen->side_page,
              &screen->loop_index});
    }

    static void name_panel_pictures(ScreenPictures& names);
    // Creation: the frame and its page buttons, parked outside the right edge.
    void add_panel();
    // Creation: every category's ten thumbnails, in table order, parked.
    void add_thumbnails();

    // The touch checks; each does its work when its button is hit.
    void next_page(engine::Vec2 p);
    void previous_page(engine::Vec2 p);
    // Buttons in table order, each only while its category is closed.
    void category_buttons(engine::Vec2 p);
    // Calls pick(row, n) for every thumbnail under the touch, in table order and item order.
    template <class Pick>
    void picks(engine::Vec2 p, Pick&& pick) {
        for (const Bound& c : categories_)
            for (int n = 1; n <= kItems; ++n)
                if (hit(c.thumbs[n], p)) pick(c, n);
    }

    // A picked thumbnail's bounce: two 0.2 s steps to uniform scales, times the mean factor.
    void bounce(const Bound& c, int n) const;
    // The worn layer takes item n's image; its place, scale and z stay.
    void wear(const Bound& c, int n) const;

    // The open category's row, or -1 while none has been opened.
    int open_row() const;
    const std::vector<Bound>& categories() const { return categories_; }

private:
    void open(int row);
    void slide(engine::ImageNode* node, float x, float y) const;
    void place(engine::ImageNode* node, float x, float y) const;
    // Items first..first+4 of a category slide into a column.
    void slide_five(const Bound& c, int first, const Column5& to) const;
    // The worn pictures of the open row's pages starting at these items are decoded ahead, the
    // row's others that the child did not pick go.
    void decode_ahead(const Bound& c, std::initializer_list<int> pages_from) const;
    // The page of items first..first+4 slides in and the one on show slides away.
    void turn_to(const Bound& c, int first);
    void page_left_slid_away() const;
    static constexpr const char* kPageLeftKey = "outfit page left";

    Screen* screen_ = nullptr;
    const PanelLayout* layout_ = nullptr;
    std::vector<Bound> categories_;
    PanelNodes nodes_;
    int shown_first_ = 1;  // the first item of the open row's page on show
};

}  // namespace outfit
