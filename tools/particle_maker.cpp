/*
 * Writes particle effects as property lists in the particle-designer format. make_particle picks a
 * look by the label of the asset row; the look starts from a full set of neutral values and
 * overrides some of them. Its texture is either the name of a file in the pack or a small white
 * picture drawn here, which is encoded as PNG, gzipped, turned into base64 and embedded. The
 * values and the texture are then written out as key and value pairs.
 */
#include "particle_maker.h"

#include <zlib.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <map>

#include "canvas.h"

namespace assetgen {

namespace {

// File stands for a texture that is referred to by name and not embedded. The others are drawn by
// texture_image.
enum class Texture { Soft, Star, Heart, Square, File };

struct Look {
  // An ordered map, so the keys are written in the same order on each run.
  std::map<std::string, float> values;
  Texture texture = Texture::Soft;
  std::string texture_file;  // for Texture::File: a file of the pack
};

constexpr int kAlphaBlend = 770;  // GL_SRC_ALPHA
constexpr int kOne = 1;            // GL_ONE
// As destination factor this gives ordinary see-through blending, for effects that should keep
// their colour on a bright background. kOne, the default, adds light instead and makes overlapping
// particles glow.
constexpr int kOneMinusSrcAlpha = 771;

// Every key a particle-designer file carries, with neutral values; the looks override some.
std::map<std::string, float> defaults() {
  return {
      {"maxParticles", 100}, {"angle", 90}, {"angleVariance", 0}, {"duration", 0.5f}, {"emitterType", 0},
      {"speed", 100}, {"speedVariance", 0}, {"gravityx", 0}, {"gravityy", 0}, {"radialAcceleration", 0},
      {"radialAccelVariance", 0}, {"tangentialAcceleration", 0}, {"tangentialAccelVariance", 0},
      {"particleLifespan", 1}, {"particleLifespanVariance", 0}, {"startParticleSize", 32},
      {"startParticleSizeVariance", 0}, {"finishParticleSize", 16}, {"finishParticleSizeVariance", 0},
      {"startColorRed", 1}, {"startColorGreen", 1}, {"startColorBlue", 1}, {"startColorAlpha", 1},
      {"startColorVarianceRed", 0}, {"startColorVarianceGreen", 0}, {"startColorVarianceBlue", 0},
      {"startColorVarianceAlpha", 0}, {"finishColorRed", 1}, {"finishColorGreen", 1}, {"finishColorBlue", 1},
      {"finishColorAlpha", 0}, {"finishColorVarianceRed", 0}, {"finishColorVarianceGreen", 0},
      {"finishColorVarianceBlue", 0}, {"finishColorVarianceAlpha", 0}, {"rotationStart", 0},
      {"rotationStartVariance", 0}, {"rotationEnd", 0}, {"rotationEndVariance", 0}, {"sourcePositionx", 0},
      {"sourcePositiony", 0}, {"sourcePositionVariancex", 0}, {"sourcePositionVariancey", 0}, {"maxRadius", 0},
      {"maxRadiusVariance", 0}, {"minRadius", 0}, {"minRadiusVariance", 0}, {"rotatePerSecond", 0},
      {"rotatePerSecondVariance", 0}, {"blendFuncSource", kAlphaBlend}, {"blendFuncDestination", kOne},
      {"emissionRate", 100}, {"rotationIsDir", 0},
  };
}

// Arguments run start colour with alpha, then the variance of red, green and blue, then finish
// colour with alpha. The alpha variance and the finish variances are not touched and keep their
// neutral zero.
void colours(Look& l, float r, float g, float b, float a, float vr, float vg, float vb, float fr, float fg, float fb,
             float fa) {
  l.values["startColorRed"] = r; l.values["startColorGreen"] = g; l.values["startColorBlue"] = b;
  l.values["startColorAlpha"] = a; l.values["startColorVarianceRed"] = vr; l.values["startColorVarianceGreen"] = vg;
  l.values["startColorVarianceBlue"] = vb; l.values["finishColorRed"] = fr; l.values["finishColorGreen"] = fg;
  l.values["finishColorBlue"] = fb; l.values["finishColorAlpha"] = fa;
}

// Bursts have a finite duration; the effects that follow a tool (or stand parked off-screen until it
// is taken) emit forever (-1).
Look look_of(const std::string& name) {
  Look l;
  l.values = defaults();
  // Indexing the map adds a key that is missing, so a misspelt name would be written to the file
  // as an extra entry while the real one keeps its default.
  auto& v = l.values;
  if (name == "ring") {  // an expanding ring of sparks (radius mode: from maxRadius out to minRadius)
    // The particle cap matches the burst: 400 per second for 0.3 seconds is 120. With a lower cap
    // the ring would fill unevenly.
    v["emitterType"] = 1; v["maxParticles"] = 120; v["duration"] = 0.3f; v["emissionRate"] = 400;
    v["particleLifespan"] = 0.6f; v["particleLifespanVariance"] = 0.1f; v["angle"] = 0; v["angleVariance"] = 360;
    v["maxRadius"] = 10; v["minRadius"] = 240; v["minRadiusVariance"] = 20; v["rotatePerSecond"] = 40;
    v["startParticleSize"] = 28; v["finishParticleSize"] = 8;
    colours(l, 1, 0.55f, 0.8f, 1, 0.1f, 0.2f, 0.1f, 1, 0.9f, 0.4f, 0);
    l.texture = Texture::Soft;
  } else if (name == "confetti") {
    v["maxParticles"] = 90; v["duration"] = 0.5f; v["emissionRate"] = 180; v["angle"] = 90; v["angleVariance"] = 60;
    // Pieces are thrown up and pulled back: at 320 against 520 they turn after about 0.6 seconds,
    // well inside their life of 1.3, so they are seen to fall.
    v["speed"] = 320; v["speedVariance"] = 80; v["gravityy"] = -520; v["particleLifespan"] = 1.3f;
    v["particleLifespanVariance"] = 0.3f; v["startParticleSize"] = 18; v["startParticleSizeVariance"] = 6;
    v["finishParticleSize"] = 14; v["rotationStartVariance"] = 180; v["rotationEnd"] = 540; v["rotationEndVariance"] = 180;
    v["sourcePositionVariancex"] = 30; v["blendFuncDestination"] = kOneMinusSrcAlpha;
    // The wide variance makes the colours: red and blue range from 0.2 to 1 and green from 0 to 1,
    // drawn for each piece.
    colours(l, 0.6f, 0.5f, 0.6f, 1, 0.4f, 0.5f, 0.4f, 0.8f, 0.6f, 0.8f, 0.2f);
    l.texture = Texture::Square;
  } else if (name == "blue_stars") {
    v["maxParticles"] = 80; v["duration"] = 0.6f; v["emissionRate"] = 140; v["angleVariance"] = 360; v["speed"] = 190;
    // The negative radial acceleration brakes the stars without turning them: 190 - 120 * 0.9
    // leaves about 82 at the end of an average life.
    v["speedVariance"] = 60; v["radialAcceleration"] = -120; v["particleLifespan"] = 0.9f;
    v["particleLifespanVariance"] = 0.2f; v["startParticleSize"] = 36; v["startParticleSizeVariance"] = 10;
    v["finishParticleSize"] = 10; v["rotationEnd"] = 360;
    colours(l, 0.3f, 0.6f, 1, 1, 0.1f, 0.2f, 0, 0.7f, 0.9f, 1, 0);
    l.texture = Texture::File; l.texture_file = "particle_star.png";
  } else if (name == "hearts") {
    v["maxParticles"] = 40; v["duration"] = 0.6f; v["emissionRate"] = 70; v["angle"] = 90; v["angleVariance"] = 45;
    // Gravity is positive here, so the hearts speed up as they rise, and they grow while they
    // fade.
    v["speed"] = 170; v["speedVariance"] = 50; v["gravityy"] = 120; v["particleLifespan"] = 1.2f;
    v["particleLifespanVariance"] = 0.3f; v["startParticleSize"] = 40; v["startParticleSizeVariance"] = 12;
    v["finishParticleSize"] = 56; v["sourcePositionVariancex"] = 60; v["sourcePositionVariancey"] = 20;
    v["rotationStartVariance"] = 20; v["blendFuncDestination"] = kOneMinusSrcAlpha;
    colours(l, 1, 0.3f, 0.55f, 1, 0, 0.2f, 0.2f, 1, 0.5f, 0.7f, 0);
    l.texture = Texture::Heart;
  } else if (name == "sparkles") {  // a golden swirl closing in (radius mode)
    v["emitterType"] = 1; v["maxParticles"] = 100; v["duration"] = 0.8f; v["emissionRate"] = 160;
    v["particleLifespan"] = 0.8f; v["particleLifespanVariance"] = 0.2f; v["angleVariance"] = 360;
    v["maxRadius"] = 160; v["maxRadiusVariance"] = 20; v["minRadius"] = 0; v["rotatePerSecond"] = 180;
    v["rotatePerSecondVariance"] = 40; v["startParticleSize"] = 30; v["finishParticleSize"] = 6;
    colours(l, 1, 0.85f, 0.3f, 1, 0, 0.1f, 0.2f, 1, 1, 0.8f, 0);
    l.texture = Texture::Star;
  } else if (name == "star_burst") {
    v["maxParticles"] = 90; v["duration"] = 0.4f; v["emissionRate"] = 260; v["angleVariance"] = 360; v["speed"] = 260;
    v["speedVariance"] = 80; v["tangentialAcceleration"] = 120; v["tangentialAccelVariance"] = 40;
    v["particleLifespan"] = 1.0f; v["particleLifespanVariance"] = 0.25f; v["startParticleSize"] = 40;
    v["startParticleSizeVariance"] = 14; v["finishParticleSize"] = 4; v["rotationEnd"] = 270;
    colours(l, 1, 0.9f, 0.4f, 1, 0, 0.1f, 0.4f, 1, 1, 1, 0);
    l.texture = Texture::Star;
  } else if (name == "pluck") {
    v["maxParticles"] = 24; v["duration"] = 0.3f; v["emissionRate"] = 80; v["angle"] = 90; v["angleVariance"] = 70;
    v["speed"] = 90; v["speedVariance"] = 30; v["gravityy"] = -220; v["particleLifespan"] = 0.5f;
    v["particleLifespanVariance"] = 0.1f; v["startParticleSize"] = 14; v["finishParticleSize"] = 4;
    v["blendFuncDestination"] = kOneMinusSrcAlpha;
    colours(l, 1, 1, 1, 0.9f, 0, 0, 0, 1, 0.9f, 0.8f, 0);
    l.texture = Texture::Soft;
  } else if (name == "spray") {  // water falling from the shower head, down and to the left
    // At 260 per second and a life of 0.5 about 130 drops are alive, or 156 at the longest life of
    // 0.6. The cap of 160 stays above that, so the stream does not stutter.
    v["maxParticles"] = 160; v["duration"] = -1; v["emissionRate"] = 260; v["angle"] = 250; v["angleVariance"] = 12;
    v["speed"] = 300; v["speedVariance"] = 40; v["gravityy"] = -420; v["particleLifespan"] = 0.5f;
    v["particleLifespanVariance"] = 0.1f; v["startParticleSize"] = 14; v["startParticleSizeVariance"] = 4;
    v["finishParticleSize"] = 8; v["sourcePositionVariancex"] = 10; v["sourcePositionVariancey"] = 10;
    v["blendFuncDestination"] = kOneMinusSrcAlpha;
    colours(l, 0.6f, 0.85f, 1, 0.9f, 0, 0.1f, 0, 0.8f, 0.95f, 1, 0.2f);
    l.texture = Texture::File; l.texture_file = "particle_soft.png";
  } else if (name == "steam") {
    v["maxParticles"] = 60; v["duration"] = -1; v["emissionRate"] = 32; v["angle"] = 90; v["angleVariance"] = 18;
    v["speed"] = 70; v["speedVariance"] = 20; v["gravityy"] = 20; v["particleLifespan"] = 1.8f;
    v["particleLifespanVariance"] = 0.4f; v["startParticleSize"] = 30; v["startParticleSizeVariance"] = 10;
    // Each puff grows from about 30 to 96 while its alpha goes to zero, so it thins out instead of
    // vanishing at once.
    v["finishParticleSize"] = 96; v["finishParticleSizeVariance"] = 20; v["sourcePositionVariancex"] = 16;
    v["blendFuncDestination"] = kOneMinusSrcAlpha;
    colours(l, 1, 1, 1, 0.55f, 0, 0, 0, 1, 1, 1, 0);
    l.texture = Texture::File; l.texture_file = "particle_soft.png";
  } else {  // shine: coloured stars circling the lotion applier (radius mode)
    v["emitterType"] = 1; v["maxParticles"] = 40; v["duration"] = -1; v["emissionRate"] = 40;
    v["particleLifespan"] = 1.0f; v["particleLifespanVariance"] = 0.3f; v["angleVariance"] = 360;
    v["maxRadius"] = 60; v["maxRadiusVariance"] = 12; v["minRadius"] = 20; v["rotatePerSecond"] = 200;
    v["rotatePerSecondVariance"] = 60; v["startParticleSize"] = 26; v["startParticleSizeVariance"] = 8;
    v["finishParticleSize"] = 6; v["rotationEnd"] = 360;
    colours(l, 0.5f, 0.5f, 0.5f, 1, 0.5f, 0.5f, 0.5f, 1, 1, 1, 0);
    l.texture = Texture::File; l.texture_file = "particle_star.png";
  }
  return l;
}

// The shapes are pure white, so the start and finish colours of a look decide the tint.
// Coordinates are pixels with y down.
Canvas texture_image(Texture t) {
  Canvas c(32, 32);
  switch (t) {
    case Texture::Star:
      // Four faint discs of radius 16 down to 4 build a glow that is brightest in the middle; the
      // solid star goes on top.
      for (int i = 4; i >= 1; --i) c.fill_ellipse(16, 16, 4.f * float(i), 4.f * float(i), Rgba{255, 255, 255, 30});
      c.fill_star(16, 16, 15, 6, 5, 0, Rgba{255, 255, 255, 255});
      break;
    case Texture::Heart:
      // With y down the lobes lie near the top edge and the tip at y 30, the reverse of the signs
      // used when drawing in design space.
      c.fill_ellipse(10, 12, 8, 8, Rgba{255, 255, 255, 255});
      c.fill_ellipse(22, 12, 8, 8, Rgba{255, 255, 255, 255});
      c.fill_polygon({{2, 14}, {30, 14}, {16, 30}}, Rgba{255, 255, 255, 255});
      break;
    case Texture::Square:
      c.fill_round_rect(6, 10, 20, 12, 2, Rgba{255, 255, 255, 255});
      break;
    default:
      // Eight discs from radius 16 to 2 share a centre, so their alpha adds up inward and the dot
      // fades softly to its edge.
      for (int i = 8; i >= 1; --i) c.fill_ellipse(16, 16, 2.f * float(i), 2.f * float(i), Rgba{255, 255, 255, 34});
      break;
  }
  return c;
}

std::string number(float v) {
  char buf[32];
  // %g keeps six significant digits and drops trailing zeros. The float 0.55 is written as 0.55,
  // not with the digits that its conversion to double brings out, and -1 stays -1.
  std::snprintf(buf, sizeof buf, "%g", double(v));
  return buf;
}

// Each character is looked at once, so the ampersand of an inserted entity is not escaped again.
// Quotes are left alone, which suits text between tags but not attribute values.
std::string xml_escape(const std::string& s) {
  std::string out;
  for (char ch : s) {
    if (ch == '&') out += "&amp;";
    else if (ch == '<') out += "&lt;";
    else if (ch == '>') out += "&gt;";
    else out += ch;
  }
  return out;
}

}  // namespace

// Compresses the data in one go. An empty result means failure; empty input still gives a valid
// stream with header and trailer.
std::vector<std::uint8_t> gzip_bytes(const std::vector<std::uint8_t>& data) {
  z_stream zs{};
  // 15 asks for the largest window, and adding 16 makes zlib write a gzip header and trailer in
  // place of its own.
  if (deflateInit2(&zs, 9, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY) != Z_OK) return {};
  // deflateBound gives the worst case for this stream, so a single deflate call has room to finish
  // and no output loop is needed.
  std::vector<std::uint8_t> out(deflateBound(&zs, uLong(data.size())) + 32);
  zs.next_in = const_cast<Bytef*>(data.data());
  zs.avail_in = uInt(data.size());
  zs.next_out = out.data();
  zs.avail_out = uInt(out.size());
  int rc = deflate(&zs, Z_FINISH);
  out.resize(zs.total_out);
  deflateEnd(&zs);
  // With Z_FINISH, only Z_STREAM_END says that all input was consumed and the trailer written.
  return rc == Z_STREAM_END ? out : std::vector<std::uint8_t>{};
}

// Packs three bytes into 24 bits and emits four characters of 6 bits, with no line breaks. Missing
// bytes at the end count as zero and their characters become padding: the single byte 0x4D gives
// TQ==.
std::string base64(const std::vector<std::uint8_t>& d) {
  static const char* kAlphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  for (std::size_t i = 0; i < d.size(); i += 3) {
    std::uint32_t v = std::uint32_t(d[i]) << 16;
    if (i + 1 < d.size()) v |= std::uint32_t(d[i + 1]) << 8;
    if (i + 2 < d.size()) v |= d[i + 2];
    out += kAlphabet[(v >> 18) & 63];
    out += kAlphabet[(v >> 12) & 63];
    out += i + 1 < d.size() ? kAlphabet[(v >> 6) & 63] : '=';
    out += i + 2 < d.size() ? kAlphabet[v & 63] : '=';
  }
  return out;
}

// Returns false if the texture cannot be compressed, the file cannot be opened or the stream
// reports a failed write. The texture is made before the file is opened, so a failure there leaves
// an existing file untouched. f.row must not be null.
bool make_particle(const PackFile& f, const std::string& path) {
  Look l = look_of(f.row->label);
  // For a name without a dot, rfind returns npos and substr keeps the whole name.
  std::string stem = f.name.substr(0, f.name.rfind('.'));
  std::string texture_name = l.texture == Texture::File ? l.texture_file : stem + "_texture.png";
  std::string embedded;
  if (l.texture != Texture::File) embedded = base64(gzip_bytes(encode_png(texture_image(l.texture))));
  if (l.texture != Texture::File && embedded.empty()) return false;

  std::ofstream out(path, std::ios::binary);
  if (!out) return false;
  out << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">\n<dict>\n";
  out << "\t<key>configName</key>\n\t<string>" << xml_escape(stem) << "</string>\n";
  for (const auto& [key, value] : l.values) {
    // The blend factors are GL constants and are written as integers; all other values go out as
    // reals.
    bool whole = key == "blendFuncSource" || key == "blendFuncDestination";
    out << "\t<key>" << key << "</key>\n\t<" << (whole ? "integer" : "real") << ">" << number(value) << "</"
        << (whole ? "integer" : "real") << ">\n";
  }
  // Spelled out as well, for readers that expect the long form of the variance keys.
  out << "\t<key>radialAccelerationVariance</key>\n\t<real>" << number(l.values["radialAccelVariance"]) << "</real>\n";
  out << "\t<key>tangentialAccelerationVariance</key>\n\t<real>" << number(l.values["tangentialAccelVariance"])
      << "</real>\n";
  // Written in both cases. For an embedded texture it is a name made from the stem, so effects do
  // not share one.
  out << "\t<key>textureFileName</key>\n\t<string>" << xml_escape(texture_name) << "</string>\n";
  if (!embedded.empty()) out << "\t<key>textureImageData</key>\n\t<string>" << embedded << "</string>\n";
  out << "</dict>\n</plist>\n";
  return bool(out);
}

}  // namespace assetgen
