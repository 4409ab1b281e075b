/*
 * Shows one texture stretched over the node's content box. File names are resolved by the texture
 * cache and ready textures come in directly; both paths end in set_texture, which fits the box to
 * the picture.
 */
#include "engine/image_node.h"

namespace engine {

bool ImageNode::init(const std::string& file) {
    set_image(file);
    return true;
}

bool ImageNode::init(TexturePtr tex) {
    if (!tex) return false;
    set_texture(std::move(tex));
    return true;
}

void ImageNode::set_image(const std::string& file) {
    file_ = file;
    set_texture(TextureCache::get().load(file));
}

void ImageNode::set_texture(TexturePtr tex) {
    texture_ = std::move(tex);
    // A null texture keeps the previous size, and the node then draws nothing.
    if (texture_) set_content_size({static_cast<float>(texture_->width()), static_cast<float>(texture_->height())});
}

void ImageNode::draw(Canvas& canvas, const Affine& world) {
    if (!texture_ || opacity() == 0) return;
    canvas.draw_texture(*texture_, world, content_size(), Color4B{255, 255, 255, opacity()}, blend_, flip_y_);
}

bool ImageNode::drawn_area(const Affine& world, Rect& out) const {
    if (!texture_ || opacity() == 0) return false;
    out = world.apply(Rect{{0, 0}, content_size()});
    return true;
}

}  // namespace engine
