// Variants with and without the shadow and the texture are separate programs rather than
// branches on a uniform: the software rasteriser runs both sides of a branch for every
// pixel, lookups included.
precision mediump float;
precision mediump sampler2DShadow;
#include "shadow.glsl"
uniform sampler2D u_texture;
uniform sampler2DShadow u_shadow_map;
uniform bool u_transparent;
uniform vec2 u_shadow_texel;
in vec4 v_base;
in vec3 v_sun;
in vec2 v_uv;
in highp vec3 v_shadow;
out vec4 o_color;

float sunlight(highp vec3 p) {
  // Both are worked out for every pixel: a branch round the lookups would cost as much on
  // the software rasteriser, which runs both sides.
  float s = shadow_filter(u_shadow_map, p, u_shadow_texel);
  return outside_shadow_map(p) ? 1.0 : s;
}

void main() {
#ifdef IN_FULL_SHADOW
  // What a shadow receiver shows in full shadow, for the static layer: the shadows of
  // dynamic objects are laid on the cached picture with it later.
  vec3 c = v_base.rgb;
#elif defined(SHADOWED)
  vec3 c = v_base.rgb + v_sun * sunlight(v_shadow);
#else
  vec3 c = v_base.rgb + v_sun;
#endif
  float a = v_base.a;
#ifdef TEXTURED
  // Textures hold premultiplied colours; the light works on the plain ones.
  vec4 t = texture(u_texture, v_uv);
  c *= t.rgb / max(t.a, 1.0 / 255.0);
  a *= t.a;
#endif
  o_color = u_transparent ? vec4(c * a, a) : vec4(c, 1.0);
}
