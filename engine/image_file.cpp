#include "engine/image_file.h"

#include <png.h>
#include <zlib.h>

#include <atomic>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

#include "engine/file_reading.h"

namespace engine {

namespace {

// Art files of this game are at most a few MiB; anything far beyond is not an image we shipped.
constexpr size_t kMaxImageFileBytes = 64u << 20;

uint32_t read_be32(const uint8_t* p) {
    return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | uint32_t(p[3]);
}

// The game's art is PNG only; any other format is refused before a decoder sees it.
bool is_png(const uint8_t* data, size_t size) {
    static const uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    return size >= 8 && std::memcmp(data, kSignature, 8) == 0;
}

// How much of a PNG the decoder may see: its complete chunks, up to and including the first IEND.
// A chunk cut short is never handed over, so a file cut inside its image data ends before its
// last row and is refused.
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

namespace {

// How much compressed data the decoder is given at a time. Once the last row is out, the rest of
// the file is never handed over, so a picture whose data inflates far beyond its rows costs at
// most one such piece of extra inflating.
constexpr size_t kFeedBytes = 16u << 10;

std::atomic<size_t> g_allocation_limit{0};

bool allocation_allowed(size_t bytes) {
    const size_t limit = g_allocation_limit.load(std::memory_order_relaxed);
    return limit == 0 || bytes <= limit;
}

// One decode in progress: the header's facts, the colour tables, and the RGBA pixels being filled.
struct PngDecode {
    uint32_t width = 0, height = 0;
    int bit_depth = 0, color_type = 0;
    bool interlaced = false;
    uint8_t palette[256][4];   // RGBA per index; indices past the palette are opaque black
    bool has_key = false;      // a tRNS colour key for gray or RGB pictures
    uint16_t key[3] = {0, 0, 0};
    std::vector<uint8_t> rgba;
    uint64_t rows_expected = 0, rows_done = 0;
    uint64_t pixels_done = 0;  // of the rows done, for the slices' quotas
    bool out_of_memory = false;
    char error[160] = "";
};

PngDecode& decode_of(png_structp png) { return *static_cast<PngDecode*>(png_get_progressive_ptr(png)); }

[[noreturn]] void on_png_error(png_structp png, png_const_charp message) {
    auto* d = static_cast<PngDecode*>(png_get_error_ptr(png));
    if (d && !d->error[0]) std::snprintf(d->error, sizeof d->error, "%s", message ? message : "error");
    png_longjmp(png, 1);
}

void on_png_warning(png_structp, png_const_charp) {}  // a damaged ancillary chunk is simply skipped

png_voidp on_png_malloc(png_structp png, png_alloc_size_t bytes) {
    void* p = allocation_allowed(bytes) ? std::malloc(bytes) : nullptr;
    if (!p) {
        if (auto* d = static_cast<PngDecode*>(png_get_mem_ptr(png))) d->out_of_memory = true;
    }
    return p;
}

void on_png_free(png_structp, png_voidp p) { std::free(p); }

// Sample k of a row of `bits`-bit samples, as stored.
inline uint32_t sample(const uint8_t* row, size_t k, int bits) {
    switch (bits) {
    case 8: return row[k];
    case 16: return uint32_t(row[2 * k]) << 8 | row[2 * k + 1];
    default: {
        const size_t bit = k * size_t(bits);
        return (row[bit / 8] >> (8 - bits - int(bit % 8))) & ((1u << bits) - 1);
    }
    }
}

// A stored sample at 8 bits: low depths are stretched to the full range, 16 bits keep the high byte.
inline uint8_t to_8_bits(uint32_t v, int bits) {
    switch (bits) {
    case 1: return uint8_t(v * 255);
    case 2: return uint8_t(v * 85);
    case 4: return uint8_t(v * 17);
    case 16: return uint8_t(v >> 8);
    default: return uint8_t(v);
    }
}

// Turns `cols` stored pixels of one row into RGBA, `step` pixels apart in `out`.
void convert_row(const PngDecode& d, const uint8_t* row, uint32_t cols, uint8_t* out, size_t step) {
    const int bits = d.bit_depth;
    switch (d.color_type) {
    case PNG_COLOR_TYPE_RGB_ALPHA:
        if (bits == 8 && step == 1) {
            std::memcpy(out, row, size_t(cols) * 4);
            return;
        }
        for (uint32_t i = 0; i < cols; ++i, out += 4 * step)
            for (int c = 0; c < 4; ++c) out[c] = to_8_bits(sample(row, size_t(i) * 4 + c, bits), bits);
        return;
    case PNG_COLOR_TYPE_RGB:
        for (uint32_t i = 0; i < cols; ++i, out += 4 * step) {
            uint32_t s[3];
            for (int c = 0; c < 3; ++c) s[c] = sample(row, size_t(i) * 3 + c, bits);
            for (int c = 0; c < 3; ++c) out[c] = to_8_bits(s[c], bits);
            out[3] = d.has_key && s[0] == d.key[0] && s[1] == d.key[1] && s[2] == d.key[2] ? 0 : 255;
        }
        return;
    case PNG_COLOR_TYPE_GRAY_ALPHA:
        for (uint32_t i = 0; i < cols; ++i, out += 4 * step) {
            out[0] = out[1] = out[2] = to_8_bits(sample(row, size_t(i) * 2, bits), bits);
            out[3] = to_8_bits(sample(row, size_t(i) * 2 + 1, bits), bits);
        }
        return;
    case PNG_COLOR_TYPE_GRAY:
        // The key is compared with the stored value at the file's own depth, 16 bits included.
        for (uint32_t i = 0; i < cols; ++i, out += 4 * step) {
            const uint32_t s = sample(row, i, bits);
            out[0] = out[1] = out[2] = to_8_bits(s, bits);
            out[3] = d.has_key && s == d.key[0] ? 0 : 255;
        }
        return;
    case PNG_COLOR_TYPE_PALETTE:
        for (uint32_t i = 0; i < cols; ++i, out += 4 * step) std::memcpy(out, d.palette[sample(row, i, bits)], 4);
        return;
    }
}

// The rows libpng hands over: every row of a plain picture, or every row of each non-empty pass.
uint64_t rows_in_picture(uint32_t w, uint32_t h, bool interlaced) {
    if (!interlaced) return h;
    uint64_t rows = 0;
    for (int pass = 0; pass < 7; ++pass)
        if (PNG_PASS_COLS(w, pass) > 0 && PNG_PASS_ROWS(h, pass) > 0) rows += PNG_PASS_ROWS(h, pass);
    return rows;
}

void on_png_info(png_structp png, png_infop info) {
    PngDecode& d = decode_of(png);
    png_uint_32 w = 0, h = 0;
    int interlace = 0;
    png_get_IHDR(png, info, &w, &h, &d.bit_depth, &d.color_type, &interlace, nullptr, nullptr);
    if (w == 0 || h == 0 || w > uint32_t(kMaxPictureSide) || h > uint32_t(kMaxPictureSide)) png_error(png, "picture size");
    d.width = w;
    d.height = h;
    d.interlaced = interlace == PNG_INTERLACE_ADAM7;
    d.rows_expected = rows_in_picture(w, h, d.interlaced);

    png_bytep trans_alpha = nullptr;
    int trans_count = 0;
    png_color_16p trans_color = nullptr;
    const bool has_trns = png_get_tRNS(png, info, &trans_alpha, &trans_count, &trans_color) != 0;
    if (d.color_type == PNG_COLOR_TYPE_PALETTE) {
        for (auto& entry : d.palette) {
            entry[0] = entry[1] = entry[2] = 0;
            entry[3] = 255;
        }
        png_colorp colours = nullptr;
        int count = 0;
        if (png_get_PLTE(png, info, &colours, &count)) {
            for (int i = 0; i < count && i < 256; ++i) {
                d.palette[i][0] = colours[i].red;
                d.palette[i][1] = colours[i].green;
                d.palette[i][2] = colours[i].blue;
            }
        }
        if (has_trns && trans_alpha)
            for (int i = 0; i < trans_count && i < 256; ++i) d.palette[i][3] = trans_alpha[i];
    } else if (has_trns && trans_color) {
        // Only the key's low bits, as many as a sample has, count.
        const uint32_t mask = d.bit_depth == 16 ? 0xffffu : (1u << d.bit_depth) - 1;
        d.has_key = true;
        if (d.color_type == PNG_COLOR_TYPE_GRAY) {
            d.key[0] = uint16_t(trans_color->gray & mask);
        } else {
            d.key[0] = uint16_t(trans_color->red & mask);
            d.key[1] = uint16_t(trans_color->green & mask);
            d.key[2] = uint16_t(trans_color->blue & mask);
        }
    }
    png_start_read_image(png);  // no transformations: rows arrive as stored, one pass at a time

    bool no_memory = false;
    try {
        const size_t bytes = size_t(w) * h * 4;
        if (!allocation_allowed(bytes)) throw std::bad_alloc();
        d.rgba.resize(bytes);
    } catch (const std::bad_alloc&) {
        no_memory = true;
    }
    if (no_memory) {
        d.out_of_memory = true;
        png_error(png, "no memory for the pixels");
    }
}

void on_png_row(png_structp png, png_bytep row, png_uint_32 row_in_pass, int pass) {
    PngDecode& d = decode_of(png);
    if (!row || d.rgba.empty() || pass < 0 || pass > 6) return;
    uint32_t y = row_in_pass, x0 = 0, cols = d.width, step = 1;
    if (d.interlaced) {
        y = PNG_ROW_FROM_PASS_ROW(row_in_pass, pass);
        x0 = PNG_PASS_START_COL(pass);
        step = 1u << PNG_PASS_COL_SHIFT(pass);
        cols = PNG_PASS_COLS(d.width, pass);
    }
    if (y >= d.height || cols == 0) return;
    convert_row(d, row, cols, &d.rgba[(size_t(y) * d.width + x0) * 4], step);
    d.pixels_done += cols;
    ++d.rows_done;  // after the last one, read_png hands over no more data
}

bool rows_complete(const PngDecode& d) { return d.rows_expected > 0 && d.rows_done >= d.rows_expected; }

bool chunk_crc_matches(const uint8_t* chunk) {
    const uint32_t length = read_be32(chunk);
    return crc32(crc32(0L, Z_NULL, 0), chunk + 4, uInt(length) + 4) == read_be32(chunk + 8 + length);
}

// How much compressed data the decoder is given at a time when it decodes a slice of rows: a piece
// inflates to at most about a thousand times its size (66 KB, some twenty rows of a screen-wide
// RGBA picture), so a slice ends that close to its quota even in a picture of one flat colour.
constexpr size_t kSliceFeedBytes = 64;

}  // namespace

// One decode over the whole chunks of a file in memory, run by libpng's progressive reader. No C++
// object with a destructor lives in a frame that calls into libpng: it leaves by longjmp on errors.
struct SlicedPngDecode::State {
    PngDecode d;
    png_structp png = nullptr;
    png_infop info = nullptr;
    const uint8_t* data = nullptr;
    size_t length = 0;              // the file's complete chunks
    size_t pos = 8, end = 8, fed = 8;  // the chunk being handed over: its start, its end, how far
    bool started = false, finished = false, whole = false;
    DecodeReport report;
    std::string name;

