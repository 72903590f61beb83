// The text tool: its style, the style messages it exchanges with the text
// layers through the backbone, its settings chunks and the font choice.
#include "app/tools/painting/text/text_tool.h"

#include <algorithm>
#include <cmath>

#include "app/canvas/canvas.h"
#include "app/layers/layer_services.h"
#include "framework/core/colour_record.h"
#include "framework/core/stream.h"
#include "framework/core/tagged_chunks.h"
#include "framework/core/text_list.h"
#include "framework/imaging/image_list.h"
#include "framework/text/font_list.h"

namespace {

// Null until SetTextToolFontList is called, and nothing here frees it. The code that reads it
// tests for null first and then reports no font, index 0 or an error.
CRichTextFontList* registeredFontList = nullptr;

constexpr char16_t kDefaultFontName[] = u"Calibri";
// The metric-compatible face that takes the default face's place where it
// is not installed, as the text renderer's font look-up does.
constexpr char16_t kDefaultFontStandIn[] = u"Carlito";
// Shorter than the 260-unit field, so at least 5 units, or 10 bytes, of padding follow even the
// longest name.
constexpr int32_t kFontNameLimit = 255;
constexpr int32_t kFontNameField = 260;  // the padded name field, in UTF-16 units
constexpr int32_t kImageListFonts = 50155;

// A switch travels as a float property. Anything but zero turns it on, including negative values
// and NaN.
int32_t Switch(float value) { return value != 0.0f ? 1 : 0; }

bool SameText(const vCString& a, const vCString& b) { return (a.IsEmpty() && b.IsEmpty()) || a == b; }

// The negated comparison is deliberate: NaN fails every comparison, so it lands on the minimum
// instead of slipping through both tests.
float ClampSize(float value) {
  if (!(value > kTextSizeMinimum)) return kTextSizeMinimum;
  return value > kTextSizeMaximum ? kTextSizeMaximum : value;
}

int32_t ClampAlignment(int32_t value) { return std::clamp(value, 0, kTextAlignmentLast); }

// Turns a float property into a list index. The count must be at least 1, since a count of 0 would
// give -1. The range tests come before the cast because converting an out-of-range float to an
// integer is undefined. With 5 fonts, 4.6 rounds to 5 and is pulled back to 4; negative values and
// NaN give 0.
int32_t RoundIndex(float value, int32_t count) {
  if (!(value > 0.0f)) return 0;
  if (value >= static_cast<float>(count)) return count - 1;
  return std::min(static_cast<int32_t>(std::nearbyint(value)), count - 1);
}

// Red, green and blue of a packed colour as floats 0..1.
void ColourChannels(uint32_t colour, float out[3]) {
  // The top byte, alpha, is dropped. 0xFFFF8000 gives 1.0, about 0.502 and 0.0.
  out[0] = static_cast<float>((colour >> 16) & 0xFF) / 255.0f;
  out[1] = static_cast<float>((colour >> 8) & 0xFF) / 255.0f;
  out[2] = static_cast<float>(colour & 0xFF) / 255.0f;
}

}  // namespace

CRichTextFontList* GetTextToolFontList() { return registeredFontList; }
void SetTextToolFontList(CRichTextFontList* list) { registeredFontList = list; }

CTextTool::CTextTool() {
  toolId = kToolTextId;
  enabled = 0;
  styleSync = 0;
  // Sets the fields without sending anything, unlike ResetDefaults, so constructing the tool
  // leaves existing texts alone.
  ResetTextStyle();
}

CTextTool::~CTextTool() = default;

void CTextTool::ResetTextStyle() {
  style.fontName = vCString(kDefaultFontName);
  // The two words belong to the name: FindFontRecord compares all three. They return to -1
  // together with the name, so a reset never pairs the default name with the words of an earlier
  // font.
  style.fontWords[0] = -1;
  style.fontWords[1] = -1;
  style.bold = 0;
  style.italic = 0;
  style.underline = 0;
  style.size = 24.0f;
  style.colour = 0xFF000000u;
  style.paintParameter = 0;
  style.alignment = 0;
}

