// The renderer tests' fixture: a dark scene the tests add what they look at to.
#pragma once

#include "GlTestSupport.h"

#include "platform/core/Content.h"

#include <filesystem>
#include <string>

namespace Engine::Testing {

const Vec3 kEye{0, 0, -5};
const Rgba kDark{0.05f, 0.05f, 0.1f};

// Pictures are content: the test's own are written into a content folder of its own.
class TemporaryContent {
public:
    TemporaryContent() : previous_(Engine::Content::Directory()) {
        Engine::Content::SetDirectory(std::filesystem::temp_directory_path().string());
    }
    ~TemporaryContent() { Engine::Content::SetDirectory(previous_); }
    TemporaryContent(const TemporaryContent&) = delete;
    TemporaryContent& operator=(const TemporaryContent&) = delete;

private:
    std::string previous_;
};

class GlRendererTest : public GlSceneTest {
protected:
    // A dark background and nothing else; every test adds what it looks at.
    Camera& DarkCamera() {
        Camera& camera = AddCamera(kEye);
        camera.backgroundColor = kDark;
        return camera;
    }
    static bool IsDark(Rgba8 p) { return p.r < 30 && p.g < 30 && p.b < 40; }
    // Pixels of `shot` brighter than the background.
    static int LitPixels(const Bitmap& shot) {
        int lit = 0;
        for (int y = 0; y < shot.height; ++y)
            for (int x = 0; x < shot.width; ++x)
                lit += IsDark(shot.At(x, y)) ? 0 : 1;
        return lit;
    }
    Rgba8 PixelAt(const Bitmap& shot, Vec3 point) {
        int x = 0, y = 0;
        Project(point, kEye, 60, shot.width, shot.height, x, y);
        return shot.At(x, y);
    }
};

} // namespace Engine::Testing
