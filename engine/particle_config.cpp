/*
 * Loads particle effect settings from XML property lists into ParticleConfig objects. A file
 * passes through size checks, XML parsing and Reader, which pairs keys with values, converts the
 * numbers, caps those that are too large and decodes an embedded picture. For the picture, base64
 * text becomes bytes, the bytes are inflated if compressed, and the PNG is decoded to pixels. A
 * refusal inside Reader travels back as a false return with its reason in Problem, and
 * parse_particle_config logs it and returns null. ParticleConfigCache keeps the outcome for each
 * path.
 */
#include "engine/particle_config.h"

#include "engine/file_reading.h"
#include "engine/image_file.h"
#include "engine/texture.h"

#include <SDL.h>
#include <zlib.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <pugixml.hpp>
#include <string_view>

#include "engine/log.h"

namespace engine {

namespace {

// The reason a file is refused; the first one wins and becomes the file's one log line.
struct Problem {
    std::string text;
};

std::string num(double v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%g", v);
    return buf;
}

std::string_view trim(std::string_view s) {
    const char* ws = " \t\r\n";
    size_t b = s.find_first_not_of(ws);
    if (b == std::string_view::npos) return {};
    size_t e = s.find_last_not_of(ws);
    return s.substr(b, e - b + 1);
}

// --- numbers ---------------------------------------------------------------------------------

// A number as the file writes it: <real>, <integer>, a numeric <string>, <true/> or <false/>.
// Empty when the element holds something else or the text is not one finite number.
std::optional<double> number_of(const pugi::xml_node& value) {
    std::string_view tag = value.name();
    if (tag == "true") return 1.0;
    if (tag == "false") return 0.0;
    if (tag != "real" && tag != "integer" && tag != "string") return std::nullopt;
    std::string_view text = trim(value.child_value());
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    if (text.empty()) return std::nullopt;
    // Plain decimal only (strtod would also take hexadecimal and leading blanks); the C locale's
    // strtod, since not every standard library has from_chars for doubles.
    if (text.size() > 64 || text.find_first_of("xXpP \t\r\n\v\f") != std::string_view::npos) return std::nullopt;
    // strtod needs a terminated string, and a trimmed view need not have a terminator at its end.
    const std::string copy(text);
    char* end = nullptr;
    errno = 0;
    const double v = std::strtod(copy.c_str(), &end);
    // The whole text has to be used: "1.5abc" stops after 1.5 and is refused. 1e999 sets ERANGE,
    // and isfinite rejects the words inf and nan, which strtod accepts.
    if (errno == ERANGE || end != copy.c_str() + copy.size() || !std::isfinite(v)) return std::nullopt;
    return v;
}

// --- the keys --------------------------------------------------------------------------------

using FloatField = float* (*)(ParticleConfig&);

struct NumberKey {
    const char* key;
    FloatField field;
};

// A lambda without captures converts to a plain function pointer, and its expression can reach
// into nested members such as life.base, which a single member pointer cannot.
#define FIELD(expr) [](ParticleConfig& c) -> float* { return &c.expr; }

// Every number the effect reads. Where files spell a key two ways, both rows are here.
const NumberKey kNumberKeys[] = {
    {"duration", FIELD(duration)},
    {"emissionRate", FIELD(emission_rate)},
    {"particleLifespan", FIELD(life.base)},
    {"particleLifespanVariance", FIELD(life.variance)},
    {"angle", FIELD(angle.base)},
    {"angleVariance", FIELD(angle.variance)},
    {"speed", FIELD(speed.base)},
    {"speedVariance", FIELD(speed.variance)},
    {"gravityx", FIELD(gravity.x)},
    {"gravityy", FIELD(gravity.y)},
    {"radialAcceleration", FIELD(radial_accel.base)},
    {"radialAccelVariance", FIELD(radial_accel.variance)},
    {"radialAccelerationVariance", FIELD(radial_accel.variance)},
    {"tangentialAcceleration", FIELD(tangential_accel.base)},
    {"tangentialAccelVariance", FIELD(tangential_accel.variance)},
    {"tangentialAccelerationVariance", FIELD(tangential_accel.variance)},
    {"startParticleSize", FIELD(start_size.base)},
    {"startParticleSizeVariance", FIELD(start_size.variance)},
    {"finishParticleSize", FIELD(finish_size.base)},
    {"finishParticleSizeVariance", FIELD(finish_size.variance)},
    {"startColorRed", FIELD(start_color.r)},
    {"startColorGreen", FIELD(start_color.g)},
    {"startColorBlue", FIELD(start_color.b)},
    {"startColorAlpha", FIELD(start_color.a)},
    {"startColorVarianceRed", FIELD(start_color_variance.r)},
    {"startColorVarianceGreen", FIELD(start_color_variance.g)},
    {"startColorVarianceBlue", FIELD(start_color_variance.b)},
    {"startColorVarianceAlpha", FIELD(start_color_variance.a)},
    {"finishColorRed", FIELD(finish_color.r)},
    {"finishColorGreen", FIELD(finish_color.g)},
    {"finishColorBlue", FIELD(finish_color.b)},
    {"finishColorAlpha", FIELD(finish_color.a)},
    {"finishColorVarianceRed", FIELD(finish_color_variance.r)},
    {"finishColorVarianceGreen", FIELD(finish_color_variance.g)},
    {"finishColorVarianceBlue", FIELD(finish_color_variance.b)},
    {"finishColorVarianceAlpha", FIELD(finish_color_variance.a)},
    {"rotationStart", FIELD(start_spin.base)},
    {"rotationStartVariance", FIELD(start_spin.variance)},
    {"rotationEnd", FIELD(finish_spin.base)},
    {"rotationEndVariance", FIELD(finish_spin.variance)},
    {"sourcePositionVariancex", FIELD(source_position_variance.x)},
    {"sourcePositionVariancey", FIELD(source_position_variance.y)},
    {"maxRadius", FIELD(max_radius.base)},
    {"maxRadiusVariance", FIELD(max_radius.variance)},
    {"minRadius", FIELD(min_radius.base)},
    {"minRadiusVariance", FIELD(min_radius.variance)},
    {"rotatePerSecond", FIELD(rotate_per_second.base)},
    {"rotatePerSecondVariance", FIELD(rotate_per_second.variance)},
};

#undef FIELD

// Whole numbers that are not plain fields.
constexpr const char* kMaxParticlesKey = "maxParticles";
constexpr const char* kEmitterTypeKey = "emitterType";
constexpr const char* kBlendSourceKey = "blendFuncSource";
constexpr const char* kBlendDestinationKey = "blendFuncDestination";
constexpr const char* kTextureFileKey = "textureFileName";
constexpr const char* kTextureDataKey = "textureImageData";

// --- embedded image --------------------------------------------------------------------------

int base64_value(unsigned char c) {
    // Maps the alphabet to 0..63 in the order A-Z, a-z, 0-9, + and /; -1 marks anything else. For
    // example 'b' is 1 + 26 = 27.
    if (c >= 'A' && c <= 'Z') return c - 'A';
    if (c >= 'a' && c <= 'z') return c - 'a' + 26;
    if (c >= '0' && c <= '9') return c - '0' + 52;
    if (c == '+') return 62;
    if (c == '/') return 63;
    return -1;
}

// Standard base64; line breaks and spaces between the characters are allowed, '=' only at the end.
bool decode_base64(std::string_view text, std::vector<uint8_t>& out) {
    out.clear();
    out.reserve(text.size() / 4 * 3 + 3);
    uint32_t acc = 0;
    int bits = 0;
    int padding = 0;
    for (unsigned char c : text) {
        if (c == ' ' || c == '\t' || c == '\r' || c == '\n') continue;
        if (c == '=') {
            if (++padding > 2) return false;
            continue;
        }
        int v = base64_value(c);
        if (v < 0 || padding > 0) return false;
        // acc holds the bits not yet written and bits counts them. For "TWFu", T gives 19 and 6
        // bits; W gives 19 * 64 + 22 = 1238 and 12 bits, so the byte 1238 >> 4 = 77 ('M') goes out
        // and the low 4 bits, 6, stay for the next character.
        acc = (acc << 6) | static_cast<uint32_t>(v);
        bits += 6;
        if (bits >= 8) {
            bits -= 8;
            out.push_back(static_cast<uint8_t>(acc >> bits));
            acc &= (1u << bits) - 1;
        }
    }
    // Six leftover bits cannot end a valid text; fewer are the padding's zero bits.
    return bits < 6 && !out.empty();
}

constexpr uint8_t kPngSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};

bool is_png(const std::vector<uint8_t>& bytes) {
    return bytes.size() >= sizeof kPngSignature && std::memcmp(bytes.data(), kPngSignature, sizeof kPngSignature) == 0;
}

bool looks_compressed(const std::vector<uint8_t>& bytes) {
    if (bytes.size() < 2) return false;
    if (bytes[0] == 0x1f && bytes[1] == 0x8b) return true;  // gzip
    // The low four bits name the deflate method, and the first two bytes read as one big-endian
    // number must divide by 31: 0x78 0x9c is 30876 = 31 * 996.
    return (bytes[0] & 0x0f) == 8 && ((bytes[0] << 8) | bytes[1]) % 31 == 0;  // zlib
}

// gzip or zlib stream, inflated to at most `cap` bytes.
bool inflate_capped(const std::vector<uint8_t>& in, size_t cap, std::vector<uint8_t>& out, Problem& problem) {
    z_stream zs{};
    // 15 allows the largest window; adding 32 makes zlib detect a gzip or zlib header by itself.
    if (inflateInit2(&zs, 15 + 32) != Z_OK) {
        problem.text = "textureImageData cannot be inflated";
        return false;
    }
    // First guess at the size: four times the input, at least 4096 bytes, but no more than cap.
    // The loop doubles it when full, so 1000 bytes of input start with 4096 and may grow to 8192,
    // 16384 and on up to cap.
    out.assign(std::min<size_t>(cap, std::max<size_t>(in.size() * 4, 4096)), 0);
    zs.next_in = const_cast<Bytef*>(in.data());
    zs.avail_in = static_cast<uInt>(in.size());
    size_t produced = 0;
    bool ok = false;
    for (;;) {
        if (produced == out.size()) {
            if (out.size() >= cap) {
                // Full to the cap: the stream may still end exactly here.
                uint8_t probe = 0;
                zs.next_out = &probe;
                zs.avail_out = 1;
                int rc = inflate(&zs, Z_NO_FLUSH);
                // One spare byte tells the cases apart. If it stays unused and the stream ends,
                // the output is exactly cap bytes and is accepted; a byte written there means the
                // data is too long.
                if (rc == Z_STREAM_END && zs.avail_out == 1) {
                    ok = true;
                } else {
                    problem.text = "textureImageData inflates beyond " + std::to_string(cap) + " bytes";
                }
                break;
            }
            out.resize(std::min(cap, out.size() * 2));
        }
        zs.next_out = out.data() + produced;
        zs.avail_out = static_cast<uInt>(out.size() - produced);
        int rc = inflate(&zs, Z_NO_FLUSH);
        produced = out.size() - zs.avail_out;
        if (rc == Z_STREAM_END) {
            ok = true;
            break;
        }
        // When the input runs out early, inflate can first return Z_OK and then, on the next
        // round, Z_BUF_ERROR because it makes no progress, so a cut stream ends the loop here.
        if (rc != Z_OK) {  // corrupt data, or the input ended before the stream did
            problem.text = "textureImageData is not a valid compressed image";
            break;
        }
    }
    inflateEnd(&zs);
    out.resize(produced);
    return ok;
}

uint32_t read_be32(const uint8_t* p) {
    // Each byte is widened before the shift, since a byte of 0x80 or more moved up 24 places does
    // not fit in a signed int. Bytes 00 00 01 00 give 256.
    return (uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | uint32_t{p[3]};
}

bool decode_png(const std::vector<uint8_t>& png, ParticleConfig& c, Problem& problem) {
    // Size from the header before anything is allocated for the pixels.
    if (png.size() < 33 || std::memcmp(png.data() + 12, "IHDR", 4) != 0) {
        problem.text = "embedded image has no PNG header";
        return false;
    }
    uint32_t w = read_be32(png.data() + 16), h = read_be32(png.data() + 20);
    if (w == 0 || h == 0 || w > ParticleConfig::kMaxImageSide || h > ParticleConfig::kMaxImageSide) {
        problem.text = "embedded image of " + std::to_string(w) + "x" + std::to_string(h) + " pixels is refused";
        return false;
    }
    // The engine's own PNG reader: it stops at a cut file's last whole chunk instead of reading on.
    TexturePtr img = decode_image(png.data(), png.size(), c.name);
    // The decoded size has to match the header that was checked above, so the side limit holds for
    // the pixels too.
    if (!img || img->width() != static_cast<int>(w) || img->height() != static_cast<int>(h)) {
        problem.text = "embedded image cannot be decoded";
        return false;
    }
    c.image_width = img->width();
    c.image_height = img->height();
    c.image_rgba = img->pixels();
    return true;
}

bool read_embedded_image(std::string_view text, ParticleConfig& c, Problem& problem) {
    std::vector<uint8_t> bytes;
    if (!decode_base64(text, bytes)) {
        problem.text = "textureImageData is not base64";
        return false;
    }
    if (!is_png(bytes)) {
        if (!looks_compressed(bytes)) {
            problem.text = "textureImageData is neither PNG nor compressed PNG";
            return false;
        }
        std::vector<uint8_t> inflated;
        if (!inflate_capped(bytes, ParticleConfig::kMaxImageBytes, inflated, problem)) return false;
        bytes.swap(inflated);
        if (!is_png(bytes)) {
            problem.text = "textureImageData holds no PNG";
            return false;
        }
    }
    // An inflated image already obeys this limit through inflate_capped; the check matters for a
    // PNG that was embedded uncompressed.
    if (bytes.size() > ParticleConfig::kMaxImageBytes) {
        problem.text = "textureImageData is larger than " + std::to_string(ParticleConfig::kMaxImageBytes) + " bytes";
        return false;
    }
    return decode_png(bytes, c, problem);
}

// --- the dictionary --------------------------------------------------------------------------

struct Reader {
    // Written key by key as values are read, so after read() returns false it may be partly filled
    // and the caller has to drop it.
    ParticleConfig& c;
    Problem problem;
    std::string capped;  // first value that had to be capped
    int capped_count = 0;

    void note_cap(const std::string& what) {
        if (capped_count++ == 0) capped = what;
    }

    bool number(const char* key, const pugi::xml_node& value, double& out) {
        auto v = number_of(value);
        if (!v) {
            problem.text = std::string(key) + " is not a finite number";
            return false;
        }
        out = *v;
        return true;
    }

    float capped_float(const char* key, double v) {
        double m = ParticleConfig::kMaxMagnitude;
        // Clamped while still a double, so what is narrowed to float lies within the limit. The
        // value is noted before the clamp, as the file had it.
        if (v > m || v < -m) {
            note_cap(std::string(key) + " " + num(v));
            v = std::clamp(v, -m, m);
        }
        return static_cast<float>(v);
    }

    bool read(const pugi::xml_node& dict) {
        std::unordered_map<std::string_view, pugi::xml_node> values;
        pugi::xml_node pending_key;
        for (pugi::xml_node n = dict.first_child(); n; n = n.next_sibling()) {
            if (n.type() != pugi::node_element) continue;
            // Elements alternate between key and value. With no key pending, the next element must
            // be a <key>; with one pending, it is taken as the value whatever its name, and its
            // type is checked by the code that uses it.
            if (!pending_key) {
                if (std::string_view(n.name()) != "key") {
                    problem.text = std::string("<") + n.name() + "> where a <key> belongs";
                    return false;
                }
                pending_key = n;
                continue;
            }
            values[pending_key.child_value()] = n;  // a repeated key: the last one counts
            pending_key = pugi::xml_node();
        }
        if (pending_key) {
            problem.text = std::string("key ") + pending_key.child_value() + " has no value";
            return false;
        }
        auto find = [&](const char* key) -> pugi::xml_node {
            auto it = values.find(key);
            return it == values.end() ? pugi::xml_node() : it->second;
        };

        for (const char* required : {kMaxParticlesKey, "particleLifespan"}) {
            if (!find(required)) {
                problem.text = std::string("key ") + required + " is missing";
                return false;
            }
        }

        double v = 0;
        if (!number(kMaxParticlesKey, find(kMaxParticlesKey), v)) return false;
        // Runs before the cast to int: 0.5 is refused, while 1.5 passes and is cut to 1. The upper
        // cap likewise comes before the cast.
        if (v < 1) {
            problem.text = "maxParticles " + num(v) + " leaves nothing to show";
            return false;
        }
        if (v > ParticleConfig::kMaxParticles) {
            note_cap("maxParticles " + num(v));
            v = ParticleConfig::kMaxParticles;
        }
        c.max_particles = static_cast<int>(v);

        if (pugi::xml_node n = find(kEmitterTypeKey)) {
            if (!number(kEmitterTypeKey, n, v)) return false;
            // Compared as exact numbers, so 0.5 is unknown and not rounded. Without the key, mode
            // keeps its default.
            if (v != 0 && v != 1) {
                problem.text = "emitterType " + num(v) + " is unknown";
                return false;
            }
            c.mode = v == 1 ? EmitterMode::Radius : EmitterMode::Gravity;
        }

        for (const NumberKey& k : kNumberKeys) {
            // An absent key leaves the field at its default. Rows run in table order, so when a
            // file has both radialAccelVariance and radialAccelerationVariance, the later row, the
            // longer name, wins.
            pugi::xml_node n = find(k.key);
            if (!n) continue;
            if (!number(k.key, n, v)) return false;
            *k.field(c) = capped_float(k.key, v);
        }
        // Without a rate, emit just enough to replace particles as they die: 200 particles living
        // 2 seconds give 100 a second. This comes after the loop because it needs life.base, and a
        // life of zero or less gives 0 instead of a division by it.
        if (!find("emissionRate")) {
            c.emission_rate = c.life.base > 0 ? std::min(c.max_particles / c.life.base, ParticleConfig::kMaxMagnitude) : 0.0f;
        }
        c.emission_rate = std::max(c.emission_rate, 0.0f);

        int blend[2] = {770, 771};  // what a file without blend keys looks like on screen
        const char* blend_keys[2] = {kBlendSourceKey, kBlendDestinationKey};
        for (int i = 0; i < 2; ++i) {
            pugi::xml_node n = find(blend_keys[i]);
            if (!n) continue;
            if (!number(blend_keys[i], n, v)) return false;
            // -1 equals none of the factors blend_from_gl compares with, so an out-of-range source
            // or destination matches no special case by itself. The range check also keeps the
            // cast to int valid.
            blend[i] = v >= 0 && v <= 0xffff ? static_cast<int>(v) : -1;
        }
        c.blend = blend_from_gl(blend[0], blend[1]);

        if (pugi::xml_node n = find(kTextureFileKey)) {
            if (std::string_view(n.name()) != "string") {
                problem.text = "textureFileName is not a string";
                return false;
            }
            c.texture_file = std::string(trim(n.child_value()));
        }
        if (pugi::xml_node n = find(kTextureDataKey)) {
            std::string_view tag = n.name();
            if (tag != "string" && tag != "data") {
                problem.text = "textureImageData is not a string";
                return false;
            }
            std::string_view text = trim(n.child_value());
            // An empty value counts as no embedded image, not as an error.
            if (!text.empty() && !read_embedded_image(text, c, problem)) return false;
        }
        return true;
    }
};

}  // namespace

Blend blend_from_gl(int source, int destination) {
    constexpr int kZero = 0, kOne = 1, kOneMinusSrcAlpha = 771;
    // Tested first, so a destination of one means additive whatever the source: 770/1 and 1/1 both
    // do. Then 1/771 is premultiplied, 1/0 is no blending, and 770/771 falls through to alpha.
    if (destination == kOne) return Blend::Additive;
    if (source == kOne && destination == kOneMinusSrcAlpha) return Blend::Premultiplied;
    if (source == kOne && destination == kZero) return Blend::None;
    return Blend::Alpha;  // SRC_ALPHA / ONE_MINUS_SRC_ALPHA and every pair we do not draw differently
}

// Returns null after logging one reason, or a filled config. Capped values do not refuse the file;
// they share a single log line of their own.
ParticleConfigPtr parse_particle_config(const uint8_t* data, size_t size, const std::string& name) {
    auto refuse = [&](const std::string& why) -> ParticleConfigPtr {
        log("particle file %s: %s", name.c_str(), why.c_str());
        return nullptr;
    };
    if (!data || size == 0) return refuse("empty");
    if (size > ParticleConfig::kMaxFileBytes) {
        return refuse("larger than " + std::to_string(ParticleConfig::kMaxFileBytes) + " bytes");
    }
    pugi::xml_document doc;
    pugi::xml_parse_result parsed = doc.load_buffer(data, size, pugi::parse_default, pugi::encoding_auto);
    if (!parsed) return refuse(std::string("not XML (") + parsed.description() + ")");
    pugi::xml_node plist = doc.child("plist");
    // Null pugixml nodes can be queried freely, so a missing plist gives a null dict and is
    // refused below. The loop passes over anything that is not an element, such as a comment.
    pugi::xml_node dict = plist.first_child();
    while (dict && dict.type() != pugi::node_element) dict = dict.next_sibling();
    if (!plist || !dict || std::string_view(dict.name()) != "dict") return refuse("no <plist><dict>");

    auto config = std::make_shared<ParticleConfig>();
    config->name = name;
    Reader reader{*config, {}, {}, 0};
    if (!reader.read(dict)) return refuse(reader.problem.text);
    if (reader.capped_count > 0) {
        std::string more = reader.capped_count > 1 ? " and " + std::to_string(reader.capped_count - 1) + " more" : "";
        log("particle file %s: capped %s%s", name.c_str(), reader.capped.c_str(), more.c_str());
    }
    return config;
}

ParticleConfigPtr load_particle_config(const std::string& path) {
    std::vector<uint8_t> bytes;
    const FileCheck check = read_regular_file(path, ParticleConfig::kMaxFileBytes, bytes);
    if (!check.ok()) {
        log("particle file %s: %s", path.c_str(), check.status == FileStatus::Missing ? "cannot be opened" : check.why.c_str());
        return nullptr;
    }
    return parse_particle_config(bytes.data(), bytes.size(), path);
}

ParticleConfigCache& ParticleConfigCache::get() {
    static ParticleConfigCache cache;
    return cache;
}

ParticleConfigPtr ParticleConfigCache::load(const std::string& path) {
    auto it = configs_.find(path);
    if (it != configs_.end()) return it->second;
    ParticleConfigPtr config = load_particle_config(path);
    // A null result is stored too, so while the entry stays, a file that failed is neither read
    // nor logged again. The path is the key as written, so two spellings of one path are loaded
    // apart.
    configs_.emplace(path, config);
    return config;
}

}  // namespace engine
