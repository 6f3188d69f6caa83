// Puts the static layer's cached picture back into a dirty rectangle of the window, its
// colours and its depth in one pass: on a software rasteriser a copy of the colours alone (a
// blit) costs as much as this, since the window's rows run the other way, and the depth
// would be a second pass over the same pixels.
precision highp float;
uniform sampler2D u_picture;
uniform highp sampler2D u_depth;
out vec4 o_color;
void main() {
  ivec2 px = ivec2(gl_FragCoord.xy);
  o_color = texelFetch(u_picture, px, 0);
  gl_FragDepth = texelFetch(u_depth, px, 0).r;
}
