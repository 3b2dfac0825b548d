#pragma once

#include "platform/core/Component.h"
#include "platform/core/FieldCodec.h"
#include "platform/core/Prefab.h"
#include "platform/core/Quat.h"
#include "platform/core/Vec3.h"
#include "platform/core/Weak.h"

#include <vector>

class Icicle;

// The one pool of icicles that both roads drop along their way, reached through `instance`. It
// is filled on start with `poolSize` inactive copies of `icicleTemplate` under this object and
// never grows: each spawn takes the icicle placed longest ago, so once all are out, the oldest
// moves. A placed icicle stays where it was put until it is reused.
class IcicleHandler : public Engine::Component {
public:
    Engine::Prefab icicleTemplate;
    int poolSize = 0;

    // The handler of the running scene; empty before one is created and after it is destroyed.
    static inline Engine::Weak<IcicleHandler> instance;

    static void Describe(Engine::FieldList<IcicleHandler>& f) {
        f.Add("icicleTemplate", &IcicleHandler::icicleTemplate).Add("poolSize", &IcicleHandler::poolSize);
    }

    void Awake() override;
    void Start() override;

    void SpawnIcicle(Vec3 pos, Quat rot);

private:
    // A first-in first-out ring: the front is at `poolFront`, and a spawned icicle goes to the
    // back by moving the front past it, so the queue turns without allocating.
    std::vector<Engine::Weak<Icicle>> iciclePool;
    size_t poolFront = 0;
};
