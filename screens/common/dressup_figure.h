#pragma once
// The dress-up character as the wardrobe and the photo view both show her: the background, her
// fixed makeup in nine layers drawn bottom to top, and the six layers she wears (their places and
// pictures are each screen's own).
#include "app/screen.h"
#include "engine/image_node.h"

struct DressupFigure {
    engine::ImageNode* background = nullptr;
    engine::ImageNode* character = nullptr;
    engine::ImageNode* eye_shadow_use = nullptr;
    engine::ImageNode* eye_white = nullptr;
    engine::ImageNode* eye_lash_use = nullptr;
    engine::ImageNode* blusher_use = nullptr;
    engine::ImageNode* left_eye_ball = nullptr;
    engine::ImageNode* right_eye_ball = nullptr;
    engine::ImageNode* lips_use = nullptr;

    engine::ImageNode* hair_use = nullptr;
    engine::ImageNode* earring_use = nullptr;
    engine::ImageNode* necklace_use = nullptr;
    engine::ImageNode* dress_use = nullptr;
    engine::ImageNode* bracelet_use = nullptr;
    engine::ImageNode* shoe_use = nullptr;
};

namespace figure {

using F = DressupFigure;

// The background and the face, bottom to top; the eye lash is the fifth row.
inline constexpr ImageRow<F> kFace[] = {
    {&F::background, "Dress_I Pad Size.png", {384, 512}},
    {&F::character, "dress_Character.png", {384, 520}},
    {&F::eye_shadow_use, "Eye-Shadow-8_Use.png", {395.979919f, 924.322815f}},
    {&F::eye_white, "dress_Eye-White-Part.png", {395.979919f, 919.330933f}},
    {&F::eye_lash_use, "Eye-Lash-1_Use.png", {396.978241f, 919.330933f}},
    {&F::blusher_use, "Blusher-1_Use.png", {397.976654f, 890.378479f}},
    {&F::left_eye_ball, "Left-Eye-Ball.png", {373.017639f, 918.332642f}},
    {&F::right_eye_ball, "Right-Eye-Ball.png", {418.94223f, 918.332642f}},
    {&F::lips_use, "Lips-1_Use.png", {396.978241f, 879.396606f}},
};
inline constexpr std::size_t kEyeLashRow = 4;

}  // namespace figure
