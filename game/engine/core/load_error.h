#pragma once
#include <stdexcept>

namespace engine {

// A scene, or an asset it names, could not be read; the message says what and where.
class LoadError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

}  // namespace engine
