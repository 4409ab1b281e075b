// Writes the placeholder asset pack: every image, sound, particle file and the font that the game loads
// by name, plus manifest.txt (name, width, height, kind) for the tests and the contact sheet.
//
//   asset_generator --out DIR --label-font TTF --game-font TTF [--lame PATH] [--espeak PATH] [--jobs N]
#include <SDL.h>
#include <SDL_image.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "art.h"
#include "asset_table.h"
#include "particle_maker.h"
#include "sound_maker.h"

namespace fs = std::filesystem;
using namespace assetgen;

namespace {

// Filled by parse and completed by main, which sets sound.scratch; the workers then share it
// read-only.
struct Options {
  std::string out, label_font, game_font;
  SoundTools sound;
  unsigned jobs = 0;  // 0: GLOWUP_JOBS from the environment, else every core of the machine
};

// Reads flags and values in pairs, so a last argument without a partner is passed over, while an
// unknown flag rejects the command line. A --jobs value below 1 becomes 1, not the 0 that means
// automatic.
bool parse(int argc, char** argv, Options& o) {
  for (int i = 1; i + 1 < argc; i += 2) {
    std::string k = argv[i], v = argv[i + 1];
    if (k == "--out") o.out = v;
    else if (k == "--label-font") o.label_font = v;
    else if (k == "--game-font") o.game_font = v;
    else if (k == "--lame") o.sound.lame = v;
    else if (k == "--espeak") o.sound.espeak = v;
    else if (k == "--jobs") o.jobs = unsigned(std::max(1, std::atoi(v.c_str())));
    else return false;
  }
  // Only --out is required: main carries on without a label font, and a game font that cannot be
  // copied counts as a failed file.
  return !o.out.empty();
}

// Lists the kinds that are not pictures, so a new kind counts as an image until it is added here;
// a new sound kind must go into is_sound too.
bool is_image(Kind k) {
  switch (k) {
    case Kind::Music: case Kind::Tone: case Kind::Voice: case Kind::Loop: case Kind::Shutter:
    case Kind::Particle: case Kind::Font: case Kind::None:
      return false;
    default:
      return true;
  }
}

bool is_sound(Kind k) {
  return k == Kind::Music || k == Kind::Tone || k == Kind::Voice || k == Kind::Loop || k == Kind::Shutter;
}

// Writes one file; returns an error text, empty on success. Notes are non-fatal remarks.
std::string make_file(const PackFile& f, const Options& o, std::string& note) {
  std::string path = (fs::path(o.out) / f.name).string();
  Kind k = f.row->kind;
  if (is_image(k)) {
    Canvas c = draw_image(f);
    return c.save_png(path) ? "" : std::string("cannot write PNG: ") + IMG_GetError();
  }
  if (is_sound(k)) return make_sound(f, path, o.sound, note) ? "" : "cannot write sound";
  if (k == Kind::Particle) return make_particle(f, path) ? "" : "cannot write particle file";
  if (k == Kind::Font) {
    // The error_code overloads report instead of throwing, since an exception leaving a worker
    // thread would end the process. The copy resets ec, so a directory that could not be made
    // shows up as a failed copy.
    std::error_code ec;
    fs::create_directories(fs::path(path).parent_path(), ec);
    fs::copy_file(o.game_font, path, fs::copy_options::overwrite_existing, ec);
    return ec ? "cannot copy font " + o.game_font + ": " + ec.message() : "";
  }
  // Only Kind::None gets here.
  return "no maker for this kind";
}

}  // namespace

int main(int argc, char** argv) {
  Options o;
  if (!parse(argc, argv, o)) {
    std::fprintf(stderr, "usage: asset_generator --out DIR --label-font TTF --game-font TTF [--lame PATH] "
                         "[--espeak PATH] [--jobs N]\n");
    return 2;
  }
  auto start = std::chrono::steady_clock::now();
  // No SDL subsystem is requested, so no display is needed. IMG_Init returns a bit mask, hence the
  // test of the PNG bit alone.
  if (SDL_Init(0) != 0 || TTF_Init() != 0 || (IMG_Init(IMG_INIT_PNG) & IMG_INIT_PNG) == 0) {
    std::fprintf(stderr, "asset_generator: SDL set-up failed: %s\n", SDL_GetError());
    return 1;
  }
  if (!set_label_font(o.label_font))
    std::fprintf(stderr, "asset_generator: label font %s not usable, images carry no text\n", o.label_font.c_str());

  std::error_code ec;
  fs::create_directories(o.out, ec);
  o.sound.scratch = (fs::path(o.out) / ".scratch").string();
  fs::create_directories(o.sound.scratch, ec);

  std::vector<PackFile> files = pack_files();
  // Big images first, so the pool ends evenly.
  std::vector<std::size_t> order(files.size());
  for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
  // Sorts indices by area, 768 x 1024 = 786432 ahead of 96 x 96 = 9216, and leaves files itself in
  // table order for the manifest.
  std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
    return files[a].row->w * files[a].row->h > files[b].row->w * files[b].row->h;
  });

  std::atomic<std::size_t> next{0};
  std::atomic<int> failures{0};
  std::mutex log_mutex;
  auto worker = [&] {
    // fetch_add gives each index to exactly one worker; a worker stops at its first index past the
    // end.
    for (std::size_t i; (i = next.fetch_add(1)) < order.size();) {
      const PackFile& f = files[order[i]];
      std::string note;
      std::string error = make_file(f, o, note);
      if (!error.empty() || !note.empty()) {
        // Held for both lines so that one file's error and note stay together.
        std::lock_guard<std::mutex> lock(log_mutex);
        if (!error.empty()) std::fprintf(stderr, "asset_generator: %s: %s\n", f.name.c_str(), error.c_str());
        if (!note.empty()) std::fprintf(stderr, "asset_generator: note: %s: %s\n", f.name.c_str(), note.c_str());
      }
      if (!error.empty()) failures.fetch_add(1);
    }
  };
  // --jobs wins over GLOWUP_JOBS, which wins over the core count. A zero or negative variable
  // falls through, and hardware_concurrency may return 0, so the result is raised to 1.
  unsigned wanted = o.jobs;
  if (const char* env = std::getenv("GLOWUP_JOBS"); wanted == 0 && env) wanted = unsigned(std::max(0, std::atoi(env)));
  if (wanted == 0) wanted = std::thread::hardware_concurrency();
  unsigned jobs = std::max(1u, wanted);
  std::vector<std::thread> pool;
  for (unsigned t = 0; t < jobs; ++t) pool.emplace_back(worker);
  // Workers must finish before their scratch directory is removed and the libraries shut down.
  for (std::thread& t : pool) t.join();
  fs::remove_all(o.sound.scratch, ec);

  std::ofstream manifest(fs::path(o.out) / "manifest.txt");
  manifest << "# name\twidth\theight\tkind (tab-separated; sizes in design units, 0 for non-images)\n";
  // Failed files are listed as well; the exit code tells of them.
  for (const PackFile& f : files) manifest << f.name << '\t' << f.row->w << '\t' << f.row->h << '\t' << kind_name(f.row->kind) << '\n';
  manifest.close();

  close_label_font();
  TTF_Quit();
  IMG_Quit();
  SDL_Quit();
  double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  std::printf("asset_generator: %zu files in %s in %.2f s with %u threads%s\n", files.size(), o.out.c_str(), seconds,
              jobs, failures ? ", with failures" : "");
  return failures ? 1 : 0;
}