void CTextTool::ResetFontName() {
  style.fontName = vCString(kDefaultFontName);
  style.fontWords[0] = -1;
  style.fontWords[1] = -1;
}

void CTextTool::ResetDefaults() {
  CToolBase::ResetDefaults();
  ResetTextStyle();
  // Goes last because the message carries a pointer to the style itself, which must already hold
  // the defaults.
  Send(kMessageTextApplyStyle, &style);
}

// Text is not painted in dabs, so there is no brush to build and PaintDab is empty.
ResultCode CTextTool::RebuildBrush() { return kResultSuccess; }
float CTextTool::GetMinSize() { return 2.5f; }
float CTextTool::GetMaxSize() { return 75.0f; }
float CTextTool::GetDabSpacing(float sizeInPixels) { return sizeInPixels * 0.125f + 1.6f; }
void CTextTool::PaintDab(CPaintCell* /*cell*/, int32_t /*grain*/, const Vec2* /*coordinates*/, float /*width*/,
                         int32_t /*coverage*/) {}

// ---- sending ----

ResultCode CTextTool::Send(uint32_t message, void* value) {
  // The pointer travels as two 32-bit halves, which PointerFromParam joins again on the receiving
  // side. Callers often pass the address of a local variable, so a receiver must not keep the
  // pointer after the call.
  const int64_t param = ParamFromPointer(value);
  return SendToBackboneFlagged(message, this, ParamLow(param), ParamHigh(param));
}

// The unflagged counterpart of Send, used to query. The caller fills the value with its own state
// first, so a question nobody answers leaves that state in place.
ResultCode CTextTool::Ask(uint32_t message, void* value) {
  const int64_t param = ParamFromPointer(value);
  return SendToBackbone(message, this, ParamLow(param), ParamHigh(param));
}

ResultCode CTextTool::SendProperty(uint32_t id, float value) {
  // The change goes out through the backbone as an id and value pair rather than as a direct call
  // to SetProperty.
  ToolPropertyPair pair{id, value};
  return Send(kMessageToolProperty, &pair);
}

// ---- the font list ----

int32_t CTextTool::FindFontByName(const vCString& name) const {
  const CRichTextFontList* fonts = GetTextToolFontList();
  if (fonts == nullptr) return -1;
  for (int32_t i = 0; i < fonts->GetCount(); ++i)
    if (SameText(fonts->GetFont(i)->name, name)) return i;
  if (name == vCString(kDefaultFontName)) {
    const vCString standIn(kDefaultFontStandIn);
    for (int32_t i = 0; i < fonts->GetCount(); ++i)
      if (fonts->GetFont(i)->name == standIn) return i;
  }
  return -1;
}

// Stricter than FindFontByName: the name and both values must match, which tells apart entries
// that share a name.
int32_t CTextTool::FindFontRecord(const CRichTextFont& font) const {
  const CRichTextFontList* fonts = GetTextToolFontList();
  if (fonts == nullptr) return -1;
  for (int32_t i = 0; i < fonts->GetCount(); ++i) {
    const CRichTextFont* entry = fonts->GetFont(i);
    if (SameText(entry->name, font.name) && entry->valueA == font.valueA && entry->valueB == font.valueB) return i;
  }
  // The default face stands for its stand-in wherever the list lacks it.
  if (font.name == vCString(kDefaultFontName)) {
    CRichTextFont standIn = font;
    standIn.name = vCString(kDefaultFontStandIn);
    return FindFontRecord(standIn);
  }
  return -1;
}

