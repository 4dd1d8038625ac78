/*
 * Creates and frees GL object names and builds shader programs from source. Each free function
 * fits the one-name signature that Name takes as its template argument, and each make function
 * hands its new name to an owner at once. A program goes through compile for both stages and then
 * a link; a failure at any step deletes the GL objects made so far and throws with the driver's
 * log. All of it needs a current GL context.
 */
#include "frontend/gl.h"

#include <stdexcept>
#include <vector>

namespace frontend::gl {

void freeBuffer(GLuint id) { glDeleteBuffers(1, &id); }
void freeVertexArray(GLuint id) { glDeleteVertexArrays(1, &id); }
void freeTexture(GLuint id) { glDeleteTextures(1, &id); }
void freeFramebuffer(GLuint id) { glDeleteFramebuffers(1, &id); }
void freeProgram(GLuint id) { glDeleteProgram(id); }
void freeSampler(GLuint id) { glDeleteSamplers(1, &id); }

Buffer makeBuffer() {
  GLuint id = 0;
  glGenBuffers(1, &id);
  return Buffer(id);
}

VertexArray makeVertexArray() {
  GLuint id = 0;
  glGenVertexArrays(1, &id);
  return VertexArray(id);
}

Texture makeTexture() {
  GLuint id = 0;
  glGenTextures(1, &id);
  return Texture(id);
}

Framebuffer makeFramebuffer() {
  GLuint id = 0;
  glGenFramebuffers(1, &id);
  return Framebuffer(id);
}

Sampler makeSampler() {
  GLuint id = 0;
  glGenSamplers(1, &id);
  return Sampler(id);
}

namespace {

// Returns a raw shader name that the caller must delete; on failure the shader is deleted here
// before the throw.
GLuint compile(const std::string& name, GLenum stage, const char* source) {
  GLuint s = glCreateShader(stage);
  glShaderSource(s, 1, &source, nullptr);
  glCompileShader(s);
  GLint ok = 0;
  glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
  if (!ok) {
    GLint len = 0;
    glGetShaderiv(s, GL_INFO_LOG_LENGTH, &len);
    // Never smaller than one zeroed char, so log.data() is a valid empty string even when the
    // driver reports no log.
    std::vector<char> log(static_cast<size_t>(len > 1 ? len : 1));
    glGetShaderInfoLog(s, len, nullptr, log.data());
    glDeleteShader(s);
    throw std::runtime_error("Shader '" + name + "' (" + (stage == GL_VERTEX_SHADER ? "vertex" : "fragment") +
                             ") does not compile: " + log.data());
  }
  return s;
}

}  // namespace

Program::Program(const std::string& name, const char* vertexSource, const char* fragmentSource) {
  GLuint vs = compile(name, GL_VERTEX_SHADER, vertexSource);
  GLuint fs = 0;
  try {
    fs = compile(name, GL_FRAGMENT_SHADER, fragmentSource);
  } catch (...) {
    // The vertex shader is still a raw name with no owner, so it has to be deleted by hand before
    // the exception goes on.
    glDeleteShader(vs);
    throw;
  }
  GLuint p = glCreateProgram();
  glAttachShader(p, vs);
  glAttachShader(p, fs);
  glLinkProgram(p);
  // GL only flags an attached shader for deletion, so both live until the program goes, whether or
  // not the link succeeded.
  glDeleteShader(vs);
  glDeleteShader(fs);
  GLint ok = 0;
  glGetProgramiv(p, GL_LINK_STATUS, &ok);
  if (!ok) {
    GLint len = 0;
    glGetProgramiv(p, GL_INFO_LOG_LENGTH, &len);
    std::vector<char> log(static_cast<size_t>(len > 1 ? len : 1));
    glGetProgramInfoLog(p, len, nullptr, log.data());
    glDeleteProgram(p);
    throw std::runtime_error("Shader '" + name + "' does not link: " + log.data());
  }
  id_ = Name<freeProgram>(p);
}

}  // namespace frontend::gl
