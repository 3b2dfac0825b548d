/*
 * Fills a ring of icicles at start and hands them out in turn. A spawn needs Start to have run
 * with a positive poolSize.
 */
#include "road/IcicleHandler.h"

#include "platform/core/SceneLoader.h"
#include "road/Icicle.h"

void IcicleHandler::Awake() {
    instance = Engine::WeakRef(this);
}

void IcicleHandler::Start() {
    iciclePool.clear();
    poolFront = 0;
    iciclePool.reserve(static_cast<size_t>(poolSize));
    for (int i = 0; i < poolSize; ++i) {
        Engine::Object* copy =
            Engine::Instantiate(icicleTemplate, transform().position(), Quat::Identity(), &transform());
        Engine::Weak<Icicle> icicle = Engine::WeakRef(copy->GetComponent<Icicle>());
        copy->SetActive(false);
        iciclePool.push_back(icicle);
    }
}

void IcicleHandler::SpawnIcicle(Vec3 pos, Quat rot) {
    Icicle* icicle = iciclePool[poolFront].Get();
    // Activated before Spawn, because the icicle fetches its renderer in OnEnable and Spawn uses
    // it.
    icicle->object().SetActive(true);
    icicle->Spawn(pos, rot);
    // With 3 icicles the front runs 0, 1, 2, 0.
    poolFront = (poolFront + 1) % iciclePool.size();
}
