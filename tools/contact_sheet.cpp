// One picture of every image of the pack with its name, in manifest order.
//
//   contact_sheet_maker ASSET_DIR OUT.png LABEL_FONT
#include <SDL.h>
#include <SDL_image.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "canvas.h"

using namespace assetgen;

namespace {

// With these values the sheet is 18 * 168 + 8 = 3032 pixels wide and each row takes 202.
constexpr int kColumns = 18;
constexpr int kCell = 160;    // picture area of a cell
constexpr int kCaption = 34;  // two lines of name under it
constexpr int kGap = 8;

struct Entry {
  std::string name;
  int w = 0, h = 0;
};

// Reads name, width and height from tab-separated lines, so names may contain spaces; further
// fields are ignored. An unreadable file gives an empty list.
std::vector<Entry> read_manifest(const std::string& path) {
  std::vector<Entry> out;
  std::ifstream in(path);
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::stringstream ss(line);
    Entry e;
    std::string w, h;
    std::getline(ss, e.name, '\t');
    std::getline(ss, w, '\t');
    std::getline(ss, h, '\t');
    e.w = std::atoi(w.c_str());
    e.h = std::atoi(h.c_str());
    // atoi yields 0 for an empty or non-numeric field, so rows without a size are left out of the
    // sheet.
    if (e.w > 0 && e.h > 0) out.push_back(e);
  }
  return out;
}

// Splits a long name into two lines near its middle, at a space, dash or underscore when there is one.
std::pair<std::string, std::string> two_lines(const std::string& s) {
  if (s.size() <= 20) return {s, ""};
  std::size_t mid = s.size() / 2, best = std::string::npos;
  // Keeps the separator closest to the middle, the earlier one on a tie. In "title_background
  // 800x600" the middle is 12, so the space at 16 beats the underscore at 5. The distances are
  // written as two cases because the indexes are unsigned.
  for (std::size_t i = 1; i + 1 < s.size(); ++i)
    if ((s[i] == ' ' || s[i] == '_' || s[i] == '-') &&
        (best == std::string::npos || (i > mid ? i - mid : mid - i) < (best > mid ? best - mid : mid - best)))
      best = i;
  if (best == std::string::npos) best = mid;
  return {s.substr(0, best + 1), s.substr(best + 1)};
}

