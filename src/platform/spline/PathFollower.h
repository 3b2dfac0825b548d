#pragma once

#include "platform/core/Component.h"
#include "platform/core/FieldCodec.h"
#include "platform/core/Weak.h"

namespace Engine {

class SplinePath;

// Keeps its object on a path at a distance from the path's first point, advancing it by `speed`
// each frame while `follow` is set. With a speed of 0 it rides a moving path: a road whose points
// slide forward carries the follower along with them.
class PathFollower : public Component {
public:
    Weak<SplinePath> path; // unset: the first path on this object or one of its parents
    bool follow = true;
    float distance = 0;        // along the path, world units
    float speed = 0;           // world units per second of game time
    bool loop = false;         // wraps past the end; otherwise stops at it
    bool applyRotation = true; // faces along the path, up towards the path object's up

    static void Describe(FieldList<PathFollower>& f) {
        f.Add("path", &PathFollower::path)
            .Add("follow", &PathFollower::follow)
            .Add("distance", &PathFollower::distance)
            .Add("speed", &PathFollower::speed)
            .Add("loop", &PathFollower::loop)
            .Add("applyRotation", &PathFollower::applyRotation);
    }

    void Start() override;
    void Update() override;

    // Puts the object at `distance` now, following or not.
    void Place();

private:
    [[nodiscard]] SplinePath* ResolvePath();
};

} // namespace Engine
