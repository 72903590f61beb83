// Rich text through the system clipboard: RTF next to plain text.
#include <string>

#include "framework/core/mem_block.h"
#include "framework/core/mem_file.h"
#include "framework/text/rich_text.h"
#include "framework/text/rtf_parser.h"
#include "platform/clipboard.h"

namespace {

// Registered before anything runs, and kept for the whole run.
const plat::ClipboardFormat g_rich_text_format = plat::RegisterClipboardFormat(u"Rich Text Format");

// The search resumes behind the inserted text, so a replacement is not searched again: "\r\n\r\n"
// becomes "\r\r". `from` must not be empty, because an empty string matches at every position and
// the loop would not end.
void ReplaceAll(std::u16string& text, const std::u16string& from, const std::u16string& to) {
  size_t at = 0;
  while ((at = text.find(from, at)) != std::u16string::npos) {
    text.replace(at, from.size(), to);
    at += to.size();
  }
}

}  // namespace

// Namespace-scope variables are zero until their initialiser runs, so zero here means the call
// came too early.
uint32_t RichTextClipboardFormat() {
  // A static initialiser of another file may ask before ours has run.
  return g_rich_text_format != 0 ? g_rich_text_format : plat::RegisterClipboardFormat(u"Rich Text Format");
}

// Asks about the same three formats that PasteFromClipboard tries; the two lists have to change
// together.
bool CanPasteText() {
  return plat::IsClipboardFormatAvailable(RichTextClipboardFormat()) ||
         plat::IsClipboardFormatAvailable(plat::kClipboardUnicodeText) ||
         plat::IsClipboardFormatAvailable(plat::kClipboardText);
}

// Both ends are inclusive. `last` is clamped first and `first` is then held to it: with three
// units, (-5, 99) becomes 0..2 and (2, 1) becomes 1..1. An empty text returns success and leaves
// the clipboard as it was.
ResultCode CRichText::CopyToClipboard(int32_t first, int32_t last) const {
  const vCString text = GetText();
  const int32_t length = text.GetLength();
  if (length == 0) return kResultSuccess;
  if (last > length - 1) last = length - 1;
  if (last < 0) last = 0;
  if (first > last) first = last;
  if (first < 0) first = 0;

  vCMemFile rtf;
  CRTFParser writer;
  // The RTF is finished before the clipboard is touched, so a failed write keeps the old content
  // there.
  const ResultCode written = writer.Write(rtf, *this, first, last);
  if (written != kResultSuccess) return written;
  const uint8_t* rtf_bytes = rtf.OwnedBlockData();
  if (rtf_bytes == nullptr) return kResultOutOfMemory;

  plat::ClipboardItem rich;
  rich.format = RichTextClipboardFormat();
  rich.bytes.assign(rtf_bytes, rtf_bytes + rtf.GetLength());
  plat::ClipboardItem plain;
  plain.format = plat::kClipboardUnicodeText;
  // Room for the units and a terminating zero, two bytes each: 4..6 takes 8 bytes. The loop stores
  // the low byte first and leaves the zero alone.
  plain.bytes.assign((static_cast<size_t>(last - first) + 2) * 2, 0);
  for (int32_t i = first; i <= last; ++i) {
    const char16_t unit = text.GetBuffer()[i];
    plain.bytes[2 * static_cast<size_t>(i - first)] = static_cast<uint8_t>(unit);
    plain.bytes[2 * static_cast<size_t>(i - first) + 1] = static_cast<uint8_t>(unit >> 8);
  }
  return plat::SetClipboard({std::move(rich), std::move(plain)}) ? kResultSuccess : kResultCreateFailed;
}

ResultCode CRichText::PasteFromClipboard(int32_t position) {
  plat::ClipboardFormat format = RichTextClipboardFormat();
  // Each step falls back only if the choice so far is not on offer, so RTF wins over Unicode text,
  // and that over narrow text.
  if (!plat::IsClipboardFormatAvailable(format)) format = plat::kClipboardUnicodeText;
  if (!plat::IsClipboardFormatAvailable(format)) format = plat::kClipboardText;
  if (!plat::IsClipboardFormatAvailable(format)) return kResultHandled;
  std::vector<uint8_t> bytes;
  switch (plat::GetClipboardData(format, bytes)) {
    case plat::ClipboardRead::kOk:
      break;
    case plat::ClipboardRead::kAbsent:
      return kResultHandled;
    case plat::ClipboardRead::kFailed:
      return kResultCreateFailed;
  }
  // The lengths below are cast to int32_t.
  if (bytes.size() > 0x7FFFFFFF) return kResultCreateFailed;

  if (format == RichTextClipboardFormat()) {
    // Read in place, one byte a unit.
    vCOSMemBlock block(bytes.data(), static_cast<int32_t>(bytes.size()));
    vCMemFile stream(&block);
    stream.SetTextMode(1);
    CRTFParser reader;
    return reader.Read(stream, *this, 0, position);
  }

  std::u16string text;
  if (format == plat::kClipboardText) {
    size_t length = 0;
    while (length < bytes.size() && bytes[length] != 0) ++length;
    vCString converted;
    converted.AssignNarrow(reinterpret_cast<const char*>(bytes.data()), static_cast<int32_t>(length));
    text = converted.c_str();
  } else {
    // An odd last byte is ignored and a zero unit ends the text: AC 20 00 00 gives the single unit
    // 0x20AC.
    for (size_t i = 0; i + 1 < bytes.size(); i += 2) {
      const char16_t unit = static_cast<char16_t>(bytes[i] | (bytes[i + 1] << 8));
      if (unit == 0) break;
      text.push_back(unit);
    }
  }
  ReplaceAll(text, u"\r\n", u"\r");
  ReplaceAll(text, u"\n\r", u"\r");
  const size_t begin = text.find_first_not_of(u"\t \n\r");
  // Blank text counts as success, though nothing is inserted.
  if (begin == std::u16string::npos) return kResultSuccess;
  const size_t end = text.find_last_not_of(u"\t \n\r");
  text = text.substr(begin, end - begin + 1);
  return InsertPlainText(text.c_str(), position);
}
