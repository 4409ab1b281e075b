// The placeholder asset pack in the build tree: every file the game loads by name is there, in the
// format and at the size its manifest gives, loadable by SDL_image, SDL_mixer and SDL_ttf, and the
// sizes that decide hit tests keep the screens playable.
#include <SDL.h>
#include <SDL_image.h>
#include <SDL_mixer.h>
#include <SDL_ttf.h>
#include <gtest/gtest.h>
#include <pugixml.hpp>
#include <zlib.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <map>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

// The build has to define GLOWUP_ASSET_DIR as a string. The tests append "/" and a manifest name
// to it, so names with a folder, such as fonts/Marker Felt.ttf, resolve too.
const std::string kPack = GLOWUP_ASSET_DIR;

// Width and height in pixels as the manifest lists them, and a kind that is read only to exempt
// shades from the colour count.
struct Entry {
  int w = 0, h = 0;
  std::string kind;
};

// Parsed on the first call and shared by the tests from then on. If the manifest cannot be opened
// the map is simply empty, so tests that loop over it need their own check that there is something
// to loop over.
const std::map<std::string, Entry>& manifest() {
  static const std::map<std::string, Entry> m = [] {
    std::map<std::string, Entry> out;
    std::ifstream in(kPack + "/manifest.txt");
    std::string line;
    while (std::getline(in, line)) {
      if (line.empty() || line[0] == '#') continue;
      std::stringstream ss(line);
      std::string name, w, h, kind;
      // Fields are split at tabs because many file names contain spaces, as in "Face Mask.png".
      // Splitting at white space would cut the name and shift the sizes.
      std::getline(ss, name, '\t');
      std::getline(ss, w, '\t');
      std::getline(ss, h, '\t');
      std::getline(ss, kind, '\t');
      // atoi turns a missing or non-numeric field into 0, which shows up later as a size mismatch
      // for an image. If a name is listed twice, the later row wins.
      out[name] = Entry{std::atoi(w.c_str()), std::atoi(h.c_str()), kind};
    }
    return out;
  }();
  return m;
}

