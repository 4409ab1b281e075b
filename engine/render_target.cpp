#include "engine/render_target.h"

#include <chrono>
#include <memory>

#include "engine/director.h"
#include "engine/log.h"
#include "engine/picture_buffers.h"
#include "engine/png_writer.h"
#include "engine/sdl_canvas.h"
#include "engine/settings_store.h"

namespace engine {

namespace {
// Headless runs draw nothing until a picture is asked for: the first capture makes a canvas.
Canvas* drawing_canvas() {
    if (Canvas* c = Director::get().canvas()) return c;
    static std::unique_ptr<SdlCanvas> headless;
    if (!headless) headless = SdlCanvas::headless(SdlCanvas::kDesignWidth, SdlCanvas::kDesignHeight);
    return headless.get();
}
}  // namespace

bool RenderTarget::init(int width, int height) {
    if (width <= 0 || height <= 0 || width > 8192 || height > 8192) return false;
    width_ = width;
    height_ = height;
    set_content_size({static_cast<float>(width), static_cast<float>(height)});
    return true;
}

void RenderTarget::prepare(int width, int height) {
    keep_picture_buffers(true);  // a retake reads back into the last picture's memory, headless too
    Director::get().forget_offscreen(false);
    Canvas* c = Director::get().canvas();
    if (!c) return;
    c->prepare_offscreen(width, height);
    prepare_png_writes(width, height);
}

void RenderTarget::let_go_prepared() {
    Director::get().forget_offscreen(true);
    forget_png_writes();
    keep_picture_buffers(false);
}

void RenderTarget::capture(Node* root, const std::vector<Node*>& left_out) {
    Canvas* canvas = drawing_canvas();
    if (!canvas || !root || !canvas->begin_offscreen(width_, height_)) {
        log("render target: cannot draw a %dx%d picture", width_, height_);
        texture_.reset();
        return;
    }
    std::vector<Node*> hidden;
    for (Node* n : left_out)
        if (n && n->visible()) n->set_visible(false), hidden.push_back(n);
    const Affine world = root->node_to_world();
    root->visit(*canvas, root->parent() ? root->parent()->node_to_world() : Affine::identity());
    for (Node* n : hidden) n->set_visible(true);
    texture_ = canvas->end_offscreen("render target");
    // A picture whose pixels are still on the GPU cannot say whether it is opaque: it stands in for nothing.
    if (texture_ && !texture_->pixels_pending() && canvas == Director::get().canvas())
        Director::get().stand_in().offer(root, texture_, world, left_out);
}

bool RenderTarget::save_to_file(const std::string& file_name) {
    if (!texture_) {
        log("render target: nothing captured to save as %s", file_name.c_str());
        return false;
    }
    const std::string dir = SettingsStore::shared()->dir();
    const std::string path = (dir.empty() ? std::string(".") : dir) + "/" + file_name;
    // The picture's own pixels, no copy on the frame; those still on the GPU are read back when
    // the writing begins, a frame later on a page.
    if (texture_->pixels_pending())
        pending_ = save_png_async(path, texture_->width(), texture_->height(),
                                  SharedPixels([picture = texture_] { return picture->shared_pixels(); }));
    else
        pending_ = save_png_async(path, texture_->width(), texture_->height(), texture_->shared_pixels());
    return true;
}

bool RenderTarget::saved() {
    if (!pending_.valid()) return false;
    // A write still waiting for the time between frames is finished now.
    if (pending_.wait_for(std::chrono::seconds(0)) != std::future_status::ready) wait_for_png_writes();
    return pending_.get();
}

}  // namespace engine
