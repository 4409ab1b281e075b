#include "engine/sdl_canvas.h"

#include <SDL.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>

#include "engine/allocator_tuning.h"
#include "engine/log.h"
#include "engine/picture_buffers.h"
#include "engine/texture.h"

namespace engine {

namespace {

SDL_BlendMode premultiplied_blend() {
    return SDL_ComposeCustomBlendMode(SDL_BLENDFACTOR_ONE, SDL_BLENDFACTOR_ONE_MINUS_SRC_ALPHA, SDL_BLENDOPERATION_ADD,
                                      SDL_BLENDFACTOR_ONE, SDL_BLENDFACTOR_ONE_MINUS_SRC_ALPHA, SDL_BLENDOPERATION_ADD);
}

SDL_BlendMode sdl_blend(Blend b) {
    switch (b) {
    case Blend::Alpha: return SDL_BLENDMODE_BLEND;
    case Blend::Additive: return SDL_BLENDMODE_ADD;
    case Blend::Premultiplied: return premultiplied_blend();
    case Blend::None: return SDL_BLENDMODE_NONE;
    }
    return SDL_BLENDMODE_BLEND;
}

SDL_Color sdl_color(Color4B c) { return SDL_Color{c.r, c.g, c.b, c.a}; }

// Every corner of the quad on the output (w x h pixels), its edges included.
bool quad_inside(const SDL_Vertex* v, int w, int h) {
    for (int i = 0; i < 4; ++i)
        if (v[i].position.x < 0 || v[i].position.y < 0 || v[i].position.x > float(w) || v[i].position.y > float(h)) return false;
    return true;
}

}  // namespace

// Reading an offscreen picture straight into our buffer where the renderer is OpenGL: the
// renderer's own read-back goes through a buffer of its own, fresh each time, and a second copy.
// Only reads: it changes no state the renderer keeps (the pack settings it sets before its reads).
struct GlReadBack {
    using PixelStore = void (*)(unsigned, int);
    using ReadPixels = void (*)(int, int, int, int, unsigned, unsigned, void*);
    using GetError = unsigned (*)();
    PixelStore pixel_store = nullptr;
    ReadPixels read_pixels = nullptr;
    GetError get_error = nullptr;
    static constexpr unsigned kPackRowLength = 0x0D02, kPackAlignment = 0x0D05;
    static constexpr unsigned kRgba = 0x1908, kUnsignedByte = 0x1401;

