/*
 * Keeps the scene tree and drives what its nodes do on stage. A parent holds one reference to each
 * child, taken in add_child and given back in detach_child or the destructor. Entering and leaving
 * the stage walks the subtree and resumes or pauses the actions and scheduled calls that the
 * Director's managers hold for each node. Drawing goes through two cached lists, the children in
 * z-order and the visible ones among them, rebuilt on demand when dirty flags or sizes say so.
 */
#include "engine/node.h"

#include <algorithm>

#include "engine/action.h"
#include "engine/canvas.h"
#include "engine/director.h"

namespace engine {

namespace {
uint64_t next_arrival() {
    static uint64_t n = 0;
    return ++n;
}
}  // namespace

Node::~Node() {
    Director& d = Director::get();
    // The managers know this node by its address, so their entries have to go before the memory
    // does.
    d.actions().remove_all(this);
    d.scheduler().unschedule_all(this);
    d.end_of_step().unschedule_all(this);
    d.dispatcher().remove_listeners_of(this);
    for (Node* c : children_) {
        // A child that someone else still retains lives on, and must not point back at a freed
        // parent.
        c->parent_ = nullptr;
        c->release();
    }
}

void Node::add_child(Node* child, int z, int tag) {
    // A child that already has a parent is left where it is, not moved.
    if (!child || child->parent_ || child == this) return;
    child->retain();
    child->parent_ = this;
    child->z_ = z;
    if (tag != -1) child->tag_ = tag;
    child->arrival_ = next_arrival();
    children_.push_back(child);
    sorted_dirty_ = true;
    // Comes last, so that on_enter sees the child fully linked, with its z and tag set.
    if (running_) child->on_enter();
}

void Node::detach_child(Node* child, bool cleanup) {
    // Exit and clean-up run while the child is still linked; the release comes last because it may
    // destroy the child.
    if (child->running_) child->on_exit();
    if (cleanup) child->cleanup();
    child->parent_ = nullptr;
    children_.erase(std::find(children_.begin(), children_.end(), child));
    sorted_dirty_ = true;
    child->release();
}

void Node::remove_child(Node* child, bool cleanup) {
    if (!child || child->parent_ != this) return;
    detach_child(child, cleanup);
}

void Node::remove_from_parent(bool cleanup) {
    if (parent_) parent_->remove_child(this, cleanup);
}

void Node::remove_all_children(bool cleanup) {
    while (!children_.empty()) detach_child(children_.back(), cleanup);
}

const std::vector<Node*>& Node::sorted_children() {
    if (sorted_dirty_ || sorted_.size() != children_.size()) {
        sorted_ = children_;
        // std::sort is not stable, but arrival_ numbers are unique, so equal z still gives a fixed
        // order: the one added first comes first.
        std::sort(sorted_.begin(), sorted_.end(), [](const Node* a, const Node* b) {
            return a->z_ != b->z_ ? a->z_ < b->z_ : a->arrival_ < b->arrival_;
        });
        sorted_dirty_ = false;
        drawn_dirty_ = true;
    }
    return sorted_;
}

const std::vector<Node*>& Node::drawn_children() {
    if (drawn_dirty_ || sorted_dirty_ || sorted_.size() != children_.size()) {
        const auto& all = sorted_children();
        drawn_.clear();
        for (Node* c : all)
            if (c->visible_) drawn_.push_back(c);
        drawn_dirty_ = false;
    }
    return drawn_;
}

void Node::set_z_order(int z) {
    if (z_ == z) return;
    z_ = z;
    if (parent_) parent_->sorted_dirty_ = true;
}

// Read the product from right to left: a point is shifted by minus the anchor point, then scaled,
// rotated and placed. Unscaled and unrotated, with size 100x50, anchor 0.5,0.5 and position 10,20,
// the corner 0,0 lands at -40,-5; with ignore_anchor_ the origin becomes 60,45 and the corner
// lands at 10,20.
Affine Node::node_to_parent() const {
    const Vec2 ap{anchor_.x * content_size_.width, anchor_.y * content_size_.height};
    // Placed by the anchor (images) or by the bottom-left corner (layers); scale and rotation
    // always pivot on the anchor.
    const Vec2 origin = ignore_anchor_ ? position_ + ap : position_;
    Affine m = Affine::translation(origin.x, origin.y);
    if (rotation_ != 0) m = m * Affine::rotation_cw(rotation_);
    if (scale_x_ != 1 || scale_y_ != 1) m = m * Affine::scaling(scale_x_, scale_y_);
    if (ap.x != 0 || ap.y != 0) m = m * Affine::translation(-ap.x, -ap.y);
    return m;
}

Affine Node::node_to_world() const {
    Affine m = node_to_parent();
    for (const Node* p = parent_; p; p = p->parent_) m = p->node_to_parent() * m;
    return m;
}

Rect Node::bounding_box() const {
    return node_to_parent().apply(Rect{{0, 0}, content_size_});
}

bool Node::visible_in_tree() const {
    for (const Node* n = this; n; n = n->parent_)
        if (!n->visible_) return false;
    return true;
}

Action* Node::run_action(ActionPtr action) {
    return Director::get().actions().add(this, std::move(action), !running_);
}

void Node::stop_all_actions() { Director::get().actions().remove_all(this); }
int Node::running_action_count() const { return Director::get().actions().count(const_cast<Node*>(this)); }

void Node::schedule_once(const ScheduleKey& key, std::function<void(float)> fn, float delay) {
    Scheduler& s = Director::get().scheduler();
    s.schedule_once(this, key, std::move(fn), delay);
    // Off stage the new call waits; on_enter resumes it.
    if (!running_) s.pause(this);
}

void Node::schedule_every_frame(const ScheduleKey& key, std::function<void(float)> fn) {
    Scheduler& s = Director::get().scheduler();
    s.schedule_every_frame(this, key, std::move(fn));
    if (!running_) s.pause(this);
}

void Node::schedule_at_end_of_step(const ScheduleKey& key, std::function<void(float)> fn) {
    Scheduler& s = Director::get().end_of_step();
    s.schedule_once(this, key, std::move(fn), 0);
    if (!running_) s.pause(this);
}

void Node::unschedule(const ScheduleKey& key) {
    Director::get().scheduler().unschedule(this, key);
    Director::get().end_of_step().unschedule(this, key);
}
bool Node::is_scheduled(const ScheduleKey& key) const {
    return Director::get().scheduler().is_scheduled(const_cast<Node*>(this), key) ||
           Director::get().end_of_step().is_scheduled(const_cast<Node*>(this), key);
}
void Node::unschedule_all() {
    Director::get().scheduler().unschedule_all(this);
    Director::get().end_of_step().unschedule_all(this);
}

void Node::on_enter() {
    running_ = true;
    Director::get().actions().resume(this);
    Director::get().scheduler().resume(this);
    Director::get().end_of_step().resume(this);
    // Children added during on_enter are entered by add_child itself.
    const std::vector<Node*> kids = children_;
    for (Node* c : kids)
        if (!c->running_) c->on_enter();
}

void Node::on_exit() {
    // A copy, because an on_exit override may change children_ during the walk. Children leave
    // before their parent is marked as stopped, the reverse of on_enter.
    const std::vector<Node*> kids = children_;
    for (Node* c : kids)
        if (c->running_) c->on_exit();
    running_ = false;
    Director::get().actions().pause(this);
    Director::get().scheduler().pause(this);
    Director::get().end_of_step().pause(this);
}

void Node::cleanup() {
    Director& d = Director::get();
    d.actions().remove_all(this);
    d.scheduler().unschedule_all(this);
    d.end_of_step().unschedule_all(this);
    d.dispatcher().remove_listeners_of(this);
    for (Node* c : children_) c->cleanup();
}

void Node::visit(Canvas& canvas, const Affine& parent_world) {
    if (!visible_) return;
    const Affine world = parent_world * node_to_parent();
    // The list is sorted by z, so one index splits it: with z of -2, 0 and 3, the first is drawn
    // behind this node and the other two in front.
    const auto& kids = drawn_children();
    size_t i = 0;
    for (; i < kids.size() && kids[i]->z_ < 0; ++i) kids[i]->visit(canvas, world);
    draw(canvas, world);
    for (; i < kids.size(); ++i) kids[i]->visit(canvas, world);
}

}  // namespace engine
