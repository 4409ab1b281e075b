/*
 * Rasterizes text into a texture and shows it as an image node, rasterizing again on a colour
 * change.
 */
#include "engine/label.h"

#include "engine/text_raster.h"

namespace engine {

bool Label::init(const std::string& text, const std::string& font_file, float size) {
    text_ = text;
    font_ = font_file;
    size_ = size;
    render();
    return true;
}

void Label::set_color(Color4B c) {
    color_ = c;
    render();
}

// Rasterized opaque: color_.a is not used here.
void Label::render() { set_texture(render_text(text_, font_, size_, Color4B{color_.r, color_.g, color_.b, 255})); }

}  // namespace engine
