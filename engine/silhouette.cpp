#include "engine/silhouette.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <vector>

namespace engine {

namespace {

// Clipping a convex polygon by a half-plane adds at most one corner: a rectangle cut by four
// half-planes has at most eight.
struct Polygon {
    int n = 0;
    Vec2 p[12];
};

// The part of `in` where a*x + b*y <= c.
Polygon clip(const Polygon& in, float a, float b, float c) {
    Polygon out;
    for (int i = 0; i < in.n && out.n < 11; ++i) {
        const Vec2 p = in.p[i], q = in.p[(i + 1) % in.n];
        const float dp = a * p.x + b * p.y - c, dq = a * q.x + b * q.y - c;
        if (dp <= 0) out.p[out.n++] = p;
        if ((dp < 0 && dq > 0) || (dp > 0 && dq < 0)) out.p[out.n++] = p + (q - p) * (dp / (dp - dq));
    }
    return out;
}

// Smooth sampling at a point reads the texels whose centres lie within half a texel of it on each
// axis. The outline is widened, and the core narrowed, by that and a little more for the rounding
// of the rasterizer.
constexpr float kSideMargin = 0.75f;     // on x and y
constexpr float kDiagonalMargin = 1.5f;  // on x + y and x - y (half a texel on each axis, and more)

void set_whole_outline(Silhouette& s) {
    s.outline_count = 4;
    s.outline[0] = {0, 0}, s.outline[1] = {1, 0}, s.outline[2] = {1, 1}, s.outline[3] = {0, 1};
}

// Texel (x, y) covers [x, x+1] x [y, y+1]. Along a row the extremes of x, x + y and x - y are at
// its first and last visible texels, so only each row's transparent margins are read.
void find_outline(Silhouette& s, const uint8_t* rgba, int w, int h) {
    auto alpha = [&](int x, int y) { return rgba[(size_t(y) * size_t(w) + size_t(x)) * 4 + 3]; };
    if (alpha(0, 0) && alpha(w - 1, 0) && alpha(0, h - 1) && alpha(w - 1, h - 1)) return set_whole_outline(s);
    int min_x = INT_MAX, max_x = INT_MIN, min_y = INT_MAX, max_y = INT_MIN;
    int min_s = INT_MAX, max_s = INT_MIN, min_d = INT_MAX, max_d = INT_MIN;
    for (int y = 0; y < h; ++y) {
        int l = 0;
        while (l < w && alpha(l, y) == 0) ++l;
        if (l == w) continue;
        int r = w - 1;
        while (alpha(r, y) == 0) --r;
        min_x = std::min(min_x, l);
        max_x = std::max(max_x, r + 1);
        min_y = std::min(min_y, y);
        max_y = y + 1;
        min_s = std::min(min_s, l + y);
        max_s = std::max(max_s, r + 1 + y + 1);
        min_d = std::min(min_d, l - (y + 1));
        max_d = std::max(max_d, r + 1 - y);
    }
    if (max_x == INT_MIN) return;  // fully transparent: no outline

    const float fw = float(w), fh = float(h);
    const float x0 = std::max(0.f, float(min_x) - kSideMargin), x1 = std::min(fw, float(max_x) + kSideMargin);
    const float y0 = std::max(0.f, float(min_y) - kSideMargin), y1 = std::min(fh, float(max_y) + kSideMargin);
    Polygon poly;
    poly.n = 4;
    poly.p[0] = {x0, y0}, poly.p[1] = {x1, y0}, poly.p[2] = {x1, y1}, poly.p[3] = {x0, y1};
    poly = clip(poly, -1, -1, -(float(min_s) - kDiagonalMargin));  // x + y >= min_s
    poly = clip(poly, 1, 1, float(max_s) + kDiagonalMargin);       // x + y <= max_s
    poly = clip(poly, -1, 1, -(float(min_d) - kDiagonalMargin));   // x - y >= min_d
    poly = clip(poly, 1, -1, float(max_d) + kDiagonalMargin);      // x - y <= max_d
    // (Fewer than three or more than eight corners cannot happen; all of it is the safe side.)
    if (poly.n < 3 || poly.n > 8) return set_whole_outline(s);
    s.outline_count = poly.n;
    for (int i = 0; i < poly.n; ++i) s.outline[i] = {poly.p[i].x / fw, poly.p[i].y / fh};
}

// The biggest rectangle of fully opaque texels through the middle texel, found among the rows'
// opaque runs around the middle column.
void find_core(Silhouette& s, const uint8_t* rgba, int w, int h) {
    auto alpha = [&](int x, int y) { return rgba[(size_t(y) * size_t(w) + size_t(x)) * 4 + 3]; };
    const int cx = w / 2, cy = h / 2;
    auto run = [&](int y, int& a, int& b) {  // the opaque run of row y around cx: [a, b)
        if (alpha(cx, y) != 255) return false;
        a = cx, b = cx + 1;
        while (a > 0 && alpha(a - 1, y) == 255) --a;
        while (b < w && alpha(b, y) == 255) ++b;
        return true;
    };
    // From the middle row up (rows cy, cy-1, ...) and down (cy, cy+1, ...): the tightest run so far.
    struct Span {
        int a, b;
    };
    std::vector<Span> up, down;
    for (int y = cy; y >= 0; --y) {
        int a, b;
        if (!run(y, a, b)) break;
        up.push_back(up.empty() ? Span{a, b} : Span{std::max(a, up.back().a), std::min(b, up.back().b)});
    }
    if (up.empty()) return;
    for (int y = cy; y < h; ++y) {
        int a, b;
        if (!run(y, a, b)) break;
        down.push_back(down.empty() ? Span{a, b} : Span{std::max(a, down.back().a), std::min(b, down.back().b)});
    }
    // Every pair of extents; for big pictures every few rows, which is plenty for a core, and
    // always the farthest row each way, so that a picture opaque to its edges keeps all of it.
    const size_t pairs = up.size() * down.size();
    const size_t stride = std::max<size_t>(1, size_t(std::ceil(std::sqrt(double(pairs) / double(1 << 16)))));
    auto next = [stride](size_t k, size_t n) { return k + 1 == n ? n : std::min(k + stride, n - 1); };
    long best = 0;
    int bx0 = 0, bx1 = 0, by0 = 0, by1 = 0;
    for (size_t i = 0; i < up.size(); i = next(i, up.size()))
        for (size_t j = 0; j < down.size(); j = next(j, down.size())) {
            const int a = std::max(up[i].a, down[j].a), b = std::min(up[i].b, down[j].b);
            const int rows = int(i + j) + 1;  // rows cy - i .. cy + j
            const long area = long(rows) * (b - a);
            if (area > best) best = area, bx0 = a, bx1 = b, by0 = cy - int(i), by1 = cy + int(j) + 1;
        }
    // Sampling beyond the picture's own edge reads its edge texels again (the GPU clamps): where
    // the core reaches an edge it keeps all of it.
    const float x0 = bx0 == 0 ? 0.f : float(bx0) + kSideMargin, x1 = bx1 == w ? float(w) : float(bx1) - kSideMargin;
    const float y0 = by0 == 0 ? 0.f : float(by0) + kSideMargin, y1 = by1 == h ? float(h) : float(by1) - kSideMargin;
    if (x1 <= x0 || y1 <= y0) return;
    s.has_core = true;
    s.core_min = {x0 / float(w), y0 / float(h)};
    s.core_max = {x1 / float(w), y1 / float(h)};
}

}  // namespace

Silhouette unknown_silhouette() {
    Silhouette s;
    set_whole_outline(s);
    return s;
}

Silhouette silhouette_of(const uint8_t* rgba, int w, int h) {
    Silhouette s;
    if (!rgba || w <= 0 || h <= 0) return s;
    find_outline(s, rgba, w, h);
    if (s.outline_count > 0) find_core(s, rgba, w, h);
    return s;
}

}  // namespace engine
