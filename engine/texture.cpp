#include "engine/texture.h"

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <unordered_map>
#include <unordered_set>

#include "engine/allocator_tuning.h"
#include "engine/asset_requests.h"
#include "engine/decode_queue.h"
#include "engine/file_reading.h"
#include "engine/image_file.h"
#include "engine/log.h"
#include "engine/worker_threads.h"

namespace engine {

namespace {

constexpr int kPreloadWorkers = 4;

// Magenta and black squares of 8 pixels: impossible to miss on screen.
TexturePtr make_placeholder(const std::string& name) {
    const int n = TextureCache::kPlaceholderSize;
    std::vector<uint8_t> px(size_t(n) * n * 4);
    for (int y = 0; y < n; ++y) {
        for (int x = 0; x < n; ++x) {
            uint8_t* p = &px[(size_t(y) * n + x) * 4];
            bool magenta = ((x / 8) + (y / 8)) % 2 == 0;
            p[0] = magenta ? 255 : 0;
            p[1] = 0;
            p[2] = magenta ? 255 : 0;
            p[3] = 255;
        }
    }
    return std::make_shared<Texture>(n, n, std::move(px), name, true);
}

// What a PNG will take once decoded (width * height * 4), from its header; 0 when it has none, or
// when the decoder refuses it from its header alone (larger than kMaxPictureSide).
size_t decoded_size_of_png(const std::vector<uint8_t>& bytes) {
    if (bytes.size() < 24 || std::memcmp(bytes.data() + 12, "IHDR", 4) != 0) return 0;
    auto be32 = [&](size_t at) {
        return (size_t(bytes[at]) << 24) | (size_t(bytes[at + 1]) << 16) | (size_t(bytes[at + 2]) << 8) | size_t(bytes[at + 3]);
    };
    const size_t w = be32(16), h = be32(20), side = kMaxPictureSide;
    return w > side || h > side ? 0 : w * h * 4;
}

std::string join_path(const std::string& dir, const std::string& file) {
    if (file.empty() || file[0] == '/' || dir.empty()) return file;
    if (dir.back() == '/') return dir + file;
    return dir + "/" + file;
}

// The PNG files below `dir`, by their names relative to it, sorted.
std::vector<std::string> pictures_in(const std::string& dir) {
    std::vector<std::string> files;
    std::error_code ec;
    for (auto it = std::filesystem::recursive_directory_iterator(dir, ec);
         !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
        if (!it->is_regular_file(ec) || it->path().extension() != ".png") continue;
        files.push_back(std::filesystem::relative(it->path(), dir, ec).generic_string());
    }
    std::sort(files.begin(), files.end());
    return files;
}

}  // namespace

// ------------------------------------------------------------------------------------------------

// One file's decode, from its bytes to the picture or its placeholder.
struct FileDecode {
    std::string file, path;
    std::vector<uint8_t> bytes;
    std::string problem;
    size_t reservation = 0;  // what the decode took from the budget; insert() gives it back
    bool refused = false;    // no room for it: its placeholder is not to be kept
    bool ahead = false;      // no screen has asked for it yet
    bool absent = false;     // not in the folder (yet: a page's art may still be on its way)
};

struct TextureCache::Impl {
    std::mutex mutex;
    std::condition_variable done;  // a file in flight finished
    std::unordered_map<std::string, TexturePtr> textures;
    std::unordered_set<std::string> in_flight;
    std::unordered_set<std::string> requested_set;
    std::unordered_set<std::string> reported;  // files whose failure is already in the log
    std::string dir;  // the asset folder, for the workers
    // The budget of decoded pictures: what the textures in the cache hold, plus what the decodes
    // under way will add, stays within `budget`.
    size_t budget = TextureCache::kDefaultDecodedBudget;
    size_t reserved = 0;  // for decodes under way

