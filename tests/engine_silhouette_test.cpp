// A picture's silhouette: the outline must hold every texel that can show (and the reach of smooth
// sampling around it), the core only texels that are fully opaque (with the same reach), or the
// GPU canvas would leave out images that are seen, or hide what should show through.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "engine/silhouette.h"
#include "engine/texture.h"

using namespace engine;

namespace {

struct Picture {
    int w, h;
    std::vector<uint8_t> px;
    uint8_t alpha(int x, int y) const { return px[(size_t(y) * w + x) * 4 + 3]; }
};

// Alpha from a rule on texel centres; colour white.
Picture picture(int w, int h, const std::function<uint8_t(float, float)>& alpha) {
    Picture p{w, h, std::vector<uint8_t>(size_t(w) * h * 4, 255)};
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) p.px[(size_t(y) * w + x) * 4 + 3] = alpha(x + 0.5f, y + 0.5f);
    return p;
}

Picture disc(int side, uint8_t a = 255) {
    const float r = side / 2.f;
    return picture(side, side, [=](float x, float y) { return (x - r) * (x - r) + (y - r) * (y - r) < r * r ? a : 0; });
}

// In texels: is the point inside the convex outline (either winding)?
bool in_outline(const Silhouette& s, const Picture& p, float x, float y) {
    float sign = 0;
    for (int i = 0; i < s.outline_count; ++i) {
        const Vec2 a{s.outline[i].x * p.w, s.outline[i].y * p.h};
        const Vec2 b{s.outline[(i + 1) % s.outline_count].x * p.w, s.outline[(i + 1) % s.outline_count].y * p.h};
        const float cross = (b.x - a.x) * (y - a.y) - (b.y - a.y) * (x - a.x);
        if (std::abs(cross) < 1e-4f) continue;
        if (sign == 0) sign = cross > 0 ? 1.f : -1.f;
        if (cross * sign < 0) return false;
    }
    return true;
}

float outline_area(const Silhouette& s, const Picture& p) {
    float twice = 0;
    for (int i = 0; i < s.outline_count; ++i) {
        const Vec2 a = s.outline[i], b = s.outline[(i + 1) % s.outline_count];
        twice += (a.x * b.y - b.x * a.y) * float(p.w) * float(p.h);
    }
    return std::abs(twice) / 2;
}

// The rules both halves of a silhouette must keep, checked texel by texel.
void expect_sound(const Silhouette& s, const Picture& p) {
    for (int y = 0; y < p.h; ++y)
        for (int x = 0; x < p.w; ++x) {
            if (p.alpha(x, y) != 0) {
                // Smooth sampling reads this texel anywhere within half a texel of its square.
                const float reach[4][2] = {{x - .5f, y - .5f}, {x + 1.5f, y - .5f}, {x + 1.5f, y + 1.5f}, {x - .5f, y + 1.5f}};
                for (const auto& c : reach) {
                    const float cx = std::clamp(c[0], 0.f, float(p.w)), cy = std::clamp(c[1], 0.f, float(p.h));
                    ASSERT_TRUE(in_outline(s, p, cx, cy)) << "visible texel " << x << "," << y << " outside the outline";
                }
            }
            if (s.has_core && p.alpha(x, y) != 255) {
                // Nowhere in the core may smooth sampling read this texel.
                const float x0 = s.core_min.x * p.w, x1 = s.core_max.x * p.w, y0 = s.core_min.y * p.h, y1 = s.core_max.y * p.h;
                const bool read = x0 < x + 1.5f && x1 > x - .5f && y0 < y + 1.5f && y1 > y - .5f;
                ASSERT_FALSE(read) << "texel " << x << "," << y << " of alpha " << int(p.alpha(x, y)) << " read in the core";
            }
        }
}

}  // namespace

