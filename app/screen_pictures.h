#pragma once
// The pictures a screen names from its own tables before it is ever built: those it opens with and
// those it may show while it plays (items, popups, panels, the frames of an animation, the
// pictures its effects draw). The picture cache holds and decodes ahead what the screens name, so
// that a first run keeps what the screens draw and nothing of the folder besides.
#include <cstddef>
#include <string>
#include <vector>

#include "app/screen.h"

class ScreenPictures {
public:
    template <class S, std::size_t N>
    void opens_with(const ImageRow<S> (&rows)[N]) {
        for (const ImageRow<S>& r : rows) opens_with(r.file);
    }
    template <class S, std::size_t N>
    void opens_with(const ButtonRow<S> (&rows)[N]) {
        for (const ButtonRow<S>& r : rows) opens_with(r.file);
    }
    void opens_with(const std::string& file) { opening.push_back(file); }
    // The files of a numbered family, from `first` to `last`.
    void opens_with_numbered(const char* pattern, int first, int last);
    void may_show(const std::string& file) { playing.push_back(file); }
    void may_show_numbered(const char* pattern, int first, int last);
    // An item the child may pick from a row the screen opens: decoded ahead when the row opens
    // (engine::TextureCache::decode_row_ahead), not held for the screen.
    void may_pick(const std::string& file) { picked.push_back(file); }
    void may_pick_numbered(const char* pattern, int first, int last);
    // The picture a particle effect file draws, when it is a file of its own (not in the effect):
    // an effect the screen fires while it plays, or one it places as it opens.
    void may_fire(const std::string& effect_file);
    void opens_with_effect(const std::string& effect_file);
    // Everything `other` names (a panel or a popup the screen adds as it plays).
    void may_show_all_of(const ScreenPictures& other);

    std::vector<std::string> opening, playing, picked;
};

// One screen by the name it takes the stage with, and how it names its pictures.
struct NamedScreen {
    const char* screen;
    void (*name)(ScreenPictures&);
};