    static GlReadBack for_renderer(SDL_Renderer* r) {
        GlReadBack gl;
        SDL_RendererInfo info;
        if (SDL_GetRendererInfo(r, &info) != 0 || !info.name || std::strcmp(info.name, "opengl") != 0) return gl;
        gl.pixel_store = reinterpret_cast<PixelStore>(SDL_GL_GetProcAddress("glPixelStorei"));
        gl.read_pixels = reinterpret_cast<ReadPixels>(SDL_GL_GetProcAddress("glReadPixels"));
        gl.get_error = reinterpret_cast<GetError>(SDL_GL_GetProcAddress("glGetError"));
        if (!gl.pixel_store || !gl.read_pixels || !gl.get_error) gl = {};
        return gl;
    }
    explicit operator bool() const { return read_pixels != nullptr; }
    // The render target's rows come out top row first: the renderer draws targets that way up.
    bool read(int w, int h, uint8_t* out) const {
        while (get_error() != 0) {
        }
        pixel_store(kPackAlignment, 4);
        pixel_store(kPackRowLength, 0);
        read_pixels(0, 0, w, h, kRgba, kUnsignedByte, out);
        return get_error() == 0;
    }
    // Reads the whole picture of w x h into a scratch buffer of its own and drops it: the driver's
    // read-back made ready for the real one.
    void read_and_forget(int w, int h) const {
        std::vector<uint8_t> scratch(size_t(w) * size_t(h) * 4);
        read(w, h, scratch.data());
    }
};

namespace {

// With premultiplied blending the opacity has to scale the colour channels as well.
Color4B premultiply(Color4B c) {
    auto mul = [&](uint8_t v) { return uint8_t((unsigned(v) * c.a + 127) / 255); };
    return Color4B{mul(c.r), mul(c.g), mul(c.b), c.a};
}

const int kQuadIndices[6] = {0, 1, 2, 0, 2, 3};

// Occlusion is tracked on tiles of kTile x kTile output pixels.
constexpr int kTile = 8;

// Whole-number floor and ceiling without a library call (culling does a few per image), for
// values well inside the range of an int (clamped to it).
int floor_int(float v) {
    v = std::clamp(v, -1e6f, 1e6f);
    const int i = int(v);
    return i - (v < float(i) ? 1 : 0);
}
int ceil_int(float v) {
    v = std::clamp(v, -1e6f, 1e6f);
    const int i = int(v);
    return i + (v > float(i) ? 1 : 0);
}

// A convex quad as four inward edges: n . p >= c inside.
struct QuadEdges {
    Vec2 n[4];
    float c[4];
    float inv_nx[4];  // 1 / n.x, 0 where the edge runs along x
    // False for a quad too thin to hide anything.
    static bool make(const Vec2 q[4], QuadEdges& out) {
        const float twice_area = (q[1].x - q[0].x) * (q[2].y - q[0].y) - (q[2].x - q[0].x) * (q[1].y - q[0].y);
        if (std::abs(twice_area) < 1) return false;
        const float winding = twice_area > 0 ? 1.f : -1.f;
        for (int i = 0; i < 4; ++i) {
            const Vec2 a = q[i], e = q[(i + 1) % 4] - a;
            const float len = std::sqrt(e.x * e.x + e.y * e.y);
            if (len <= 0) return false;
            out.n[i] = Vec2{-e.y, e.x} * (winding / len);
            out.c[i] = out.n[i].x * a.x + out.n[i].y * a.y;
            out.inv_nx[i] = std::abs(out.n[i].x) > 1e-6f ? 1.f / out.n[i].x : 0.f;
        }
        return true;
    }
    // The tiles of one row (pixel centres from y0 to y1) that lie inside by at least `margin`
    // pixels: [first, last], empty when first > last. Tiles are kTile wide, their pixel centres
    // from tx * kTile + 0.5 to (tx + 1) * kTile - 0.5. On each edge only a tile's corner nearest to
    // it counts.
    void row_inside(float y0, float y1, float margin, int& first, int& last) const {
        constexpr float kInvTile = 1.f / float(kTile);
        for (int i = 0; i < 4 && first <= last; ++i) {
            const float k = c[i] + margin - n[i].y * (n[i].y >= 0 ? y0 : y1);
            if (inv_nx[i] > 0) {
                first = std::max(first, ceil_int((k * inv_nx[i] - 0.5f) * kInvTile));
            } else if (inv_nx[i] < 0) {
                last = std::min(last, floor_int((k * inv_nx[i] + 0.5f) * kInvTile) - 1);
            } else if (k > 0) {
                last = first - 1;
            }
        }
    }
};

// The renderer cuts a copy's rectangle down to whole pixels. Turning leaves float noise on edges
// that are whole pixels in truth (47.99999 for 48), which would cost the image a row and column
// and a resampling pass on the software renderer: values that close to a whole pixel are taken
// as that pixel.
float snap_to_pixel(float v) {
    const float r = std::round(v);
    return std::abs(v - r) < 1e-3f ? r : v;
}

}  // namespace

SdlCanvas::SdlCanvas(SDL_Renderer* renderer, SDL_Surface* surface, bool software)
    : renderer_(renderer), surface_(surface), software_(software) {}

SdlCanvas::~SdlCanvas() {
    read_back_waiting();  // their pixels outlive this canvas
    waiting_.clear();  // nothing more is drawn
    for (auto& [picture, copy] : copies_) SDL_DestroyTexture(copy.texture);
    for (SDL_Texture* t : offscreen_) SDL_DestroyTexture(t);
    if (ready_) SDL_DestroyTexture(ready_);
    if (renderer_) SDL_DestroyRenderer(renderer_);
    if (surface_) SDL_FreeSurface(surface_);
}

std::unique_ptr<SdlCanvas> SdlCanvas::for_window(SDL_Window* window, bool vsync) {
    // SDL stops batching draws when the front-end picks a render driver by name; we never touch the
    // driver's state behind SDL's back, so batching is safe, and it saves the driver a full state
    // set-up per image.
    SDL_SetHint(SDL_HINT_RENDER_BATCHING, "1");
    Uint32 flags = SDL_RENDERER_ACCELERATED | SDL_RENDERER_TARGETTEXTURE | (vsync ? SDL_RENDERER_PRESENTVSYNC : 0);
    SDL_Renderer* r = SDL_CreateRenderer(window, -1, flags);
    bool software = false;
    if (!r) {
        r = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE | SDL_RENDERER_TARGETTEXTURE);
        software = true;
    }
    if (!r) {
        engine::log("Cannot create a renderer for the window: %s", SDL_GetError());
        return nullptr;
    }
    SDL_RendererInfo info;
    if (SDL_GetRendererInfo(r, &info) == 0) software = software || (info.flags & SDL_RENDERER_SOFTWARE);
    return std::unique_ptr<SdlCanvas>(new SdlCanvas(r, nullptr, software));
}

std::unique_ptr<SdlCanvas> SdlCanvas::headless(int width, int height) {
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_RGBA32);
    if (!s) {
        engine::log("Cannot create a %dx%d drawing surface: %s", width, height, SDL_GetError());
        return nullptr;
    }
    SDL_Renderer* r = SDL_CreateSoftwareRenderer(s);
    if (!r) {
        engine::log("Cannot create the software renderer: %s", SDL_GetError());
        SDL_FreeSurface(s);
        return nullptr;
    }
    auto canvas = std::unique_ptr<SdlCanvas>(new SdlCanvas(r, s, true));
    canvas->clear(Color4B{0, 0, 0, 255});
    return canvas;
}

int SdlCanvas::pixel_width() const {
    int w = 0, h = 0;
    SDL_GetRendererOutputSize(renderer_, &w, &h);  // the render target's size while one is set
    return w;
}

int SdlCanvas::pixel_height() const {
    int w = 0, h = 0;
    SDL_GetRendererOutputSize(renderer_, &w, &h);
    return h;
}