TEST(Silhouette, ARoundPictureLosesItsCornersAndKeepsASolidMiddle) {
    for (int side : {48, 31, 200}) {
        SCOPED_TRACE("side " + std::to_string(side));
        const Picture p = disc(side);
        const Silhouette s = silhouette_of(p.px.data(), p.w, p.h);
        ASSERT_GE(s.outline_count, 3);
        expect_sound(s, p);
        EXPECT_LT(outline_area(s, p), 0.92f * side * side);  // the corners are cut
        ASSERT_TRUE(s.has_core);
        // Nearly the square inside the circle (side / sqrt 2), less the sampling margin.
        const float core_w = (s.core_max.x - s.core_min.x) * side, core_h = (s.core_max.y - s.core_min.y) * side;
        EXPECT_GT(core_w * core_h, 0.7f * (side / std::sqrt(2.f) - 3) * (side / std::sqrt(2.f) - 3));
    }
}

TEST(Silhouette, EachKindOfPictureGetsTheShapeItHas) {
    struct Case {
        const char* name;
        Picture picture;
        bool outline, whole, core;
    };
    const Case cases[] = {
        {"opaque", picture(40, 30, [](float, float) { return 255; }), true, true, true},
        {"fully transparent", picture(40, 30, [](float, float) { return 0; }), false, false, false},
        {"half transparent disc", disc(48, 128), true, false, false},
        {"ring, empty middle",
         picture(48, 48, [](float x, float y) { const float d = std::hypot(x - 24, y - 24); return d < 24 && d > 12 ? 255 : 0; }),
         true, false, false},
        {"one texel in a corner", picture(64, 64, [](float x, float y) { return x < 1 && y > 63 ? 255 : 0; }), true, false, false},
        {"opaque but a corner texel", picture(32, 32, [](float x, float y) { return x > 31 && y < 1 ? 0 : 255; }), true, false, true},
        {"a slanted bar", picture(64, 64, [](float x, float y) { return std::abs(x - y) < 6 ? 255 : 0; }), true, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Silhouette s = silhouette_of(c.picture.px.data(), c.picture.w, c.picture.h);
        EXPECT_EQ(s.outline_count > 0, c.outline);
        if (c.whole) {
            EXPECT_FLOAT_EQ(outline_area(s, c.picture), float(c.picture.w * c.picture.h));
        }
        EXPECT_EQ(s.has_core, c.core);
        expect_sound(s, c.picture);
    }
    // An opaque picture is solid right to its edges (the GPU samples edge texels past them), small
    // or as big as the screen (a background, whose rows the search takes a few at a time).
    for (const auto& [w, h] : {std::pair{40, 30}, std::pair{768, 1024}, std::pair{1024, 768}, std::pair{1023, 1025}}) {
        SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h));
        const Picture opaque = picture(w, h, [](float, float) { return 255; });
        const Silhouette whole = silhouette_of(opaque.px.data(), w, h);
        EXPECT_EQ(whole.core_min, Vec2(0, 0));
        EXPECT_EQ(whole.core_max, Vec2(1, 1));
    }
    // A lone texel's outline stays close around it.
    const Picture lone = picture(64, 64, [](float x, float y) { return x < 1 && y > 63 ? 255 : 0; });
    EXPECT_LT(outline_area(silhouette_of(lone.px.data(), 64, 64), lone), 16.f);
}

TEST(Silhouette, TexturesWorkItOutOnceFromTheirPixels) {
    Picture p = disc(32);
    auto tex = std::make_shared<Texture>(32, 32, p.px, "disc");
    EXPECT_EQ(tex->silhouette(), nullptr);  // not asked yet
    const Silhouette& s = tex->find_silhouette();
    EXPECT_EQ(tex->silhouette(), &s);
    const Silhouette direct = silhouette_of(p.px.data(), 32, 32);
    ASSERT_EQ(s.outline_count, direct.outline_count);
    EXPECT_EQ(s.has_core, direct.has_core);
    // Nothing known of a picture without pixels: all of it may show, none of it is solid.
    auto empty = std::make_shared<Texture>(8, 8, std::vector<uint8_t>{}, "no pixels");
    EXPECT_EQ(empty->find_silhouette().outline_count, 4);
    EXPECT_FALSE(empty->find_silhouette().has_core);
}
