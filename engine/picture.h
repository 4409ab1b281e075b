#pragma once
// The picture value: decoded pixels with their size and name, the file they came from (so that
// they can be read again once a renderer holds its own copy), and their shape on first asking.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/silhouette.h"

namespace engine {

// Pixels in RGBA order, rows from the top, width * height * 4 bytes. Sizes are in design units
// (one pixel = one unit at scale 1).
class Texture : public std::enable_shared_from_this<Texture> {
public:
    Texture(int width, int height, std::vector<uint8_t> rgba, std::string name, bool placeholder = false);
    ~Texture();
    Texture(const Texture&) = delete;
    Texture& operator=(const Texture&) = delete;

    int width() const { return width_; }
    int height() const { return height_; }
    // The decoded pixels. A picture read from a file may have let them go once a canvas holds
    // its own copy (release_pixels); asking for them then reads the file again.
    const std::vector<uint8_t>& pixels() const;
    // The same pixels, kept alive for as long as the caller holds them (a picture being written
    // to a file while the texture may go).
    std::shared_ptr<const std::vector<uint8_t>> shared_pixels() const;
    // The file the picture was read from, so that its pixels can be read again; empty for
    // pictures made in memory (captures, text, embedded particle images), which keep theirs.
    void set_source(std::string path) { source_ = std::move(path); }
    const std::string& source() const { return source_; }
    // Drops the decoded copy of a picture read from a file: one copy of its pixels is enough.
    void release_pixels();
    // The decoded pixels are in memory now (not let go, or read again since).
    bool holds_pixels() const { return !rgba_->empty(); }
    // A picture drawn on a GPU whose pixels are read back later, off the frame that drew it:
    // `read` gives them (width * height * 4 bytes; anything else reads as transparent), once,
    // when they are first asked for. Until then the picture shows through the canvas's copy.
    void read_pixels_later(std::function<std::vector<uint8_t>()> read) { read_later_ = std::move(read); }
    bool pixels_pending() const { return bool(read_later_); }
    const std::string& name() const { return name_; }
    bool is_placeholder() const { return placeholder_; }
    // The picture's shape (where it shows, where it is solid), worked out from its pixels on first
    // asking (a GPU canvas asks while it uploads them); null until then.
    const Silhouette* silhouette() const { return has_silhouette_ ? &silhouette_ : nullptr; }
    const Silhouette& find_silhouette() const;

private:
    int width_, height_;
    mutable std::shared_ptr<std::vector<uint8_t>> rgba_;  // never null
    mutable std::function<std::vector<uint8_t>()> read_later_;
    std::string source_;
    std::string name_;
    bool placeholder_;
    mutable Silhouette silhouette_;
    mutable bool has_silhouette_ = false;
};

using TexturePtr = std::shared_ptr<Texture>;

}  // namespace engine
