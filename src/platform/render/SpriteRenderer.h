#pragma once

#include "platform/render/Renderer.h"

#include <string>

namespace Engine {

// A flat picture in the world, facing the object's -z (towards a camera behind it), `size` wide
// and high in world units, tinted by `color`. The sprite is named by its picture path under the
// content folder; an empty name draws nothing.
class SpriteRenderer : public Renderer {
public:
    [[nodiscard]] Kind kind() const override { return Kind::Sprite; }
    std::string sprite;
    Rgba color;
    Vec2 size{1, 1};
    bool flipX = false;
    bool flipY = false;

    static void Describe(FieldList<SpriteRenderer>& f) {
        DescribeRenderer(f);
        f.Add("sprite", &SpriteRenderer::sprite)
            .Add("color", &SpriteRenderer::color)
            .Add("size", &SpriteRenderer::size)
            .Add("flipX", &SpriteRenderer::flipX)
            .Add("flipY", &SpriteRenderer::flipY);
    }
};

} // namespace Engine
