/*
 * Draws UTF-8 strings with SDL_ttf and hands the pixels on as RGBA textures. render_text holds one
 * lock from the font lookup to the pixel copy, so the font table and the fonts in it are not used
 * by two threads at once. Fonts are cached by file and size, failures included, and without a
 * usable font the text becomes a checkerboard. close_fonts empties the cache under the same lock.
 */
#include "engine/text_raster.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include <cmath>
#include <cstring>
#include <map>
#include <mutex>
#include <set>

#include "engine/asset_requests.h"
#include "engine/file_reading.h"
#include "engine/log.h"

namespace engine {

namespace {

struct FontKey {
    std::string file;
    int size;
    // An SDL_ttf font is opened at one size, so one file at 12 and at 24 points makes two entries,
    // the 12 sorting first.
    bool operator<(const FontKey& o) const { return size != o.size ? size < o.size : file < o.file; }
};

struct Fonts {
    std::mutex mutex;
    std::map<FontKey, TTF_Font*> open;     // null: neither the file nor any fallback opens
    std::set<std::string> reported;        // font files whose failure is already in the log
};

// Open fonts stay open for the life of the process (close_fonts() closes them early); the table
// is never destroyed, so fonts still open at exit are not torn down behind SDL_ttf's back.
Fonts& fonts() {
    static Fonts* f = new Fonts;
    return *f;
}

bool ttf_ready() {
    // The initializer runs once: a failed start is logged once and not retried, and later texts
    // become placeholders.
    static bool ok = [] {
        if (TTF_WasInit() || TTF_Init() == 0) return true;
        engine::log("Cannot start the font renderer: %s", TTF_GetError());
        return false;
    }();
    return ok;
}

std::string resolve(const std::string& file) {
    if (file.empty() || file[0] == '/') return file;
    std::string dir = TextureCache::get().asset_dir();
    if (dir.empty()) return file;
    return dir.back() == '/' ? dir + file : dir + "/" + file;
}

// Called with the fonts' lock held.
TTF_Font* font_for(const std::string& file, int size) {
    Fonts& f = fonts();
    auto it = f.open.find({file, size});
    // A stored null is a hit too, so a font that failed is not searched for again until
    // close_fonts() empties the table.
    if (it != f.open.end()) return it->second;
    asset_asked_for(file);
    FileCheck check;
    SDL_RWops* rw = rw_open_regular_file(resolve(file), check);
    // The 1 hands `rw` to SDL_ttf, which closes it with the font or when opening fails; closing it
    // here as well would free it twice.
    TTF_Font* font = rw ? TTF_OpenFontRW(rw, 1, size) : nullptr;
    if (!font) {
        // Copied before the fallbacks are tried, since a failing TTF_OpenFont overwrites the error
        // text.
        const std::string why = rw ? TTF_GetError() : check.why;
        std::string used;
        for (const auto& path : fallback_font_paths()) {
            font = TTF_OpenFont(path.c_str(), size);
            if (font) {
                used = path;
                break;
            }
        }
        if (f.reported.insert(file).second) {
            if (font) engine::log("Cannot open font \"%s\" (%s); using %s", file.c_str(), why.c_str(), used.c_str());
            else engine::log("Cannot open font \"%s\" (%s) and no other font is installed", file.c_str(), why.c_str());
        }
    }
    // A fallback is stored under the name asked for, so later calls get it without another try at
    // the missing file.
    f.open[{file, size}] = font;
    return font;
}

// The caller still owns `s`; only the converted copy is freed here. Null when the conversion
// fails.
TexturePtr surface_to_texture(SDL_Surface* s, const std::string& name) {
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_RGBA32, 0);
    if (!rgba) return nullptr;
    std::vector<uint8_t> px(size_t(rgba->w) * rgba->h * 4);
    SDL_LockSurface(rgba);
    // Copied row by row because a surface's pitch may exceed width * 4, while the texture's rows
    // are packed without gaps.
    for (int y = 0; y < rgba->h; ++y)
        std::memcpy(&px[size_t(y) * rgba->w * 4], static_cast<const uint8_t*>(rgba->pixels) + size_t(y) * rgba->pitch,
                    size_t(rgba->w) * 4);
    SDL_UnlockSurface(rgba);
    auto tex = std::make_shared<Texture>(rgba->w, rgba->h, std::move(px), name);
    SDL_FreeSurface(rgba);
    return tex;
}

TexturePtr text_placeholder(const std::string& name) {
    const int n = TextureCache::kPlaceholderSize;
    std::vector<uint8_t> px(size_t(n) * n * 4);
    for (size_t i = 0; i < px.size(); i += 4) {
        const size_t x = (i / 4) % n, y = (i / 4) / n;
        const bool on = ((x / 8) + (y / 8)) % 2 == 0;
        px[i] = on ? 255 : 0;
        px[i + 1] = 0;
        px[i + 2] = on ? 255 : 0;
        px[i + 3] = 255;
    }
    return std::make_shared<Texture>(n, n, std::move(px), name, true);
}

}  // namespace

const std::vector<std::string>& fallback_font_paths() {
    static const std::vector<std::string> paths = {
        "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",
        "/usr/share/fonts/truetype/freefont/FreeSans.ttf",
        "/usr/share/fonts/truetype/liberation/LiberationSans-Regular.ttf",
        "/usr/share/fonts/TTF/DejaVuSans.ttf",
        "/usr/share/fonts/dejavu/DejaVuSans.ttf",
        "/usr/share/fonts/gnu-free/FreeSans.ttf",
    };
    return paths;
}

TexturePtr render_text(const std::string& utf8, const std::string& font_file, float size, Color4B color) {
    const std::string name = font_file + ":" + utf8;
    // SDL_ttf takes whole points: 17.5 becomes 18, and 0.3 rounds to 0 and is raised to 1.
    const int points = std::max(1, int(std::lround(size)));
    std::lock_guard<std::mutex> lock(fonts().mutex);
    TTF_Font* font = ttf_ready() ? font_for(font_file, points) : nullptr;
    if (!font) return text_placeholder(name);
    if (utf8.empty()) return std::make_shared<Texture>(0, TTF_FontHeight(font), std::vector<uint8_t>{}, name);

    const SDL_Color c{color.r, color.g, color.b, color.a};
    SDL_Surface* s = nullptr;
    if (utf8.find('\n') != std::string::npos) {
        TTF_SetFontWrappedAlign(font, TTF_WRAPPED_ALIGN_CENTER);
        s = TTF_RenderUTF8_Blended_Wrapped(font, utf8.c_str(), c, 0);  // 0: break only at newlines
    } else {
        s = TTF_RenderUTF8_Blended(font, utf8.c_str(), c);
    }
    if (!s) {
        // Zero-width text (only spaces the font has no advance for, or invalid UTF-8).
        return std::make_shared<Texture>(0, TTF_FontHeight(font), std::vector<uint8_t>{}, name);
    }
    TexturePtr tex = surface_to_texture(s, name);
    SDL_FreeSurface(s);
    return tex ? tex : text_placeholder(name);
}

void close_fonts() {
    Fonts& f = fonts();
    std::lock_guard<std::mutex> lock(f.mutex);
    for (auto& [key, font] : f.open)
        if (font) TTF_CloseFont(font);
    // The closed pointers must leave the table, or font_for would return them; the next text opens
    // its font anew.
    f.open.clear();
    f.reported.clear();
}

}  // namespace engine
