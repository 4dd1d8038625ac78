/*
 * Supplies the shader stages for shadow depth, surfaces, sky, particles, the stretched picture and
 * the UI. The depth stages fill the map that the surface fragment stage compares against, while
 * the sky sits on the far plane, so it is drawn after the solid surfaces with a depth test that
 * passes equal values. Both surface stages need the same defines, since vFog must exist in both or
 * in neither. CONTACT and POINTS also need CONTACT_N and POINTS_N, at most 4, the size of the
 * uniform arrays. Surfaces and particles repeat one fog formula and match only while it stays the
 * same.
 */
#pragma once
// GLSL sources of the renderer (OpenGL 3.3 core).

namespace frontend::shaders {

// Lit surfaces: directional sun with a shadow map, up to four point lights,
// ambient, contact shadows under vehicles, emission and fog. Both stages are
// compiled per feature set (TEXTURE, UNLIT, SHADOWS, ONE_TAP, CONTACT,
// POINTS, FOG, VERTEX_FOG, INSTANCED defined or not) so no pixel pays for
// what a frame does not use. Without the #version line: the defines go in
// between.
inline constexpr const char* kSurfaceVertexBody = R"(
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUV;
layout(location = 3) in vec4 aColor;
#ifdef INSTANCED
layout(location = 4) in vec4 aInstance0;
layout(location = 5) in vec4 aInstance1;
layout(location = 6) in vec4 aInstance2;
layout(location = 7) in vec4 aInstance3;
layout(location = 8) in vec4 aInstanceColor;
#endif
uniform mat4 uModel;
uniform mat3 uNormalMatrix;
uniform mat4 uViewProj;
uniform vec2 uUVOffset;
uniform vec3 uCameraPos;
uniform float uFogDensity;
out vec3 vWorld;
out vec3 vNormal;
out vec2 vUV;
out vec4 vColor;
#ifdef VERTEX_FOG
out float vFog;
#endif
void main() {
#ifdef INSTANCED
  mat4 model = uModel * mat4(aInstance0, aInstance1, aInstance2, aInstance3);
  vNormal = mat3(model) * aNormal;  // copies are scaled nearly evenly; the fragment stage normalizes
  vColor = aColor * aInstanceColor;
#else
  mat4 model = uModel;
  vNormal = uNormalMatrix * aNormal;
  vColor = aColor;
#endif
  vec4 world = model * vec4(aPos, 1.0);
  vWorld = world.xyz;
  vUV = aUV + uUVOffset;
#ifdef VERTEX_FOG
  float fd = length(world.xyz - uCameraPos) * uFogDensity;
  vFog = exp(-fd * fd);
#endif
  gl_Position = uViewProj * world;
}
)";

// Without the #version line: the feature defines go in between.
inline constexpr const char* kSurfaceFragmentBody = R"(
in vec3 vWorld;
in vec3 vNormal;
in vec2 vUV;
in vec4 vColor;
#ifdef VERTEX_FOG
in float vFog;
#endif
out vec4 fragColor;

uniform vec4 uColor;
uniform sampler2D uTexture;
uniform float uEmission;

uniform vec3 uCameraPos;
uniform vec3 uSunDir;      // direction the light travels
uniform vec3 uSunColor;    // colour x intensity
uniform vec3 uAmbient;

uniform sampler2DShadow uShadowMap;
#ifdef STILL_MAP
uniform sampler2DShadow uStillShadowMap;  // the still casters, drawn once; uShadowMap holds the moving ones
#endif
uniform mat4 uShadowMatrix;
uniform float uShadowTexel;   // world size of one shadow-map texel
uniform vec3 uShadowCenter;
uniform float uShadowRadius;

uniform vec4 uPointPos[4];    // xyz, range
uniform vec3 uPointColor[4];

// Vehicles that darken what is right under them (world space, upright).
uniform vec4 uVehiclePos[4];   // footprint centre xyz, w = height of the lowest point
uniform vec4 uVehicleAxes[4];  // xz of the right axis, xz of the forward axis
uniform vec2 uVehicleHalf[4];  // half width, half length
uniform int uSelfVehicle;

