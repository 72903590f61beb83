#pragma once
// The X11 form of the clipboard calls (platform/clipboard.h): the CLIPBOARD
// selection on a connection of its own, opened on first use and served by a
// thread of its own until StopClipboard.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/clipboard.h"

namespace plat::x11 {

bool ClearClipboard();
bool SetClipboard(const std::vector<ClipboardItem>& items);
bool IsClipboardFormatAvailable(ClipboardFormat format);
ClipboardRead GetClipboardData(ClipboardFormat format, std::vector<uint8_t>& out);

// Ends the serving thread and closes its connection; what the program owned
// is no longer offered. The next clipboard call starts them again.
void StopClipboard();

// What a paste may take from an owner that sends its data in pieces: how
// long the whole transfer may last and how many bytes it may bring. The
// defaults (a minute, 1 GiB) stand when either is 0. For tests.
void SetClipboardTransferLimitsForTesting(int32_t milliseconds, int64_t bytes);

// The conversions between the clipboard's formats and the targets other
// programs use, apart from the X connection so they can be tested alone.
namespace clipboard_forms {
// UTF-16 units (a trailing 0 unit ends the text) to UTF-8 without a terminator.
std::string Utf8OfUnicodeText(const std::vector<uint8_t>& unicode_text);
// UTF-8 or Latin-1 (STRING) bytes to UTF-16 units ending with a 0 unit.
std::vector<uint8_t> UnicodeTextOfUtf8(const std::vector<uint8_t>& utf8);
std::vector<uint8_t> UnicodeTextOfLatin1(const std::vector<uint8_t>& latin1);
// UTF-16 text to Latin-1, '?' for what Latin-1 lacks.
std::string Latin1OfUnicodeText(const std::vector<uint8_t>& unicode_text);
// A BMP file of a version-5 bitmap: the 14-byte file header and the block.
std::vector<uint8_t> BmpFileOfDibV5(const std::vector<uint8_t>& dib);
// The bitmap block of a BMP file (any header from the 40-byte one to the
// version-5 one) whose pixels follow its header and colour table; empty for
// any other file.
std::vector<uint8_t> DibOfBmpFile(const std::vector<uint8_t>& bmp);
// PNG data wrapped as a version-5 bitmap with compression 5; empty when the
// data is not PNG.
std::vector<uint8_t> DibV5OfPng(const std::vector<uint8_t>& png);
// PNG of a 32-bit uncompressed or bit-field version-5 bitmap; empty for any
// other bitmap or when encoding fails.
std::vector<uint8_t> PngOfDibV5(const std::vector<uint8_t>& dib);
}  // namespace clipboard_forms

}  // namespace plat::x11
