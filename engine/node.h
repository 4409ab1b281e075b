#pragma once
// The scene graph's node: a position, an anchor, a size, scale, rotation, opacity, visibility,
// a local z-order and children. Nodes run timed actions and scheduled calls while they are on stage.
#include <cstdint>
#include <functional>
#include <memory>
#include <new>
#include <string>
#include <typeinfo>
#include <vector>

#include "engine/geometry.h"
#include "engine/ref.h"

namespace engine {

class Action;
class Canvas;
using ActionPtr = std::unique_ptr<Action>;

// Identifies a scheduled call of a node; built from a name or from a member function.
using ScheduleKey = std::string;

// A member function's key: its class and its number among that class's member functions met so
// far (member pointers of one class compare exactly), such as "method N7ExampleE 2". Names given
// by hand never start with "method ".
template <class T>
ScheduleKey method_key(void (T::*m)(float)) {
    static std::vector<void (T::*)(float)> known;
    size_t i = 0;
    while (i < known.size() && known[i] != m) ++i;
    if (i == known.size()) known.push_back(m);
    return "method " + std::string(typeid(T).name()) + " " + std::to_string(i);
}

class Node : public Ref {
public:
    Node() = default;
    ~Node() override;

    // Zero-filled allocation, init(args...), automatic release; null when init fails.
    template <class T, class... Args>
    static T* make(Args&&... args) {
        T* n = new (std::nothrow) T();
        if (!n) return nullptr;
        if (!n->init(std::forward<Args>(args)...)) {
            n->release();
            return nullptr;
        }
        n->autorelease();
        return n;
    }
    static Node* create() { return make<Node>(); }
    virtual bool init() { return true; }

    // --- tree -------------------------------------------------------------------------------
    void add_child(Node* child, int z = 0, int tag = -1);
    // Removing with clean-up stops the child's actions, scheduled calls and listeners.
    void remove_child(Node* child, bool cleanup = true);
    void remove_from_parent(bool cleanup = true);
    void remove_all_children(bool cleanup = true);
    Node* parent() const { return parent_; }
    const std::vector<Node*>& children() const { return children_; }
    // Children sorted by z, then by order of addition.
    const std::vector<Node*>& sorted_children();

    // --- placement ---------------------------------------------------------------------------
    Vec2 position() const { return position_; }
    void set_position(Vec2 p) { position_ = p; }
    void set_position(float x, float y) { position_ = {x, y}; }
    Vec2 anchor() const { return anchor_; }
    void set_anchor(Vec2 a) { anchor_ = a; }
    Size content_size() const { return content_size_; }
    void set_content_size(Size s) { content_size_ = s; }
    float scale_x() const { return scale_x_; }
    float scale_y() const { return scale_y_; }
    // The uniform scale; with different axis scales, the horizontal one.
    float scale() const { return scale_x_; }
    void set_scale(float s) { scale_x_ = scale_y_ = s; }
    void set_scale(float sx, float sy) { scale_x_ = sx; scale_y_ = sy; }
    float rotation() const { return rotation_; }  // degrees, clockwise
    void set_rotation(float deg) { rotation_ = deg; }
    uint8_t opacity() const { return opacity_; }
    virtual void set_opacity(uint8_t o) { opacity_ = o; }
    bool visible() const { return visible_; }
    void set_visible(bool v) {
        if (visible_ == v) return;
        visible_ = v;
        if (parent_) parent_->drawn_dirty_ = true;
    }
    int z_order() const { return z_; }
    void set_z_order(int z);
    int tag() const { return tag_; }
    void set_tag(int t) { tag_ = t; }
    // Layers and scenes are placed by their bottom-left corner; scale and rotation still pivot on
    // the anchor.
    void set_ignore_anchor_for_position(bool v) { ignore_anchor_ = v; }

