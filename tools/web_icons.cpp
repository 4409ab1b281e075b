// Writes the browser page's icons: the game's face on its pink, at the sizes browsers and phones ask
// for (a favicon, the home-screen icons, and a maskable one whose face keeps to the middle 80 %).
//
//   web_icon_maker DIR
#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>

#include "canvas.h"

using namespace assetgen;

namespace {

constexpr Rgba kPink = rgba(0xf7c6deff);
constexpr Rgba kDeep = rgba(0xd35d9cff);
constexpr Rgba kSkin = rgba(0xffe0cbff);
constexpr Rgba kHair = rgba(0x6b2452ff);
constexpr Rgba kWhite = rgba(0xffffffff);

struct Icon {
  const char* file;
  int size;
  bool maskable;  // full-bleed background, the face within the safe circle
};

constexpr Icon kIcons[] = {
    {"icon-32.png", 32, false},   {"icon-180.png", 180, false}, {"icon-192.png", 192, false},
    {"icon-512.png", 512, false}, {"icon-maskable-512.png", 512, true},
};

Canvas draw_icon(const Icon& icon) {
  const float s = float(icon.size);
  Canvas c(icon.size, icon.size);
  c.clear(with_alpha(kPink, 0));
  if (icon.maskable) c.clear(kPink);
  else c.fill_round_rect(0, 0, s, s, s * 0.22f, kPink);
  // The face in a box of side k around the centre.
  const float k = icon.maskable ? s * 0.62f : s * 0.84f;
  const float cx = s / 2, cy = s / 2 + k * 0.02f;
  c.fill_ellipse(cx, cy - k * 0.04f, k * 0.40f, k * 0.42f, kHair);
  c.fill_ellipse(cx, cy + k * 0.06f, k * 0.31f, k * 0.34f, kSkin);
  c.fill_ellipse(cx, cy - k * 0.26f, k * 0.32f, k * 0.14f, kHair);
  c.fill_ellipse(cx - k * 0.12f, cy + k * 0.04f, k * 0.045f, k * 0.06f, kHair);
  c.fill_ellipse(cx + k * 0.12f, cy + k * 0.04f, k * 0.045f, k * 0.06f, kHair);
  c.fill_ellipse(cx - k * 0.2f, cy + k * 0.16f, k * 0.06f, k * 0.035f, with_alpha(kDeep, 110));
  c.fill_ellipse(cx + k * 0.2f, cy + k * 0.16f, k * 0.06f, k * 0.035f, with_alpha(kDeep, 110));
  c.arc(cx, cy + k * 0.17f, k * 0.11f, k * 0.08f, 20, 160, std::max(1.0f, k * 0.03f), kDeep);
  c.fill_star(cx + k * 0.36f, cy - k * 0.36f, k * 0.12f, k * 0.045f, 4, 0, kWhite);
  return c;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: web_icon_maker DIR\n");
    return 2;
  }
  std::filesystem::create_directories(argv[1]);
  if (SDL_Init(0) != 0 || (IMG_Init(IMG_INIT_PNG) & IMG_INIT_PNG) == 0) {
    std::fprintf(stderr, "web_icon_maker: %s\n", SDL_GetError());
    return 1;
  }
  int failed = 0;
  for (const Icon& icon : kIcons) {
    const std::string path = (std::filesystem::path(argv[1]) / icon.file).string();
    if (!draw_icon(icon).save_png(path)) {
      std::fprintf(stderr, "web_icon_maker: cannot write %s: %s\n", path.c_str(), IMG_GetError());
      ++failed;
    }
  }
  IMG_Quit();
  SDL_Quit();
  return failed ? 1 : 0;
}