Vec2 SdlCanvas::to_pixels(Vec2 p) const {
    int w = 0, h = 0;
    SDL_GetRendererOutputSize(renderer_, &w, &h);
    return {p.x * float(w) / design_.width, float(h) - p.y * float(h) / design_.height};
}

SDL_Texture* SdlCanvas::texture_for(const Texture& tex) {
    auto& t = const_cast<Texture&>(tex);  // the upload is a cache; the picture does not change
    std::weak_ptr<const Texture> picture = tex.weak_from_this();
    if (picture.expired()) return nullptr;  // not a shared picture: draw_texture uploads a one-off copy
    auto found = copies_.find(&tex);
    if (found != copies_.end()) {
        if (found->second.picture.lock().get() == &tex) return found->second.texture;
        // A picture gone, and this one made where it was.
        flush();
        SDL_DestroyTexture(found->second.texture);
        copies_.erase(found);
    }
    const Uint64 began = SDL_GetPerformanceCounter();
    SDL_Texture* sdl = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STATIC, t.width(), t.height());
    if (!sdl) {
        engine::log("Cannot upload image \"%s\" (%dx%d): %s", t.name().c_str(), t.width(), t.height(), SDL_GetError());
        return nullptr;
    }
    const auto& px = t.pixels();
    if (px.size() < size_t(t.width()) * t.height() * 4) {
        SDL_DestroyTexture(sdl);
        return nullptr;
    }
    SDL_UpdateTexture(sdl, nullptr, px.data(), t.width() * 4);
    const size_t bytes = px.size();
    ++uploads_;
    uploaded_bytes_ += bytes;
    if (!software_) t.find_silhouette();  // while the pixels are at hand
    t.release_pixels();  // the renderer has its own copy now
    // Smooth scaling where a GPU does it; the software renderer's smooth path is several times slower.
    SDL_SetTextureScaleMode(sdl, software_ ? SDL_ScaleModeNearest : SDL_ScaleModeLinear);
    // What uploads cost here, a running average per byte, for upload_ahead's planning.
    const double took = static_cast<double>(SDL_GetPerformanceCounter() - began) / static_cast<double>(SDL_GetPerformanceFrequency());
    if (bytes >= (64u << 10)) upload_seconds_per_byte_ += (took / double(bytes) - upload_seconds_per_byte_) / 4;
    keep_copy(tex, std::move(picture), sdl);
    return sdl;
}

void SdlCanvas::keep_copy(const Texture& tex, std::weak_ptr<const Texture> picture, SDL_Texture* sdl) {
    auto [at, fresh] = copies_.try_emplace(&tex, GpuCopy{picture, sdl});
    if (fresh) return;
    flush();  // the copy of a picture gone, where this one was made
    SDL_DestroyTexture(at->second.texture);
    at->second = {std::move(picture), sdl};
}

void SdlCanvas::let_go_of_gone_pictures() {
    bool flushed = false;
    for (auto it = copies_.begin(); it != copies_.end();) {
        if (!it->second.picture.expired()) {
            ++it;
            continue;
        }
        if (!flushed) flush();  // nothing waiting to be drawn may refer to it
        flushed = true;
        SDL_DestroyTexture(it->second.texture);
        it = copies_.erase(it);
    }
}

int SdlCanvas::upload_ahead(uint64_t offered, const std::function<std::vector<TexturePtr>()>& pictures, double seconds) {
    if (seconds <= 0 || offered == all_uploaded_at_) return 0;
    let_go_of_gone_pictures();
    const std::vector<TexturePtr> waiting = pictures();
    const double ticks = static_cast<double>(SDL_GetPerformanceFrequency());
    const Uint64 start = SDL_GetPerformanceCounter();
    int done = 0;
    bool left_some = false;
    for (const TexturePtr& tex : waiting) {
        if (!tex || tex->is_placeholder() || has_copy(*tex)) continue;
        const double spent = static_cast<double>(SDL_GetPerformanceCounter() - start) / ticks;
        const double bytes = double(tex->width()) * double(tex->height()) * 4;
        if (spent + bytes * upload_seconds_per_byte_ > seconds) {
            left_some = true;  // a later frame with more time to spare takes it
            continue;
        }
        if (texture_for(*tex)) ++done;
    }
    if (!left_some) all_uploaded_at_ = offered;
    // The decoded copies just handed to the renderer are freed: their memory goes back too.
    if (done > 0) give_back_freed_memory_soon();
    return done;
}

SdlCanvas::Copies SdlCanvas::copies() const {
    Copies c;
    for (const auto& [picture, copy] : copies_) {
        int w = 0, h = 0;
        SDL_QueryTexture(copy.texture, nullptr, nullptr, &w, &h);
        ++c.count;
        c.bytes += size_t(w) * size_t(h) * 4;
        if (copy.picture.expired()) ++c.of_gone;
    }
    return c;
}

bool SdlCanvas::has_copy(const Texture& tex) const {
    auto found = copies_.find(&tex);
    return found != copies_.end() && found->second.picture.lock().get() == &tex;
}

bool SdlCanvas::set_texture_blend(SDL_Texture* t, Blend blend) {
    if (SDL_SetTextureBlendMode(t, sdl_blend(blend)) == 0) return true;
    SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);  // the software renderer has no custom modes
    return false;
}