// A file that cannot be opened comes back as an empty vector and not as an error, so callers
// assert a minimum size before they index into the result.
std::vector<std::uint8_t> read_bytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<std::uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// The length test must come first: for a name shorter than the tail, the unsigned subtraction
// would wrap to a huge offset and compare would throw.
bool ends_with(const std::string& s, const std::string& tail) {
  return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

// Looks at the manifest and not at the directory, so a file that lies in the pack without a
// manifest row is not returned.
std::vector<std::string> names_with(const std::string& ext) {
  std::vector<std::string> out;
  for (const auto& [name, e] : manifest())
    if (ends_with(name, ext)) out.push_back(name);
  return out;
}

// PNG stores its integers high byte first. Bytes 00 00 03 00 give 3 << 8 = 768. The caller must
// make sure that at + 3 is inside the vector.
std::uint32_t be32(const std::vector<std::uint8_t>& b, std::size_t at) {
  return std::uint32_t(b[at]) << 24 | std::uint32_t(b[at + 1]) << 16 | std::uint32_t(b[at + 2]) << 8 | b[at + 3];
}

// Every file the screens name, with exact spelling; families by pattern and item range.
struct Wanted {
  const char* pattern;
  // Both ends are included, so 1, 4 gives four names. A first of 0 marks the pattern as a plain
  // file name, which means that a family cannot start at item 0.
  int first = 0, last = 0;
};

// Odd spellings, stray apostrophes and spaces before the dot are part of the names, since they are
// used as exact map keys and paths. A row with %d needs its range: without one, the text "%d"
// itself would be looked up.
const Wanted kWanted[] = {
    // loading screen, main menu, language popup, settings panels, description, rate-us
    {"Loading_Background.png"}, {"Loding_Lumaire_Title.png"}, {"Loading-%d.png", 1, 4}, {"main_bg.png"},
    {"Language_title_%d_lotusveil.png", 1, 11}, {"Character-%d.png", 1, 2}, {"Play-Button.png"},
    {"video_ads_button.png"}, {"Description.png"}, {"Multi_Button_lotusveil.png"}, {"black_bg_lotusveil.png"},
    {"PopUp_Close_lotusveil.png"}, {"Language_%d_lotusveil.png", 1, 11}, {"popup_lotusveil.png"},
    {"Setting-Button.png"}, {"Rate-Us.png"}, {"Menu-Button.png"}, {"Sound-On.png"}, {"Sound-Off.png"},
    {"main_Share-Button.png"}, {"More.png"}, {"level_Background.png"}, {"rate_popup.png"}, {"rate_title.png"},
    {"rateus_button.png"}, {"Setting_close.png"}, {"fonts/Marker Felt.ttf"},
    // level selection
    {"Level-%d.png", 1, 4}, {"Home-Button.png"}, {"Level-Next.png"}, {"Level-Previous.png"},
    // spa
    {"spa_I Pad Size.png"}, {"Eye White part.png"}, {"Left Eye Balla.png"}, {"Right Eye Ball.png"},
    {"spa_character.png"}, {"Towel.png"}, {"Lips.png"}, {"Penal.png"}, {"Face-Dirty-Mask.png"},
    {"Hair-1_Left-Eye-Brow'.png"}, {"Hair-2_Left-Eye-Brow.png"}, {"hair-3_Left-Eye-Brow.png"},
    {"Hair-1_Right-Wyw-Brow.png"}, {"Hair-2_Right-Eye-Brow.png"}, {"Hair-3_Right-Eye-Brow.png"},
    {"Pimple-Dots'.png"}, {"Pimple.png"}, {"Left Eye Dark part.png"}, {"Right Eye Dark Part.png"},
    {"down_panal_next_button.png"}, {"down_panal_back_button.png"}, {"Face Mask.png"}, {"Water_Drop.png"},
    {"LEft Cuce Use.png"}, {"Right Cuce Use.png"}, {"Cream 2 Face mask.png"}, {"1471709227_Star Red.png"},
    {"Face Mask Cream .png"}, {"Cream Applier.png"}, {"Shower.png"}, {"Towle penal.png"}, {"Towel Use.png"},
    {"Cream 2.png"}, {"Cream 2 Applier.png"}, {"Cuce 1 Plate.png"}, {"Cuce 2 Plate.png"}, {"Plate.png"},
    {"Pimple Remover Penal.png"}, {"Pimple Remover_Use.png"}, {"Pimple Dot remover.png"}, {"Twizzer.png"},
    {"Twizzer_use.png"}, {"Eye Dark Part Remover.png"}, {"Face Lotion Penal.png"}, {"Applier.png"},
    {"Stemer.png"},
    // makeup
    {"makeup_I-Pad-Size.png"}, {"Eye-White-Part.png"}, {"Eye-Ball.png"}, {"makeup_Character.png"},
    {"Bottom-Penall.png"}, {"Lence-Tool-Penal.png"}, {"Eye-Lash-Tool-Penal.png"}, {"Eye-Shadow-Tool.png"},
    {"Comb-Tool-penal.png"}, {"Lipstick-Penal.png"}, {"Blusher-Tool-Penal.png"}, {"Earing-Tool-Penal.png"},
    {"Neckless-Tool-Penal.png"}, {"Side-Penal.png"}, {"dress_up_next_button.png"}, {"dress_up_back_button.png"},
    {"Lence %d_Penal.png", 1, 10}, {"Eye Lash %d_Penal.png", 1, 10}, {"Eye Shadow %d_Penal.png", 1, 10},
    {"Hair %d_Penal.png", 1, 10}, {"Lip %d_Penal.png", 1, 10}, {"Blusher %d_Penal.png", 1, 10},
    {"Earing %d_Penal.png", 1, 10}, {"neckless_panel_%d.png", 1, 10}, {"Lence %d_Use.png", 1, 10},
    {"Eye Lash %d_Use.png", 1, 10}, {"Eye Shadow %d_Use.png", 1, 10}, {"makeupHair %d_Use.png", 1, 10},
    {"Lips %d_Use.png", 1, 10}, {"Blusher %d_Use.png", 1, 10}, {"Earing %d_Use.png", 1, 10},
    {"Neckless %d_Use.png", 1, 10},
    // dress-up and photo view
    {"Dress_I Pad Size.png"}, {"dress_Character.png"}, {"Eye-Shadow-8_Use.png"}, {"dress_Eye-White-Part.png"},
    {"Eye-Lash-1_Use.png"}, {"Blusher-1_Use.png"}, {"Left-Eye-Ball.png"}, {"Right-Eye-Ball.png"},
    {"Lips-1_Use.png"}, {"Hair Button.png"}, {"Dress button.png"}, {"Earing Button.png"}, {"Neckless button.png"},
    {"Braclate Button.png"}, {"Shoe_Buttoon.png"}, {"Dress %d_Penal.png", 1, 10}, {"Braclate %d_Penal.png", 1, 10},
    {"Shoe_panel_%d.png", 1, 10}, {"Hair-%d_Use.png", 1, 10}, {"Dress %d_Use.png", 1, 10},
    {"Earing-%d_Use.png", 1, 10}, {"Neckless-%d_Use.png", 1, 10}, {"Braclate %d_Use.png", 1, 10},
    {"Shoe %d_use.png", 1, 10}, {"Background-%d.png", 1, 5}, {"Camera-Button.png"}, {"Bg-Change-Button.png"},
    {"IPhone_6S_Rose_Gold.png"}, {"black_bg.png"}, {"FaceBook_sharing.png"}, {"Twitter_sharing.png"},
    // sounds
    {"Moonfest.mp3"}, {"click.mp3"}, {"tap_sound.mp3"}, {"play_btn.mp3"}, {"level_viewtap.mp3"},
    {"texture_change.mp3"}, {"Particle_sound.mp3"}, {"Cream_playing.mp3"}, {"shower.mp3"},
    {"towel_playing.mp3"}, {"steam_playing.mp3"}, {"pretty.mp3"}, {"ohwow.mp3"}, {"Perfect.mp3"}, {"cool.mp3"},
    {"nice1.mp3"}, {"camera_Click.wav"},
    // particle effects
    {"ExplodingRing.plist"}, {"dress.plist"}, {"Complete_Star_Blue_Particle.plist"}, {"like.plist"},
    {"ToolCompleteParticle.plist"}, {"attrection_star.plist"}, {"eyebrow.plist"}, {"shower_particle.plist"},
    {"steam.plist"}, {"multicolor_shine_star copy.plist"},
};

std::vector<std::string> expand(const Wanted& w) {
  if (w.first == 0) return {w.pattern};
  std::vector<std::string> out;
  for (int n = w.first; n <= w.last; ++n) {
    char buf[128];
    // The item number is the only argument, so a family pattern holds exactly one %d. Numbers are
    // not padded: "Lence %d_Use.png" runs from "Lence 1_Use.png" to "Lence 10_Use.png". A result
    // over 127 characters would be cut and then fail the lookup.
    std::snprintf(buf, sizeof buf, w.pattern, n);
    out.push_back(buf);
  }
  return out;
}

// Checks the manifest row and the file on disk separately, because either can be missing without
// the other. Failures do not stop the loop, so one run lists all the missing names. Manifest rows
// that the table does not name are not reported here.
TEST(AssetsPack, EveryFileTheGameNamesIsInThePack) {
  ASSERT_FALSE(manifest().empty()) << "no manifest in " << kPack;
  for (const Wanted& w : kWanted)
    for (const std::string& name : expand(w)) {
      EXPECT_EQ(manifest().count(name), 1u) << "manifest lacks \"" << name << "\"";
      std::ifstream f(kPack + "/" + name, std::ios::binary);
      EXPECT_TRUE(f.good()) << "missing file \"" << name << "\"";
    }
}

TEST(AssetsPack, ImagesArePngsOfTheirListedSizeAndNotBlank) {
  // IMG_Init returns the set of formats that are ready, so the PNG bit is masked out of the result
  // before it is tested.
  ASSERT_TRUE(IMG_Init(IMG_INIT_PNG) & IMG_INIT_PNG);
  std::vector<std::string> pngs = names_with(".png");
  // Without a lower limit, an empty or cut-off manifest would pass this test with few images or
  // none looked at.
  ASSERT_GT(pngs.size(), 300u);
  for (const std::string& name : pngs) {
    SCOPED_TRACE(name);
    const Entry& e = manifest().at(name);
    std::vector<std::uint8_t> b = read_bytes(kPack + "/" + name);
    // 33 bytes are the 8-byte signature plus the whole first chunk: 4 for its length, 4 for its
    // type, 13 of data and 4 of checksum. This keeps the fixed offsets read below, up to 25,
    // inside the vector.
    ASSERT_GE(b.size(), 33u);
    static const std::uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    EXPECT_TRUE(std::equal(kSignature, kSignature + 8, b.begin()));
    EXPECT_EQ(std::string(b.begin() + 12, b.begin() + 16), "IHDR");
    // In the first chunk the width stands at byte 16, the height at 20, the bit depth at 24 and
    // the colour type at 25, where 6 means colour with alpha.
    EXPECT_EQ(be32(b, 16), std::uint32_t(e.w));
    EXPECT_EQ(be32(b, 20), std::uint32_t(e.h));
    EXPECT_EQ(b[25], 6) << "not RGBA";

    // A correct header says nothing about the pixel data, so the image is also decoded in full and
    // its size compared again.
    SDL_Surface* raw = IMG_Load((kPack + "/" + name).c_str());
    ASSERT_NE(raw, nullptr) << IMG_GetError();
    // RGBA32 means the bytes R, G, B, A in memory order on either endianness, so p[3] below is the
    // alpha whatever format the loader chose. The loaded surface is freed before the assertion,
    // which may leave the test early.
    SDL_Surface* s = SDL_ConvertSurfaceFormat(raw, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(raw);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->w, e.w);
    EXPECT_EQ(s->h, e.h);
    // Drawn, not a flat box: visible paint in several colours or levels of coverage (a shade is one
    // flat colour by design).
    std::set<std::uint32_t> colours;
    bool visible = false;
    // Samples a grid instead of each pixel: an image 1024 high is read every 16 rows. The lower
    // limit of 1 matters for images under 64 pixels, where the division gives 0 and the loop would
    // not advance.
    for (int y = 0; y < s->h; y += std::max(1, s->h / 64))
      for (int x = 0; x < s->w; x += std::max(1, s->w / 64)) {
        // Rows are stepped by pitch, which is in bytes and may be larger than 4 times the width.
        const std::uint8_t* p = static_cast<const std::uint8_t*>(s->pixels) + y * s->pitch + x * 4;
        if (p[3] > 0) {
          visible = true;
          // Alpha is part of the key, so a shape in one colour with soft edges counts several
          // entries. Fully transparent samples are left out, whatever colour they hold.
          colours.insert(std::uint32_t(p[0]) << 24 | std::uint32_t(p[1]) << 16 | std::uint32_t(p[2]) << 8 | p[3]);
        }
      }
    SDL_FreeSurface(s);
    EXPECT_TRUE(visible);
    // A shade skips only the colour count; it still had to show at least one visible sample.
    if (e.kind != "shade") {
      EXPECT_GE(colours.size(), 3u);
    }
  }
}

TEST(AssetsPack, CutOutsAreTransparentAroundTheirShape) {
  // Layers laid over the face or the screen must let what is beneath show through.
  for (const char* name : {"spa_character.png", "makeup_Character.png", "dress_Character.png", "Face Mask.png",
                           "makeupHair 4_Use.png", "Hair-8_Use.png", "Dress 4_Use.png", "Braclate 10_Use.png",
                           "Towel.png", "Pimple.png", "IPhone_6S_Rose_Gold.png", "1471709227_Star Red.png"}) {
    SCOPED_TRACE(name);
    SDL_Surface* raw = IMG_Load((kPack + "/" + name).c_str());
    ASSERT_NE(raw, nullptr);
    SDL_Surface* s = SDL_ConvertSurfaceFormat(raw, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(raw);
    ASSERT_NE(s, nullptr);
    // Here each pixel is read, since the result is a share of the area. The total goes up together
    // with x and ends as width times height.
    int clear = 0, total = 0;
    for (int y = 0; y < s->h; ++y)
      for (int x = 0; x < s->w; ++x, ++total)
        if (static_cast<const std::uint8_t*>(s->pixels)[y * s->pitch + x * 4 + 3] == 0) ++clear;
    SDL_FreeSurface(s);
    // More than a twentieth must be fully transparent: for 768 by 1024 pixels that is over 39321
    // of 786432. The second check rejects an image with nothing drawn in it.
    EXPECT_GT(clear, total / 20);
    EXPECT_LT(clear, total);
  }
}

// The faces are cut open at the eyes, so the eye layers beneath show; the eye balls lie in the holes.
TEST(AssetsPack, FacesAreOpenWhereTheEyeBallsArePlaced) {
  struct Case {
    const char* face;
    // Where the centre of the face image stands in design coordinates, with y growing upwards. The
    // eye point below uses the same coordinates.
    float face_x, face_y;
    float eye_x, eye_y;
  };
  // Each face has two rows, one for each eye. The makeup eyes lie 95 to either side of x 362.04,
  // at 267.04 and 457.04.
  const Case cases[] = {
      {"spa_character.png", 373.02f, 552.93f, 274.18f, 704.68f},
      {"spa_character.png", 373.02f, 552.93f, 466.86f, 705.68f},
      {"makeup_Character.png", 365, 523, 362.04f - 95, 674.73f},
      {"makeup_Character.png", 365, 523, 362.04f + 95, 674.73f},
      {"dress_Character.png", 384, 520, 373.017639f, 918.332642f},
      {"dress_Character.png", 384, 520, 418.94223f, 918.332642f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.face) + " eye at x " + std::to_string(c.eye_x));
    SDL_Surface* raw = IMG_Load((kPack + "/" + c.face).c_str());
    ASSERT_NE(raw, nullptr);
    SDL_Surface* s = SDL_ConvertSurfaceFormat(raw, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(raw);
    ASSERT_NE(s, nullptr);
    // Turns the design point into a pixel for a face drawn unscaled around its centre. Image rows
    // grow downwards, so y is subtracted: the first eye is 98.84 left of the centre and 151.75
    // above it, which is column w/2 - 98.84 and row h/2 - 151.75, cut to whole numbers.
    int px = int(c.eye_x - c.face_x + s->w / 2.f), py = int(s->h / 2.f - (c.eye_y - c.face_y));
    // There is no bounds check, so the point and the one a twentieth of the height below it must
    // both lie inside the image.
    auto alpha = [&](int x, int y) { return static_cast<const std::uint8_t*>(s->pixels)[y * s->pitch + x * 4 + 3]; };
    EXPECT_EQ(alpha(px, py), 0) << "eye hole";
    // The second sample limits the hole: a blank image or a hole that runs down into the cheek
    // would pass the first check and fails here.
    EXPECT_EQ(alpha(px, py + s->h / 20), 255) << "cheek below the eye";
    SDL_FreeSurface(s);
  }
}

TEST(AssetsPack, SoundsAreMp3AndWavFilesThatSdlMixerLoads) {
  std::vector<std::string> mp3 = names_with(".mp3"), wav = names_with(".wav");
  // The exact counts match the sounds in kWanted, so a new sound in the manifest also needs its
  // row there and a new count here.
  ASSERT_EQ(mp3.size(), 16u);
  ASSERT_EQ(wav.size(), 1u);
  for (const std::string& name : mp3) {
    SCOPED_TRACE(name);
    std::vector<std::uint8_t> b = read_bytes(kPack + "/" + name);
    ASSERT_GT(b.size(), 200u);
    std::size_t at = 0;
    // An ID3v2 tag has a 10-byte header whose last four bytes hold the length of the rest, 7 bits
    // in each. Bytes 00 00 02 01 mean 2 * 128 + 1 = 257, so the first audio frame is expected at
    // 267.
    if (b[0] == 'I' && b[1] == 'D' && b[2] == '3')  // skip an ID3v2 tag
      at = 10 + (std::size_t(b[6] & 0x7F) << 21 | std::size_t(b[7] & 0x7F) << 14 | std::size_t(b[8] & 0x7F) << 7 | (b[9] & 0x7F));
    // A tag length that points past the end of the file must stop the test before the two frame
    // bytes are read.
    ASSERT_LT(at + 1, b.size());
    EXPECT_EQ(b[at], 0xFF) << "no MPEG frame sync";
    // The mask keeps the last three sync bits and the two layer bits, and ignores the MPEG version
    // and the checksum flag. Both 0xFB and 0xF3 give 0xE2, which is Layer III.
    EXPECT_EQ(b[at + 1] & 0xE6, 0xE2) << "not MPEG layer III";
  }
  for (const std::string& name : wav) {
    std::vector<std::uint8_t> b = read_bytes(kPack + "/" + name);
    ASSERT_GT(b.size(), 44u);
    EXPECT_EQ(std::string(b.begin(), b.begin() + 4), "RIFF");
    EXPECT_EQ(std::string(b.begin() + 8, b.begin() + 12), "WAVE");
    // The format code is stored low byte first, so PCM is 01 00. Offset 20 holds it when the
    // format chunk directly follows the RIFF header.
    EXPECT_EQ(b[20] | b[21] << 8, 1) << "not PCM";
  }

  // Must be set before the audio subsystem starts to have an effect. The dummy driver lets the
  // test run on a machine without a sound device.
  SDL_SetHint(SDL_HINT_AUDIODRIVER, "dummy");
  bool opened_here = false;
  int freq = 0, channels = 0;
  Uint16 format = 0;
  // Zero means that no device is open. Mix_LoadWAV converts to the format of the open device, so
  // one is needed; a device opened earlier in the process is used as it is.
  if (Mix_QuerySpec(&freq, &format, &channels) == 0) {
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_AUDIO), 0) << SDL_GetError();
    ASSERT_EQ(Mix_OpenAudio(22050, MIX_DEFAULT_FORMAT, 2, 1024), 0) << Mix_GetError();
    opened_here = true;
  }
  for (const std::string& name : mp3) {
    // Despite its name this call also decodes MP3, and it loads the whole sound into memory. A
    // length of 0 would mean that nothing was decoded.
    Mix_Chunk* chunk = Mix_LoadWAV((kPack + "/" + name).c_str());
    EXPECT_NE(chunk, nullptr) << name << ": " << Mix_GetError();
    if (chunk) {
      EXPECT_GT(chunk->alen, 0u) << name;
      Mix_FreeChunk(chunk);
    }
  }
  Mix_Chunk* click = Mix_LoadWAV((kPack + "/camera_Click.wav").c_str());
  EXPECT_NE(click, nullptr) << Mix_GetError();
  if (click) Mix_FreeChunk(click);
  // Music goes through a different loader from the one for sound effects, so the tune is tried
  // both ways.
  Mix_Music* tune = Mix_LoadMUS((kPack + "/Moonfest.mp3").c_str());
  EXPECT_NE(tune, nullptr) << Mix_GetError();
  if (tune) Mix_FreeMusic(tune);
  // Chunks and music are freed by now, as they have to be before the mixer closes. A device that
  // was already open stays open for whoever opened it.
  if (opened_here) {
    Mix_CloseAudio();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
  }
}

