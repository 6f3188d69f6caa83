// The lighting is worked out per vertex: the models are low-poly with flat faces, where
// that is the same picture, and on a software rasteriser the fragment work is most of the
// frame. Only the shadow and the texture are looked up per pixel.
precision highp sampler2DShadow;
#include "shadow.glsl"
layout(location = 0) in vec3 a_position;
layout(location = 1) in vec3 a_normal;
layout(location = 2) in vec4 a_color;
layout(location = 3) in vec2 a_uv;
uniform mat4 u_model;
uniform mat3 u_normal_matrix;
uniform mat4 u_view_proj;
uniform mat4 u_shadow_matrix;
uniform float u_normal_offset;
uniform vec4 u_tint;
uniform float u_emission;
uniform float u_rim;
uniform bool u_lit;
// Towards the light, normalised; the colour already carries the intensity.
uniform vec3 u_light_dir;
uniform vec3 u_light_color;
uniform vec3 u_sky;
uniform vec3 u_ground;
uniform vec3 u_eye;
// The shadow receivers' colours in full shadow are drawn over the static layer's own depth
// by another variant: the same triangles must land at the same depth.
invariant gl_Position;
// What the surface shows without the sun (ambient, emission; alpha in w), and what the sun
// adds where it is not shadowed.
out vec4 v_base;
out vec3 v_sun;
out vec2 v_uv;
out vec3 v_shadow;
void main() {
  vec4 world = u_model * vec4(a_position, 1.0);
  vec4 albedo = a_color * u_tint;
  vec3 n = normalize(u_normal_matrix * a_normal);
  vec3 base = albedo.rgb;
  vec3 sun = vec3(0.0);
  if (u_lit) {
    float direct = max(dot(n, u_light_dir), 0.0);
    base = albedo.rgb * mix(u_ground, u_sky, n.y * 0.5 + 0.5);
    // A broad, faint highlight: enough to round the low-poly shapes, never a hard glint.
    vec3 h = normalize(u_light_dir + normalize(u_eye - world.xyz));
    // The 24th power by squaring: a power function is costly on a software rasteriser.
    float s1 = max(dot(n, h), 0.0);
    float s2 = s1 * s1;
    float s8 = s2 * s2;
    s8 *= s8;
    float shine = s8 * s8 * s8 * 0.2;
    sun = u_light_color * (albedo.rgb * direct + shine * step(0.0001, direct));
    // The rim darkens the edge of the silhouette, cubed so that it stays a thin line.
    float edge = 1.0 - max(dot(n, normalize(u_eye - world.xyz)), 0.0);
    float dark = 1.0 - u_rim * edge * edge * edge;
    base *= dark;
    sun *= dark;
  }
  v_base = vec4(base + albedo.rgb * u_emission, albedo.a);
  v_sun = sun;
  v_uv = a_uv;
  v_shadow = shadow_coord(u_shadow_matrix, world.xyz, n, u_normal_offset);
  gl_Position = u_view_proj * world;
}
