precision mediump float;
in vec4 v_color;
in vec2 v_corner;
out vec4 o_color;
void main() {
  // A round spark, bright in the middle and fading to nothing at its edge.
  float f = max(1.0 - dot(v_corner, v_corner), 0.0);
  o_color = vec4(v_color.rgb * v_color.a * f * f, 0.0);
}