void SdlCanvas::draw_texture(const Texture& tex, const Affine& world, Size content, Color4B color, Blend blend,
                             bool flip_y) {
    if (tex.width() <= 0 || tex.height() <= 0) return;
    if (color.a == 0 && blend != Blend::None) return;
    // Where the image's edges go in output pixels (rows counted downwards).
    const Vec2 origin = to_pixels(world.apply({0, 0}));
    const Vec2 right = to_pixels(world.apply({content.width, 0})) - origin;  // along the image's rows
    const Vec2 up = to_pixels(world.apply({0, content.height})) - origin;    // bottom to top
    const Vec2 down{-up.x, -up.y};                                           // top row to bottom row
    const float len_r = snap_to_pixel(std::hypot(right.x, right.y)), len_d = snap_to_pixel(std::hypot(down.x, down.y));
    // Shrunk to nothing (a popup before it pops up): nothing to draw, and nothing to upload yet.
    if (len_r < 1e-4f || len_d < 1e-4f) return;

    SDL_Texture* sdl = texture_for(tex);
    bool one_off = false;
    if (!sdl && tex.weak_from_this().expired()) {
        sdl = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STATIC, tex.width(), tex.height());
        if (sdl) SDL_UpdateTexture(sdl, nullptr, tex.pixels().data(), tex.width() * 4);
        one_off = true;
    }
    if (!sdl) return;
    if (!set_texture_blend(sdl, blend)) blend = Blend::Alpha;
    const Color4B c = blend == Blend::Premultiplied ? premultiply(color) : color;
    const bool rectangle = std::abs(right.x * down.x + right.y * down.y) <= 1e-3f * len_r * len_d;
    if (rectangle && !software_ && !one_off) {
        // On a GPU a quad is exact: it waits with the images drawn before it.
        add_image(tex, sdl, blend, origin, right, up, flip_y, c);
    } else if (rectangle) {
        flush();
        // A rectangle, maybe turned and mirrored: a rotated copy is exact on every renderer.
        const double angle = std::atan2(double(right.y), double(right.x)) * 180.0 / M_PI;
        // After turning by `angle` (clockwise on screen), an unflipped image's rows run downwards along
        // (-sin, cos); if ours run the other way the image is mirrored top to bottom.
        const double rad = angle * M_PI / 180.0;
        const bool mirrored = (-std::sin(rad) * down.x + std::cos(rad) * down.y) < 0;
        const Vec2 top_left = origin + up;
        const Vec2 centre = top_left + right * 0.5f + down * 0.5f;
        const SDL_FRect dst{snap_to_pixel(centre.x - len_r / 2), snap_to_pixel(centre.y - len_d / 2), len_r, len_d};
        // Most draws are untinted and opaque: leave the texture's modulation alone for them.
        const bool tinted = c.r != 255 || c.g != 255 || c.b != 255;
        const bool faded = c.a != 255;
        if (tinted) SDL_SetTextureColorMod(sdl, c.r, c.g, c.b);
        if (faded) SDL_SetTextureAlphaMod(sdl, c.a);
        const int flip = (mirrored != flip_y) ? SDL_FLIP_VERTICAL : SDL_FLIP_NONE;
        if (std::abs(angle) < 1e-6)
            flip == SDL_FLIP_NONE ? SDL_RenderCopyF(renderer_, sdl, nullptr, &dst)
                                  : SDL_RenderCopyExF(renderer_, sdl, nullptr, &dst, 0, nullptr, SDL_RendererFlip(flip));
        else
            SDL_RenderCopyExF(renderer_, sdl, nullptr, &dst, angle, nullptr, SDL_RendererFlip(flip));
        if (tinted) SDL_SetTextureColorMod(sdl, 255, 255, 255);
        if (faded) SDL_SetTextureAlphaMod(sdl, 255);
    } else {
        flush();
        // Sheared (a turned child of a parent scaled unevenly): textured triangles. The software
        // renderer's triangle filler loses precision on big triangles with big textures, so the quad
        // is cut into cells of at most kCell pixels a side.
        constexpr float kCell = 96.f;
        const int nx = std::clamp(int(std::ceil(len_r / kCell)), 1, 64);
        const int ny = std::clamp(int(std::ceil(len_d / kCell)), 1, 64);
        std::vector<SDL_Vertex> v;
        v.reserve(size_t(nx) * ny * 6);
        auto vertex = [&](int i, int j) {  // i across, j up, in cells
            const float fx = float(i) / nx, fy = float(j) / ny;
            const Vec2 p = origin + right * fx + up * fy;
            const float tv = flip_y ? fy : 1.f - fy;
            return SDL_Vertex{SDL_FPoint{p.x, p.y}, sdl_color(c), SDL_FPoint{fx, tv}};
        };
        for (int j = 0; j < ny; ++j)
            for (int i = 0; i < nx; ++i) {
                const SDL_Vertex a = vertex(i, j), b = vertex(i + 1, j), t = vertex(i + 1, j + 1), d = vertex(i, j + 1);
                v.insert(v.end(), {a, b, t, a, t, d});
            }
        SDL_RenderGeometry(renderer_, sdl, v.data(), int(v.size()), nullptr, 0);
    }
    if (one_off) SDL_DestroyTexture(sdl);
}

