// The shadow technique in one place: where a surface looks the shadow map up, how the
// lookup is filtered, and where the map's box ends. The lit meshes and the shadows of
// dynamic objects laid over the static layer both include it, so they always agree. The
// shader that includes it sets the precision of sampler2DShadow first.

// Looking the shadow up a little off the surface, along its normal, keeps a lit surface
// from shadowing itself (acne) without lifting shadows off their casters.
vec3 shadow_coord(mat4 shadow_matrix, vec3 world, vec3 normal, float normal_offset) {
  return (shadow_matrix * vec4(world + normal * normal_offset, 1.0)).xyz;
}

// Outside the map's box nothing was drawn into it: that ground is in the sun.
bool outside_shadow_map(highp vec3 p) {
  return any(lessThan(p, vec3(0.0))) || any(greaterThan(p, vec3(1.0)));
}

// The share of the sun that reaches p. Two bilinear comparisons on a diagonal: each is
// itself a 2 x 2 filter in the hardware, so together they fade an edge over about three
// texels, which reads as a soft shadow. Every lookup is paid for each pixel of the board
// and the table on a software rasteriser, so there are no more than two.
float shadow_filter(sampler2DShadow map, highp vec3 p, vec2 texel) {
  highp vec2 d = texel * vec2(0.9, 0.6);
  float s = texture(map, vec3(p.xy + d, p.z));
  s += texture(map, vec3(p.xy - d, p.z));
  return s * 0.5;
}
