#include "engine/particle_emitter.h"

#include <algorithm>
#include <unordered_map>
#include <vector>

#include "engine/canvas.h"
#include "engine/director.h"
#include "engine/particle_config.h"
#include "engine/asset_requests.h"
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

// The fired effects that are on the stage, oldest first.
std::vector<ParticleEmitter*>& fired_on_stage() {
    static auto* effects = new std::vector<ParticleEmitter*>;  // outlives every emitter
    return *effects;
}

void forget_fired(ParticleEmitter* e) {
    auto& all = fired_on_stage();
    all.erase(std::remove(all.begin(), all.end(), e), all.end());
}

}  // namespace

ParticleEmitter* ParticleEmitter::create(const std::string& plist_file) { return make<ParticleEmitter>(plist_file); }

ParticleEmitter* ParticleEmitter::fire(Node* parent, const std::string& plist_file, Vec2 at, Vec2 scale, int z) {
    auto& all = fired_on_stage();
    for (ParticleEmitter* e : all) {
        if (e->parent() != parent || e->file_ != plist_file || e->position() != at || e->z_order() != z) continue;
        if (e->scale_x() != scale.x || e->scale_y() != scale.y || !e->system_->emitting()) continue;
        e->system_->restart();
        return e;
    }
    ParticleEmitter* e = create(plist_file);
    e->fired_ = true;
    e->set_position(at);
    e->set_scale(scale.x, scale.y);
    // An effect that shows nothing (a missing or broken file) is spent from the start: it is not added.
    if (e->system_->finished()) return e;
    if (parent) parent->add_child(e, z);
    // Past the bounds, the oldest fired effects make room for the new one.
    auto held = [&all] {
        size_t n = 0;
        for (const ParticleEmitter* f : all) n += f->system_->capacity();
        return n;
    };
    while (all.size() > 1 && (all.size() > size_t(kMaxLiveEffects) || held() > size_t(kMaxLiveParticles)) && all.front() != e)
        all.front()->leave_parent();
    return e;
}

int ParticleEmitter::live_effects() { return static_cast<int>(fired_on_stage().size()); }

int ParticleEmitter::live_effect_particles() {
    size_t n = 0;
    for (const ParticleEmitter* e : fired_on_stage()) n += e->system_->count();
    return static_cast<int>(n);
}

bool ParticleEmitter::init(const std::string& plist_file) {
    file_ = plist_file;
    asset_asked_for(plist_file);
    set_anchor({0, 0});
    config_ = ParticleConfigCache::get().load(asset_path(plist_file));
    system_ = std::make_unique<ParticleSystem>(config_);
    texture_ = texture_of(config_);
    return true;
}

ParticleEmitter::~ParticleEmitter() { forget_fired(this); }

bool ParticleEmitter::is_finished() const { return system_->finished(); }
int ParticleEmitter::live_particles() const { return static_cast<int>(system_->count()); }
size_t ParticleEmitter::held_bytes() const { return system_->held_bytes() + vertices_.capacity() * sizeof(ColoredVertex); }

void ParticleEmitter::on_enter() {
    Node::on_enter();
    if (system_->finished()) return;
    schedule_every_frame("particles", [this](float dt) { tick(dt); });
    if (fired_) fired_on_stage().push_back(this);
}

void ParticleEmitter::on_exit() {
    forget_fired(this);
    Node::on_exit();
}

// Off the stage for good; freed at the end of the frame unless someone still holds it.
void ParticleEmitter::leave_parent() {
    forget_fired(this);
    if (!parent()) return;
    retain();
    remove_from_parent();
    autorelease();
}

void ParticleEmitter::tick(float dt) {
    system_->update(dt, to_world_space({0, 0}));
    if (system_->finished()) {
        // A spent effect stays where it is but costs nothing from now on: no update, no drawing.
        unschedule("particles");
        set_visible(false);
        system_->release_pool();
        std::vector<ColoredVertex>().swap(vertices_);
        if (fired_) leave_parent();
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