void SdlCanvas::fill_rect(const Affine& world, Size size, Color4B color) {
    flush();
    const Vec2 corners[4] = {{0, 0}, {size.width, 0}, {size.width, size.height}, {0, size.height}};
    SDL_Vertex v[4];
    for (int i = 0; i < 4; ++i) {
        Vec2 p = to_pixels(world.apply(corners[i]));
        v[i].position = SDL_FPoint{p.x, p.y};
        v[i].color = sdl_color(color);
        v[i].tex_coord = SDL_FPoint{0, 0};
    }
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
    SDL_RenderGeometry(renderer_, nullptr, v, 4, kQuadIndices, 6);
}

void SdlCanvas::draw_triangles(const Texture* tex, std::span<const ColoredVertex> vertices, Blend blend) {
    flush();
    const size_t count = vertices.size() - vertices.size() % 3;
    if (count == 0) return;
    SDL_Texture* sdl = nullptr;
    if (tex) {
        if (tex->width() <= 0 || tex->height() <= 0) return;
        sdl = texture_for(*tex);
        if (!sdl) return;
        if (!set_texture_blend(sdl, blend)) blend = Blend::Alpha;
    } else if (SDL_SetRenderDrawBlendMode(renderer_, sdl_blend(blend)) != 0) {
        SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
        blend = Blend::Alpha;
    }
    std::vector<SDL_Vertex> out(count);
    for (size_t i = 0; i < count; ++i) {
        const ColoredVertex& in = vertices[i];
        Vec2 p = to_pixels(in.pos);
        out[i].position = SDL_FPoint{p.x, p.y};
        out[i].color = sdl_color(blend == Blend::Premultiplied ? premultiply(in.color) : in.color);
        out[i].tex_coord = SDL_FPoint{in.u, in.v};
    }
    SDL_RenderGeometry(renderer_, sdl, out.data(), int(count), nullptr, 0);
}

void SdlCanvas::clear(Color4B color) {
    flush();
    let_go_of_gone_pictures();
    get_offscreen_ready();
    left_out_ = 0;
    SDL_SetRenderDrawColor(renderer_, color.r, color.g, color.b, color.a);
    SDL_RenderClear(renderer_);
}

std::vector<uint8_t> SdlCanvas::read_pixels() {
    flush();
    const int w = pixel_width(), h = pixel_height();
    if (w <= 0 || h <= 0) return {};
    std::vector<uint8_t> px = take_picture_buffer(size_t(w) * h * 4);  // every byte is written below
    if (SDL_RenderReadPixels(renderer_, nullptr, SDL_PIXELFORMAT_RGBA32, px.data(), w * 4) != 0) {
        engine::log("Cannot read back the picture: %s", SDL_GetError());
        return {};
    }
    return px;
}

SDL_Texture* SdlCanvas::new_offscreen(int width, int height) {
    SDL_Texture* target = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_TARGET, width, height);
    if (!target) engine::log("Cannot create a %dx%d offscreen picture: %s", width, height, SDL_GetError());
    return target;
}

// A frame begins (its clear follows): one piece of getting the offscreen picture ready, a frame
// apart, so that no frame, least of all the capture's or a new screen's first, does much of it.
// The first picture drawn offscreen is slower than the next: its read-back fills fresh pages, and
// a GPU driver that makes its drawing code for each kind of draw and picture format on first use
// makes it then. A buffer for the read-back stocked, each kind of draw drawn once, a texel in
// size, into the ready picture, and the picture drawn once as a texture, do it ahead: one of them
// a frame.
void SdlCanvas::get_offscreen_ready() {
    if (!offscreen_.empty() || ready_width_ <= 0 || ready_wait_ > 0) return;
    if (!ready_) {
        ready_ = new_offscreen(ready_width_, ready_height_);
        // Cleared once now: the driver's memory for it is written through here, not in the capture.
        if (ready_ && SDL_SetRenderTarget(renderer_, ready_) == 0) {
            SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 0);
            SDL_RenderClear(renderer_);
            SDL_SetRenderTarget(renderer_, nullptr);
        }
    } else if (!offscreen_stocked_) {
        stock_picture_buffer(size_t(ready_width_) * size_t(ready_height_) * 4);  // what the read-back fills
        offscreen_stocked_ = true;
    } else if (!offscreen_warmed_) {
        offscreen_warmed_ = !warm_offscreen(warm_step_++);
    }
}

