/*
 * Pins the geometry and life cycle of the node tree: where boxes and points land under anchor,
 * scale and rotation, in which order siblings draw, and when a node's actions and timers run. The
 * geometry tests build nodes and read the result at once, without running a frame. The action and
 * timer tests step the engine with frames(), sixty to the second, and look at the node afterwards.
 * The last test visits the scene with a canvas that records calls instead of painting.
 */
#include <gtest/gtest.h>

#include "engine/action.h"
#include "engine/image_node.h"
#include "engine/canvas.h"
#include "engine_fixture.h"

using namespace engine;

using SceneGraph = EngineStage;

TEST_F(SceneGraph, BoundingBoxFollowsAnchorScaleAndRotation) {
    Node* n = Node::create();
    n->set_content_size({100, 50});
    n->set_position(200, 300);
    // The position places the anchor, here the middle of the node, so the box starts half a size
    // lower: 200 - 100/2 = 150 and 300 - 50/2 = 275.
    Rect b = n->bounding_box();
    EXPECT_FLOAT_EQ(b.min_x(), 150);
    EXPECT_FLOAT_EQ(b.min_y(), 275);
    EXPECT_FLOAT_EQ(b.size.width, 100);

    n->set_scale(2, 0.5f);
    b = n->bounding_box();
    // Scaling works outwards from the anchor: the width doubles to 200, so the left edge moves to
    // 200 - 100 = 100.
    EXPECT_FLOAT_EQ(b.min_x(), 100);
    EXPECT_FLOAT_EQ(b.size.width, 200);
    EXPECT_FLOAT_EQ(b.size.height, 25);

    n->set_scale(1);
    n->set_rotation(90);
    b = n->bounding_box();
    // A quarter turn swaps the sides, and the left edge becomes 200 - 50/2 = 175. The rotation
    // goes through sine and cosine, hence the tolerance.
    EXPECT_NEAR(b.size.width, 50, 1e-3);
    EXPECT_NEAR(b.size.height, 100, 1e-3);
    EXPECT_NEAR(b.min_x(), 175, 1e-3);
}

TEST_F(SceneGraph, NodeScaledToZeroKeepsZeroSizeBoxAtItsPosition) {
    Node* n = Node::create();
    n->set_content_size({80, 80});
    n->set_position(400, 500);
    n->set_scale(0);
    const Rect b = n->bounding_box();
    EXPECT_FLOAT_EQ(b.size.width, 0);
    EXPECT_FLOAT_EQ(b.size.height, 0);
    EXPECT_FLOAT_EQ(b.origin.x, 400);
    EXPECT_FLOAT_EQ(b.origin.y, 500);
    // A box without area still counts as a point, so it contains its own position and can meet
    // other boxes. The first box below spans x 350 to 450 and covers it; the second starts at 401
    // and misses.
    EXPECT_TRUE(b.contains({400, 500}));
    EXPECT_TRUE(b.intersects(Rect{{350, 450}, {100, 100}}));
    EXPECT_FALSE(b.intersects(Rect{{401, 450}, {100, 100}}));
}

TEST_F(SceneGraph, BoxesMeetAtTouchingEdgesAndContainTheirEdges) {
    const Rect a{{0, 0}, {10, 10}};
    EXPECT_TRUE(a.intersects(Rect{{10, 0}, {5, 5}}));
    EXPECT_TRUE(a.intersects(Rect{{0, 10}, {5, 5}}));
    EXPECT_FALSE(a.intersects(Rect{{10.01f, 0}, {5, 5}}));
    EXPECT_TRUE(a.contains({10, 10}));
    EXPECT_FALSE(a.contains({10.01f, 5}));
}

// Setting the anchor of a Layer changes the point it scales about without moving the layer. The
// top edge therefore stays at 1024, while the bottom rises to 1024 - 819.2 = 204.8.
TEST_F(SceneGraph, TopAnchoredLayerScaledVerticallyKeepsTopEdgeAndCentre) {
    Layer* screen = Layer::create();
    scene->add_child(screen);
    screen->set_anchor({0.5f, 1.0f});
    screen->set_scale(1.0f, 0.8f);
    const Vec2 top_centre = screen->to_world_space({384, 1024});
    EXPECT_NEAR(top_centre.x, 384, 1e-3);
    EXPECT_NEAR(top_centre.y, 1024, 1e-3);
    const Vec2 bottom = screen->to_world_space({0, 0});
    EXPECT_NEAR(bottom.y, 1024 - 0.8f * 1024, 1e-3);
    EXPECT_NEAR(bottom.x, 0, 1e-3);
}

