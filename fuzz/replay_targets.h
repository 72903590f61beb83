#pragma once
// The fuzz targets the test build's one replay program holds. Each target's
// source is compiled there with its two libFuzzer entry points renamed to
// names of its own; fuzz/CMakeLists.txt writes the table that finds them by
// the target's name.
#include <cstddef>
#include <cstdint>

namespace fuzz {

struct ReplayTarget {
  const char* name;
  // Null for a target that needs no set-up.
  int (*initialize)(int* argc, char*** argv);
  int (*test_one_input)(const uint8_t* data, size_t size);
};

// Every target, in the order fuzz/CMakeLists.txt declares them.
extern const ReplayTarget kReplayTargets[];
extern const size_t kReplayTargetCount;

}  // namespace fuzz
