/*
 * Sets up window-sized nodes and routes input to them. A layer registers listeners with the
 * director's dispatcher, and their lambdas call its virtual handlers, touches being mapped into
 * the layer's space first. Colour layers fill their own box, while a scene's init also tells the
 * texture cache that a new scene begins.
 */
#include "engine/layer.h"

#include "engine/canvas.h"
#include "engine/director.h"
#include "engine/texture.h"

namespace engine {

bool Layer::init() {
    set_ignore_anchor_for_position(true);
    set_anchor({0.5f, 0.5f});
    set_content_size(Director::get().win_size());
    return true;
}

std::shared_ptr<TouchListener> Layer::add_touch_listener() {
    auto l = std::make_shared<TouchListener>();
    l->swallow = false;
    // The touch in the layer's own space, where its children's boxes are.
    auto local = [this](const Touch& t) {
        Touch in = t;
        // Worked out for each touch event, so a layer moved or scaled since the listener was added
        // still maps correctly.
        const Affine to_layer = world_to_node();
        in.location = to_layer.apply(t.location);
        in.start_location = to_layer.apply(t.start_location);
        in.previous_location = to_layer.apply(t.previous_location);
        return in;
    };
    l->on_began = [this, local](Touch& t) {
        // Handlers get a mapped copy, so what they change in it does not reach the dispatcher's
        // touch.
        Touch in = local(t);
        return on_touch_began(in);
    };
    l->on_moved = [this, local](Touch& t) {
        Touch in = local(t);
        on_touch_moved(in);
    };
    l->on_ended = [this, local](Touch& t) {
        Touch in = local(t);
        on_touch_ended(in);
    };
    l->on_cancelled = l->on_ended;
    l->on_lost = [this, local](Touch& t) {
        Touch in = local(t);
        on_touch_lost(in);
    };
    return Director::get().dispatcher().add_touch_listener(this, l);
}

void Layer::set_keypad_enabled(bool on) {
    EventDispatcher& d = Director::get().dispatcher();
    // Testing key_listener_ as well makes repeated calls do nothing: enabling twice still leaves
    // one listener.
    if (on && !key_listener_) {
        auto l = std::make_shared<KeyListener>();
        l->on_released = [this](Key k) { on_key_released(k); };
        key_listener_ = d.add_key_listener(this, l);
    } else if (!on && key_listener_) {
        d.remove_listener(key_listener_);
        key_listener_.reset();
    }
}

void Layer::cleanup() {
    // With the pointer gone keypad_enabled is false, and enabling again registers a new listener.
    key_listener_.reset();
    Node::cleanup();
}

bool ColorLayer::init(Color4B c, float width, float height) {
    if (!Layer::init()) return false;
    // Must follow Layer::init, which sets the window's size.
    set_content_size({width, height});
    // Also sets the node's opacity from c.a, keeping it equal to color_.a.
    set_color(c);
    return true;
}

void ColorLayer::draw(Canvas& canvas, const Affine& world) {
    if (color_.a == 0) return;
    canvas.fill_rect(world, content_size(), color_);
}

bool ColorLayer::drawn_area(const Affine& world, Rect& out) const {
    if (color_.a == 0) return false;
    out = world.apply(Rect{{0, 0}, content_size()});
    return true;
}

bool Scene::init() {
    set_ignore_anchor_for_position(true);
    set_anchor({0.5f, 0.5f});
    set_content_size(Director::get().win_size());
    TextureCache::get().scene_begins();  // what loads until it takes the stage is its own
    return true;
}

}  // namespace engine
