#pragma once
// The moving part of a particle effect: a fixed pool of particles that an emitter fills at the
// effect's rate and that each frame moves, fades, resizes and turns. It knows nothing of nodes:
// the caller passes the emitter position in whatever space the particles should live in, and an
// affine that takes that space to the canvas when it asks for vertices.
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "engine/canvas.h"
#include "engine/geometry.h"
#include "engine/particle_config.h"

namespace engine {

struct Particle {
    // What is drawn.
    Vec2 pos;
    float size = 0;      // side of the quad, design units
    ColorF color;        // 0..1 per channel
    float rotation = 0;  // degrees, clockwise

    float life = 0;  // seconds left
    Vec2 origin;     // where the emitter was at the particle's birth

    // Gravity mode.
    Vec2 velocity;
    float radial_accel = 0, tangential_accel = 0;
    // Radius mode.
    float orbit_angle = 0;  // radians
    float orbit_speed = 0;  // radians per second
    float radius = 0, radius_delta = 0;

    float size_delta = 0;
    ColorF color_delta;
    float rotation_delta = 0;
};

// What drawing an effect may cost: the area its particles cover on the view (each particle's box,
// clipped to the view), at most `max_cover` area units. Past it, an even share of the particles is
// drawn; with `at_least_one`, the first particle that shows is drawn even when it alone covers
// more. Particles wholly outside the view are left out.
struct CoverBudget {
    Rect view;
    float max_cover = 0;
    bool at_least_one = false;
};

class ParticleSystem {
public:
    // At most this many particles are born in one update, whatever the rate owes: a lifespan of
    // next to nothing with a huge rate would otherwise refill the whole pool every frame.
    static constexpr int kMaxEmissionsPerUpdate = 250;

    // The pool is allocated here, once, for the effect's maxParticles. A null config makes an
    // emitter that is finished from the start.
    explicit ParticleSystem(ParticleConfigPtr config);

    // Advances by dt seconds: emits at the effect's rate while its duration lasts (from `emitter`),
    // then moves every live particle and retires the dead. Free once the emitter is finished.
    void update(float dt, Vec2 emitter);

    // Stops emitting; the live particles run out their lives.
    void stop();
    // Starts over: no particles, elapsed time 0, emitting again.
    void reset();
    // Emits again for the whole duration from now; the live particles fly on.
    void restart();
    // Gives the particles' memory back once the emitter is finished (a screen may keep hundreds of
    // spent effects); reset() takes it again.
    void release_pool();
    // Bytes the system holds for its particles.
    size_t held_bytes() const { return pool_.capacity() * sizeof(Particle) + cover_.capacity() * sizeof(float); }

    // Still inside the effect's duration and not stopped.
    bool emitting() const { return emitting_; }
    // Nothing left to do: not emitting and no particle alive.
    bool finished() const { return !emitting_ && count_ == 0; }
    // Seconds the emitter has run since creation or reset.
    float elapsed() const { return static_cast<float>(elapsed_); }

    std::span<const Particle> particles() const { return {pool_.data(), count_}; }
    size_t count() const { return count_; }
    size_t capacity() const { return pool_size_; }
    // Particles born since creation or reset.
    uint64_t born() const { return born_; }
    // Null only for an emitter made without an effect.
    const ParticleConfigPtr& config() const { return config_; }

    // Replaces `out` with two triangles per live particle, positions taken through `to_canvas`,
    // colours straight (not premultiplied, whatever the effect's blend).
    // `image` is the particle image's size (its aspect shapes the quads; a particle's size is the
    // quad's longer side); an empty size gives square quads.
    void fill_vertices(std::vector<ColoredVertex>& out, Size image, const Affine& to_canvas) const;
    // The same within a budget; returns the area covered by what it put in `out`.
    float fill_vertices(std::vector<ColoredVertex>& out, Size image, const Affine& to_canvas,
                        const CoverBudget& budget) const;

private:
    void emit(Vec2 emitter);
    void advance(Particle& p, float dt) const;
    float fill(std::vector<ColoredVertex>& out, Size image, const Affine& to_canvas, const CoverBudget* budget) const;

    ParticleConfigPtr config_;
    std::vector<Particle> pool_;
    size_t pool_size_ = 0;  // the effect's maxParticles, capped
    size_t count_ = 0;
    double emit_debt_ = 0;  // particles owed by the rate, not yet emitted
    double elapsed_ = 0;
    uint64_t born_ = 0;
    bool emitting_ = false;
    mutable std::vector<float> cover_;  // per live particle, while a budgeted fill runs
};

}  // namespace engine
