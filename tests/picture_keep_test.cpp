// Which pictures the cache keeps and decodes ahead: the keep policy on its own, step by step as
// tables, and the game on an art folder larger than the budget, with pictures no screen uses: a
// first run holds what the screens name, and an activity's pictures arrive in the pause of the tap
// that opens it.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

#include "app/screen.h"
#include "app/screen_graph.h"
#include "engine/image_node.h"
#include "engine/keep_policy.h"
#include "engine/png_writer.h"
#include "engine/texture.h"
#include "game_fixture.h"
#include "screens/common/outfit_activity.h"
#include "screens/dressup/dressup_playarea.h"
#include "screens/front/loading_screen.h"
#include "screens/front/main_menu.h"
#include "screens/levels/level_screen.h"
#include "screens/makeup/makeup_playarea.h"
#include "screens/photo/photo_view_playarea.h"
#include "screens/spa/spa_screen_playarea.h"

namespace fs = std::filesystem;
using engine::KeepPolicy;

namespace {

// ---- the policy as data ---------------------------------------------------------------------

struct PolicyStep {
    const char* screen;                   // takes the stage
    std::vector<const char*> builds;      // pictures it uses while it is built
    std::vector<const char*> kept;        // what the policy keeps then
    bool unknown;                         // a first visit, or a screen near is unseen
    const char* heads_to = nullptr;       // then the screen says it is leaving for this one
    std::vector<const char*> kept_then = {};
    std::vector<const char*> plays = {};  // then pictures it uses while it plays (items picked)
};

struct NamedPictures {
    const char* screen;
    std::vector<std::string> opening, playing, picked = {};
};

struct PolicyCase {
    const char* name;
    std::vector<std::pair<const char*, const char*>> named;  // screens the game says can follow
    std::vector<PolicyStep> steps;
    std::vector<std::pair<const char*, const char*>> announced = {};  // ... a moment after saying so
    std::vector<NamedPictures> pictures = {};                         // what the game names per screen
};

const PolicyCase kPolicyCases[] = {
    {"Learned",
     {},
     {
         {"A", {"a"}, {"a"}, true},             // a first visit may ask for more
         {"B", {"b"}, {"a", "b"}, true},        // the way back to A
         {"A", {"a"}, {"a", "b"}, false},       // B has been seen to follow A
         {"C", {"c"}, {"a", "c"}, true},        // nothing says B follows C
         {"D", {"d"}, {"c", "d"}, true},
         {"C", {"c"}, {"c", "d"}, false},
     }},
    {"NamedByTheGame",
     {{"load", "menu"}, {"menu", "hub"}, {"hub", "spa"}, {"hub", "shop"}, {"spa", "hub"}, {"shop", "hub"}},
     {
         {"load", {"l"}, {"l"}, true},           // the menu is not known yet
         {"menu", {"m"}, {"l", "m"}, true},      // nor the hub
         {"hub", {"h"}, {"m", "h"}, true},       // nor the activities
         {"spa", {"s"}, {"h", "s"}, true},       // the shop is two changes on and unseen
         {"hub", {"h"}, {"h", "s"}, true},
         {"shop", {"p"}, {"h", "p"}, true},      // its first visit
         {"hub", {"h"}, {"h", "s", "p"}, false}, // everything has been seen
         {"spa", {"s"}, {"h", "s"}, false},
     }},
    {"ScreensThatNameTheirPictures",
     {{"load", "menu"}, {"menu", "hub"}, {"hub", "menu"}, {"spa", "hub"}},
     {
         {"load", {"l"}, {"l", "m"}, false},            // known before they are seen
         {"menu", {"m"}, {"l", "m", "t", "h"}, false},  // its own items too, the hub's opening
         {"hub", {"h"}, {"h", "m"}, false, "spa", {"h", "m", "s"}},  // the spa once the hub heads there
         {"spa", {"s"}, {"h", "s", "i"}, false},
         {"hub", {"h"}, {"h", "m"}, false},             // the spa only comes announced: not held
     },
     {{"hub", "spa"}},
     {{"load", {"l"}, {}}, {"menu", {"m"}, {"t"}}, {"hub", {"h"}, {}}, {"spa", {"s"}, {"i"}}}},
    // Items picked from a row are not held for the screen, on this stay or a later one; the one it
    // opens wearing is.
    {"PickedItemsAreNotHeld",
     {{"hub", "shop"}, {"shop", "hub"}},
     {
         {"hub", {"h"}, {"h", "p", "x1"}, false},
         {"shop", {"p", "x1"}, {"h", "p", "x1", "t"}, false, nullptr, {}, {"x2", "x3"}},
         {"hub", {"h"}, {"h", "p", "x1"}, false},
         {"shop", {"p", "x1"}, {"h", "p", "x1", "t"}, false},
     },
     {},
     {{"hub", {"h"}, {}}, {"shop", {"p", "x1"}, {"t"}, {"x1", "x2", "x3"}}}},
};

class KeepPolicyTable : public ::testing::TestWithParam<PolicyCase> {};

TEST_P(KeepPolicyTable, KeepsTheScreensOwnTheWayBackAndWhatCanFollow) {
    KeepPolicy policy;
    for (const auto& [a, b] : GetParam().named) policy.may_follow(a, b);
    for (const auto& [a, b] : GetParam().announced) policy.may_follow(a, b, true);
    for (const NamedPictures& n : GetParam().pictures)
        policy.names(n.screen, {n.opening.begin(), n.opening.end()}, {n.playing.begin(), n.playing.end()},
                     {n.picked.begin(), n.picked.end()});
    auto kept_now = [&] {
        const KeepPolicy::Names keep = policy.keep();
        std::vector<std::string> kept(keep.begin(), keep.end());
        std::sort(kept.begin(), kept.end());
        return kept;
    };
    auto sorted = [](const std::vector<const char*>& v) {
        std::vector<std::string> s(v.begin(), v.end());
        std::sort(s.begin(), s.end());
        return s;
    };
    for (const PolicyStep& step : GetParam().steps) {
        SCOPED_TRACE(step.screen);
        policy.scene_begins();
        for (const char* f : step.builds) policy.used(f);
        policy.screen_changed(step.screen);
        EXPECT_EQ(kept_now(), sorted(step.kept));
        EXPECT_EQ(policy.follower_unseen(), step.unknown);
        for (const char* f : step.builds) EXPECT_TRUE(policy.claimed(f));
        if (step.heads_to) {
            policy.heading_to(step.heads_to);
            EXPECT_EQ(kept_now(), sorted(step.kept_then));
        }
        for (const char* f : step.plays) policy.used(f);
    }
    EXPECT_TRUE(policy.unnamed_uses().empty());
    EXPECT_FALSE(policy.claimed("never used"));
}

INSTANTIATE_TEST_SUITE_P(Steps, KeepPolicyTable, ::testing::ValuesIn(kPolicyCases),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- the game on an art folder past the budget ----------------------------------------------

// The stock pack plus large pictures no screen names, together past the budget of decoded
// pictures; named to sort before the game's pictures or after them.
struct OverBudgetCase {
    const char* name;
    const char* prefix;
};

const OverBudgetCase kOverBudgetCases[] = {
    {"UnusedSortFirst", "000_unused_"},
    {"UnusedSortLast", "zzz_unused_"},
};

constexpr int kUnusedSide = 2048;
constexpr int kUnused = 8;  // 128 MiB decoded: with the stock pack's 137 MiB, past 256 MiB
constexpr size_t kUnusedBytes = size_t(kUnusedSide) * kUnusedSide * 4;

class OverBudgetPack : public GameTest, public ::testing::WithParamInterface<OverBudgetCase> {
protected:
    void SetUp() override {
        GameTest::SetUp();
        dir_ = fs::temp_directory_path() / ("glowup_over_budget_" + std::to_string(getpid()));
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        for (const auto& e : fs::directory_iterator(GLOWUP_ASSET_DIR))
            fs::create_symlink(fs::absolute(e.path()), dir_ / e.path().filename());
        const std::vector<uint8_t> px(kUnusedBytes, 0x80);
        const std::vector<uint8_t> png = engine::encode_png(kUnusedSide, kUnusedSide, px.data());
        for (int i = 0; i < kUnused; ++i) {
            std::ofstream out(dir_ / (std::string(GetParam().prefix) + std::to_string(i) + ".png"), std::ios::binary);
            out.write(reinterpret_cast<const char*>(png.data()), std::streamsize(png.size()));
        }
        auto& cache = engine::TextureCache::get();
        cache.clear();
        cache.set_asset_dir(dir_.string());
        name_the_screens_that_follow();
    }
    void TearDown() override {
        engine::Director::get().reset();
        auto& cache = engine::TextureCache::get();
        cache.clear();
        cache.set_asset_dir(GLOWUP_ASSET_DIR);
        GameTest::TearDown();
        fs::remove_all(dir_);
    }
    // As the window does: decoding ahead runs while each screen plays; here it is let finish.
    template <class T>
    T* open_and_settle() {
        T* s = open<T>();
        engine::TextureCache::get().wait_until_decoded();
        return s;
    }
    // A first run's start: the loading screen, and the decoding ahead the window starts as it
    // plays, let finish.
    void start_first_run() {
        open<Loading_Screen>();
        engine::TextureCache::get().decode_ahead_folder();
        engine::TextureCache::get().wait_until_decoded();
    }
    // On to the level hub, as a child who taps play.
    level_screen* play_to_the_hub() {
        start_first_run();
        open_and_settle<HelloWorld>();
        return open_and_settle<level_screen>();
    }
    fs::path dir_;
};

bool shows_placeholder(const engine::Node* n) {
    auto* image = dynamic_cast<const engine::ImageNode*>(n);
    return !image || !image->texture() || image->texture()->is_placeholder();
}

TEST_P(OverBudgetPack, ScreensGetTheirPicturesAndTheUnusedOnesDoNotStay) {
    auto& cache = engine::TextureCache::get();
    play_to_the_hub();
    auto* spa = open_and_settle<spa_screen_playarea>();
    ASSERT_NE(spa, nullptr);
    EXPECT_FALSE(shows_placeholder(spa->character)) << "the spa's character fits the budget on the first visit";
    const size_t first_visit = cache.decoded_bytes();
    EXPECT_EQ(log.count_containing("over the budget"), 0);
    // Every screen seen once: nothing is decoded ahead in the stead of an unknown one any more,
    // and the pictures no screen uses are gone.
    open_and_settle<level_screen>();
    open_and_settle<Makeup_screen_playarea>();
    open_and_settle<level_screen>();
    open_and_settle<Dressup_playarea>();
    open_and_settle<level_screen>();
    open_and_settle<photo_view_playarea>();
    open_and_settle<level_screen>();
    auto* again = open_and_settle<spa_screen_playarea>();
    ASSERT_NE(again, nullptr);
    EXPECT_FALSE(shows_placeholder(again->character));
    EXPECT_LT(cache.decoded_bytes(), 3 * kUnusedBytes) << "pictures no screen uses are still held";
    std::cout << "[ figures  ] decoded: " << first_visit / 1048576.0 << " MiB on the spa's first visit, "
              << cache.decoded_bytes() / 1048576.0 << " MiB on the second\n";
    EXPECT_EQ(log.count_containing("over the budget"), 0);
}

// Pictures in the cache that no screen of the game uses.
std::vector<std::string> unused_in_cache(const char* prefix) {
    std::vector<std::string> unused;
    for (const auto& t : engine::TextureCache::get().pictures())
        if (t->name().rfind(prefix, 0) == 0) unused.push_back(t->name());
    return unused;
}

bool in_cache(const std::string& file) {
    for (const auto& t : engine::TextureCache::get().pictures())
        if (t->name() == file) return true;
    return false;
}

TEST_P(OverBudgetPack, AFirstRunHoldsWhatTheScreensNameAndAnActivityArrivesInItsTapsPause) {
    auto& cache = engine::TextureCache::get();
    start_first_run();
    EXPECT_TRUE(in_cache("main_bg.png")) << "the main menu, which follows, is decoded ahead";
    EXPECT_EQ(unused_in_cache(GetParam().prefix), std::vector<std::string>{});
    open_and_settle<HelloWorld>();
    auto* hub = open_and_settle<level_screen>();
    ASSERT_NE(hub, nullptr);
    EXPECT_EQ(unused_in_cache(GetParam().prefix), std::vector<std::string>{});
    EXPECT_FALSE(in_cache("makeup_Character.png")) << "an activity is held before its entry is tapped";
    // The makeup's entry tapped: its pictures are decoded while the tap's pause runs, so the
    // screen is built from the cache alone.
    hub->next_clicked(nullptr);
    frames(60);
    tap_node(hub->makeup_entry);
    cache.wait_until_decoded();
    EXPECT_TRUE(in_cache("makeup_Character.png"));
    const uint64_t decoded_before = cache.load_costs().decoded_on_call;
    run_for(1.1);
    ASSERT_EQ(screen_name(), "Makeup_screen_playarea");
    EXPECT_EQ(cache.load_costs().decoded_on_call, decoded_before) << "the makeup decoded pictures as it was built";
    cache.wait_until_decoded();
    EXPECT_EQ(unused_in_cache(GetParam().prefix), std::vector<std::string>{});
    EXPECT_EQ(cache.unnamed_uses(), std::vector<std::string>{});
    // An item is decoded ahead once its row opens, and not offered to the renderer until it is
    // drawn.
    const std::string item = "makeupHair 1_Use.png";
    EXPECT_FALSE(cache.holds(item)) << "an item is decoded before its row opens";
    auto* makeup = dynamic_cast<Makeup_screen_playarea*>(running_screen());
    ASSERT_NE(makeup, nullptr);
    tap_node(makeup->comb_tool);
    cache.wait_until_decoded();
    EXPECT_TRUE(cache.holds(item));
    EXPECT_FALSE(in_cache(item));
    const uint64_t decoded_then = cache.load_costs().decoded_on_call;
    EXPECT_FALSE(cache.load(item)->is_placeholder());
    EXPECT_EQ(cache.load_costs().decoded_on_call, decoded_then) << "the item was not decoded ahead";
    EXPECT_TRUE(in_cache(item));
}

// A child who taps one entry and another in the tap's pause: the first one's activity opens, from
// pictures decoded ahead, and the other's are not decoded for nothing.
TEST_P(OverBudgetPack, TheHubDecodesAheadOnlyTheActivityThatOpens) {
    auto& cache = engine::TextureCache::get();
    level_screen* hub = play_to_the_hub();
    ASSERT_NE(hub, nullptr);
    tap_node(hub->spa_entry);
    cache.wait_until_decoded();
    hub->next_clicked(nullptr);
    run_for(0.55);
    tap_node(hub->makeup_entry);  // about 0.6 s after the spa's
    cache.wait_until_decoded();
    EXPECT_FALSE(cache.holds("makeup_Character.png")) << "the makeup, which does not open, was decoded ahead";
    const uint64_t decoded_before = cache.load_costs().decoded_on_call;
    run_for(0.5);
    ASSERT_EQ(screen_name(), "spa_screen_playarea");
    EXPECT_EQ(cache.load_costs().decoded_on_call, decoded_before) << "the spa decoded pictures as it was built";
}

// The photo view holds the background on show and the one its button shows next, decoded ahead
// in the tap's pause, not all five.
TEST_P(OverBudgetPack, ThePhotoViewHoldsOnlyTheNextBackground) {
    auto& cache = engine::TextureCache::get();
    play_to_the_hub();
    auto* photo = open_and_settle<photo_view_playarea>();
    ASSERT_NE(photo, nullptr);
    auto held_backgrounds = [&] {
        std::vector<std::string> held;
        for (const auto& f : numbered_series("Background-%d.png", 1, 5))
            if (cache.holds(f)) held.push_back(f);
        return held;
    };
    EXPECT_EQ(held_backgrounds(), std::vector<std::string>{"Background-1.png"});
    for (int shown = 1; shown <= 5; ++shown) {
        SCOPED_TRACE(shown);
        const uint64_t decoded_before = cache.load_costs().decoded_on_call;
        tap_node(photo->bg_change_button);
        EXPECT_EQ(cache.load_costs().decoded_on_call, decoded_before) << "the background was not decoded ahead";
        cache.wait_until_decoded();
        run_for(1.0);  // the button's pause
        const std::string next = "Background-" + std::to_string(shown % 5 + 1) + ".png";
        EXPECT_TRUE(cache.holds(next));
        EXPECT_LE(held_backgrounds().size(), size_t(shown) + 1) << "backgrounds not shown yet are held";
    }
}

size_t held_bytes() {
    const engine::TextureCache::Held h = engine::TextureCache::get().held();
    return h.with_pixels + h.pixels_released + h.going;
}

// The makeup holds none of its 80 items on entry; a row that opens decodes the five of its first
// page while its thumbnails slide in, and the next row that opens lets go of those the child did
// not pick.
TEST_P(OverBudgetPack, AnActivityHoldsOnlyTheItemsOfTheRowTheChildOpened) {
    auto& cache = engine::TextureCache::get();
    play_to_the_hub();
    auto* makeup = open_and_settle<Makeup_screen_playarea>();
    ASSERT_NE(makeup, nullptr);
    const std::vector<std::string> lens = numbered_series("Lence %d_Use.png", 1, 10);
    const std::vector<std::string> shadow = numbered_series("Eye Shadow %d_Use.png", 1, 10);
    // What the makeup opens wearing is on stage; the other items are not held.
    auto held_of = [&](const std::vector<std::string>& files) {
        std::vector<std::string> held;
        for (const auto& f : files)
            if (cache.holds(f)) held.push_back(f);
        return held;
    };
    const std::vector<std::string> worn_lens = held_of(lens), worn_shadow = held_of(shadow);
    EXPECT_LE(worn_lens.size(), 1u) << "the lens items are held before their row opens";
    EXPECT_LE(worn_shadow.size(), 1u) << "the eye shadows are held before their row opens";
    const size_t on_entry = held_bytes();
    // The lens row opens: its first page comes, the one the child picks stays.
    tap_node(makeup->lens_tool);
    cache.wait_until_decoded();
    std::vector<std::string> lens_page = worn_lens;
    for (int n = 0; n < outfit::kSlots; ++n)
        if (std::find(lens_page.begin(), lens_page.end(), lens[n]) == lens_page.end()) lens_page.push_back(lens[n]);
    std::sort(lens_page.begin(), lens_page.end());
    EXPECT_EQ(held_of(lens), lens_page);
    const size_t with_lens = held_bytes();
    EXPECT_GT(with_lens, on_entry);
    engine::TexturePtr picked = cache.load(lens[1]);  // worn, as the screen's layer holds it
    run_for(1.0);  // the input pause of the row's opening
    tap_node(makeup->eye_shadow_tool);
    cache.wait_until_decoded();
    run_for(1.0);
    EXPECT_EQ(held_of(shadow), numbered_series("Eye Shadow %d_Use.png", 1, outfit::kSlots));
    std::vector<std::string> lens_left = held_of(lens);
    std::vector<std::string> expected_lens = worn_lens;
    if (std::find(expected_lens.begin(), expected_lens.end(), lens[1]) == expected_lens.end()) expected_lens.push_back(lens[1]);
    std::sort(lens_left.begin(), lens_left.end());
    std::sort(expected_lens.begin(), expected_lens.end());
    EXPECT_EQ(lens_left, expected_lens) << "the lens items not picked are held after the eye shadows' row opened";
    std::cout << "[ figures  ] held on the makeup: " << on_entry / 1048576.0 << " MiB on entry, "
              << with_lens / 1048576.0 << " MiB with the lens row open, " << held_bytes() / 1048576.0
              << " MiB with the eye shadows' row\n";
}

// ---- a row's items, a page at a time ---------------------------------------------------------

// A row of the makeup or the dress-up, opened by a child who picks on both pages, picks from the
// page sliding away right after turning, picks as a slide ends and turns back and forth quickly.
struct RowPagesCase {
    const char* name;
    bool makeup;  // else the dress-up
    int row;      // in the activity's table
};

const RowPagesCase kRowPagesCases[] = {
    {"MakeupHair", true, 1},
    {"DressupDress", false, 1},
};

class RowPages : public GameTest, public ::testing::WithParamInterface<RowPagesCase> {
protected:
    void SetUp() override {
        GameTest::SetUp();
        engine::TextureCache::get().clear();
        name_the_screens_that_follow();
    }
    void TearDown() override {
        engine::Director::get().reset();
        engine::TextureCache::get().clear();
        GameTest::TearDown();
    }
    // On to the activity as a first run goes, decoding ahead started and let finish.
    OutfitActivity* enter() {
        auto& cache = engine::TextureCache::get();
        open<Loading_Screen>();
        cache.decode_ahead_folder();
        cache.wait_until_decoded();
        open<HelloWorld>();
        cache.wait_until_decoded();
        open<level_screen>();
        cache.wait_until_decoded();
        OutfitActivity* s = GetParam().makeup ? static_cast<OutfitActivity*>(open<Makeup_screen_playarea>())
                                              : static_cast<OutfitActivity*>(open<Dressup_playarea>());
        cache.wait_until_decoded();
        return s;
    }
};

TEST_P(RowPages, OnlyThePageOnShowIsDecodedAheadAndNoTapDecodesOnTheCall) {
    auto& cache = engine::TextureCache::get();
    OutfitActivity* s = enter();
    ASSERT_NE(s, nullptr);
    const outfit::Bound& row = s->panel().categories()[GetParam().row];
    const std::vector<std::string> items = numbered_series(row.look->worn_file, 1, outfit::kItems);
    auto held = [&] {
        std::vector<std::string> h;
        for (const auto& f : items)
            if (cache.holds(f)) h.push_back(f);
        std::sort(h.begin(), h.end());
        return h;
    };
    std::vector<std::string> kept = held();  // what the activity opens wearing
    auto expect_page = [&](int first, const char* when) {
        std::vector<std::string> e = kept;
        for (int n = first; n < first + outfit::kSlots; ++n) e.push_back(items[n - 1]);
        std::sort(e.begin(), e.end());
        e.erase(std::unique(e.begin(), e.end()), e.end());
        EXPECT_EQ(held(), e) << when;
    };
    // The child taps item n: it is worn, from a picture decoded ahead; it stays once picked.
    auto pick = [&](int n, const char* when) {
        SCOPED_TRACE(when);
        const uint64_t before = cache.load_costs().decoded_on_call;
        tap_node(row.thumbs[n]);
        ASSERT_NE((*row.worn)->texture(), nullptr);
        EXPECT_EQ((*row.worn)->texture()->name(), items[n - 1]) << "the tap missed item " << n;
        EXPECT_EQ(cache.load_costs().decoded_on_call, before) << "item " << n << " was decoded on the tap";
        kept.push_back(items[n - 1]);
        run_for(1.0);  // the pick's celebration
    };
    auto turn = [&](engine::ImageNode* button) {
        tap_node(button);
        cache.wait_until_decoded();  // the workers, as fast as a slide's first frames
    };

    tap_node(*row.button);
    cache.wait_until_decoded();
    expect_page(1, "the row opened");
    run_for(1.1);  // the opening's input pause
    pick(3, "on the first page");
    turn(s->side_next_button);
    frames(1);
    pick(2, "on the page sliding away");
    cache.wait_until_decoded();
    expect_page(6, "the second page slid in");
    pick(8, "on the second page");
    turn(s->side_back_button);
    run_for(outfit::kThumbMove);
    pick(1, "as the first page's slide ends");
    expect_page(1, "back on the first page");
    // Forward, back and forward again, each before the last slide ended.
    turn(s->side_next_button);
    run_for(0.55);
    turn(s->side_back_button);
    run_for(0.55);
    turn(s->side_next_button);
    run_for(1.0);
    cache.wait_until_decoded();
    expect_page(6, "after turning back and forth");
    pick(10, "after turning back and forth");
}

INSTANTIATE_TEST_SUITE_P(Activities, RowPages, ::testing::ValuesIn(kRowPagesCases),
                         [](const auto& info) { return std::string(info.param.name); });

INSTANTIATE_TEST_SUITE_P(Packs, OverBudgetPack, ::testing::ValuesIn(kOverBudgetCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