    // The placeholders of refused files are small and are not pictures of the art: they do not count.
    size_t held() const {
        size_t sum = 0;
        for (const auto& [name, tex] : textures)
            if (!tex->is_placeholder()) sum += size_t(tex->width()) * tex->height() * 4;
        for (const auto& [name, tex] : going) sum += size_t(tex->width()) * tex->height() * 4;
        return sum;
    }
    // Pictures let go at a scene change that a frame loop frees between its frames (let_go_some),
    // a few at a time, rather than all in the new screen's first frame. Asked for again before
    // they go, they come back.
    std::vector<std::pair<std::string, TexturePtr>> going;
    bool let_go_between_frames = false;
    // A picture decoded or queued ahead that no screen has used is no longer wanted: off the queue,
    // or out of the cache (let go between frames, or into `leaving`, for the caller to drop once
    // the lock is let go). Pictures a screen has used, or that a node still holds, stay.
    void drop_unused_ahead(const std::string& f, std::vector<TexturePtr>& leaving) {
        if (!ahead.count(f)) return;
        if (decoding.take(f)) {
            in_flight.erase(f);
            ahead.erase(f);
            done.notify_all();
            return;
        }
        auto it = textures.find(f);
        if (it == textures.end() || it->second.use_count() != 1) return;
        ahead.erase(f);
        if (let_go_between_frames) going.emplace_back(f, std::move(it->second));
        else leaving.push_back(std::move(it->second));
        textures.erase(it);
    }
    // A picture let go and not freed yet that is wanted again stays after all: back in the cache
    // (null when it is not waiting to go).
    TexturePtr take_back(const std::string& file) {
        auto gone = std::find_if(going.begin(), going.end(), [&](const auto& g) { return g.first == file; });
        if (gone == going.end()) return nullptr;
        TexturePtr back = std::move(gone->second);
        going.erase(gone);
        textures[file] = back;
        return back;
    }
    // A texture enters the cache and gives back what its decode had reserved.
    void insert(const std::string& file, TexturePtr tex, size_t reservation) {
        textures[file] = std::move(tex);
        ++arrivals;
        reserved -= reservation;
    }

    KeepPolicy policy;  // which pictures stay at a scene change (see screen_changed)
    // The pictures of the screen's stay on stage and of the scene being built, with their bytes.
    struct Stay {
        std::unordered_set<std::string> files;
        size_t bytes = 0;
    };
    Stay stay, building_stay;
    bool building = false;
    size_t previous_stay_bytes = 0, largest_pair = 0;
    void count_for_stay(const std::string& file, const TexturePtr& tex) {
        if (tex->is_placeholder()) return;
        Stay& s = building ? building_stay : stay;
        if (!s.files.insert(file).second) return;
        s.bytes += size_t(tex->width()) * tex->height() * 4;
        if (!building) largest_pair = std::max(largest_pair, previous_stay_bytes + stay.bytes);
    }
    // Decoded or queued ahead, no screen has used them yet: the first to go when a screen needs room.
    std::unordered_set<std::string> ahead;
    bool decoding_ahead = false;
    std::unordered_set<std::string> row_ahead;  // the items of the row the screen on stage opened last
    std::vector<std::string> folder;  // the asset folder's pictures, listed when decoding ahead starts

    // Makes room in the budget for `need` more bytes: first by freeing pictures let go, then, for
    // a picture a screen asked for, by pictures decoded ahead that no screen has used, those no
    // screen seen so far uses before the others. What gives way is moved to `freed`, for the caller
    // to drop once the lock is let go. False when there is no room even so.
    bool make_room(size_t need, bool for_a_screen, std::vector<TexturePtr>& freed) {
        if (need > budget) return false;
        size_t taken = held() + reserved;
        auto size_of = [](const TexturePtr& t) { return size_t(t->width()) * t->height() * 4; };
        while (taken > budget - need && !going.empty()) {
            taken -= size_of(going.back().second);
            freed.push_back(std::move(going.back().second));
            going.pop_back();
        }
        for (int pass = 0; pass < 2 && for_a_screen && taken > budget - need; ++pass)
            for (auto it = textures.begin(); it != textures.end() && taken > budget - need;) {
                const bool gives_way = ahead.count(it->first) && it->second.use_count() == 1 &&
                                       !it->second->is_placeholder() && (pass == 1 || !policy.claimed(it->first));
                if (!gives_way) {
                    ++it;
                    continue;
                }
                taken -= size_of(it->second);
                freed.push_back(std::move(it->second));
                ahead.erase(it->first);
                it = textures.erase(it);
            }
        return taken <= budget - need;
    }