bool SdlCanvas::warm_offscreen(int step) {
    if (software_) return false;
    if (!warm_texel_) warm_texel_ = std::make_shared<Texture>(2, 2, std::vector<uint8_t>(2 * 2 * 4, 128), "warm-up");
    const Affine at = Affine::translation(0, 0);
    constexpr Blend kBlends[] = {Blend::None, Blend::Alpha, Blend::Additive, Blend::Premultiplied};
    constexpr int kIntoPicture = 6;  // four blendings of a picture, a fill, triangles
    if (step < kIntoPicture) {
        if (SDL_SetRenderTarget(renderer_, ready_) != 0) return false;
        offscreen_.push_back(ready_);
        if (step < 4) {
            draw_texture(*warm_texel_, at, {1, 1}, Color4B{255, 255, 255, 255}, kBlends[step]);
        } else if (step == 4) {
            fill_rect(at, {1, 1}, Color4B{255, 255, 255, 128});
        } else {
            const ColoredVertex tri[3] = {{{0, 0}, {255, 255, 255, 128}, 0, 0}, {{1, 0}, {255, 255, 255, 128}, 1, 0},
                                          {{0, 1}, {255, 255, 255, 128}, 0, 1}};
            draw_triangles(warm_texel_.get(), tri, Blend::Additive);
        }
        flush();
        offscreen_.pop_back();
        SDL_SetRenderTarget(renderer_, nullptr);
    } else if (step < kIntoPicture + 2) {
        // A picture taken is then shown (copied in place of the look it pictures, then in the
        // popup): one texel of it drawn on the output, which the frame's clear wipes next.
        SDL_SetTextureScaleMode(ready_, SDL_ScaleModeLinear);
        set_texture_blend(ready_, step == kIntoPicture ? Blend::None : Blend::Alpha);
        const SDL_Rect one{0, 0, 1, 1};
        SDL_RenderCopy(renderer_, ready_, &one, &one);
    } else if (step == kIntoPicture + 2) {
        // And read back, as the capture reads it.
        const GlReadBack& gl = gl_read_back();
        if (gl && SDL_SetRenderTarget(renderer_, ready_) == 0) {
            if (SDL_RenderFlush(renderer_) == 0) gl.read_and_forget(ready_width_, ready_height_);
            SDL_SetRenderTarget(renderer_, nullptr);
        }
    } else {
        warm_texel_.reset();
        return false;
    }
    SDL_RenderFlush(renderer_);
    return true;
}

void SdlCanvas::renderer_reset(bool device_lost) {
    waiting_.clear();  // their textures may be gone; the frame is drawn again anyway
    waiting_vertices_.clear();
    if (ready_) SDL_DestroyTexture(ready_);
    ready_ = nullptr;
    ready_wait_ = 1;
    if (!device_lost) return;
    // The copies made so far belong to the lost device: they are freed, and every picture is
    // uploaded again from its pixels (read again from its file where they were let go).
    for (auto& [picture, copy] : copies_) SDL_DestroyTexture(copy.texture);
    copies_.clear();
    all_uploaded_at_ = ~uint64_t(0);
    offscreen_stocked_ = offscreen_warmed_ = false;
    warm_step_ = 0;
    gl_read_back_.reset();
}

void SdlCanvas::prepare_offscreen(int width, int height) {
    if (width <= 0 || height <= 0 || (width == ready_width_ && height == ready_height_)) return;
    if (ready_) SDL_DestroyTexture(ready_);
    ready_ = nullptr;
    ready_width_ = width;
    ready_height_ = height;
    ready_wait_ = 2;  // not in the frame that asks (a new screen's first, often), nor the next
}

void SdlCanvas::forget_offscreen() {
    if (ready_) SDL_DestroyTexture(ready_);
    ready_ = nullptr;
    ready_width_ = ready_height_ = 0;
    offscreen_stocked_ = false;  // the read-back's buffer went with the pool's (keep_picture_buffers)
}

bool SdlCanvas::begin_offscreen(int width, int height) {
    flush();
    if (width <= 0 || height <= 0) return false;
    SDL_Texture* target = nullptr;
    if (ready_ && width == ready_width_ && height == ready_height_) {
        std::swap(target, ready_);
        ready_wait_ = 1;  // the next one is made once this frame is shown
    }
    else target = new_offscreen(width, height);
    if (!target) return false;
    if (SDL_SetRenderTarget(renderer_, target) != 0) {
        engine::log("Cannot draw into an offscreen picture: %s", SDL_GetError());
        SDL_DestroyTexture(target);
        return false;
    }
    offscreen_.push_back(target);
    clear(Color4B{0, 0, 0, 0});
    return true;
}

std::vector<uint8_t> SdlCanvas::read_offscreen() {
    flush();
    const GlReadBack& gl = gl_read_back();  // none on the software renderer
    const int w = pixel_width(), h = pixel_height();
    if (!gl || w <= 0 || h <= 0 || SDL_RenderFlush(renderer_) != 0) return read_pixels();
    std::vector<uint8_t> px = take_picture_buffer(size_t(w) * h * 4);  // every byte is written below
    if (gl.read(w, h, px.data())) return px;
    return read_pixels();
}

const GlReadBack& SdlCanvas::gl_read_back() {
    if (!gl_read_back_) gl_read_back_ = std::make_unique<GlReadBack>(GlReadBack::for_renderer(renderer_));
    return *gl_read_back_;
}

TexturePtr SdlCanvas::end_offscreen(const std::string& name) {
    flush();
    if (offscreen_.empty()) return nullptr;
    const int w = pixel_width(), h = pixel_height();
    // On a GPU the read-back waits for the picture to be drawn: where asked, that is left for later.
    const bool later = read_back_later_ && !software_;
    std::vector<uint8_t> px = later ? std::vector<uint8_t>() : read_offscreen();  // rows from the top
    SDL_Texture* done = offscreen_.back();
    offscreen_.pop_back();
    SDL_SetRenderTarget(renderer_, offscreen_.empty() ? nullptr : offscreen_.back());
    if (px.empty() && !later) {
        SDL_DestroyTexture(done);
        return nullptr;
    }
    // The picture is on this renderer already: the offscreen texture becomes the new texture's
    // uploaded copy, so that showing the capture costs no second upload of the same pixels.
    auto tex = std::make_shared<Texture>(w, h, std::move(px), name);
    SDL_SetTextureScaleMode(done, software_ ? SDL_ScaleModeNearest : SDL_ScaleModeLinear);
    keep_copy(*tex, tex, done);
    if (later) {
        tex->read_pixels_later([this, t = tex.get(), done] { return read_back(*t, done); });
        reads_back_.push_back(tex);
    }
    return tex;
}

