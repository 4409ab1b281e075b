#include "engine/image_file.h"

#include <SDL.h>
#include <SDL_image.h>

#include <cstdio>
#include <cstring>
#include <mutex>

#include "engine/file_reading.h"

namespace engine {

namespace {

// Art files of this game are at most a few MiB; anything far beyond is not an image we shipped.
constexpr size_t kMaxImageFileBytes = 64u << 20;
constexpr int kMaxImageSide = 8192;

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

}  // namespace

ReadResult read_whole_file(const std::string& path, std::vector<uint8_t>& out) {
    switch (read_regular_file(path, kMaxImageFileBytes, out).status) {
    case FileStatus::Ok: return out.empty() ? ReadResult::Empty : ReadResult::Ok;
    case FileStatus::Missing: return ReadResult::Missing;
    case FileStatus::NotAFile: return ReadResult::NotAFile;
    case FileStatus::TooLarge: return ReadResult::TooLarge;
    case FileStatus::Unreadable: break;
    }
    return ReadResult::Unreadable;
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

}  // namespace engine
