#pragma once
// Decoded images and the cache that loads them by file name from the asset folder.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/keep_policy.h"
#include "engine/picture_buffers.h"
#include "engine/silhouette.h"

struct SDL_Surface;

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
    const std::string& name() const { return name_; }
    bool is_placeholder() const { return placeholder_; }
    // The picture's shape (where it shows, where it is solid), worked out from its pixels on first
    // asking (a GPU canvas asks while it uploads them); null until then.
    const Silhouette* silhouette() const { return has_silhouette_ ? &silhouette_ : nullptr; }
    const Silhouette& find_silhouette() const;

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
    // Starts decoding ahead, on worker threads of low priority, the pictures of the screens that
    // can follow the one on stage (the window front-end starts this once its first frame is on
    // screen); from then on every scene change decodes ahead for the screens that can follow the
    // new one. While one of them has not been on stage yet (a first run), the pictures of the
    // asset folder that no screen has used are decoded ahead in their stead, in name order.
    // Pictures decoded ahead that no screen has used yet are the first to go when a screen needs
    // room in the budget, and a picture refused for lack of room while decoding ahead is simply
    // not decoded (no line in the log): it is tried again when a screen asks for it.
    void decode_ahead_folder();
    // Where the engine has no worker threads (engine/worker_threads.h), preloaded files wait in a
    // queue: this decodes the next one on the calling thread. False when none is waiting.
    bool decode_queued();
    // Returns once every picture queued for decoding has been decoded (or refused): drivers that
    // must see the cache settle before they go on (tests, benchmarks).
    void wait_until_decoded();
    // Drops every texture that nothing but the cache refers to.
    void release_unused();

    // The keeping policy, driven by the director. A scene began to be built: the pictures loaded
    // from now until it takes the stage are its own.
    void scene_begins();
    // `screen` took the stage, its predecessor has gone. The cache learns which pictures each
    // screen uses and which screens follow which (engine/keep_policy.h); it lets go of every
    // picture that nothing holds, except those of this screen, of the one it came from (the way
    // back) and of the screens that can follow it, and, while one of those has not been seen yet,
    // the ones decoded ahead in its stead. With decoding ahead started, the pictures of the
    // screens that may follow and are not in the cache are decoded again on the workers.
    void screen_changed(const std::string& screen);
    // The game names a screen that can follow `screen`, so that a first run decodes ahead for it
    // before it has been seen to.
    void may_follow(const std::string& screen, const std::string& next);
    // For a frame loop, between frames: frees pictures let go at a scene change for up to
    // `seconds` (one at least, when there are any); true while some are left. Once a loop calls
    // it, scene changes leave the freeing to it, and the new screen's first frame does none.
    bool let_go_some(double seconds);
    // Drops everything (tests).
    void clear();

    // Every file name that load() was asked for, in order of first request (asset-pack checks).
    const std::vector<std::string>& requested() const { return requested_; }
    // The pictures in the cache, placeholders left out: what a front end offers its renderer to
    // upload ahead of their first draw.
    std::vector<TexturePtr> pictures() const;
    // Counts the pictures that entered the cache: while it stands still, pictures() has nothing
    // new to offer a renderer that took everything.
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
    // height * 4 each, decodes under way included). A picture a screen asks for first makes room
    // by freeing pictures let go and pictures decoded ahead that no screen has used yet; one that
    // would still pass it is not decoded: it shows as the placeholder, and the log says so once.
    // The refusal is not remembered: asked for again, it is tried again. The stock pack decodes
    // to about 137 MB; a quarter of a gigabyte holds it with room for art drawn larger and keeps a
    // small phone's memory for the rest of the game.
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

}  // namespace engine