// Brings the text list of font names into line with the registered font list, rebuilding it only
// when the two differ.
ResultCode CTextTool::RefreshFontList() {
  CRichTextFontList* fonts = GetTextToolFontList();
  if (fonts == nullptr) return kResultInvalidObject;
  fonts->Refresh();
  CTextList* entries = LoadTextList(kTextListFonts, nullptr, nullptr, nullptr);
  if (entries == nullptr) return kResultOutOfMemory;
  bool same = entries->GetCount() == fonts->GetCount();
  // Compares position by position, so the same names in another order also count as a change. The
  // count test before it keeps the index valid in both lists.
  for (int32_t i = 0; same && i < fonts->GetCount(); ++i) {
    vCString text;
    entries->GetTextCopy(text, i);
    same = text == fonts->GetFont(i)->name;
  }
  if (same) return kResultSuccess;
  entries->Clear();
  for (int32_t i = 0; i < fonts->GetCount(); ++i) {
    // The entry's value is the base plus its place in the font list, so entry order and values
    // must both follow that list.
    const ResultCode code = entries->AddEntry(fonts->GetFont(i)->name, kFontEntryValueBase + i);
    if (code != kResultSuccess) return code;
  }
  ReloadImageListResource(kImageListFonts, nullptr, nullptr);
  return kResultSuccess;
}

// ---- properties ----

ResultCode CTextTool::ListProperties(ToolPropertyList* list) {
  if (list == nullptr) return kResultSuccess;
  struct Entry {
    uint32_t id;
    int32_t kind;
    int32_t count;
    int32_t listResource;
    int32_t second;
  };
  const Entry separator{kPropertySeparator, kToolPropertySeparator, 0, 0, 0};
  const Entry entries[] = {
      {kPropertyTextFont, kToolPropertyFontChoice, 0, 0, 0},
      separator,
      {kPropertyTextSize, kToolPropertyTextSize, 0, 0, 0},
      separator,
      {kPropertyTextBold, kToolPropertyToggle, 0, 0, 0},
      {kPropertyTextItalic, kToolPropertyToggle, 0, 0, 0},
      {kPropertyTextUnderline, kToolPropertyToggle, 0, 0, 0},
      separator,
      {kPropertyTextAlignment, kToolPropertyChoice, kTextAlignmentLast + 1, kTextListAlignments,
       kTextListAlignmentsSecond},
  };
  for (const Entry& e : entries) {
    // Entries are added in table order, and the first failure ends the listing with the earlier
    // entries already added.
    const ResultCode code = AddToolProperty(list, e.id, e.kind, e.count, e.listResource, e.second);
    if (code != kResultSuccess) return code;
  }
  return kResultSuccess;
}

// Stores a property in the style and, unless the tool is itself being brought into line with a
// text, passes it on to the text. Unknown ids are ignored and still report success.
ResultCode CTextTool::SetProperty(uint32_t id, float value) {
  switch (id) {
    case kPropertyTextBold:
    case kPropertyTextUnderline:
    case kPropertyTextItalic: {
      int32_t v = Switch(value);
      const uint32_t message = id == kPropertyTextBold        ? kMessageTextBold
                               : id == kPropertyTextUnderline ? kMessageTextUnderline
                                                              : kMessageTextItalic;
      // The text being edited may answer with the value it keeps.
      if (Free()) Send(message, &v);
      int32_t& field = id == kPropertyTextBold ? style.bold : id == kPropertyTextUnderline ? style.underline : style.italic;
      // Stored after the send, so a value the receiver wrote into v is the one the tool keeps.
      field = v;
      break;
    }
    case kPropertyTextFont: {
      const CRichTextFontList* fonts = GetTextToolFontList();
      // RoundIndex needs at least one font, so an empty list ends here with the style unchanged.
      if (fonts == nullptr || fonts->GetCount() == 0 || symmetryIndex != 0) break;
      // A copy, because Send hands out a writable pointer and a receiver must not be able to alter
      // the list's own entry.
      CRichTextFont chosen = *fonts->GetFont(RoundIndex(value, fonts->GetCount()));
      style.fontWords[0] = chosen.valueA;
      style.fontWords[1] = chosen.valueB;
      style.fontName = chosen.name;
      // The style above is updated in either case; styleSync holds back just the message, which
      // would otherwise return the font to the text that reported it.
      if (styleSync == 0) Send(kMessageTextFont, &chosen);
      break;
    }
    case kPropertyTextSize:
      style.size = ClampSize(value);
      if (Free()) Send(kMessageTextSize, &style.size);
      break;
    case kPropertyTextAlignment:
      // The self-comparison rejects NaN, and the bounds keep the cast within the range of int32_t;
      // a rejected value becomes 0. The cast cuts off the fraction, so 1.9 gives 1, and the clamp
      // then limits the result to a valid alignment.
      style.alignment = ClampAlignment(value == value && value > -1e9f && value < 1e9f ? static_cast<int32_t>(value) : 0);
      if (Free()) Send(kMessageTextAlignment, &style.alignment);
      break;
    default:
      break;
  }
  return kResultSuccess;
}

