#pragma once
// A picture of a node's look that stands in for the look in the frame that took it.
//
// A picture of the stage (the photo view's look, without its buttons and panels) is drawn offscreen
// at the end of a step; the frame drawn right after would rasterize the same look a second time.
// Offered the picture, that frame copies it in place of the look, and draws the nodes left out of
// the picture over it, as they are: the look is rasterized once. The frame shows what it would
// have shown, so the picture is used only when
//  - it is opaque all over (the look hides whatever lies beneath it),
//  - it was taken at the end of this frame's step or after it (nothing moved since),
//  - the stage itself is being drawn (not another picture),
//  - the node sits on stage as it sat in the picture,
//  - no part of the look drawn after a left-out node reaches that node's area (the left-out
//    nodes are drawn last);
// otherwise the frame draws the look itself. The offer ends with the next step.
//
// A render target offers its picture to the director's stand-in when it captures the stage; the
// director draws the next frame through it (draw_stage), which walks down to the look and only
// there chooses between the picture and the nodes. The other frames are drawn as the nodes are.
#include <vector>

#include "engine/geometry.h"
#include "engine/texture.h"

namespace engine {

class Canvas;
class Node;

class StandIn {
public:
    // `picture` shows `root` drawn at `pictured_at` (its world transform then) over the whole
    // design area, without the `left_out` nodes of its subtree.
    void offer(Node* root, TexturePtr picture, const Affine& pictured_at, const std::vector<Node*>& left_out);
    void drop();
    bool any() const { return root_ != nullptr; }
    // Draws `stage` (the running scene) as its nodes would, with the picture in place of the look
    // where it may stand in.
    void draw_stage(Node* stage, Canvas& canvas);
    // How often a frame drew an offered picture, and how often it drew the look after all.
    int used() const { return used_; }

private:
    void visit(Node* node, Canvas& canvas, const Affine& parent_world);
    bool draw_instead(Node* node, Canvas& canvas, const Affine& world);
    bool fits(Node* node, const Affine& world);
    bool is_left_out(const Node* n) const;
    bool holds_left_out(const Node* n) const;
    bool leads_to_root(const Node* n) const;
    void draw_left_out(Node* node, Canvas& canvas, const Affine& world);

    Node* root_ = nullptr;
    TexturePtr picture_;
    Affine pictured_at_;
    std::vector<Node*> left_out_;
    uint64_t frame_ = 0;
    int used_ = 0;
};

}  // namespace engine
