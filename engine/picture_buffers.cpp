#include "engine/picture_buffers.h"

#include <mutex>

namespace engine {

namespace {

// Only big pictures' buffers (captures) are kept, one of each size and only a few sizes; smaller
// ones go back to the allocator as usual.
constexpr size_t kPooledPictureBytes = 1u << 20;
constexpr size_t kPooledPictures = 2;

struct PictureBuffers {
    std::mutex mutex;
    std::vector<std::vector<uint8_t>> kept;
    bool keeping = true;
};

PictureBuffers& picture_buffers() {
    static auto* pool = new PictureBuffers;  // pictures die until the very end of the process
    return *pool;
}

}  // namespace

void give_back_picture_buffer(std::shared_ptr<const std::vector<uint8_t>> pixels) {
    if (!pixels || pixels.use_count() != 1 || pixels->size() < kPooledPictureBytes) return;
    PictureBuffers& pool = picture_buffers();
    std::lock_guard<std::mutex> lock(pool.mutex);
    // One of a size is all the next picture of that size needs: a second goes back to the system.
    for (const auto& kept : pool.kept)
        if (kept.size() == pixels->size()) return;
    // Nobody else holds it: its bytes may be taken.
    if (pool.keeping && pool.kept.size() < kPooledPictures) pool.kept.push_back(std::move(const_cast<std::vector<uint8_t>&>(*pixels)));
}

size_t picture_buffers_kept_bytes() {
    PictureBuffers& pool = picture_buffers();
    std::lock_guard<std::mutex> lock(pool.mutex);
    size_t bytes = 0;
    for (const auto& kept : pool.kept) bytes += kept.capacity();
    return bytes;
}

void stock_picture_buffer(size_t bytes) {
    if (bytes < kPooledPictureBytes) return;
    PictureBuffers& pool = picture_buffers();
    std::lock_guard<std::mutex> lock(pool.mutex);
    for (const auto& kept : pool.kept)
        if (kept.size() == bytes) return;
    if (pool.keeping && pool.kept.size() < kPooledPictures) pool.kept.emplace_back(bytes);  // written through: its pages are here
}

void keep_picture_buffers(bool keep) {
    std::vector<std::vector<uint8_t>> going;  // freed once the lock is let go
    {
        PictureBuffers& pool = picture_buffers();
        std::lock_guard<std::mutex> lock(pool.mutex);
        pool.keeping = keep;
        if (!keep) going.swap(pool.kept);
    }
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

}  // namespace engine
