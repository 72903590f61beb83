#pragma once
// Settings files (".prs", the program's default settings): a plain run of
// tagged chunks (32-bit tag, 64-bit payload size, payload; little-endian).
// The compiler's source is one record a line:
//
//   int32 <tag> <value>          a 32-bit integer (decimal or 0x hex)
//   float <tag> <value>          a 32-bit float
//   pair <tag> <first> <second>  two 32-bit integers
//   floats <tag> <values...>     32-bit floats, one after the other
//   text <tag> "<text>"          a text line: UTF-16, CR LF and a zero unit,
//                                as the program's settings writer stores it
//   line <tag> "<text>"          the same without the zero unit, as a text
//                                line is stored in a file of its own
//   bytes <tag> <hex pairs...>   any payload
//   record <tag>                 a payload of the fields on the lines up to
//     ...                        the matching "end": u32, i32 and f32 with
//   end                          one number each, and "block" ... "end", a
//                                32-bit byte count of the fields it holds
//                                followed by them
//
// with the tag a 32-bit number. The same source form writes the other files
// of tagged chunks that ship with the program (the tool presets).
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
