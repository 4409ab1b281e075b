/*
 * Draws one of three cheers at random, logs it, plays its voice and fires its particle effect, and
 * names the effects beforehand for the activity's pictures.
 */
#include "screens/common/celebration.h"

#include "engine/director.h"
#include "engine/log.h"
// The emitter's factory needs the particle system complete.
#include "engine/particle_emitter.h"
#include "engine/particle_system.h"
#include "engine/random.h"

namespace outfit {

namespace {
struct Cheer {
    const char* log;
    const char* voice;
    const char* effect;
};
constexpr Cheer kCheers[3] = {
    {"case1", "pretty.mp3", "like.plist"},
    {"case2", "ohwow.mp3", "ToolCompleteParticle.plist"},
    {"case3", "Perfect.mp3", "dress.plist"},
};
}  // namespace

void name_celebration_pictures(ScreenPictures& names) {
    // Names all the effects, since the draw is not known in advance.
    for (const Cheer& cheer : kCheers) names.may_fire(cheer.effect);
}

engine::ParticleEmitter* celebrate(Screen& screen, engine::Vec2 where, int z) {
    // The 3 must match the length of kCheers: a draw of 7 leaves 1, the "case2" row.
    const uint32_t r = engine::Random::shared().next_u32() % 3;
    const Cheer& cheer = kCheers[r];
    engine::log_line(cheer.log);
    engine::Director::get().audio().play_effect(cheer.voice);
    return engine::ParticleEmitter::fire(&screen, cheer.effect, where, {screen.scale_x, screen.scale_y}, z);
}

}  // namespace outfit
