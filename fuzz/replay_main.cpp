// Replays inputs through one fuzz target once each, without mutation: the
// test build's stand-in for libFuzzer's main, one program for every target.
//
//   fuzz_replay TARGET FILE_OR_FOLDER...
//
// The first argument names the target; only that target is set up and run.
// Every further argument is a file or a folder whose files are all replayed
// (in name order, so a failure names the same input every run). Fails for a
// target it does not hold, and when no input is found at all, so that a
// missing corpus cannot pass unnoticed. Like every test program it works in
// a temporary folder of its own.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "fuzz/replay_targets.h"
#include "platform/testing/private_temporary_folder.h"

namespace {

std::vector<uint8_t> ReadAll(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

const fuzz::ReplayTarget* FindTarget(const char* name) {
  for (size_t i = 0; i < fuzz::kReplayTargetCount; ++i)
    if (std::strcmp(fuzz::kReplayTargets[i].name, name) == 0) return &fuzz::kReplayTargets[i];
  return nullptr;
}

}  // namespace

int main(int argc, char** argv) {
  const tintora_test::PrivateTemporaryFolder temporary;
  if (!temporary.Made()) return 2;
  const fuzz::ReplayTarget* target = argc > 1 ? FindTarget(argv[1]) : nullptr;
  if (target == nullptr) {
    std::fprintf(stderr, "replay: no fuzz target named %s; the targets are:\n", argc > 1 ? argv[1] : "(none)");
    for (size_t i = 0; i < fuzz::kReplayTargetCount; ++i) std::fprintf(stderr, "  %s\n", fuzz::kReplayTargets[i].name);
    return 2;
  }
  // The target's set-up sees the arguments libFuzzer would pass it: the
  // program, then the inputs.
  std::vector<char*> arguments{argv[0]};
  arguments.insert(arguments.end(), argv + 2, argv + argc);
  arguments.push_back(nullptr);
  int target_argc = argc - 1;
  char** target_argv = arguments.data();
  if (target->initialize != nullptr) target->initialize(&target_argc, &target_argv);
  std::vector<std::filesystem::path> inputs;
  for (int i = 2; i < argc; ++i) {
    const std::filesystem::path arg(argv[i]);
    if (std::filesystem::is_directory(arg)) {
      for (const auto& entry : std::filesystem::directory_iterator(arg))
        if (entry.is_regular_file()) inputs.push_back(entry.path());
    } else if (std::filesystem::is_regular_file(arg)) {
      inputs.push_back(arg);
    } else {
      std::fprintf(stderr, "replay: no such file or folder: %s\n", argv[i]);
      return 2;
    }
  }
  std::sort(inputs.begin(), inputs.end());
  if (inputs.empty()) {
    std::fprintf(stderr, "replay: no inputs\n");
    return 2;
  }
  for (const auto& path : inputs) {
    // The name goes out first: a sanitizer stops the program inside the call.
    std::fprintf(stderr, "replay: %s\n", path.c_str());
    const std::vector<uint8_t> bytes = ReadAll(path);
    target->test_one_input(bytes.empty() ? nullptr : bytes.data(), bytes.size());
  }
  std::fprintf(stderr, "replay: %s: %zu inputs, no fault\n", target->name, inputs.size());
  return 0;
}
