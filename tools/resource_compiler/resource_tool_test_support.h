#pragma once
// For the resource tools' tests: compiling sources in memory and handing the
// bytes to the program's readers.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "framework/core/mem_file.h"
#include "tools/resource_compiler/resource_compiler.h"
#include "tools/resource_compiler/tool_files.h"

namespace rc_test {

// Embedded files by the path the source names; others cannot be read.
inline rc::FileLoader LoaderOf(const std::map<std::string, std::vector<uint8_t>>& files) {
  return [&files](const std::string& path, std::vector<uint8_t>& out) {
    const auto found = files.find(path);
    if (found == files.end()) return false;
    out = found->second;
    return true;
  };
}

inline std::vector<uint8_t> Compile(const std::string& source,
                                    const std::map<std::string, std::vector<uint8_t>>& files = {}) {
  rc::CompiledFile out;
  std::string error;
  EXPECT_TRUE(rc::CompileResources(source, "test.vrc", LoaderOf(files), out, error)) << error;
  return out.bytes;
}

// The compiler's message for a source it refuses.
inline std::string CompileError(const std::string& source,
                                const std::map<std::string, std::vector<uint8_t>>& files = {}) {
  rc::CompiledFile out;
  std::string error;
  EXPECT_FALSE(rc::CompileResources(source, "test.vrc", LoaderOf(files), out, error));
  return error;
}

inline void Fill(vCMemFile& stream, const std::vector<uint8_t>& bytes) {
  stream.Reset();
  if (!bytes.empty()) stream.WriteRaw(bytes.data(), static_cast<int32_t>(bytes.size()));
  stream.Rewind();
}

inline std::vector<uint8_t> Bytes(const std::string& text) { return std::vector<uint8_t>(text.begin(), text.end()); }

inline std::vector<uint8_t> ReadFile(const std::string& path) {
  std::vector<uint8_t> out;
  EXPECT_TRUE(rc::ReadWholeFile(path, out)) << path;
  return out;
}

}  // namespace rc_test
