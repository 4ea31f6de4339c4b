#include "engine/platform/window.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <filesystem>
#ifndef __EMSCRIPTEN__
#include <dlfcn.h>
#include <link.h>
#endif

#include <SDL2/SDL.h>
#include <epoxy/gl.h>

#include "engine/core/log.h"
#include "engine/core/screen_surface.h"
#include "engine/input/input.h"
#include "engine/input/screen.h"
#ifdef __EMSCRIPTEN__
#include "engine/platform/web/web_platform.h"
#endif

#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STBIW_WINDOWS_UTF8
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wunused-function"
#include <stb/stb_image_write.h>
#pragma GCC diagnostic pop

#ifndef __EMSCRIPTEN__
// Last: the X headers it brings define short macros (None, Status, Bool) that others' names use.
#include <SDL2/SDL_syswm.h>
#endif

namespace engine {

namespace {
// GL drivers stay loaded until the process ends: unloading them at exit gains nothing, and it
// leaves the leak checker's reports of their allocations without names to suppress them by.
void KeepDriversLoaded() {
#ifndef __EMSCRIPTEN__
  dl_iterate_phdr(
      [](dl_phdr_info* info, size_t, void*) {
        const char* path = info->dlpi_name;
        if (path && *path && (std::strstr(path, "dri") || std::strstr(path, "mesa") || std::strstr(path, "LLVM") ||
                              std::strstr(path, "EGL") || std::strstr(path, "GLX") || std::strstr(path, "glapi")))
          dlopen(path, RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
        return 0;
      },
      nullptr);
#endif
}
}  // namespace

std::unique_ptr<Window> Window::Open(const WindowConfig& config, std::string& error) {
  // The driver is chosen at SDL_Init; an explicit choice in the environment wins.
  if (config.offscreen) setenv("SDL_VIDEODRIVER", "offscreen", 0);
  if (SDL_InitSubSystem(SDL_INIT_VIDEO | (config.offscreen ? 0 : SDL_INIT_GAMECONTROLLER)) != 0) {
    error = std::string("SDL video: ") + SDL_GetError();
    return nullptr;
  }
#ifdef __EMSCRIPTEN__
  // WebGL 2, which is OpenGL ES 3.0.
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
#else
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
#endif
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
  SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 8);
  Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_ALLOW_HIGHDPI;
  flags |= config.offscreen ? SDL_WINDOW_HIDDEN : SDL_WINDOW_RESIZABLE;
  if (config.fullscreen && !config.offscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
  std::unique_ptr<Window> w(new Window());
  w->offscreen_ = config.offscreen;
  w->fullscreen_ = config.fullscreen && !config.offscreen;
  w->window_ = SDL_CreateWindow(config.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, config.width,
                                config.height, flags);
  if (!w->window_) {
    error = std::string("SDL window: ") + SDL_GetError();
    return nullptr;
  }
  w->context_ = SDL_GL_CreateContext(w->window_);
  if (!w->context_) {
    error = std::string("OpenGL 3.3 core context: ") + SDL_GetError();
    return nullptr;
  }
  KeepDriversLoaded();
  if (epoxy_gl_version() < 33) {
    error = "OpenGL 3.3 is needed; the context gives " + std::to_string(epoxy_gl_version());
    return nullptr;
  }
  // The display paces a window; offscreen frames run as fast as they can.
  SDL_GL_SetSwapInterval(config.offscreen ? 0 : 1);
  if (!config.offscreen)
    for (int i = 0; i < SDL_NumJoysticks(); ++i)
      if (SDL_IsGameController(i))
        if (SDL_GameController* c = SDL_GameControllerOpen(i)) w->controllers_.push_back(c);
  // The picture is drawn into a multisampled framebuffer of the window's own and resolved into
  // the surface when shown or read: offscreen surfaces read back unresolved, and multisampled
  // visuals cost a software display many times a frame.
  w->samples_ = config.samples > 1 ? config.samples : 0;
#ifndef __EMSCRIPTEN__
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!config.offscreen && SDL_GetWindowWMInfo(w->window_, &info) && info.subsystem == SDL_SYSWM_X11) {
    // On X, SDL takes the desktop's size as the window's the moment it asks for full screen,
    // and keeps it when no window manager grants the change: the server's own word on the
    // window's size is what counts there.
    w->x11Window_ = static_cast<unsigned long>(info.info.x11.window);
    SDL_EventState(SDL_SYSWMEVENT, SDL_ENABLE);
  }
#endif
  w->UpdateSize();
  return w;
}

void Window::MakeMultisampledBuffer(int samples) {
  if (msaaFbo_) {
    if (ScreenSurface::framebuffer == msaaFbo_) {
      ScreenSurface::framebuffer = 0;
      ScreenSurface::samples = 0;
    }
    glDeleteRenderbuffers(2, msaaBuffers_);
    glDeleteFramebuffers(1, &msaaFbo_);
    msaaFbo_ = 0;
  }
  GLint most = 0;
  glGetIntegerv(GL_MAX_SAMPLES, &most);
  samples = std::min(samples, static_cast<int>(most));
  if (samples < 2) return;
  GLuint fbo = 0, rb[2] = {0, 0};
  glGenFramebuffers(1, &fbo);
  glGenRenderbuffers(2, rb);
  glBindFramebuffer(GL_FRAMEBUFFER, fbo);
  glBindRenderbuffer(GL_RENDERBUFFER, rb[0]);
#ifdef __EMSCRIPTEN__
  // WebGL resolves only into a canvas of the same format, and the canvas has no alpha.
  glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, GL_RGB8, width_, height_);
#else
  glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, GL_RGBA8, width_, height_);