    // What to decode ahead for the screen on stage, in order: the pictures the policy keeps that
    // are not in the cache, then, while a screen that can follow has not been seen, the folder's
    // pictures that no screen has used. Marks them as decoded ahead, and takes off the queue what
    // was queued ahead for an earlier screen and is no longer wanted.
    std::vector<std::string> plan_ahead(const KeepPolicy::Names& keep) {
        std::vector<std::string> wanted;
        if (!decoding_ahead) return wanted;
        const bool unseen = policy.follower_unseen();
        auto absent = [&](const std::string& f) { return !textures.count(f) && !in_flight.count(f); };
        for (const auto& f : keep)
            if (absent(f)) wanted.push_back(f);
        std::sort(wanted.begin(), wanted.end());
        if (unseen)
            for (const auto& f : folder)
                if (!policy.claimed(f) && !keep.count(f) && absent(f)) wanted.push_back(f);
        for (const auto& f : decoding.take_if([&](const std::string& q) {
                 return ahead.count(q) && !keep.count(q) && !(unseen && !policy.claimed(q));
             })) {
            in_flight.erase(f);
            ahead.erase(f);
            done.notify_all();
        }
        ahead.insert(wanted.begin(), wanted.end());
        return wanted;
    }
    TextureCache::LoadCosts costs;
    uint64_t arrivals = 0;

    // Where there are no workers: the picture decoded ahead between frames, a slice at a time. Its
    // file is in flight all the while; a screen that asks for it finishes it at once.
    struct Sliced;
    std::unique_ptr<Sliced> sliced;
    // What the current call of decode_queued() did (only the thread without workers makes them).
    uint64_t call_rows = 0;
    bool call_scanned = false;

    Impl();
    // Last, so that it goes first: its workers finish before what they decode into goes.
    DecodeQueue decoding;
};

struct TextureCache::Impl::Sliced {
    FileDecode fd;
    std::unique_ptr<SlicedPngDecode> png;  // null when the file was not to be decoded
    // Its rows are all decoded: the picture (or its placeholder), kept by the next slice, which
    // scans its outline, a step of its own.
    bool decoded = false;
    TexturePtr picture;
};

struct TextureCacheAccess {
    static TextureCache::Impl& impl(TextureCache& c) { return *c.impl_; }

    // Reads the file and takes its room in the budget, without holding the cache's lock; false when
    // it is not to be decoded (`problem` says why).
    static bool prepare(TextureCache::Impl& impl, const std::string& dir, FileDecode& fd) {
        fd.path = join_path(dir, fd.file);
        switch (read_whole_file(fd.path, fd.bytes)) {
        case ReadResult::Missing: {
            fd.problem = "file not found";
            fd.absent = true;
            std::lock_guard<std::mutex> lock(impl.mutex);
            fd.ahead = impl.ahead.count(fd.file) > 0;
            return false;
        }
        case ReadResult::Empty: fd.problem = "file is empty"; return false;
        case ReadResult::TooLarge: fd.problem = "file is too large"; return false;
        case ReadResult::NotAFile: fd.problem = describe_non_file(fd.path); return false;
        case ReadResult::Unreadable: fd.problem = "file cannot be read"; return false;
        case ReadResult::Ok: break;
        }
        const size_t need = decoded_size_of_png(fd.bytes);
        std::vector<TexturePtr> giving_way;  // freed once the lock is let go
        std::lock_guard<std::mutex> lock(impl.mutex);
        fd.ahead = impl.ahead.count(fd.file) > 0;
        if (!impl.make_room(need, !fd.ahead, giving_way)) {
            const size_t used = impl.held() + impl.reserved;
            char why[160];
            std::snprintf(why, sizeof why, "over the budget of decoded pictures (it needs %.1f MB, %.1f of %.1f MB are taken)",
                          double(need) / (1 << 20), double(used) / (1 << 20), double(impl.budget) / (1 << 20));
            fd.problem = why;
            fd.refused = true;
            return false;
        }
        impl.reserved += need;
        fd.reservation = need;
        return true;
    }

