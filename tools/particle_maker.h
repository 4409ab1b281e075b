// The pack's particle effects, written as particle-designer property lists (XML plist, one dict).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "asset_table.h"

namespace assetgen {

// Writes the effect of one pack file (its row's label names the look) to path.
bool make_particle(const PackFile& file, const std::string& path);

// gzip container around deflate, as particle files embed their textures.
std::vector<std::uint8_t> gzip_bytes(const std::vector<std::uint8_t>& data);
std::string base64(const std::vector<std::uint8_t>& data);

}  // namespace assetgen
