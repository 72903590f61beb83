#pragma once
// The resource compiler: a source of statements (see source_text.h) becomes
// a framework resource file byte for byte as the program's readers take it.
//
//   version 2                          the 'vers' entry: the format of the
//                                      text lists (the last one counts)
//   text 7 "Title" "Hello"             a text, stored whole
//   textlist 8 "Modes" exclusivity 0   a text list; its items by the version:
//     item "Normal"                      1: a text
//     item "Normal" 3                    2: a text and a value
//     item 0xB2D05EA9 0                  3 and up: a string id and a part
//   end
//   gradient 9 "Ramp"                  colour ramp points
//     point 0xFF000000 0.0
//   end
//   image 10 "arrow" file "arrow.png"  an embedded file (image, sound, font);
//   sound 11 "click" file "click.wav"  instead of 'file ...' a block of
//   font 12 "Sans" file "sans.ttf"     'bytes' lines may hold the data
//   imagelist 13 "Frames" exclusivity 1
//     image "frame0"                   the names of images of the same file
//   end                                (imagelist8 for 8-bit images)
//   widget imwg 14 "Panel"             a widget data block: one chunk a line,
//     xpos 10.0                          in the order given, by the chunk
//     imag "panel"                       table of the class
//     shad index 0 colour 0xFF000000 radius 3.0 xoff 2 yoff 2 opacity 128 clip 0 list 0
//     hier                               children, each its own entry
//       imwg "Knob"                        in this file, of a class the
//     end                                  program's widget factory builds
//   end
//   raw abcd                           any entry: tag, then the body as bytes
//     bytes 01 00 00 00
//   end
//   trailing                           bytes after the last entry
//     bytes 00
//   end
//
// Names carry the one trailing unit the readers drop; texts do not. What the
// program's readers refuse is refused here too: a chunk outside its class's
// table, and a widget of a class that is only the base of others.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace rc {

// Reads an embedded file by its path as written in the source (relative to
// the source's folder). False when it cannot be read.
using FileLoader = std::function<bool(const std::string& path, std::vector<uint8_t>& bytes)>;

struct CompiledFile {
  std::vector<uint8_t> bytes;
  std::vector<std::string> inputs;  // the embedded files read, as the loader was asked
};

// False with "<source_name>:<line>: <message>" in error.
bool CompileResources(std::string_view source, const std::string& source_name, const FileLoader& load,
                      CompiledFile& out, std::string& error);

// The little-endian pieces every writer of these formats uses.
void PutU32(std::vector<uint8_t>& out, uint32_t value);
void PutFloat(std::vector<uint8_t>& out, float value);
void PutUnits(std::vector<uint8_t>& out, std::u16string_view units);
// A name as stored: the units, one trailing line feed, the zero unit.
void PutName(std::vector<uint8_t>& out, std::u16string_view name);
// A text as stored: the units, the zero unit.
void PutText(std::vector<uint8_t>& out, std::u16string_view text);

}  // namespace rc
