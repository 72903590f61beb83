// The resource tools. The first byte chooses the input: even, a resource
// file for the dumper, whose source must compile back into the same bytes;
// odd, a source for the compiler, whose output must dump and compile back
// into itself. A broken round trip stops the run like a crash.
#include <cstdint>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "tools/resource_compiler/resource_compiler.h"
#include "tools/resource_compiler/resource_dumper.h"

namespace {

using Bytes = std::vector<uint8_t>;

// The dumper's saved files, read back by the compiler.
struct Files {
  std::map<std::string, Bytes> saved;
  rc::FileSaver saver() {
    return [this](const std::string& name, const Bytes& bytes) {
      saved[name] = bytes;
      return true;
    };
  }
  rc::FileLoader loader() {
    return [this](const std::string& path, Bytes& bytes) {
      const auto found = saved.find(path);
      if (found == saved.end()) return false;
      bytes = found->second;
      return true;
    };
  }
};

void DumpMustCompileBack(const Bytes& file) {
  Files files;
  const rc::FileSaver save = files.saver();
  std::string source, error;
  if (!rc::DumpResources(file, &save, source, error)) return;
  rc::CompiledFile again;
  if (!rc::CompileResources(source, "dump.vrc", files.loader(), again, error) || again.bytes != file) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) { return 0; }

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  if ((data[0] & 1) == 0) {
    DumpMustCompileBack(Bytes(data + 1, data + size));
    return 0;
  }
  const std::string source(reinterpret_cast<const char*>(data + 1), size - 1);
  Files none;
  rc::CompiledFile compiled;
  std::string error;
  if (rc::CompileResources(source, "fuzz.vrc", none.loader(), compiled, error)) DumpMustCompileBack(compiled.bytes);
  return 0;
}