TEST(AssetsPack, GameFontOpensWithSdlTtf) {
  // TTF_Init counts its calls, so it is called only when the library is not yet running.
  ASSERT_TRUE(TTF_WasInit() || TTF_Init() == 0);
  TTF_Font* font = TTF_OpenFont((kPack + "/fonts/Marker Felt.ttf").c_str(), 45);
  ASSERT_NE(font, nullptr) << TTF_GetError();
  int w = 0, h = 0;
  // Measures the text without drawing it. The line has 29 characters, so a width over 200 needs an
  // average of only about 7 pixels each at size 45; a font without usable glyph widths would fall
  // short.
  EXPECT_EQ(TTF_SizeUTF8(font, "Glimmerina Is Waiting For you", &w, &h), 0);
  EXPECT_GT(w, 200);
  TTF_CloseFont(font);
}

// --- particle files ---------------------------------------------------------------------------

std::optional<std::vector<std::uint8_t>> unbase64(const std::string& s) {
  std::vector<std::uint8_t> out;
  // acc collects the 6-bit values and bits says how many of its low bits are not yet written out.
  // Older bits fall off the top, which does no harm because they have already been output.
  std::uint32_t acc = 0;
  int bits = 0;
  for (char ch : s) {
    int v;
    if (ch >= 'A' && ch <= 'Z') v = ch - 'A';
    else if (ch >= 'a' && ch <= 'z') v = ch - 'a' + 26;
    else if (ch >= '0' && ch <= '9') v = ch - '0' + 52;
    else if (ch == '+') v = 62;
    else if (ch == '/') v = 63;
    else if (ch == '=' || ch == '\n' || ch == '\r' || ch == ' ' || ch == '\t') continue;
    else return std::nullopt;
    // For "TWFu", T is 19 and W is 22: acc becomes 19 * 64 + 22 = 1238 with 12 bits. Shifted right
    // by 4 that is 77, the byte 'M', and 4 bits stay for the next round.
    acc = acc << 6 | std::uint32_t(v);
    bits += 6;
    if (bits >= 8) {
      bits -= 8;
      out.push_back(std::uint8_t(acc >> bits));
    }
  }
  // Fewer than 8 bits left over are dropped. "TQ==" carries 12 bits, gives the single byte 'M' and
  // leaves 4. White space is skipped above because the data may be wrapped over lines, while other
  // foreign characters give no result.
  return out;
}

