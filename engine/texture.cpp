#include "engine/texture.h"

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <deque>
#include <mutex>
#include <thread>
#include <unordered_map>

#if defined(__linux__)
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>
#endif
#include <unordered_set>

#include "engine/allocator_tuning.h"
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

namespace {

// Buffers of big pictures (captures) left by textures that went: a few are kept for the next
// capture. Smaller ones go back to the allocator as usual.
constexpr size_t kPooledPictureBytes = 1u << 20;
constexpr size_t kPooledPictures = 2;

struct PictureBuffers {
    std::mutex mutex;
    std::vector<std::vector<uint8_t>> kept;
};

PictureBuffers& picture_buffers() {
    static auto* pool = new PictureBuffers;  // textures die until the very end of the process
    return *pool;
}

}  // namespace

void give_back_picture_buffer(std::shared_ptr<const std::vector<uint8_t>> pixels) {
    if (!pixels || pixels.use_count() != 1 || pixels->size() < kPooledPictureBytes) return;
    PictureBuffers& pool = picture_buffers();
    std::lock_guard<std::mutex> lock(pool.mutex);
    // Nobody else holds it: its bytes may be taken.
    if (pool.kept.size() < kPooledPictures) pool.kept.push_back(std::move(const_cast<std::vector<uint8_t>&>(*pixels)));
}

void stock_picture_buffer(size_t bytes) {
    if (bytes < kPooledPictureBytes) return;
    PictureBuffers& pool = picture_buffers();
    std::lock_guard<std::mutex> lock(pool.mutex);
    for (const auto& kept : pool.kept)
        if (kept.size() == bytes) return;
    if (pool.kept.size() < kPooledPictures) pool.kept.emplace_back(bytes);  // written through: its pages are here
}

std::vector<uint8_t> take_picture_buffer(size_t bytes) {
    {
        PictureBuffers& pool = picture_buffers();
        std::lock_guard<std::mutex> lock(pool.mutex);
        for (auto it = pool.kept.begin(); it != pool.kept.end(); ++it)
            if (it->size() == bytes) {
                std::vector<uint8_t> found = std::move(*it);
                pool.kept.erase(it);
                return found;
            }
    }
    return std::vector<uint8_t>(bytes);
}

Texture::~Texture() {
    if (backend && backend_free) backend_free(backend);
    // Only pictures made in memory (captures): the cache's own come and go with their screens.
    if (source_.empty() && !placeholder_) give_back_picture_buffer(std::move(rgba_));
}

// ------------------------------------------------------------------------------------------------

struct TextureCache::Impl {
    std::mutex mutex;
    std::condition_variable done;  // a file in flight finished
    std::unordered_map<std::string, TexturePtr> textures;
    std::unordered_set<std::string> in_flight;
    std::unordered_set<std::string> requested_set;
    std::unordered_set<std::string> reported;  // files whose failure is already in the log
    std::deque<std::string> queue;
    std::vector<std::thread> workers;
    int idle_or_gone = 0;  // workers that have left their loop, ready to be joined
    int running = 0;
    bool stopping = false;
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
    // A texture enters the cache and gives back what its decode had reserved.
    void insert(const std::string& file, TexturePtr tex, size_t reservation) {
        textures[file] = std::move(tex);
        ++arrivals;
        reserved -= reservation;
    }

    // The keeping policy (see screen_changed).
    std::string screen;  // the screen on stage
    std::unordered_map<std::string, std::unordered_set<std::string>> used_by;      // pictures each screen loaded
    std::unordered_map<std::string, std::unordered_set<std::string>> followed_by;  // screens seen after each
    std::unordered_set<std::string> building;  // loaded while the next scene is built
    bool scene_building = false;
    std::unordered_set<std::string> ahead;  // decoded ahead, no screen has used them yet
    bool decoding_ahead = false;
    TextureCache::LoadCosts costs;
    uint64_t arrivals = 0;

    ~Impl() {
        {
            std::lock_guard<std::mutex> lock(mutex);
            stopping = true;
            queue.clear();
        }
        for (auto& t : workers) t.join();
    }
};

struct TextureCacheAccess {
    static TextureCache::Impl& impl(TextureCache& c) { return *c.impl_; }

