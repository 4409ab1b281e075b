/*
 * Hands out one process-wide generator, created on the first call.
 */
#include "engine/random.h"

namespace engine {

Random& Random::shared() {
    static Random r;
    return r;
}

}  // namespace engine
