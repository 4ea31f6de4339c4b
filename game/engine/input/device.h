#pragma once
// Device: facts about the device the game runs on.
namespace engine {

class Device {
 public:
  // The device family's generation number; 10 unless the runner is told otherwise.
  static int generation() { return generation_; }
  static void setGeneration(int g) { generation_ = g; }

 private:
  static inline int generation_ = 10;
};

}  // namespace engine