std::vector<uint8_t> SdlCanvas::read_back(const Texture& tex, SDL_Texture* drawn) {
    reads_back_.erase(std::remove_if(reads_back_.begin(), reads_back_.end(),
                                     [&](const std::weak_ptr<Texture>& w) { return w.expired() || w.lock().get() == &tex; }),
                      reads_back_.end());
    auto copy = copies_.find(&tex);
    if (copy == copies_.end() || copy->second.texture != drawn) {
        engine::log("Cannot read back the picture: its copy on the canvas is gone");
        return {};
    }
    flush();
    if (SDL_SetRenderTarget(renderer_, drawn) != 0) {
        engine::log("Cannot read back the picture: %s", SDL_GetError());
        return {};
    }
    std::vector<uint8_t> px = read_pixels();  // rows from the top, as in the frame that drew it
    SDL_SetRenderTarget(renderer_, offscreen_.empty() ? nullptr : offscreen_.back());
    return px;
}

int SdlCanvas::read_back_waiting() {
    int read = 0;
    while (!reads_back_.empty()) {
        const TexturePtr tex = reads_back_.back().lock();
        if (!tex) {
            reads_back_.pop_back();
            continue;
        }
        tex->pixels();  // reads it back, and takes it off the list
        ++read;
    }
    return read;
}

bool SdlCanvas::read_backs_waiting() const {
    return std::any_of(reads_back_.begin(), reads_back_.end(), [](const std::weak_ptr<Texture>& w) { return !w.expired(); });
}

void SdlCanvas::add_image(const Texture& tex, SDL_Texture* sdl, Blend blend, Vec2 origin, Vec2 right, Vec2 up, bool flip_y,
                          Color4B c) {
    auto at = [&](Vec2 uv) { return origin + right * uv.x + up * (flip_y ? uv.y : 1.f - uv.y); };
    // Corners: top left, top right, bottom right, bottom left of the picture.
    const Vec2 uv[4] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    // What it can touch: its outline where transparent texels add nothing, else the whole quad;
    // a pixel wider for the rasterizer's rounding.
    const Silhouette* shape = tex.silhouette();
    const bool see_through_adds_nothing = blend == Blend::Alpha || blend == Blend::Additive;
    const Vec2* corners = uv;
    int count = 4;
    if (shape && see_through_adds_nothing) corners = shape->outline, count = shape->outline_count;
    if (count == 0) return;  // nothing of it shows
    // A picture opaque to its every texel, drawn unfaded, covers what lies beneath whatever the
    // blending: drawn without it, the picture is the same and the rasterizer reads nothing back.
    const bool opaque_all_over = shape && shape->has_core && shape->core_min.x <= 0 && shape->core_min.y <= 0 &&
                                 shape->core_max.x >= 1 && shape->core_max.y >= 1;
    const Blend drawn_with = blend == Blend::Alpha && c.a == 255 && opaque_all_over ? Blend::None : blend;
    WaitingImage w{sdl, drawn_with, int(waiting_vertices_.size()), 0, 0, 0, 0, false, false, {}};
    const SDL_Color color = sdl_color(c);
    for (const Vec2 t : uv) {
        const Vec2 p = at(t);
        waiting_vertices_.push_back(SDL_Vertex{SDL_FPoint{p.x, p.y}, color, SDL_FPoint{t.x, t.y}});
    }
    w.x0 = w.y0 = 1e30f, w.x1 = w.y1 = -1e30f;
    for (int i = 0; i < count; ++i) {
        const Vec2 p = at(corners[i]);
        w.x0 = std::min(w.x0, p.x), w.x1 = std::max(w.x1, p.x);
        w.y0 = std::min(w.y0, p.y), w.y1 = std::max(w.y1, p.y);
    }
    w.x0 -= 1, w.y0 -= 1, w.x1 += 1, w.y1 += 1;
    // Solid where its core is: fully opaque texels, drawn unfaded with alpha blending.
    if (shape && shape->has_core && blend == Blend::Alpha && c.a == 255) {
        w.solid = true;
        const Vec2 a = shape->core_min, b = shape->core_max;
        w.core[0] = at(a), w.core[1] = at({b.x, a.y}), w.core[2] = at(b), w.core[3] = at({a.x, b.y});
    }
    waiting_.push_back(w);
}

