#pragma once

#include "platform/render/Renderer.h"

#include <string>

namespace Engine {

enum class TextAnchor { Center, Left, Right };

// A line of text in the world, `characterSize` world units tall, laid out along the object's x
// and facing its -z. With `faceCamera` the drawing side turns it towards the view each frame
// without touching the object's transform.
class TextMesh3D : public Renderer {
public:
    [[nodiscard]] Kind kind() const override { return Kind::Text3D; }
    std::string text;
    Rgba color;
    float characterSize = 0.5f;
    TextAnchor anchor = TextAnchor::Center; // 0 centre, 1 left edge, 2 right edge
    bool faceCamera = false;

    static void Describe(FieldList<TextMesh3D>& f) {
        DescribeRenderer(f);
        f.Add("text", &TextMesh3D::text)
            .Add("color", &TextMesh3D::color)
            .Add("characterSize", &TextMesh3D::characterSize)
            .Add("anchor", &TextMesh3D::anchor)
            .Add("faceCamera", &TextMesh3D::faceCamera);
    }
};

} // namespace Engine
