#pragma once
// A particle effect from a particle-designer .plist file, as a node. An effect a screen keeps as
// one of its parts (the spray that follows a shower) stays where it is when it is spent, costing
// nothing per frame, until its parent goes. An effect a screen fires and forgets (a celebration, a
// burst, a plucked hair's sparkle) leaves its parent once spent; the fired effects live on the
// stage are bounded in number and in particles, and one asked for again on the same spot while it
// still emits is started over rather than doubled.
#include <memory>
#include <string>
#include <vector>

#include "engine/canvas.h"
#include "engine/node.h"
#include "engine/texture.h"

namespace engine {

struct ParticleConfig;
class ParticleSystem;

class ParticleEmitter : public Node {
public:
    // What drawing may cost, in areas of the whole view covered by particles: one effect at most
    // kMaxCoverPerEffect, all the effects of a frame together at most kMaxCoverPerFrame (shared
    // evenly among those that draw). Past it, fewer of an effect's particles are drawn; while the
    // frame has budget left, every effect draws at least one, so a frame covers at most
    // kMaxCoverPerFrame views and one particle more.
    static constexpr float kMaxCoverPerEffect = 1.0f;
    static constexpr float kMaxCoverPerFrame = 2.0f;

    // What the fired effects on the stage may hold at once. A stock screen has at most about six
    // alive (six plucked hairs' sparkles, or three celebrations and a burst) holding a few hundred
    // particles; past either bound the oldest fired effect goes at once.
    static constexpr int kMaxLiveEffects = 64;
    static constexpr int kMaxLiveParticles = 16000;  // pool places, each effect's up to its maxParticles

    // Never null: a missing or broken file gives an emitter that shows nothing (and one log line).
    static ParticleEmitter* create(const std::string& plist_file);
    // Fires an effect at `at` in `parent` (scaled, at `z`), or starts over the one of the same file
    // that still emits there; the effect leaves its parent once spent (one that shows nothing, from
    // a missing or broken file, is never added).
    static ParticleEmitter* fire(Node* parent, const std::string& plist_file, Vec2 at, Vec2 scale, int z);
    // The fired effects on the stage, and their live particles.
    static int live_effects();
    static int live_effect_particles();

    using Node::init;
    bool init(const std::string& plist_file);
    ~ParticleEmitter() override;

    const std::string& file() const { return file_; }
    bool is_finished() const;
    int live_particles() const;
    // Bytes the effect holds for its particles and their drawing; none once it is spent.
    size_t held_bytes() const;
    bool is_fired() const { return fired_; }
    void on_enter() override;
    void on_exit() override;
    void draw(Canvas& canvas, const Affine& world) override;
    // Particles fly where they will: anywhere, while any is alive.
    bool drawn_area(const Affine& world, Rect& out) const override;
    const char* type_name() const override { return "ParticleEmitter"; }

private:
    void tick(float dt);
    void leave_parent();
    std::string file_;
    bool fired_ = false;
    std::shared_ptr<const ParticleConfig> config_;
    std::unique_ptr<ParticleSystem> system_;
    TexturePtr texture_;
    std::vector<ColoredVertex> vertices_;
};

}  // namespace engine