    // Reads and decodes one file, without holding the cache's lock. Logs a failure once per file.
    // `reservation` is what the decode took from the budget; insert() gives it back.
    static TexturePtr decode_file(TextureCache::Impl& impl, const std::string& dir, const std::string& file,
                                  size_t& reservation) {
        std::vector<uint8_t> bytes;
        std::string problem;
        DecodeReport report;
        TexturePtr tex;
        const std::string path = join_path(dir, file);
        reservation = 0;
        switch (read_whole_file(path, bytes)) {
        case ReadResult::Missing: problem = "file not found"; break;
        case ReadResult::Empty: problem = "file is empty"; break;
        case ReadResult::TooLarge: problem = "file is too large"; break;
        case ReadResult::NotAFile: problem = describe_non_file(path); break;
        case ReadResult::Unreadable: problem = "file cannot be read"; break;
        case ReadResult::Ok: {
            const size_t need = decoded_size_of_png(bytes);
            {
                std::lock_guard<std::mutex> lock(impl.mutex);
                const size_t used = impl.held() + impl.reserved;
                if (need > impl.budget || used > impl.budget - need) {
                    char why[160];
                    std::snprintf(why, sizeof why,
                                  "over the budget of decoded pictures (it needs %.1f MB, %.1f of %.1f MB are taken)",
                                  double(need) / (1 << 20), double(used) / (1 << 20), double(impl.budget) / (1 << 20));
                    problem = why;
                    break;
                }
                impl.reserved += need;
                reservation = need;
            }
            tex = decode_image(bytes.data(), bytes.size(), file, &report);
            if (!tex) problem = report.problem;
            else tex->set_source(path);
            break;
        }
        }
        if (tex) return tex;
        bool first;
        {
            std::lock_guard<std::mutex> lock(impl.mutex);
            first = impl.reported.insert(file).second;
        }
        if (first) engine::log("Cannot load image \"%s\": %s", file.c_str(), problem.c_str());
        return make_placeholder(file);
    }

    // Decodes one preloaded file (its silhouette too, while its pixels are at hand, off the frame
    // loop where there are workers) and keeps it; called without the cache's lock.
    static void decode_and_keep(TextureCache::Impl& impl, const std::string& dir, const std::string& file) {
        size_t reservation = 0;
        TexturePtr tex = decode_file(impl, dir, file, reservation);
        tex->find_silhouette();
        std::lock_guard<std::mutex> lock(impl.mutex);
        impl.insert(file, std::move(tex), reservation);
        impl.in_flight.erase(file);
        impl.done.notify_all();
    }

    static void worker(TextureCache::Impl* impl, std::string dir) {
#if defined(__linux__)
        // Behind the frame loop: on a busy machine the frame gets the core first.
        setpriority(PRIO_PROCESS, static_cast<id_t>(syscall(SYS_gettid)), 10);
#endif
        std::unique_lock<std::mutex> lock(impl->mutex);
        while (!impl->stopping && !impl->queue.empty()) {
            std::string file = std::move(impl->queue.front());
            impl->queue.pop_front();
            lock.unlock();
            decode_and_keep(*impl, dir, file);
            lock.lock();
        }
        --impl->running;
        ++impl->idle_or_gone;
    }
};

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
    asset_dir_ = std::move(dir);
}