std::optional<std::vector<std::uint8_t>> gunzip(const std::vector<std::uint8_t>& in) {
  z_stream zs{};
  // 15 is the largest window, and adding 16 makes zlib accept only a gzip header, so plain zlib
  // data is refused.
  if (inflateInit2(&zs, 15 + 16) != Z_OK) return std::nullopt;
  // The output buffer is fixed at 1 MiB and inflate runs once. A larger texture does not reach the
  // end of the stream and gives no result, just like cut-off input.
  std::vector<std::uint8_t> out(1 << 20);
  zs.next_in = const_cast<Bytef*>(in.data());
  zs.avail_in = uInt(in.size());
  zs.next_out = out.data();
  zs.avail_out = uInt(out.size());
  int rc = inflate(&zs, Z_FINISH);
  out.resize(zs.total_out);
  inflateEnd(&zs);
  if (rc != Z_STREAM_END) return std::nullopt;
  return out;
}

// read_plist fills both maps in the same step, so they hold the same keys.
struct Plist {
  std::map<std::string, std::string> values;  // key -> text of its value element
  std::map<std::string, std::string> types;   // key -> element name (real, integer, string)
};

std::optional<Plist> read_plist(const std::string& path) {
  pugi::xml_document doc;
  if (!doc.load_file(path.c_str())) return std::nullopt;
  pugi::xml_node dict = doc.child("plist").child("dict");
  if (!dict) return std::nullopt;
  Plist p;
  // Walks the dict in pairs: k must be a key element and the element after it is its value.
  // Setting k to the value at the end lets the loop step on to the next key. A key without a
  // value, or two values in a row, makes the whole file unreadable.
  for (pugi::xml_node k = dict.first_child(); k; k = k.next_sibling()) {
    if (std::string(k.name()) != "key") return std::nullopt;
    pugi::xml_node v = k.next_sibling();
    if (!v) return std::nullopt;
    // An empty value element is stored as an empty string, and if a key is repeated the last value
    // stays.
    p.values[k.child_value()] = v.child_value();
    p.types[k.child_value()] = v.name();
    k = v;
  }
  return p;
}