uniform vec3 uFogColor;
uniform float uFogDensity;

float sunShadow(vec3 n) {
#ifdef SHADOWS
  // Past the shadowed area's edge nothing is looked up (most of a far city).
  float reach = length(vWorld.xz - uShadowCenter.xz) / uShadowRadius;
  if (reach >= 1.0) return 1.0;
  vec3 p = vWorld + n * (uShadowTexel * 1.5);
  vec4 s = uShadowMatrix * vec4(p, 1.0);
  vec3 c = s.xyz / s.w;
  if (c.x <= 0.0 || c.x >= 1.0 || c.y <= 0.0 || c.y >= 1.0 || c.z >= 1.0) return 1.0;
#ifdef ONE_TAP
  // One tap blending 2x2 texels in the depth comparison.
  float lit = texture(uShadowMap, c);
#else
  // Four taps, each blending 2x2 texels in the depth comparison: soft edges.
  float t = 0.75 / float(textureSize(uShadowMap, 0).x);
  float lit = 0.25 * (texture(uShadowMap, c + vec3(-t, -t, 0.0)) + texture(uShadowMap, c + vec3(t, -t, 0.0)) +
                      texture(uShadowMap, c + vec3(-t, t, 0.0)) + texture(uShadowMap, c + vec3(t, t, 0.0)));
#endif
#ifdef STILL_MAP
  lit = min(lit, texture(uStillShadowMap, c));
#endif
  // Fade out towards the edge of the shadowed area.
  float edge = smoothstep(0.8, 1.0, reach);
  return mix(lit, 1.0, edge);
#else
  return 1.0;
#endif
}

float contactShadow() {
  float dark = 0.0;
#ifdef CONTACT
  // CONTACT_N vehicles, a count fixed per compiled variant: a loop of known
  // length without branches unrolls into straight code, where a software
  // rasterizer would otherwise keep a lane mask through every iteration.
  for (int i = 0; i < CONTACT_N; ++i) {
    vec2 d = vWorld.xz - uVehiclePos[i].xz;
    vec2 q = vec2(dot(d, uVehicleAxes[i].xy), dot(d, uVehicleAxes[i].zw)) / (uVehicleHalf[i] * 1.15);
    float footprint = 1.0 - smoothstep(0.55, 1.0, length(q));
    float below = uVehiclePos[i].w - vWorld.y;  // metres under the vehicle's lowest point
    float near = (1.0 - smoothstep(0.0, 1.5, below)) * smoothstep(-0.35, -0.05, below);
    float other = i == uSelfVehicle ? 0.0 : 1.0;  // a vehicle does not darken itself
    dark = max(dark, footprint * near * other);
  }
#endif
  return 1.0 - 0.6 * dark;
}

void main() {
  vec4 base = uColor * vColor;
#ifdef TEXTURE
  base *= texture(uTexture, vUV);
#endif
#ifdef UNLIT
  vec3 rgb = base.rgb;
#else
  vec3 n = normalize(vNormal);
  if (!gl_FrontFacing) n = -n;
  vec3 l = -uSunDir;
  float diffuse = max(dot(n, l), 0.0);
  float shadow = diffuse > 0.0 ? sunShadow(n) : 1.0;
  vec3 h = normalize(l + normalize(uCameraPos - vWorld));
  float s = max(dot(n, h), 0.0) * step(0.0, diffuse);
  float s2 = s * s, s4 = s2 * s2, s8 = s4 * s4, s16 = s8 * s8;
  float highlight = s16 * s16 * s16 * 0.25;  // a highlight of power 48
  // Ambient from above is a little brighter than from below.
  vec3 ambient = uAmbient * (0.85 + 0.15 * n.y);
  vec3 light = uSunColor * (diffuse * shadow) + ambient * contactShadow();
#ifdef POINTS
  for (int i = 0; i < POINTS_N; ++i) {  // a count fixed per variant, as CONTACT_N
    vec3 d = uPointPos[i].xyz - vWorld;
    float dist = length(d);
    float att = clamp(1.0 - dist / uPointPos[i].w, 0.0, 1.0);
    light += uPointColor[i] * max(dot(n, d / max(dist, 1e-4)), 0.0) * att * att;
  }
#endif
  vec3 rgb = base.rgb * light + uSunColor * (highlight * shadow);
#endif
  rgb += uColor.rgb * uEmission;
#ifdef VERTEX_FOG
  rgb = mix(uFogColor, rgb, vFog);
#elif defined(FOG)
  float fd = length(vWorld - uCameraPos) * uFogDensity;
  rgb = mix(uFogColor, rgb, exp(-fd * fd));
#endif
  fragColor = vec4(rgb, base.a);
}
)";

