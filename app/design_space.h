#pragma once
// The portrait design area every layout of the game is written in: 768 by 1024 points, origin at
// the bottom left, y up. Start-up fixes the view's design resolution to it; screens, panels and
// popups place their nodes by it, and the drivers (window, runner, monkey) aim at it.
#include "engine/geometry.h"

inline constexpr engine::Size kDesignSize{768, 1024};

// The factors that take a design point into a window of size `win` (1.0 under the fixed design
// resolution).
inline float design_factor_x(engine::Size win) { return win.width / kDesignSize.width; }
inline float design_factor_y(engine::Size win) { return win.height / kDesignSize.height; }
