/*
 * Copies vectors, quaternions and poses between the engine's types and Bullet's component by
 * component, x, y, z and w in the same order, with no change of axes or units.
 */
#include "platform/physics/internal/BulletMath.h"

#include <LinearMath/btTransform.h>

namespace Engine::internal {

btVector3 ToBullet(Vec3 v) {
    return {v.x, v.y, v.z};
}

btQuaternion ToBullet(Quat q) {
    return {q.x, q.y, q.z, q.w};
}

btTransform ToBullet(Vec3 position, Quat rotation) {
    return btTransform(ToBullet(rotation), ToBullet(position));
}

Vec3 FromBullet(const btVector3& v) {
    return {v.x(), v.y(), v.z()};
}

Quat FromBullet(const btQuaternion& q) {
    return {q.x(), q.y(), q.z(), q.w()};
}

} // namespace Engine::internal
