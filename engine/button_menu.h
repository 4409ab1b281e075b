#pragma once
// Image buttons in button menus. A menu claims (swallows) a touch that begins on an enabled,
// visible button of an enabled, visible menu whose ancestors are all visible; the button shows
// its pressed image while the finger is on it and fires when released over it. A disabled menu
// lets such a touch through to what lies beneath, unless it is set to hold touches while disabled:
// then it claims the touch and does nothing with it.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/event_dispatcher.h"
#include "engine/image_node.h"
#include "engine/node.h"

namespace engine {

class ImageButton : public Node {
public:
    using Callback = std::function<void(Node* sender)>;
    static ImageButton* create(const std::string& normal, const std::string& pressed, Callback cb) {
        return make<ImageButton>(normal, pressed, std::move(cb));
    }
    using Node::init;
    bool init(const std::string& normal, const std::string& pressed, Callback cb);

    void set_normal_image(const std::string& file);
    void set_pressed_image(const std::string& file);
    const std::string& normal_image() const { return normal_file_; }
    bool is_enabled() const { return enabled_; }
    void set_enabled(bool e) { enabled_ = e; }
    bool is_pressed() const { return pressed_; }
    void set_pressed(bool p);
    void activate();
    void set_opacity(uint8_t o) override;
    const char* type_name() const override { return "ImageButton"; }

private:
    ImageNode* normal_ = nullptr;
    ImageNode* pressed_image_ = nullptr;
    std::string normal_file_;
    Callback callback_;
    bool enabled_ = true;
    bool pressed_ = false;
};

class ButtonMenu : public Node {
public:
    // A menu with one button (the game never puts two in one menu), placed at its position.
    static ButtonMenu* create(ImageButton* item = nullptr) { return make<ButtonMenu>(item); }
    using Node::init;
    bool init(ImageButton* item);
    void add_button(ImageButton* item, int z = 0);

    bool is_enabled() const { return enabled_; }
    void set_enabled(bool e) { enabled_ = e; }
    void set_holds_touches_while_disabled(bool h) { holds_while_disabled_ = h; }

    void on_enter() override;
    void cleanup() override;
    const char* type_name() const override { return "ButtonMenu"; }

private:
    ImageButton* button_at(Vec2 world) const;
    bool can_take_touches() const;
    bool holds(const Touch& t) const;
    bool let_go(const Touch& t);  // true when t was held (and is no more)

    bool enabled_ = true;
    bool holds_while_disabled_ = false;
    std::vector<int> held_;  // the touches claimed while disabled, until they end
    ImageButton* selected_ = nullptr;
    std::shared_ptr<TouchListener> listener_;
};

}  // namespace engine