#endif
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, rb[0]);
  glBindRenderbuffer(GL_RENDERBUFFER, rb[1]);
  glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, GL_DEPTH24_STENCIL8, width_, height_);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, rb[1]);
  if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
    // Hard edges rather than no picture.
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glDeleteRenderbuffers(2, rb);
    glDeleteFramebuffers(1, &fbo);
    return;
  }
  msaaFbo_ = fbo;
  msaaBuffers_[0] = rb[0];
  msaaBuffers_[1] = rb[1];
  ScreenSurface::framebuffer = fbo;
  ScreenSurface::samples = samples;
}

void Window::Resolve() const {
  if (!msaaFbo_) return;
  // Whatever the renderer has bound for drawing is bound again afterwards.
  GLint drawing = 0;
  glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &drawing);
  glBindFramebuffer(GL_READ_FRAMEBUFFER, msaaFbo_);
  glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
  glDisable(GL_SCISSOR_TEST);
  glBlitFramebuffer(0, 0, width_, height_, 0, 0, width_, height_, GL_COLOR_BUFFER_BIT, GL_NEAREST);
  glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(drawing));
}

void Window::SetSamples(int samples) {
  samples_ = samples > 1 ? samples : 0;
  msaaWidth_ = msaaHeight_ = 0;
  if (samples_) {
    UpdateSize();
  } else if (msaaFbo_) {
    if (ScreenSurface::framebuffer == msaaFbo_) {
      ScreenSurface::framebuffer = 0;
      ScreenSurface::samples = 0;
    }
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glDeleteRenderbuffers(2, msaaBuffers_);
    glDeleteFramebuffers(1, &msaaFbo_);
    msaaFbo_ = 0;
  }
}

Window::~Window() {
  if (msaaFbo_ && context_) {
    if (ScreenSurface::framebuffer == msaaFbo_) {
      ScreenSurface::framebuffer = 0;
      ScreenSurface::samples = 0;
    }
    glDeleteRenderbuffers(2, msaaBuffers_);
    glDeleteFramebuffers(1, &msaaFbo_);
  }
  for (void* c : controllers_) SDL_GameControllerClose(static_cast<SDL_GameController*>(c));
  if (context_) SDL_GL_DeleteContext(context_);
  if (window_) SDL_DestroyWindow(window_);
  SDL_QuitSubSystem(SDL_INIT_VIDEO | (offscreen_ ? 0 : SDL_INIT_GAMECONTROLLER));
}

void Window::UpdateSize() {
  int ww = 0, wh = 0;
  SDL_GetWindowSize(window_, &ww, &wh);
#ifdef __EMSCRIPTEN__
  // The canvas's own pixels: SDL gives its CSS size in whole units times the pixel ratio, a few
  // pixels short of the canvas where the CSS size is fractional.
  web::CanvasSize(width_, height_);
#else
  SDL_GL_GetDrawableSize(window_, &width_, &height_);
#endif
  if (width_ <= 0 || height_ <= 0) {
    width_ = ww;
    height_ = wh;
  }
  ApplySize(ww);
}

void Window::ApplySize(int windowWidth) {
  // A window may be opened before any engine, as the tests' shared offscreen one is: an engine
  // made later sets its own screen size.
  if (EngineContext::current()) Screen::SetResolution(width_, height_);
  if (samples_ && (width_ != msaaWidth_ || height_ != msaaHeight_)) {
    msaaWidth_ = width_;
    msaaHeight_ = height_;
    MakeMultisampledBuffer(samples_);
  }
  input_.SetScreen(width_, height_, windowWidth > 0 ? static_cast<float>(width_) / windowWidth : 1.0f);
}

