#pragma once
// Reading a picture: the file's bytes from disk, and a PNG decoded from memory into RGBA pixels.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/texture.h"

namespace engine {

enum class ReadResult { Ok, Missing, Empty, TooLarge, NotAFile, Unreadable };

// Reads a whole image file into `out`, refusing files far larger than any art of the game. A pipe,
// a device, a socket or a directory in its place is NotAFile, found out without waiting on it.
ReadResult read_whole_file(const std::string& path, std::vector<uint8_t>& out);

// Decodes a PNG from memory; empty on failure and for any other format.
TexturePtr decode_image(const uint8_t* data, size_t size, const std::string& name);

}  // namespace engine