    void finish(bool complete) {
        if (png) png_destroy_read_struct(&png, info ? &info : nullptr, nullptr);
        png = nullptr;
        info = nullptr;
        finished = true;
        whole = complete;
    }
};

SlicedPngDecode::SlicedPngDecode(const uint8_t* data, size_t size, std::string name) : s_(std::make_unique<State>()) {
    State& s = *s_;
    s.name = std::move(name);
    s.data = data;
    if (!data || !is_png(data, size)) {
        s.report.problem = "not a PNG picture";
        s.finished = true;
        return;
    }
    if (size > kMaxImageFileBytes) {
        s.report.problem = "file is too large";
        s.finished = true;
        return;
    }
    // The header chunk comes first and states the size: a picture too large is refused before
    // anything is allocated for it.
    if (size >= 33 && std::memcmp(data + 12, "IHDR", 4) == 0) {
        const uint32_t w = read_be32(data + 16), h = read_be32(data + 20);
        if (w > uint32_t(kMaxPictureSide) || h > uint32_t(kMaxPictureSide)) {
            s.report.problem = "picture of " + std::to_string(w) + " x " + std::to_string(h) + " pixels is larger than " +
                               std::to_string(kMaxPictureSide) + " x " + std::to_string(kMaxPictureSide);
            s.finished = true;
            return;
        }
    }
    s.length = complete_png_chunks(data, size).length;
    s.png = png_create_read_struct_2(PNG_LIBPNG_VER_STRING, &s.d, on_png_error, on_png_warning, &s.d, on_png_malloc,
                                     on_png_free);
    if (s.png) s.info = png_create_info_struct(s.png);
    if (!s.png || !s.info) {
        s.finish(false);
        return;
    }
}

SlicedPngDecode::~SlicedPngDecode() {
    if (s_ && !s_->finished) s_->finish(false);
}

bool SlicedPngDecode::decode_some(uint64_t pixels) {
    State& s = *s_;
    if (s.finished) return true;
    png_structp png = s.png;
    png_infop info = s.info;
    if (setjmp(png_jmpbuf(png))) {
        s.finish(false);
        return true;
    }
    const uint64_t goal = pixels > UINT64_MAX - s.d.pixels_done ? UINT64_MAX : s.d.pixels_done + pixels;
    const size_t piece = pixels == UINT64_MAX ? kFeedBytes : kSliceFeedBytes;
    if (!s.started) {
        png_set_user_limits(png, kMaxPictureSide, kMaxPictureSide);
        // Only the chunks that make the pixels are read; text, colour profiles and the rest are skipped.
        png_set_keep_unknown_chunks(png, PNG_HANDLE_CHUNK_NEVER, nullptr, -1);
        png_set_progressive_read_fn(png, &s.d, on_png_info, on_png_row, nullptr);
        png_process_data(png, info, const_cast<png_bytep>(s.data), 8);
        s.report.bytes_used = 8;
        s.started = true;
    }
    for (;;) {
        if (rows_complete(s.d)) {
            // The rows ended in this chunk and reading stopped there, before libpng reached its checksum.
            if (!chunk_crc_matches(s.data + s.pos)) png_error(png, "CRC error");
            s.finish(true);
            return true;
        }
        if (s.fed == s.end) {  // on to the next chunk
            s.pos = s.end;
            if (s.pos >= s.length) {
                s.finish(false);
                return true;
            }
            s.end = s.pos + 12 + read_be32(s.data + s.pos);
        }
        if (s.d.pixels_done >= goal) return false;
        const size_t n = s.end - s.fed < piece ? s.end - s.fed : piece;
        png_process_data(png, info, const_cast<png_bytep>(s.data + s.fed), n);
        s.fed += n;
        s.report.bytes_used = s.fed;
    }
}

uint64_t SlicedPngDecode::pixels_done() const { return s_->d.pixels_done; }

TexturePtr SlicedPngDecode::result(DecodeReport* report) {
    State& s = *s_;
    TexturePtr picture;
    if (s.finished && s.whole) {
        try {
            picture = std::make_shared<Texture>(int(s.d.width), int(s.d.height), std::move(s.d.rgba), s.name);
        } catch (const std::bad_alloc&) {
            s.d.out_of_memory = true;
        }
        s.whole = false;  // the pixels are the picture's now
    }
    if (!picture && s.report.problem.empty()) {
        if (s.d.out_of_memory) s.report.problem = "not enough memory to decode it";
        else if (s.d.error[0]) s.report.problem = std::string("broken picture (") + s.d.error + ")";
        else s.report.problem = "picture data ends before its last row";
    }
    if (report) *report = s.report;
    return picture;
}

void set_decode_allocation_limit(size_t bytes) { g_allocation_limit.store(bytes, std::memory_order_relaxed); }

TexturePtr decode_image(const uint8_t* data, size_t size, const std::string& name, DecodeReport* report) {
    SlicedPngDecode slices(data, size, name);
    slices.decode_some(UINT64_MAX);
    return slices.result(report);
}

}  // namespace engine
