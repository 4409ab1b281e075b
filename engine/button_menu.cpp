/*
 * Shows image buttons and turns touches into button presses. A button owns a normal and a pressed
 * image and shows one at a time; a menu registers one swallowing touch listener on entering and
 * finds the button under the finger from its children. selected_ carries the pressed button from
 * touch start to end, while held_ lists the ids of touches claimed by a disabled menu, which do
 * nothing until they end or are cancelled.
 */
#include "engine/button_menu.h"

#include <algorithm>

#include "engine/director.h"

namespace engine {

bool ImageButton::init(const std::string& normal, const std::string& pressed, Callback cb) {
    callback_ = std::move(cb);
    normal_ = ImageNode::create(normal);
    // Without a pressed image the normal file is loaded into a second node, so set_pressed can
    // switch between two nodes in either case.
    pressed_image_ = ImageNode::create(pressed.empty() ? normal : pressed);
    if (!normal_ || !pressed_image_) return false;
    normal_file_ = normal;
    normal_->set_anchor({0, 0});
    pressed_image_->set_anchor({0, 0});
    pressed_image_->set_visible(false);
    add_child(normal_);
    add_child(pressed_image_);
    // The normal image's size is also the touch area that button_at tests; the pressed image's
    // size plays no part.
    set_content_size(normal_->content_size());
    return true;
}

void ImageButton::set_normal_image(const std::string& file) {
    normal_file_ = file;
    normal_->set_image(file);
    set_content_size(normal_->content_size());
}

void ImageButton::set_pressed_image(const std::string& file) { pressed_image_->set_image(file); }

void ImageButton::set_pressed(bool p) {
    pressed_ = p;
    normal_->set_visible(!p);
    pressed_image_->set_visible(p);
}

void ImageButton::activate() {
    if (enabled_ && callback_) {
        RefPtr<Node> keep(this);  // the call-back may remove the button
        // Runs a copy, so the function object stays alive even if callback_ goes or changes during
        // the call.
        auto cb = callback_;
        cb(this);
    }
}

void ImageButton::set_opacity(uint8_t o) {
    Node::set_opacity(o);
    normal_->set_opacity(o);
    // The hidden image is updated too, so a later press does not show an outdated opacity.
    pressed_image_->set_opacity(o);
}

bool ButtonMenu::init(ImageButton* item) {
    // The menu's own origin is its position; its button sits there unless moved.
    set_anchor({0, 0});
    set_content_size({0, 0});
    if (item) add_button(item);
    return true;
}

void ButtonMenu::add_button(ImageButton* item, int z) { add_child(item, z); }

bool ButtonMenu::can_take_touches() const { return enabled_ && visible_in_tree() && is_running(); }

ImageButton* ButtonMenu::button_at(Vec2 world) const {
    const auto& kids = children();
    // Goes from the last child to the first, so where buttons overlap the later one in the list
    // wins.
    for (auto it = kids.rbegin(); it != kids.rend(); ++it) {
        auto* b = dynamic_cast<ImageButton*>(*it);
        if (!b || !b->visible() || !b->is_enabled()) continue;
        const Affine to_world = b->node_to_world();
        // A zero determinant has no inverse: a scale of 0 by 1 gives 0 * 1 - 0 * 0 = 0.
        if (to_world.a * to_world.d - to_world.b * to_world.c == 0) continue;  // scaled to nothing
        const Vec2 local = to_world.inverse().apply(world);
        if (Rect{{0, 0}, b->content_size()}.contains(local)) return b;
    }
    return nullptr;
}

bool ButtonMenu::holds(const Touch& t) const { return std::find(held_.begin(), held_.end(), t.id) != held_.end(); }

bool ButtonMenu::let_go(const Touch& t) {
    auto it = std::find(held_.begin(), held_.end(), t.id);
    if (it == held_.end()) return false;
    held_.erase(it);
    return true;
}

void ButtonMenu::on_enter() {
    Node::on_enter();
    // Entering again without a cleanup keeps the existing listener and does not add a second.
    if (listener_) return;
    auto l = std::make_shared<TouchListener>();
    l->swallow = true;
    l->on_began = [this](Touch& t) {
        // Tested first because can_take_touches fails for a disabled menu. The button itself must
        // still be enabled for button_at to find it.
        if (!enabled_ && holds_while_disabled_ && visible_in_tree() && is_running() && button_at(t.location)) {
            held_.push_back(t.id);
            return true;
        }
        if (!can_take_touches()) return false;
        ImageButton* b = button_at(t.location);
        if (!b) return false;
        selected_ = b;
        b->set_pressed(true);
        return true;
    };
    l->on_moved = [this](Touch& t) {
        if (holds(t)) return;
        ImageButton* b = button_at(t.location);
        // Sliding off releases the button and sliding back presses it again; selected_ is null in
        // between.
        if (b != selected_) {
            if (selected_) selected_->set_pressed(false);
            selected_ = b;
            if (selected_) selected_->set_pressed(true);
        }
    };
    l->on_ended = [this](Touch& t) {
        if (let_go(t)) return;
        ImageButton* b = button_at(t.location);
        if (selected_) selected_->set_pressed(false);
        // The menu is checked again because it may have been disabled or hidden since the touch
        // began.
        ImageButton* fire = (b && b == selected_ && can_take_touches()) ? b : nullptr;
        // Cleared before activate, which comes last because its call-back may remove the button or
        // the menu.
        selected_ = nullptr;
        if (fire) fire->activate();
    };
    l->on_cancelled = [this](Touch& t) {
        if (let_go(t)) return;
        if (selected_) selected_->set_pressed(false);
        selected_ = nullptr;
    };
    listener_ = Director::get().dispatcher().add_touch_listener(this, l);
}

void ButtonMenu::cleanup() {
    // An empty listener_ also lets a later on_enter register a new one.
    listener_.reset();
    held_.clear();
    selected_ = nullptr;
    Node::cleanup();
}

}  // namespace engine
