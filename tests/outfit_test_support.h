#pragma once
// Shared by the makeup and dress-up tests: the screen on stage, where to touch a node so that no
// other node of the panel takes the touch, and what is on the screen.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "engine/particle_emitter.h"
#include "engine/particle_system.h"  // the emitter's factory needs it complete
#include "game_fixture.h"
#include "screens/common/outfit_panel.h"

// A node's position, within a thousandth of a design unit.
#define EXPECT_AT(node, X, Y)                                   \
    do {                                                        \
        const engine::Vec2 at_ = (node)->position();            \
        EXPECT_NEAR(at_.x, (X), 1e-3) << #node;                 \
        EXPECT_NEAR(at_.y, (Y), 1e-3) << #node;                 \
    } while (0)

namespace outfit_test {

inline const engine::Rect kWindow{{0, 0}, {768, 1024}};

inline bool on_screen(const engine::Node* n) { return n->bounding_box().intersects(kWindow); }

// Every node of the panel that a touch can act on: page buttons, category buttons, thumbnails.
template <class S>
std::vector<const engine::Node*> touchables(const S& s, std::vector<const engine::Node*> extra = {}) {
    std::vector<const engine::Node*> all = std::move(extra);
    all.push_back(s.side_next_button);
    all.push_back(s.side_back_button);
    for (const outfit::Bound& c : s.panel().categories()) {
        all.push_back(*c.button);
        for (int n = 1; n <= outfit::kItems; ++n) all.push_back(c.thumbs[n]);
    }
    return all;
}

// A point of `node` inside the window that no other of `others` covers.
inline std::optional<engine::Vec2> free_point(const engine::Node* node, const std::vector<const engine::Node*>& others) {
    const engine::Rect b = node->bounding_box();
    const float x0 = std::max(b.min_x(), 0.0f), x1 = std::min(b.max_x(), 768.0f);
    const float y0 = std::max(b.min_y(), 0.0f), y1 = std::min(b.max_y(), 1024.0f);
    if (x0 > x1 || y0 > y1) return std::nullopt;
    constexpr int kSteps = 12;
    for (int i = 0; i <= kSteps; ++i)
        for (int j = 0; j <= kSteps; ++j) {
            const engine::Vec2 p{x0 + (x1 - x0) * i / kSteps, y0 + (y1 - y0) * j / kSteps};
            bool alone = b.contains(p);
            for (const engine::Node* o : others)
                if (o != node && o->bounding_box().contains(p)) alone = false;
            if (alone) return p;
        }
    return std::nullopt;
}

// Particle effects on the screen.
inline std::vector<engine::ParticleEmitter*> effects(const engine::Node& screen) {
    std::vector<engine::ParticleEmitter*> out;
    for (engine::Node* c : screen.children())
        if (auto* e = dynamic_cast<engine::ParticleEmitter*>(c)) out.push_back(e);
    return out;
}

// The thumbnails of all categories that show (some of them) inside the window.
template <class S>
std::vector<std::pair<int, int>> visible_thumbs(const S& s) {
    std::vector<std::pair<int, int>> out;
    const auto& cats = s.panel().categories();
    for (size_t row = 0; row < cats.size(); ++row)
        for (int n = 1; n <= outfit::kItems; ++n)
            if (on_screen(cats[row].thumbs[n])) out.emplace_back(static_cast<int>(row), n);
    return out;
}

// The three celebrations: log line, voice and effect.
struct Cheer {
    const char* log;
    const char* voice;
    const char* effect;
};
inline constexpr Cheer kCheers[3] = {
    {"case1", "pretty.mp3", "like.plist"},
    {"case2", "ohwow.mp3", "ToolCompleteParticle.plist"},
    {"case3", "Perfect.mp3", "dress.plist"},
};

}  // namespace outfit_test

// Touches for the panel tests: a touch that starts and ends within one frame, on a free point of
// a node, failing the test when the node has none.
class OutfitTest : public GameTest {
protected:
    void touch(engine::Vec2 p) { Finger().tap(p, 0); }
    template <class S>
    void touch_node(const S& s, const engine::Node* node, std::vector<const engine::Node*> extra = {}) {
        auto p = outfit_test::free_point(node, outfit_test::touchables(s, std::move(extra)));
        ASSERT_TRUE(p) << "no point of " << node->type_name() << " at (" << node->position().x << ", " << node->position().y << ") can be touched on its own";
        touch(*p);
    }
    // Every slide, bounce and input pause of the panel is over.
    void settle() { run_for(1.1); }
    int ads() const { return log.count("AppLovin_FullAd CALLED"); }
};

// One activity on stage (opened by the test's SetUp) and what its tests ask of its panel.
template <class S>
class OutfitActivityTest : public OutfitTest {
protected:
    void SetUp() override {
        OutfitTest::SetUp();
        enter();
    }
    void enter() {
        s = open<S>();
        ASSERT_NE(s, nullptr);
    }
    const outfit::Bound& cat(int row) const { return s->panel().categories()[row]; }
    engine::ImageNode* thumb(int row, int n) const { return cat(row).thumbs[n]; }
    // What else on the screen a touch can act on, besides the panel.
    virtual std::vector<const engine::Node*> other_touchables() const { return {}; }
    // A touch on a free point of the node.
    void tap_node(const engine::Node* n) { touch_node(*s, n, other_touchables()); }
    // A thumbnail picked, and everything it sets off over.
    void pick(int row, int n) {
        tap_node(thumb(row, n));
        settle();
    }
    // How many categories are open (the flags add up).
    int open_flags() const {
        int open = 0;
        for (const outfit::Bound& c : s->panel().categories()) open += *c.open;
        return open;
    }
    // Items first to first+4 of a row.
    std::vector<std::pair<int, int>> items(int row, int first) const {
        std::vector<std::pair<int, int>> v;
        for (int n = first; n < first + 5; ++n) v.emplace_back(row, n);
        return v;
    }
    bool anything_moving() const {
        for (const engine::Node* n : outfit_test::touchables(*s))
            if (n->running_action_count() > 0) return true;
        return s->side_panel->running_action_count() > 0;
    }
    S* s = nullptr;
};
