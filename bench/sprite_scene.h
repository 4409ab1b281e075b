#pragma once
// The sprite scenes that the drawing benchmarks draw on every side: n turned copies of one round
// sprite, at places and angles from a fixed seed; and a game-like scene of soft-edged pictures.
#include <algorithm>
#include <cmath>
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
    float scale = 1;
};

inline std::vector<Quad> layout(int n) {
    engine::Random r;
    r.seed(7);
    std::vector<Quad> q(static_cast<size_t>(n));
    for (auto& e : q) e = {r.next_float() * 768, r.next_float() * 1024, r.next_float() * 360};
    return q;
}

// A game-like scene: pictures with soft transparent edges around an opaque middle, as the art of
// the game's screens, laid over one another as a dress-up screen lays its layers (about three deep
// on average, whatever the count: the more pictures, the smaller), most upright, some slightly
// turned.
inline std::vector<uint8_t> soft_sprite_pixels() {
    std::vector<uint8_t> px(kSide * kSide * 4);
    constexpr float kEdge = 6;  // pixels over which the edge fades out
    for (int y = 0; y < kSide; ++y)
        for (int x = 0; x < kSide; ++x) {
            uint8_t* p = &px[static_cast<size_t>((y * kSide + x) * 4)];
            const float dx = float(x) + 0.5f - kSide / 2.f, dy = float(y) + 0.5f - kSide / 2.f;
            // A rounded square: distance to its edge, inwards.
            const float r = kSide / 2.f - 2, c = 10;
            const float ax = std::max(0.f, std::abs(dx) - (r - c)), ay = std::max(0.f, std::abs(dy) - (r - c));
            const float inside = c - std::sqrt(ax * ax + ay * ay);
            const float a = std::clamp(inside / kEdge, 0.f, 1.f);
            p[0] = uint8_t(150 + x * 2), p[1] = uint8_t(90 + y * 3), p[2] = 170, p[3] = uint8_t(a * 255 + 0.5f);
        }
    return px;
}

inline std::vector<Quad> game_layout(int n) {
    engine::Random r;
    r.seed(11);
    const float scale = std::sqrt(3.f * 768 * 1024 / (float(n) * kSide * kSide));
    std::vector<Quad> q(static_cast<size_t>(n));
    for (auto& e : q) {
        const float turn = r.next_float() < 0.75f ? 0.f : (r.next_float() - 0.5f) * 20;
        e = {r.next_float() * 768, r.next_float() * 1024, turn, scale};
    }
    return q;
}

// The scene on our engine: one image node per quad.
inline void add_sprites(engine::Scene* scene, const engine::TexturePtr& tex, const std::vector<Quad>& quads) {
    for (const Quad& q : quads) {
        engine::ImageNode* img = engine::ImageNode::create_with_texture(tex);
        img->set_position(q.x, q.y);
        img->set_rotation(q.angle);
        img->set_scale(q.scale);
        scene->add_child(img);
    }
}
inline void add_sprites(engine::Scene* scene, const engine::TexturePtr& tex, int n) { add_sprites(scene, tex, layout(n)); }

}  // namespace bench