// Depth only, for the shadow map.
inline constexpr const char* kDepthVertex = R"(#version 330 core
layout(location = 0) in vec3 aPos;
uniform mat4 uModel;
uniform mat4 uViewProj;
void main() { gl_Position = uViewProj * uModel * vec4(aPos, 1.0); }
)";

// The depth pass for instanced copies. Each copy's matrix arrives as four columns in attributes 4
// to 7, the same slots as in the surface stage, so one vertex layout serves both. The order uModel
// * instance must also match the surface stage, or shadows would part from the copies that cast
// them. For example, with uModel moving by 10 along x and a copy's matrix moving by 2, a vertex at
// the origin lands at x = 12 in both passes. The copy's colour in slot 8 is not declared, because
// depth does not depend on it. Here uViewProj is the shadow map's projection, not the camera's.
inline constexpr const char* kDepthInstancedVertex = R"(#version 330 core
layout(location = 0) in vec3 aPos;
layout(location = 4) in vec4 aInstance0;
layout(location = 5) in vec4 aInstance1;
layout(location = 6) in vec4 aInstance2;
layout(location = 7) in vec4 aInstance3;
uniform mat4 uModel;
uniform mat4 uViewProj;
void main() {
  gl_Position = uViewProj * uModel * mat4(aInstance0, aInstance1, aInstance2, aInstance3) * vec4(aPos, 1.0);
}
)";

// Particles: camera-facing discs made on the CPU, soft at the rim, fogged
// like the surfaces behind them.
inline constexpr const char* kParticleVertex = R"(#version 330 core
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec2 aCorner;
layout(location = 2) in vec4 aColor;
uniform mat4 uViewProj;
uniform vec3 uCameraPos;
uniform float uFogDensity;
out vec2 vCorner;
out vec4 vColor;
out float vFog;
void main() {
  vCorner = aCorner;
  vColor = aColor;
  float fd = length(aPos - uCameraPos) * uFogDensity;
  vFog = exp(-fd * fd);
  gl_Position = uViewProj * vec4(aPos, 1.0);
}
)";

// Here r is the squared distance from the disc's centre, which saves a square root; the corners of
// the quad, where it reaches 1, are discarded. Opacity falls as (1 - r) squared: halfway out, at
// vCorner (0.5, 0), r is 0.25 and 0.5625 of the alpha remains. The additive branch multiplies
// alpha and fog into the colour itself and fades to black with distance, since adding the fog
// colour would brighten a background that is already fogged. The other branch fades towards the
// fog colour and leaves its alpha unmultiplied, so it needs ordinary source-alpha blending. The
// two branches therefore call for different blend settings.
inline constexpr const char* kParticleFragment = R"(#version 330 core
in vec2 vCorner;
in vec4 vColor;
in float vFog;
out vec4 fragColor;
uniform vec3 uFogColor;
uniform int uAdditive;
void main() {
  float r = dot(vCorner, vCorner);
  if (r >= 1.0) discard;
  float a = vColor.a * (1.0 - r) * (1.0 - r);
  if (uAdditive != 0) fragColor = vec4(vColor.rgb * a * vFog, 1.0);
  else fragColor = vec4(mix(uFogColor, vColor.rgb, vFog), a);
}
)";