TEST_F(SceneGraph, PointsConvertThroughAllAncestors) {
    Node* strip = Node::create();
    strip->set_anchor({0, 0});
    strip->set_position(-768, 0);
    Node* inner = Node::create();
    inner->set_anchor({0, 0});
    inner->set_position(10, 20);
    inner->set_scale(2);
    scene->add_child(strip);
    strip->add_child(inner);
    // Each ancestor is undone from the outside in: x is 100 + 768 = 868 in strip, then (868 - 10)
    // / 2 = 429 in inner; y is (100 - 20) / 2 = 40.
    const Vec2 local = inner->to_node_space({100, 100});
    EXPECT_NEAR(local.x, (100 + 768 - 10) / 2.0f, 1e-3);
    EXPECT_NEAR(local.y, 40, 1e-3);
    const Vec2 back = inner->to_world_space(local);
    EXPECT_NEAR(back.x, 100, 1e-3);
    EXPECT_NEAR(back.y, 100, 1e-3);
}

TEST_F(SceneGraph, DrawingOrderIsZThenOrderOfAddition) {
    Node* parent = Node::create();
    scene->add_child(parent);
    Node* a = Node::create();
    Node* b = Node::create();
    Node* c = Node::create();
    Node* d = Node::create();
    parent->add_child(a, 5);
    parent->add_child(b, 0);
    parent->add_child(c, 5);
    parent->add_child(d, -1);
    const auto& s = parent->sorted_children();
    ASSERT_EQ(s.size(), 4u);
    EXPECT_EQ(s[0], d);
    EXPECT_EQ(s[1], b);
    // Both have z 5, so the tie is settled by a having been added before c.
    EXPECT_EQ(s[2], a);
    EXPECT_EQ(s[3], c);
}

TEST_F(SceneGraph, RemovingWithCleanupStopsActionsAndTimers) {
    Node* n = Node::create();
    scene->add_child(n);
    n->run_action(act::move_by(1.0, {100, 0}));
    int fired = 0;
    n->schedule_once("t", [&](float) { ++fired; }, 0.1f);
    // Removal drops the parent's hold on the node; this reference keeps it alive for the checks
    // below and is given back at the end.
    n->retain();
    n->remove_from_parent(true);
    // Half a second: enough for the 0.1 s timer to fire and for the move to reach x = 50, had
    // either survived.
    frames(30);
    EXPECT_EQ(fired, 0);
    EXPECT_EQ(n->running_action_count(), 0);
    EXPECT_FALSE(n->is_scheduled("t"));
    EXPECT_FLOAT_EQ(n->position().x, 0);
    n->release();
}

TEST_F(SceneGraph, ActionsAndTimersWaitUntilTheNodeIsOnStage) {
    Node* n = Node::create();
    // No parent holds the node while it is off stage, so the test must.
    n->retain();
    n->run_action(act::move_to(0.5, {50, 0}));
    int fired = 0;
    n->schedule_once("t", [&](float) { ++fired; }, 0);
    frames(60);
    EXPECT_FLOAT_EQ(n->position().x, 0);
    EXPECT_EQ(fired, 0);
    scene->add_child(n);
    // The move needs 30 frames for its 0.5 s, counted from joining the stage; one more is allowed
    // for.
    frames(31);
    EXPECT_FLOAT_EQ(n->position().x, 50);
    EXPECT_EQ(fired, 1);
    n->release();
}

namespace {
// Records the order in which nodes draw.
class OrderCanvas : public Canvas {
public:
    void draw_texture(const Texture&, const Affine&, Size, Color4B, Blend, bool) override {}
    // The red channel serves as the layer's number, so the list reads as the drawing order.
    void fill_rect(const Affine&, Size, Color4B c) override { drawn.push_back(c.r); }
    void draw_triangles(const Texture*, std::span<const ColoredVertex>, Blend) override {}
    std::vector<int> drawn;
};
}  // namespace

TEST_F(SceneGraph, HiddenChildrenAreSkippedAndComeBackInTheirPlace) {
    OrderCanvas canvas;
    std::vector<ColorLayer*> layers;
    for (int i = 0; i < 4; ++i) {
        layers.push_back(ColorLayer::create({static_cast<uint8_t>(i + 1), 0, 0, 255}, 10, 10));
        scene->add_child(layers.back(), i == 3 ? -1 : 0);
    }
    auto draw = [&] {
        canvas.drawn.clear();
        scene->visit(canvas, Affine::identity());
        return canvas.drawn;
    };
    EXPECT_EQ(draw(), (std::vector<int>{4, 1, 2, 3}));
    layers[1]->set_visible(false);
    EXPECT_EQ(draw(), (std::vector<int>{4, 1, 3}));
    // Children added or reordered while others are hidden, whoever sorts first.
    ColorLayer* late = ColorLayer::create({9, 0, 0, 255}, 10, 10);
    scene->add_child(late, 0);
    (void)scene->sorted_children();
    // The list was sorted above while layer 2 was hidden. That must neither drop the hidden layer
    // for good nor lose its place.
    EXPECT_EQ(draw(), (std::vector<int>{4, 1, 3, 9}));
    layers[0]->set_z_order(5);
    layers[1]->set_visible(true);
    // Layer 1 now has z 5 and goes last; layer 2 returns between 4 and 3, where it was before
    // hiding.
    EXPECT_EQ(draw(), (std::vector<int>{4, 2, 3, 9, 1}));
}
