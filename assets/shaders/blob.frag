// Darkens the static layer's cached picture under dynamic objects by soft discs instead of
// their shadows from the light's map: each pixel's place in the world comes back from the
// cached depth, and a disc takes it towards the shadow receiver's colour in full shadow by
// how near it lies to the disc's middle and how close the object above is. Surfaces above
// an object's bottom are left alone.
precision highp float;
uniform highp sampler2D u_depth;
uniform sampler2D u_in_shadow;
uniform mat4 u_to_world;
uniform vec4 u_viewport;
// The disc: its object's bottom middle (xyz) and its radius (w).
uniform vec4 u_blob;
out vec4 o_color;
void main() {
  ivec2 px = ivec2(gl_FragCoord.xy);
  float z = texelFetch(u_depth, px, 0).r;
  vec4 dark = texelFetch(u_in_shadow, px, 0);
  vec2 ndc = (gl_FragCoord.xy - u_viewport.xy) / u_viewport.zw * 2.0 - 1.0;
  vec4 w = u_to_world * vec4(ndc, z * 2.0 - 1.0, 1.0);
  vec3 world = w.xyz / w.w;
  vec4 b = u_blob;
  float gap = b.y - world.y;
  float d = length(world.xz - b.xz) / b.w;
  float disc = 1.0 - smoothstep(0.2, 1.0, d);
  float near = clamp(1.0 - gap / (3.0 * b.w), 0.3, 1.0);
  float kept = 1.0 - 0.9 * disc * near * step(-0.1 * b.w, gap);
  // Blended as dark * (1 - kept) + picture * (1 - coverage * (1 - kept)).
  o_color = vec4(dark.rgb * (1.0 - kept), 1.0 - dark.a * (1.0 - kept));
}
