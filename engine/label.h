#pragma once
// A text label: TrueType text of a size and colour, centred on its position.
#include <string>

#include "engine/image_node.h"

namespace engine {

class Label : public ImageNode {
public:
    static Label* create(const std::string& text, const std::string& font_file, float size) {
        return make<Label>(text, font_file, size);
    }
    bool init(const std::string& text, const std::string& font_file, float size);
    const std::string& text() const { return text_; }
    void set_color(Color4B c);
    Color4B color() const { return color_; }
    float font_size() const { return size_; }
    const char* type_name() const override { return "Label"; }

private:
    void render();
    std::string text_, font_;
    float size_ = 12;
    Color4B color_{255, 255, 255, 255};
};

}  // namespace engine
