// libFuzzer target: any bytes as an image file. Run with inputs capped (-max_len=65536): a decoded
// picture is at most 8192 pixels a side, and what decodes must be a whole RGBA picture of that size.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "engine/log.h"
#include "engine/texture.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool quiet = [] {
        engine::set_stderr_logging(false);
        return true;
    }();
    (void)quiet;

    engine::TexturePtr tex = engine::decode_image(data, size, "fuzz.png");
    if (!tex) return 0;
    const int w = tex->width(), h = tex->height();
    if (w <= 0 || h <= 0 || w > 8192 || h > 8192 || tex->pixels().size() != size_t(w) * size_t(h) * 4) {
        std::fprintf(stderr, "image_fuzz: %dx%d picture with %zu bytes of pixels\n", w, h, tex->pixels().size());
        std::abort();
    }
    // Touch the first and last pixel so a short buffer shows up here, not in a later draw.
    volatile uint8_t edge = tex->pixels().front() ^ tex->pixels().back();
    (void)edge;
    return 0;
}
