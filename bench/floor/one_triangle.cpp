// The floor the game's window figures are read against: a program that opens its GL context the
// way the game does (SDL, a 3.3 core profile, double-buffered with depth and stencil), compiles
// one small program and draws one triangle a frame, clearing colour and depth first, as fast as
// it can. The same driver, display and window size as the game, and nothing of the game's own.
//   one_triangle [--frames N] [--offscreen] [--screen WxH]
// Prints the frames drawn, their wall time and the process's CPU time over them (every thread,
// the driver's included).
#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include <SDL2/SDL.h>
#include <epoxy/gl.h>

namespace {

double CpuSeconds() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return static_cast<double>(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
         static_cast<double>(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

unsigned Stage(GLenum kind, const char* source) {
  unsigned s = glCreateShader(kind);
  glShaderSource(s, 1, &source, nullptr);
  glCompileShader(s);
  GLint ok = 0;
  glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
  if (!ok) {
    std::fprintf(stderr, "one_triangle: a stage does not compile\n");
    std::exit(1);
  }
  return s;
}

int Usage(const char* why) {
  std::fprintf(stderr, "one_triangle: %s\nusage: one_triangle [--frames N] [--offscreen] [--screen WxH]\n", why);
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  long frames = 600;
  int width = 1024, height = 768;
  bool offscreen = false;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    char* end = nullptr;
    if (a == "--frames" && i + 1 < argc) {
      frames = std::strtol(argv[++i], &end, 10);
      if (*end || frames < 1 || frames > 100000000) return Usage("--frames takes a count from 1");
    } else if (a == "--screen" && i + 1 < argc) {
      if (std::sscanf(argv[++i], "%dx%d", &width, &height) != 2 || width < 1 || height < 1 || width > 16384 ||
          height > 16384)
        return Usage("--screen takes WxH");
    } else if (a == "--offscreen") {
      offscreen = true;
    } else {
      return Usage(("unknown argument '" + a + "'").c_str());
    }
  }
  if (offscreen) setenv("SDL_VIDEODRIVER", "offscreen", 0);
  if (SDL_Init(SDL_INIT_VIDEO) != 0) {
    std::fprintf(stderr, "one_triangle: SDL video: %s\n", SDL_GetError());
    return 1;
  }
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
  SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 8);
  SDL_Window* window = SDL_CreateWindow("one triangle", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height,
                                        SDL_WINDOW_OPENGL | (offscreen ? SDL_WINDOW_HIDDEN : 0));
  SDL_GLContext context = window ? SDL_GL_CreateContext(window) : nullptr;
  if (!context) {
    std::fprintf(stderr, "one_triangle: OpenGL 3.3 core context: %s\n", SDL_GetError());
    SDL_Quit();
    return 1;
  }
  SDL_GL_SetSwapInterval(0);

  const char* vs =
      "#version 330 core\n"
      "in vec2 aPosition;\n"
      "void main() { gl_Position = vec4(aPosition, 0.0, 1.0); }\n";
  const char* fs =
      "#version 330 core\n"
      "out vec4 fragColor;\n"
      "void main() { fragColor = vec4(1.0, 0.5, 0.2, 1.0); }\n";
  unsigned program = glCreateProgram();
  glAttachShader(program, Stage(GL_VERTEX_SHADER, vs));
  glAttachShader(program, Stage(GL_FRAGMENT_SHADER, fs));
  glBindAttribLocation(program, 0, "aPosition");
  glLinkProgram(program);
  const float triangle[] = {-0.5f, -0.5f, 0.5f, -0.5f, 0.0f, 0.5f};
  unsigned vao = 0, vbo = 0;
  glGenVertexArrays(1, &vao);
  glGenBuffers(1, &vbo);
  glBindVertexArray(vao);
  glBindBuffer(GL_ARRAY_BUFFER, vbo);
  glBufferData(GL_ARRAY_BUFFER, sizeof triangle, triangle, GL_STATIC_DRAW);
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 0, nullptr);
  glEnable(GL_DEPTH_TEST);
  glViewport(0, 0, width, height);
  glUseProgram(program);

  const auto start = std::chrono::steady_clock::now();
  const double cpuStart = CpuSeconds();
  bool open = true;
  long drawn = 0;
  while (open && drawn < frames) {
    SDL_Event e;
    while (SDL_PollEvent(&e))
      if (e.type == SDL_QUIT) open = false;
    glClearColor(0.1f, 0.1f, 0.2f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glDrawArrays(GL_TRIANGLES, 0, 3);
    SDL_GL_SwapWindow(window);
    ++drawn;
  }
  glFinish();
  const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  const double cpu = CpuSeconds() - cpuStart;
  std::printf("one_triangle: %ld frames in %.3f s, %.3f s of CPU\n", drawn, wall, cpu);
  glDeleteBuffers(1, &vbo);
  glDeleteVertexArrays(1, &vao);
  glDeleteProgram(program);
  SDL_GL_DeleteContext(context);
  SDL_DestroyWindow(window);
  SDL_Quit();
  return 0;
}
