#pragma once
// The dumper: a framework resource file printed as a source the compiler
// reads back into the same bytes. Entries and chunks that the tools do not
// know, or whose bytes the compiler would not write the same way, are printed
// as bytes, so that nothing is lost.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace rc {

// Stores an embedded file (an image, sound or font) under the suggested file
// name; the source then names it. False when it cannot be written.
using FileSaver = std::function<bool(const std::string& file_name, const std::vector<uint8_t>& bytes)>;

// With a null saver the embedded files are printed as bytes. False with a
// message when the saver fails.
bool DumpResources(const std::vector<uint8_t>& file, const FileSaver* save, std::string& out, std::string& error);

}  // namespace rc