    // The decoded picture, or the placeholder for what failed; logs a failure once per file.
    static TexturePtr conclude(TextureCache::Impl& impl, FileDecode& fd, TexturePtr tex, const DecodeReport& report) {
        if (tex) {
            tex->set_source(fd.path);
            return tex;
        }
        if (fd.problem.empty()) fd.problem = report.problem;
        bool first = false;
        if (!((fd.refused || fd.absent) && fd.ahead)) {  // a picture nobody asked for yet is not worth a line
            std::lock_guard<std::mutex> lock(impl.mutex);
            first = impl.reported.insert(fd.file).second;
        }
        if (first) engine::log("Cannot load image \"%s\": %s", fd.file.c_str(), fd.problem.c_str());
        return make_placeholder(fd.file);
    }

    // Reads and decodes one file, without holding the cache's lock. Logs a failure once per file.
    // `reservation` is what the decode took from the budget; insert() gives it back. `refused`
    // says the placeholder stands for a picture there was no room for: it is not to be kept;
    // `absent`, for a file not in the folder (yet: a page's art may still be on its way).
    static TexturePtr decode_file(TextureCache::Impl& impl, const std::string& dir, const std::string& file,
                                  size_t& reservation, bool& refused, bool& absent) {
        FileDecode fd;
        fd.file = file;
        DecodeReport report;
        TexturePtr tex;
        if (prepare(impl, dir, fd)) tex = decode_image(fd.bytes.data(), fd.bytes.size(), file, &report);
        reservation = fd.reservation;
        refused = fd.refused;
        absent = fd.absent;
        return conclude(impl, fd, std::move(tex), report);
    }

    // Keeps a picture decoded ahead (or forgets one refused or not there) and says it is done.
    static void keep(TextureCache::Impl& impl, const std::string& file, TexturePtr tex, size_t reservation, bool held) {
        if (held && !tex->silhouette()) {
            tex->find_silhouette();
            impl.call_scanned = true;
        }
        std::lock_guard<std::mutex> lock(impl.mutex);
        if (held) impl.insert(file, std::move(tex), reservation);
        else impl.ahead.erase(file);
        impl.in_flight.erase(file);
        impl.done.notify_all();
    }

    // Without workers: decodes on the picture under way between frames for up to `pixels`, first
    // taking the next file off the queue when none is under way; false when nothing is left.
    static bool decode_slice(TextureCache::Impl& impl, uint64_t pixels) {
        // What this one call did: rows decoded, an outline scanned (a picture kept).
        impl.call_rows = 0;
        impl.call_scanned = false;
        const bool more = decode_slice_once(impl, pixels);
        if (impl.call_rows > 0 && impl.call_scanned) {
            std::lock_guard<std::mutex> lock(impl.mutex);
            ++impl.costs.scans_with_rows;
        }
        return more;
    }

    static bool decode_slice_once(TextureCache::Impl& impl, uint64_t pixels) {
        if (!impl.sliced) {
            auto next = std::make_unique<TextureCache::Impl::Sliced>();
            if (!impl.decoding.take_next(next->fd.file)) return false;
            std::string dir;
            {
                std::lock_guard<std::mutex> lock(impl.mutex);
                dir = impl.dir;
            }
            if (prepare(impl, dir, next->fd))
                next->png = std::make_unique<SlicedPngDecode>(next->fd.bytes.data(), next->fd.bytes.size(), next->fd.file);
            impl.sliced = std::move(next);
        }
        TextureCache::Impl::Sliced& sliced = *impl.sliced;
        if (sliced.decoded) {
            std::unique_ptr<TextureCache::Impl::Sliced> done = std::move(impl.sliced);
            keep(impl, done->fd.file, std::move(done->picture), done->fd.reservation, !done->fd.refused && !done->fd.absent);
            return true;
        }
        const uint64_t before = sliced.png ? sliced.png->pixels_done() : 0;
        const bool ended = !sliced.png || sliced.png->decode_some(pixels);
        const uint64_t slice = sliced.png ? sliced.png->pixels_done() - before : 0;
        impl.call_rows = slice;
        if (pixels != UINT64_MAX) {  // a slice between frames, not the rest a screen asked for
            std::lock_guard<std::mutex> lock(impl.mutex);
            impl.costs.largest_slice = std::max(impl.costs.largest_slice, slice);
        }
        if (!ended) return true;
        DecodeReport report;
        TexturePtr tex = sliced.png ? sliced.png->result(&report) : nullptr;
        sliced.picture = conclude(impl, sliced.fd, std::move(tex), report);
        sliced.png.reset();
        sliced.decoded = true;
        return true;
    }

