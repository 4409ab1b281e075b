// The one list of every file of the placeholder pack: images, sounds, particle files and the font.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace assetgen {

enum class Kind {
  // Screens and frames.
  Background, Title, Button, ArrowLeft, ArrowRight, ArrowUp, ArrowDown, Panel, Shade, LoadingIcon, MenuCharacter,
  LevelEntry, PhoneFrame, ParticleTexture, MarkerStar, CategoryButton, Thumbnail,
  // Characters and what they wear (drawn in the design space of the screen that places them).
  Face, EyeWhites, EyeBall, EyeBallPair, Lips, Blush, EyeShadow, EyeLash, Earrings, Necklace, Hair, Dress, Shoes,
  Bracelets,
  // Spa layers and tools.
  HeadTowel, FaceMask, DirtyMask, Pimple, PimpleMark, DarkCircle, BrowHair, WaterDrop, CucumberSlice, Plate,
  CucumberIcon, Jar, Shower, TowelFolded, TowelCloth, Applier, Remover, Tweezers, DarkRemover, LotionBottle, Steamer,
  // Not images.
  Music, Tone, Voice, Loop, Shutter, Particle, Font,
  None,
};

// Which character an image belongs to: its features are drawn where that screen places them.
enum class Figure { None, Spa, Makeup, Dress };

struct Asset {
  const char* name = "";     // file name, or a family pattern with one %d
  int first = 0, last = 0;   // item numbers of a family (both 0 for a single file)
  int w = 0, h = 0;          // size in design units (images only; one pixel per unit)
  Kind kind = Kind::None;
  Kind item = Kind::None;    // what a thumbnail or category button shows
  Figure figure = Figure::None;
  std::uint32_t colour = 0;  // 0xRRGGBBAA; 0 on a family means one colour per item number
  // Layered art: the design point where the game places the image. Tools in hand: where the working
  // tip lies, as an offset in design units from the image centre (0, 0 for the default tip).
  float at_x = 0, at_y = 0;
  const char* label = "";    // text written on the image, the words spoken, or the particle look
  float param = 0;           // tone pitch in Hz, or loop length in seconds
};

std::span<const Asset> asset_table();

// One concrete file of the pack, a family expanded.
struct PackFile {
  std::string name;
  const Asset* row = nullptr;
  int number = 0;  // item number within its family, 0 for a single file
};
std::vector<PackFile> pack_files();

// The table row whose name (or family pattern) equals name; nullptr when absent.
const Asset* find_asset(const std::string& name);

// The kind's name as the manifest writes it.
const char* kind_name(Kind kind);

// Colour of item n of a family: ten distinct hues.
std::uint32_t item_colour(int n);

}  // namespace assetgen
