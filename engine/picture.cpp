#include "engine/picture.h"

#include "engine/file_reading.h"
#include "engine/image_file.h"
#include "engine/picture_buffers.h"

namespace engine {

Texture::Texture(int width, int height, std::vector<uint8_t> rgba, std::string name, bool placeholder)
    : width_(width),
      height_(height),
      rgba_(std::make_shared<std::vector<uint8_t>>(std::move(rgba))),
      name_(std::move(name)),
      placeholder_(placeholder) {}

const Silhouette& Texture::find_silhouette() const {
    if (!has_silhouette_) {
        const auto& px = pixels();
        // Pixels that cannot be had (a file gone since): all of it may show, none of it is solid.
        silhouette_ = px.size() >= size_t(width_) * size_t(height_) * 4 ? silhouette_of(px.data(), width_, height_)
                                                                        : unknown_silhouette();
        has_silhouette_ = true;
    }
    return silhouette_;
}

void Texture::release_pixels() {
    if (!source_.empty() && !placeholder_) rgba_ = std::make_shared<std::vector<uint8_t>>();
}

const std::vector<uint8_t>& Texture::pixels() const {
    if (read_later_) {
        const auto read = std::move(read_later_);
        read_later_ = nullptr;
        std::vector<uint8_t> px = read();
        if (px.size() != size_t(width_) * height_ * 4) px.assign(size_t(width_) * height_ * 4, 0);
        rgba_ = std::make_shared<std::vector<uint8_t>>(std::move(px));
    }
    if (rgba_->empty() && !source_.empty() && width_ > 0 && height_ > 0) {
        std::vector<uint8_t> bytes;
        TexturePtr again;
        if (read_whole_file(source_, bytes) == ReadResult::Ok) again = decode_image(bytes.data(), bytes.size(), name_);
        if (again && again->width() == width_ && again->height() == height_) rgba_ = again->rgba_;
        else rgba_->assign(size_t(width_) * height_ * 4, 0);  // the file changed under us: show nothing
    }
    return *rgba_;
}

std::shared_ptr<const std::vector<uint8_t>> Texture::shared_pixels() const {
    pixels();
    return rgba_;
}

Texture::~Texture() {
    // Only pictures made in memory (captures): the cache's own come and go with their screens.
    if (source_.empty() && !placeholder_) give_back_picture_buffer(std::move(rgba_));
}

}  // namespace engine
