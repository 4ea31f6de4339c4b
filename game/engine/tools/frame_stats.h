#pragma once
// Frame statistics (F3, --trace-stats): each frame's time and the share of each phase, the
// draw calls and triangles, the live objects, the GPU objects alive and the process's memory,
// with a few seconds of frame times kept for the graph.
#include <array>
#include <cstddef>
#include <cstdint>

namespace engine {

class Engine;

struct FrameFigures {
  double frameMs = 0;    // the engine's frame, every phase together
  double scriptsMs = 0;  // scripts, coroutines, loads: the frame less the modules' hooks
  double physicsMs = 0;
  double animationMs = 0;
  double renderingMs = 0;
  double guiMs = 0;
  double audioMs = 0;
  double toolsMs = 0;    // debug drawing and the other tools
  int drawCalls = 0;
  int64_t triangles = 0;
  int objects = 0;       // live game objects
  size_t gpuTextures = 0, gpuMeshes = 0;
  size_t memoryKb = 0;   // resident set of the process
};

class FrameStats {
 public:
  static constexpr size_t kHistory = 300;  // five seconds at 60 frames a second

  // Reads the figures of the frame the engine just ran (call after RunFrame).
  void Sample(const Engine& engine);
  const FrameFigures& last() const { return last_; }
  size_t count() const { return count_; }  // frames in the history, at most kHistory
  // Copies the frame times (milliseconds) oldest first into `out`; returns how many.
  size_t Ordered(std::array<float, kHistory>& out) const;

 private:
  FrameFigures last_;
  std::array<float, kHistory> history_{};
  size_t next_ = 0, count_ = 0;
};

}  // namespace engine
