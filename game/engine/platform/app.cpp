#include "engine/platform/app.h"

#include <SDL2/SDL.h>
#include <unistd.h>

#include <algorithm>

#include "engine/core/frame_record.h"
#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/input/device.h"
#include "engine/input/input.h"
#include "engine/input/screen.h"
#include "engine/io/assets.h"
#include "engine/math/random.h"
#include "engine/render/gl_device.h"
#include "engine/render/render_texture.h"

namespace engine {

namespace {
std::string SizeText(const AppConfig& c) {
  return std::to_string(c.width) + "x" + std::to_string(c.height);
}
}  // namespace

AppConfig AppConfig::Offscreen(int width, int height) {
  AppConfig c;
  c.width = width;
  c.height = height;
  c.headless = true;
  c.samples = 0;
  c.audio = false;
  c.assetFolders = {TILTWAY_SOURCE_DIR "/assets"};
  return c;
}

App::DeviceHold::~DeviceHold() {
  GlDevice::Destroy();
  *open = false;
}

void App::Boot(const AppConfig& config) {
  config_ = config;
  dt_ = config_.frameTime.value_or(1.0f / 60.0f);
  MakeEngine();
}

void App::MakeEngine() {
  gui_ = std::make_unique<GuiModule>();
  renderer_ = std::make_unique<RenderModule>();
  if (config_.audio)
    audio_ = std::make_unique<AudioModule>(config_.headless || !config_.audioDevice);
  engine_ = std::make_unique<Engine>();
  engine_->AddModule(renderer_.get());
  for (EngineModule* m : modules_) engine_->AddModule(m);
  engine_->AddModule(gui_.get());
  if (audio_) engine_->AddModule(audio_.get());
  if (config_.seed) Random::InitState(*config_.seed);
  Screen::SetResolution(config_.width, config_.height);
  if (config_.deviceGeneration) Device::setGeneration(*config_.deviceGeneration);
  Input::Reset();
  for (const std::string& folder : config_.assetFolders) Assets::AddFolder(folder);
  if (!config_.inputConfig.empty()) Input::LoadConfig(config_.inputConfig);
}

void App::AddModule(EngineModule* module) {
  modules_.push_back(module);
  if (engine_) engine_->AddModule(module);  // after the others: the next engine has it in its place
}

void App::NewEngine() {
  CloseEngine();
  MakeEngine();
}

void App::CloseTools() {
  if (window_) window_->eventFilter = nullptr;
  tools_.reset();
}

void App::CloseEngine() {
  CloseTools();
  // The scene and its assets free their GPU copies while the device is still there.
  engine_.reset();
  audio_.reset();
  renderer_.reset();
  gui_.reset();
  if (deviceOpen_) RenderTexture::DropPool();
}

std::optional<AppFault> App::OpenDisplay() {
  if (!config_.render || window_) return std::nullopt;
  // Colour and depth for each sample and for the resolved picture. Past an eighth of the
  // machine's memory a run only swaps, or is killed, for a picture nobody can use.
  const int samples = std::max(1, config_.samples.value_or(4));
  const double bytes = 8.0 * config_.width * config_.height * (samples + 1);
  const double memory =
      static_cast<double>(sysconf(_SC_PHYS_PAGES)) * static_cast<double>(sysconf(_SC_PAGESIZE));
  if (memory > 0 && bytes > memory / 8)
    return AppFault{true, SizeText(config_) + ": its frame buffers (" +
                              std::to_string(int(bytes / (1 << 20))) + " MiB with " +
                              std::to_string(samples) +
                              " sample(s) per pixel) exceed an eighth of this machine's memory"};
  WindowConfig wc;
  wc.title = config_.title;
  wc.width = config_.width;
  wc.height = config_.height;
  wc.offscreen = config_.headless;
  wc.samples = config_.samples.value_or(4);
  std::string why;
  window_ = Window::Open(wc, why);
  if (!window_) return AppFault{false, "cannot render: " + why};
  if (!GlDevice::Create()) return AppFault{false, "cannot render: OpenGL 3.3 is not available"};
  deviceOpen_ = true;
  device_.emplace(&deviceOpen_);
  if (const int most = GlDevice::current()->maxTargetSize();
      config_.width > most || config_.height > most)
    return AppFault{true, SizeText(config_) + ": this device draws at most " +
                              std::to_string(most) + "x" + std::to_string(most)};
  // Mesa's software rasteriser takes several times the frame for anisotropic filtering, and
  // about ten times for resolving a multisampled picture into a window (offscreen it does not);
  // a GPU does both for next to nothing.
  const bool software = GlDevice::current()->software();
  GlDevice::current()->maxAnisotropy = config_.anisotropy.value_or(config_.headless || software ? 1 : 8);
  if (!config_.headless && !config_.samples && software) window_->SetSamples(0);
  return std::nullopt;
}

void App::OpenTools(const DevToolsConfig& config, bool overlay) {
  tools_ = std::make_unique<DevTools>(*engine_, overlay ? window_.get() : nullptr, config);
  if (window_)
    window_->eventFilter = [this](const OverlayEvent& e) { return tools_ && tools_->TakeEvent(e); };
}

int App::Run(const AppLoop& loop) {
  // Headless frames run as fast as they can on the fixed frame time.
  pacer_.emplace(config_.headless ? 0 : config_.fps);
  while (!engine_->quitRequested() && (!loop.frames || frame_ < *loop.frames))
    if (const int code = RunOne(loop, frame_)) return code;
  return 0;
}

int App::RunOne(const AppLoop& loop, int frame) {
  if (loop.beforeFrame) loop.beforeFrame(frame);
  if (window_ && !window_->PumpEvents()) engine_->RequestQuit();
  engine_->RunFrame(tools_ ? tools_->BeforeFrame(dt_) : dt_);
  if (loop.afterFrame)
    if (const int code = loop.afterFrame(frame)) return code;
  if (tools_ && overlayInPictures) tools_->AfterFrame();
  if (window_) {
    if (loop.picture) loop.picture(frame);
    if (tools_ && !overlayInPictures) tools_->AfterFrame();
    window_->Present();
    if (pacer_) pacer_->Wait();
    if (!config_.headless && !config_.frameTime && pacer_) {
      // A window runs on measured time, capped so a stall does not become a leap.
      const uint64_t t = SDL_GetPerformanceCounter();
      if (lastCounter_)
        dt_ = std::min(1.0f / 3.0f,
                       static_cast<float>(t - lastCounter_) / SDL_GetPerformanceFrequency());
      lastCounter_ = t;
    }
  }
  if (loop.shown) loop.shown(frame);
  std::vector<std::string> log = Log::TakeFrameLines();
  if (tools_ && !window_ && !overlayInPictures) tools_->AfterFrame();
  if (loop.endFrame)
    if (const int code = loop.endFrame(frame, std::move(log))) return code;
  FrameRecord::Clear();
  now_ = Time::timeAsDouble() + dt_;
  frame_ = frame + 1;
  return 0;
}

void App::Shutdown() {
  CloseEngine();
  device_.reset();
  window_.reset();
}

}  // namespace engine