// Bursts end by themselves; the effects that follow a tool or stay parked until it is taken run forever.
struct EffectCase {
  const char* file;
  bool forever;
};
// The number of rows is compared with the number of .plist files in the manifest, so an effect
// added to the pack needs a row here that says whether it ends.
const EffectCase kEffects[] = {
    {"ExplodingRing.plist", false}, {"dress.plist", false},           {"Complete_Star_Blue_Particle.plist", false},
    {"like.plist", false},          {"ToolCompleteParticle.plist", false}, {"attrection_star.plist", false},
    {"eyebrow.plist", false},       {"shower_particle.plist", true},   {"steam.plist", true},
    {"multicolor_shine_star copy.plist", true},
};

TEST(AssetsPack, ParticleFilesAreDesignerPropertyLists) {
  const char* numeric_keys[] = {
      "maxParticles", "angle", "angleVariance", "duration", "emitterType", "speed", "speedVariance", "gravityx",
      "gravityy", "radialAcceleration", "radialAccelVariance", "tangentialAcceleration", "tangentialAccelVariance",
      "particleLifespan", "particleLifespanVariance", "startParticleSize", "startParticleSizeVariance",
      "finishParticleSize", "finishParticleSizeVariance", "startColorRed", "startColorGreen", "startColorBlue",
      "startColorAlpha", "startColorVarianceRed", "startColorVarianceGreen", "startColorVarianceBlue",
      "startColorVarianceAlpha", "finishColorRed", "finishColorGreen", "finishColorBlue", "finishColorAlpha",
      "finishColorVarianceRed", "finishColorVarianceGreen", "finishColorVarianceBlue", "finishColorVarianceAlpha",
      "rotationStart", "rotationStartVariance", "rotationEnd", "rotationEndVariance", "sourcePositionVariancex",
      "sourcePositionVariancey", "maxRadius", "maxRadiusVariance", "minRadius", "minRadiusVariance",
      "rotatePerSecond", "rotatePerSecondVariance", "blendFuncSource", "blendFuncDestination", "emissionRate"};
  ASSERT_EQ(names_with(".plist").size(), std::size(kEffects));
  // These tallies run across all the files and are checked after the loop: no single file has to
  // use both modes or both ways of giving a texture, but the pack as a whole does.
  std::set<int> modes;
  int embedded = 0, by_file = 0;
  for (const EffectCase& ec : kEffects) {
    SCOPED_TRACE(ec.file);
    std::optional<Plist> p = read_plist(kPack + "/" + ec.file);
    ASSERT_TRUE(p.has_value()) << "not a plist with one dict of key/value pairs";
    // at() throws on a missing key. The keys asked for through num are all in numeric_keys, whose
    // presence is asserted before the first use.
    auto num = [&](const char* key) { return std::stod(p->values.at(key)); };
    for (const char* key : numeric_keys) {
      ASSERT_EQ(p->values.count(key), 1u) << key;
      EXPECT_TRUE(p->types[key] == "real" || p->types[key] == "integer") << key;
      EXPECT_NO_THROW((void)std::stod(p->values[key])) << key;
    }
    int mode = int(num("emitterType"));
    EXPECT_TRUE(mode == 0 || mode == 1);
    modes.insert(mode);
    EXPECT_GT(num("maxParticles"), 0);
    EXPECT_GT(num("particleLifespan"), 0);
    EXPECT_GT(num("emissionRate"), 0);
    if (ec.forever) {
      // A duration of -1 marks an emitter without an end; a burst must give a real time from 0.2
      // to 1 second.
      EXPECT_EQ(num("duration"), -1);
    } else {
      EXPECT_GE(num("duration"), 0.2);
      EXPECT_LE(num("duration"), 1.0);
    }
    ASSERT_EQ(p->values.count("textureFileName"), 1u);
    EXPECT_FALSE(p->values["textureFileName"].empty());
    // Embedded image data must unpack from base64, then gzip, to a PNG. In that case the texture's
    // file name only has to be present; without embedded data it must be a file of the pack.
    if (p->values.count("textureImageData")) {
      ++embedded;
      std::optional<std::vector<std::uint8_t>> zipped = unbase64(p->values["textureImageData"]);
      ASSERT_TRUE(zipped.has_value());
      std::optional<std::vector<std::uint8_t>> png = gunzip(*zipped);
      ASSERT_TRUE(png.has_value()) << "texture is not gzip data";
      ASSERT_GT(png->size(), 8u);
      // Starts at the second byte because the first byte of a PNG file is 0x89 and not a letter.
      EXPECT_EQ(std::string(png->begin() + 1, png->begin() + 4), "PNG");
    } else {
      ++by_file;
      EXPECT_EQ(manifest().count(p->values["textureFileName"]), 1u) << "texture file not in the pack";
    }
  }
  EXPECT_EQ(modes, (std::set<int>{0, 1})) << "both emitter modes are used";
  EXPECT_GE(embedded, 1);
  EXPECT_GE(by_file, 1);
}