// Not a plain getter: it asks through the backbone first and writes the answer into the style, so
// reading a property can change the tool's state.
float CTextTool::GetProperty(uint32_t id) {
  switch (id) {
    case kPropertyTextBold:
    case kPropertyTextUnderline:
    case kPropertyTextItalic: {
      int32_t& field = id == kPropertyTextBold ? style.bold : id == kPropertyTextUnderline ? style.underline : style.italic;
      int32_t v = field;
      Ask(id == kPropertyTextBold ? kMessageTextBold : id == kPropertyTextUnderline ? kMessageTextUnderline : kMessageTextItalic,
          &v);
      field = v != 0 ? 1 : 0;
      return static_cast<float>(field);
    }
    case kPropertyTextFont: {
      const CRichTextFontList* fonts = GetTextToolFontList();
      if (fonts == nullptr || fonts->GetCount() == 0) return 0.0f;
      // Starts as the tool's own font, so without an answer the lookup below runs on the current
      // style.
      CRichTextFont asked;
      asked.name = style.fontName;
      asked.valueA = style.fontWords[0];
      asked.valueB = style.fontWords[1];
      Ask(kMessageTextFont, &asked);
      style.fontName = asked.name;
      style.fontWords[0] = asked.valueA;
      style.fontWords[1] = asked.valueB;
      // A font missing from the list gives -1, which is raised to 0, so the caller sees the first
      // entry. The index is in the same form that SetProperty takes.
      return static_cast<float>(std::max(FindFontRecord(asked), 0));
    }
    case kPropertyTextSize: {
      float s = style.size;
      Ask(kMessageTextSize, &s);
      style.size = s;
      return s;
    }
    case kPropertyTextAlignment:
      Ask(kMessageTextAlignment, &style.alignment);
      return static_cast<float>(style.alignment);
    default:
      return 0.0f;
  }
}

// ---- messages ----

void CTextTool::TakeBackboneColour() {
  uint32_t colour = 0;
  style.colour = *GetCurrentColourARGB(&colour);
  // Scales the float to a byte: 0.5 becomes 127.5 and rounds to 128. TakeReportedStyle divides by
  // 255 to go back.
  style.paintParameter = static_cast<uint8_t>(static_cast<int32_t>(std::nearbyint(GetPaintParameter() * 255.0f)) & 0xFF);
}

// Takes over the style a text reports. Only differing fields are sent on, and styleSync stays set
// meanwhile so that the changes are not sent back to the text.
void CTextTool::TakeReportedStyle(const TextStyleRecord& reported) {
  styleSync = 1;
  if (reported.bold != style.bold) SendProperty(kPropertyTextBold, static_cast<float>(reported.bold));
  if (reported.underline != style.underline) SendProperty(kPropertyTextUnderline, static_cast<float>(reported.underline));
  if (reported.italic != style.italic) SendProperty(kPropertyTextItalic, static_cast<float>(reported.italic));
  if (reported.size != style.size) SendProperty(kPropertyTextSize, reported.size);
  if (!SameText(reported.fontName, style.fontName)) {
    const int32_t index = FindFontByName(reported.fontName);
    // A font that is not in the list is skipped, and the tool keeps the one it has.
    if (index >= 0) SendProperty(kPropertyTextFont, static_cast<float>(index));
  }
  uint32_t current = 0;
  // Compared with the backbone's current colour rather than style.colour, which is a copy
  // refreshed only when TakeBackboneColour runs.
  if (reported.colour != *GetCurrentColourARGB(&current)) {
    float rgb[3];
    ColourChannels(reported.colour, rgb);
    Send(kMessageTextSetColour, rgb);
  }
  float parameter = static_cast<float>(reported.paintParameter) / 255.0f;
  if (parameter != GetPaintParameter()) Send(kMessageTextPaintParameterChanged, &parameter);
  if (reported.alignment != style.alignment) SendProperty(kPropertyTextAlignment, static_cast<float>(reported.alignment));
  styleSync = 0;
}