    // --- space -------------------------------------------------------------------------------
    Affine node_to_parent() const;
    Affine node_to_world() const;
    Affine world_to_node() const { return node_to_world().inverse(); }
    Vec2 to_node_space(Vec2 world) const { return world_to_node().apply(world); }
    Vec2 to_world_space(Vec2 local) const { return node_to_world().apply(local); }
    // The axis-aligned box of the transformed content rectangle, in the parent's space.
    Rect bounding_box() const;
    // This node and every ancestor visible.
    bool visible_in_tree() const;

    // --- actions -----------------------------------------------------------------------------
    Action* run_action(ActionPtr action);
    void stop_all_actions();
    int running_action_count() const;

    // --- scheduled calls ---------------------------------------------------------------------
    // One call after `delay` seconds (0: the next frame). Scheduling a key that is already pending
    // leaves the pending call unchanged.
    void schedule_once(const ScheduleKey& key, std::function<void(float)> fn, float delay);
    // A call on every frame, with the frame's step.
    void schedule_every_frame(const ScheduleKey& key, std::function<void(float)> fn);
    // Once, at the end of the current step (or of the next one, between steps): after the step's
    // timers and actions, so that it sees what the frame will show.
    void schedule_at_end_of_step(const ScheduleKey& key, std::function<void(float)> fn);
    template <class T>
    void schedule_at_end_of_step(void (T::*m)(float)) {
        T* self = static_cast<T*>(this);
        schedule_at_end_of_step(method_key(m), [self, m](float dt) { (self->*m)(dt); });
    }
    void unschedule(const ScheduleKey& key);
    bool is_scheduled(const ScheduleKey& key) const;
    void unschedule_all();

    template <class T>
    void schedule_once(void (T::*m)(float), float delay) {
        T* self = static_cast<T*>(this);
        schedule_once(method_key(m), [self, m](float dt) { (self->*m)(dt); }, delay);
    }
    template <class T>
    void schedule_every_frame(void (T::*m)(float)) {
        T* self = static_cast<T*>(this);
        schedule_every_frame(method_key(m), [self, m](float dt) { (self->*m)(dt); });
    }
    template <class T>
    void unschedule(void (T::*m)(float)) { unschedule(method_key(m)); }
    template <class T>
    bool is_scheduled(void (T::*m)(float)) const { return is_scheduled(method_key(m)); }

    // --- stage -------------------------------------------------------------------------------
    bool is_running() const { return running_; }
    virtual void on_enter();
    virtual void on_exit();
    // Stops actions, scheduled calls and input listeners of this node and its subtree.
    virtual void cleanup();

    // --- drawing -----------------------------------------------------------------------------
    void visit(Canvas& canvas, const Affine& parent_world);
    virtual void draw(Canvas&, const Affine& /*world*/) {}
    // Where this node's own drawing (not its children's) may touch the output at `world`, as a
    // box in design units; false when it draws nothing (a plain node). A node that draws says
    // where, with a box over everything when it cannot tell.
    virtual bool drawn_area(const Affine& /*world*/, Rect& /*out*/) const { return false; }

    // Identity for logs and tests.
    virtual const char* type_name() const { return "Node"; }

private:
    friend class StandIn;  // walks the children in drawing order
    void detach_child(Node* child, bool cleanup);

    Node* parent_ = nullptr;
    std::vector<Node*> children_;
    std::vector<Node*> sorted_;
    bool sorted_dirty_ = false;
    // The visible children in drawing order: what a frame walks. Invisible children (spent effects
    // that stay on their screen, parked pieces) cost a frame nothing.
    const std::vector<Node*>& drawn_children();
    std::vector<Node*> drawn_;
    bool drawn_dirty_ = true;
    uint64_t arrival_ = 0;

    Vec2 position_{0, 0};
    Vec2 anchor_{0.5f, 0.5f};
    Size content_size_{0, 0};
    float scale_x_ = 1, scale_y_ = 1;
    float rotation_ = 0;
    uint8_t opacity_ = 255;
    bool visible_ = true;
    bool ignore_anchor_ = false;
    bool running_ = false;
    int z_ = 0;
    int tag_ = -1;
};

}  // namespace engine
