#pragma once
// The sprite scene that the drawing benchmarks draw on every side: n turned copies of one round
// sprite, at places and angles from a fixed seed.
#include <memory>
#include <vector>

#include "engine/image_node.h"
#include "engine/layer.h"
#include "engine/random.h"
#include "engine/texture.h"

namespace bench {

constexpr int kSide = 48;  // the sprite's side, pixels

// A pink disc on a transparent square, RGBA rows from the top.
inline std::vector<uint8_t> sprite_pixels() {
    std::vector<uint8_t> px(kSide * kSide * 4);
    for (int y = 0; y < kSide; ++y)
        for (int x = 0; x < kSide; ++x) {
            uint8_t* p = &px[static_cast<size_t>((y * kSide + x) * 4)];
            const bool inside = (x - kSide / 2) * (x - kSide / 2) + (y - kSide / 2) * (y - kSide / 2) < kSide * kSide / 4;
            p[0] = 230, p[1] = 120, p[2] = 160, p[3] = inside ? 255 : 0;
        }
    return px;
}

inline engine::TexturePtr sprite_texture() {
    return std::make_shared<engine::Texture>(kSide, kSide, sprite_pixels(), "bench sprite");
}

struct Quad {
    float x, y, angle;  // design units (y up), degrees clockwise
};

inline std::vector<Quad> layout(int n) {
    engine::Random r;
    r.seed(7);
    std::vector<Quad> q(static_cast<size_t>(n));
    for (auto& e : q) e = {r.next_float() * 768, r.next_float() * 1024, r.next_float() * 360};
    return q;
}

// The scene on our engine: one image node per quad.
inline void add_sprites(engine::Scene* scene, const engine::TexturePtr& tex, int n) {
    for (const Quad& q : layout(n)) {
        engine::ImageNode* img = engine::ImageNode::create_with_texture(tex);
        img->set_position(q.x, q.y);
        img->set_rotation(q.angle);
        scene->add_child(img);
    }
}

}  // namespace bench
