#pragma once
// Layers (a screen's root, a panel), colour layers and scenes. They are placed by their
// bottom-left corner and cover the design area unless given another size.
#include <memory>

#include "engine/event_dispatcher.h"
#include "engine/node.h"

namespace engine {

class Layer : public Node {
public:
    static Layer* create() { return make<Layer>(); }
    bool init() override;

    // A one-by-one touch listener bound to this layer, scene-graph priority, not swallowing,
    // calling the three touch operations below (a cancelled touch ends) with the touch in the
    // layer's own space: once the layer is scaled or moved, a finger still meets a child where the
    // player sees it.
    std::shared_ptr<TouchListener> add_touch_listener();
    // Key handling: while enabled, released keys reach on_key_released.
    void set_keypad_enabled(bool on);
    bool keypad_enabled() const { return key_listener_ != nullptr; }

    virtual bool on_touch_began(Touch&) { return false; }
    virtual void on_touch_moved(Touch&) {}
    virtual void on_touch_ended(Touch&) {}
    // A touch whose end came while input was off, told when input is back; by default nothing.
    virtual void on_touch_lost(Touch&) {}
    virtual void on_key_released(Key) {}

    void cleanup() override;
    const char* type_name() const override { return "Layer"; }

private:
    std::shared_ptr<KeyListener> key_listener_;
};

class ColorLayer : public Layer {
public:
    static ColorLayer* create(Color4B c, float width, float height) { return make<ColorLayer>(c, width, height); }
    using Layer::init;
    bool init(Color4B c, float width, float height);
    Color4B color() const { return color_; }
    void set_color(Color4B c) { color_ = c; set_opacity(c.a); }
    void set_opacity(uint8_t o) override { Node::set_opacity(o); color_.a = o; }
    void draw(Canvas& canvas, const Affine& world) override;
    bool drawn_area(const Affine& world, Rect& out) const override;
    const char* type_name() const override { return "ColorLayer"; }

private:
    Color4B color_{0, 0, 0, 0};
};

class Scene : public Node {
public:
    static Scene* create() { return make<Scene>(); }
    bool init() override;
    const char* type_name() const override { return "Scene"; }
};

}  // namespace engine