ResultCode CTextTool::OnMessage(uint32_t message, vCCmdTarget* sender, int32_t low, int32_t high, int32_t set) {
  void* parameter = PointerFromParam<void>(low, high);
  switch (message) {
    case kMessageTextPaintParameterChanged:
      // The tool sends this same message itself when it takes over a style; the sender test keeps
      // it from answering its own change.
      if (sender != this && set != 0 && parameter != nullptr)
        SendToBackboneFlagged(kMessageTextPaintParameter, this, low, high);
      break;
    case kMessageTextColourChanged:
      // Colour changes that arrive while a painting loads are not passed on to the text.
      if (sender != this && parameter != nullptr && IsPaintingLoading() == 0) {
        uint32_t colour = ColourRecordToARGB(*static_cast<const ColourRecord*>(parameter));
        Send(kMessageTextColour, &colour);
      }
      break;
    case kMessageTextStyleExchange:
      if (parameter == nullptr) break;
      // The flag gives the direction: set means the caller's record is taken into the tool, clear
      // means the record is filled from the tool.
      if (set != 0) {
        TakeReportedStyle(*static_cast<const TextStyleRecord*>(parameter));
      } else {
        // Must precede the copy, since the colour and paint parameter in the style may be older
        // than the backbone's.
        TakeBackboneColour();
        static_cast<TextStyleRecord*>(parameter)->Assign(style);
      }
      break;
    default:
      break;
  }
  return kResultSuccess;
}

// Finds the text tool currently in use on the canvas and hands it the message. With no backbone,
// no canvas or another tool active, nothing happens and the result is still success.
ResultCode CTextTool::ApplyStyleMessage(uint32_t message, int32_t low, int32_t high) {
  if (low == 0 && high == 0) return kResultSuccess;
  CCanvas* canvas = nullptr;
  // The address of the local pointer is sent, so the answering side writes the canvas straight
  // into it.
  const int64_t param = ParamFromPointer(&canvas);
  if (GetGlobalBackbone() == nullptr) return kResultSuccess;
  GetGlobalBackbone()->HandleMessage(kMessageTextAskCanvas, nullptr, ParamLow(param), ParamHigh(param), 0);
  if (canvas == nullptr || canvas->currentTool == nullptr || canvas->currentTool->GetToolId() != kToolTextId)
    return kResultSuccess;
  auto* tool = dynamic_cast<CTextTool*>(canvas->currentTool);
  return tool != nullptr ? tool->ApplyStyle(message, low, high) : kResultSuccess;
}

