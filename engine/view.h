#pragma once
// The view: the real drawing surface (window pixels) and the design resolution mapped onto it.
#include <string>

#include "engine/geometry.h"

namespace engine {

enum class ResolutionPolicy { StretchToFill = 0 };

struct SurfaceAttributes {
    int red = 8, green = 8, blue = 8, alpha = 8, depth = 24, stencil = 8;
};

class View {
public:
    explicit View(std::string name) : name_(std::move(name)) {}
    static void set_surface_attributes(const SurfaceAttributes& a) { attrs() = a; }

    const std::string& name() const { return name_; }
    // Real surface size in pixels.
    void set_frame_size(Size s) { frame_ = s; }
    Size frame_size() const { return frame_; }
    // The whole design area is mapped onto the whole surface, each axis on its own.
    void set_design_resolution(Size s, ResolutionPolicy) { design_ = s; }
    Size design_size() const { return design_; }
    // Window pixels (origin top left, y down) to design points (origin bottom left, y up).
    Vec2 to_design(Vec2 px) const {
        return from_surface({frame_.width > 0 ? px.x / frame_.width : 0, frame_.height > 0 ? px.y / frame_.height : 0});
    }
    // A point given as a fraction of the surface's width and height (0 to 1, origin top left, as
    // touch screens report fingers) to design points.
    Vec2 from_surface(Vec2 fraction) const {
        return {fraction.x * design_.width, design_.height - fraction.y * design_.height};
    }

private:
    static SurfaceAttributes& attrs() {
        static SurfaceAttributes a;
        return a;
    }
    std::string name_;
    // The engine knows no game: nothing is mapped until the game sets its design resolution and
    // the front end the surface's size.
    Size frame_{};
    Size design_{};
};

}  // namespace engine
