// Backgrounds, buttons, panels, thumbnails, spa tools and blemishes: everything that is not a layer of
// one of the characters.
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "art.h"

namespace assetgen {

namespace {

// Paints the pack's prop images straight onto a canvas the caller supplies. Control enters at
// draw_prop, which switches on the row's kind and hands the same file and canvas to one painter.
// Painters take their size from the canvas, and their colour, label and number from the file, so
// one painter serves many pictures. Shapes are laid back to front, so the order of calls decides
// what stays visible; y grows downward. No state is kept between calls, and scattered decoration
// is seeded from the file's name.
constexpr Rgba kWhite{255, 255, 255, 255};
constexpr Rgba kInk{60, 40, 70, 255};
constexpr float kPi = 3.14159265f;

// Takes 30% of the box height, cut to a whole number and held between 9 and 64: a height of 120
// gives 36, 20 gives 9 and 300 gives 64.
int label_points(float box_h) { return std::clamp(int(box_h * 0.3f), 9, 64); }

void corner_label(Canvas& c, const std::string& text) {
  c.text(text, c.width() / 2.f, c.height() - 16.f, 16, c.width() - 20.f, Rgba{255, 255, 255, 200});
}

// Shape 0 scatters discs, 1 scatters five-pointed stars, and any other value scatters rings. A
// count of zero or less draws nothing.
void sprinkle(Canvas& c, std::uint32_t seed, int count, Rgba col, float rmin, float rmax, int shape) {
  Dice d(seed);
  for (int i = 0; i < count; ++i) {
    // Each declarator is evaluated in full before the next, so the dice are read as x, y, r. Stars
    // take one more roll for their rotation. Reordering these reads, or adding one, changes every
    // later position for the same seed.
    float x = d.range(0, float(c.width())), y = d.range(0, float(c.height())), r = d.range(rmin, rmax);
    if (shape == 0) c.fill_ellipse(x, y, r, r, col);
    else if (shape == 1) c.fill_star(x, y, r, r * 0.45f, 5, d.range(0, 72), col);
    else c.ring(x, y, r, r, std::max(1.5f, r * 0.15f), col);
  }
}

// The label picks the look. "Photo" paints a complete scene chosen by the file's number and
// returns early; the other labels share a gradient made from the row's colour, add their own
// decoration and end with the file name along the bottom.
void draw_background(const PackFile& f, Canvas& c) {
  Rgba col = colour_of(f);
  std::string label = label_of(f);
  float W = float(c.width()), H = float(c.height());
  std::uint32_t seed = name_seed(f.name);
  if (label == "Photo") {
    switch (f.number) {
      case 1:  // garden
        c.vertical_gradient(Rgba{150, 210, 255, 255}, Rgba{210, 240, 255, 255});
        c.fill_ellipse(W / 2, H * 0.95f, W * 0.9f, H * 0.3f, Rgba{120, 200, 110, 255});
        for (int i = 0; i < 14; ++i) {
          // Fourteen flowers stand 52 pixels apart, from x = 30 to x = 706, in three staggered
          // rows 40 pixels apart. The stem is drawn first so that the petals cover its top end.
          float x = 30 + float(i) * 52, y = H * 0.8f + float(i % 3) * 40;
          c.line(Vec{x, y}, Vec{x, y + 60}, 4, Rgba{60, 140, 60, 255});
          c.fill_star(x, y, 18, 9, 6, 0, rgba(item_colour(i + 1)));
          c.fill_ellipse(x, y, 6, 6, Rgba{255, 230, 80, 255});
        }
        break;
      case 2:  // beach
        c.vertical_gradient(Rgba{255, 200, 140, 255}, Rgba{120, 200, 240, 255});
        c.fill_ellipse(W * 0.75f, H * 0.15f, 70, 70, Rgba{255, 240, 120, 255});
        c.fill_round_rect(-10, H * 0.55f, W + 20, H * 0.2f, 0, Rgba{40, 150, 210, 255});
        // The sand starts at 72% of the height while the sea reaches 75%, so the overlap leaves no
        // gap between them. Both start at -10 and are 20 wider than the canvas, which keeps their
        // side edges out of the picture.
        c.fill_round_rect(-10, H * 0.72f, W + 20, H * 0.3f, 0, Rgba{240, 215, 150, 255});
        break;
      case 3:  // night sky
        c.vertical_gradient(Rgba{20, 20, 70, 255}, Rgba{80, 40, 120, 255});
        sprinkle(c, seed, 60, Rgba{255, 255, 210, 230}, 3, 9, 1);
        c.fill_ellipse(W * 0.2f, H * 0.14f, 60, 60, Rgba{250, 245, 210, 255});
        // Turns the moon into a crescent by covering part of it with a sky-coloured disc. The disc
        // reaches about 17 pixels past the moon's edge (25 of offset plus 52 of radius, against
        // 60), so its colour has to match the gradient there: 14% of the way between the two sky
        // colours is about 28, 23, 77. Change the gradient and this colour must follow.
        c.fill_ellipse(W * 0.2f + 22, H * 0.14f - 12, 52, 52, Rgba{28, 24, 78, 255});
        break;
      case 4:  // stage
        c.vertical_gradient(Rgba{90, 10, 30, 255}, Rgba{40, 0, 10, 255});
        c.fill_polygon({{W * 0.3f, 0}, {W * 0.7f, 0}, {W * 0.95f, H}, {W * 0.05f, H}}, Rgba{255, 240, 180, 70});
        // Curtain folds 10 wide at a step of 14 leave 4 pixels of backdrop between them. They come
        // after the light beam so that they hang in front of it; the next loop mirrors them on the
        // right edge.
        for (int i = 0; i < 8; ++i) c.line(Vec{float(i) * 14, 0}, Vec{float(i) * 14, H}, 10, Rgba{170, 20, 40, 255});
        for (int i = 0; i < 8; ++i) c.line(Vec{W - float(i) * 14, 0}, Vec{W - float(i) * 14, H}, 10, Rgba{170, 20, 40, 255});
        break;
      // Takes number 5 and any number without a scene of its own.
      default:  // snow
        c.vertical_gradient(Rgba{180, 220, 255, 255}, Rgba{240, 250, 255, 255});
        c.fill_ellipse(W / 2, H * 1.0f, W, H * 0.25f, kWhite);
        sprinkle(c, seed, 70, Rgba{255, 255, 255, 220}, 4, 10, 1);
        break;
    }
    c.text("Background " + std::to_string(f.number), W / 2, 40, 36, W - 40, Rgba{255, 255, 255, 230});
    return;
  }
  // Every label except "Photo" gets here, including labels with no branch below, which end up with
  // the clouds and stars of the last else.
  c.vertical_gradient(shade(col, 1.25f), shade(col, 0.85f));
  if (label == "Spa") {
    for (float y = 0; y < H; y += 96) c.line(Vec{0, y}, Vec{W, y}, 3, with_alpha(kWhite, 110));
    for (float x = 0; x < W; x += 96) c.line(Vec{x, 0}, Vec{x, H}, 3, with_alpha(kWhite, 110));
    sprinkle(c, seed, 30, with_alpha(kWhite, 160), 8, 26, 2);
  } else if (label == "Makeup") {
    for (float x = 0; x < W; x += 64) c.fill_round_rect(x, 0, 32, H, 0, with_alpha(kWhite, 50));
    c.ring(W / 2, H * 0.38f, 330, 400, 26, Rgba{230, 190, 110, 255});
    for (int i = 0; i < 14; ++i) {
      // Spaces 14 bulbs evenly, about 25.7 degrees apart, on the mirror frame. The centre and the
      // radii 330 and 400 repeat those of the ring above, so the two must be changed together.
      float a = float(i) / 14.f * 2 * kPi;
      c.fill_ellipse(W / 2 + 330 * std::cos(a), H * 0.38f + 400 * std::sin(a), 12, 12, Rgba{255, 250, 210, 255});
    }
  } else if (label == "Dress up") {
    c.fill_round_rect(-10, H * 0.82f, W + 20, H * 0.2f, 0, Rgba{180, 140, 110, 255});
    for (int side = 0; side < 2; ++side)
      for (int i = 0; i < 6; ++i) {
        // Side 0 counts inward from the left edge and side 1 from the right. The folds run to 85%
        // of the height, past the floor's start at 82%, and the rail drawn after them hides their
        // top ends.
        float x = side == 0 ? float(i) * 18 : W - float(i) * 18;
        c.line(Vec{x, 0}, Vec{x, H * 0.85f}, 14, Rgba{200, 90, 150, 255});
      }
    c.fill_round_rect(0, 0, W, 30, 0, Rgba{230, 190, 110, 255});
  } else if (label == "Levels") {
    sprinkle(c, seed, 40, with_alpha(kWhite, 170), 6, 22, 1);
  } else if (label == "Loading") {
    sprinkle(c, seed, 40, with_alpha(kWhite, 140), 10, 40, 2);
  } else {
    for (int i = 0; i < 5; ++i) {
      // Five clouds run from x = 80 to x = 720, alternating between y = 120 and y = 210. Each is a
      // wide puff with a smaller one set up and to the right.
      float x = 80 + float(i) * 160, y = 120 + float(i % 2) * 90;
      c.fill_ellipse(x, y, 80, 34, with_alpha(kWhite, 220));
      c.fill_ellipse(x + 40, y - 20, 50, 34, with_alpha(kWhite, 220));
    }
    sprinkle(c, seed, 20, Rgba{255, 150, 200, 200}, 8, 18, 1);
  }
  corner_label(c, f.name);
}

// Shared by the buttons and the arrows. A dark shape goes down first and the face is set into it
// slightly high, which leaves a thicker dark edge below and makes the button look raised: 3 pixels
// above against 7 below when round, 2 against 5 when rectangular. The gloss and the pale outline
// come last.
void draw_button_base(Canvas& c, Rgba col, bool round) {
  float W = float(c.width()), H = float(c.height());
  if (round) {
    c.fill_ellipse(W / 2, H / 2, W / 2 - 1, H / 2 - 1, shade(col, 0.6f));
    c.fill_ellipse(W / 2, H / 2 - 2, W / 2 - 5, H / 2 - 6, col);
    c.fill_ellipse(W / 2, H * 0.3f, W * 0.34f, H * 0.15f, with_alpha(kWhite, 90));
    c.ring(W / 2, H / 2, W / 2 - 3, H / 2 - 3, 3, with_alpha(kWhite, 200));
  } else {
    float r = std::min(W, H) * 0.3f;
    c.fill_round_rect(1, 1, W - 2, H - 2, r, shade(col, 0.6f));
    c.fill_round_rect(4, 3, W - 8, H - 9, r, col);
    c.fill_round_rect(W * 0.1f, H * 0.1f, W * 0.8f, H * 0.25f, H * 0.12f, with_alpha(kWhite, 80));
    c.outline_round_rect(3, 3, W - 6, H - 6, r, 3, with_alpha(kWhite, 200));
  }
}

// Numbers count from 1, so 4 gives "Français". Anything outside 1 to 11 gives an empty string
// instead of reading past the table. The bound is written by hand, so adding a name means raising
// it too, and reordering the names changes which file shows which language.
const char* language_name(int n) {
  static const char* kNames[] = {"Arabic", "Chinese", "English", "Français", "Deutsch", "Italiano",
                                 "Português", "Japanese", "Korean", "Русский", "Español"};
  return (n >= 1 && n <= 11) ? kNames[n - 1] : "";
}

void draw_button(const PackFile& f, Canvas& c) {
  float W = float(c.width()), H = float(c.height());
  // Only nearly square buttons are round, and both limits are exclusive: 100 by 100 is round, 100
  // by 80 (exactly 1.25) is not. Language buttons stay rectangular whatever their shape.
  bool round = W / H > 0.8f && W / H < 1.25f && std::string(f.row->label) != "language";
  draw_button_base(c, colour_of(f), round);
  std::string label = label_of(f);
  if (label == "language") label = language_name(f.number);
  // The slash is drawn before the text, so the word stays on top of it.
  if (label == "Mute") c.line(Vec{W * 0.22f, H * 0.22f}, Vec{W * 0.78f, H * 0.78f}, W * 0.08f, Rgba{200, 30, 30, 230});
  // size() counts bytes, not letters. Up to two bytes are treated as a symbol or number and get
  // 55% of the height; longer labels go through label_points.
  if (label.size() <= 2) {
    c.text(label, W / 2, H / 2, int(H * 0.55f), W * 0.8f, kWhite);
  } else {
    c.text(label, W / 2, H / 2, label_points(H), W * (round ? 0.8f : 0.86f), kWhite);
  }
}

// Always uses the rectangular base, even on a square canvas. The triangle is scaled by s, 32% of
// the shorter side: its tip lies s from the centre and its base 0.7 s on the other side. Up and
// down arrows are wider than tall, 2.4 s by 1.7 s. The default case is the down arrow, since
// draw_prop passes only the four arrow kinds.
void draw_arrow(const PackFile& f, Canvas& c, Kind k) {
  float W = float(c.width()), H = float(c.height());
  draw_button_base(c, colour_of(f), false);
  float cx = W / 2, cy = H / 2, s = std::min(W, H) * 0.32f;
  std::vector<Vec> tri;
  switch (k) {
    case Kind::ArrowLeft: tri = {{cx - s, cy}, {cx + s * 0.7f, cy - s}, {cx + s * 0.7f, cy + s}}; break;
    case Kind::ArrowRight: tri = {{cx + s, cy}, {cx - s * 0.7f, cy - s}, {cx - s * 0.7f, cy + s}}; break;
    case Kind::ArrowUp: tri = {{cx, cy - s}, {cx - s * 1.2f, cy + s * 0.7f}, {cx + s * 1.2f, cy + s * 0.7f}}; break;
    default: tri = {{cx, cy + s}, {cx - s * 1.2f, cy - s * 0.7f}, {cx + s * 1.2f, cy - s * 0.7f}}; break;
  }
  c.fill_polygon(tri, kWhite);
}

void draw_panel(const PackFile& f, Canvas& c) {
  float W = float(c.width()), H = float(c.height());
  Rgba col = colour_of(f);
  float r = std::min(W, H) * 0.12f;
  c.fill_round_rect(0, 0, W, H, r, shade(col, 0.7f));
  c.fill_round_rect(5, 5, W - 10, H - 10, r, col);
  c.outline_round_rect(12, 12, W - 24, H - 24, r * 0.8f, 3, with_alpha(kWhite, 180));
  Dice d(name_seed(f.name));
  // The number of dots grows with the area, with at least four: a 600 by 450 panel gets 270000 /
  // 9000 + 4 = 34.
  for (int i = 0; i < int(W * H / 9000) + 4; ++i)
    c.fill_ellipse(d.range(20, W - 20), d.range(20, H - 20), 4, 4, with_alpha(kWhite, 120));
  // Reads the row's own label, where empty means a panel without a heading.
  std::string label = f.row->label;
  if (!label.empty()) c.text(label, W / 2, 50, 40, W - 60, shade(col, 0.45f), false);
}

void draw_title(const PackFile& f, Canvas& c) {
  float W = float(c.width()), H = float(c.height());
  Rgba col = colour_of(f);
  // Ribbon tails go down before the banner. Each reaches 12% of the width inward while the banner
  // starts at 8%, so the inner ends are hidden. The fifth point, set 5% in, cuts the notch in the
  // outer end.
  c.fill_polygon({{0, H * 0.3f}, {W * 0.12f, H * 0.3f}, {W * 0.12f, H * 0.85f}, {0, H * 0.85f}, {W * 0.05f, H * 0.57f}},
                 shade(col, 0.6f));
  c.fill_polygon({{W, H * 0.3f}, {W * 0.88f, H * 0.3f}, {W * 0.88f, H * 0.85f}, {W, H * 0.85f}, {W * 0.95f, H * 0.57f}},
                 shade(col, 0.6f));
  c.fill_round_rect(W * 0.08f, H * 0.12f, W * 0.84f, H * 0.66f, H * 0.2f, col);
  c.outline_round_rect(W * 0.1f, H * 0.16f, W * 0.8f, H * 0.58f, H * 0.17f, 3, with_alpha(kWhite, 200));
  c.fill_star(W * 0.14f, H * 0.15f, H * 0.12f, H * 0.05f, 5, 0, Rgba{255, 240, 120, 255});
  c.fill_star(W * 0.86f, H * 0.15f, H * 0.12f, H * 0.05f, 5, 0, Rgba{255, 240, 120, 255});
  std::string text = label_of(f);
  c.text(text, W / 2, H * 0.42f, int(H * 0.4f), W * 0.7f, kWhite);
  // A number above zero marks a title belonging to one language, whose name goes under the banner,
  // which ends at 78% of the height.
  if (f.number > 0) c.text(language_name(f.number), W / 2, H * 0.88f, int(H * 0.14f), W * 0.6f, kInk, false);
}

void draw_loading_icon(const PackFile& f, Canvas& c) {
  float W = float(c.width()), H = float(c.height());
  for (int i = 0; i < 8; ++i) {
    // Subtracting a quarter turn puts dot 0 at the top, and the rest follow clockwise.
    float a = float(i) / 8.f * 2 * kPi - kPi / 2;
    // Integer division pairs the dots, so each frame lights two neighbours: number 1 lights dots 0
    // and 1, number 4 lights 6 and 7. Played in order, the lit pair goes once round. A number
    // outside 1 to 4 lights none.
    bool lit = (i / 2) == (f.number - 1);
    c.fill_ellipse(W / 2 + W * 0.36f * std::cos(a), H / 2 + H * 0.36f * std::sin(a), W * 0.08f, W * 0.08f,
                   lit ? Rgba{255, 90, 170, 255} : Rgba{255, 255, 255, 200});
  }
  c.text("Loading", W / 2, H / 2, 26, W * 0.5f, Rgba{255, 90, 170, 255});
}

// Horizontal positions follow the canvas centre, but heights are fixed pixels. The shoes end at y
// = 752 and the raised hand reaches 199 right of centre, so a smaller canvas cuts the figure off.
void draw_menu_character(const PackFile& f, Canvas& c) {
  float W = float(c.width());
  Rgba skin = colour_of(f), hair{120, 70, 40, 255}, dress{255, 120, 180, 255};
  float cx = W / 2;
  // The back hair goes first so that the body and face cover it; the fringe is painted after the
  // face for the same reason.
  c.fill_ellipse(cx, 170, 125, 150, hair);
  c.fill_round_rect(cx - 125, 170, 250, 200, 40, hair);
  // Legs, dress, arms (one waving), head.
  c.line(Vec{cx - 35, 560}, Vec{cx - 40, 730}, 30, skin);
  c.line(Vec{cx + 35, 560}, Vec{cx + 40, 730}, 30, skin);
  c.fill_ellipse(cx - 45, 738, 30, 14, Rgba{200, 60, 120, 255});
  c.fill_ellipse(cx + 45, 738, 30, 14, Rgba{200, 60, 120, 255});
  c.line(Vec{cx - 70, 330}, Vec{cx - 150, 500}, 28, skin);
  c.line(Vec{cx + 70, 330}, Vec{cx + 170, 190}, 28, skin);
  c.fill_ellipse(cx + 175, 180, 24, 24, skin);
  c.fill_polygon({{cx - 80, 300}, {cx + 80, 300}, {cx + 170, 600}, {cx - 170, 600}}, dress);
  c.fill_ellipse(cx, 300, 80, 30, dress);
  for (int i = 0; i < 7; ++i) c.fill_star(cx - 120 + float(i) * 40, 560, 10, 5, 5, 0, kWhite);
  c.fill_ellipse(cx, 160, 105, 120, skin);
  c.fill_ellipse(cx, 80, 110, 60, hair);
  // The number changes nothing here but the eyes: 2 closes them and any other value leaves them
  // open. The rest stays in place, so the two pictures can alternate as a blink.
  bool blink = f.number == 2;
  for (float dx : {-42.f, 42.f}) {
    if (blink) {
      c.arc(cx + dx, 165, 20, 10, 20, 160, 5, kInk);
    } else {
      c.fill_ellipse(cx + dx, 165, 20, 24, kWhite);
      c.fill_ellipse(cx + dx, 168, 12, 14, Rgba{80, 50, 30, 255});
      c.fill_ellipse(cx + dx - 4, 162, 4, 4, kWhite);
    }
    c.fill_ellipse(cx + dx * 1.5f, 205, 18, 10, Rgba{255, 150, 160, 150});
  }
  c.arc(cx, 215, 30, 20, 20, 160, 6, Rgba{200, 60, 90, 255});
}

void draw_level_entry(const PackFile& f, Canvas& c) {
  float W = float(c.width()), H = float(c.height());
  Rgba col = colour_of(f);
  c.fill_round_rect(0, 0, W, H, 50, shade(col, 0.6f));
  c.fill_round_rect(10, 10, W - 20, H - 20, 44, shade(col, 1.3f));
  c.fill_round_rect(36, 36, W - 72, H - 170, 30, kWhite);
  // Centre of the white window, which runs from y = 36 to H - 134. With H = 634 it spans 36 to
  // 500, and 500 / 2 + 18 = 268 is its middle. The pictures below are placed around this point, so
  // a change to the window's inset or height has to be repeated here.
  float cx = W / 2, cy = (H - 134) / 2 + 18;
  static const char* kNames[] = {"Spa", "Makeup", "Dress Up", "Photo"};
  switch (f.number) {
    case 1:  // spa: a face with a cucumber mask
      c.fill_ellipse(cx, cy, 130, 150, Rgba{246, 199, 168, 255});
      c.fill_ellipse(cx, cy - 120, 160, 60, kWhite);
      for (float dx : {-50.f, 50.f}) {
        c.fill_ellipse(cx + dx, cy - 10, 38, 34, Rgba{120, 180, 60, 255});
        c.fill_ellipse(cx + dx, cy - 10, 30, 26, Rgba{200, 235, 150, 255});
      }
      c.arc(cx, cy + 70, 40, 20, 20, 160, 6, Rgba{200, 60, 90, 255});
      break;
    case 2: {  // makeup: lipstick and brush
      c.fill_round_rect(cx - 90, cy - 20, 70, 160, 10, Rgba{220, 180, 80, 255});
      c.fill_polygon({{cx - 85, cy - 20}, {cx - 25, cy - 20}, {cx - 25, cy - 130}, {cx - 85, cy - 90}}, Rgba{220, 20, 80, 255});
      c.line(Vec{cx + 30, cy + 150}, Vec{cx + 100, cy - 80}, 20, Rgba{120, 70, 40, 255});
      c.fill_ellipse(cx + 105, cy - 100, 30, 45, Rgba{255, 150, 180, 255});
      break;
    }
    case 3:  // dress
      draw_item_icon(c, Kind::Dress, Rgba{200, 80, 200, 255}, cx - 160, cy - 170, 320, 340, 1);
      break;
    default:  // photo: camera
      c.fill_round_rect(cx - 150, cy - 90, 300, 200, 30, Rgba{70, 70, 90, 255});
      c.fill_round_rect(cx - 60, cy - 120, 120, 50, 12, Rgba{70, 70, 90, 255});
      c.fill_ellipse(cx, cy + 10, 75, 75, Rgba{200, 220, 255, 255});
      c.fill_ellipse(cx, cy + 10, 45, 45, Rgba{40, 60, 120, 255});
      c.fill_ellipse(cx + 110, cy - 60, 14, 14, Rgba{255, 220, 80, 255});
      break;
  }
  // Keeps the index inside the four names; 7, for example, becomes 4 and reads the last one,
  // matching the camera drawn by the default case.
  int n = std::clamp(f.number, 1, 4);
  c.text(kNames[n - 1], W / 2, H - 70, 64, W - 80, kWhite);
}

void draw_phone_frame(const PackFile& f, Canvas& c) {
  float W = float(c.width()), H = float(c.height());
  Rgba col = colour_of(f);
  c.fill_round_rect(0, 0, W, H, 110, shade(col, 0.75f));
  c.fill_round_rect(8, 8, W - 16, H - 16, 104, col);
  c.fill_round_rect(W * 0.3f, 40, W * 0.4f, 18, 9, shade(col, 0.6f));
  c.fill_ellipse(W / 2, H - 40, 30, 30, shade(col, 0.85f));
  c.ring(W / 2, H - 40, 30, 30, 4, shade(col, 0.6f));
  // The opening the snapshot shows through: 700 x 1270, 18 below the centre.
  float hx = (W - 700) / 2, hy = (H - 1270) / 2 + 18;
  // The dark plate is 6 pixels larger than the opening on every side, so a thin border remains
  // once the middle is erased. It must therefore be painted before the erase.
  c.fill_round_rect(hx - 6, hy - 6, 712, 1282, 10, Rgba{30, 30, 30, 255});
  // The function is negative inside the opening, zero on its edge and positive outside. With hx =
  // 50, a point at x = 40 gives dx = 10 and one at x = 400 gives -350; the larger of dx and dy
  // decides, so a point counts as inside only if it is inside both ways. The opening's size is
  // repeated in the bounds and the function, and both must agree.
  c.erase_sdf(hx, hy, hx + 700, hy + 1270, [=](Vec p) {
    float dx = std::max(hx - p.x, p.x - (hx + 700)), dy = std::max(hy - p.y, p.y - (hy + 1270));
    return std::max(dx, dy);
  });
}

void draw_particle_texture(const PackFile& f, Canvas& c) {
  float W = float(c.width()), H = float(c.height());
  if (std::string(f.row->label) == "star") {
    // Faint discs of shrinking size pile up towards the middle to make a soft halo: the rim is
    // covered once, the centre six times. With ordinary alpha blending that takes the centre to
    // about 45% opacity before the star is added.
    for (int i = 6; i >= 1; --i) c.fill_ellipse(W / 2, H / 2, W * 0.08f * float(i), H * 0.08f * float(i), Rgba{255, 255, 255, 24});
    c.fill_star(W / 2, H / 2, W * 0.48f, W * 0.2f, 5, 0, kWhite);
  } else {
    // The same build-up with sixteen discs and no star. The largest radius is 48% of the canvas,
    // so the glow fades out just before the edge, while the centre reaches roughly 76%.
    for (int i = 16; i >= 1; --i) c.fill_ellipse(W / 2, H / 2, W * 0.03f * float(i), H * 0.03f * float(i), Rgba{255, 255, 255, 22});
  }
}

void draw_thumbnail(const PackFile& f, Canvas& c) {
  float W = float(c.width()), H = float(c.height());
  Rgba col = colour_of(f);
  c.fill_round_rect(1, 1, W - 2, H - 2, W * 0.18f, shade(col, 0.7f));
  c.fill_round_rect(5, 5, W - 10, H - 10, W * 0.15f, Rgba{255, 250, 253, 255});
  // Passes the file's number on as the item's variant, whereas the category button and the level
  // card pass a fixed 1.
  draw_item_icon(c, f.row->item, col, W * 0.12f, H * 0.1f, W * 0.76f, H * 0.74f, f.number);
  // The number badge sits in the lower right corner, 4 pixels from both edges, and over the icon.
  // At W = 200 its radius is 26, its centre x is 170 and its right edge is 196.
  float br = W * 0.13f;
  c.fill_ellipse(W - br - 4, H - br - 4, br, br, shade(col, 0.8f));
  c.text(std::to_string(f.number), W - br - 4, H - br - 4, int(br * 1.3f), br * 1.8f, kWhite, false);
}

void draw_category_button(const PackFile& f, Canvas& c) {
  float W = float(c.width()), H = float(c.height());
  Rgba col = colour_of(f);
  c.fill_round_rect(1, 1, W - 2, H - 2, W * 0.2f, shade(col, 0.6f));
  c.fill_round_rect(4, 3, W - 8, H - 8, W * 0.18f, col);
  c.fill_round_rect(14, 12, W - 28, H * 0.62f, W * 0.12f, Rgba{255, 255, 255, 235});
  draw_item_icon(c, f.row->item, shade(col, 0.9f), 18, 14, W - 36, H * 0.58f, 1);
  c.text(label_of(f), W / 2, H * 0.84f, int(H * 0.17f), W - 12, kWhite);
}

// Tools: the tip, in pixels, is where the drag's marker sits.
Vec tip_of(const PackFile& f, Vec fallback) {
  // Two zeros mean that no marker was set, so a marker exactly at the centre cannot be told apart
  // from none and also gets the fallback.
  if (f.row->at_x == 0 && f.row->at_y == 0) return fallback;
  // Marker offsets are measured from the centre with y upward, hence the minus. In a 200 by 100
  // row, an offset of (-60, 20) gives the pixel (40, 30). The size comes from the row, so the
  // canvas has to have the same size for the tip to land on the marker.
  return Vec{f.row->w / 2.f + f.row->at_x, f.row->h / 2.f - f.row->at_y};
}

// Handles each kind that draw_prop sends here. A new tool needs a case in both switches; with one
// only here, draw_prop would pass it to draw_spa_bit, which draws nothing for a kind it does not
// list.
void draw_tool(const PackFile& f, Canvas& c) {
  float W = float(c.width()), H = float(c.height());
  Rgba col = colour_of(f);
  Rgba metal{140, 146, 160, 255};
  switch (f.row->kind) {
    case Kind::Jar:
      c.fill_round_rect(W * 0.1f, H * 0.32f, W * 0.8f, H * 0.64f, W * 0.16f, shade(col, 0.75f));
      c.fill_round_rect(W * 0.13f, H * 0.34f, W * 0.74f, H * 0.58f, W * 0.14f, col);
      c.fill_round_rect(W * 0.06f, H * 0.12f, W * 0.88f, H * 0.22f, W * 0.08f, Rgba{240, 240, 245, 255});
      c.fill_ellipse(W / 2, H * 0.14f, W * 0.3f, H * 0.08f, shade(col, 1.3f));
      c.fill_round_rect(W * 0.2f, H * 0.5f, W * 0.6f, H * 0.28f, 8, kWhite);
      c.text(label_of(f), W / 2, H * 0.64f, int(H * 0.12f), W * 0.56f, kInk, false);
      break;
    case Kind::Shower: {
      // This offset is fixed and does not go through tip_of, so editing the row's at_x or at_y
      // does not move the shower head.
      Vec head{W / 2 - 65, H / 2 - 15};  // the marker's spot during the drag
      // The same stroke drawn twice, 26 wide in a darker tone and then 18 in the row's colour,
      // leaves a 4 pixel edge on both sides. Other handles below are built the same way.
      c.line(Vec{head.x + 25, head.y + 20}, Vec{W - 14, H - 10}, 26, shade(col, 0.7f));
      c.line(Vec{head.x + 25, head.y + 20}, Vec{W - 14, H - 10}, 18, col);
      c.fill_ellipse(head.x, head.y, 34, 34, shade(col, 0.6f));
      c.fill_ellipse(head.x, head.y, 28, 28, Rgba{235, 240, 250, 255});
      for (int i = 0; i < 7; ++i) {
        float a = float(i) / 7.f * 2 * kPi;
        c.fill_ellipse(head.x + 14 * std::cos(a), head.y + 14 * std::sin(a), 3, 3, Rgba{60, 120, 200, 255});
      }
      c.fill_ellipse(head.x, head.y, 3, 3, Rgba{60, 120, 200, 255});
      break;
    }
    case Kind::TowelFolded:
      for (int i = 0; i < 3; ++i) {
        // Each fold is 30% of the height at a step of 24%, so it overlaps the one above and the
        // stack ends at 93%.
        float y = H * 0.15f + float(i) * H * 0.24f;
        Rgba t = i == 1 ? Rgba{255, 200, 220, 255} : col;
        c.fill_round_rect(W * 0.08f, y, W * 0.84f, H * 0.3f, 16, shade(t, 0.8f));
        c.fill_round_rect(W * 0.1f, y + 2, W * 0.8f, H * 0.26f, 14, t);
        c.line(Vec{W * 0.15f, y + H * 0.2f}, Vec{W * 0.85f, y + H * 0.2f}, 3, Rgba{150, 200, 230, 255});
      }
      break;
    case Kind::TowelCloth:
      c.fill_round_rect(W * 0.05f, H * 0.08f, W * 0.9f, H * 0.84f, 30, Rgba{200, 210, 225, 255});
      c.fill_round_rect(W * 0.08f, H * 0.1f, W * 0.84f, H * 0.78f, 28, col);
      for (int i = 1; i < 5; ++i) c.line(Vec{W * 0.12f, H * 0.18f * float(i)}, Vec{W * 0.88f, H * 0.18f * float(i) + 6}, 4, Rgba{150, 200, 230, 255});
      break;
    case Kind::Applier:
      c.line(Vec{W / 2, H / 2}, Vec{W - 8, H - 8}, 14, Rgba{200, 160, 120, 255});
      c.fill_ellipse(W / 2, H / 2, W * 0.28f, H * 0.22f, Rgba{230, 230, 235, 255});
      c.fill_ellipse(W / 2 - 4, H / 2 - 4, W * 0.2f, H * 0.14f, col);
      break;
    case Kind::Remover: {
      Vec tip = tip_of(f, Vec{W * 0.18f, H * 0.18f});
      // A canvas more than 1.5 times as wide as tall gets an almost level handle to the right edge
      // and no label. Otherwise the handle runs diagonally and the label goes beneath it. At
      // exactly 1.5 the diagonal is used.
      Vec end = W > H * 1.5f ? Vec{W - 8, tip.y + 4} : Vec{W * 0.85f, H * 0.85f};
      // Thickness follows the shorter side up to a cap: 50 pixels gives 17 for the edge and 13 for
      // the core, while 100 gives the caps of 26 and 19.
      c.line(tip, end, std::min(std::min(W, H) * 0.34f, 26.f), shade(col, 0.75f));
      c.line(tip, end, std::min(std::min(W, H) * 0.26f, 19.f), col);
      c.ring(tip.x, tip.y, 10, 10, 4, metal);
      c.fill_ellipse(tip.x, tip.y, 4, 4, Rgba{255, 255, 255, 255});
      if (W <= H * 1.5f) c.text(label_of(f), W / 2, H * 0.88f, 20, W - 10, kInk, false);
      break;
    }
    case Kind::Tweezers: {
      Vec tip = tip_of(f, Vec{W * 0.15f, H * 0.2f});
      Vec end = W > H * 1.5f ? Vec{W - 10, tip.y} : Vec{W * 0.85f, H * 0.8f};
      float spread = std::min(W, H) * 0.18f;
      // A vector at right angles to the line from tip to end, scaled to spread, pushes the two
      // arms apart at the far end while they meet at the tip. If the end lies 100 pixels right of
      // the tip and spread is 10, n becomes (0, 10). Tip and end must differ, because the length
      // is a divisor.
      Vec n{-(end.y - tip.y), end.x - tip.x};
      float len = std::sqrt(n.x * n.x + n.y * n.y);
      n = Vec{n.x / len * spread, n.y / len * spread};
      c.line(tip, Vec{end.x + n.x, end.y + n.y}, 10, metal);
      c.line(tip, Vec{end.x - n.x, end.y - n.y}, 10, metal);
      c.line(tip, Vec{end.x + n.x, end.y + n.y}, 3, Rgba{230, 232, 240, 255});
      c.fill_ellipse(tip.x, tip.y, 4, 4, Rgba{120, 120, 130, 255});
      if (W <= H * 1.5f) c.text(label_of(f), W / 2, H * 0.9f, 20, W - 10, kInk, false);
      break;
    }
    case Kind::DarkRemover: {
      Vec tip = tip_of(f, Vec{W * 0.15f, H * 0.1f});
      c.line(Vec{tip.x + 14, tip.y + 20}, Vec{W - 18, H - 12}, 24, shade(col, 0.7f));
      c.line(Vec{tip.x + 14, tip.y + 20}, Vec{W - 18, H - 12}, 16, col);
      // The pad is painted after the handle and hides its starting end, which lies about 17 pixels
      // from the pad's centre, inside the radius of 18. The tip itself also falls under the pad.
      c.fill_ellipse(tip.x + 4, tip.y + 6, 18, 18, Rgba{255, 240, 245, 255});
      c.ring(tip.x + 4, tip.y + 6, 18, 18, 3, shade(col, 0.6f));
      break;
    }
    case Kind::LotionBottle:
      c.fill_round_rect(W * 0.15f, H * 0.3f, W * 0.7f, H * 0.66f, W * 0.2f, shade(col, 0.75f));
      c.fill_round_rect(W * 0.18f, H * 0.32f, W * 0.64f, H * 0.61f, W * 0.18f, col);
      c.fill_round_rect(W * 0.38f, H * 0.1f, W * 0.24f, H * 0.22f, 6, Rgba{230, 230, 240, 255});
      c.fill_round_rect(W * 0.3f, H * 0.05f, W * 0.5f, H * 0.07f, 5, Rgba{230, 230, 240, 255});
      c.text(label_of(f), W / 2, H * 0.62f, int(W * 0.18f), W * 0.6f, kInk, false);
      break;
    case Kind::Steamer:
      c.fill_ellipse(W * 0.42f, H * 0.8f, W * 0.36f, H * 0.16f, shade(col, 0.7f));
      c.fill_round_rect(W * 0.14f, H * 0.5f, W * 0.56f, H * 0.32f, 20, col);
      c.line(Vec{W * 0.55f, H * 0.55f}, Vec{W * 0.78f, H * 0.3f}, 14, shade(col, 0.7f));
      c.fill_ellipse(W * 0.8f, H * 0.27f, 18, 14, shade(col, 0.6f));
      // Three puffs of steam drift up and to the left, from 60% across and 20% down to 40% across
      // and 10% down.
      for (int i = 0; i < 3; ++i) c.fill_ellipse(W * (0.6f - 0.1f * float(i)), H * (0.2f - 0.05f * float(i)), 16, 12, Rgba{255, 255, 255, 190});
      c.text(label_of(f), W * 0.42f, H * 0.66f, 22, W * 0.5f, kWhite);
      break;
    default:
      break;
  }
}

void draw_spa_bit(const PackFile& f, Canvas& c) {
  float W = float(c.width()), H = float(c.height());
  Rgba col = colour_of(f);
  switch (f.row->kind) {
    case Kind::Pimple:
      c.fill_ellipse(W / 2, H / 2, W / 2 - 1, H / 2 - 1, with_alpha(shade(col, 1.2f), 120));
      c.fill_ellipse(W / 2, H / 2, W * 0.34f, H * 0.34f, col);
      c.fill_ellipse(W * 0.42f, H * 0.4f, W * 0.12f, H * 0.1f, Rgba{255, 230, 200, 230});
      break;
    case Kind::PimpleMark:
      c.fill_ellipse(W / 2, H / 2, W / 2 - 1, H / 2 - 1, with_alpha(col, 110));
      c.fill_ellipse(W / 2, H / 2, W * 0.3f, H * 0.3f, with_alpha(col, 200));
      break;
    case Kind::DarkCircle:
      c.fill_ellipse(W / 2, H / 2, W / 2 - 2, H / 2 - 2, with_alpha(col, 150));
      // Erasing an ellipse from the upper part leaves a crescent for under the eye. At mid-width
      // the cut reaches half the height. It has to follow the fill, since it removes what is
      // already painted.
      c.erase_ellipse(W / 2, H * 0.05f, W * 0.44f, H * 0.45f);
      break;
    case Kind::BrowHair:
      // The ellipse is centred below the canvas and only a short piece of it shows. Reading the
      // angles as clockwise degrees, it runs from about 24% across and 21% down to 89% across and
      // 94% down, so the hair stays inside the picture.
      c.arc(W * 0.1f, H * 1.1f, W * 0.8f, H * 0.9f, 280, 350, 3, col);
      break;
    case Kind::WaterDrop:
      c.fill_polygon({{W / 2, 1}, {W * 0.12f, H * 0.6f}, {W * 0.88f, H * 0.6f}}, with_alpha(col, 210));
      c.fill_ellipse(W / 2, H * 0.62f, W * 0.38f, H * 0.36f, with_alpha(col, 210));
      c.fill_ellipse(W * 0.38f, H * 0.58f, W * 0.1f, H * 0.12f, Rgba{255, 255, 255, 220});
      break;
    case Kind::CucumberSlice:
    case Kind::CucumberIcon: {
      c.fill_ellipse(W / 2, H / 2, W / 2 - 1, H / 2 - 1, shade(col, 0.55f));
      c.fill_ellipse(W / 2, H / 2, W / 2 - 5, H / 2 - 5, Rgba{205, 235, 160, 255});
      c.ring(W / 2, H / 2, W * 0.3f, H * 0.3f, 2, with_alpha(col, 160));
      for (int i = 0; i < 8; ++i) {
        float a = float(i) / 8.f * 2 * kPi;
        c.fill_ellipse(W / 2 + W * 0.18f * std::cos(a), H / 2 + H * 0.18f * std::sin(a), W * 0.04f, H * 0.06f,
                       Rgba{250, 250, 220, 255});
      }
      break;
    }
    case Kind::Plate:
      c.fill_ellipse(W / 2, H / 2, W / 2 - 1, H / 2 - 1, Rgba{190, 190, 200, 255});
      c.fill_ellipse(W / 2, H / 2 - 2, W / 2 - 6, H / 2 - 8, col);
      c.ring(W / 2, H / 2 - 2, W * 0.36f, H * 0.3f, 3, Rgba{200, 200, 215, 255});
      break;
    case Kind::MarkerStar:
      c.fill_star(W / 2, H / 2 + 2, W / 2 - 1, W * 0.2f, 5, 0, shade(col, 0.7f));
      c.fill_star(W / 2, H / 2 + 2, W / 2 - 5, W * 0.17f, 5, 0, col);
      break;
    default:
      break;
  }
}

}  // namespace

// The only function here visible to other sources. Any kind without a case goes to draw_spa_bit,
// so a new kind leaves the canvas untouched until it gets a case there or a painter here.
void draw_prop(const PackFile& f, Canvas& c) {
  switch (f.row->kind) {
    case Kind::Background: draw_background(f, c); break;
    case Kind::Title: draw_title(f, c); break;
    case Kind::Button: draw_button(f, c); break;
    case Kind::ArrowLeft:
    case Kind::ArrowRight:
    case Kind::ArrowUp:
    case Kind::ArrowDown: draw_arrow(f, c, f.row->kind); break;
    case Kind::Panel: draw_panel(f, c); break;
    case Kind::Shade: c.clear(colour_of(f)); break;
    case Kind::LoadingIcon: draw_loading_icon(f, c); break;
    case Kind::MenuCharacter: draw_menu_character(f, c); break;
    case Kind::LevelEntry: draw_level_entry(f, c); break;
    case Kind::PhoneFrame: draw_phone_frame(f, c); break;
    case Kind::ParticleTexture: draw_particle_texture(f, c); break;
    case Kind::Thumbnail: draw_thumbnail(f, c); break;
    case Kind::CategoryButton: draw_category_button(f, c); break;
    case Kind::Jar:
    case Kind::Shower:
    case Kind::TowelFolded:
    case Kind::TowelCloth:
    case Kind::Applier:
    case Kind::Remover:
    case Kind::Tweezers:
    case Kind::DarkRemover:
    case Kind::LotionBottle:
    case Kind::Steamer: draw_tool(f, c); break;
    default: draw_spa_bit(f, c); break;
  }
}

}  // namespace assetgen
