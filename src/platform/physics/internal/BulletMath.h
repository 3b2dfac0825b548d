#pragma once

#include "platform/core/Quat.h"
#include "platform/core/Vec3.h"

class btQuaternion;
class btTransform;
class btVector3;

// Conversions between the engine's maths and Bullet's, for the physics sources that include Bullet.
namespace Engine::internal {

btVector3 ToBullet(Vec3 v);
btQuaternion ToBullet(Quat q);
btTransform ToBullet(Vec3 position, Quat rotation);
Vec3 FromBullet(const btVector3& v);
Quat FromBullet(const btQuaternion& q);

} // namespace Engine::internal
