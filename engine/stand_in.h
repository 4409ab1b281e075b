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
    static void offer(Node* root, TexturePtr picture, const Affine& pictured_at, const std::vector<Node*>& left_out);
    static void drop();
    static bool any() { return root_ != nullptr; }
    // From the node's visit: draws the picture and the left-out nodes over it and returns true,
    // or returns false when the node is to be drawn as it is.
    static bool draw_instead(Node* node, Canvas& canvas, const Affine& world);
    // How often a frame drew an offered picture, and how often it drew the look after all.
    static int used() { return used_; }
    static int declined() { return declined_; }

private:
    static bool fits(Node* node, const Affine& world);
    static bool is_left_out(const Node* n);
    static bool holds_left_out(const Node* n);
    static void draw_left_out(Node* node, Canvas& canvas, const Affine& world);

    static inline Node* root_ = nullptr;
    static inline TexturePtr picture_;
    static inline Affine pictured_at_;
    static inline std::vector<Node*> left_out_;
    static inline uint64_t frame_ = 0;
    static inline int used_ = 0;
    static inline int declined_ = 0;
};

}  // namespace engine