TexturePtr TextureCache::load(const std::string& file) {
    Impl& impl = *impl_;
    std::string dir;
    {
        std::unique_lock<std::mutex> lock(impl.mutex);
        if (impl.requested_set.insert(file).second) requested_.push_back(file);
        // While a scene is being built, what it loads is its own, not the screen's on stage.
        if (impl.scene_building) impl.building.insert(file);
        else impl.used_by[impl.screen].insert(file);
        impl.ahead.erase(file);
        bool waited = false;
        for (;;) {
            auto it = impl.textures.find(file);
            if (it != impl.textures.end()) return it->second;
            auto gone = std::find_if(impl.going.begin(), impl.going.end(), [&](const auto& g) { return g.first == file; });
            if (gone != impl.going.end()) {  // let go, not freed yet: it stays after all
                TexturePtr back = std::move(gone->second);
                impl.going.erase(gone);
                impl.textures[file] = back;
                return back;
            }
            // Queued for preloading but not started: take it off the queue and decode it here.
            auto q = std::find(impl.queue.begin(), impl.queue.end(), file);
            if (q != impl.queue.end()) {
                impl.queue.erase(q);
                break;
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
    TexturePtr tex = TextureCacheAccess::decode_file(impl, dir, file, reservation);
    std::lock_guard<std::mutex> lock(impl.mutex);
    impl.in_flight.erase(file);
    impl.insert(file, tex, reservation);
    impl.done.notify_all();
    return tex;
}

void TextureCache::preload(const std::vector<std::string>& files) { start_decoding(files, true); }

void TextureCache::start_decoding(const std::vector<std::string>& files, bool requested) {
    Impl& impl = *impl_;
    std::lock_guard<std::mutex> lock(impl.mutex);
    for (const auto& file : files) {
        if (requested && impl.requested_set.insert(file).second) requested_.push_back(file);
        if (impl.textures.count(file) || impl.in_flight.count(file)) continue;
        impl.in_flight.insert(file);
        impl.queue.push_back(file);
    }
    if (impl.queue.empty()) return;
    if constexpr (!kWorkerThreads) return;  // decode_queued() works the queue off between frames
    // Reap the workers that have finished before starting new ones.
    if (impl.idle_or_gone > 0 && impl.running == 0) {
        for (auto& t : impl.workers) t.join();
        impl.workers.clear();
        impl.idle_or_gone = 0;
    }
    while (impl.running < kPreloadWorkers && impl.running < int(impl.queue.size())) {
        ++impl.running;
        impl.workers.emplace_back(&TextureCacheAccess::worker, &impl, asset_dir_);
    }
}

bool TextureCache::decode_queued() {
    Impl& impl = *impl_;
    std::string file, dir;
    {
        std::lock_guard<std::mutex> lock(impl.mutex);
        if (impl.queue.empty() || impl.running > 0) return false;
        file = std::move(impl.queue.front());
        impl.queue.pop_front();
        dir = asset_dir_;
    }
    TextureCacheAccess::decode_and_keep(impl, dir, file);
    return true;
}

void TextureCache::preload_folder() { preload(pictures_in(asset_dir_)); }

void TextureCache::decode_ahead_folder() {
    const std::vector<std::string> files = pictures_in(asset_dir_);
    std::vector<std::string> wanted;
    {
        std::lock_guard<std::mutex> lock(impl_->mutex);
        impl_->decoding_ahead = true;
        for (const auto& f : files)
            if (!impl_->textures.count(f) && !impl_->in_flight.count(f) && !impl_->requested_set.count(f)) {
                impl_->ahead.insert(f);
                wanted.push_back(f);
            }
    }
    start_decoding(wanted, false);
}

void TextureCache::scene_begins() {
    std::lock_guard<std::mutex> lock(impl_->mutex);
    impl_->building.clear();
    impl_->scene_building = true;
}

void TextureCache::screen_changed(const std::string& screen) {
    std::vector<std::string> wanted;
    std::vector<std::pair<std::string, TexturePtr>> leaving;  // freed once the lock is let go
    bool let_go = false;
    {
        std::lock_guard<std::mutex> lock(impl_->mutex);
        Impl& impl = *impl_;
        const std::string from = impl.screen;
        if (!from.empty()) impl.followed_by[from].insert(screen);
        if (impl.scene_building) impl.used_by[screen].insert(impl.building.begin(), impl.building.end());
        impl.building.clear();
        impl.scene_building = false;
        impl.screen = screen;
        // This screen's, the one it came from (the way back), and those of the screens seen after it.
        std::unordered_set<std::string> keep = impl.used_by[screen];
        if (from != screen) keep.insert(impl.used_by[from].begin(), impl.used_by[from].end());
        for (const auto& next : impl.followed_by[screen]) {
            const auto& files = impl.used_by[next];
            keep.insert(files.begin(), files.end());
        }
        for (auto it = impl.textures.begin(); it != impl.textures.end();) {
            if (it->second.use_count() == 1 && !keep.count(it->first) && !impl.ahead.count(it->first)) {
                (impl.let_go_between_frames ? impl.going : leaving).emplace_back(it->first, std::move(it->second));
                it = impl.textures.erase(it);
                let_go = !impl.let_go_between_frames;
            } else {
                ++it;
            }
        }
        if (impl.decoding_ahead) {
            for (const auto& f : keep)
                if (!impl.textures.count(f) && !impl.in_flight.count(f)) wanted.push_back(f);
            std::sort(wanted.begin(), wanted.end());
        }
    }
    leaving.clear();
    // The pictures that went leave holes in the heaps the workers decoded them into.
    if (let_go) give_back_freed_memory_soon();
    if (!wanted.empty()) start_decoding(wanted, false);
}

bool TextureCache::let_go_some(double seconds) {
    const auto start = std::chrono::steady_clock::now();
    bool freed = false;
    for (;;) {
        std::pair<std::string, TexturePtr> one;
        {
            std::lock_guard<std::mutex> lock(impl_->mutex);
            impl_->let_go_between_frames = true;
            if (impl_->going.empty()) break;
            one = std::move(impl_->going.back());
            impl_->going.pop_back();
        }
        one.second.reset();  // its decoded pixels and its copies on the canvases go
        freed = true;
        if (std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() >= seconds) break;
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
    for (const auto& f : impl_->queue) impl_->in_flight.erase(f);
    impl_->queue.clear();
    impl_->done.notify_all();
    impl_->done.wait(lock, [&] { return impl_->in_flight.empty(); });
    impl_->textures.clear();
    impl_->going.clear();
    impl_->let_go_between_frames = false;
    impl_->requested_set.clear();
    impl_->reported.clear();
    impl_->screen.clear();
    impl_->used_by.clear();
    impl_->followed_by.clear();
    impl_->building.clear();
    impl_->scene_building = false;
    impl_->ahead.clear();
    impl_->decoding_ahead = false;
    impl_->costs = {};
    requested_.clear();
}

std::vector<TexturePtr> TextureCache::not_uploaded() const {
    std::lock_guard<std::mutex> lock(impl_->mutex);
    std::vector<TexturePtr> out;
    for (const auto& [name, tex] : impl_->textures)
        if (!tex->backend && !tex->is_placeholder()) out.push_back(tex);
    return out;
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

void TextureCache::set_decoded_budget(size_t bytes) {
    std::lock_guard<std::mutex> lock(impl_->mutex);
    impl_->budget = bytes;
}

}  // namespace engine
