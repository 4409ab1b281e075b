// The pack's sounds: tones, loops and a tune synthesised here, voice lines spoken by espeak-ng, MP3s
// encoded by lame. A missing tool never fails the build: voices fall back to tones, and without lame
// the ".mp3" files hold WAV data, which SDL_mixer still recognises by content.
#pragma once

#include <string>
#include <vector>

#include "asset_table.h"

namespace assetgen {

struct SoundTools {
  std::string lame;    // path of lame, empty when absent
  std::string espeak;  // path of espeak-ng, empty when absent
  std::string scratch; // directory for intermediate files
};

// Writes the sound of one pack file to path; returns false and a reason on failure.
bool make_sound(const PackFile& file, const std::string& path, const SoundTools& tools, std::string& note);

// 16-bit mono PCM WAV.
bool write_wav(const std::string& path, const std::vector<float>& samples, int rate);

// Runs a program with arguments, without a shell; true when it exits with status 0.
bool run_program(const std::vector<std::string>& argv);

}  // namespace assetgen
