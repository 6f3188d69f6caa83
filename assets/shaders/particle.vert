layout(location = 0) in vec3 a_position;
layout(location = 1) in vec4 a_color;
layout(location = 2) in vec2 a_corner;
uniform mat4 u_view_proj;
out vec4 v_color;
out vec2 v_corner;
void main() {
  v_color = a_color;
  v_corner = a_corner;
  gl_Position = u_view_proj * vec4(a_position, 1.0);
}
