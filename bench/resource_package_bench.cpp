// A resource package of 500 MB in 200 files (ten groups of twenty 2.5 MB
// files): written from the files, read back (the groups and their file
// records, as the installer lists them) and installed into a home folder of
// the run's own, beside tar creating an archive of the same files and
// extracting it, in the same run. Each of the package's paths also reports
// the most memory it added to the process (its peak resident size over what
// was resident before it began) against the largest file.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/ui/resource_packages.h"
#include "app/ui/ui_test_support.h"
#include "framework/core/path.h"
#include "framework/core/string_table.h"
#include "platform/backend.h"
#include "platform/native_path.h"

namespace {

constexpr int kGroups = 10;
constexpr int kFilesPerGroup = 20;
// Decimal megabytes: 10 x 20 x 2,500,000 bytes is the 500 MB that the rates below divide by 1e6.
constexpr int64_t kFileBytes = 2500000;

std::u16string Program(const std::filesystem::path& path) {
  // UTF-16 takes no more units than UTF-8 takes bytes. The buffer starts zeroed and is then cut at
  // its first zero.
  std::u16string out(path.string().size() + 2, u'\0');
  (void)plat::FromNativePath(path.string().c_str(), -1, out.data(), static_cast<int32_t>(out.size()));
  out.resize(std::char_traits<char16_t>::length(out.c_str()));
  return out;
}

// The resident set now and its peak since the last reset, in bytes.
int64_t StatusField(const char* field) {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    // The label is matched from the start of the line and carries its colon. atoll skips the
    // padding and stops at the unit, so "VmRSS:   2048 kB" gives 2048 x 1024 = 2,097,152. A label
    // that isn't found gives 0.
    if (line.rfind(field, 0) == 0) return std::atoll(line.c_str() + std::string(field).size()) * 1024;
  }
  return 0;
}
// Writing 5 to clear_refs sets the kernel's VmHWM back to the present resident size. Without it
// the peak would still hold whatever an earlier benchmark reached.
void ResetPeak() { std::ofstream("/proc/self/clear_refs") << "5"; }

struct Files {
  Files() {
    std::string pattern = (std::filesystem::temp_directory_path() / "tintora-package-bench-XXXXXX").string();
    // mkdtemp fills in the X's in place. If it fails, root stays empty, which is what keeps the
    // destructor from removing anything.
    if (mkdtemp(pattern.data()) == nullptr) return;
    root = pattern;
    (void)setenv("HOME", (root / "home").c_str(), 1);
    (void)setenv("XDG_DATA_HOME", (root / "data").c_str(), 1);
    std::string bytes(static_cast<size_t>(kFileBytes), '\0');
    uint32_t state = 12345;
    for (char& c : bytes) {
      // A linear congruential generator, wrapping at 32 bits; the top byte is taken because the
      // low bits repeat soonest. From 12345 the first state is 87,628,868, whose top byte is 5.
      // The fixed seed gives every run the same noise, which leaves a compressor little to gain.
      state = state * 1664525u + 1013904223u;
      c = static_cast<char>(state >> 24);
    }
    for (int g = 0; g < kGroups; ++g) {
      const std::filesystem::path folder = root / "src" / ("Group " + std::to_string(g));
      std::filesystem::create_directories(folder);
      for (int f = 0; f < kFilesPerGroup; ++f) {
        // Only the first byte changes from file to file, so the twenty files of a group differ,
        // while files of the same number in two groups are equal.
        bytes[0] = static_cast<char>(f);
        std::ofstream(folder / ("stencil " + std::to_string(f) + ".png"), std::ios::binary) << bytes;
      }
    }
    package_path = Program(root / "out.tpk");
  }
  ~Files() {
    if (!root.empty()) std::filesystem::remove_all(root);
  }
  // A package over the source files, as the creator makes it.
  void Fill(CTN3PackageFile& package) const {
    package.SetName(u"Bench");
    for (int g = 0; g < kGroups; ++g) {
      auto* group = new CTN3PackageFileGroup(kPackageStencils, vCString(("Group " + std::to_string(g)).c_str()), -1);
      for (int f = 0; f < kFilesPerGroup; ++f) {
        // Folder and file names must be put together just as the constructor did, or the package
        // would name files that aren't there.
        const std::filesystem::path file = root / "src" / ("Group " + std::to_string(g)) / ("stencil " + std::to_string(f) + ".png");
        (void)group->AddFile(vCString(Program(file).c_str()));
      }
      (void)package.AddGroup(group);
    }
  }
  std::filesystem::path root;
  std::u16string package_path;
};

Files& Tree() {
  // Made on the first call, inside a benchmark but ahead of its timed loop and of ResetPeak, so
  // writing the 500 MB counts neither as time nor as added memory. The folder goes when the
  // process exits.
  static Files files;
  return files;
}

