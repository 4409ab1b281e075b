// libFuzzer target: any bytes as a particle .plist. A file that loads is also run for a while and
// turned into vertices, so extreme but accepted values go through the simulation too.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/log.h"
#include "engine/particle_config.h"
#include "engine/particle_system.h"
#include "engine/random.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool quiet = [] {
        engine::set_stderr_logging(false);
        return true;
    }();
    (void)quiet;

    engine::ParticleConfigPtr config = engine::parse_particle_config(data, size, "fuzz.plist");
    if (!config) return 0;

    engine::Random::shared().seed(1);
    engine::ParticleSystem sys(config);
    std::vector<engine::ColoredVertex> vertices;
    const engine::Size image{float(config->image_width), float(config->image_height)};
    const engine::Affine to_canvas{0.5f, 0.0f, 0.0f, 2.0f, 384.0f, 512.0f};
    for (int frame = 0; frame < 12; ++frame) {
        sys.update(1.0f / 60.0f, {frame * 3.0f, 100.0f});
        if (frame % 4 == 3) sys.fill_vertices(vertices, image, to_canvas);
    }
    sys.update(5.0f, {0, 0});  // a long stall, as after the app returns from the background
    sys.fill_vertices(vertices, image, to_canvas);
    return 0;
}