// Empty on purpose: the rasterizer writes the depth from gl_Position, so the pass needs no colour
// output, and leaving gl_FragDepth alone lets the hardware reject hidden fragments early. It pairs
// with both depth vertex stages, as it takes no inputs from them. No texture is sampled here, so a
// caster throws the shadow of its whole mesh, including texels that its picture leaves
// transparent. Nor is any bias added in this stage; the surface shader instead moves its lookup
// point 1.5 shadow texels along the normal, for example 6 cm when a texel covers 4 cm.
inline constexpr const char* kDepthFragment = R"(#version 330 core
void main() {}
)";

// The sky behind everything: a gradient (or a panorama texture) by view
// direction, a sun glow, and fog towards the horizon.
inline constexpr const char* kSkyVertex = R"(#version 330 core
uniform mat4 uInvViewProj;
out vec3 vDir;
void main() {
  vec2 p = vec2(float((gl_VertexID << 1) & 2), float(gl_VertexID & 2)) * 2.0 - 1.0;
  vec4 a = uInvViewProj * vec4(p, -1.0, 1.0);
  vec4 b = uInvViewProj * vec4(p, 1.0, 1.0);
  vDir = b.xyz / b.w - a.xyz / a.w;
  gl_Position = vec4(p, 1.0, 1.0);  // on the far plane: only where nothing was drawn
}
)";

// A panorama is looked up by angle: facing +z at eye level gives uv (0.5, 0.5), and +x gives u =
// 0.75. Without one, the square root makes the gradient climb quickly, so d.y = 0.25 is already
// halfway to the zenith colour, while below the horizon the ground colour is complete at d.y =
// -0.25. Despite its name s256 holds the 128th power, and its square, the 256th, draws the tight
// sun disc; s16 gives the wide glow. The 0.06 keeps the cloud division finite at the horizon. Fog
// comes last so that it covers glow and clouds alike, fully at the horizon and not at all from
// |d.y| = 0.35.
inline constexpr const char* kSkyFragment = R"(#version 330 core
in vec3 vDir;
out vec4 fragColor;
uniform vec3 uZenith;
uniform vec3 uHorizon;
uniform vec3 uGround;
uniform vec3 uSunDir;
uniform vec3 uSunColor;
uniform int uHasTexture;
uniform sampler2D uTexture;
uniform vec3 uTint;
uniform int uFog;
uniform vec3 uFogColor;
uniform int uHasClouds;
uniform sampler2D uClouds;
void main() {
  vec3 d = normalize(vDir);
  vec3 c;
  if (uHasTexture != 0) {
    vec2 uv = vec2(atan(d.x, d.z) / 6.2831853 + 0.5, asin(clamp(d.y, -1.0, 1.0)) / 3.1415927 + 0.5);
    c = texture(uTexture, uv).rgb * uTint;
  } else if (d.y >= 0.0) {
    c = mix(uHorizon, uZenith, sqrt(d.y));
  } else {
    c = mix(uHorizon, uGround, min(-d.y * 4.0, 1.0));
  }
  float sun = max(dot(d, -uSunDir), 0.0);
  float s2 = sun * sun, s4 = s2 * s2, s8 = s4 * s4, s16 = s8 * s8;
  float s256 = s16 * s16; s256 *= s256; s256 *= s256;
  c += uSunColor * (s256 * s256 * 1.5 + s16 * 0.12);
  if (uHasClouds != 0 && d.y > 0.0) {
    // A flat layer of cloud high above: its picture repeats over the ceiling
    // and thins out towards the horizon.
    vec2 uv = d.xz / (d.y + 0.06) * 0.18;
    vec4 cloud = texture(uClouds, uv);
    float a = cloud.a * smoothstep(0.0, 0.25, d.y);
    vec3 lit = cloud.rgb * (0.75 + 0.35 * uSunColor) + uSunColor * 0.25 * s16;
    c = mix(c, lit, a);
  }
  if (uFog != 0) c = mix(c, uFogColor, 1.0 - smoothstep(0.0, 0.35, abs(d.y)));
  fragColor = vec4(c, 1.0);
}
)";

