#include "engine/sdl_canvas.h"

#include <SDL.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>

#include "engine/log.h"

namespace engine {

namespace {

std::atomic<uint64_t> next_canvas_id{1};

// What Texture::backend points to when one of our canvases uploaded it: one SDL texture per canvas.
struct UploadedCopies {
    struct Copy {
        uint64_t canvas;
        std::weak_ptr<int> canvas_life;
        SDL_Texture* texture;
    };
    std::vector<Copy> copies;
};

void free_uploaded_copies(void* p) {
    auto* list = static_cast<UploadedCopies*>(p);
    for (auto& c : list->copies)
        if (!c.canvas_life.expired()) SDL_DestroyTexture(c.texture);  // else it went with its renderer
    delete list;
}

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

// With premultiplied blending the opacity has to scale the colour channels as well.
Color4B premultiply(Color4B c) {
    auto mul = [&](uint8_t v) { return uint8_t((unsigned(v) * c.a + 127) / 255); };
    return Color4B{mul(c.r), mul(c.g), mul(c.b), c.a};
}

const int kQuadIndices[6] = {0, 1, 2, 0, 2, 3};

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
    : renderer_(renderer), surface_(surface), software_(software), id_(next_canvas_id++), life_(std::make_shared<int>(0)) {}

SdlCanvas::~SdlCanvas() {
    batch_vertices_.clear();  // nothing more is drawn
    for (SDL_Texture* t : offscreen_) SDL_DestroyTexture(t);
    life_.reset();  // textures still holding copies now know that the renderer frees them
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

Vec2 SdlCanvas::to_design(Vec2 px) const {
    int w = 0, h = 0;
    SDL_GetRendererOutputSize(renderer_, &w, &h);
    if (w <= 0 || h <= 0) return {};
    return {px.x * design_.width / float(w), (float(h) - px.y) * design_.height / float(h)};
}

SDL_Texture* SdlCanvas::texture_for(const Texture& tex) {
    auto& t = const_cast<Texture&>(tex);  // the upload is a cache; the picture does not change
    UploadedCopies* list = nullptr;
    if (t.backend && t.backend_free == &free_uploaded_copies) {
        list = static_cast<UploadedCopies*>(t.backend);
        for (auto it = list->copies.begin(); it != list->copies.end();) {
            if (it->canvas_life.expired()) {
                it = list->copies.erase(it);
                continue;
            }
            if (it->canvas == id_) return it->texture;
            ++it;
        }
    } else if (t.backend) {
        return nullptr;  // someone else's back-end data; draw_texture uploads a one-off copy
    }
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
    t.release_pixels();  // the renderer has its own copy now
    // Smooth scaling where a GPU does it; the software renderer's smooth path is several times slower.
    SDL_SetTextureScaleMode(sdl, software_ ? SDL_ScaleModeNearest : SDL_ScaleModeLinear);
    if (!list) {
        list = new UploadedCopies;
        t.backend = list;
        t.backend_free = &free_uploaded_copies;
        t.backend_owner = id_;
    }
    list->copies.push_back({id_, life_, sdl});
    return sdl;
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
    SDL_Texture* sdl = texture_for(tex);
    bool one_off = false;
    if (!sdl && tex.backend && tex.backend_free != &free_uploaded_copies) {
        sdl = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STATIC, tex.width(), tex.height());
        if (sdl) SDL_UpdateTexture(sdl, nullptr, tex.pixels().data(), tex.width() * 4);
        one_off = true;
    }
    if (!sdl) return;
    if (!set_texture_blend(sdl, blend)) blend = Blend::Alpha;
    const Color4B c = blend == Blend::Premultiplied ? premultiply(color) : color;

    // Where the image's edges go in output pixels (rows counted downwards).
    const Vec2 origin = to_pixels(world.apply({0, 0}));
    const Vec2 right = to_pixels(world.apply({content.width, 0})) - origin;  // along the image's rows
    const Vec2 up = to_pixels(world.apply({0, content.height})) - origin;    // bottom to top
    const Vec2 down{-up.x, -up.y};                                           // top row to bottom row
    const float len_r = snap_to_pixel(std::hypot(right.x, right.y)), len_d = snap_to_pixel(std::hypot(down.x, down.y));
    if (len_r < 1e-4f || len_d < 1e-4f) {
        if (one_off) SDL_DestroyTexture(sdl);
        return;
    }
    const bool rectangle = std::abs(right.x * down.x + right.y * down.y) <= 1e-3f * len_r * len_d;
    if (rectangle && !software_ && !one_off) {
        // On a GPU a quad is exact: batched with the quads of the same texture drawn just before.
        const Vec2 corners[4] = {origin + up, origin + up + right, origin + right, origin};
        batch_quad(sdl, blend, corners, flip_y, c);
    } else if (rectangle) {
        flush_batch();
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
        flush_batch();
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
    flush_batch();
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
    flush_batch();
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
    flush_batch();
    SDL_SetRenderDrawColor(renderer_, color.r, color.g, color.b, color.a);
    SDL_RenderClear(renderer_);
}

std::vector<uint8_t> SdlCanvas::read_pixels() {
    flush_batch();
    const int w = pixel_width(), h = pixel_height();
    if (w <= 0 || h <= 0) return {};
    std::vector<uint8_t> px(size_t(w) * h * 4);
    if (SDL_RenderReadPixels(renderer_, nullptr, SDL_PIXELFORMAT_RGBA32, px.data(), w * 4) != 0) {
        engine::log("Cannot read back the picture: %s", SDL_GetError());
        return {};
    }
    return px;
}

bool SdlCanvas::begin_offscreen(int width, int height) {
    flush_batch();
    if (width <= 0 || height <= 0) return false;
    SDL_Texture* target = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_TARGET, width, height);
    if (!target) {
        engine::log("Cannot create a %dx%d offscreen picture: %s", width, height, SDL_GetError());
        return false;
    }
    if (SDL_SetRenderTarget(renderer_, target) != 0) {
        engine::log("Cannot draw into an offscreen picture: %s", SDL_GetError());
        SDL_DestroyTexture(target);
        return false;
    }
    offscreen_.push_back(target);
    clear(Color4B{0, 0, 0, 0});
    return true;
}

TexturePtr SdlCanvas::end_offscreen(const std::string& name) {
    flush_batch();
    if (offscreen_.empty()) return nullptr;
    const int w = pixel_width(), h = pixel_height();
    std::vector<uint8_t> px = read_pixels();  // rows from the top of the design area
    SDL_Texture* done = offscreen_.back();
    offscreen_.pop_back();
    SDL_SetRenderTarget(renderer_, offscreen_.empty() ? nullptr : offscreen_.back());
    if (px.empty()) {
        SDL_DestroyTexture(done);
        return nullptr;
    }
    // The picture is on this renderer already: the offscreen texture becomes the new texture's
    // uploaded copy, so that showing the capture costs no second upload of the same pixels.
    auto tex = std::make_shared<Texture>(w, h, std::move(px), name);
    SDL_SetTextureScaleMode(done, software_ ? SDL_ScaleModeNearest : SDL_ScaleModeLinear);
    auto* list = new UploadedCopies;
    list->copies.push_back({id_, life_, done});
    tex->backend = list;
    tex->backend_free = &free_uploaded_copies;
    tex->backend_owner = id_;
    return tex;
}

void SdlCanvas::batch_quad(SDL_Texture* sdl, Blend blend, const Vec2 corners[4], bool flip_y, Color4B c) {
    if (sdl != batch_texture_ || blend != batch_blend_) flush_batch();
    batch_texture_ = sdl;
    batch_blend_ = blend;
    // Corners: top left, top right, bottom right, bottom left of the image as it stands.
    const float top = flip_y ? 1.f : 0.f, bottom = flip_y ? 0.f : 1.f;
    const SDL_FPoint uv[4] = {{0, top}, {1, top}, {1, bottom}, {0, bottom}};
    const int base = int(batch_vertices_.size());
    for (int i = 0; i < 4; ++i) batch_vertices_.push_back(SDL_Vertex{SDL_FPoint{corners[i].x, corners[i].y}, sdl_color(c), uv[i]});
    for (int i : kQuadIndices) batch_indices_.push_back(base + i);
}

void SdlCanvas::flush_batch() {
    if (batch_vertices_.empty()) return;
    set_texture_blend(batch_texture_, batch_blend_);
    SDL_RenderGeometry(renderer_, batch_texture_, batch_vertices_.data(), int(batch_vertices_.size()), batch_indices_.data(),
                       int(batch_indices_.size()));
    batch_vertices_.clear();
    batch_indices_.clear();
    batch_texture_ = nullptr;
}

void SdlCanvas::present() {
    flush_batch();
    if (!surface_) SDL_RenderPresent(renderer_);
}

}  // namespace engine
