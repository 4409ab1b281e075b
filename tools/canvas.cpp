/*
 * Draws anti-aliased shapes and text into an RGBA buffer and writes it out as PNG. Filled shapes
 * and strokes become a signed distance with a bounding box, which fill_sdf samples at pixel
 * centres and passes to blend as coverage; stars go through polygons and arcs through polylines.
 * Erasing uses the same distances but lowers alpha directly, while clear and vertical_gradient
 * overwrite pixels. Text takes a glyph mask from a font cache shared by all canvases and stamps it
 * through blend. The label font must be set before text is drawn and closed before SDL_ttf shuts
 * down.
 */
#include "canvas.h"

#include <SDL.h>
#include <SDL_image.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <mutex>

namespace assetgen {

namespace {

constexpr float kPi = 3.14159265358979f;

// Guards the path and the cache together, and stays held while SDL_ttf measures and renders,
// because the cached fonts are shared.
std::mutex g_font_mutex;
std::string g_font_path;
std::map<int, TTF_Font*> g_fonts;

// The caller must hold g_font_mutex. A failed open is cached as null too, so that size is not
// tried again until close_label_font empties the map.
TTF_Font* font_of_size(int points) {
  auto it = g_fonts.find(points);
  if (it != g_fonts.end()) return it->second;
  TTF_Font* f = TTF_OpenFont(g_font_path.c_str(), points);
  g_fonts[points] = f;
  return f;
}

float clamp01(float v) { return v < 0 ? 0 : (v > 1 ? 1 : v); }

// Clamping t to the segment makes points past an end measure to the end point, which gives strokes
// round caps. If a equals b, t stays 0 to avoid dividing by zero and the stroke becomes a dot.
float segment_distance(Vec p, Vec a, Vec b) {
  float dx = b.x - a.x, dy = b.y - a.y;
  float len2 = dx * dx + dy * dy;
  float t = len2 > 0 ? clamp01(((p.x - a.x) * dx + (p.y - a.y) * dy) / len2) : 0.f;
  float ex = p.x - (a.x + t * dx), ey = p.y - (a.y + t * dy);
  return std::sqrt(ex * ex + ey * ey);
}

// Exact for circles, otherwise an approximation scaled by the smaller radius: with radii 100 and
// 50, a point 10 units right of the right edge gives 0.1 * 50 = 5. Both radii must be non-zero.
float ellipse_sdf(Vec p, float cx, float cy, float rx, float ry) {
  float nx = (p.x - cx) / rx, ny = (p.y - cy) / ry;
  return (std::sqrt(nx * nx + ny * ny) - 1.f) * std::min(rx, ry);
}

float round_rect_sdf(Vec p, float x, float y, float w, float h, float r) {
  // A radius above half the shorter side would turn the inner box inside out, so it is capped
  // there and yields a pill shape.
  r = std::min(r, std::min(w, h) / 2);
  float cx = x + w / 2, cy = y + h / 2;
  float qx = std::fabs(p.x - cx) - (w / 2 - r), qy = std::fabs(p.y - cy) - (h / 2 - r);
  float ox = std::max(qx, 0.f), oy = std::max(qy, 0.f);
  return std::sqrt(ox * ox + oy * oy) + std::min(std::max(qx, qy), 0.f) - r;
}

}  // namespace

Rgba with_alpha(Rgba c, std::uint8_t a) {
  c.a = a;
  return c;
}

// Above 1, f - 1 is the share of the way to white: for f = 1.5 a channel of 200 becomes 200 + 55 *
// 0.5 = 227 after truncation. Alpha is kept.
Rgba shade(Rgba c, float f) {
  auto ch = [f](std::uint8_t v) {
    float r = f <= 1 ? v * f : v + (255 - v) * (f - 1);
    return std::uint8_t(std::clamp(r, 0.f, 255.f));
  };
  return Rgba{ch(c.r), ch(c.g), ch(c.b), c.a};
}

// Alpha is interpolated as well. Keep t within 0 to 1, since the result is not clamped before it
// is narrowed to a byte.
Rgba mix(Rgba a, Rgba b, float t) {
  auto m = [t](std::uint8_t x, std::uint8_t y) { return std::uint8_t(std::lround(x + (y - x) * t)); };
  return Rgba{m(a.r, b.r), m(a.g, b.g), m(a.b, b.b), m(a.a, b.a)};
}

Rgba hue_colour(float h, float s, float v, std::uint8_t alpha) {
  // The second fmod brings negative hues into range, so -30 becomes 330.
  h = std::fmod(std::fmod(h, 360.f) + 360.f, 360.f);
  float c = v * s, x = c * (1 - std::fabs(std::fmod(h / 60.f, 2.f) - 1)), m = v - c;
  float r = 0, g = 0, b = 0;
  if (h < 60) { r = c; g = x; } else if (h < 120) { r = x; g = c; } else if (h < 180) { g = c; b = x; }
  else if (h < 240) { g = x; b = c; } else if (h < 300) { r = x; b = c; } else { r = c; b = x; }
  auto q = [m](float f) { return std::uint8_t(std::lround((f + m) * 255)); };
  return Rgba{q(r), q(g), q(b), alpha};
}

Canvas::Canvas(int width, int height) : w_(width), h_(height), px_(std::size_t(width) * std::size_t(height), Rgba{0, 0, 0, 0}) {}

// Source-over for straight (not premultiplied) alpha. Pixels outside the canvas are ignored, so
// callers such as text need no clipping of their own.
void Canvas::blend(int x, int y, Rgba c, float coverage) {
  if (x < 0 || y < 0 || x >= w_ || y >= h_ || coverage <= 0) return;
  Rgba& d = px_[std::size_t(y) * std::size_t(w_) + std::size_t(x)];
  float sa = c.a / 255.f * coverage, da = d.a / 255.f;
  // The colour sum is divided by the resulting alpha to stay unpremultiplied. Opaque white at
  // coverage 0.5 over opaque black gives alpha 1 and channels of 127.5, rounded to 128.
  float oa = sa + da * (1 - sa);
  if (oa <= 0) return;
  auto ch = [&](std::uint8_t s, std::uint8_t dv) {
    return std::uint8_t(std::lround((s * sa + dv * da * (1 - sa)) / oa));
  };
  d = Rgba{ch(c.r, d.r), ch(c.g, d.g), ch(c.b, d.b), std::uint8_t(std::lround(oa * 255))};
}

void Canvas::fill_sdf(float x0, float y0, float x1, float y1, Rgba colour, const std::function<float(Vec)>& sdf) {
  // One extra pixel on each side leaves room for the soft edge, which reaches half a pixel beyond
  // the shape; the clamp keeps the loops on the canvas.
  int ix0 = std::max(0, int(std::floor(x0)) - 1), iy0 = std::max(0, int(std::floor(y0)) - 1);
  int ix1 = std::min(w_ - 1, int(std::ceil(x1)) + 1), iy1 = std::min(h_ - 1, int(std::ceil(y1)) + 1);
  for (int y = iy0; y <= iy1; ++y)
    for (int x = ix0; x <= ix1; ++x) {
      float d = sdf(Vec{x + 0.5f, y + 0.5f});
      // Coverage falls from 1 at half a pixel inside to 0 at half a pixel outside, so a pixel
      // centred exactly on the edge gets 0.5.
      if (d < 0.5f) blend(x, y, colour, clamp01(0.5f - d));
    }
}

void Canvas::erase_sdf(float x0, float y0, float x1, float y1, const std::function<float(Vec)>& sdf) {
  int ix0 = std::max(0, int(std::floor(x0)) - 1), iy0 = std::max(0, int(std::floor(y0)) - 1);
  int ix1 = std::min(w_ - 1, int(std::ceil(x1)) + 1), iy1 = std::min(h_ - 1, int(std::ceil(y1)) + 1);
  for (int y = iy0; y <= iy1; ++y)
    for (int x = ix0; x <= ix1; ++x) {
      float cov = clamp01(0.5f - sdf(Vec{x + 0.5f, y + 0.5f}));
      if (cov <= 0) continue;
      Rgba& d = px_[std::size_t(y) * std::size_t(w_) + std::size_t(x)];
      // Only alpha shrinks and the colour stays: at coverage 0.25 an alpha of 200 becomes 150.
      d.a = std::uint8_t(std::lround(d.a * (1 - cov)));
    }
}

void Canvas::clear(Rgba colour) { std::fill(px_.begin(), px_.end(), colour); }

void Canvas::vertical_gradient(Rgba top, Rgba bottom) {
  for (int y = 0; y < h_; ++y) {
    // Dividing by h_ - 1 makes the last row exactly the bottom colour; a canvas one row high takes
    // the top colour instead of dividing by zero.
    Rgba c = mix(top, bottom, h_ > 1 ? float(y) / float(h_ - 1) : 0.f);
    std::fill_n(px_.begin() + std::ptrdiff_t(y) * w_, w_, c);
  }
}

void Canvas::fill_ellipse(float cx, float cy, float rx, float ry, Rgba colour) {
  fill_sdf(cx - rx, cy - ry, cx + rx, cy + ry, colour, [=](Vec p) { return ellipse_sdf(p, cx, cy, rx, ry); });
}

void Canvas::erase_ellipse(float cx, float cy, float rx, float ry) {
  erase_sdf(cx - rx, cy - ry, cx + rx, cy + ry, [=](Vec p) { return ellipse_sdf(p, cx, cy, rx, ry); });
}

void Canvas::ring(float cx, float cy, float rx, float ry, float t, Rgba colour) {
  fill_sdf(cx - rx - t, cy - ry - t, cx + rx + t, cy + ry + t, colour,
           [=](Vec p) { return std::fabs(ellipse_sdf(p, cx, cy, rx, ry)) - t / 2; });
}

void Canvas::fill_round_rect(float x, float y, float w, float h, float r, Rgba colour) {
  fill_sdf(x, y, x + w, y + h, colour, [=](Vec p) { return round_rect_sdf(p, x, y, w, h, r); });
}

void Canvas::outline_round_rect(float x, float y, float w, float h, float r, float t, Rgba colour) {
  fill_sdf(x - t, y - t, x + w + t, y + h + t, colour,
           [=](Vec p) { return std::fabs(round_rect_sdf(p, x, y, w, h, r)) - t / 2; });
}

void Canvas::line(Vec a, Vec b, float t, Rgba colour) {
  float r = t / 2;
  fill_sdf(std::min(a.x, b.x) - r, std::min(a.y, b.y) - r, std::max(a.x, b.x) + r, std::max(a.y, b.y) + r, colour,
           [=](Vec p) { return segment_distance(p, a, b) - r; });
}

void Canvas::polyline(const std::vector<Vec>& pts, float t, Rgba colour) {
  if (pts.size() < 2) return;
  float x0 = pts[0].x, y0 = pts[0].y, x1 = x0, y1 = y0;
  for (const Vec& p : pts) {
    x0 = std::min(x0, p.x); y0 = std::min(y0, p.y); x1 = std::max(x1, p.x); y1 = std::max(y1, p.y);
  }
  float r = t / 2;
  // Taking the nearest segment paints the whole path in one pass, so a translucent colour does not
  // build up where segments meet. Capturing by reference works because fill_sdf calls the function
  // before it returns.
  fill_sdf(x0 - r, y0 - r, x1 + r, y1 + r, colour, [&](Vec p) {
    float d = 1e9f;
    for (std::size_t i = 1; i < pts.size(); ++i) d = std::min(d, segment_distance(p, pts[i - 1], pts[i]));
    return d - r;
  });
}

void Canvas::fill_polygon(const std::vector<Vec>& pts, Rgba colour) {
  if (pts.size() < 3) return;
  float x0 = pts[0].x, y0 = pts[0].y, x1 = x0, y1 = y0;
  for (const Vec& p : pts) {
    x0 = std::min(x0, p.x); y0 = std::min(y0, p.y); x1 = std::max(x1, p.x); y1 = std::max(y1, p.y);
  }
  fill_sdf(x0, y0, x1, y1, colour, [&](Vec p) {
    float d = 1e9f;
    bool inside = false;
    for (std::size_t i = 0, j = pts.size() - 1; i < pts.size(); j = i++) {
      const Vec& a = pts[i];
      const Vec& b = pts[j];
      d = std::min(d, segment_distance(p, a, b));
      // Even-odd test: each edge crossed to the right of p flips the state, so doubly enclosed
      // areas stay empty. Horizontal edges fail the first condition, which also keeps the division
      // away from zero.
      if ((a.y > p.y) != (b.y > p.y) && p.x < (b.x - a.x) * (p.y - a.y) / (b.y - a.y) + a.x) inside = !inside;
    }
    return inside ? -d : d;
  });
}

void Canvas::fill_star(float cx, float cy, float outer, float inner, int points, float rot, Rgba colour) {
  std::vector<Vec> pts;
  for (int i = 0; i < points * 2; ++i) {
    // The -90 puts the first outer tip at the top when rot is 0. Five points give ten vertices, 36
    // degrees apart.
    float a = (rot - 90.f) * kPi / 180.f + float(i) * kPi / float(points);
    float r = (i % 2 == 0) ? outer : inner;
    pts.push_back(Vec{cx + r * std::cos(a), cy + r * std::sin(a)});
  }
  fill_polygon(pts, colour);
}

void Canvas::arc(float cx, float cy, float rx, float ry, float a0, float a1, float t, Rgba colour) {
  std::vector<Vec> pts;
  // About one segment per 4 degrees, but at least 8: a half circle gets 45.
  int steps = std::max(8, int(std::fabs(a1 - a0) / 4));
  for (int i = 0; i <= steps; ++i) {
    float a = (a0 + (a1 - a0) * float(i) / float(steps)) * kPi / 180.f;
    pts.push_back(Vec{cx + rx * std::cos(a), cy + ry * std::sin(a)});
  }
  polyline(pts, t, colour);
}

void Canvas::text(const std::string& utf8, float cx, float cy, int points, float max_width, Rgba colour, bool outline) {
  if (utf8.empty()) return;
  SDL_Surface* s = nullptr;
  {
    std::lock_guard<std::mutex> lock(g_font_mutex);
    if (g_font_path.empty()) return;
    // Shrinks by a tenth with integer division, so 12 tries 10, 9, 8, 7 and 6. Size 6 is drawn
    // even if it is too wide, and a starting size below 6 draws nothing.
    for (int size = points; size >= 6; size = size * 9 / 10) {
      TTF_Font* f = font_of_size(size);
      if (!f) return;
      int tw = 0, th = 0;
      if (TTF_SizeUTF8(f, utf8.c_str(), &tw, &th) != 0) return;
      if (float(tw) <= max_width || size <= 6) {
        s = TTF_RenderUTF8_Blended(f, utf8.c_str(), SDL_Color{255, 255, 255, 255});
        break;
      }
    }
  }
  if (!s) return;
  // RGBA32 fixes the byte order in memory, so the fourth byte of a pixel is its alpha on any host.
  // Only that alpha is used, as a mask for the requested colour.
  SDL_Surface* conv = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_RGBA32, 0);
  SDL_FreeSurface(s);
  if (!conv) return;
  int ox = int(std::lround(cx - conv->w / 2.f)), oy = int(std::lround(cy - conv->h / 2.f));
  auto stamp = [&](int dx, int dy, Rgba c) {
    for (int y = 0; y < conv->h; ++y) {
      const std::uint8_t* row = static_cast<const std::uint8_t*>(conv->pixels) + std::ptrdiff_t(y) * conv->pitch;
      for (int x = 0; x < conv->w; ++x) {
        std::uint8_t a = row[x * 4 + 3];
        if (a) blend(ox + x + dx, oy + y + dy, c, a / 255.f);
      }
    }
  };
  if (outline) {
    Rgba dark = Rgba{30, 20, 40, colour.a};
    // Dark text gets a white outline: {60, 40, 70} sums to 170, below the limit of 200.
    if (colour.r + colour.g + colour.b < 200) dark = Rgba{255, 255, 255, colour.a};
    for (int dy = -1; dy <= 1; ++dy)
      for (int dx = -1; dx <= 1; ++dx)
        if (dx || dy) stamp(dx, dy, dark);
  }
  stamp(0, 0, colour);
  SDL_FreeSurface(conv);
}

