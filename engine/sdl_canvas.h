#pragma once
// The canvas on SDL2's renderer: in a window (GPU accelerated where there is a driver for it) or
// headless, on the software renderer drawing into an RGBA surface.
//
// Coordinates: draws come in design units (origin bottom left, y up). The design area (768 x 1024
// unless set otherwise) is stretched over the whole output with no borders: a design point (x, y)
// lands on the pixel (x * pixel_width / design_width, pixel_height - y * pixel_height / design_height),
// pixel rows counted from the top.
//
// The canvas owns its GPU copies of the pictures, one per picture, made on the first draw or
// handed over ahead of it (upload_ahead), and let go once the picture is gone (each frame's clear);
// a picture drawn by several canvases gets one copy on each. Pictures may outlive the canvas.
#include <SDL_render.h>

#include <functional>
#include <memory>
#include <unordered_map>
#include <vector>

#include "engine/canvas.h"

struct SDL_Renderer;
struct SDL_Surface;
struct SDL_Texture;
struct SDL_Window;
struct SDL_Vertex;

namespace engine {

struct GlReadBack;

class SdlCanvas : public Canvas {
public:
    static constexpr int kDesignWidth = 768;
    static constexpr int kDesignHeight = 1024;

    // On the window's renderer; null (and one log line) if SDL cannot make a renderer for it.
    static std::unique_ptr<SdlCanvas> for_window(SDL_Window* window, bool vsync = true);
    // Headless: the software renderer drawing into an RGBA surface of width x height pixels.
    static std::unique_ptr<SdlCanvas> headless(int width = kDesignWidth, int height = kDesignHeight);

    ~SdlCanvas() override;
    SdlCanvas(const SdlCanvas&) = delete;
    SdlCanvas& operator=(const SdlCanvas&) = delete;

    void set_design_size(Size size) { design_ = size; }
    Size design_size() const { return design_; }

    void draw_texture(const Texture& tex, const Affine& world, Size content, Color4B color,
                      Blend blend = Blend::Alpha, bool flip_y = false) override;
    void fill_rect(const Affine& world, Size size, Color4B color) override;
    void draw_triangles(const Texture* tex, std::span<const ColoredVertex> vertices, Blend blend) override;

    void clear(Color4B color) override;
    int pixel_width() const override;
    int pixel_height() const override;
    std::vector<uint8_t> read_pixels() override;
    bool begin_offscreen(int width, int height) override;
    void prepare_offscreen(int width, int height) override;
    void forget_offscreen() override;
    bool offscreen_ready() const { return ready_ != nullptr; }
    TexturePtr end_offscreen(const std::string& name) override;

    // Shows the frame in the window (nothing to do headless).
    void present();
    // The renderer lost what it held: after a reset of its targets, what was drawn into offscreen
    // pictures (the picture kept ready for a capture is made again); after a reset of the device,
    // every uploaded picture too (each is uploaded again when it is next drawn).
    void renderer_reset(bool device_lost);
    // Design point to output pixel (tests; the front ends map pointers through the view).
    Vec2 to_pixels(Vec2 design) const;

    // On a GPU, upright and turned images wait until something else is drawn or the frame is
    // shown; then those that later opaque images cover completely are left out (the picture is
    // the same), and the rest go to the renderer in runs of one texture per geometry call.
    // Looking for covered images costs a little per image: a frame that finds few has the next
    // frames skip the search, until one of them looks again.
    void set_occlusion_culling(bool on) {
        occlusion_culling_ = on;
        frames_until_culling_ = 0;
    }
    // Images left out since the canvas was last cleared.
    int images_left_out() const { return left_out_; }
    // Sends every waiting image to the renderer.
    void flush();
    // Runs of images reaching past the output's edge sent so far to the GPU driver as draws of
    // their own, apart from the images inside before and after them.
    uint64_t runs_apart() const { return runs_apart_; }

    // Hands the renderer, ahead of their first draw, pictures the front end offers that this canvas
    // has no copy of yet: those whose upload is expected to fit in `seconds` (from their size and
    // what this canvas's uploads took so far), while the time lasts. Returns how many it uploaded.
    // `offered` names the offer (the cache's count of arrivals): once every picture of an offer
    // is uploaded, the same offer again costs nothing, and `pictures` is not even asked. The
    // front end calls it between frames with what is left of the frame's time, so that a
    // screen's first frame does not upload its whole stage at once.
    int upload_ahead(uint64_t offered, const std::function<std::vector<TexturePtr>()>& pictures, double seconds);
    // This canvas holds its own copy of the picture.
    bool has_copy(const Texture& tex) const;
    // What this canvas expects an upload to take, per byte (seconds).
    double upload_seconds_per_byte() const { return upload_seconds_per_byte_; }
    // Pictures handed to the renderer so far (each first draw of a texture on this canvas), and
    // their bytes: what a frame that stutters on a new screen spends its time on.
    uint64_t uploads() const { return uploads_; }
    // Frames put on the window so far (a headless canvas puts none).
    uint64_t presents() const { return presents_; }
    uint64_t uploaded_bytes() const { return uploaded_bytes_; }
    // The copies this canvas holds now (of pictures alive or not yet found gone), and their bytes
    // (width * height * 4 each).
    struct Copies {
        size_t count = 0, bytes = 0, of_gone = 0;
    };
    Copies copies() const;

