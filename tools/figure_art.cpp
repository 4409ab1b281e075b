// The three characters (spa face, makeup face, standing dress-up girl) and the layers laid over them.
// Every layer is drawn in the design space of its screen, so that eyes, lips, masks, hair and jewellery
// land on the face where the screens place them.
#include <algorithm>
#include <cmath>

#include "art.h"

namespace assetgen {

namespace {

// The face, neck, arms and legs share this fill, so overlapping ellipses and polygons merge with
// no visible seam. The hair icon uses it for its face too.
constexpr Rgba kSkin{246, 199, 168, 255};
constexpr Rgba kSkinShade{226, 170, 140, 255};
constexpr Rgba kOutline{120, 70, 60, 255};
constexpr Rgba kBackHair{92, 58, 36, 255};

// Measures of one face in design units, where y grows upward. Both the face and the layers laid
// over it read them, so a change here moves holes, lashes, shadow and masks together.
struct Head {
  Vec centre;
  float rx = 0, ry = 0;
  Vec left_eye, right_eye;
  float eye_rx = 0, eye_ry = 0;
  Vec mouth;
  // Upper guide for the brows, not their centre. draw_face_oval hangs the arc below it: for the
  // spa face the arc centre is 772 - 1.6 * 24 = 733.6 and its crest 733.6 + 1.4 * 24 = 767.2.
  float brow_y = 0;
};

// A name that is not found gives a default Vec and no error, so renaming an asset without changing
// head_of shifts the eyes or mouth instead of stopping the run.
Vec at_of(const char* name) {
  const Asset* a = find_asset(name);
  return a ? Vec{a->at_x, a->at_y} : Vec{};
}

// Eye and mouth points come from the asset table where possible, so the holes in the face follow
// the separately placed eye and lip images. The oval and the brow height are fixed numbers that
// must be kept in step with them by hand.
Head head_of(Figure f) {
  Head h;
  switch (f) {
    case Figure::Spa:
      h.centre = {373, 670}; h.rx = 200; h.ry = 215;
      h.left_eye = at_of("Left Eye Balla.png"); h.right_eye = at_of("Right Eye Ball.png");
      h.eye_rx = 40; h.eye_ry = 24; h.mouth = at_of("Lips.png"); h.brow_y = 772;
      break;
    case Figure::Makeup: {
      // Here both eyeballs share one image, so the eyes are taken 95 to each side of its point.
      // The EyeBallPair case below draws its irises at the same offset; change both together.
      Vec balls = at_of("Eye-Ball.png");
      h.centre = {365, 655}; h.rx = 195; h.ry = 225;
      h.left_eye = {balls.x - 95, balls.y}; h.right_eye = {balls.x + 95, balls.y};
      h.eye_rx = 42; h.eye_ry = 26; h.mouth = at_of("Lips %d_Use.png"); h.brow_y = 738;
      break;
    }
    case Figure::Dress:
      h.centre = {397, 902}; h.rx = 56; h.ry = 68;
      h.left_eye = at_of("Left-Eye-Ball.png"); h.right_eye = at_of("Right-Eye-Ball.png");
      h.eye_rx = 11; h.eye_ry = 7; h.mouth = at_of("Lips-1_Use.png"); h.brow_y = 934;
      break;
    // All sizes stay zero here. draw_figure_layer returns before asking for this head.
    case Figure::None:
      break;
  }
  return h;
}

// Drawing in design coordinates on an image placed at a design point.
struct Pen {
  // Held by reference, so the canvas must outlive the pen.
  Canvas& c;
  Place p;
  void ellipse(float x, float y, float rx, float ry, Rgba col) {
    // Only the centre goes through the placement. The radii are passed on unchanged, which is
    // right as long as px moves and flips points without scaling them.
    Vec v = p.px(x, y);
    c.fill_ellipse(v.x, v.y, rx, ry, col);
  }
  void erase(float x, float y, float rx, float ry) {
    Vec v = p.px(x, y);
    c.erase_ellipse(v.x, v.y, rx, ry);
  }
  void ring(float x, float y, float rx, float ry, float t, Rgba col) {
    Vec v = p.px(x, y);
    c.ring(v.x, v.y, rx, ry, t, col);
  }
  // Angles in design space: 0 right, 90 up.
  void arc(float x, float y, float rx, float ry, float a0, float a1, float t, Rgba col) {
    Vec v = p.px(x, y);
    // Design y points up and canvas y points down, so the angles change sign: design 90 becomes
    // -90, which is still the top. A rising pair such as 40 to 140 therefore reaches the canvas as
    // -40 to -140, in falling order.
    c.arc(v.x, v.y, rx, ry, -a0, -a1, t, col);
  }
  void line(float x0, float y0, float x1, float y1, float t, Rgba col) { c.line(p.px(x0, y0), p.px(x1, y1), t, col); }
  void poly(std::initializer_list<Vec> design, Rgba col) {
    std::vector<Vec> v;
    for (const Vec& d : design) v.push_back(p.px(d.x, d.y));
    c.fill_polygon(v, col);
  }
  void star(float x, float y, float r, Rgba col) {
    Vec v = p.px(x, y);
    c.fill_star(v.x, v.y, r, r * 0.45f, 5, 0, col);
  }
  // The lobes sit above the centre and the tip below it, in design space. With r = 10 at the
  // origin, the lobes are centred at (-5, 2.5) and (5, 2.5) with radius 5.5, and the tip is at (0,
  // -10).
  void heart(float x, float y, float r, Rgba col) {
    ellipse(x - r * 0.5f, y + r * 0.25f, r * 0.55f, r * 0.55f, col);
    ellipse(x + r * 0.5f, y + r * 0.25f, r * 0.55f, r * 0.55f, col);
    poly({{x - r * 1.02f, y + r * 0.1f}, {x + r * 1.02f, y + r * 0.1f}, {x, y - r}}, col);
  }
};

// Works from back to front: hair, ears, outline, skin, features, and the eye holes last. The holes
// cut through whatever is already on the canvas, so anything meant to lie behind the head has to
// be drawn before this call.
void draw_face_oval(Pen& pen, const Head& h, bool back_hair) {
  // Raised by 0.15 and stretched to 1.12 of the face height, the hair reaches 1.27 above the
  // centre but only 0.97 below it. It stops just short of the chin and leaves the neck clear.
  if (back_hair) pen.ellipse(h.centre.x, h.centre.y + h.ry * 0.15f, h.rx * 1.15f, h.ry * 1.12f, kBackHair);
  // Ears.
  pen.ellipse(h.centre.x - h.rx * 0.98f, h.centre.y - h.ry * 0.1f, h.rx * 0.13f, h.ry * 0.16f, kSkinShade);
  pen.ellipse(h.centre.x + h.rx * 0.98f, h.centre.y - h.ry * 0.1f, h.rx * 0.13f, h.ry * 0.16f, kSkinShade);
  // Two units larger than the skin oval that follows, which leaves a thin outline. It also hides
  // the inner halves of the ears.
  pen.ellipse(h.centre.x, h.centre.y, h.rx + 2, h.ry + 2, kOutline);
  pen.ellipse(h.centre.x, h.centre.y, h.rx, h.ry, kSkin);
  // Nose and brows.
  float s = h.rx / 200.f;
  // From 200 to 340 degrees the arc passes through 270, so only the underside of the nose is
  // drawn.
  pen.arc(h.centre.x, (h.mouth.y + h.left_eye.y) / 2 + 8 * s, 14 * s, 10 * s, 200, 340, std::max(1.5f, 4 * s), kSkinShade);
  for (const Vec& e : {h.left_eye, h.right_eye})
    pen.arc(e.x, h.brow_y - h.eye_ry * 1.6f, h.eye_rx * 1.2f, h.eye_ry * 1.4f, 40, 140, std::max(1.5f, 8 * s),
            Rgba{80, 50, 30, 255});
  // Open eyes: the eye layers beneath show through these holes.
  for (const Vec& e : {h.left_eye, h.right_eye}) {
    pen.ring(e.x, e.y, h.eye_rx, h.eye_ry, std::max(1.5f, 5 * s), kOutline);
    // The hole is a little smaller than the ring, so part of the outline survives around it. The
    // spa eye of 40 by 24 is opened to 38 by 22, the small one of 11 by 7 to 10 by 6.
    pen.erase(e.x, e.y, h.eye_rx - std::max(1.f, 2 * s), h.eye_ry - std::max(1.f, 2 * s));
  }
}

// The robe is two ellipses, the inner one 4 units smaller so that a white rim remains. The neck
// reaches up to 480 while the chin is at 670 - 215 = 455, so the head must come last to cover the
// join.
void draw_spa_character(Pen& pen, const Head& h) {
  // Shoulders in a bath robe, neck, then the head.
  pen.ellipse(h.centre.x, 190, 300, 170, Rgba{255, 255, 255, 255});
  pen.ellipse(h.centre.x, 190, 296, 166, Rgba{250, 214, 230, 255});
  pen.poly({{h.centre.x - 120, 330}, {h.centre.x + 120, 330}, {h.centre.x, 150}}, kSkin);
  pen.poly({{h.centre.x - 70, 480}, {h.centre.x + 70, 480}, {h.centre.x + 70, 320}, {h.centre.x - 70, 320}}, kSkin);
  draw_face_oval(pen, h, true);
}

// Same build as the spa figure with other measures: the chin is at 655 - 225 = 430 and the neck
// starts at 470, again hidden by the head drawn over it.
void draw_makeup_character(Pen& pen, const Head& h) {
  pen.ellipse(h.centre.x, 140, 320, 200, Rgba{168, 120, 210, 255});
  pen.poly({{h.centre.x - 110, 330}, {h.centre.x + 110, 330}, {h.centre.x, 180}}, kSkin);
  pen.poly({{h.centre.x - 65, 470}, {h.centre.x + 65, 470}, {h.centre.x + 65, 300}, {h.centre.x - 65, 300}}, kSkin);
  draw_face_oval(pen, h, true);
}

// Limbs are placed relative to the head centre, and the shoes, bracelets and dress use matching
// offsets. Moving a limb here means moving the layer that is worn on it.
void draw_dress_character(Pen& pen, const Head& h) {
  float cx = h.centre.x;
  // Legs and feet.
  for (float lx : {cx - 27, cx + 27}) {
    pen.line(lx, 300, lx, 158, 24, kSkin);
    pen.ellipse(lx, 152, 14, 8, kSkinShade);
  }
  // Arms from the shoulders down to the wrists at y 500.
  pen.line(cx - 66, 768, cx - 110, 505, 24, kSkin);
  pen.line(cx + 66, 768, cx + 110, 505, 24, kSkin);
  pen.ellipse(cx - 112, 488, 14, 16, kSkin);
  pen.ellipse(cx + 112, 488, 14, 16, kSkin);
  // Body in a plain slip (the dress layer covers it).
  pen.poly({{cx - 72, 780}, {cx + 72, 780}, {cx + 56, 560}, {cx + 70, 300}, {cx - 70, 300}, {cx - 56, 560}},
           Rgba{250, 244, 236, 255});
  pen.ellipse(cx, 780, 74, 14, kSkin);
  // The neck rises to 842, past the chin at 902 - 68 = 834, so the head closes the gap.
  pen.poly({{cx - 15, 842}, {cx + 15, 842}, {cx + 15, 778}, {cx - 15, 778}}, kSkin);
  draw_face_oval(pen, h, true);
}

void draw_eye_whites(Pen& pen, const Head& h, Rgba col) {
  // The whites reach under the rim of the hole so that no gap shows at its edge. For the spa face
  // they are 44 by 26.9 behind a hole of 38 by 22; the minimums keep a margin on the small face.
  float gx = std::max(2.f, h.eye_rx * 0.1f), gy = std::max(1.f, h.eye_ry * 0.12f);
  for (const Vec& e : {h.left_eye, h.right_eye}) pen.ellipse(e.x, e.y, h.eye_rx + gx, h.eye_ry + gy, col);
}

// Takes canvas pixels, not design units, so subtracting from y moves the highlight up. The discs
// go from the dark rim inward, each covering the middle of the one before.
void draw_iris(Canvas& c, float x, float y, float r, Rgba col) {
  c.fill_ellipse(x, y, r, r, shade(col, 0.7f));
  c.fill_ellipse(x, y, r * 0.85f, r * 0.85f, col);
  c.fill_ellipse(x, y, r * 0.42f, r * 0.42f, Rgba{20, 15, 15, 255});
  c.fill_ellipse(x - r * 0.35f, y - r * 0.35f, r * 0.2f, r * 0.2f, Rgba{255, 255, 255, 230});
}

// Also in canvas pixels with y down. The lower lip goes first, the two upper lobes overlap it and
// the mouth line hides their joint. The shape stays inside w by h: 0.48 w to each side, 0.42 h up
// and 0.48 h down.
void draw_lips(Canvas& c, float cx, float cy, float w, float h, Rgba col) {
  c.fill_ellipse(cx, cy + h * 0.12f, w * 0.48f, h * 0.36f, shade(col, 0.85f));
  c.fill_ellipse(cx - w * 0.2f, cy - h * 0.12f, w * 0.28f, h * 0.3f, col);
  c.fill_ellipse(cx + w * 0.2f, cy - h * 0.12f, w * 0.28f, h * 0.3f, col);
  c.line(Vec{cx - w * 0.42f, cy + h * 0.02f}, Vec{cx + w * 0.42f, cy + h * 0.02f}, std::max(1.f, h * 0.05f),
         shade(col, 0.55f));
  c.fill_ellipse(cx + w * 0.12f, cy + h * 0.22f, w * 0.08f, h * 0.06f, Rgba{255, 255, 255, 140});
}

void draw_blush(Pen& pen, const Head& h, Rgba col, float y) {
  float s = h.rx / 200.f;
  for (float dx : {-125.f * s, 125.f * s})
    for (int i = 0; i < 5; ++i) {
      // The five faint ellipses shrink from full size to 0.28 and lie on one centre. Their alpha
      // adds up there and thins toward the edge, which gives a soft border without a gradient.
      float k = 1.f - float(i) * 0.18f;
      pen.ellipse(h.centre.x + dx, y, 46 * s * k, 26 * s * k, with_alpha(col, 40));
    }
}

void draw_eye_shadow(Pen& pen, const Head& h, Rgba col) {
  for (const Vec& e : {h.left_eye, h.right_eye}) {
    // Two tints set above the eye centre, the smaller on top, so the colour is strongest near the
    // lid.
    pen.ellipse(e.x, e.y + h.eye_ry * 0.55f, h.eye_rx * 1.22f, h.eye_ry * 1.05f, with_alpha(col, 120));
    pen.ellipse(e.x, e.y + h.eye_ry * 0.45f, h.eye_rx * 1.08f, h.eye_ry * 0.85f, with_alpha(col, 90));
    // Must follow both tints: it clears the eye and one unit around it, so that the shadow does
    // not colour the eyeball beneath.
    pen.erase(e.x, e.y, h.eye_rx + 1, h.eye_ry + 1);
  }
}

void draw_eye_lash(Pen& pen, const Head& h, Rgba col, int variant) {
  float t = std::max(1.5f, h.eye_rx * 0.12f);
  // Gives 3 to 6 lashes for variants from 0 up. The count stays above 1, which the division by
  // count - 1 below depends on.
  int count = 3 + variant % 4;
  for (int side = 0; side < 2; ++side) {
    const Vec& e = side == 0 ? h.left_eye : h.right_eye;
    pen.arc(e.x, e.y, h.eye_rx + t * 0.3f, h.eye_ry + t * 0.3f, 10, 170, t, col);
    for (int i = 0; i < count; ++i) {
      // Spreads the lashes evenly from 40 to 140 degrees; three lashes stand at 40, 90 and 140.
      float a = (40.f + 100.f * float(i) / float(count - 1)) * 3.14159265f / 180.f;
      float bx = e.x + (h.eye_rx + t * 0.3f) * std::cos(a), by = e.y + (h.eye_ry + t * 0.3f) * std::sin(a);
      float len = h.eye_ry * (0.6f + 0.1f * float(variant % 3));
      // Leans the lashes away from the nose: to the left on the left eye, to the right on the
      // right one.
      float out = side == 0 ? -1.f : 1.f;
      pen.line(bx, by, bx + std::cos(a) * len * 0.8f + out * len * 0.3f, by + std::sin(a) * len, t * 0.7f, col);
    }
  }
}

// Hangs from top toward smaller y, as in design space. The thread of the drop, star and heart
// stops one size above the bottom, and the pendant drawn after it is tall enough there to cover
// its end.
void draw_earring_shape(Pen& pen, float x, float top, float len, float size, Rgba col, int variant) {
  pen.ellipse(x, top, size * 0.35f, size * 0.35f, shade(col, 0.8f));
  float bottom = top - len;
  switch (variant % 4) {
    case 0:  // hoop
      pen.ring(x, top - len * 0.5f, len * 0.35f, len * 0.5f, std::max(2.f, size * 0.25f), col);
      break;
    case 1:  // drop
      pen.line(x, top, x, bottom + size, std::max(1.5f, size * 0.12f), shade(col, 0.7f));
      pen.ellipse(x, bottom + size * 0.6f, size * 0.6f, size * 0.8f, col);
      pen.ellipse(x - size * 0.2f, bottom + size * 0.8f, size * 0.15f, size * 0.2f, Rgba{255, 255, 255, 180});
      break;
    case 2:  // star
      pen.line(x, top, x, bottom + size, std::max(1.5f, size * 0.12f), shade(col, 0.7f));
      pen.star(x, bottom + size * 0.8f, size * 0.9f, col);
      break;
    default:  // heart
      pen.line(x, top, x, bottom + size, std::max(1.5f, size * 0.12f), shade(col, 0.7f));
      pen.heart(x, bottom + size * 0.8f, size * 0.7f, col);
      break;
  }
}

// The ends of the chain lie at height top and the lower half of the ellipse hangs beneath. Beads
// depend on variant modulo 2 and the pendant on modulo 3, so the combinations repeat after six
// variants.
void draw_necklace(Pen& pen, float cx, float top, float rx, float ry, float bead, Rgba col, int variant) {
  pen.arc(cx, top, rx, ry, 180, 360, std::max(1.5f, bead * 0.4f), Rgba{230, 190, 90, 255});
  if (variant % 2 == 0)
    for (int i = 1; i < 12; ++i) {
      // Runs over steps 1 to 11 of 12, which puts beads from 195 to 345 degrees and leaves the two
      // chain ends bare.
      float a = (180.f + 180.f * float(i) / 12.f) * 3.14159265f / 180.f;
      pen.ellipse(cx + rx * std::cos(a), top + ry * std::sin(a), bead * 0.6f, bead * 0.6f, shade(col, 1.2f));
    }
  // Hangs the pendant just below the lowest point of the chain. For the makeup figure that is 336
  // - 70 - 1.2 * 9 = 255.2.
  float py = top - ry - bead * 1.2f;
  switch (variant % 3) {
    case 0: pen.heart(cx, py, bead * 1.8f, col); break;
    case 1: pen.star(cx, py, bead * 2.2f, col); break;
    default:
      pen.ellipse(cx, py, bead * 1.5f, bead * 1.9f, col);
      pen.ellipse(cx - bead * 0.5f, py + bead * 0.6f, bead * 0.4f, bead * 0.4f, Rgba{255, 255, 255, 190});
      break;
  }
}

// Hair that frames a face: a cap over the forehead and locks down both sides, open over the face.
void draw_hair(Pen& pen, const Head& h, Rgba col, int variant, float neck_half, float shoulder_y) {
  Rgba dark = shade(col, 0.75f);
  float cx = h.centre.x, top = h.centre.y + h.ry;
  bool long_hair = variant % 2 == 1;
  // Odd variants are long and end below the shoulder line, even ones end at cheek level. For the
  // makeup face that is 330 - 157.5 = 172.5 against 655 - 123.75 = 531.25.
  float bottom = long_hair ? shoulder_y - h.ry * 0.7f : h.centre.y - h.ry * 0.55f;
  pen.ellipse(cx, h.centre.y + h.ry * 0.28f, h.rx * 1.22f, h.ry * 1.0f, dark);
  pen.poly({{cx - h.rx * 1.22f, h.centre.y + h.ry * 0.3f}, {cx + h.rx * 1.22f, h.centre.y + h.ry * 0.3f},
            {cx + h.rx * 1.3f, bottom}, {cx - h.rx * 1.3f, bottom}},
           dark);
  // A slightly smaller copy in the full colour, which leaves the darker shade as a rim.
  pen.ellipse(cx, h.centre.y + h.ry * 0.3f, h.rx * 1.16f, h.ry * 0.94f, col);
  pen.poly({{cx - h.rx * 1.16f, h.centre.y + h.ry * 0.3f}, {cx + h.rx * 1.16f, h.centre.y + h.ry * 0.3f},
            {cx + h.rx * 1.24f, bottom + 6}, {cx - h.rx * 1.24f, bottom + 6}},
           col);
  // Strands.
  for (int i = -3; i <= 3; ++i)
    pen.line(cx + h.rx * 0.25f * float(i), top - h.ry * 0.05f, cx + h.rx * 0.36f * float(i), bottom + h.ry * 0.3f,
             std::max(1.f, h.rx * 0.02f), with_alpha(dark, 120));
  // Open over the face below the fringe, and over the neck.
  float fringe = variant % 3 == 0 ? 0.62f : 0.72f;
  // The terms are chosen so that the opening always ends at the chin while its top is fringe times
  // the face half height. With 0.72 on the makeup face it runs from 430 up to 655 + 162 = 817,
  // well above the brow guide at 738; 0.62 gives a lower fringe.
  pen.erase(cx, h.centre.y - h.ry * (1 - fringe) * 0.5f, h.rx * 0.98f, h.ry * (0.5f + fringe * 0.5f));
  // Clears a box over the neck, from 0.6 of the half height below the face centre down to y -2000,
  // which lies past the bottom of the image. The function returns a signed distance: negative
  // inside the box, where pixels are erased.
  pen.c.erase_sdf(0, 0, float(pen.c.width()), float(pen.c.height()), [&](Vec px) {
    Vec lo = pen.p.px(cx - neck_half, h.centre.y - h.ry * 0.6f);
    Vec hi = pen.p.px(cx + neck_half, -2000);
    float dx = std::max(lo.x - px.x, px.x - hi.x), dy = std::max(lo.y - px.y, px.y - hi.y);
    return std::max(dx, dy);
  });
  // A bow on every third style.
  if (variant % 3 == 2) {
    float bx = cx + h.rx * 0.7f, by = top - h.ry * 0.05f, r = h.rx * 0.18f;
    Rgba bow = Rgba{255, 120, 180, 255};
    pen.poly({{bx, by}, {bx - r * 1.6f, by + r}, {bx - r * 1.6f, by - r}}, bow);
    pen.poly({{bx, by}, {bx + r * 1.6f, by + r}, {bx + r * 1.6f, by - r}}, bow);
    pen.ellipse(bx, by, r * 0.5f, r * 0.5f, shade(bow, 0.8f));
  }
}

// A dark silhouette goes first and a copy about 4 units smaller covers it, leaving an outline. The
// pattern, folds and sleeves are then laid on top.
void draw_dress(Pen& pen, float cx, Rgba col, int variant) {
  Rgba dark = shade(col, 0.7f);
  float hem = 240;
  std::initializer_list<Vec> body = {{cx - 70, 762}, {cx + 70, 762}, {cx + 54, 560}, {cx + 150, hem}, {cx - 150, hem},
                                     {cx - 54, 560}};
  pen.poly(body, dark);
  pen.poly({{cx - 66, 758}, {cx + 66, 758}, {cx + 50, 562}, {cx + 144, hem + 5}, {cx - 144, hem + 5}, {cx - 50, 562}},
           col);
  // Neckline and belt.
  pen.erase(cx, 770, 38, 18);
  pen.poly({{cx - 54, 575}, {cx + 54, 575}, {cx + 52, 548}, {cx - 52, 548}}, shade(col, 1.35f));
  // Pattern by item.
  Dice dice(std::uint32_t(variant) * 977u + 3);
  for (int i = 0; i < 26; ++i) {
    float y = dice.range(hem + 20, 540);
    // Widens the scatter with the skirt. At y 540 motif centres stay within 52 of the middle, at y
    // 260 within 52 + 280 / 300 * 90 = 136, where the dress is about 144 wide on each side.
    float spread = 52 + (540 - y) / 300.f * 90;
    float x = cx + dice.range(-spread, spread);
    switch (variant % 3) {
      case 0: pen.ellipse(x, y, 7, 7, with_alpha(shade(col, 1.5f), 220)); break;
      case 1: pen.star(x, y, 9, with_alpha(Rgba{255, 250, 200, 255}, 230)); break;
      default: pen.heart(x, y, 7, with_alpha(shade(col, 1.5f), 220)); break;
    }
  }
  // Five folds fan out from 18 units apart under the belt to 62 at the hem, so the outermost run
  // from 36 to 124 off centre.
  for (int i = 0; i < 5; ++i)
    pen.line(cx + float(i - 2) * 62, hem + 8, cx + float(i - 2) * 18, 545, 2, with_alpha(dark, 90));
  // Sleeves on every other item.
  if (variant % 2 == 0)
    for (float s : {-1.f, 1.f}) pen.ellipse(cx + s * 72, 742, 24, 22, col);
}

// The sign d mirrors the pair: the sole is shifted outward and the heel stands on the inner side,
// reaching down to y - 14.
void draw_shoe(Pen& pen, float x, float y, Rgba col, int variant, bool left) {
  float d = left ? -1.f : 1.f;
  pen.ellipse(x + d * 6, y, 26, 11, col);
  pen.poly({{x - d * 14, y + 6}, {x - d * 22, y + 6}, {x - d * 20, y - 14}, {x - d * 15, y - 14}}, shade(col, 0.7f));
  if (variant % 2 == 0) pen.ellipse(x + d * 4, y + 9, 8, 5, shade(col, 1.4f));
  else pen.star(x + d * 4, y + 7, 8, Rgba{255, 250, 200, 255});
}

}  // namespace

// Picks the routine by asset kind and passes it the item's colour and number. False means that
// nothing was drawn, either because the asset has no figure or because its kind is not a figure
// layer. f.row must not be null.
bool draw_figure_layer(const PackFile& f, Canvas& c) {
  const Asset& a = *f.row;
  if (a.figure == Figure::None) return false;
  Pen pen{c, place_of(f)};
  Head h = head_of(a.figure);
  Rgba col = colour_of(f);
  int variant = f.number;
  float s = h.rx / 200.f;
  switch (a.kind) {
    case Kind::Face:
      if (a.figure == Figure::Spa) draw_spa_character(pen, h);
      else if (a.figure == Figure::Makeup) draw_makeup_character(pen, h);
      else draw_dress_character(pen, h);
      return true;
    case Kind::EyeWhites:
      draw_eye_whites(pen, h, col);
      return true;
    case Kind::EyeBall:
      // Drawn around the middle of its own image instead of through the pen, since the asset's
      // point already stands for the eye centre. The radius stops one pixel short of the side
      // edges.
      draw_iris(c, a.w / 2.f, a.h / 2.f, a.w / 2.f - 1, col);
      return true;
    case Kind::EyeBallPair:
      for (float dx : {-95.f, 95.f}) draw_iris(c, a.w / 2.f + dx, a.h / 2.f, 22, col);
      return true;
    case Kind::Lips: {
      // draw_lips wants pixels, so the mouth is converted first. It comes from the head and not
      // from this asset, which keeps all lip images of a figure on the same mouth.
      Vec m = pen.p.px(h.mouth.x, h.mouth.y);
      draw_lips(c, m.x, m.y, a.w * 0.9f, a.h * 0.85f, col);
      return true;
    }
    case Kind::Blush:
      // The height comes from the asset's own point, while the cheek distance follows the face
      // width.
      draw_blush(pen, h, col, a.at_y);
      return true;
    case Kind::EyeShadow:
      draw_eye_shadow(pen, h, col);
      return true;
    case Kind::EyeLash:
      // Blends the item colour with a near black, so that lashes stay dark but keep a hint of
      // their tint.
      draw_eye_lash(pen, h, mix(col, Rgba{20, 10, 20, 255}, 0.55f), variant);
      return true;
    case Kind::Earrings: {
      // The ear spans from 0.06 above to 0.26 below the face centre, in half heights, so a start
      // at 0.2 below sits on the lobe.
      float ear_y = h.centre.y - h.ry * 0.2f, len = h.ry * 0.45f;
      for (float dx : {-1.f, 1.f})
        draw_earring_shape(pen, h.centre.x + dx * h.rx * 0.99f, ear_y, len, 26 * s, col, variant);
      return true;
    }
    case Kind::Necklace:
      if (a.figure == Figure::Makeup) draw_necklace(pen, h.centre.x, 336, 78, 70, 9, col, variant);
      else draw_necklace(pen, h.centre.x, 806, 24, 22, 3.5f, col, variant);
      return true;
    case Kind::Hair:
      // The neck opening of 80 to each side is wider than the neck of 65; for the standing girl it
      // is 18 against 15. That keeps hair off the throat.
      if (a.figure == Figure::Makeup) draw_hair(pen, h, col, variant, 80, 330);
      else draw_hair(pen, h, col, variant, 18, 790);
      return true;
    case Kind::Dress:
      draw_dress(pen, h.centre.x, col, variant);
      return true;
    case Kind::Shoes:
      draw_shoe(pen, h.centre.x - 27, 150, col, variant, true);
      draw_shoe(pen, h.centre.x + 27, 150, col, variant, false);
      return true;
    case Kind::Bracelets:
      for (float dx : {-110.f, 110.f}) {
        pen.ring(h.centre.x + dx, 508, 17, 7, 5, col);
        pen.ellipse(h.centre.x + dx, 501, 4, 4, shade(col, 1.4f));
      }
      return true;
    case Kind::HeadTowel: {
      Rgba line = Rgba{210, 220, 235, 255};
      // The outer ellipse reaches down to 925 - 68 = 857. The trim at the end of this case cuts it
      // off at 862, so it has to stay behind the folds and the other fills.
      pen.ellipse(h.centre.x, 925, 245, 68, Rgba{200, 210, 225, 255});
      pen.ellipse(h.centre.x, 928, 240, 63, col);
      pen.ellipse(h.centre.x + 30, 962, 170, 45, col);
      for (int i = -3; i <= 3; ++i) pen.arc(h.centre.x + float(i) * 55, 905, 60, 30, 30, 150, 3, line);
      // The lowest edge stays above the forehead (y 860).
      pen.c.erase_sdf(0, 0, float(c.width()), float(c.height()), [&](Vec px) { return pen.p.px(0, 862).y - px.y; });
      return true;
    }
    case Kind::FaceMask: {
      Vec m{a.at_x, a.at_y};
      // The alpha is set to 255 here so that the rim is opaque whatever alpha the item colour
      // carries.
      pen.ellipse(m.x, m.y, a.w / 2.f - 6, a.h / 2.f - 6, with_alpha(shade(col, 0.85f), 255));
      pen.ellipse(m.x, m.y, a.w / 2.f - 10, a.h / 2.f - 10, col);
      Dice dice(name_seed(f.name));
      for (int i = 0; i < 60; ++i) {
        // The square root spreads the specks evenly over the disc; a plain draw would crowd them
        // in the middle. A draw of 0.25 lands at half the radius, before the factor of 0.85 keeps
        // specks off the rim.
        float ang = dice.range(0, 6.283f), r = std::sqrt(dice.next()) * 0.85f;
        pen.ellipse(m.x + std::cos(ang) * r * (a.w / 2.f - 20), m.y + std::sin(ang) * r * (a.h / 2.f - 20),
                    dice.range(4, 10), dice.range(3, 8), with_alpha(shade(col, 1.3f), 200));
      }
      // Comes last so that no speck is left over an eye. The margin of 10 opens the spa mask to 50
      // by 34.
      for (const Vec& e : {h.left_eye, h.right_eye}) pen.erase(e.x, e.y, h.eye_rx + 10, h.eye_ry + 10);
      return true;
    }
    case Kind::DirtyMask: {
      Dice dice(name_seed(f.name));
      for (int i = 0; i < 90; ++i) {
        float ang = dice.range(0, 6.283f), r = std::sqrt(dice.next()) * 0.9f;
        // Unlike the clean mask there is no base fill: translucent blots overlap and leave the
        // skin visible between them.
        pen.ellipse(a.at_x + std::cos(ang) * r * (a.w / 2.f - 14), a.at_y + std::sin(ang) * r * (a.h / 2.f - 14),
                    dice.range(5, 16), dice.range(4, 12), with_alpha(col, std::uint8_t(dice.range(60, 120))));
      }
      for (const Vec& e : {h.left_eye, h.right_eye}) pen.erase(e.x, e.y, h.eye_rx + 2, h.eye_ry + 2);
      return true;
    }
    default:
      return false;
  }
}

// Works in canvas pixels with y down, inside the box given by x, y, w and h. Most shapes scale
// with r, half the shorter side, so they stay centred in a box that is not square. A kind without
// a picture of its own gets a plain disc.
void draw_item_icon(Canvas& c, Kind item, Rgba col, float x, float y, float w, float h, int variant) {
  float cx = x + w / 2, cy = y + h / 2, r = std::min(w, h) / 2;
  switch (item) {
    case Kind::EyeBallPair:
      c.fill_ellipse(cx, cy, r * 0.95f, r * 0.6f, Rgba{255, 255, 255, 255});
      c.ring(cx, cy, r * 0.95f, r * 0.6f, std::max(1.5f, r * 0.06f), kOutline);
      draw_iris(c, cx, cy, r * 0.45f, col);
      break;
    case Kind::EyeLash: {
      c.fill_ellipse(cx, cy + r * 0.15f, r * 0.8f, r * 0.45f, Rgba{255, 255, 255, 255});
      c.arc(cx, cy + r * 0.15f, r * 0.82f, r * 0.47f, 190, 350, std::max(2.f, r * 0.1f), col);
      int n = 4 + variant % 4;
      for (int i = 0; i < n; ++i) {
        // With y down, angles from 200 to 340 lie on the upper half. Four lashes stand at 200,
        // 246.7, 293.3 and 340 degrees; n is at least 4 for variants from 0 up, so n - 1 is not
        // zero.
        float a = (200.f + 140.f * float(i) / float(n - 1)) * 3.14159265f / 180.f;
        Vec b{cx + r * 0.82f * std::cos(a), cy + r * 0.15f + r * 0.47f * std::sin(a)};
        c.line(b, Vec{b.x + std::cos(a) * r * 0.35f, b.y + std::sin(a) * r * 0.45f}, std::max(1.5f, r * 0.06f), col);
      }
      break;
    }
    case Kind::EyeShadow:
      c.fill_ellipse(cx, cy - r * 0.1f, r * 0.9f, r * 0.6f, with_alpha(col, 200));
      // The white eye covers the lower part of the tint, leaving the colour visible as a lid above
      // it.
      c.fill_ellipse(cx, cy + r * 0.2f, r * 0.7f, r * 0.38f, Rgba{255, 255, 255, 255});
      draw_iris(c, cx, cy + r * 0.2f, r * 0.3f, Rgba{107, 66, 38, 255});
      break;
    case Kind::Hair:
      c.fill_ellipse(cx, cy - r * 0.05f, r * 0.8f, r * 0.85f, shade(col, 0.8f));
      // Odd variants get longer locks, the same rule draw_hair uses, so the icon matches the item.
      c.fill_round_rect(cx - r * 0.8f, cy - r * 0.1f, r * 1.6f, r * (variant % 2 ? 0.95f : 0.6f), r * 0.2f, shade(col, 0.8f));
      c.fill_ellipse(cx, cy + r * 0.1f, r * 0.5f, r * 0.58f, kSkin);
      c.fill_ellipse(cx, cy - r * 0.42f, r * 0.62f, r * 0.3f, col);
      break;
    case Kind::Lips:
      draw_lips(c, cx, cy, r * 1.6f, r * 0.8f, col);
      break;
    case Kind::Blush:
      c.fill_ellipse(cx, cy, r * 0.9f, r * 0.9f, Rgba{60, 60, 70, 255});
      c.fill_ellipse(cx, cy, r * 0.78f, r * 0.78f, col);
      c.fill_ellipse(cx - r * 0.25f, cy - r * 0.25f, r * 0.25f, r * 0.2f, Rgba{255, 255, 255, 120});
      break;
    case Kind::Earrings: {
      // A place at the origin maps design (x, -y) to pixel (x, y).
      Pen pen{c, Place{0, 0, 0, 0}};
      for (float dx : {-r * 0.42f, r * 0.42f})
        draw_earring_shape(pen, cx + dx, -(cy - r * 0.6f), r * 1.1f, r * 0.32f, col, variant);
      break;
    }
    case Kind::Necklace: {
      Pen pen{c, Place{0, 0, 0, 0}};
      draw_necklace(pen, cx, -(cy - r * 0.5f), r * 0.75f, r * 0.7f, r * 0.11f, col, variant);
      break;
    }
    case Kind::Dress: {
      // Follows the height alone. The hem is 300 * k wide, about 0.54 of h, so a much narrower box
      // would be overrun at the sides.
      float k = h / 560.f;  // the 300-unit dress fitted into the box
      std::vector<Vec> body = {{cx - 70 * k, y + h * 0.05f}, {cx + 70 * k, y + h * 0.05f}, {cx + 54 * k, y + h * 0.38f},
                               {cx + 150 * k, y + h * 0.95f}, {cx - 150 * k, y + h * 0.95f}, {cx - 54 * k, y + h * 0.38f}};
      c.fill_polygon(body, col);
      c.fill_round_rect(cx - 54 * k, y + h * 0.36f, 108 * k, h * 0.05f, 2, shade(col, 1.35f));
      c.erase_ellipse(cx, y + h * 0.04f, 36 * k, 18 * k);
      // Two rows of three stars: i % 3 picks the column and the integer division i / 3 the row, at
      // 0.55 and 0.70 of the height.
      for (int i = 0; i < 6; ++i)
        c.fill_star(cx + (float(i % 3) - 1) * 60 * k, y + h * (0.55f + 0.15f * float(i / 3)), 8 * k + 3, 4 * k + 1, 5, 0,
                    Rgba{255, 250, 220, 230});
      break;
    }
    case Kind::Bracelets:
      c.ring(cx, cy + r * 0.15f, r * 0.7f, r * 0.32f, std::max(3.f, r * 0.18f), col);
      c.ring(cx, cy - r * 0.2f, r * 0.6f, r * 0.28f, std::max(2.f, r * 0.12f), shade(col, 1.3f));
      c.fill_ellipse(cx, cy + r * 0.45f, r * 0.12f, r * 0.12f, Rgba{255, 255, 255, 220});
      break;
    case Kind::Shoes: {
      // The offsets below are written for r = 40 and scaled from there.
      float k = r / 40.f;
      c.fill_ellipse(cx + 6 * k, cy + 8 * k, 34 * k, 14 * k, col);
      c.fill_polygon({{cx - 24 * k, cy + 2 * k}, {cx - 34 * k, cy + 2 * k}, {cx - 32 * k, cy + 30 * k}, {cx - 26 * k, cy + 30 * k}},
                     shade(col, 0.7f));
      c.fill_ellipse(cx + 4 * k, cy - 2 * k, 12 * k, 7 * k, shade(col, 1.4f));
      break;
    }
    default:
      c.fill_ellipse(cx, cy, r * 0.8f, r * 0.8f, col);
      break;
  }
}

}  // namespace assetgen
