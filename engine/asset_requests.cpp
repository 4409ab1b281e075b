/*
 * Forwards each asset name to the one listener set, or does nothing.
 */
#include "engine/asset_requests.h"

namespace engine {

namespace {
AssetListener listener;
}

void set_asset_listener(AssetListener l) { listener = std::move(l); }

void asset_asked_for(const std::string& file) {
    if (listener) listener(file);
}

}  // namespace engine
