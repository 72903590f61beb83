#pragma once
// File helpers of the two command-line tools.
#include <cstdint>
#include <string>
#include <vector>

namespace rc {

bool ReadWholeFile(const std::string& path, std::vector<uint8_t>& out);
// Writes through a temporary file beside the target and renames it, so that a
// failed run never leaves a half-written file that looks up to date.
bool WriteWholeFile(const std::string& path, const std::vector<uint8_t>& bytes);
// The folder part of a path ("" for a bare file name), and a path joined to it.
std::string FolderOf(const std::string& path);
std::string JoinPath(const std::string& folder, const std::string& path);

}  // namespace rc