// --- sizes that decide hit tests -----------------------------------------------------------------

struct Box {
  // Left, bottom, right and top edge, with y growing upwards.
  float x0, y0, x1, y1;
};

// The bounding box of an image placed at a design point with an anchor and a scale.
Box box_of(const std::string& name, float x, float y, float scale = 1, float ax = 0.5f, float ay = 0.5f) {
  // An unknown name throws and fails the test, where a default entry would give an empty box that
  // passes the checks for separation. The anchor is the fraction of the size to the left of and
  // below the point: with ay 1 the image hangs down from y.
  const Entry& e = manifest().at(name);
  float w = float(e.w) * scale, h = float(e.h) * scale;
  return Box{x - w * ax, y - h * ay, x - w * ax + w, y - h * ay + h};
}

// Boxes that only share an edge do meet: 0 to 10 and 10 to 20 count as touching, so tests for
// separate buttons need a real gap.
bool meet(const Box& a, const Box& b) { return !(a.x1 < b.x0 || b.x1 < a.x0 || a.y1 < b.y0 || b.y1 < a.y0); }
// Shared edges are allowed here, so a box contains itself.
bool contains(const Box& outer, const Box& inner) {
  return outer.x0 <= inner.x0 && outer.y0 <= inner.y0 && outer.x1 >= inner.x1 && outer.y1 >= inner.y1;
}

const Box kScreen{0, 0, 768, 1024};

