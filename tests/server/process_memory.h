// This process's resident memory from /proc, for the tests that show an attack on the server
// (which runs in the test's own process) leaves its memory bounded.
#pragma once

#include <malloc.h>

#include <cstddef>
#include <fstream>
#include <string>

namespace test_memory {

// What the server may take above idle under any one attack.
inline constexpr std::size_t kAttackBound = std::size_t{64} * 1024 * 1024;

// A field of /proc/self/status in bytes ("VmRSS", "VmHWM"); 0 if missing.
inline std::size_t statusBytes(const std::string& field) {
  std::ifstream in("/proc/self/status");
  std::string line;
  while (std::getline(in, line))
    if (line.rfind(field + ":", 0) == 0) return std::stoul(line.substr(field.size() + 1)) * 1024;
  return 0;
}

// The peak resident memory from its creation on: the kernel's high-water mark is reset first
// (clear_refs 5), so earlier tests in the process do not count, and memory freed before is
// handed back, so that it cannot hide new allocations.
class PeakWatch {
 public:
  PeakWatch() {
    ::malloc_trim(0);
    std::ofstream("/proc/self/clear_refs") << "5";
    start_ = statusBytes("VmRSS");
  }
  std::size_t aboveStartBytes() const {
    std::size_t peak = statusBytes("VmHWM");
    return peak > start_ ? peak - start_ : 0;
  }

 private:
  std::size_t start_ = 0;
};

}  // namespace test_memory
