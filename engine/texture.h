#pragma once
// The picture cache: decoded pictures by file name from the asset folder, a thin front over the
// picture value (engine/picture.h), the decode queue and its workers (engine/decode_queue.h), the
// keep policy (engine/keep_policy.h) and the budget of decoded bytes.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/keep_policy.h"
#include "engine/picture.h"
#include "engine/picture_buffers.h"

namespace engine {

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
    // A file of the asset folder that was not there has come (a page that streams its art): a
    // placeholder the cache held for it goes, so that the next screen that asks for it gets the
    // picture (nodes made with the placeholder keep it), and while decoding ahead the picture is
    // decoded ahead if a screen that may follow uses it. A picture decoded ahead whose file is not
    // there yet is never held as its placeholder.
    void arrived(const std::string& file);
    // Where the engine has no worker threads (engine/worker_threads.h), preloaded files wait in a
    // queue: this decodes the next slice of them on the calling thread, kSlicePixels of one
    // picture's rows, or, once its rows are all there, keeps it and finds its silhouette (a step
    // of its own: an outline scan costs as much as a few slices), so that a frame loop can stop
    // between any two. False when none is waiting.
    static constexpr uint64_t kSlicePixels = uint64_t(1) << 15;
    bool decode_queued();
    // Returns once every picture queued for decoding has been decoded (or refused): drivers that
    // must see the cache settle before they go on (tests, benchmarks).
    void wait_until_decoded();
    // Pictures queued for decoding (ahead or preloaded) and not kept yet, at this moment.
    size_t decodes_waiting() const;
    // Drops every texture that nothing but the cache refers to.
    void release_unused();

    // The keeping policy, driven by the director. A scene began to be built: the pictures loaded
    // from now until it takes the stage are its own.
    void scene_begins();
    // The scene is built and waits to take the stage: the pictures loaded from now are the
    // screen's on stage again.
    void scene_built();
    // `screen` took the stage, its predecessor has gone. The cache learns which pictures each
    // screen uses and which screens follow which (engine/keep_policy.h); it lets go of every
    // picture that nothing holds, except those of this screen, of the one it came from (the way
    // back) and of the screens that can follow it, and, while one of those has not been seen yet,
    // the ones decoded ahead in its stead. With decoding ahead started, the pictures of the
    // screens that may follow and are not in the cache are decoded again on the workers.
    void screen_changed(const std::string& screen);
    // The game names a screen that can follow `screen`, so that a first run decodes ahead for it
    // before it has been seen to; an announced one only once `screen` says it is heading there.
    void may_follow(const std::string& screen, const std::string& next, bool announced = false);
    // The game names the pictures `screen` opens with and those it may show while it plays, so
    // that a first run holds and decodes ahead what the screens draw, as a later run does, and
    // nothing of the folder besides.
    // Those the child picks from a row the screen opens (`picked`) are neither held nor decoded
    // ahead for the screen: the screen asks for them when it opens their row (decode_row_ahead).
    void name_pictures(const std::string& screen, const std::vector<std::string>& opening,
                       const std::vector<std::string>& playing, const std::vector<std::string>& picked = {});
    // The screen on stage opened a row of items the child may pick from: their pictures are
    // decoded ahead on the workers now (once decoding ahead has started), while the row slides in
    // and before the child can tap one. Those decoded ahead for the row opened before, that the
    // child did not pick, go.
    void decode_row_ahead(const std::vector<std::string>& files);
    // The screen on stage leaves for `next` in a moment (a tap that opens it after a pause): the
    // pictures `next` opens with are decoded ahead now, when decoding ahead has started. Those
    // decoded ahead for a screen it said it was heading to before, and not used since, go.
    void heading_to(const std::string& next);
    // For a frame loop, between frames: frees pictures let go at a scene change for up to
    // `seconds`, and kLetGoEachCall bytes of them at least (one picture at least) however little
    // time is left, so that a busy frame loop does not hold the last screen's pictures beside the
    // new one's for long; true while some are left. Once a loop calls it, scene changes leave the
    // freeing to it, and the new screen's first frame does none.
    static constexpr size_t kLetGoEachCall = size_t(4) << 20;
    bool let_go_some(double seconds);
    // Drops everything (tests).
    void clear();

    // "screen: file" for every picture a screen that names its pictures used without naming it.
    std::vector<std::string> unnamed_uses() const;
    // Every file name that load() was asked for, in order of first request (asset-pack checks).
    const std::vector<std::string>& requested() const { return requested_; }
    // The pictures in the cache, placeholders left out: what a front end offers its renderer to
    // upload ahead of their first draw. Those decoded ahead that a screen only may show while it
    // plays (an item not picked yet) are left out until a screen asks for one: each is a small
    // upload at its first draw, and the renderer holds no copy of the items no child picks.
    std::vector<TexturePtr> pictures() const;
    // The cache holds the decoded picture of `file` (decoded ahead or asked for, not its placeholder).
    bool holds(const std::string& file) const;
    // Counts the pictures that entered the cache: while it stands still, pictures() has nothing
    // new to offer a renderer that took everything.
    uint64_t arrivals() const;
    // What load() cost its callers so far: pictures it decoded itself (nothing had decoded them
    // ahead) and pictures it waited for while a worker decoded them.
    struct LoadCosts {
        uint64_t decoded_on_call = 0;
        uint64_t waited_for_worker = 0;
        uint64_t largest_slice = 0;  // the most pixels one call of decode_queued() decoded
        uint64_t scans_with_rows = 0;  // calls of decode_queued() that decoded rows and scanned an outline
    };
    LoadCosts load_costs() const;
    // Sum of width*height*4 of the textures alive now (those let go and not freed yet included).
    size_t decoded_bytes() const;
    // What the screens drew: width*height*4 of the distinct pictures each stay of a screen on the
    // stage asked for (its building included), and the most that two stays one after the other
    // asked for together since the last clear().
    struct ScreenPictureBytes {
        size_t current = 0, largest_pair = 0;
    };
    ScreenPictureBytes screen_picture_bytes() const;
    // What the cache holds now, in bytes (width * height * 4): pictures whose decoded pixels are in
    // memory, those whose pixels went once a renderer had its copy, those let go and not freed
    // yet; of the first, those decoded ahead that no screen has asked for.
    struct Held {
        size_t with_pixels = 0, pixels_released = 0, going = 0, ahead_with_pixels = 0;
        size_t pictures = 0;
        std::vector<std::string> with_pixels_files;  // their names, "(ahead)" after those decoded ahead
    };
    Held held() const;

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
    TexturePtr load_and_keep(const std::string& file);
    // Queues files for the workers; `requested` counts them as asked for (preload).
    void start_decoding(const std::vector<std::string>& files, bool requested);
    struct Impl;
    std::string asset_dir_ = "assets";
    std::vector<std::string> requested_;
    std::shared_ptr<Impl> impl_;
    friend struct TextureCacheAccess;
};

}  // namespace engine
