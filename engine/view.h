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
    static const SurfaceAttributes& surface_attributes() { return attrs(); }

    const std::string& name() const { return name_; }
    // Real surface size in pixels.
    void set_frame_size(Size s) { frame_ = s; }
    Size frame_size() const { return frame_; }
    // The whole design area is mapped onto the whole surface, each axis on its own.
    void set_design_resolution(Size s, ResolutionPolicy) { design_ = s; }
    Size design_size() const { return design_; }
    // Window pixels (origin top left, y down) to design points (origin bottom left, y up).
    Vec2 to_design(Vec2 px) const {
        const float sx = frame_.width > 0 ? design_.width / frame_.width : 1;
        const float sy = frame_.height > 0 ? design_.height / frame_.height : 1;
        return {px.x * sx, design_.height - px.y * sy};
    }

private:
    static SurfaceAttributes& attrs() {
        static SurfaceAttributes a;
        return a;
    }
    std::string name_;
    Size frame_{768, 1024};
    Size design_{768, 1024};
};

}  // namespace engine
