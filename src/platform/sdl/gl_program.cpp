/*
 * Builds a GL program in two stages, each shader compiled and then both linked, passing the
 * driver's message to the caller's log on failure. Every failing path deletes what it created and
 * yields 0; on success the caller owns the program.
 */
#include "platform/sdl/gl_program.hpp"

namespace platform {

namespace {

GLuint compile(GLenum kind, const std::string& source, const std::string& what,
               const std::function<void(const std::string&)>& log) {
  const char* text = source.c_str();
  GLuint s = gl::CreateShader(kind);
  // The null length array means the text ends at its null character.
  gl::ShaderSource(s, 1, &text, nullptr);
  gl::CompileShader(s);
  GLint ok = 0;
  gl::GetShaderiv(s, GL_COMPILE_STATUS, &ok);
  if (!ok) {
    char info[1024] = {};
    gl::GetShaderInfoLog(s, sizeof info, nullptr, info);
    log(what + " didn't compile: " + info);
    gl::DeleteShader(s);
    return 0;
  }
  return s;
}

}  // namespace

GLuint make_program(const std::string& vertex_source, const std::string& fragment_source,
                    const std::string& what, const std::function<void(const std::string&)>& log,
                    const std::function<void(GLuint)>& before_link) {
  GLuint vs = compile(GL_VERTEX_SHADER, vertex_source, what, log);
  GLuint fs = compile(GL_FRAGMENT_SHADER, fragment_source, what, log);
  // Checked after both compiles, so one run logs the errors of both shaders.
  if (!vs || !fs) {
    if (vs) gl::DeleteShader(vs);
    if (fs) gl::DeleteShader(fs);
    return 0;
  }
  GLuint p = gl::CreateProgram();
  gl::AttachShader(p, vs);
  gl::AttachShader(p, fs);
  if (before_link) before_link(p);
  gl::LinkProgram(p);
  // Still attached, they are only marked here and go when the program does.
  gl::DeleteShader(vs);
  gl::DeleteShader(fs);
  GLint ok = 0;
  gl::GetProgramiv(p, GL_LINK_STATUS, &ok);
  if (!ok) {
    char info[1024] = {};
    gl::GetProgramInfoLog(p, sizeof info, nullptr, info);
    log(what + " didn't link: " + info);
    gl::DeleteProgram(p);
    return 0;
  }
  return p;
}

}  // namespace platform