    // For a front end with one thread (a page): from now on an offscreen picture is not read back
    // in the frame that draws it, where the read-back waits for the GPU to draw it first. It shows
    // through this canvas's copy at once; its pixels are read when first asked for, or by
    // read_back_waiting at the start of a later frame, once the GPU has drawn it.
    void set_read_back_later(bool on) { read_back_later_ = on; }
    // Reads back the offscreen pictures waiting for it; returns how many.
    int read_back_waiting();
    bool read_backs_waiting() const;

    SDL_Renderer* renderer() const { return renderer_; }
    // The headless surface (null on a window).
    SDL_Surface* surface() const { return surface_; }
    bool is_software() const { return software_; }

private:
    SdlCanvas(SDL_Renderer* renderer, SDL_Surface* surface, bool software);
    SDL_Texture* texture_for(const Texture& tex);
    void keep_copy(const Texture& tex, std::weak_ptr<const Texture> picture, SDL_Texture* sdl);
    // Frees the copies of the pictures that are gone.
    void let_go_of_gone_pictures();
    struct GpuCopy {
        std::weak_ptr<const Texture> picture;
        SDL_Texture* texture;
    };
    std::unordered_map<const Texture*, GpuCopy> copies_;
    // An image spanning origin + right * u + up * (1 - v) for texture coordinates (u, v), v down
    // from its top row (mirrored when flip_y).
    void add_image(const Texture& tex, SDL_Texture* sdl, Blend blend, Vec2 origin, Vec2 right, Vec2 up, bool flip_y, Color4B c);
    void leave_out_covered();
    void send_run(SDL_Texture* sdl, Blend blend, bool apart);
    struct WaitingImage {
        SDL_Texture* texture;
        Blend blend;
        int first_vertex;      // four corners in waiting_vertices_
        float x0, y0, x1, y1;  // the output pixels it can touch
        bool solid;            // hides what lies beneath it within `core`
        bool left_out;
        Vec2 core[4];
    };
    std::vector<WaitingImage> waiting_;
    std::vector<SDL_Vertex> waiting_vertices_;
    std::vector<SDL_Vertex> run_vertices_;
    std::vector<int> run_indices_;
    std::vector<uint8_t> covered_;  // tiles of the output hidden by images drawn later
    bool occlusion_culling_ = true;
    int left_out_ = 0;
    uint64_t runs_apart_ = 0;
    int frames_until_culling_ = 0;      // frames to draw without looking for covered images
    int looked_at_ = 0, hidden_ = 0;    // images culling looked at, and left out, in this frame
    bool set_texture_blend(SDL_Texture* t, Blend blend);
    uint64_t uploads_ = 0, uploaded_bytes_ = 0;
    uint64_t presents_ = 0;
    uint64_t all_uploaded_at_ = ~uint64_t(0);  // the offer of which nothing was left to upload
    double upload_seconds_per_byte_ = 1e-3 / (1 << 20);  // a millisecond a megabyte until measured

    SDL_Renderer* renderer_ = nullptr;
    SDL_Surface* surface_ = nullptr;
    bool software_ = false;
    Size design_{float(kDesignWidth), float(kDesignHeight)};
    std::vector<SDL_Texture*> offscreen_;  // open offscreen pictures, innermost last
    // An offscreen picture made ready ahead (prepare_offscreen), and the size to keep ready.
    SDL_Texture* ready_ = nullptr;
    int ready_width_ = 0, ready_height_ = 0;
    int ready_wait_ = 0;  // frames to be shown before the next piece of getting it ready
    bool offscreen_stocked_ = false, offscreen_warmed_ = false;
    int warm_step_ = 0;
    TexturePtr warm_texel_;
    void get_offscreen_ready();
    // One step of warming the drawing into and from offscreen pictures; false when all are done.
    bool warm_offscreen(int step);
    SDL_Texture* new_offscreen(int width, int height);
    // What has been drawn into the open offscreen picture, as read_pixels gives it.
    std::vector<uint8_t> read_offscreen();
    // The pixels of an offscreen picture drawn earlier, still this canvas's copy of `tex`.
    std::vector<uint8_t> read_back(const Texture& tex, SDL_Texture* drawn);
    bool read_back_later_ = false;
    std::vector<std::weak_ptr<Texture>> reads_back_;  // offscreen pictures whose pixels wait
    const GlReadBack& gl_read_back();
    std::unique_ptr<GlReadBack> gl_read_back_;
};

}  // namespace engine
