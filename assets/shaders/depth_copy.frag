// Lays the static layer's cached depth under the full-view triangle, so that what is drawn
// next meets it as if the static meshes had been drawn again.
precision highp float;
uniform highp sampler2D u_depth;
void main() { gl_FragDepth = texelFetch(u_depth, ivec2(gl_FragCoord.xy), 0).r; }