void Window::ToggleFullscreen() {
  if (offscreen_) return;
  fullscreen_ = !fullscreen_;
  Log::Info(fullscreen_ ? "window: full screen asked for" : "window: windowed asked for");
  SDL_SetWindowFullscreen(window_, fullscreen_ ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
  // On X the size comes with the server's configure event, if the change is granted at all.
  if (!x11Window_) UpdateSize();
}

bool Window::PumpEvents() {
  bool open = true;
  std::vector<InputEvent>& events = pending_;
  SDL_Event e;
  while (SDL_PollEvent(&e)) {
    if (eventFilter && e.type != SDL_QUIT && eventFilter(OverlayEventOf(e))) continue;
    if (e.type == SDL_QUIT) open = false;
    else if (e.type == SDL_WINDOWEVENT && e.window.event == SDL_WINDOWEVENT_CLOSE) open = false;
    else if (e.type == SDL_WINDOWEVENT && e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
      if (!x11Window_) UpdateSize();
    }
#ifndef __EMSCRIPTEN__
    else if (e.type == SDL_SYSWMEVENT) {
      const XEvent& x = e.syswm.msg->msg.x11.event;
      if (e.syswm.msg->subsystem == SDL_SYSWM_X11 && x.type == ConfigureNotify && x.xconfigure.window == x11Window_ &&
          (x.xconfigure.width != width_ || x.xconfigure.height != height_)) {
        // X draws a window's pixels one to one: its drawable is the window.
        width_ = x.xconfigure.width;
        height_ = x.xconfigure.height;
        ApplySize(width_);
      }
    }
#endif
    else if (e.type == SDL_CONTROLLERDEVICEADDED) {
      if (SDL_GameController* c = SDL_GameControllerOpen(e.cdevice.which)) controllers_.push_back(c);
    } else {
      input_.Translate(e, events);
    }
    if (input_.fullscreenToggled()) ToggleFullscreen();
  }
#ifdef __EMSCRIPTEN__
  web::TakeInput(events);
#endif
  return open;
}

// Appends to what out already holds, then clears, so each event is handed over once.
void Window::Poll(std::vector<InputEvent>& out) {
  out.insert(out.end(), pending_.begin(), pending_.end());
  pending_.clear();
}

void Window::Present() {
  Resolve();
  SDL_GL_SwapWindow(window_);
  // An offscreen swap does not end the driver's frame; without a flush Mesa keeps every
  // streamed buffer of every frame alive.
  glFlush();
#ifdef __EMSCRIPTEN__
  web::WaitForNextFrame();
#endif
}

// Gives RGBA rows from the top down. Without a multisampled buffer it reads the back buffer
// itself, whose contents are undefined after a swap, so call it before Present.
std::vector<uint8_t> Window::ReadPixels() const {
  std::vector<uint8_t> rgba(static_cast<size_t>(width_) * height_ * 4);
  // glReadPixels cannot read a multisampled framebuffer, so the picture is resolved and then read
  // from the surface.
  Resolve();
  glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
  glReadBuffer(GL_BACK);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, width_, height_, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
  if (msaaFbo_) glBindFramebuffer(GL_READ_FRAMEBUFFER, msaaFbo_);
  // The picture is opaque whatever the alpha the drawing left.
  for (size_t i = 3; i < rgba.size(); i += 4) rgba[i] = 255;
  // GL rows start at the bottom.
  const size_t row = static_cast<size_t>(width_) * 4;
  // Swaps rows in pairs from the outside in: of 5 rows, 0 goes with 4 and 1 with 3, and the middle
  // one stays.
  for (int y = 0; y < height_ / 2; ++y)
    std::swap_ranges(rgba.begin() + y * row, rgba.begin() + (y + 1) * row, rgba.begin() + (height_ - 1 - y) * row);
  return rgba;
}

bool Window::WritePng(const std::string& path, int width, int height, const std::vector<uint8_t>& rgba,
                      std::string* why) {
  auto fail = [why](std::string reason) {
    if (why) *why = std::move(reason);
    return false;
  };
  std::error_code ec;
  std::filesystem::path parent = std::filesystem::path(path).parent_path();
  if (!parent.empty() && !std::filesystem::create_directories(parent, ec) && ec)
    return fail("folder " + parent.string() + " cannot be made: " + ec.message());
  // Encoded in memory and written here, where every failure is seen: the encoder's own file
  // writing ignores a full disk.
  std::string png;
  auto append = [](void* context, void* data, int size) {
    static_cast<std::string*>(context)->append(static_cast<const char*>(data), static_cast<size_t>(size));
  };
  if (!stbi_write_png_to_func(append, &png, width, height, 4, rgba.data(), width * 4)) return fail("the picture cannot be encoded");
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return fail(std::strerror(errno));
  const bool written = std::fwrite(png.data(), 1, png.size(), f) == png.size();
  const int writeError = written ? 0 : errno;
  if (std::fclose(f) != 0 || !written) return fail(std::strerror(writeError ? writeError : errno));
  return true;
}

}  // namespace engine