    // Decodes one preloaded file (its silhouette too, while its pixels are at hand, off the frame
    // loop where there are workers) and keeps it; called without the cache's lock.
    static void decode_and_keep(TextureCache::Impl& impl, const std::string& dir, const std::string& file) {
        size_t reservation = 0;
        bool refused = false, absent = false;
        TexturePtr tex = decode_file(impl, dir, file, reservation, refused, absent);
        // A file not there yet is not held as its placeholder: a screen that asks for it once it
        // has come gets the picture.
        keep(impl, file, std::move(tex), reservation, !refused && !absent);
    }

    // A file the decode queue hands over, on a worker (or between frames where there are none).
    static void decode_queued_file(TextureCache::Impl& impl, const std::string& file) {
        std::string dir;
        {
            std::lock_guard<std::mutex> lock(impl.mutex);
            dir = impl.dir;
        }
        decode_and_keep(impl, dir, file);
    }
};

TextureCache::Impl::Impl()
    : decoding([this](const std::string& file) { TextureCacheAccess::decode_queued_file(*this, file); }, kPreloadWorkers) {}

TextureCache& TextureCache::get() {
    static TextureCache& cache = []() -> TextureCache& {
        static TextureCache instance;
        instance.impl_ = std::make_shared<Impl>();
        return instance;
    }();
    return cache;
}

void TextureCache::set_asset_dir(std::string dir) {
    std::lock_guard<std::mutex> lock(impl_->mutex);
    impl_->dir = dir;
    asset_dir_ = std::move(dir);
}

TexturePtr TextureCache::load(const std::string& file) {
    asset_asked_for(file);
    TexturePtr tex = load_and_keep(file);
    std::lock_guard<std::mutex> lock(impl_->mutex);
    impl_->count_for_stay(file, tex);
    return tex;
}

TexturePtr TextureCache::load_and_keep(const std::string& file) {
    Impl& impl = *impl_;
    std::string dir;
    {
        std::unique_lock<std::mutex> lock(impl.mutex);
        if (impl.requested_set.insert(file).second) requested_.push_back(file);
        // While a scene is being built, what it loads is its own, not the screen's on stage.
        impl.policy.used(file);
        impl.ahead.erase(file);
        bool waited = false;
        for (;;) {
            auto it = impl.textures.find(file);
            if (it != impl.textures.end()) return it->second;
            if (TexturePtr back = impl.take_back(file)) return back;
            // Queued for preloading but not started: take it off the queue and decode it here.
            if (impl.decoding.take(file)) break;
            // Under way between frames: the rest of it is decoded now.
            if (impl.sliced && impl.sliced->fd.file == file) {
                lock.unlock();
                while (impl.sliced && impl.sliced->fd.file == file) TextureCacheAccess::decode_slice(impl, UINT64_MAX);
                lock.lock();
                continue;
            }
            if (!impl.in_flight.count(file)) {
                impl.in_flight.insert(file);
                break;
            }
            if (!waited) ++impl.costs.waited_for_worker;
            waited = true;
            impl.done.wait(lock);  // a worker (or another thread's load) is decoding it
        }
        dir = asset_dir_;
        ++impl.costs.decoded_on_call;
    }
    size_t reservation = 0;
    bool refused = false, absent = false;
    TexturePtr tex = TextureCacheAccess::decode_file(impl, dir, file, reservation, refused, absent);
    std::lock_guard<std::mutex> lock(impl.mutex);
    impl.in_flight.erase(file);
    if (!refused) impl.insert(file, tex, reservation);
    impl.done.notify_all();
    return tex;
}

void TextureCache::preload(const std::vector<std::string>& files) { start_decoding(files, true); }

void TextureCache::start_decoding(const std::vector<std::string>& files, bool requested) {
    Impl& impl = *impl_;
    std::lock_guard<std::mutex> lock(impl.mutex);
    std::vector<std::string> queued;
    for (const auto& file : files) {
        if (requested && impl.requested_set.insert(file).second) requested_.push_back(file);
        if (impl.textures.count(file) || impl.in_flight.count(file)) continue;
        impl.in_flight.insert(file);
        queued.push_back(file);
    }
    impl.decoding.push(queued);
}

bool TextureCache::decode_queued() { return TextureCacheAccess::decode_slice(*impl_, kSlicePixels); }

void TextureCache::wait_until_decoded() {
    if constexpr (!kWorkerThreads) {
        while (decode_queued()) {
        }
        return;
    }
    std::unique_lock<std::mutex> lock(impl_->mutex);
    impl_->done.wait(lock, [&] { return impl_->in_flight.empty(); });
}

size_t TextureCache::decodes_waiting() const {
    std::lock_guard<std::mutex> lock(impl_->mutex);
    return impl_->in_flight.size();
}

void TextureCache::preload_folder() { preload(pictures_in(asset_dir_)); }

void TextureCache::decode_ahead_folder() {
    std::vector<std::string> files = pictures_in(asset_dir_);
    std::vector<std::string> wanted;
    {
        std::lock_guard<std::mutex> lock(impl_->mutex);
        impl_->decoding_ahead = true;
        impl_->folder = std::move(files);
        wanted = impl_->plan_ahead(impl_->policy.keep());
    }
    start_decoding(wanted, false);
}

void TextureCache::arrived(const std::string& file) {
    std::vector<std::string> wanted;
    {
        std::lock_guard<std::mutex> lock(impl_->mutex);
        Impl& impl = *impl_;
        auto it = impl.textures.find(file);
        if (it != impl.textures.end() && it->second->is_placeholder()) impl.textures.erase(it);
        impl.reported.erase(file);
        if (impl.decoding_ahead && file.size() > 4 && file.compare(file.size() - 4, 4, ".png") == 0) {
            auto at = std::lower_bound(impl.folder.begin(), impl.folder.end(), file);
            if (at == impl.folder.end() || *at != file) impl.folder.insert(at, file);
            wanted = impl.plan_ahead(impl.policy.keep());
        }
    }
    if (!wanted.empty()) start_decoding(wanted, false);
}

void TextureCache::may_follow(const std::string& screen, const std::string& next, bool announced) {
    std::lock_guard<std::mutex> lock(impl_->mutex);
    impl_->policy.may_follow(screen, next, announced);
}

void TextureCache::name_pictures(const std::string& screen, const std::vector<std::string>& opening,
                                 const std::vector<std::string>& playing, const std::vector<std::string>& picked) {
    std::lock_guard<std::mutex> lock(impl_->mutex);
    impl_->policy.names(screen, KeepPolicy::Names(opening.begin(), opening.end()),
                        KeepPolicy::Names(playing.begin(), playing.end()),
                        KeepPolicy::Names(picked.begin(), picked.end()));
}

void TextureCache::decode_row_ahead(const std::vector<std::string>& files) {
    std::vector<std::string> wanted;
    std::vector<TexturePtr> leaving;  // freed once the lock is let go
    {
        std::lock_guard<std::mutex> lock(impl_->mutex);
        Impl& impl = *impl_;
        if (!impl.decoding_ahead) return;
        const std::unordered_set<std::string> row(files.begin(), files.end());
        // The last row's items that no screen asked for: off the queue, or out of the cache.
        for (const auto& f : impl.row_ahead)
            if (!row.count(f)) impl.drop_unused_ahead(f, leaving);
        impl.row_ahead = row;
        for (const auto& f : files) {
            if (impl.textures.count(f) || impl.in_flight.count(f)) continue;
            if (!impl.take_back(f)) wanted.push_back(f);
        }
        impl.ahead.insert(wanted.begin(), wanted.end());
    }
    if (!leaving.empty()) {
        leaving.clear();
        give_back_freed_memory_soon();
    }
    if (!wanted.empty()) start_decoding(wanted, false);
}

void TextureCache::heading_to(const std::string& next) {
    std::vector<std::string> wanted;
    std::vector<TexturePtr> leaving;  // freed once the lock is let go
    {
        std::lock_guard<std::mutex> lock(impl_->mutex);
        Impl& impl = *impl_;
        const KeepPolicy::Names before = impl.policy.keep();
        impl.policy.heading_to(next);
        const KeepPolicy::Names keep = impl.policy.keep();
        // What was decoded ahead for the screen it headed to before, and no screen has used: off
        // the queue, or out of the cache (the folder's stand-ins for an unseen screen stay).
        const bool unseen = impl.policy.follower_unseen();
        for (const auto& f : before)
            if (!keep.count(f) && !(unseen && !impl.policy.claimed(f))) impl.drop_unused_ahead(f, leaving);
        wanted = impl.plan_ahead(keep);
    }
    if (!leaving.empty()) {
        leaving.clear();
        give_back_freed_memory_soon();
    }
    if (!wanted.empty()) start_decoding(wanted, false);
}

void TextureCache::scene_begins() {
    std::lock_guard<std::mutex> lock(impl_->mutex);
    impl_->policy.scene_begins();
    impl_->building_stay = {};
    impl_->building = true;
}

void TextureCache::scene_built() {
    std::lock_guard<std::mutex> lock(impl_->mutex);
    impl_->policy.scene_built();
    impl_->building = false;
}

void TextureCache::screen_changed(const std::string& screen) {
    std::vector<std::string> wanted;
    std::vector<std::pair<std::string, TexturePtr>> leaving;  // freed once the lock is let go
    bool let_go = false;
    {
        std::lock_guard<std::mutex> lock(impl_->mutex);
        Impl& impl = *impl_;
        impl.policy.screen_changed(screen);
        impl.row_ahead.clear();
        impl.previous_stay_bytes = impl.stay.bytes;
        impl.stay = std::move(impl.building_stay);
        impl.building_stay = {};
        impl.building = false;
        impl.largest_pair = std::max(impl.largest_pair, impl.previous_stay_bytes + impl.stay.bytes);
        const KeepPolicy::Names keep = impl.policy.keep();
        // Pictures decoded ahead for a screen not seen yet stay while one that can follow is unseen.
        const bool unseen = impl.policy.follower_unseen();
        for (auto it = impl.textures.begin(); it != impl.textures.end();) {
            const bool stand_in_for_unseen = unseen && impl.ahead.count(it->first) && !impl.policy.claimed(it->first);
            if (it->second.use_count() == 1 && !keep.count(it->first) && !stand_in_for_unseen) {
                impl.ahead.erase(it->first);
                (impl.let_go_between_frames ? impl.going : leaving).emplace_back(it->first, std::move(it->second));
                it = impl.textures.erase(it);
                let_go = !impl.let_go_between_frames;
            } else {
                ++it;
            }
        }
        wanted = impl.plan_ahead(keep);
    }
    leaving.clear();
    // The pictures that went leave holes in the heaps the workers decoded them into.
    if (let_go) give_back_freed_memory_soon();
    if (!wanted.empty()) start_decoding(wanted, false);
}

bool TextureCache::let_go_some(double seconds) {
    const auto start = std::chrono::steady_clock::now();
    bool freed = false;
    size_t freed_bytes = 0;
    for (;;) {
        std::pair<std::string, TexturePtr> one;
        {
            std::lock_guard<std::mutex> lock(impl_->mutex);
            impl_->let_go_between_frames = true;
            if (impl_->going.empty()) break;
            one = std::move(impl_->going.back());
            impl_->going.pop_back();
        }
        freed_bytes += size_t(one.second->width()) * one.second->height() * 4;
        one.second.reset();  // its decoded pixels and its copies on the canvases go
        freed = true;
        if (freed_bytes >= kLetGoEachCall &&
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() >= seconds)
            break;
    }
    if (freed) give_back_freed_memory_soon();
    std::lock_guard<std::mutex> lock(impl_->mutex);
    return !impl_->going.empty();
}

void TextureCache::release_unused() {
    std::lock_guard<std::mutex> lock(impl_->mutex);
    for (auto it = impl_->textures.begin(); it != impl_->textures.end();) {
        if (it->second.use_count() == 1) it = impl_->textures.erase(it);
        else ++it;
    }
}

void TextureCache::clear() {
    std::unique_lock<std::mutex> lock(impl_->mutex);
    // Queued files are cancelled; decodes already running are waited for, then dropped with the rest.
    for (const auto& f : impl_->decoding.take_if([](const std::string&) { return true; })) impl_->in_flight.erase(f);
    if (impl_->sliced) impl_->in_flight.erase(impl_->sliced->fd.file);
    impl_->sliced.reset();
    impl_->done.notify_all();
    impl_->done.wait(lock, [&] { return impl_->in_flight.empty(); });
    impl_->textures.clear();
    impl_->going.clear();
    impl_->let_go_between_frames = false;
    impl_->requested_set.clear();
    impl_->reported.clear();
    impl_->policy.clear();
    impl_->folder.clear();
    impl_->ahead.clear();
    impl_->row_ahead.clear();
    impl_->decoding_ahead = false;
    impl_->costs = {};
    impl_->stay = impl_->building_stay = {};
    impl_->building = false;
    impl_->previous_stay_bytes = impl_->largest_pair = 0;
    requested_.clear();
}

std::vector<TexturePtr> TextureCache::pictures() const {
    std::lock_guard<std::mutex> lock(impl_->mutex);
    std::vector<TexturePtr> out;
    for (const auto& [name, tex] : impl_->textures)
        if (!tex->is_placeholder() && !(impl_->ahead.count(name) && impl_->policy.only_while_playing(name)))
            out.push_back(tex);
    return out;
}

bool TextureCache::holds(const std::string& file) const {
    std::lock_guard<std::mutex> lock(impl_->mutex);
    auto it = impl_->textures.find(file);
    return it != impl_->textures.end() && !it->second->is_placeholder();
}

uint64_t TextureCache::arrivals() const {
    std::lock_guard<std::mutex> lock(impl_->mutex);
    return impl_->arrivals;
}

TextureCache::LoadCosts TextureCache::load_costs() const {
    std::lock_guard<std::mutex> lock(impl_->mutex);
    return impl_->costs;
}

size_t TextureCache::decoded_bytes() const {
    std::lock_guard<std::mutex> lock(impl_->mutex);
    size_t sum = 0;
    for (const auto& [name, tex] : impl_->textures) sum += size_t(tex->width()) * tex->height() * 4;
    for (const auto& [name, tex] : impl_->going) sum += size_t(tex->width()) * tex->height() * 4;
    return sum;
}

std::vector<std::string> TextureCache::unnamed_uses() const {
    std::lock_guard<std::mutex> lock(impl_->mutex);
    return impl_->policy.unnamed_uses();
}

TextureCache::ScreenPictureBytes TextureCache::screen_picture_bytes() const {
    std::lock_guard<std::mutex> lock(impl_->mutex);
    return {impl_->stay.bytes, impl_->largest_pair};
}

TextureCache::Held TextureCache::held() const {
    std::lock_guard<std::mutex> lock(impl_->mutex);
    Held h;
    for (const auto& [name, tex] : impl_->textures) {
        if (tex->is_placeholder()) continue;
        const size_t bytes = size_t(tex->width()) * tex->height() * 4;
        ++h.pictures;
        if (!tex->holds_pixels()) {
            h.pixels_released += bytes;
            continue;
        }
        h.with_pixels += bytes;
        if (impl_->ahead.count(name)) h.ahead_with_pixels += bytes;
        h.with_pixels_files.push_back(name + (impl_->ahead.count(name) ? " (ahead)" : ""));
    }
    for (const auto& [name, tex] : impl_->going) h.going += size_t(tex->width()) * tex->height() * 4;
    return h;
}

void TextureCache::set_decoded_budget(size_t bytes) {
    std::lock_guard<std::mutex> lock(impl_->mutex);
    impl_->budget = bytes;
}

}  // namespace engine
