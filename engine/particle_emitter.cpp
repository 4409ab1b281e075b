#include "engine/particle_emitter.h"

#include <algorithm>
#include <unordered_map>
#include <vector>

#include "engine/canvas.h"
#include "engine/director.h"
#include "engine/particle_config.h"
#include "engine/particle_system.h"
#include "engine/texture.h"

namespace engine {

namespace {

// Particles are emitted where the emitter is on the screen and then live on their own, so a moving
// emitter leaves a trail.
std::string asset_path(const std::string& file) {
    if (!file.empty() && file[0] == '/') return file;
    return TextureCache::get().asset_dir() + "/" + file;
}

// One texture per effect file, shared by every emitter of that effect.
TexturePtr texture_of(const ParticleConfigPtr& config) {
    static std::unordered_map<const ParticleConfig*, std::weak_ptr<Texture>> embedded;
    if (!config) return nullptr;
    if (config->has_embedded_image()) {
        auto& slot = embedded[config.get()];
        if (auto t = slot.lock()) return t;
        auto t = std::make_shared<Texture>(config->image_width, config->image_height, config->image_rgba, config->name);
        slot = t;
        return t;
    }
    if (!config->texture_file.empty()) return TextureCache::get().load(config->texture_file);
    return nullptr;
}

// What the effects drawn in one pass over the stage have covered, and how many of them drew: each
// effect's share of the frame's budget is the budget over the number of effects that drew in the
// pass before (or in this one, when more draw now).
struct FramePass {
    uint64_t pass = ~uint64_t(0);
    int drawing_now = 0, drawing_before = 0;
    float covered = 0;
};

FramePass& frame_pass() {
    static FramePass f;
    const uint64_t pass = Director::get().draw_count();
    if (f.pass != pass) {
        f.drawing_before = f.pass + 1 == pass ? f.drawing_now : 0;
        f.drawing_now = 0;
        f.covered = 0;
        f.pass = pass;
    }
    return f;
}

}  // namespace

ParticleEmitter* ParticleEmitter::create(const std::string& plist_file) { return make<ParticleEmitter>(plist_file); }

bool ParticleEmitter::init(const std::string& plist_file) {
    file_ = plist_file;
    set_anchor({0, 0});
    config_ = ParticleConfigCache::get().load(asset_path(plist_file));
    system_ = std::make_unique<ParticleSystem>(config_);
    texture_ = texture_of(config_);
    return true;
}

ParticleEmitter::~ParticleEmitter() = default;

bool ParticleEmitter::is_finished() const { return system_->finished(); }
int ParticleEmitter::live_particles() const { return static_cast<int>(system_->count()); }
size_t ParticleEmitter::held_bytes() const { return system_->held_bytes() + vertices_.capacity() * sizeof(ColoredVertex); }

void ParticleEmitter::on_enter() {
    Node::on_enter();
    if (!system_->finished()) schedule_every_frame("particles", [this](float dt) { tick(dt); });
}

void ParticleEmitter::tick(float dt) {
    system_->update(dt, to_world_space({0, 0}));
    if (system_->finished()) {
        // A spent effect stays where it is but costs nothing from now on: no update, no drawing.
        unschedule("particles");
        set_visible(false);
        system_->release_pool();
        std::vector<ColoredVertex>().swap(vertices_);
    }
}

bool ParticleEmitter::drawn_area(const Affine&, Rect& out) const {
    if (system_->count() == 0) return false;
    out = Rect{{-1e9f, -1e9f}, {2e9f, 2e9f}};
    return true;
}

void ParticleEmitter::draw(Canvas& canvas, const Affine&) {
    if (system_->count() == 0) return;
    const Size image = texture_ ? Size{static_cast<float>(texture_->width()), static_cast<float>(texture_->height())} : Size{};
    const Size view = Director::get().win_size();
    const float view_area = view.width * view.height;
    FramePass& frame = frame_pass();
    ++frame.drawing_now;
    const float share = kMaxCoverPerFrame * view_area / float(std::max(frame.drawing_now, frame.drawing_before));
    const float left = kMaxCoverPerFrame * view_area - frame.covered;
    // An effect draws at least one particle while the frame has budget left: it may be all there is.
    const CoverBudget budget{{{0, 0}, view}, std::min({kMaxCoverPerEffect * view_area, share, left}), left > 0};
    frame.covered += system_->fill_vertices(vertices_, image, Affine::identity(), budget);
    if (vertices_.empty()) return;
    canvas.draw_triangles(texture_.get(), vertices_, config_ ? config_->blend : Blend::Alpha);
}

}  // namespace engine
