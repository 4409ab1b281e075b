#include "engine/particle_system.h"

#include <algorithm>
#include <cmath>

#include "engine/random.h"

namespace engine {

namespace {

constexpr float kDegToRad = 3.14159265358979f / 180.0f;

float draw(const Ranged& r, Random& rng) { return r.base + r.variance * rng.next_minus1_1(); }

float clamp01(float v) { return v > 1.0f ? 1.0f : (v > 0.0f ? v : 0.0f); }  // NaN gives 0

ColorF draw_color(const ColorF& base, const ColorF& var, Random& rng) {
    ColorF c;
    c.r = clamp01(base.r + var.r * rng.next_minus1_1());
    c.g = clamp01(base.g + var.g * rng.next_minus1_1());
    c.b = clamp01(base.b + var.b * rng.next_minus1_1());
    c.a = clamp01(base.a + var.a * rng.next_minus1_1());
    return c;
}

uint8_t to_byte(float v) { return static_cast<uint8_t>(clamp01(v) * 255.0f + 0.5f); }

}  // namespace

ParticleSystem::ParticleSystem(ParticleConfigPtr config) : config_(std::move(config)) {
    if (!config_) return;
    pool_size_ = static_cast<size_t>(std::clamp(config_->max_particles, 0, ParticleConfig::kMaxParticles));
    pool_.resize(pool_size_);
    emitting_ = pool_size_ > 0;
}

void ParticleSystem::stop() { emitting_ = false; }

void ParticleSystem::reset() {
    count_ = 0;
    emit_debt_ = 0;
    elapsed_ = 0;
    born_ = 0;
    pool_.resize(pool_size_);
    emitting_ = pool_size_ > 0;
}

void ParticleSystem::restart() {
    if (pool_.size() < pool_size_) pool_.resize(pool_size_);
    elapsed_ = 0;
    emitting_ = pool_size_ > 0;
}

void ParticleSystem::release_pool() {
    if (!finished()) return;
    std::vector<Particle>().swap(pool_);
    std::vector<float>().swap(cover_);
}

void ParticleSystem::update(float dt, Vec2 emitter) {
    if (finished()) return;  // the common case for the many spent effects the screens keep
    if (!(dt > 0) || !std::isfinite(dt)) return;
    const ParticleConfig& c = *config_;

    if (emitting_) {
        // Only the part of this frame that lies inside the duration emits.
        double span = dt;
        if (c.duration >= 0) span = std::min(span, std::max(0.0, double(c.duration) - elapsed_));
        emit_debt_ += double(c.emission_rate) * span;
        for (int born = 0; emit_debt_ >= 1.0 && count_ < pool_.size() && born < kMaxEmissionsPerUpdate; ++born) {
            emit(emitter);
            emit_debt_ -= 1.0;
        }
        // A full pool (or a full update) drops what it cannot hold rather than saving up a burst.
        emit_debt_ = std::min(emit_debt_, 1.0);
    }
    elapsed_ += dt;
    if (emitting_ && c.duration >= 0 && elapsed_ >= c.duration) emitting_ = false;

    for (size_t i = 0; i < count_;) {
        Particle& p = pool_[i];
        p.life -= dt;
        if (!(p.life > 0)) {
            // Swap the last live particle in; the pool stays packed.
            p = pool_[--count_];
            continue;
        }
        advance(p, dt);
        ++i;
    }
}

void ParticleSystem::emit(Vec2 emitter) {
    const ParticleConfig& c = *config_;
    Random& rng = Random::shared();
    Particle& p = pool_[count_++];
    p = Particle{};
    ++born_;

    p.life = std::max(0.0f, draw(c.life, rng));
    const float inv_life = p.life > 0 ? 1.0f / p.life : 0.0f;
    p.origin = emitter;

    p.size = std::max(0.0f, draw(c.start_size, rng));
    float end_size = c.finish_size.base < 0 ? p.size : std::max(0.0f, draw(c.finish_size, rng));
    p.size_delta = (end_size - p.size) * inv_life;

    p.color = draw_color(c.start_color, c.start_color_variance, rng);
    ColorF end = draw_color(c.finish_color, c.finish_color_variance, rng);
    p.color_delta = {(end.r - p.color.r) * inv_life, (end.g - p.color.g) * inv_life,
                     (end.b - p.color.b) * inv_life, (end.a - p.color.a) * inv_life};

    p.rotation = draw(c.start_spin, rng);
    p.rotation_delta = (draw(c.finish_spin, rng) - p.rotation) * inv_life;

    const float angle = draw(c.angle, rng) * kDegToRad;
    if (c.mode == EmitterMode::Gravity) {
        p.pos = {emitter.x + c.source_position_variance.x * rng.next_minus1_1(),
                 emitter.y + c.source_position_variance.y * rng.next_minus1_1()};
        const float speed = draw(c.speed, rng);
        p.velocity = {std::cos(angle) * speed, std::sin(angle) * speed};
        p.radial_accel = draw(c.radial_accel, rng);
        p.tangential_accel = draw(c.tangential_accel, rng);
    } else {
        // The ring is centred on the emitter; the source variance does not apply to it.
        const float start_radius = draw(c.max_radius, rng);
        const float end_radius = draw(c.min_radius, rng);
        p.radius = start_radius;
        p.radius_delta = (end_radius - start_radius) * inv_life;
        p.orbit_angle = angle;
        p.orbit_speed = draw(c.rotate_per_second, rng) * kDegToRad;
        p.pos = {emitter.x + std::cos(angle) * p.radius, emitter.y + std::sin(angle) * p.radius};
    }
}

void ParticleSystem::advance(Particle& p, float dt) const {
    const ParticleConfig& c = *config_;
    if (c.mode == EmitterMode::Gravity) {
        Vec2 radial{};
        const Vec2 off = p.pos - p.origin;
        const float len = std::sqrt(off.x * off.x + off.y * off.y);
        if (len > 1e-6f) radial = off * (1.0f / len);
        const Vec2 tangential{-radial.y, radial.x};  // counter-clockwise
        const Vec2 accel = radial * p.radial_accel + tangential * p.tangential_accel + c.gravity;
        p.velocity = p.velocity + accel * dt;
        p.pos = p.pos + p.velocity * dt;
    } else {
        p.orbit_angle += p.orbit_speed * dt;
        p.radius += p.radius_delta * dt;
        p.pos = {p.origin.x + std::cos(p.orbit_angle) * p.radius, p.origin.y + std::sin(p.orbit_angle) * p.radius};
    }
    p.size = std::max(0.0f, p.size + p.size_delta * dt);
    p.color.r += p.color_delta.r * dt;
    p.color.g += p.color_delta.g * dt;
    p.color.b += p.color_delta.b * dt;
    p.color.a += p.color_delta.a * dt;
    p.rotation += p.rotation_delta * dt;
}

void ParticleSystem::fill_vertices(std::vector<ColoredVertex>& out, Size image, const Affine& to_canvas) const {
    fill(out, image, to_canvas, nullptr);
}

float ParticleSystem::fill_vertices(std::vector<ColoredVertex>& out, Size image, const Affine& to_canvas,
                                    const CoverBudget& budget) const {
    return fill(out, image, to_canvas, &budget);
}

float ParticleSystem::fill(std::vector<ColoredVertex>& out, Size image, const Affine& to_canvas,
                           const CoverBudget* budget) const {
    out.clear();
    if (count_ == 0) return 0;
    // Half extents of a quad of side 1, keeping the image's proportions.
    float hw = 0.5f, hh = 0.5f;
    if (image.width > 0 && image.height > 0) {
        if (image.height <= image.width) {
            hh = 0.5f * image.height / image.width;
        } else {
            hw = 0.5f * image.width / image.height;
        }
    }
    // A particle's four corners on the canvas: bottom left, bottom right, top right, top left.
    auto corners = [&](const Particle& p, Vec2 (&c)[4]) {
        // Clockwise turn: x' = x cos + y sin, y' = -x sin + y cos.
        const float rad = p.rotation * kDegToRad;
        const float cs = std::cos(rad), sn = std::sin(rad);
        const float w = hw * p.size, h = hh * p.size;
        const float xs[4] = {-w, w, w, -w}, ys[4] = {-h, -h, h, h};
        for (int k = 0; k < 4; ++k)
            c[k] = to_canvas.apply({p.pos.x + xs[k] * cs + ys[k] * sn, p.pos.y - xs[k] * sn + ys[k] * cs});
    };

    // With a budget: what each particle covers of the view, and which share of them to draw.
    float total = 0, keep = 1;
    if (budget) {
        cover_.resize(count_);
        const Rect& v = budget->view;
        for (size_t i = 0; i < count_; ++i) {
            Vec2 c[4];
            corners(pool_[i], c);
            float x0 = c[0].x, x1 = c[0].x, y0 = c[0].y, y1 = c[0].y;
            for (const Vec2& q : c) {
                x0 = std::min(x0, q.x), x1 = std::max(x1, q.x);
                y0 = std::min(y0, q.y), y1 = std::max(y1, q.y);
            }
            const float w = std::min(x1, v.max_x()) - std::max(x0, v.min_x());
            const float h = std::min(y1, v.max_y()) - std::max(y0, v.min_y());
            cover_[i] = w > 0 && h > 0 ? w * h : 0;  // NaN corners cover nothing
            total += cover_[i];
        }
        if (total > budget->max_cover) keep = total > 0 ? budget->max_cover / total : 0;
    }

    out.reserve(count_ * 6);
    float drawn = 0, share = 1;  // `share` starts full: the first particle that shows is a candidate
    for (size_t i = 0; i < count_; ++i) {
        if (budget) {
            if (cover_[i] <= 0) continue;
            // Every 1/keep-th particle, so that what is left of the effect is spread like all of it.
            share += keep;
            if (share < 1) continue;
            share -= 1;
            const bool first_anyway = budget->at_least_one && drawn == 0;
            if (drawn + cover_[i] > budget->max_cover && !first_anyway) continue;
            drawn += cover_[i];
        }
        const Particle& p = pool_[i];
        // Straight colours: a canvas drawing with the premultiplied blend scales them itself.
        const Color4B col{to_byte(p.color.r), to_byte(p.color.g), to_byte(p.color.b), to_byte(p.color.a)};
        Vec2 c[4];
        corners(p, c);
        const ColoredVertex bl{c[0], col, 0, 1}, br{c[1], col, 1, 1}, tr{c[2], col, 1, 0}, tl{c[3], col, 0, 0};
        out.push_back(bl);
        out.push_back(br);
        out.push_back(tr);
        out.push_back(bl);
        out.push_back(tr);
        out.push_back(tl);
    }
    return drawn;
}

}  // namespace engine
