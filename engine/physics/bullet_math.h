#pragma once
// Conversions between the engine's math types and Bullet's. Both use the same
// component order and the same quaternion product, so they map one to one.
#include <btBulletDynamicsCommon.h>

#include "engine/core/math.h"

namespace kv::bt {

inline btVector3 vec(Vec3 v) { return {v.x, v.y, v.z}; }
inline Vec3 vec(const btVector3& v) { return {v.x(), v.y(), v.z()}; }
inline btQuaternion quat(Quat q) { return {q.x, q.y, q.z, q.w}; }
inline Quat quat(const btQuaternion& q) { return {q.x(), q.y(), q.z(), q.w()}; }
inline btTransform pose(Vec3 p, Quat q) { return btTransform(quat(q), vec(p)); }

}  // namespace kv::bt
