#pragma once
// A particle effect from a particle-designer .plist file, as a node. A finished effect stays where
// it is (and costs nothing per frame) until its parent goes.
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

    // Never null: a missing or broken file gives an emitter that shows nothing (and one log line).
    static ParticleEmitter* create(const std::string& plist_file);
    using Node::init;
    bool init(const std::string& plist_file);
    ~ParticleEmitter() override;

    const std::string& file() const { return file_; }
    bool is_finished() const;
    int live_particles() const;
    // Bytes the effect holds for its particles and their drawing; none once it is spent.
    size_t held_bytes() const;
    void on_enter() override;
    void draw(Canvas& canvas, const Affine& world) override;
    // Particles fly where they will: anywhere, while any is alive.
    bool drawn_area(const Affine& world, Rect& out) const override;
    const char* type_name() const override { return "ParticleEmitter"; }

private:
    void tick(float dt);
    std::string file_;
    std::shared_ptr<const ParticleConfig> config_;
    std::unique_ptr<ParticleSystem> system_;
    TexturePtr texture_;
    std::vector<ColoredVertex> vertices_;
};

}  // namespace engine
