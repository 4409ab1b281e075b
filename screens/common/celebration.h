#pragma once
// The celebration after every item applied in the makeup and dress-up activities: one random draw
// among three voice lines, each with its particle effect.
#include "app/screen.h"
#include "app/screen_pictures.h"

namespace engine {
class ParticleEmitter;
}

namespace outfit {

// Logs the case, plays its voice and fires its effect on `screen` at `where` (window point), scaled
// by the design factors, at `z`; the effect leaves the screen once spent. Returns it, or null when
// it could not be made.
engine::ParticleEmitter* celebrate(Screen& screen, engine::Vec2 where, int z);
// The pictures the three effects draw, for the activity that celebrates.
void name_celebration_pictures(ScreenPictures& names);

}  // namespace outfit
