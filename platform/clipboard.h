#pragma once
// The system clipboard: one set of formats at a time, each a block of bytes.
//
// Formats are numbered as the program's callers expect: the standard ones below,
// and names registered at run time (from 0xC000 up; the same name gives the same
// number for the whole run). Setting replaces everything on the clipboard with
// the given formats at once.
//
// Headless backend: an in-memory table that tests fill and read directly; a test
// can make it refuse to open, as a clipboard held by another program would.
//
// X11 backend: the CLIPBOARD selection, on a connection and an unmapped window of
// its own, served by a thread of its own, so other programs can paste from us
// while the main thread is busy and a paste never mixes the main queue's events
// with the selection's. Registered names become atoms of the same name; text,
// rich text and pictures are also offered and accepted under the targets other
// programs use (UTF8_STRING, text/plain;charset=utf-8, STRING, text/rtf,
// text/richtext, image/png, image/bmp, image/tiff), with INCR transfers for large
// data both ways. A paste waits about a second for the other program.
#include <cstdint>
#include <string>
#include <vector>

namespace plat {

using ClipboardFormat = uint32_t;

// 8-bit text in the program's code page (Windows-1252), ending with a 0 byte.
inline constexpr ClipboardFormat kClipboardText = 1;
// A TIFF file.
inline constexpr ClipboardFormat kClipboardTiff = 6;
// UTF-16 text (little-endian code units), ending with a 0 unit.
inline constexpr ClipboardFormat kClipboardUnicodeText = 13;
// A device-independent bitmap: a 124-byte version-5 header, then the pixels
// (or, with compression 5, PNG data 136 bytes after the header's start). From
// another program it may also come with an older header (40 bytes and up),
// its colour table and its pixels.
inline constexpr ClipboardFormat kClipboardDibV5 = 17;
// Registered names are numbered from here.
inline constexpr ClipboardFormat kFirstRegisteredClipboardFormat = 0xC000;

// The number of a named format, the same for every call with the same name
// (names compare exactly); 0 for a null or empty name. Any thread.
ClipboardFormat RegisterClipboardFormat(const char16_t* name);
// The name a registered format was given; empty for the standard formats and
// for numbers never handed out.
std::u16string ClipboardFormatName(ClipboardFormat format);

struct ClipboardItem {
  ClipboardFormat format = 0;
  std::vector<uint8_t> bytes;
};

// Empties the clipboard; false when it cannot be reached.
bool ClearClipboard();
// Puts these formats on the clipboard in place of whatever was there; false
// (and the clipboard emptied) when it cannot be taken. A later item of the same
// format replaces an earlier one.
bool SetClipboard(const std::vector<ClipboardItem>& items);
// Whether the clipboard offers the format now.
bool IsClipboardFormatAvailable(ClipboardFormat format);

enum class ClipboardRead : int32_t {
  kOk = 0,
  kAbsent = 1,  // the clipboard does not offer the format
  kFailed = 2,  // it could not be reached, or the other program did not deliver
};
// The bytes of one format (out is left untouched unless kOk).
ClipboardRead GetClipboardData(ClipboardFormat format, std::vector<uint8_t>& out);

namespace headless {
// While set, every clipboard call of the headless backend fails as an
// unreachable clipboard does.
void SetClipboardRefusing(bool refusing);
// Empties the headless clipboard and ends the refusing.
void ResetClipboard();
}  // namespace headless

}  // namespace plat
