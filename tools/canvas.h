// An RGBA drawing surface for the placeholder art: anti-aliased shapes built from signed distances,
// text through SDL_ttf, and PNG output through SDL_image.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace assetgen {

struct Rgba {
  std::uint8_t r = 0, g = 0, b = 0, a = 255;
};

// 0xRRGGBBAA
constexpr Rgba rgba(std::uint32_t v) {
  return Rgba{std::uint8_t(v >> 24), std::uint8_t(v >> 16), std::uint8_t(v >> 8), std::uint8_t(v)};
}
Rgba with_alpha(Rgba c, std::uint8_t a);
Rgba shade(Rgba c, float f);           // f < 1 darker, f > 1 lighter (towards white)
Rgba mix(Rgba a, Rgba b, float t);     // t = 0 gives a
Rgba hue_colour(float hue_degrees, float saturation, float value, std::uint8_t alpha = 255);

struct Vec {
  float x = 0, y = 0;
};

// Image space: origin top left, y down, one pixel per design unit.
class Canvas {
 public:
  Canvas(int width, int height);

  int width() const { return w_; }
  int height() const { return h_; }
  const std::vector<Rgba>& pixels() const { return px_; }
  Rgba at(int x, int y) const { return px_[std::size_t(y) * std::size_t(w_) + std::size_t(x)]; }

  // Paints colour with coverage from a signed distance (negative inside) over a bounding box.
  void fill_sdf(float x0, float y0, float x1, float y1, Rgba colour, const std::function<float(Vec)>& sdf);
  // Removes paint where the distance is negative (a cut-out).
  void erase_sdf(float x0, float y0, float x1, float y1, const std::function<float(Vec)>& sdf);

  void clear(Rgba colour);
  void vertical_gradient(Rgba top, Rgba bottom);
  void fill_ellipse(float cx, float cy, float rx, float ry, Rgba colour);
  void erase_ellipse(float cx, float cy, float rx, float ry);
  void ring(float cx, float cy, float rx, float ry, float thickness, Rgba colour);
  void fill_round_rect(float x, float y, float w, float h, float radius, Rgba colour);
  void outline_round_rect(float x, float y, float w, float h, float radius, float thickness, Rgba colour);
  void line(Vec a, Vec b, float thickness, Rgba colour);
  void polyline(const std::vector<Vec>& points, float thickness, Rgba colour);
  void fill_polygon(const std::vector<Vec>& points, Rgba colour);
  void fill_star(float cx, float cy, float outer, float inner, int points, float rotation_deg, Rgba colour);
  // Arc of an ellipse from angle a0 to a1 (degrees, 0 = right, 90 = down in image space).
  void arc(float cx, float cy, float rx, float ry, float a0, float a1, float thickness, Rgba colour);

  // Writes text centred on (cx, cy), shrinking the point size until it fits max_width.
  void text(const std::string& utf8, float cx, float cy, int point_size, float max_width, Rgba colour,
            bool outline = true);

  bool save_png(const std::string& path) const;

  // Paints one pixel over what is there, with the given coverage (0 to 1).
  void blend(int x, int y, Rgba c, float coverage);

 private:
  int w_, h_;
  std::vector<Rgba> px_;
};

// The font used for labels; must be set once before any text is drawn. Text rendering is serialised.
bool set_label_font(const std::string& ttf_path);
void close_label_font();

// Encodes RGBA pixels as a PNG file in memory (for textures embedded in particle files).
std::vector<std::uint8_t> encode_png(const Canvas& canvas);

}  // namespace assetgen
