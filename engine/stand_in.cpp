#include "engine/stand_in.h"

#include <algorithm>
#include <cmath>

#include "engine/canvas.h"
#include "engine/director.h"
#include "engine/node.h"

namespace engine {

namespace {

bool same_placement(const Affine& a, const Affine& b) {
    auto near = [](float x, float y) { return std::abs(x - y) <= 1e-4f * std::max(1.f, std::abs(x)); };
    return near(a.a, b.a) && near(a.b, b.b) && near(a.c, b.c) && near(a.d, b.d) && near(a.tx, b.tx) && near(a.ty, b.ty);
}

// A box a pixel wider on every side: the rasterizer's reach past the exact edges.
Rect widened(const Rect& r) {
    constexpr float kReach = 2.f;  // design units, about two pixels of the largest window
    return Rect{{r.origin.x - kReach, r.origin.y - kReach}, {r.size.width + 2 * kReach, r.size.height + 2 * kReach}};
}

bool has_area(const Rect& r) { return r.size.width > 0 && r.size.height > 0; }

bool opaque_all_over(const Texture& t) {
    const std::vector<uint8_t>& px = t.pixels();
    if (px.empty()) return false;
    uint8_t all = 255;
    for (size_t i = 3; i < px.size(); i += 4) all &= px[i];
    return all == 255;
}

}  // namespace

void StandIn::offer(Node* root, TexturePtr picture, const Affine& pictured_at, const std::vector<Node*>& left_out) {
    drop();
    Director& d = Director::get();
    // Taken while the step's timers and actions still run, the look may move before the frame.
    // A picture with see-through parts would have to be blended over what lies beneath, which
    // not every canvas blends as drawing the look would: only an opaque one stands in.
    if (!root || !picture || d.before_end_of_step() || !opaque_all_over(*picture)) return;
    root->retain();
    for (Node* n : left_out)
        if (n) n->retain(), left_out_.push_back(n);
    root_ = root;
    picture_ = std::move(picture);
    pictured_at_ = pictured_at;
    frame_ = d.frame_count();
}

void StandIn::drop() {
    if (!root_) return;
    Node* root = root_;
    root_ = nullptr;
    picture_.reset();
    for (Node* n : left_out_) n->release();
    left_out_.clear();
    root->release();
}

bool StandIn::is_left_out(const Node* n) const { return std::find(left_out_.begin(), left_out_.end(), n) != left_out_.end(); }

bool StandIn::holds_left_out(const Node* n) const {
    for (const Node* k : left_out_)
        for (const Node* p = k->parent(); p; p = p->parent())
            if (p == n) return true;
    return false;
}

// Walks the look in drawing order: every part of the look drawn after a left-out node must keep
// off that node's area.
bool StandIn::fits(Node* root, const Affine& root_world) {
    std::vector<Rect> under;  // where left-out nodes drawn so far reach
    bool ok = true;
    auto walk = [&](auto&& self, Node* n, const Affine& world, bool left_out) -> void {
        const auto& kids = n->drawn_children();
        size_t i = 0;
        auto child = [&](Node* c) {
            if (ok) self(self, c, world * c->node_to_parent(), left_out || is_left_out(c));
        };
        for (; i < kids.size() && kids[i]->z_ < 0; ++i) child(kids[i]);
        Rect area;
        if (ok && n->drawn_area(world, area) && has_area(area)) {
            const Rect reach = widened(area);
            if (left_out) {
                under.push_back(reach);
            } else {
                for (const Rect& u : under)
                    if (u.intersects(reach)) ok = false;
            }
        }
        for (; i < kids.size(); ++i) child(kids[i]);
    };
    walk(walk, root, root_world, false);
    return ok;
}

void StandIn::draw_left_out(Node* n, Canvas& canvas, const Affine& world) {
    for (Node* c : n->drawn_children()) {
        if (is_left_out(c)) c->visit(canvas, world);
        else if (holds_left_out(c)) draw_left_out(c, canvas, world * c->node_to_parent());
    }
}

bool StandIn::leads_to_root(const Node* n) const {
    for (const Node* p = root_; p; p = p->parent())
        if (p == n) return true;
    return false;
}

void StandIn::draw_stage(Node* stage, Canvas& canvas) { visit(stage, canvas, Affine::identity()); }

// As Node::visit, down the way to the look; everything off that way is drawn as it is.
void StandIn::visit(Node* n, Canvas& canvas, const Affine& parent_world) {
    if (!root_ || !leads_to_root(n)) {
        n->visit(canvas, parent_world);
        return;
    }
    if (!n->visible_) return;
    const Affine world = parent_world * n->node_to_parent();
    if (n == root_) {
        if (!draw_instead(n, canvas, world)) n->visit(canvas, parent_world);
        return;
    }
    const auto& kids = n->drawn_children();
    size_t i = 0;
    for (; i < kids.size() && kids[i]->z_ < 0; ++i) visit(kids[i], canvas, world);
    n->draw(canvas, world);
    for (; i < kids.size(); ++i) visit(kids[i], canvas, world);
}

bool StandIn::draw_instead(Node* node, Canvas& canvas, const Affine& world) {
    Director& d = Director::get();
    if (!d.drawing_stage() || d.frame_count() != frame_ || !same_placement(world, pictured_at_) || !fits(node, world))
        return false;
    ++used_;
    // Opaque all over, the look hides whatever lies beneath it: its picture is simply copied.
    canvas.draw_texture(*picture_, Affine::identity(), d.win_size(), Color4B{255, 255, 255, 255}, Blend::None);
    draw_left_out(node, canvas, world);
    return true;
}

}  // namespace engine
