#pragma once
// String files (".vsf"): the compiler's source is one string a line,
//
//   <id> <name> "<text>" [value <number>]
//
// with the id a 32-bit number, the name a word or a quoted string, and the
// text's parts separated by '|'. Each becomes a record of the id, the value
// (0 unless given; the program ignores it), the name and the text as UTF-16
// lines ended by CR LF.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace rc {

// False with "<source_name>:<line>: <message>" in error: a broken line, a
// name or text holding a line break, an id or a name given twice.
bool CompileStrings(std::string_view source, const std::string& source_name, std::vector<uint8_t>& out,
                    std::string& error);
// The records as the compiler's source. Lines may end in CR LF, LF, CR or
// LF CR as the program reads them; a short tail (8 bytes or less) is printed
// as a comment. False with a message for a record the program would misread.
bool DumpStrings(const std::vector<uint8_t>& file, std::string& out, std::string& error);

}  // namespace rc