namespace {

// The surface borrows the canvas pixels without copying, so the canvas must outlive it and stay
// unresized. Freeing the surface leaves the pixels alone.
SDL_Surface* to_surface(const Canvas& c) {
  // The canvas stores tightly packed R, G, B, A bytes, which is SDL's RGBA32 layout on every host.
  return SDL_CreateRGBSurfaceWithFormatFrom(const_cast<Rgba*>(c.pixels().data()), c.width(), c.height(), 32,
                                            c.width() * 4, SDL_PIXELFORMAT_RGBA32);
}

}  // namespace

bool Canvas::save_png(const std::string& path) const {
  SDL_Surface* s = to_surface(*this);
  if (!s) return false;
  bool ok = IMG_SavePNG(s, path.c_str()) == 0;
  SDL_FreeSurface(s);
  return ok;
}

std::vector<std::uint8_t> encode_png(const Canvas& canvas) {
  // Raw pixels take 4 bytes each; the fifth byte and the 4096 leave room for PNG overhead. A 100
  // by 100 canvas reserves 54096 bytes.
  std::vector<std::uint8_t> out(std::size_t(canvas.width()) * std::size_t(canvas.height()) * 5 + 4096);
  SDL_Surface* s = to_surface(canvas);
  SDL_RWops* rw = SDL_RWFromMem(out.data(), int(out.size()));
  if (!s || !rw || IMG_SavePNG_RW(s, rw, 0) != 0) {
    if (rw) SDL_RWclose(rw);
    if (s) SDL_FreeSurface(s);
    return {};
  }
  // Passing 0 to IMG_SavePNG_RW kept the stream open, so its position still tells the length of
  // the PNG.
  out.resize(std::size_t(SDL_RWtell(rw)));
  SDL_RWclose(rw);
  SDL_FreeSurface(s);
  return out;
}

bool set_label_font(const std::string& ttf_path) {
  std::lock_guard<std::mutex> lock(g_font_mutex);
  g_font_path = ttf_path;
  // Opening one size shows at once whether the file is usable, and that font stays cached for
  // text.
  TTF_Font* probe = font_of_size(20);
  return probe != nullptr;
}

// Must run before TTF_Quit. Clearing the map drops the closed pointers; the path remains, so later
// text would open its fonts again.
void close_label_font() {
  std::lock_guard<std::mutex> lock(g_font_mutex);
  for (auto& [size, f] : g_fonts)
    if (f) TTF_CloseFont(f);
  g_fonts.clear();
}

}  // namespace assetgen
