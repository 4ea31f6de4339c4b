#pragma once
// The browser's GL: WebGL 2 through emscripten's OpenGL ES 3.0 functions, standing in for the
// desktop loader's header. The renderer is written against desktop GL 3.3; the few calls and
// enums it uses that ES lacks are mapped here onto their ES forms, so the renderer needs no
// second code path.
#include <cstring>

#include <GLES3/gl3.h>
#include <GLES2/gl2ext.h>
#include <emscripten/html5.h>

#ifndef GL_TEXTURE_MAX_ANISOTROPY_EXT
#define GL_TEXTURE_MAX_ANISOTROPY_EXT 0x84FE
#endif
// Points take their size from the shader in ES: always on, so enabling it is a no-op.
#define GL_PROGRAM_POINT_SIZE 0x8642
#define GL_POINT_SIZE_RANGE GL_ALIASED_POINT_SIZE_RANGE

// The feature level WebGL 2 stands for: what the renderer asks of desktop GL 3.3, given the
// mappings below. 0 without a current context.
inline int epoxy_gl_version() { return emscripten_webgl_get_current_context() ? 33 : 0; }

// WebGL extensions are named without the "GL_" of their desktop names, and must be enabled to be
// used: asking for one enables it.
inline bool epoxy_has_gl_extension(const char* name) {
  const EMSCRIPTEN_WEBGL_CONTEXT_HANDLE context = emscripten_webgl_get_current_context();
  if (!context) return false;
  if (std::strncmp(name, "GL_", 3) == 0) name += 3;
  return emscripten_webgl_enable_extension(context, name);
}

inline void tiltway_glEnable(GLenum cap) {
  if (cap != GL_PROGRAM_POINT_SIZE) glEnable(cap);
}
inline void tiltway_glDisable(GLenum cap) {
  if (cap != GL_PROGRAM_POINT_SIZE) glDisable(cap);
}
inline void tiltway_glDrawBuffer(GLenum buffer) { glDrawBuffers(1, &buffer); }
// A program with a single colour output writes location 0 in ES without being told.
inline void tiltway_glBindFragDataLocation(GLuint, GLuint, const char*) {}

// WebGL 2 maps no buffers: the renderer then fills a copy and hands it over whole.
inline void* tiltway_glMapBufferRange(GLenum, GLintptr, GLsizeiptr, GLbitfield) { return nullptr; }
inline GLboolean tiltway_glUnmapBuffer(GLenum) { return GL_FALSE; }

#define glEnable tiltway_glEnable
#define glMapBufferRange tiltway_glMapBufferRange
#define glUnmapBuffer tiltway_glUnmapBuffer
#define glDisable tiltway_glDisable
#define glDrawBuffer tiltway_glDrawBuffer
#define glClearDepth glClearDepthf
#define glBindFragDataLocation tiltway_glBindFragDataLocation
