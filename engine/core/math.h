/*
 * Supplies the value arithmetic from which poses are composed: vectors are scaled componentwise,
 * turned by a quaternion and then added to an offset. Degenerate input to the normalizing helpers
 * yields a fixed fallback (zero vector or identity) instead of a division by zero, and
 * lookRotation tests for that fallback. The operators do not renormalize, so code that chains many
 * rotations has to call normalized() itself.
 */
#pragma once
// Small vector, quaternion and colour types of the engine. Rotations are unit
// quaternions; angles given to helpers are in degrees. Left-handed, y up,
// z forward, like the scenes' designer data.
#include <algorithm>
#include <cmath>

namespace kv {

constexpr float kPi = 3.14159265358979323846f;
constexpr float kDeg2Rad = kPi / 180.0f;
constexpr float kRad2Deg = 180.0f / kPi;

struct Vec2 {
  float x = 0, y = 0;
  constexpr Vec2() = default;
  constexpr Vec2(float x_, float y_) : x(x_), y(y_) {}
  constexpr Vec2 operator+(Vec2 o) const { return {x + o.x, y + o.y}; }
  constexpr Vec2 operator-(Vec2 o) const { return {x - o.x, y - o.y}; }
  constexpr Vec2 operator*(float s) const { return {x * s, y * s}; }
  // Exact comparison of each member, with no tolerance for rounding.
  constexpr bool operator==(const Vec2&) const = default;
};

struct Vec3 {
  float x = 0, y = 0, z = 0;
  constexpr Vec3() = default;
  constexpr Vec3(float x_, float y_, float z_) : x(x_), y(y_), z(z_) {}
  constexpr Vec3 operator+(Vec3 o) const { return {x + o.x, y + o.y, z + o.z}; }
  constexpr Vec3 operator-(Vec3 o) const { return {x - o.x, y - o.y, z - o.z}; }
  constexpr Vec3 operator-() const { return {-x, -y, -z}; }
  constexpr Vec3 operator*(float s) const { return {x * s, y * s, z * s}; }
  constexpr Vec3 operator/(float s) const { return {x / s, y / s, z / s}; }
  Vec3& operator+=(Vec3 o) { x += o.x; y += o.y; z += o.z; return *this; }
  Vec3& operator-=(Vec3 o) { x -= o.x; y -= o.y; z -= o.z; return *this; }
  Vec3& operator*=(float s) { x *= s; y *= s; z *= s; return *this; }
  constexpr bool operator==(const Vec3&) const = default;
  float length() const { return std::sqrt(x * x + y * y + z * z); }
  constexpr float sqrLength() const { return x * x + y * y + z * z; }
  // A length of 1e-9 or less gives the zero vector, so a caller can detect a missing direction by
  // its length.
  Vec3 normalized() const {
    float l = length();
    return l > 1e-9f ? *this / l : Vec3{};
  }
  static constexpr Vec3 zero() { return {0, 0, 0}; }
  static constexpr Vec3 one() { return {1, 1, 1}; }
  static constexpr Vec3 up() { return {0, 1, 0}; }
  static constexpr Vec3 forward() { return {0, 0, 1}; }
  static constexpr Vec3 right() { return {1, 0, 0}; }
};

constexpr Vec3 operator*(float s, Vec3 v) { return v * s; }
constexpr float dot(Vec3 a, Vec3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
// The operand order sets the sign: cross(up, forward) is right, and swapping them gives left.
constexpr Vec3 cross(Vec3 a, Vec3 b) {
  return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
constexpr Vec3 scale(Vec3 a, Vec3 b) { return {a.x * b.x, a.y * b.y, a.z * b.z}; }
inline float distance(Vec3 a, Vec3 b) { return (a - b).length(); }
// t is not clamped: 0 gives a, 1 gives b, and 2 goes as far again past b.
inline Vec3 lerp(Vec3 a, Vec3 b, float t) { return a + (b - a) * t; }

struct Quat {
  float x = 0, y = 0, z = 0, w = 1;
  constexpr Quat() = default;
  constexpr Quat(float x_, float y_, float z_, float w_) : x(x_), y(y_), z(z_), w(w_) {}
  constexpr bool operator==(const Quat&) const = default;
  static constexpr Quat identity() { return {}; }

  // The right operand acts first: (a * b) * v equals a * (b * v). Swapping the operands generally
  // gives another rotation.
  constexpr Quat operator*(Quat q) const {
    return {w * q.x + x * q.w + y * q.z - z * q.y, w * q.y - x * q.z + y * q.w + z * q.x,
            w * q.z + x * q.y - y * q.x + z * q.w, w * q.w - x * q.x - y * q.y - z * q.z};
  }
  // Short form of q * v * conjugate(q), valid only for a unit quaternion. A quarter turn about y
  // takes (0, 0, 1) to (1, 0, 0).
  Vec3 operator*(Vec3 v) const {
    Vec3 u{x, y, z};
    Vec3 t = cross(u, v) * 2.0f;
    return v + t * w + cross(u, t);
  }
  constexpr Quat conjugate() const { return {-x, -y, -z, w}; }
  // Dividing by the squared length makes this hold for non-unit quaternions too; conjugate()
  // matches it only at unit length. An all-zero quaternion gives identity.
  Quat inverse() const {
    float n = x * x + y * y + z * z + w * w;
    return n > 0 ? Quat{-x / n, -y / n, -z / n, w / n} : Quat{};
  }
  Quat normalized() const {
    float n = std::sqrt(x * x + y * y + z * z + w * w);
    return n > 1e-9f ? Quat{x / n, y / n, z / n, w / n} : Quat{};
  }
  // A quaternion holds half the angle: 90 degrees about y gives y = w = 0.7071.
  static Quat angleAxis(float degrees, Vec3 axis) {
    Vec3 a = axis.normalized();
    float h = degrees * kDeg2Rad * 0.5f;
    float s = std::sin(h);
    return {a.x * s, a.y * s, a.z * s, std::cos(h)};
  }
  // Rotation about z, then x, then y (degrees), the designer data's convention.
  static Quat euler(float xDeg, float yDeg, float zDeg) {
    return angleAxis(yDeg, Vec3::up()) * angleAxis(xDeg, Vec3::right()) *
           angleAxis(zDeg, Vec3::forward());
  }
  static Quat euler(Vec3 e) { return euler(e.x, e.y, e.z); }
  // Heading about the vertical axis, in degrees (0 = +z, 90 = +x).
  float yawDegrees() const {
    // Only the x and z parts of the turned forward axis count, so the result lies in -180 to 180:
    // facing -x reads -90, not 270.
    Vec3 f = (*this) * Vec3::forward();
    return std::atan2(f.x, f.z) * kRad2Deg;
  }
  static Quat lookRotation(Vec3 forward, Vec3 up = Vec3::up());
};

// For unit quaternions this is the cosine of half the angle between them; a negative value means
// they lie on opposite signs, which slerp corrects.
inline float dot(Quat a, Quat b) { return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w; }
Quat slerp(Quat a, Quat b, float t);

struct Color {
  float r = 1, g = 1, b = 1, a = 1;
  constexpr Color() = default;
  constexpr Color(float r_, float g_, float b_, float a_ = 1) : r(r_), g(g_), b(b_), a(a_) {}
  constexpr bool operator==(const Color&) const = default;
  static constexpr Color white() { return {1, 1, 1, 1}; }
  static constexpr Color black() { return {0, 0, 0, 1}; }
  static constexpr Color clear() { return {0, 0, 0, 0}; }
  static constexpr Color green() { return {0, 1, 0, 1}; }
  static constexpr Color red() { return {1, 0, 0, 1}; }
};

inline float clamp01(float v) { return std::clamp(v, 0.0f, 1.0f); }
// Lands exactly on target instead of overshooting: from 1 towards 5 with step 2 gives 3, then 5.
// maxDelta must not be negative, or the value moves away.
inline float moveTowards(float current, float target, float maxDelta) {
  if (std::fabs(target - current) <= maxDelta) return target;
  return current + (target > current ? maxDelta : -maxDelta);
}

}  // namespace kv
