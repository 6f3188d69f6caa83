// Lays the shadows of dynamic objects on the static layer's cached picture without drawing
// what they fall on: each pixel's place in the world comes back from the cached depth, and
// the share of the sun the static casters left it that the dynamic ones take away (the map
// with every caster against the static casters' own) takes the picture that much towards
// the shadow receiver's colour in full shadow. Both maps are looked up as the lit shader
// does; where no dynamic object's shadow falls they agree, and the picture stays as it was,
// acne and all. Working from the colour in full shadow rather than taking the sun's part
// off keeps a surface the sun overexposes right.
precision highp float;
precision highp sampler2DShadow;
#include "shadow.glsl"
uniform highp sampler2D u_depth;
uniform sampler2D u_in_shadow;
uniform sampler2DShadow u_shadow_all;
uniform sampler2DShadow u_shadow_static;
uniform mat4 u_to_world;
uniform vec4 u_viewport;
uniform mat4 u_shadow_matrix;
uniform float u_normal_offset;
uniform vec2 u_shadow_texel;
uniform vec3 u_eye;
out vec4 o_color;

void main() {
  ivec2 px = ivec2(gl_FragCoord.xy);
  float z = texelFetch(u_depth, px, 0).r;
  // The colour in full shadow premultiplied by how much of the pixel takes shadows (its
  // edges are blends).
  vec4 dark = texelFetch(u_in_shadow, px, 0);
  vec2 ndc = (gl_FragCoord.xy - u_viewport.xy) / u_viewport.zw * 2.0 - 1.0;
  vec4 w = u_to_world * vec4(ndc, z * 2.0 - 1.0, 1.0);
  vec3 world = w.xyz / w.w;
  // The surface's normal from its neighbours' places, turned towards the eye.
  vec3 n = cross(dFdx(world), dFdy(world));
  n *= inversesqrt(max(dot(n, n), 1e-20));
  n = dot(n, u_eye - world) < 0.0 ? -n : n;
  vec3 p = shadow_coord(u_shadow_matrix, world, n, u_normal_offset);
  float static_sun = shadow_filter(u_shadow_static, p, u_shadow_texel);
  float kept = static_sun > 0.004
                   ? min(shadow_filter(u_shadow_all, p, u_shadow_texel) / static_sun, 1.0)
                   : 1.0;
  kept = outside_shadow_map(p) ? 1.0 : kept;
  // Blended as dark * (1 - kept) + picture * (1 - coverage * (1 - kept)).
  o_color = vec4(dark.rgb * (1.0 - kept), 1.0 - dark.a * (1.0 - kept));
}
