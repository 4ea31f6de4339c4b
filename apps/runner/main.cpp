#include <cstdio>

int main() {
  std::puts("runner: not built yet");
  return 0;
}
