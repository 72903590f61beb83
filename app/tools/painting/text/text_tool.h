#pragma once
// CTextTool (4919): places text on the canvas and keeps the current text
// style. Its strokes paint nothing: the canvas hands a press to a text layer
// (a new one takes its style from the tool with 0xFF0010F3), and while a
// text is edited the tool's style follows it (the layer reports its style
// with 0xFF0010F3, set). The two meet through the style messages below, sent
// to the backbone, which hands them to the current text layer or, without
// one, to ApplyStyleMessage.
//
// The style sync flag is set while the tool takes a style from the text
// being edited: the property changes that the backbone then makes send no
// style message back, so that a report does not echo to the layer.
//
// The font choice is an index into the installed-font list (the backbone's,
// registered with SetTextToolFontList). The default face "Calibri" is not
// installed on every system: where the list lacks it, the metric-compatible
// "Carlito" stands in for it in the choice, as the text renderer takes it;
// the name kept and stored stays "Calibri".
#include <cstdint>

#include "app/layers/text_layer.h"
#include "app/tools/base/tool_base.h"
#include "framework/core/wide_string.h"

class CRichTextFontList;
struct CRichTextFont;

inline constexpr int32_t kToolTextId = 4919;

// The text tool's property ids (also the string ids of their labels).
enum : uint32_t {
  kPropertyTextBold = 0xB2D05E51,
  kPropertyTextUnderline = 0xB2D05E52,
  kPropertyTextItalic = 0xB2D05E53,
  kPropertyTextFont = 0xB2D05E54,
  kPropertyTextSize = 0xB2D05E55,
  kPropertyTextAlignment = 0xB2D05E56,
};

// The style messages are the text layers' (app/layers/text_layer.h).

// Other messages the tool answers and sends.
enum : uint32_t {
  kMessageTextPaintParameterChanged = 0xFF00107F,  // a float: the backbone's paint parameter
  kMessageTextColourChanged = 0xFF001186,          // the backbone's colour record
  kMessageTextSetColour = 0xFF001189,              // to the backbone: red, green, blue 0..1
  kMessageTextAskCanvas = 0xFF001144,              // to the backbone: the current canvas into a CCanvas*
};

// Chunks of the settings block.
enum : uint32_t {
  kTagTextBold = 0xFF003F01,
  kTagTextUnderline = 0xFF003F02,
  kTagTextItalic = 0xFF003F03,
  kTagTextSize = 0xFF003F04,
  kTagTextFontName = 0xFF003F05,
  kTagTextFontPadding = 0xFF003F06,
  kTagTextFontWords = 0xFF003F07,
  kTagTextAlignment = 0xFF003F08,
};

// The text list of the font choice's entries, the value of its first entry,
// and the alignment choice's lists.
inline constexpr int32_t kTextListFonts = 50150;
inline constexpr int32_t kFontEntryValueBase = 0x17200000;
inline constexpr int32_t kTextListAlignments = 50160;
inline constexpr int32_t kTextListAlignmentsSecond = 50165;

inline constexpr float kTextSizeMinimum = 4.0f;
inline constexpr float kTextSizeMaximum = 1000.0f;
inline constexpr int32_t kTextAlignmentLast = 2;  // a choice of three

// The installed-font list the text tool chooses from; null until the
// backbone registers its own (the choice then does nothing).
CRichTextFontList* GetTextToolFontList();
void SetTextToolFontList(CRichTextFontList* list);

class CTextTool : public CToolBase {
 public:
  CTextTool();
  ~CTextTool() override;
  CTextTool(const CTextTool&) = delete;
  CTextTool& operator=(const CTextTool&) = delete;

  // ---- the tool base's operations ----
  // The base's defaults and the style's, then the style to the backbone.
  void ResetDefaults() override;
  ResultCode OnMessage(uint32_t message, vCCmdTarget* sender, int32_t low, int32_t high, int32_t set) override;
  ResultCode WriteToolSettings(vCStream* stream) override;
  // Chunks up to the block's end: 16 when the block is longer than the
  // stream or a chunk longer than what is left (the stream then at the
  // block's end); then the style to the backbone, whose answer is answered.
  ResultCode ReadToolSettings(vCStream* stream, int64_t length) override;
  ResultCode RebuildBrush() override;
  float GetMinSize() override;
  float GetMaxSize() override;
  float GetDabSpacing(float sizeInPixels) override;
  void PaintDab(CPaintCell* cell, int32_t grain, const Vec2* coordinates, float width, int32_t coverage) override;
  ResultCode ListProperties(ToolPropertyList* list) override;
  ResultCode SetProperty(uint32_t id, float value) override;
  // Asks the text being edited and keeps its answer.
  float GetProperty(uint32_t id) override;

  // ---- its own ----
  // One chunk of the settings block; size and alignment clamped as
  // SetProperty clamps them. 0 or the stream's failure.
  ResultCode ReadSettingsChunk(vCStream* stream, uint32_t tag, int64_t size);
  // The font choice's text list in line with the installed fonts: 0, 5
  // without the list (or a failed entry's code), 8 without a font list.
  ResultCode RefreshFontList();
  // The defaults of the style.
  void ResetTextStyle();
  // The style's font back to the default face, the rest of the style kept
  // (a preset's settings record sets the rest).
  void ResetFontName();
  // A flagged style message while no text layer is current: the current
  // text tool of the backbone's canvas takes it through the backbone.
  static ResultCode ApplyStyleMessage(uint32_t message, int32_t low, int32_t high);

  // ---- fields, after the tool base's ----
  int32_t styleSync = 0;
  TextStyleRecord style;

 private:
  // Not a symmetry copy and not taking a style: property changes go out.
  bool Free() const { return styleSync == 0 && symmetryIndex == 0; }
  // The style message with a pointer to the value, flagged or asking.
  ResultCode Send(uint32_t message, void* value);
  ResultCode Ask(uint32_t message, void* value);
  // The property message to the backbone.
  ResultCode SendProperty(uint32_t id, float value);
  // The first list entry named so (the stand-in for the default face), or -1.
  int32_t FindFontByName(const vCString& name) const;
  // The first list entry equal to the record, or -1.
  int32_t FindFontRecord(const CRichTextFont& font) const;
  // The backbone's colour and paint parameter into the style.
  void TakeBackboneColour();
  // The set form of 0xFF0010F3: the reported style through the backbone.
  void TakeReportedStyle(const TextStyleRecord& reported);
  ResultCode ApplyStyle(uint32_t message, int32_t low, int32_t high);
};