TEST(AssetsPackLayout, ParkedPageButtonsCannotBeReached) {
  struct Case {
    const char* what;
    Box box;
    bool on_screen;
  };
  // The positions set limits on the image sizes. The spa back button must be under 60 wide to be
  // gone at x -30 and at most 60 to fit at x 30; the next button at 735.42 may be at most 65.16
  // wide. Level-Previous has the same limits at 140.
  const Case cases[] = {
      {"spa back button at its start", box_of("down_panal_back_button.png", -50, 360.33f), false},
      {"spa back button back on page 0", box_of("down_panal_back_button.png", -30, 360.33f), false},
      {"makeup tool back button on page 1", box_of("down_panal_back_button.png", -30, 310.33f), false},
      {"spa back button on later pages", box_of("down_panal_back_button.png", 30, 380.33f), true},
      {"spa next button on page 0", box_of("down_panal_next_button.png", 735.42f, 380.33f), true},
      {"level previous button on page 0", box_of("Level-Previous.png", -70, 220), false},
      {"level previous button on page 1", box_of("Level-Previous.png", 70, 220), true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(meet(c.box, kScreen), c.on_screen);
    // Meeting the screen is not enough for a visible button: one that is cut off by an edge fails
    // here.
    if (c.on_screen) {
      EXPECT_TRUE(contains(kScreen, c.box)) << "wholly on screen";
    }
  }
}

TEST(AssetsPackLayout, NeighbouringButtonsDoNotShareTouches) {
  struct Case {
    const char* what;
    Box a, b;
  };
  // The positions are written out here and not read from a screen, so only changes in image size
  // are noticed by themselves. The language buttons show the limits: at scale 0.7, centres 200
  // apart need a width under 285.7, and rows 170 apart a height under 242.8.
  const Case cases[] = {
      {"makeup tool next / side next", box_of("down_panal_next_button.png", 735.42f, 310.33f),
       box_of("dress_up_next_button.png", 725.44f, 370)},
      {"makeup tool next / eye shadow", box_of("down_panal_next_button.png", 735.42f, 310.33f),
       box_of("Eye-Shadow-Tool.png", 650, 200)},
      {"makeup tool next / blusher", box_of("down_panal_next_button.png", 735.42f, 310.33f),
       box_of("Blusher-Tool-Penal.png", 650, 200)},
      {"makeup settings / video", box_of("Setting-Button.png", 60, 960, 1.2f), box_of("video_ads_button.png", 60.43f, 850.25f)},
      {"language close / third language", box_of("PopUp_Close_lotusveil.png", 670, 860, 0.9f, 0.5f, 1.0f),
       box_of("Language_3_lotusveil.png", 580, 740, 0.7f)},
      {"language buttons in a row", box_of("Language_1_lotusveil.png", 180, 740, 0.7f),
       box_of("Language_2_lotusveil.png", 380, 740, 0.7f)},
      {"language buttons in a column", box_of("Language_1_lotusveil.png", 180, 740, 0.7f),
       box_of("Language_4_lotusveil.png", 180, 570, 0.7f)},
      {"rate / cancel", box_of("rateus_button.png", 293.14f, 391.2f, 0.9f), box_of("Setting_close.png", 481.84f, 391.2f, 0.9f)},
      {"level entry / next", box_of("Level-1.png", 384, 900, 1, 0.5f, 1.0f), box_of("Level-Next.png", 700, 220)},
      {"dress-up category buttons", box_of("Dress button.png", 70, 820), box_of("Earing Button.png", 70, 690)},
      {"dress-up dress button / video", box_of("Dress button.png", 70, 820), box_of("video_ads_button.png", 200, 820)},
      {"photo camera / background change", box_of("Camera-Button.png", 85, 750), box_of("Bg-Change-Button.png", 85, 600)},
      {"spa first two icons", box_of("Face Mask Cream .png", 140.38f, 230.42f), box_of("Shower.png", 414.95f, 250.5f)},
      {"spa towel icon / next", box_of("Towle penal.png", 665.54f, 205.52f), box_of("down_panal_next_button.png", 735.42f, 380.33f)},
  };
  for (const Case& c : cases) EXPECT_FALSE(meet(c.a, c.b)) << c.what;
}

TEST(AssetsPackLayout, ClosedSettingsFanShowsOnlyTheSettingsButton) {
  // The settings button is drawn at 1.2, so one 100 wide covers fan buttons of up to 120. The fan
  // buttons share its centre while closed and must fit inside it in both directions.
  Box settings = box_of("Setting-Button.png", 700, 200, 1.2f);
  for (const char* b : {"Rate-Us.png", "Menu-Button.png", "Sound-On.png", "Sound-Off.png", "main_Share-Button.png", "More.png"}) {
    EXPECT_TRUE(contains(settings, box_of(b, 700, 200))) << b;
    // Opened, neighbours 120 apart stay separate.
    EXPECT_FALSE(meet(box_of(b, 700, 200 + 120), box_of(b, 700, 200 + 240))) << b;
  }
}

TEST(AssetsPackLayout, ThumbnailsInNeighbouringSlotsDoNotOverlap) {
  struct Case {
    const char* family;
    float scale;
    std::vector<float> ys;  // slot heights at x 715, top to bottom
  };
  // Evenly spaced, 115 apart. Families with their own heights have uneven gaps, and the smallest
  // gap decides how tall a thumbnail may be.
  const std::vector<float> slots{925, 810, 695, 580, 465};
  // For the hair thumbnails the second row is the tighter one: its smallest gap is 630 - 540 = 90,
  // so at scale 0.6 the image must be under 150 high. The first row, with gaps of 115, would allow
  // up to about 191.
  const Case cases[] = {
      {"Lence %d_Penal.png", 1.0f, slots},
      {"Eye Lash %d_Penal.png", 0.8f, {915, 810, 695, 580, 465}},
      {"Eye Shadow %d_Penal.png", 0.7f, slots},
      {"Hair %d_Penal.png", 0.6f, {915, 800, 685, 570, 455}},
      {"Lip %d_Penal.png", 1.0f, slots},
      {"Blusher %d_Penal.png", 1.0f, slots},
      {"Earing %d_Penal.png", 1.0f, slots},
      {"neckless_panel_%d.png", 0.5f, {915, 810, 695, 580, 450}},
      {"Hair %d_Penal.png", 0.6f, {740, 630, 540, 400, 280}},
      {"Dress %d_Penal.png", 0.6f, {750, 620, 495, 375, 255}},
      {"Earing %d_Penal.png", 0.6f, {750, 630, 515, 415, 300}},
      {"neckless_panel_%d.png", 0.6f, {730, 630, 530, 420, 300}},
      {"Braclate %d_Penal.png", 0.6f, {730, 620, 500, 370, 260}},
      {"Shoe_panel_%d.png", 0.6f, {725, 610, 485, 365, 260}},
  };
  for (const Case& c : cases) {
    // Item 1 stands for its whole family here; the sizes of items 2 to 10 are not compared.
    std::string name = expand(Wanted{c.family, 1, 1})[0];
    // Comparing neighbours is enough, because the heights run downwards and the boxes in a row are
    // all the same size.
    for (std::size_t i = 1; i < c.ys.size(); ++i)
      EXPECT_FALSE(meet(box_of(name, 715, c.ys[i - 1], c.scale), box_of(name, 715, c.ys[i], c.scale)))
          << c.family << " slots " << c.ys[i - 1] << " and " << c.ys[i];
  }
}

TEST(AssetsPackLayout, SpaToolsMeetTheirTargets) {
  // Blemish, drop and dark-circle spots of the spa face.
  const float blemishes[][2] = {{253.21f, 650.71f}, {296.14f, 585.83f}, {496.81f, 650.73f},
                                {436.91f, 545.9f},  {392.98f, 685.67f}, {407.96f, 840.41f}};
  const float drops[][2] = {{318.11f, 808.51f}, {384, 805.52f}, {454.88f, 814.5f}, {505.8f, 604.85f}, {463.87f, 536.96f},
                            {330.09f, 509}, {270.19f, 564.91f}, {299.14f, 632.8f}, {381, 630.8f}, {377.01f, 726.65f}};
  // The two masks differ in centre and image. The pimples are checked against the first, the water
  // drops against both.
  Box mask1 = box_of("Face Mask.png", 381, 660), mask2 = box_of("Cream 2 Face mask.png", 379, 657);
  for (auto& b : blemishes) {
    Box pimple = box_of("Pimple.png", b[0], b[1]);
    EXPECT_TRUE(contains(pimple, box_of("Pimple-Dots'.png", b[0], b[1]))) << "a pimple hides its mark";
    EXPECT_TRUE(contains(mask1, pimple));
    // A marker at the largest scale over one pimple never reaches another.
    Box marker = box_of("1471709227_Star Red.png", b[0], b[1], 0.9f);
    // The count includes the marker's own pimple, which shares its centre, so 1 means no other is
    // touched. The closest pair is the first two spots, 42.93 apart in x and 64.88 in y: half the
    // marker plus half a pimple must stay under one of these.
    int met = 0;
    for (auto& o : blemishes) met += meet(marker, box_of("Pimple.png", o[0], o[1])) ? 1 : 0;
    EXPECT_EQ(met, 1);
  }
  for (auto& d : drops) {
    EXPECT_TRUE(contains(mask1, box_of("Water_Drop.png", d[0], d[1])));
    EXPECT_TRUE(contains(mask2, box_of("Water_Drop.png", d[0], d[1])));
  }
  // The in-hand tools reach down to their markers' spots: the marker's centre lies inside the tool image.
  struct Tool {
    const char* image;
    // dx and dy lead from the centre of the tool image to the centre of its marker.
    float dx, dy, marker_scale;
  };
  const Tool tools[] = {{"Shower.png", -65, 15, 0.6f},           {"Pimple Remover_Use.png", -110, 15, 0.8f},
                        {"Pimple Dot remover.png", -70, 5, 0.9f}, {"Twizzer_use.png", -80, 10, 0.8f},
                        {"Eye Dark Part Remover.png", -45, 80, 0.8f}};
  for (const Tool& t : tools) {
    // With the tool centred on the origin the offsets compare directly with its edges. The
    // shower's -65, 15 needs an image over 130 wide and over 30 high.
    Box tool = box_of(t.image, 0, 0);
    EXPECT_TRUE(tool.x0 < t.dx && t.dx < tool.x1 && tool.y0 < t.dy && t.dy < tool.y1) << t.image;
  }
  // The dark-circle remover's marker over a dark circle meets only that one.
  Box left = box_of("Left Eye Dark part.png", 270.19f, 690.72f), right = box_of("Right Eye Dark Part.png", 472.85f, 690.72f);
  // Both dark circles are centred at the same height, so only their widths can keep them apart:
  // the centres are 202.66 apart in x.
  EXPECT_FALSE(meet(left, right));
  EXPECT_FALSE(meet(box_of("1471709227_Star Red.png", 270.19f, 690.72f, 0.8f), right));
  // Cucumber slices laid on the eyes cover them.
  EXPECT_TRUE(contains(box_of("LEft Cuce Use.png", 276.18f, 705.68f), box_of("Left Eye Balla.png", 274.18f, 704.68f)));
  // The right slice sits 5 to the right of the eye ball's centre and 7.98 below it, so it must be
  // at least 10 wider and about 16 higher than the ball to cover it.
  EXPECT_TRUE(contains(box_of("Right Cuce Use.png", 471.86f, 697.7f), box_of("Right Eye Ball.png", 466.86f, 705.68f)));
}

}  // namespace
