#pragma once

#include "platform/render/Renderer.h"

#include <vector>

namespace Engine {

// A polyline through `positions`, in world space or in the object's space.
class LineRenderer : public Renderer {
public:
    [[nodiscard]] Kind kind() const override { return Kind::Line; }
    std::vector<Vec3> positions;
    bool useWorldSpace = true;
    bool loop = false; // joins the last point back to the first
    float startWidth = 0.1f;
    float endWidth = 0.1f;
    Rgba startColor;
    Rgba endColor;

    static void Describe(FieldList<LineRenderer>& f) {
        DescribeRenderer(f);
        f.Add("positions", &LineRenderer::positions)
            .Add("useWorldSpace", &LineRenderer::useWorldSpace)
            .Add("loop", &LineRenderer::loop)
            .Add("startWidth", &LineRenderer::startWidth)
            .Add("endWidth", &LineRenderer::endWidth)
            .Add("startColor", &LineRenderer::startColor)
            .Add("endColor", &LineRenderer::endColor);
    }

    [[nodiscard]] int positionCount() const { return static_cast<int>(positions.size()); }
    // New points start at the origin; existing ones are kept.
    void SetPositionCount(int count) { positions.resize(static_cast<size_t>(count < 0 ? 0 : count)); }
    // Indices outside the line are ignored, as a line that shrank must not take writes.
    void SetPosition(int index, Vec3 position) {
        if (index >= 0 && index < positionCount()) positions[static_cast<size_t>(index)] = position;
    }
    [[nodiscard]] Vec3 GetPosition(int index) const {
        return index >= 0 && index < positionCount() ? positions[static_cast<size_t>(index)] : Vec3::Zero();
    }
    // The point in world space, whichever space the line is kept in.
    [[nodiscard]] Vec3 WorldPosition(int index) const;
};

} // namespace Engine