void Peak(benchmark::State& state, int64_t before) {
  // The peak covers all iterations since ResetPeak, paused parts included. With 5 MB added,
  // peak_over_largest_file reads 2.
  const int64_t added = StatusField("VmHWM:") - before;
  state.counters["peak_added_MB"] = static_cast<double>(added) / 1e6;
  state.counters["peak_over_largest_file"] = static_cast<double>(added) / static_cast<double>(kFileBytes);
  // The value is for one iteration; the flag multiplies it by the iterations and divides by the
  // time, so 250 ms a pass shows as 2,000 MB/s.
  state.counters["MB_per_s"] = benchmark::Counter(static_cast<double>(kGroups * kFilesPerGroup * kFileBytes) / 1e6,
                                                  benchmark::Counter::kIsIterationInvariantRate);
}

void BM_PackageWrite(benchmark::State& state) {
  Files& files = Tree();
  CTN3PackageFile package;
  // Filled once, outside the loop: only the writing is timed. Each pass writes to the same path,
  // and the last package stays there for the read and install benchmarks.
  files.Fill(package);
  ResetPeak();
  const int64_t before = StatusField("VmRSS:");
  for (auto _ : state) {
    if (package.WritePackageFile(vCFRef(vCString(files.package_path.c_str()))) != kResultSuccess) {
      state.SkipWithError("the package was not written");
    }
  }
  Peak(state, before);
}

void BM_PackageRead(benchmark::State& state) {
  Files& files = Tree();
  ResetPeak();
  const int64_t before = StatusField("VmRSS:");
  for (auto _ : state) {
    // A new object for each pass, so no records carry over; making and destroying it is part of
    // the time.
    CTN3PackageFile package;
    if (package.ReadPackageFile(vCFRef(vCString(files.package_path.c_str()))) != kResultSuccess ||
        package.GetGroupCount() != kGroups) {
      state.SkipWithError("the package was not read");
    }
  }
  Peak(state, before);
}

void BM_PackageInstall(benchmark::State& state) {
  Files& files = Tree();
  CTN3PackageFile package;
  // Read before ResetPeak, so the group and file records already count as resident and not as
  // memory the install added.
  if (package.ReadPackageFile(vCFRef(vCString(files.package_path.c_str()))) != kResultSuccess) {
    state.SkipWithError("the package was not read");
    return;
  }
  ResetPeak();
  const int64_t before = StatusField("VmRSS:");
  for (auto _ : state) {
    state.PauseTiming();
    // XDG_DATA_HOME points here. Emptying it with the clock stopped makes every pass a first
    // install instead of one over existing files.
    std::filesystem::remove_all(files.root / "data");
    state.ResumeTiming();
    if (package.InstallPackage(nullptr, CTN3PackageFile::kInstallUnchecked) != kResultSuccess) {
      state.SkipWithError("the package was not installed");
    }
  }
  Peak(state, before);
}

void BM_TarCreate(benchmark::State& state) {
  Files& files = Tree();
  // With -C the archive holds paths relative to root, starting at src. The time includes starting
  // a shell and tar.
  const std::string command = "tar cf '" + (files.root / "out.tar").string() + "' -C '" + files.root.string() + "' src";
  for (auto _ : state) {
    if (std::system(command.c_str()) != 0) state.SkipWithError("tar failed");
  }
  // Peak isn't used for tar: it works in a child process, whose memory /proc/self doesn't show.
  state.counters["MB_per_s"] = benchmark::Counter(static_cast<double>(kGroups * kFilesPerGroup * kFileBytes) / 1e6,
                                                  benchmark::Counter::kIsIterationInvariantRate);
}

void BM_TarExtract(benchmark::State& state) {
  Files& files = Tree();
  const std::filesystem::path into = files.root / "extracted";
  const std::string command = "tar xf '" + (files.root / "out.tar").string() + "' -C '" + into.string() + "'";
  for (auto _ : state) {
    state.PauseTiming();
    std::filesystem::remove_all(into);
    // tar changes into this folder and doesn't create it, so it must be made again after the
    // removal.
    std::filesystem::create_directories(into);
    state.ResumeTiming();
    if (std::system(command.c_str()) != 0) state.SkipWithError("tar failed");
  }
  state.counters["MB_per_s"] = benchmark::Counter(static_cast<double>(kGroups * kFilesPerGroup * kFileBytes) / 1e6,
                                                  benchmark::Counter::kIsIterationInvariantRate);
}

// The string files' folder names, as the program's shipped strings give them.
const bool kStrings = [] {
  // Runs while the program's statics are initialised, so the backend and strings are in place
  // before main starts a benchmark.
  plat::SelectBackend(plat::Backend::kHeadless);
  SetGlobalStringTable(ui_test::NewStringTable({{150167, u"Tintora"},
                                                {150175, u"Resources:Default Resources|Resources"},
                                                {231, u"Resources:Stencils|Stencils"},
                                                {288, u"Resources:Extras|Extras"}}));
  return true;
}();

}  // namespace

// Ours first, each beside tar's step of the same kind.
BENCHMARK(BM_PackageWrite)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK(BM_TarCreate)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
// Benchmarks run in the order registered, and this order matters: reading and installing need the
// package BM_PackageWrite leaves, extracting needs BM_TarCreate's archive. Real time is needed
// because tar's processor time isn't this process's.
BENCHMARK(BM_PackageRead)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK(BM_PackageInstall)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK(BM_TarExtract)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