ResultCode CTextTool::ApplyStyle(uint32_t message, int32_t low, int32_t high) {
  void* parameter = PointerFromParam<void>(low, high);
  // Returns before styleSync is set. From there on no path may leave early, or the flag would stay
  // set and later changes would not reach the text.
  if (parameter == nullptr) return kResultSuccess;
  styleSync = 1;
  switch (message) {
    case kMessageTextBold:
    case kMessageTextUnderline:
    case kMessageTextItalic: {
      // Reduced to 0 or 1 before comparing, so a 2 is not taken for a change from 1.
      const int32_t v = *static_cast<const int32_t*>(parameter) != 0 ? 1 : 0;
      const int32_t field = message == kMessageTextBold        ? style.bold
                            : message == kMessageTextUnderline ? style.underline
                                                               : style.italic;
      const uint32_t id = message == kMessageTextBold        ? kPropertyTextBold
                          : message == kMessageTextUnderline ? kPropertyTextUnderline
                                                             : kPropertyTextItalic;
      if (v != field) SendProperty(id, static_cast<float>(v));
      break;
    }
    case kMessageTextSize: {
      const float v = *static_cast<const float*>(parameter);
      if (v != style.size) SendProperty(kPropertyTextSize, v);
      break;
    }
    case kMessageTextColour: {
      const uint32_t colour = *static_cast<const uint32_t*>(parameter);
      uint32_t current = 0;
      if (colour != *GetCurrentColourARGB(&current)) {
        float rgb[3];
        ColourChannels(colour, rgb);
        Send(kMessageTextSetColour, rgb);
      }
      break;
    }
    case kMessageTextPaintParameter: {
      float v = *static_cast<const float*>(parameter);
      if (v != GetPaintParameter()) Send(kMessageTextPaintParameterChanged, &v);
      break;
    }
    case kMessageTextFont: {
      const auto* font = static_cast<const CRichTextFont*>(parameter);
      // Only the names are compared, so a font that differs just in its two values causes no
      // change.
      if (!SameText(font->name, style.fontName)) {
        const int32_t index = FindFontByName(font->name);
        if (index >= 0) SendProperty(kPropertyTextFont, static_cast<float>(index));
      }
      break;
    }
    case kMessageTextAlignment: {
      const int32_t v = *static_cast<const int32_t*>(parameter);
      if (v != style.alignment) SendProperty(kPropertyTextAlignment, static_cast<float>(v));
      break;
    }
    case kMessageTextApplyStyle:
      OnMessage(message, this, low, high, 1);
      break;
    default:
      break;
  }
  styleSync = 0;
  return kResultSuccess;
}

// ---- the settings block ----

ResultCode CTextTool::WriteToolSettings(vCStream* stream) {
  if (stream == nullptr) return kResultBadParameter;
  // Holds 520 bytes, enough for the longest padding, which an empty name needs.
  static const uint8_t zeros[2 * kFontNameField] = {};
  // Cut before measuring, so the padding length can never turn negative. "Calibri" has 7 units and
  // is followed by 2 * (260 - 7) = 506 zero bytes.
  const vCString name = style.fontName.Left(kFontNameLimit);
  const int32_t written = name.GetLength();
  // Each word passes through uint32_t first, or the sign of a negative low word would spread over
  // the high one. Words -1 and 0 give 0x00000000FFFFFFFF.
  const int64_t words =
      static_cast<int64_t>(static_cast<uint64_t>(static_cast<uint32_t>(style.fontWords[0])) |
                           (static_cast<uint64_t>(static_cast<uint32_t>(style.fontWords[1])) << 32));
  // Each write runs only if the one before succeeded, so the first error is the one returned.
  // Colour and paint parameter are not written; the backbone supplies them.
  ResultCode code = WriteChunkInt32(stream, kTagTextBold, style.bold);
  if (code == kResultSuccess) code = WriteChunkInt32(stream, kTagTextUnderline, style.underline);
  if (code == kResultSuccess) code = WriteChunkInt32(stream, kTagTextItalic, style.italic);
  if (code == kResultSuccess) code = WriteChunkFloat(stream, kTagTextSize, style.size);
  if (code == kResultSuccess) code = WriteChunkString(stream, kTagTextFontName, name);
  // The name's fixed field of 260 units, padded with zeros after the name.
  if (code == kResultSuccess) code = WriteChunkBytes(stream, kTagTextFontPadding, zeros, 2 * (kFontNameField - written));
  if (code == kResultSuccess) code = WriteChunkInt64(stream, kTagTextFontWords, words);
  if (code == kResultSuccess) code = WriteChunkInt32(stream, kTagTextAlignment, style.alignment);
  return code;
}

