#include "engine/texture.h"

#include <algorithm>
#include <filesystem>

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <deque>
#include <mutex>
#include <thread>
#include <unordered_map>
#include <unordered_set>

#include "engine/log.h"

namespace engine {

namespace {

// Art files of this game are at most a few MiB; anything far beyond is not an image we shipped.
constexpr size_t kMaxImageFileBytes = 64u << 20;
constexpr int kMaxImageSide = 8192;
constexpr int kPreloadWorkers = 4;

void init_image_decoders() {
    static std::once_flag once;
    std::call_once(once, [] { IMG_Init(IMG_INIT_PNG); });
}

uint32_t read_be32(const uint8_t* p) {
    return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | uint32_t(p[3]);
}

// The game's art is PNG only. Other formats never reach SDL_image's other readers: some of them
// take a header's size on trust or leak on a broken file.
bool is_png(const uint8_t* data, size_t size) {
    static const uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    return size >= 8 && std::memcmp(data, kSignature, 8) == 0;
}

// A PNG states its size in the header chunk; refuse giant pictures before a decoder allocates them.
bool png_header_too_large(const uint8_t* data, size_t size) {
    if (size < 24 || std::memcmp(data + 12, "IHDR", 4) != 0) return false;
    uint32_t w = read_be32(data + 16), h = read_be32(data + 20);
    return w == 0 || h == 0 || w > uint32_t(kMaxImageSide) || h > uint32_t(kMaxImageSide);
}

// How much of a PNG the decoder may see: its complete chunks, up to and including the first IEND.
// The decoder underneath does not notice the end of its input; asked for bytes past it, it goes on
// with whatever its buffer held last, and a file cut inside a chunk can keep it reading for ever.
struct PngChunks {
    size_t length;  // bytes from the start
    bool has_end;   // the last of them is an IEND chunk
};

PngChunks complete_png_chunks(const uint8_t* data, size_t size) {
    size_t pos = 8;  // after the signature
    while (size - pos >= 12) {
        const uint32_t length = read_be32(data + pos);
        if (length > size - pos - 12) break;  // cut inside this chunk
        const bool end = std::memcmp(data + pos + 4, "IEND", 4) == 0;
        pos += 12 + size_t(length);
        if (end) return {pos, true};
    }
    return {pos, false};
}

enum class ReadResult { Ok, Missing, Empty, TooLarge };

ReadResult read_whole_file(const std::string& path, std::vector<uint8_t>& out) {
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return ReadResult::Missing;
    out.clear();
    uint8_t buf[1 << 16];
    size_t n;
    ReadResult result = ReadResult::Ok;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) {
        if (out.size() + n > kMaxImageFileBytes) {
            result = ReadResult::TooLarge;
            break;
        }
        out.insert(out.end(), buf, buf + n);
    }
    std::fclose(f);
    if (result == ReadResult::Ok && out.empty()) result = ReadResult::Empty;
    return result;
}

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

std::string join_path(const std::string& dir, const std::string& file) {
    if (file.empty() || file[0] == '/' || dir.empty()) return file;
    if (dir.back() == '/') return dir + file;
    return dir + "/" + file;
}

}  // namespace

Texture::Texture(int width, int height, std::vector<uint8_t> rgba, std::string name, bool placeholder)
    : width_(width), height_(height), rgba_(std::move(rgba)), name_(std::move(name)), placeholder_(placeholder) {}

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
    if (!source_.empty() && !placeholder_) std::vector<uint8_t>().swap(rgba_);
}

const std::vector<uint8_t>& Texture::pixels() const {
    if (rgba_.empty() && !source_.empty() && width_ > 0 && height_ > 0) {
        std::vector<uint8_t> bytes;
        TexturePtr again;
        if (read_whole_file(source_, bytes) == ReadResult::Ok) again = decode_image(bytes.data(), bytes.size(), name_);
        if (again && again->width() == width_ && again->height() == height_) rgba_ = again->pixels();
        else rgba_.assign(size_t(width_) * height_ * 4, 0);  // the file changed under us: show nothing
    }
    return rgba_;
}

Texture::~Texture() {
    if (backend && backend_free) backend_free(backend);
}

