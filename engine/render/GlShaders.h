// Shader sources, written once in GLSL ES 3.00. The backend puts "#version 300 es" and the
// precision lines in front on ES, "#version 330 core" on desktop GL.
#pragma once

namespace engine::internal::shaders {

// Lit and unlit meshes.
inline constexpr const char* kMeshVertex = R"(
layout(location = 0) in vec3 a_position;
layout(location = 1) in vec3 a_normal;
layout(location = 2) in vec2 a_uv;
layout(location = 3) in vec4 a_color;
uniform mat4 u_model;
uniform mat4 u_viewProj;
uniform mat3 u_normalMatrix;
uniform vec4 u_uvTransform;   // xy tiling, zw offset
out vec3 v_worldPos;
out vec3 v_normal;
out vec2 v_uv;
out vec4 v_color;
void main() {
    vec4 world = u_model * vec4(a_position, 1.0);
    v_worldPos = world.xyz;
    v_normal = u_normalMatrix * a_normal;
    v_uv = a_uv * u_uvTransform.xy + u_uvTransform.zw;
    v_color = a_color;
    gl_Position = u_viewProj * world;
}
)";

// Has to stand in front of a fragment body that calls SampleTexture or FogFactor, since GLSL wants
// a function declared before its use. FogFactor gives 1 for a clear surface and 0 for one fully in
// fog: with start 10 and end 50, a point 20 away gets (50 - 20) / 40 = 0.75. The max() keeps the
// division valid when start and end are equal; the fog then becomes a hard edge at that distance.
inline constexpr const char* kCommonFragment = R"(
uniform vec3 u_cameraPos;
uniform vec4 u_fogColor;
uniform vec3 u_fog;          // x start, y end, z 1 when on
uniform float u_alphaTexture;  // 1: a one-byte texture (R8) of coverage, drawn as white
vec4 SampleTexture(sampler2D t, vec2 uv) {
    vec4 c = texture(t, uv);
    return u_alphaTexture > 0.5 ? vec4(1.0, 1.0, 1.0, c.r) : c;
}
float FogFactor(vec3 worldPos) {
    if (u_fog.z < 0.5) return 1.0;
    float d = distance(worldPos, u_cameraPos);
    return clamp((u_fog.y - d) / max(u_fog.y - u_fog.x, 0.0001), 0.0, 1.0);
}
)";

// Needs kCommonFragment in front. The light direction is negated because it points away from the
// light, and it must arrive with unit length, as it is not normalized here. Back faces flip the
// normal so the side being looked at is the one lit. Emission is added after lighting, so shade
// does not darken it, but before fog, so distance still hides it. Fog leaves alpha alone.
inline constexpr const char* kMeshFragment = R"(
in vec3 v_worldPos;
in vec3 v_normal;
in vec2 v_uv;
in vec4 v_color;
uniform sampler2D u_texture;
uniform vec4 u_color;
uniform vec3 u_emission;
uniform vec3 u_lightDir;     // direction the light travels
uniform vec3 u_lightColor;
uniform vec3 u_ambient;
uniform float u_lit;
uniform float u_fogFade;     // 1: fog colours the surface; 0: fog fades it out (additive)
layout(location = 0) out vec4 o_color;
void main() {
    vec4 albedo = SampleTexture(u_texture, v_uv) * u_color * v_color;
    vec3 rgb = albedo.rgb;
    if (u_lit > 0.5) {
        vec3 n = normalize(v_normal);
        if (!gl_FrontFacing) n = -n;
        float diffuse = max(dot(n, -u_lightDir), 0.0);
        rgb = albedo.rgb * (u_ambient + u_lightColor * diffuse);
    }
    rgb += u_emission;
    float f = FogFactor(v_worldPos);
    rgb = u_fogFade > 0.5 ? mix(u_fogColor.rgb, rgb, f) : rgb * f;
    o_color = vec4(rgb, albedo.a);
}
)";

// Particles, lines, blob shadows and world-space UI: positions already in world space (or canvas
// space with u_model), colour per vertex.
inline constexpr const char* kDynamicVertex = R"(
layout(location = 0) in vec3 a_position;
layout(location = 1) in vec2 a_uv;
layout(location = 2) in vec4 a_color;
uniform mat4 u_model;
uniform mat4 u_viewProj;
out vec3 v_worldPos;
out vec2 v_uv;
out vec4 v_color;
void main() {
    vec4 world = u_model * vec4(a_position, 1.0);
    v_worldPos = world.xyz;
    v_uv = a_uv;
    v_color = a_color;
    gl_Position = u_viewProj * world;
}
)";

