#pragma once
// An image node: a picture from the asset folder (or a render target), placed by its anchor.
#include <string>

#include "engine/canvas.h"
#include "engine/node.h"
#include "engine/texture.h"

namespace engine {

class ImageNode : public Node {
public:
    static ImageNode* create(const std::string& file) { return make<ImageNode>(file); }
    static ImageNode* create_with_texture(TexturePtr tex) { return make<ImageNode>(std::move(tex)); }
    using Node::init;
    bool init(const std::string& file);
    bool init(TexturePtr tex);

    // Changes the picture; the content size follows the new image.
    void set_image(const std::string& file);
    void set_texture(TexturePtr tex);
    const std::string& image_file() const { return file_; }
    const TexturePtr& texture() const { return texture_; }
    void set_flip_y(bool f) { flip_y_ = f; }
    bool flip_y() const { return flip_y_; }

    void draw(Canvas& canvas, const Affine& world) override;
    bool drawn_area(const Affine& world, Rect& out) const override;
    const char* type_name() const override { return "ImageNode"; }

private:
    std::string file_;
    TexturePtr texture_;
    bool flip_y_ = false;
    Blend blend_ = Blend::Alpha;
};

}  // namespace engine
