#pragma once
// Decoded images and the cache that loads them by file name from the asset folder.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/silhouette.h"

struct SDL_Surface;

namespace engine {

// Pixels in RGBA order, rows from the top, width * height * 4 bytes. Sizes are in design units
// (one pixel = one unit at scale 1).
class Texture {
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
    const std::string& name() const { return name_; }
    bool is_placeholder() const { return placeholder_; }
    // The picture's shape (where it shows, where it is solid), worked out from its pixels on first
    // asking (a GPU canvas asks while it uploads them); null until then.
    const Silhouette* silhouette() const { return has_silhouette_ ? &silhouette_ : nullptr; }
    const Silhouette& find_silhouette() const;

    // Back-end data (a GPU texture, an SDL surface) cached by the canvas that draws it.
    void* backend = nullptr;
    void (*backend_free)(void*) = nullptr;
    uint64_t backend_owner = 0;  // which canvas made `backend`

private:
    int width_, height_;
    mutable std::shared_ptr<std::vector<uint8_t>> rgba_;  // never null
    std::string source_;
    std::string name_;
    bool placeholder_;
    mutable Silhouette silhouette_;
    mutable bool has_silhouette_ = false;
};

using TexturePtr = std::shared_ptr<Texture>;

// A buffer of `bytes` for a picture about to be written over in full (a capture read back from
// the canvas): a picture-sized buffer that a texture gone before left behind, when there is one,
// so that the frame neither waits for fresh pages from the system nor clears bytes it overwrites.
// Its contents are whatever was there.
std::vector<uint8_t> take_picture_buffer(size_t bytes);
// Makes sure a buffer of `bytes` waits for take_picture_buffer, its pages already the process's:
// the first capture of a run then costs its frame no more than the next.
void stock_picture_buffer(size_t bytes);
// Hands back a picture's pixels that nobody else holds any more, for take_picture_buffer.
void give_back_picture_buffer(std::shared_ptr<const std::vector<uint8_t>> pixels);

// One decode per file name. A missing, empty or broken file, or one that is no file at all (a
// directory, a pipe), is logged once (naming the file and what is wrong) and replaced by a visible
// placeholder of kPlaceholderSize, so screens still draw and hit tests work.
class TextureCache {
public:
    static constexpr int kPlaceholderSize = 64;

    static TextureCache& get();

    void set_asset_dir(std::string dir);
    const std::string& asset_dir() const { return asset_dir_; }

    // Never null.
    TexturePtr load(const std::string& file);
    // Decode these files ahead of use, on worker threads; load() waits for a file that is in flight.
    void preload(const std::vector<std::string>& files);
    // Decodes every picture of the asset folder on worker threads (while the loading screen plays),
    // so that no later screen decodes on the frame loop.
    void preload_folder();
    // Decodes, on worker threads of low priority, every picture of the asset folder that is not
    // in the cache yet; each is kept until a screen has used it (the window front-end starts this
    // once its first frame is on screen).
    void decode_ahead_folder();
    // Where the engine has no worker threads (engine/worker_threads.h), preloaded files wait in a
    // queue: this decodes the next one on the calling thread. False when none is waiting.
    bool decode_queued();
    // Drops every texture that nothing but the cache refers to.
    void release_unused();

    // The keeping policy, driven by the director. A scene began to be built: the pictures loaded
    // from now until it takes the stage are its own.
    void scene_begins();
    // `screen` took the stage, its predecessor has gone. The cache learns which pictures each
    // screen uses and which screens follow which; it lets go of every picture that nothing holds,
    // except those of this screen, of the one it came from (the way back) and of the screens seen
    // to follow it, and those decoded ahead and not used yet. With decoding ahead started, the
    // pictures of the screens that may follow and are not in the cache are decoded again on the
    // workers.
    void screen_changed(const std::string& screen);
    // For a frame loop, between frames: frees pictures let go at a scene change for up to
    // `seconds` (one at least, when there are any); true while some are left. Once a loop calls
    // it, scene changes leave the freeing to it, and the new screen's first frame does none.
    bool let_go_some(double seconds);
    // Drops everything (tests).
    void clear();

    // Every file name that load() was asked for, in order of first request (asset-pack checks).
    const std::vector<std::string>& requested() const { return requested_; }
    // The pictures in the cache that no canvas has taken a copy of yet (Texture::backend unset),
    // placeholders left out: what a canvas can upload ahead of their first draw.
    std::vector<TexturePtr> not_uploaded() const;
    // Counts the pictures that entered the cache: while it stands still, not_uploaded() has
    // nothing new to say to a canvas that took everything.
    uint64_t arrivals() const;
    // What load() cost its callers so far: pictures it decoded itself (nothing had decoded them
    // ahead) and pictures it waited for while a worker decoded them.
    struct LoadCosts {
        uint64_t decoded_on_call = 0;
        uint64_t waited_for_worker = 0;
    };
    LoadCosts load_costs() const;
    // Sum of width*height*4 of the textures alive now (those let go and not freed yet included).
    size_t decoded_bytes() const;

    // All the decoded pictures in the cache together stay within a budget of bytes (width *
    // height * 4 each, decodes under way included). A picture that would pass it is not decoded:
    // it shows as the placeholder, and the log says so once. The stock pack decodes to about
    // 137 MB; a quarter of a gigabyte holds it with room for art drawn larger and keeps a small
    // phone's memory for the rest of the game.
    static constexpr size_t kDefaultDecodedBudget = size_t(256) << 20;
    void set_decoded_budget(size_t bytes);

private:
    TextureCache() = default;
    // Queues files for the workers; `requested` counts them as asked for (preload).
    void start_decoding(const std::vector<std::string>& files, bool requested);
    struct Impl;
    std::string asset_dir_ = "assets";
    std::vector<std::string> requested_;
    std::shared_ptr<Impl> impl_;
    friend struct TextureCacheAccess;
};

// Writes RGBA pixels as a PNG with alpha, through a temporary file renamed over `path`.
bool save_png(const std::string& path, int width, int height, const uint8_t* rgba);

}  // namespace engine
