#pragma once
// A particle effect as designed: the emitter settings read from a `.plist` property list in the
// particle-designer layout (one <dict> of <key>/<value> pairs). Loaded once per file and shared by
// every emitter that shows the effect.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/canvas.h"
#include "engine/geometry.h"

namespace engine {

enum class EmitterMode { Gravity = 0, Radius = 1 };

// A value and its variance: each particle draws base + variance * r with r uniform in [-1, 1).
struct Ranged {
    float base = 0, variance = 0;
};

struct ColorF {
    float r = 0, g = 0, b = 0, a = 0;
};

// Numbers a file leaves out read 0, except the duration (for ever), the blend (alpha) and the
// emission rate (maxParticles / particleLifespan).
struct ParticleConfig {
    // Limits that keep a broken or hostile file from costing the game memory or time. A value
    // beyond them is capped (one log line); a file beyond the byte limits is refused.
    static constexpr int kMaxParticles = 2000;
    static constexpr float kMaxMagnitude = 1.0e6f;      // any number, in its own unit
    static constexpr size_t kMaxFileBytes = 8u << 20;   // the .plist itself
    static constexpr size_t kMaxImageBytes = 4u << 20;  // embedded image after inflating
    static constexpr int kMaxImageSide = 1024;          // embedded image, pixels per side

    std::string name;  // the file it came from, for log lines
    EmitterMode mode = EmitterMode::Gravity;
    int max_particles = 0;
    float emission_rate = 0;  // particles per second
    float duration = -1;      // seconds; negative: emits for ever

    Ranged life;   // seconds
    Ranged angle;  // degrees, counter-clockwise from +x
    Ranged start_size, finish_size;  // design units; finish base -1 keeps the start size
    ColorF start_color, start_color_variance;
    ColorF finish_color, finish_color_variance;
    Ranged start_spin, finish_spin;  // degrees, clockwise
    Vec2 source_position_variance;

    // Gravity mode.
    Vec2 gravity;
    Ranged speed;
    Ranged radial_accel;
    Ranged tangential_accel;

    // Radius mode: a particle circles its spawn point, its radius going from max to min over its life.
    Ranged max_radius;
    Ranged min_radius;
    Ranged rotate_per_second;  // degrees per second, counter-clockwise

    Blend blend = Blend::Alpha;

    // The particle image: a file name in the asset folder, and/or an image embedded in the file,
    // decoded here to RGBA pixels (rows from the top).
    std::string texture_file;
    int image_width = 0, image_height = 0;
    std::vector<uint8_t> image_rgba;
    bool has_embedded_image() const { return image_width > 0 && image_height > 0; }
};

using ParticleConfigPtr = std::shared_ptr<const ParticleConfig>;

// Reads a property list from memory. Null (and exactly one log line naming `name`) when the text is
// not a usable particle effect; a usable one with capped values also costs one log line.
ParticleConfigPtr parse_particle_config(const uint8_t* data, size_t size, const std::string& name);
// Reads the file at `path`; a missing or oversized file is one log line and null.
ParticleConfigPtr load_particle_config(const std::string& path);

// The blend a pair of GL blend factors (as stored in the file) stands for.
Blend blend_from_gl(int source, int destination);

// One parse per path; failures are remembered too, so a bad file is logged once, not per use.
class ParticleConfigCache {
public:
    static ParticleConfigCache& get();
    ParticleConfigPtr load(const std::string& path);
    void clear() { configs_.clear(); }
    size_t size() const { return configs_.size(); }

private:
    std::unordered_map<std::string, ParticleConfigPtr> configs_;
};

}  // namespace engine
