// A resource collection's scan of 1,000 tool preset files in one category:
// the folders listed, each file opened and its header checked, the items
// sorted, as the preset menu needs them. Beside it, the floor: a plain walk
// of the same folder that opens each file, reads the same first bytes and
// sorts the names. "cold" has the files' pages dropped from the system's
// cache before each run (their folder entries stay cached: only the super
// user may drop those); "warm" reads them from the cache.
#include <benchmark/benchmark.h>
#include <dirent.h>
#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/document/resource_collection.h"
#include "app/ui/preset_manager.h"
#include "framework/core/cmd_target.h"
#include "framework/core/folder_ref.h"
#include "platform/native_path.h"

namespace {

constexpr int kFiles = 1000;
// What the preset check reads of a file: the header chunk's 12 bytes and its
// text, "Tintora3ToolPreset" and CR LF in UTF-16.
constexpr size_t kCheckedBytes = 12 + 40;

struct Tree {
  Tree() {
    std::string pattern = (std::filesystem::temp_directory_path() / "tintora-collection-bench-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) return;
    root = pattern;
    std::filesystem::create_directories(root / "builtin/Oil Brush");
    category = root / "user/Oil Brush/Oils";
    std::filesystem::create_directories(category);
    std::string header;
    const auto put = [&header](uint64_t value, int bytes) {
      for (int i = 0; i < bytes; ++i) header.push_back(static_cast<char>((value >> (8 * i)) & 0xFFu));
    };
    put(1, 4);
    put(40, 8);
    for (const char16_t c : std::u16string(u"Tintora3ToolPreset\r\n")) put(c, 2);
    const std::string body(200, 'x');
    for (int i = 0; i < kFiles; ++i) {
      std::ofstream(category / ("Preset " + std::to_string((i * 7919) % kFiles) + ".prs"), std::ios::binary)
          << header << body;
    }
  }
  ~Tree() {
    if (!root.empty()) std::filesystem::remove_all(root);
  }
  std::u16string Program(const std::filesystem::path& path) const {
    std::u16string out(path.string().size() + 2, u'\0');
    (void)plat::FromNativePath(path.string().c_str(), -1, out.data(), static_cast<int32_t>(out.size()));
    out.resize(std::char_traits<char16_t>::length(out.c_str()));
    return out + u"\\";
  }
  // The files' pages out of the system's cache.
  void DropPages() const {
    for (const auto& entry : std::filesystem::directory_iterator(category)) {
      const int fd = open(entry.path().c_str(), O_RDONLY | O_CLOEXEC);
      if (fd < 0) continue;
      (void)posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED);
      (void)close(fd);
    }
  }
  std::filesystem::path root;
  std::filesystem::path category;
};

Tree& Files() {
  static Tree tree;
  return tree;
}

void BM_CollectionScan(benchmark::State& state) {
  const bool cold = state.range(0) != 0;
  Tree& tree = Files();
  vCCmdTarget owner;
  const vCFolderRef builtin(vCString(tree.Program(tree.root / "builtin/Oil Brush").c_str()));
  const vCFolderRef user(vCString(tree.Program(tree.root / "user/Oil Brush").c_str()));
  CTN3ResourceCollection collection;
  collection.SetItemCheck(CTN3PresetManager::IsPresetFile);
  if (collection.Open(0, &owner, &builtin, &user, 0, -1) != kResultSuccess) {
    state.SkipWithError("the collection did not open");
    return;
  }
  for (auto _ : state) {
    if (cold) {
      state.PauseTiming();
      tree.DropPages();
      state.ResumeTiming();
    }
    (void)collection.ScanFolders();
    CTN3ResourceCategory* oils = collection.FindCategoryByName(vCString(u"Oils"));
    if (oils == nullptr || oils->GetItemCount() != kFiles) {
      state.SkipWithError("the category did not list its files");
      return;
    }
    benchmark::DoNotOptimize(oils->GetItemAt(0));
  }
  state.SetItemsProcessed(state.iterations() * kFiles);
}
BENCHMARK(BM_CollectionScan)->ArgName("cold")->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();

// The floor: the folder listed, each file opened and its first bytes read,
// the names sorted.
void BM_PlainWalk(benchmark::State& state) {
  const bool cold = state.range(0) != 0;
  Tree& tree = Files();
  for (auto _ : state) {
    if (cold) {
      state.PauseTiming();
      tree.DropPages();
      state.ResumeTiming();
    }
    std::vector<std::string> names;
    DIR* folder = opendir(tree.category.c_str());
    if (folder == nullptr) {
      state.SkipWithError("no folder");
      return;
    }
    const int folder_fd = dirfd(folder);
    char bytes[kCheckedBytes];
    while (const dirent* entry = readdir(folder)) {
      if (entry->d_name[0] == '.') continue;
      const int fd = openat(folder_fd, entry->d_name, O_RDONLY | O_CLOEXEC);
      if (fd < 0) continue;
      if (read(fd, bytes, sizeof bytes) == static_cast<ssize_t>(sizeof bytes) && bytes[0] == 1) names.emplace_back(entry->d_name);
      (void)close(fd);
    }
    (void)closedir(folder);
    std::sort(names.begin(), names.end());
    if (names.size() != kFiles) {
      state.SkipWithError("the walk did not find the files");
      return;
    }
    benchmark::DoNotOptimize(names.data());
  }
  state.SetItemsProcessed(state.iterations() * kFiles);
}
BENCHMARK(BM_PlainWalk)->ArgName("cold")->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