// Reads one chunk's payload into the style. It need not consume the payload exactly, because
// ReadToolSettings repositions the stream afterwards.
ResultCode CTextTool::ReadSettingsChunk(vCStream* stream, uint32_t tag, int64_t /*size*/) {
  switch (tag) {
    case kTagTextBold: return stream->ReadBool(style.bold);
    case kTagTextUnderline: return stream->ReadBool(style.underline);
    case kTagTextItalic: return stream->ReadBool(style.italic);
    case kTagTextSize: {
      float value = 0.0f;
      const ResultCode code = stream->ReadFloat(value);
      if (code != kResultSuccess) return code;
      // The stored size follows the scale the painting is loaded at, and is clamped after scaling:
      // 24 at scale 2 becomes 48 if the limits allow it.
      style.size = ClampSize(value * GetPaintingLoadScale());
      return kResultSuccess;
    }
    case kTagTextFontName: {
      // Read into a local first, so a failed read leaves the current font name alone.
      vCString name;
      const ResultCode code = stream->ReadLine(name);
      if (code != kResultSuccess) return code;
      name.TrimRightSet(vCString(u"\t \n\r"));
      style.fontName = name;
      return kResultSuccess;
    }
    case kTagTextFontWords: {
      int64_t words = 0;
      const ResultCode code = stream->ReadInt64(words);
      if (code != kResultSuccess) return code;
      const auto bits = static_cast<uint64_t>(words);
      // Splits the number as WriteToolSettings joined it, first word in the low half, so negative
      // words come back intact.
      style.fontWords[0] = static_cast<int32_t>(static_cast<uint32_t>(bits & 0xFFFFFFFFu));
      style.fontWords[1] = static_cast<int32_t>(static_cast<uint32_t>(bits >> 32));
      return kResultSuccess;
    }
    case kTagTextAlignment: {
      int32_t value = 0;
      const ResultCode code = stream->ReadInt32(value);
      if (code != kResultSuccess) return code;
      style.alignment = ClampAlignment(value);
      return kResultSuccess;
    }
    default:
      // Tags without a case, such as the name's padding, are passed over, and the caller skips
      // their payload.
      return kResultSuccess;
  }
}

ResultCode CTextTool::ReadToolSettings(vCStream* stream, int64_t length) {
  if (stream == nullptr) return kResultBadParameter;
  const int64_t start = stream->GetPosition();
  // Checked before any chunk is read, so a block claiming more than the stream holds changes
  // nothing in the style.
  if (length < 0 || stream->GetLength() - start < length) return kResultFileReadWriteError;
  const int64_t end = start + length;
  while (stream->GetPosition() < end) {
    const int64_t chunk = stream->GetPosition();
    uint32_t tag = 0;
    int64_t size = 0;
    ResultCode code = stream->ReadUInt32(tag);
    if (code == kResultSuccess) code = stream->ReadInt64(size);
    if (code != kResultSuccess) return code;
    // Keeps the payload within the stream, which also keeps the position computed below from
    // overflowing.
    if (size < 0 || size > stream->GetLength() - stream->GetPosition()) {
      // Even on failure the stream is left at the end of the block, where whatever follows begins.
      const ResultCode placed = stream->Seek(end);
      return placed != kResultSuccess ? placed : kResultFileReadWriteError;
    }
    (void)ReadSettingsChunk(stream, tag, size);
    // Counted from the chunk's start: 4 bytes of tag, 8 of size, then the payload. A chunk at 100
    // with size 4 leads to 116, however much of it was read, and a chunk that failed to read is
    // skipped the same way.
    code = stream->Seek(chunk + 12 + size);
    if (code != kResultSuccess) return code;
  }
  const ResultCode placed = stream->Seek(end);
  if (placed != kResultSuccess) return placed;
  // Sent once, after all chunks are in, so texts receive the complete style instead of a half-read
  // one.
  return Send(kMessageTextApplyStyle, &style);
}