// Expects an RGBA32 surface, as it steps 4 bytes per pixel. Images are shrunk to fit the cell but
// never enlarged, then centred: 320x80 is drawn as 160x40, 60 pixels below the cell top.
void paste(Canvas& sheet, SDL_Surface* img, int x0, int y0) {
  float k = std::min(1.f, std::min(float(kCell) / float(img->w), float(kCell) / float(img->h)));
  int dw = std::max(1, int(std::lround(img->w * k))), dh = std::max(1, int(std::lround(img->h * k)));
  int ox = x0 + (kCell - dw) / 2, oy = y0 + (kCell - dh) / 2;
  const auto* px = static_cast<const std::uint8_t*>(img->pixels);
  for (int y = 0; y < dh; ++y)
    for (int x = 0; x < dw; ++x) {
      // Average the source pixels that fall into this one.
      int sx0 = int(float(x) / k), sx1 = std::max(sx0 + 1, int(float(x + 1) / k));
      int sy0 = int(float(y) / k), sy1 = std::max(sy0 + 1, int(float(y + 1) / k));
      float r = 0, g = 0, b = 0, a = 0;
      int n = 0;
      for (int sy = sy0; sy < std::min(sy1, img->h); ++sy)
        for (int sx = sx0; sx < std::min(sx1, img->w); ++sx) {
          const std::uint8_t* p = px + std::ptrdiff_t(sy) * img->pitch + sx * 4;
          float pa = p[3] / 255.f;
          // Colours are weighted by alpha so that the hidden colour of transparent pixels does not
          // tint the edges. One opaque red and one transparent pixel average to pure red at
          // coverage 0.5.
          r += p[0] * pa; g += p[1] * pa; b += p[2] * pa; a += pa;
          ++n;
        }
      if (n == 0 || a <= 0) continue;
      Rgba c{std::uint8_t(r / a), std::uint8_t(g / a), std::uint8_t(b / a), 255};
      sheet.blend(ox + x, oy + y, c, a / float(n));
    }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 4) {
    std::fprintf(stderr, "usage: contact_sheet_maker ASSET_DIR OUT.png LABEL_FONT\n");
    return 2;
  }
  std::string dir = argv[1];
  // IMG_Init returns a mask of the loaded formats, so success is tested on the PNG bit. SDL itself
  // starts without any subsystem, as no window is needed.
  if (SDL_Init(0) != 0 || TTF_Init() != 0 || (IMG_Init(IMG_INIT_PNG) & IMG_INIT_PNG) == 0) return 1;
  set_label_font(argv[3]);
  std::vector<Entry> entries = read_manifest(dir + "/manifest.txt");
  if (entries.empty()) {
    std::fprintf(stderr, "contact_sheet_maker: no images listed in %s/manifest.txt\n", dir.c_str());
    return 1;
  }
  // Rounds up so a partly filled last row counts: 19 entries give 36 / 18 = 2 rows.
  int rows = int(entries.size() + kColumns - 1) / kColumns;
  int cw = kCell + kGap, ch = kCell + kCaption + kGap;
  // The extra 50 pixels hold the heading, and the same 50 shifts the cells down when y0 is
  // computed.
  Canvas sheet(kColumns * cw + kGap, rows * ch + kGap + 50);
  sheet.clear(Rgba{250, 248, 252, 255});
  sheet.text("Glowup placeholder pack: " + std::to_string(entries.size()) + " images", sheet.width() / 2.f, 26, 26,
             float(sheet.width()), Rgba{60, 40, 70, 255}, false);
  int missing = 0;
  for (std::size_t i = 0; i < entries.size(); ++i) {
    int x0 = kGap + int(i % kColumns) * cw, y0 = 50 + kGap + int(i / kColumns) * ch;
    // A checkerboard shows where images are transparent.
    for (int y = 0; y < kCell; ++y)
      for (int x = 0; x < kCell; ++x)
        sheet.blend(x0 + x, y0 + y, ((x / 10 + y / 10) % 2) ? Rgba{225, 225, 232, 255} : Rgba{245, 245, 250, 255}, 1);
    SDL_Surface* raw = IMG_Load((dir + "/" + entries[i].name).c_str());
    // Conversion gives paste the byte layout it reads, whatever format the file was loaded in.
    SDL_Surface* img = raw ? SDL_ConvertSurfaceFormat(raw, SDL_PIXELFORMAT_RGBA32, 0) : nullptr;
    if (raw) SDL_FreeSurface(raw);
    if (img) {
      paste(sheet, img, x0, y0);
      SDL_FreeSurface(img);
    } else {
      // An image that cannot be loaded or converted is marked with translucent red and counted,
      // and the sheet carries on with the next entry.
      ++missing;
      sheet.fill_round_rect(float(x0), float(y0), kCell, kCell, 0, Rgba{255, 0, 0, 120});
    }
    // The size in the caption comes from the manifest, not from the loaded image.
    auto [l1, l2] = two_lines(entries[i].name + " " + std::to_string(entries[i].w) + "x" + std::to_string(entries[i].h));
    float cx = float(x0) + kCell / 2.f;
    sheet.text(l1, cx, float(y0 + kCell + 9), 12, kCell, Rgba{40, 30, 50, 255}, false);
    if (!l2.empty()) sheet.text(l2, cx, float(y0 + kCell + 24), 12, kCell, Rgba{40, 30, 50, 255}, false);
  }
  bool ok = sheet.save_png(argv[2]);
  // The cached fonts have to be closed while SDL_ttf is still running.
  close_label_font();
  TTF_Quit();
  IMG_Quit();
  SDL_Quit();
  std::printf("contact_sheet_maker: %zu images (%d missing) -> %s\n", entries.size(), missing, argv[2]);
  // The sheet is saved even when images are missing, but the exit code then reports failure to the
  // calling script.
  return ok && missing == 0 ? 0 : 1;
}
