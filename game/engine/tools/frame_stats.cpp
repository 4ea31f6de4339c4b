/*
 * Gathers the figures of one frame from the engine, its modules, the GL device and the process,
 * and keeps recent frame times in a ring. Sample writes at `next_` and overwrites the oldest entry
 * once the ring is full; Ordered unrolls it for the graph.
 */
#include "engine/tools/frame_stats.h"

#include <cstdio>

#include <unistd.h>

#include "engine/anim/animation.h"
#include "engine/audio/audio_source.h"
#include "engine/core/engine.h"
#include "engine/gui/gui_module.h"
#include "engine/physics/physics_world.h"
#include "engine/render/gl_device.h"
#include "engine/render/renderer.h"

namespace engine {

namespace {

// The file counts in pages and its second number is the resident set: 500 pages of 4096 bytes give
// 2000. Returns 0 when it cannot be read.
size_t ResidentKb() {
  FILE* f = std::fopen("/proc/self/statm", "r");
  if (!f) return 0;
  unsigned long size = 0, resident = 0;
  const int read = std::fscanf(f, "%lu %lu", &size, &resident);
  std::fclose(f);
  return read == 2 ? resident * static_cast<size_t>(sysconf(_SC_PAGESIZE)) / 1024 : 0;
}

}  // namespace

void FrameStats::Sample(const Engine& engine) {
  FrameFigures f;
  f.frameMs = engine.frameSeconds() * 1e3;
  double modules = 0;
  for (const EngineModule* m : engine.modules()) {
    const double ms = m->secondsThisFrame * 1e3;
    modules += ms;
    if (dynamic_cast<const RenderModule*>(m))
      f.renderingMs += ms;
    else if (dynamic_cast<const GuiModule*>(m)) f.guiMs += ms;
    else if (dynamic_cast<const AudioModule*>(m)) f.audioMs += ms;
    else if (dynamic_cast<const PhysicsWorld*>(m)) f.physicsMs += ms;
    else if (dynamic_cast<const AnimationModule*>(m)) f.animationMs += ms;
    else f.toolsMs += ms;
  }
  // Time that no module accounts for goes to scripts. The clamp keeps it from going negative
  // should the modules' sum exceed the frame.
  f.scriptsMs = std::max(0.0, f.frameMs - modules);
  if (const GlDevice* d = GlDevice::current()) {
    f.drawCalls = d->drawCalls;
    f.triangles = d->triangles;
    f.gpuTextures = d->gpuTextureCount();
    f.gpuMeshes = d->gpuMeshCount();
  }
  for (const GameObject* go : engine.objects()) f.objects += go ? 1 : 0;
  f.memoryKb = ResidentKb();
  last_ = f;
  history_[next_] = static_cast<float>(f.frameMs);
  next_ = (next_ + 1) % kHistory;
  count_ = std::min(count_ + 1, kHistory);
}

size_t FrameStats::Ordered(std::array<float, kHistory>& out) const {
  // kHistory is added first because the subtraction is unsigned. With next_ = 2 and a full ring
  // the oldest entry is at 2; with next_ = 5 and count_ = 5 it is at 0.
  const size_t start = (next_ + kHistory - count_) % kHistory;
  for (size_t i = 0; i < count_; ++i) out[i] = history_[(start + i) % kHistory];
  return count_;
}

}  // namespace engine