TexturePtr decode_image(const uint8_t* data, size_t size, const std::string& name) {
    if (!data || size > kMaxImageFileBytes || !is_png(data, size) || png_header_too_large(data, size)) return nullptr;
    // A file cut short ends where its last complete chunk ends, with an IEND of ours after it: a
    // picture whose rows are all there still decodes, and one that needs more fails at our IEND.
    const PngChunks chunks = complete_png_chunks(data, size);
    std::vector<uint8_t> mended;
    if (!chunks.has_end) {
        static const uint8_t kIend[12] = {0, 0, 0, 0, 'I', 'E', 'N', 'D', 0xae, 0x42, 0x60, 0x82};
        mended.reserve(chunks.length + sizeof kIend);
        mended.assign(data, data + chunks.length);
        mended.insert(mended.end(), kIend, kIend + sizeof kIend);
    }
    init_image_decoders();
    SDL_RWops* rw = chunks.has_end ? SDL_RWFromConstMem(data, int(chunks.length))
                                   : SDL_RWFromConstMem(mended.data(), int(mended.size()));
    if (!rw) return nullptr;
    SDL_Surface* decoded = IMG_LoadPNG_RW(rw);
    SDL_RWclose(rw);
    if (!decoded) return nullptr;
    TexturePtr result;
    if (decoded->w > 0 && decoded->h > 0 && decoded->w <= kMaxImageSide && decoded->h <= kMaxImageSide) {
        // SDL_PIXELFORMAT_RGBA32 is the byte order R, G, B, A in memory on either endianness.
        SDL_Surface* rgba = SDL_ConvertSurfaceFormat(decoded, SDL_PIXELFORMAT_RGBA32, 0);
        if (rgba) {
            const int w = rgba->w, h = rgba->h;
            std::vector<uint8_t> px(size_t(w) * h * 4);
            SDL_LockSurface(rgba);
            for (int y = 0; y < h; ++y)
                std::memcpy(&px[size_t(y) * w * 4], static_cast<const uint8_t*>(rgba->pixels) + size_t(y) * rgba->pitch,
                            size_t(w) * 4);
            SDL_UnlockSurface(rgba);
            SDL_FreeSurface(rgba);
            result = std::make_shared<Texture>(w, h, std::move(px), name);
        }
    }
    SDL_FreeSurface(decoded);
    return result;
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
    static TexturePtr decode_file(TextureCache::Impl& impl, const std::string& dir, const std::string& file) {
        std::vector<uint8_t> bytes;
        const char* problem = nullptr;
        TexturePtr tex;
        switch (read_whole_file(join_path(dir, file), bytes)) {
        case ReadResult::Missing: problem = "file not found"; break;
        case ReadResult::Empty: problem = "file is empty"; break;
        case ReadResult::TooLarge: problem = "file is too large"; break;
        case ReadResult::Ok:
            tex = decode_image(bytes.data(), bytes.size(), file);
            if (!tex) problem = "not a readable image";
            else tex->set_source(join_path(dir, file));
            break;
        }
        if (tex) return tex;
        bool first;
        {
            std::lock_guard<std::mutex> lock(impl.mutex);
            first = impl.reported.insert(file).second;
        }
        if (first) engine::log("Cannot load image \"%s\": %s", file.c_str(), problem);
        return make_placeholder(file);
    }

    static void worker(TextureCache::Impl* impl, std::string dir) {
        std::unique_lock<std::mutex> lock(impl->mutex);
        while (!impl->stopping && !impl->queue.empty()) {
            std::string file = std::move(impl->queue.front());
            impl->queue.pop_front();
            lock.unlock();
            TexturePtr tex = decode_file(*impl, dir, file);
            tex->find_silhouette();  // while its pixels are at hand, off the frame loop
            lock.lock();
            impl->textures[file] = std::move(tex);
            impl->in_flight.erase(file);
            impl->done.notify_all();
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
        for (;;) {
            auto it = impl.textures.find(file);
            if (it != impl.textures.end()) return it->second;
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
            impl.done.wait(lock);  // a worker (or another thread's load) is decoding it
        }
        dir = asset_dir_;
    }
    TexturePtr tex = TextureCacheAccess::decode_file(impl, dir, file);
    std::lock_guard<std::mutex> lock(impl.mutex);
    impl.in_flight.erase(file);
    impl.textures[file] = tex;
    impl.done.notify_all();
    return tex;
}

void TextureCache::preload(const std::vector<std::string>& files) {
    Impl& impl = *impl_;
    std::lock_guard<std::mutex> lock(impl.mutex);
    for (const auto& file : files) {
        if (impl.requested_set.insert(file).second) requested_.push_back(file);
        if (impl.textures.count(file) || impl.in_flight.count(file)) continue;
        impl.in_flight.insert(file);
        impl.queue.push_back(file);
    }
    if (impl.queue.empty()) return;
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

void TextureCache::preload_folder() {
    std::vector<std::string> files;
    std::error_code ec;
    for (auto it = std::filesystem::recursive_directory_iterator(asset_dir_, ec);
         !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
        if (!it->is_regular_file(ec) || it->path().extension() != ".png") continue;
        files.push_back(std::filesystem::relative(it->path(), asset_dir_, ec).generic_string());
    }
    std::sort(files.begin(), files.end());
    preload(files);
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
    impl_->requested_set.clear();
    impl_->reported.clear();
    requested_.clear();
}

size_t TextureCache::decoded_bytes() const {
    std::lock_guard<std::mutex> lock(impl_->mutex);
    size_t sum = 0;
    for (const auto& [name, tex] : impl_->textures) sum += size_t(tex->width()) * tex->height() * 4;
    return sum;
}

}  // namespace engine
