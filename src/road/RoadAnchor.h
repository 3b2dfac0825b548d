#pragma once

#include "platform/core/Component.h"
#include "platform/core/FieldCodec.h"
#include "platform/core/Vec3.h"
#include "platform/core/Weak.h"

#include <cstdint>

namespace Engine {
class SplinePath;
}

// The anchor that holds a racer on its road: the last child of the road object, kept every
// frame on the road's surface at the racer's z (the road's x and height there). The racer's
// after-frame snap copies the anchor's x and z and keeps the racer above its height, so the racer
// rides its own road wherever the finger or the AI bends it. It runs in the frame update: after
// the physics steps have moved the road and the racer, before the snap reads it.
//
// It never holds the racer back: past either end of the road it keeps the racer's z, with the
// x and height of that end. Content: a child of the object that carries the road's path; `racer`
// names the racer it sits under.
class RoadAnchor : public Engine::Component {
public:
    Engine::Weak<Engine::Object> racer;

    static void Describe(Engine::FieldList<RoadAnchor>& f) { f.Add("racer", &RoadAnchor::racer); }

    void Start() override;
    void Update() override;

    // The racer's z lay between the road's tail and front at the last update, so the road is
    // under it (or over it, if it has dropped through).
    [[nodiscard]] bool isOverRoad() const { return overRoad_; }

    // The point of the road's surface at `z`, from the path's last rebuild. The road's points
    // run forward in z, so z picks one place on it.
    [[nodiscard]] static Vec3 SurfaceAt(const Engine::SplinePath& path, float z);

private:
    // SurfaceAt with the path's two ends already read.
    [[nodiscard]] static Vec3 SurfaceBetween(const Engine::SplinePath& path, Vec3 tail, Vec3 front, float z);

    Engine::Weak<Engine::SplinePath> road;
    bool overRoad_ = false;
    // The surface last found, for the path's rebuild and the racer's z (its bits) it was found at.
    bool found_ = false;
    unsigned foundRebuild_ = 0;
    uint32_t foundZ_ = 0;
    Vec3 surface_;
};
