// libFuzzer target: any bytes as an image file. Run with inputs capped (-max_len=65536): a decoded
// picture is at most kMaxPictureSide pixels a side, and what decodes must be a whole RGBA picture
// of that size.
//
// The decoder checks the CRC of every chunk and drops a file at the first wrong one, which nearly
// every mutation makes; a PNG is therefore also decoded with the CRCs of its whole chunks put right,
// so the chunks' contents get tested too.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>
#include <zlib.h>

#include "engine/log.h"
#include "engine/image_file.h"
#include "engine/texture.h"

namespace {

void check(const uint8_t* data, size_t size) {
    engine::TexturePtr tex = engine::decode_image(data, size, "fuzz.png");
    if (!tex) return;
    const int w = tex->width(), h = tex->height();
    const int most = engine::kMaxPictureSide;
    if (w <= 0 || h <= 0 || w > most || h > most || tex->pixels().size() != size_t(w) * size_t(h) * 4) {
        std::fprintf(stderr, "image_fuzz: %dx%d picture with %zu bytes of pixels\n", w, h, tex->pixels().size());
        std::abort();
    }
    // Touch the first and last pixel so a short buffer shows up here, not in a later draw.
    volatile uint8_t edge = tex->pixels().front() ^ tex->pixels().back();
    (void)edge;
}

uint32_t be32(const uint8_t* p) { return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3]; }

// Rewrites the CRC of every chunk that lies wholly inside the data; false when there is none.
bool mend_crcs(std::vector<uint8_t>& png) {
    bool changed = false;
    for (size_t pos = 8; png.size() - pos >= 12;) {
        const uint32_t length = be32(&png[pos]);
        if (length > png.size() - pos - 12) break;
        const uLong crc = crc32(crc32(0L, Z_NULL, 0), &png[pos + 4], uInt(length + 4));
        uint8_t* out = &png[pos + 8 + length];
        for (int i = 0; i < 4; ++i) {
            const uint8_t b = uint8_t(crc >> (24 - 8 * i));
            changed |= out[i] != b;
            out[i] = b;
        }
        pos += 12 + size_t(length);
    }
    return changed;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool quiet = [] {
        engine::set_stderr_logging(false);
        return true;
    }();
    (void)quiet;

    check(data, size);
    static const uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    if (size < 8 || std::memcmp(data, kSignature, 8) != 0) return 0;
    std::vector<uint8_t> mended(data, data + size);
    if (mend_crcs(mended)) check(mended.data(), mended.size());
    return 0;
}