// The 3D pass's picture, drawn at a render scale below 1, stretched over
// the window with filtering.
inline constexpr const char* kBlitVertex = R"(#version 330 core
out vec2 vUV;
void main() {
  vec2 p = vec2(float((gl_VertexID << 1) & 2), float(gl_VertexID & 2));
  vUV = p;
  gl_Position = vec4(p * 2.0 - 1.0, 0.0, 1.0);
}
)";

// The vertex stage makes one triangle with uv corners (0,0), (2,0) and (0,2); the part beyond 1 is
// clipped, so vUV runs from 0 to 1 across the window and no vertex data is needed. Smoothness
// comes from the filter set on the picture's texture, not from this code: at a scale of 0.5 each
// texel spreads over 2x2 window pixels, and nearest filtering would show them as blocks. Alpha is
// forced to 1 because blending in the 3D pass can leave other values in the picture. The triangle
// lies at middle depth, so depth testing has to be off for it to cover everything.
inline constexpr const char* kBlitFragment = R"(#version 330 core
in vec2 vUV;
out vec4 fragColor;
uniform sampler2D uPicture;
void main() { fragColor = vec4(texture(uPicture, vUV).rgb, 1.0); }
)";

// UI: rounded rectangles (solid or a picture) with soft edges for shadows,
// radial fills, and distance-field text. The fragment stage is compiled once
// for each kind of quad (TEXT, PICTURE, RADIAL defined or not): a software
// rasterizer works through every branch of a shader for every pixel, so one
// shader for all kinds would make each text pixel pay for the rounded box,
// the picture and the radial fill as well.
inline constexpr const char* kUiVertex = R"(#version 330 core
layout(location = 0) in vec2 aPos;
layout(location = 1) in vec2 aUV;
layout(location = 2) in vec4 aColor;
layout(location = 3) in vec2 aLocal;
layout(location = 4) in vec2 aHalf;
layout(location = 5) in vec4 aParams;
uniform vec2 uViewport;
out vec2 vUV;
out vec4 vColor;
out vec2 vLocal;
out vec2 vHalf;
out vec4 vParams;
void main() {
  vUV = aUV;
  vColor = aColor;
  vLocal = aLocal;
  vHalf = aHalf;
  vParams = aParams;
  gl_Position = vec4(aPos / uViewport * 2.0 - 1.0, 0.0, 1.0);
}
)";

// Without the #version line: the kind's defines go in between.
inline constexpr const char* kUiFragmentBody = R"(
in vec2 vUV;
in vec4 vColor;
in vec2 vLocal;
in vec2 vHalf;
in vec4 vParams;   // corner radius, softness, (kind), radial fill
out vec4 fragColor;
uniform sampler2D uAtlas;
uniform sampler2D uSprite;
float roundedBox(vec2 p, vec2 halfSize, float r) {
  vec2 q = abs(p) - halfSize + vec2(r);
  return length(max(q, 0.0)) + min(max(q.x, q.y), 0.0) - r;
}
void main() {
#ifdef TEXT
  float d = texture(uAtlas, vUV).r;
  float w = max(fwidth(d) * 0.75, 0.002) + vParams.y;
  fragColor = vec4(vColor.rgb, vColor.a * smoothstep(0.5 - w, 0.5 + w, d));
#else
  float r = min(vParams.x, min(vHalf.x, vHalf.y));
  float soft = max(vParams.y, 0.5);
  float cover = 1.0 - smoothstep(-soft, soft, roundedBox(vLocal, vHalf, r));
#ifdef RADIAL
  // Radial fill from the bottom, clockwise.
  float turn = atan(-vLocal.x, -vLocal.y) / 6.2831853;
  if (turn < 0.0) turn += 1.0;
  if (turn > vParams.w) cover = 0.0;
#endif
  vec4 c = vColor;
#ifdef PICTURE
  c *= texture(uSprite, vUV);
#endif
  fragColor = vec4(c.rgb, c.a * cover);
#endif
}
)";

}  // namespace frontend::shaders
