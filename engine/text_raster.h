#pragma once
// TrueType text turned into textures, for the engine's text labels.
// Font files are looked up by file name in the texture cache's asset folder (or taken as they are
// when the path is absolute). A font file that cannot be opened is logged once and replaced by a
// font of the machine; if there is none, the text becomes a placeholder picture.
#include <string>
#include <vector>

#include "engine/geometry.h"
#include "engine/texture.h"

namespace engine {

// One line (or several, split at '\n' and centred) of UTF-8 text in `color`, the glyphs' coverage in
// the alpha channel. Never null. An empty text gives a texture of width 0 and the font's line height.
TexturePtr render_text(const std::string& utf8, const std::string& font_file, float size, Color4B color);

// The machine fonts tried, in order, when a font file is missing.
const std::vector<std::string>& fallback_font_paths();

// Closes every open font (tests, shutdown).
void close_fonts();

}  // namespace engine
