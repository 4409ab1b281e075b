#pragma once
// Drawing a node tree into an offscreen picture, saving it as a PNG and showing it as an image.
#include <future>
#include <string>
#include <vector>

#include "engine/node.h"
#include "engine/texture.h"

namespace engine {

class RenderTarget : public Node {
public:
    static RenderTarget* create(int width, int height) { return make<RenderTarget>(width, height); }
    using Node::init;
    bool init(int width, int height);
    // Has the frames' canvas keep a picture of this size ready, so that taking one costs the frame
    // no set-up (headless runs draw nothing and keep nothing ready), and the picture writer ready
    // to save one as quickly the first time as the next.
    static void prepare(int width, int height);
    // The screen that takes pictures has left: the picture kept ready (as the next frame is
    // drawn), the read-back buffers kept for the next capture and the writer's scratch memory go
    // back to the system, until the next prepare().
    static void let_go_prepared();
    // Clears the target, draws `root` with everything below it but the `left_out` nodes (as it
    // would be drawn on stage), and keeps the picture. Taken at the end of a step, the picture
    // is offered to the director to stand in for root's look in the frame drawn after the step
    // (engine/stand_in.h).
    void capture(Node* root, const std::vector<Node*>& left_out = {});
    // The picture as a texture, upright: an image node made from it shows what was drawn.
    TexturePtr texture() const { return texture_; }
    // Saves the picture as a PNG with alpha in the app's writable directory (the settings
    // store's directory), completely written before it appears under its name.
    // The file is encoded off the frame loop; saved() waits for it and tells whether it was written.
    bool save_to_file(const std::string& file_name);
    bool saved();
    const char* type_name() const override { return "RenderTarget"; }

private:
    int width_ = 0, height_ = 0;
    TexturePtr texture_;
    std::shared_future<bool> pending_;
};

}  // namespace engine
