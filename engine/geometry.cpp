/*
 * Builds clockwise rotations, inverts affine transforms and finds the upright box around a
 * transformed rectangle.
 */
#include "engine/geometry.h"

#include <algorithm>
#include <cmath>

namespace engine {

Affine Affine::rotation_cw(float degrees) {
    const double r = static_cast<double>(degrees) * M_PI / 180.0;
    const float c = static_cast<float>(std::cos(r));
    const float s = static_cast<float>(std::sin(r));
    // Clockwise in a y-up space: x' = x cos + y sin, y' = -x sin + y cos.
    return {c, -s, s, c, 0, 0};
}

Affine Affine::inverse() const {
    const float det = a * d - b * c;
    // A flattened transform has no inverse; this avoids dividing by zero and sends every point to
    // (-tx, -ty).
    if (det == 0) return {0, 0, 0, 0, -tx, -ty};
    const float id = 1.0f / det;
    Affine r;
    r.a = d * id;
    r.b = -b * id;
    r.c = -c * id;
    r.d = a * id;
    // Needs the inverted r.a to r.d: scale 2 with tx 6 gives r.a 0.5 and r.tx -3.
    r.tx = -(r.a * tx + r.c * ty);
    r.ty = -(r.b * tx + r.d * ty);
    return r;
}

Rect Affine::apply(const Rect& rc) const {
    // A rotation can make any corner the outermost, so all four are compared.
    const Vec2 p[4] = {apply(Vec2{rc.min_x(), rc.min_y()}), apply(Vec2{rc.max_x(), rc.min_y()}),
                       apply(Vec2{rc.min_x(), rc.max_y()}), apply(Vec2{rc.max_x(), rc.max_y()})};
    float x0 = p[0].x, x1 = p[0].x, y0 = p[0].y, y1 = p[0].y;
    for (const Vec2& q : p) {
        x0 = std::min(x0, q.x);
        x1 = std::max(x1, q.x);
        y0 = std::min(y0, q.y);
        y1 = std::max(y1, q.y);
    }
    return Rect{{x0, y0}, {x1 - x0, y1 - y0}};
}

}  // namespace engine
