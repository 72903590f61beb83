#pragma once
// Settings files (".prs", the program's default settings): a plain run of
// tagged chunks (32-bit tag, 64-bit payload size, payload; little-endian).
// The compiler's source is one record a line:
//
//   int32 <tag> <value>          a 32-bit integer (decimal or 0x hex)
//   float <tag> <value>          a 32-bit float
//   pair <tag> <first> <second>  two 32-bit integers
//   text <tag> "<text>"          a text line: UTF-16, CR LF and a zero unit,
//                                as the program's settings writer stores it
//   bytes <tag> <hex pairs...>   any payload
//
// with the tag a 32-bit number.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace rc {

// False with "<source_name>:<line>: <message>" in error.
bool CompileSettings(std::string_view source, const std::string& source_name, std::vector<uint8_t>& out,
                     std::string& error);
// The records as the compiler's source (4-byte payloads as int32, the others
// as bytes). False with a message for a chunk that runs past the end.
bool DumpSettings(const std::vector<uint8_t>& file, std::string& out, std::string& error);

}  // namespace rc
