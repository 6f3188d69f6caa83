// One triangle over the whole viewport (the scissor cuts out the rectangle wanted) that
// shows a picture of the window's size, pixel for pixel.
void main() {
  vec2 p = vec2(gl_VertexID == 1 ? 3.0 : -1.0, gl_VertexID == 2 ? 3.0 : -1.0);
  gl_Position = vec4(p, 0.0, 1.0);
}
