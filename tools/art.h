// Drawing of the pack's images: one entry point, and the pieces shared by the figure and prop art.
#pragma once

#include <string>

#include "asset_table.h"
#include "canvas.h"

namespace assetgen {

// Draws the image of one pack file at the size its table row gives.
Canvas draw_image(const PackFile& file);

// The main colour of a file: the row's colour, or the item colour of its number for families.
Rgba colour_of(const PackFile& file);

// The text written on an image: the row's label, or the file name without its extension.
std::string label_of(const PackFile& file);

// Converts design points (origin bottom left, y up) to pixels of an image placed at (ax, ay).
struct Place {
  float ax = 0, ay = 0, w = 0, h = 0;
  Vec px(float x, float y) const { return Vec{x - ax + w / 2, h / 2 - (y - ay)}; }
};
Place place_of(const PackFile& file);

// Layers of the three characters, drawn in the design space of their screens (figure_art.cpp).
bool draw_figure_layer(const PackFile& file, Canvas& c);

// A small picture of a worn item in the box (x, y, w, h), for thumbnails and category buttons.
void draw_item_icon(Canvas& c, Kind item, Rgba colour, float x, float y, float w, float h, int variant);

// Everything that is not part of a character (prop_art.cpp).
void draw_prop(const PackFile& file, Canvas& c);

// A small deterministic random source, so the pack is the same on every build.
class Dice {
 public:
  explicit Dice(std::uint32_t seed) : s_(seed * 2654435761u + 1) {}
  float next() {  // 0 to 1
    s_ ^= s_ << 13;
    s_ ^= s_ >> 17;
    s_ ^= s_ << 5;
    return float(s_ & 0xFFFFFF) / float(0x1000000);
  }
  float range(float lo, float hi) { return lo + (hi - lo) * next(); }

 private:
  std::uint32_t s_;
};
std::uint32_t name_seed(const std::string& name);

}  // namespace assetgen
