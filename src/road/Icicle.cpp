/*
 * Fetches the mesh renderer on enable; Spawn then places the icicle and tweens its blend shape
 * weight.
 */
#include "road/Icicle.h"

#include "platform/anim/SkinnedMeshRenderer.h"
#include "platform/core/Object.h"
#include "platform/core/Random.h"
#include "platform/sequence/Tween.h"

void Icicle::OnEnable() {
    rend = Engine::WeakRef(object().GetComponent<Engine::SkinnedMeshRenderer>());
}

void Icicle::Spawn(Vec3 pos, Quat rot) {
    transform().SetPosition(pos + Vec3{1.7f, -1.6f, 0});
    transform().SetRotation(rot);
    rend->SetBlendShapeWeight(0, RandomFloat(10, 25));
    // The start is at most 25 and the end at least 40, so the tween always lengthens the icicle.
    Engine::Tween::Value(object(), rend->GetBlendShapeWeight(0), RandomFloat(40, 100), 0.3f)
        .OnUpdate([this](float weight) { rend->SetBlendShapeWeight(0, weight); });
}
