#pragma once
// Every asset file the game asks for by name — pictures, particle files, fonts — told to one
// listener as it is asked for: a recorder of which screen uses which file (the streamed page's
// art is split by it).
#include <functional>
#include <string>

namespace engine {

using AssetListener = std::function<void(const std::string& file)>;
// Null: nobody listens (the game as it plays).
void set_asset_listener(AssetListener listener);
// `file` by its name in the asset folder.
void asset_asked_for(const std::string& file);

}  // namespace engine