void SdlCanvas::leave_out_covered() {
    int w = 0, h = 0;
    SDL_GetRendererOutputSize(renderer_, &w, &h);
    if (w <= 0 || h <= 0) return;
    const int gw = (w + kTile - 1) / kTile, gh = (h + kTile - 1) / kTile;
    covered_.assign(size_t(gw) * size_t(gh), 0);
    auto tile_of = [](float v) { return floor_int(v) / kTile; };
    // From the last drawn to the first: an image whose every tile is hidden by images drawn after
    // it cannot be seen; a solid one that stays hides the tiles its core covers whole.
    for (size_t n = waiting_.size(); n-- > 0;) {
        WaitingImage& img = waiting_[n];
        if (img.x1 <= 0 || img.y1 <= 0 || img.x0 >= float(w) || img.y0 >= float(h)) {
            img.left_out = true;  // off the output altogether
            continue;
        }
        const int tx0 = std::max(0, tile_of(img.x0)), tx1 = std::min(gw - 1, tile_of(img.x1));
        const int ty0 = std::max(0, tile_of(img.y0)), ty1 = std::min(gh - 1, tile_of(img.y1));
        bool hidden = true;
        for (int ty = ty0; ty <= ty1 && hidden; ++ty)
            for (int tx = tx0; tx <= tx1 && hidden; ++tx) hidden = covered_[size_t(ty) * gw + tx] != 0;
        if (hidden) {
            img.left_out = true;
            continue;
        }
        if (!img.solid) continue;
        const Vec2* q = img.core;
        QuadEdges core;
        if (!QuadEdges::make(q, core)) continue;
        float cx0 = q[0].x, cx1 = q[0].x, cy0 = q[0].y, cy1 = q[0].y;
        for (int i = 1; i < 4; ++i) cx0 = std::min(cx0, q[i].x), cx1 = std::max(cx1, q[i].x), cy0 = std::min(cy0, q[i].y), cy1 = std::max(cy1, q[i].y);
        const int sx0 = std::max(0, tile_of(cx0)), sx1 = std::min(gw - 1, tile_of(cx1));
        const int sy0 = std::max(0, tile_of(cy0)), sy1 = std::min(gh - 1, tile_of(cy1));
        for (int ty = sy0; ty <= sy1; ++ty) {
            // Hidden: the tiles the centres of whose pixels are all inside the core.
            const float py0 = float(ty * kTile) + 0.5f, py1 = float((ty + 1) * kTile) - 0.5f;
            int first = sx0, last = sx1;
            core.row_inside(py0, py1, 0.05f, first, last);
            if (first <= last) std::memset(&covered_[size_t(ty) * gw + size_t(first)], 1, size_t(last - first + 1));
        }
    }
}

void SdlCanvas::send_run(SDL_Texture* sdl, Blend blend, bool apart) {
    if (run_vertices_.empty()) return;
    set_texture_blend(sdl, blend);
    // The renderer joins draws of one texture in a row into one: what it holds is sent first, and
    // this run on its own.
    if (apart) SDL_RenderFlush(renderer_);
    SDL_RenderGeometry(renderer_, sdl, run_vertices_.data(), int(run_vertices_.size()), run_indices_.data(), int(run_indices_.size()));
    if (apart) {
        SDL_RenderFlush(renderer_);
        ++runs_apart_;
    }
    run_vertices_.clear();
    run_indices_.clear();
}

void SdlCanvas::flush() {
    if (waiting_.empty()) return;
    if (occlusion_culling_ && frames_until_culling_ == 0 && waiting_.size() > 1) {
        leave_out_covered();
        looked_at_ += int(waiting_.size());
    }
    // An image that reaches past the output's edge has the GPU driver cut its triangles to the
    // output, and a driver may take a slow path for the whole draw that holds one (Mesa's software
    // one, at a cost that grows with the square of the draw's size): runs of such images go in
    // draws of their own, in their place among the others.
    int w = 0, h = 0;
    SDL_GetRendererOutputSize(renderer_, &w, &h);
    SDL_Texture* run_texture = nullptr;
    Blend run_blend = Blend::Alpha;
    bool run_apart = false;
    for (const WaitingImage& img : waiting_) {
        if (img.left_out) {
            ++left_out_;
            ++hidden_;
            continue;
        }
        const bool apart = !quad_inside(&waiting_vertices_[size_t(img.first_vertex)], w, h);
        if (img.texture != run_texture || img.blend != run_blend || apart != run_apart) send_run(run_texture, run_blend, run_apart);
        run_texture = img.texture;
        run_blend = img.blend;
        run_apart = apart;
        const int base = int(run_vertices_.size());
        run_vertices_.insert(run_vertices_.end(), waiting_vertices_.begin() + img.first_vertex,
                             waiting_vertices_.begin() + img.first_vertex + 4);
        for (int i : kQuadIndices) run_indices_.push_back(base + i);
    }
    send_run(run_texture, run_blend, run_apart);
    waiting_.clear();
    waiting_vertices_.clear();
}

void SdlCanvas::present() {
    flush();
    // A frame whose search hid under one image in twenty: the next frames do without it.
    constexpr int kFramesBetweenLooks = 30;
    if (looked_at_ > 0) frames_until_culling_ = hidden_ * 20 < looked_at_ ? kFramesBetweenLooks : 0;
    else if (frames_until_culling_ > 0) --frames_until_culling_;
    looked_at_ = hidden_ = 0;
    if (!surface_) {
        SDL_RenderPresent(renderer_);
        ++presents_;
    }
    if (ready_wait_ > 0) --ready_wait_;
}

}  // namespace engine
