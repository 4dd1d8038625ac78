#pragma once
// OpenGL 3.3 core access for the renderer: the core prototypes (glvnd exports
// them, so no loader), shader programs and owned buffer, texture, sampler and
// vertex array names.
#ifndef GL_GLEXT_PROTOTYPES
#define GL_GLEXT_PROTOTYPES 1
#endif
#include <GL/glcorearb.h>

#include <string>
#include <utility>

namespace frontend::gl {

// A GL object name freed by `Free` when the owner goes away.
template <void (*Free)(GLuint)>
class Name {
 public:
  Name() = default;
  explicit Name(GLuint id) : id_(id) {}
  ~Name() { reset(); }
  Name(Name&& o) noexcept : id_(std::exchange(o.id_, 0)) {}
  Name& operator=(Name&& o) noexcept {
    if (this != &o) {
      reset();
      id_ = std::exchange(o.id_, 0);
    }
    return *this;
  }
  Name(const Name&) = delete;
  Name& operator=(const Name&) = delete;
  GLuint get() const { return id_; }
  explicit operator bool() const { return id_ != 0; }
  void reset() {
    if (id_) Free(id_);
    id_ = 0;
  }

 private:
  GLuint id_ = 0;
};

void freeBuffer(GLuint id);
void freeVertexArray(GLuint id);
void freeTexture(GLuint id);
void freeFramebuffer(GLuint id);
void freeProgram(GLuint id);
void freeSampler(GLuint id);

using Buffer = Name<freeBuffer>;
using VertexArray = Name<freeVertexArray>;
using Texture = Name<freeTexture>;
using Framebuffer = Name<freeFramebuffer>;
using Sampler = Name<freeSampler>;

Buffer makeBuffer();
VertexArray makeVertexArray();
Texture makeTexture();
Framebuffer makeFramebuffer();
Sampler makeSampler();

// A linked vertex + fragment program. Throws std::runtime_error with the
// compiler's log when a stage does not compile or link.
class Program {
 public:
  Program() = default;
  Program(const std::string& name, const char* vertexSource, const char* fragmentSource);
  GLuint id() const { return id_.get(); }
  GLint uniform(const char* name) const { return glGetUniformLocation(id_.get(), name); }
  void use() const { glUseProgram(id_.get()); }

 private:
  Name<freeProgram> id_;
};

}  // namespace frontend::gl
