/*
 * Turns a pack file's table row into the colour, text and position used to paint it, and offers
 * each image to draw_figure_layer before draw_prop.
 */
#include "art.h"

#include <cstdio>

namespace assetgen {

Rgba colour_of(const PackFile& f) {
  std::uint32_t c = f.row->colour;
  // Number 0 would wrap to the tenth item colour (index 9), so a single file uses 1.
  if (c == 0) c = item_colour(f.number == 0 ? 1 : f.number);
  return rgba(c);
}

std::string label_of(const PackFile& f) {
  std::string label = f.row->label;
  if (label.empty()) {
    label = f.name;
    std::size_t dot = label.rfind('.');
    if (dot != std::string::npos) label.resize(dot);
  }
  return label;
}

Place place_of(const PackFile& f) {
  return Place{f.row->at_x, f.row->at_y, float(f.row->w), float(f.row->h)};
}

std::uint32_t name_seed(const std::string& name) {
  std::uint32_t h = 2166136261u;
  for (unsigned char ch : name) h = (h ^ ch) * 16777619u;
  return h;
}

Canvas draw_image(const PackFile& f) {
  Canvas c(f.row->w, f.row->h);
  if (!draw_figure_layer(f, c)) draw_prop(f, c);
  return c;
}

}  // namespace assetgen