// Needs kCommonFragment for SampleTexture, FogFactor and u_fogColor. With u_useFog at 0 the fog
// step is skipped whatever u_fog holds. At a fog factor of 0.25 the mixing branch gives a quarter
// of the surface colour and three quarters fog, while the fading branch gives a quarter of the
// colour and adds no fog colour.
inline constexpr const char* kDynamicFragment = R"(
in vec3 v_worldPos;
in vec2 v_uv;
in vec4 v_color;
uniform sampler2D u_texture;
uniform vec4 u_color;
uniform float u_fogFade;
uniform float u_useFog;
layout(location = 0) out vec4 o_color;
void main() {
    vec4 c = SampleTexture(u_texture, v_uv) * u_color * v_color;
    if (u_useFog > 0.5) {
        float f = FogFactor(v_worldPos);
        c.rgb = u_fogFade > 0.5 ? mix(u_fogColor.rgb, c.rgb, f) : c.rgb * f;
    }
    o_color = c;
}
)";

// Sky: one triangle covering the screen at the far plane; the view direction is rebuilt per pixel.
inline constexpr const char* kSkyVertex = R"(
uniform mat4 u_invViewProj;   // of the view without translation
out vec3 v_dir;
void main() {
    vec2 p = vec2(float((gl_VertexID << 1) & 2), float(gl_VertexID & 2)) * 2.0 - 1.0;
    vec4 w = u_invViewProj * vec4(p, 1.0, 1.0);
    v_dir = w.xyz / w.w;
    gl_Position = vec4(p, 1.0, 1.0);
}
)";

// Turns the view direction about +Y first, so the rotation applies to all three modes. In the
// panorama, +Z lands on u = 0.5, +X on 0.75 and straight up on v = 1; the clamp keeps rounding
// from pushing asin out of its domain. In the gradient a larger exponent leaves the horizon colour
// sooner: exponent 2 at height 0.25 gives pow(0.25, 0.5) = 0.5, halfway to the top colour. Below
// the horizon -h is used because pow is undefined for a negative base.
inline constexpr const char* kSkyFragment = R"(
in vec3 v_dir;
uniform int u_mode;           // 0 gradient, 1 cube, 2 panorama
uniform vec4 u_top;
uniform vec4 u_horizon;
uniform vec4 u_bottom;
uniform float u_exponent;
uniform float u_exposure;
uniform float u_rotation;     // radians about +Y
uniform samplerCube u_cube;
uniform sampler2D u_panorama;
layout(location = 0) out vec4 o_color;
const float PI = 3.14159265;
void main() {
    vec3 d = normalize(v_dir);
    float c = cos(u_rotation), s = sin(u_rotation);
    d = vec3(c * d.x - s * d.z, d.y, s * d.x + c * d.z);
    vec3 rgb;
    if (u_mode == 1) {
        rgb = texture(u_cube, d).rgb;
    } else if (u_mode == 2) {
        float u = atan(d.x, d.z) / (2.0 * PI) + 0.5;
        float v = asin(clamp(d.y, -1.0, 1.0)) / PI + 0.5;
        rgb = texture(u_panorama, vec2(u, v)).rgb;
    } else {
        float h = d.y;
        float e = max(u_exponent, 0.01);
        rgb = h >= 0.0 ? mix(u_horizon.rgb, u_top.rgb, pow(h, 1.0 / e))
                       : mix(u_horizon.rgb, u_bottom.rgb, pow(-h, 1.0 / e));
    }
    o_color = vec4(rgb * u_exposure, 1.0);
}
)";

// Screen-space UI: pixels with the origin at the bottom-left.
inline constexpr const char* kUiVertex = R"(
layout(location = 0) in vec2 a_position;
layout(location = 1) in vec2 a_uv;
layout(location = 2) in vec4 a_color;
uniform vec2 u_screen;
out vec2 v_uv;
out vec4 v_color;
void main() {
    v_uv = a_uv;
    v_color = a_color;
    gl_Position = vec4(a_position / u_screen * 2.0 - 1.0, 0.0, 1.0);
}
)";

inline constexpr const char* kUiFragment = R"(
in vec2 v_uv;
in vec4 v_color;
uniform sampler2D u_texture;
layout(location = 0) out vec4 o_color;
void main() {
    o_color = SampleTexture(u_texture, v_uv) * v_color;
}
)";

}  // namespace engine::internal::shaders
