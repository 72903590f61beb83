// The command events a recording writes: the generic and bare events of the
// UI manager's commands, the tools' settings and properties, the layers'
// names, transforms and paper, the canvas's view, the painting's size and
// the tools' pen-input effects, and the script manager's own messages that
// become events. Every line is built whole and written once.
#include <cstring>

#include "app/canvas/canvas.h"
#include "app/document/document.h"
#include "app/document/script_manager.h"
#include "app/document/script_value_text.h"
#include "app/tools/base/tool_base.h"
#include "framework/core/colour_record.h"
#include "framework/core/mem_block.h"
#include "framework/core/mem_file.h"
#include "framework/core/stream.h"
#include "framework/core/string_table.h"
#include "framework/imaging/image_depths.h"
#include "framework/imaging/image_format_dispatch.h"

namespace {

using namespace script_msg;

// The first id is one this code sends to the backbone; the five after it are matched in
// HandleMessage.
constexpr uint32_t kMessageFindTool = 0xFF001110u;
constexpr uint32_t kMessageAutoClean = 0xFF000012u;
constexpr uint32_t kMessageToolWeight = 0xFF000029u;
constexpr uint32_t kMessageColourAnnouncement = 0xFF001186u;
constexpr uint32_t kMessageFrontDocumentChanged = 0xFF00120Au;
constexpr uint32_t kMessageDocumentClosed = 0xFF001210u;

// The backbone's tool-by-id request.
struct ToolByIdRequest {
  // Set id before sending. The answer comes back through tool, which stays null when nobody fills
  // it, so the sender tests tool rather than the send's result.
  int32_t id = -1;
  int32_t create = 0;
  CToolBase* tool = nullptr;
};

// Indexed by a transform record's mode. WriteLayerXForm checks mode < 3 before it looks here, so a
// further name needs that bound raised as well.
const char16_t* const kTransformModeNames[] = {u"Normal", u"Bilinear", u"Perspective"};
// Indexed by the input number in WriteToolSettingEffectEvent, which checks for 0 to 2 first.
const char16_t* const kPenInputNames[] = {u"Pressure", u"Finger Wheel", u"Barrel Twist"};

vCString Signed(int32_t value) { return vCString(static_cast<int>(value)); }
vCString Real(float value) { return vCString(value); }

// The name of a string id (a tool's, a property's); empty when the tables
// hold none.
vCString StringOf(uint32_t id) {
  // A text that comes back starting with "%%" counts as no name and is emptied. The length is
  // tested first so that a text of no or one character is not read past its end.
  vCString text;
  GetResourceString(text, id, 0);
  if (text.GetLength() >= 2 && text[0] == u'%' && text[1] == u'%') text.Free();
  return text;
}

// "0x0XXXXXXXX (name)": how a tool property names itself in a line.
vCString PropertyText(uint32_t id) {
  // The brackets are written even when the id has no name, so the field then ends in " ()".
  return vCString::FormatHex32(id) + vCString(u" (") + StringOf(id) + vCString(u")");
}

// The tool's whole settings as a preset's data; 0 or the writer's code.
ResultCode ToolSettingsData(CToolBase* tool, vCMemFile* out) {
  (void)out->SetLength(0);
  (void)out->Rewind();
  // The file is emptied and rewound first because callers reuse it: EnsureToolSettingsRecorded
  // fills the same one with the eraser's settings and then the tool's, and a shorter second set
  // must not keep the tail of the first.
  return tool->WriteSettings(out);
}

}  // namespace

// ---- generic lines ----

ResultCode CScriptManager::WriteCommandEvent(const vCString& name, const vCString& type, const vCString& value) {
  vCString line;
  MakeEventPrefix(line);
  line += MakeGenericEventText(name, type, value);
  return WriteEventLine(line);
}

// An event that has a name and no parameters. The appended text begins with the tab that separates
// it from the prefix; at the recording's start the line reads "Wait: 0.000s", "EvType: Command",
// "CommandID: " and the name, with tabs between the fields.
ResultCode CScriptManager::WriteBareCommandEvent(const vCString& name) {
  vCString line;
  MakeEventPrefix(line);
  line += vCString(u"\tCommandID: ") + name;
  return WriteEventLine(line);
}

// Empty text writes no line at all and still counts as success.
ResultCode CScriptManager::WriteIndentedLine(const vCString& text) {
  if (text.IsEmpty()) return kResultSuccess;
  return WriteEventLine(vCString(u"\t\t") + text);
}

// Writes the stream's whole content from its beginning, wherever its position stands on entry. On
// success that position is put back, and the result is that of the final seek.
ResultCode CScriptManager::WriteStreamBinaryLines(vCStream* stream) {
  if (stream == nullptr) return kResultBadParameter;
  const int64_t kept = stream->GetPosition();
  const int64_t length = stream->GetLength();
  ResultCode code = stream->Rewind();
  if (code != kResultSuccess) return code;
  // The pieces go through a memory file of their own, so that the data's
  // lines come out as those of WriteMemFileBinaryLines.
  uint8_t piece[kScriptDataBytesPerLine];
  vCMemFile lines;
  for (int64_t taken = 0; taken < length;) {
    // The last piece may be short: with 200 bytes a line, a stream of 450 bytes is taken as 200,
    // 200 and 50.
    const auto count = static_cast<int32_t>(length - taken < kScriptDataBytesPerLine ? length - taken
                                                                                     : kScriptDataBytesPerLine);
    code = stream->ReadRaw(piece, count);
    // When a read fails, the pieces copied so far are still written as data lines, and the caller
    // gets the read's code, not the writer's.
    if (code != kResultSuccess) {
      (void)WriteMemFileBinaryLines(&lines);
      return code;
    }
    code = lines.WriteRaw(piece, count);
    if (code != kResultSuccess) return code;
    taken += count;
  }
  code = WriteMemFileBinaryLines(&lines);
  if (code != kResultSuccess) return code;
  return stream->Seek(kept);
}

// ---- tools ----

void CScriptManager::EnsureToolSettingsRecorded(CToolBase* tool) {
  // With bit 0 of the feature flags set, nothing is recorded from here; presetList is then filled
  // by WriteToolPreset instead. Otherwise the list holds the tools already dealt with, and each
  // gets its settings written from here once.
  if ((header.featureFlags & 1u) != 0 || tool == nullptr) return;
  const auto id = static_cast<uint32_t>(tool->GetToolId());
  for (int32_t i = 0; i < presetList.count; ++i) {
    if (presetList.data[i] == id) return;
  }
  // The id is listed before the settings are fetched, so a tool whose settings cannot be had is
  // not tried again by the next call.
  if (presetList.Add(id) != kResultSuccess) return;
  vCMemFile data;
  // If the tool is the eraser itself, it counts as known here and is written once, by the last
  // line of the method.
  bool eraserKnown = id == static_cast<uint32_t>(kToolEraser);
  for (int32_t i = 0; i < presetList.count && !eraserKnown; ++i) {
    eraserKnown = presetList.data[i] == static_cast<uint32_t>(kToolEraser);
  }
  if (!eraserKnown && presetList.Add(static_cast<uint32_t>(kToolEraser)) == kResultSuccess) {
    // The eraser's settings come first: a stroke of the pen's other end may
    // use it at any time.
    ToolByIdRequest request;
    request.id = kToolEraser;
    // The request's address travels split into two 32-bit halves. The request is a local, so the
    // answer has to be in it by the time the send returns.
    const int64_t param = ParamFromPointer(&request);
    (void)SendToBackbone(kMessageFindTool, this, ParamLow(param), ParamHigh(param));
    if (request.tool != nullptr && ToolSettingsData(request.tool, &data) == kResultSuccess)
      (void)WriteToolPreset(kToolEraser, StringOf(kToolEraser), &data);
  }
  if (ToolSettingsData(tool, &data) == kResultSuccess) (void)WriteToolPreset(static_cast<int32_t>(id), StringOf(id), &data);
}

// A tool already in presetList has its settings written again in full, since the earlier preset no
// longer matches them.
void CScriptManager::RecordToolSettingsChange(CToolBase* tool) {
  if (tool == nullptr) return;
  const auto id = static_cast<uint32_t>(tool->GetToolId());
  for (int32_t i = 0; i < presetList.count; ++i) {
    if (presetList.data[i] != id) continue;
    vCMemFile data;
    if (ToolSettingsData(tool, &data) == kResultSuccess)
      (void)WriteToolPreset(static_cast<int32_t>(id), StringOf(id), &data);
    return;
  }
  // A tool not listed yet takes the first-time path, which may put the eraser's preset before it
  // and writes nothing when bit 0 of the feature flags is set.
  EnsureToolSettingsRecorded(tool);
}

// A property change has two forms. Inside an open stroke block it is an indented ToolProp line
// with its own wait; outside it is a full SetToolProperty command event.
ResultCode CScriptManager::WriteSetToolProperty(float value, uint32_t propertyId) {
  // The item ends with the closing brace, and both line heads below end with the opening one.
  // Change them together.
  const vCString item = PropertyText(propertyId) + vCString(u", ") + Real(value) + vCString(u" }");
  vCString line;
  if (IsStrokeBlockOpen() != 0) {
    vCString wait;
    WriteWaitPrefix(wait);
    line = vCString(u"\t") + wait + vCString(u"\tToolProp\t{ ") + item;
  } else {
    MakeEventPrefix(line);
    line += vCString(u"\tCommandID: SetToolProperty\tParamType: ToolProp\tValue: { ") + item;
  }
  return WriteScriptLine(line);
}

// The preset is a block: a head line ending in "{", the data lines, then the closing line. Each
// part is written only if the one before it succeeded, and the first failure is returned.
ResultCode CScriptManager::WriteToolPreset(int32_t toolId, const vCString& toolName, vCMemFile* data) {
  if ((header.featureFlags & 1u) != 0) {
    bool known = false;
    // Keeps the id from being listed twice when the same tool's preset is written again.
    for (int32_t i = 0; i < presetList.count && !known; ++i) known = presetList.data[i] == static_cast<uint32_t>(toolId);
    if (!known) (void)presetList.Add(static_cast<uint32_t>(toolId));
  }
  vCString line;
  MakeEventPrefix(line);
  line += vCString(u"\tCommandID: ToolPreset\tToolID: ") + ScriptUnsignedText(static_cast<uint32_t>(toolId)) + vCString(u" (") +
          toolName + vCString(u")\tTool Data: {");
  ResultCode code = WriteEventLine(line);
  if (code == kResultSuccess) code = WriteMemFileBinaryLines(data);
  if (code != kResultSuccess) return code;
  return WriteEventLine(BinaryDataClosingLine(vCString(u"tool preset")));
}

// The stream is copied to memory in full before any line goes out, so a failed read writes
// nothing, unlike WriteStreamBinaryLines. The stream's position is put back after a failed copy
// too. No settings at all counts as success.
ResultCode CScriptManager::WriteToolPresetEvent(int32_t tool_id, const vCString& command_name, vCStream* settings) {
  if (settings == nullptr) return kResultSuccess;
  vCMemFile data;
  const int64_t kept = settings->GetPosition();
  ResultCode code = settings->Rewind();
  uint8_t piece[kScriptDataBytesPerLine];
  for (int64_t taken = 0, length = settings->GetLength(); code == kResultSuccess && taken < length;) {
    const auto count = static_cast<int32_t>(length - taken < kScriptDataBytesPerLine ? length - taken
                                                                                     : kScriptDataBytesPerLine);
    code = settings->ReadRaw(piece, count);
    if (code == kResultSuccess) code = data.WriteRaw(piece, count);
    taken += count;
  }
  (void)settings->Seek(kept);
  if (code != kResultSuccess) return code;
  return WriteToolPreset(tool_id, command_name, &data);
}

ResultCode CScriptManager::WriteToolSettingEffectEvent(int32_t input, int32_t toolId, uint32_t propertyId, float effect) {
  // An input outside 0 to 2 gets an empty name but its number is still written, converted to
  // unsigned: 1 gives "1 (Finger Wheel)", while -1 converts to 4294967295 with empty brackets.
  const char16_t* inputName = input >= 0 && input < 3 ? kPenInputNames[input] : u"";
  vCString line;
  MakeEventPrefix(line);
  line += vCString(u"\tCommandID: ToolSettingEffect\tInput: ") + ScriptUnsignedText(static_cast<uint32_t>(input)) +
          vCString(u" (") + vCString(inputName) + vCString(u")\tToolID: ") + ScriptUnsignedText(static_cast<uint32_t>(toolId)) +
          vCString(u" (") + StringOf(static_cast<uint32_t>(toolId)) + vCString(u")\tToolProp: ") +
          PropertyText(propertyId) + vCString(u"\tEffect: ") + Real(effect);
  return WriteEventLine(line);
}

// ---- layers and the canvas ----

ResultCode CScriptManager::WriteLayerXForm(int32_t index, const TransformRecord& record) {
  // As an unsigned value a negative mode becomes very large, so the single test mode < 3 guards
  // both ends of the name table.
  const uint32_t mode = static_cast<uint32_t>(record.mode);
  vCString line;
  MakeEventPrefix(line);
  line += vCString(u"\tCommandID: LayerXForm\tMode: ") + ScriptUnsignedText(mode) + vCString(u" (") +
          vCString(mode < 3 ? kTransformModeNames[mode] : u"") + vCString(u")\tIdx: ") + Signed(index);
  // Mode 0 is described by scale and rotation; the other modes by the source rectangle and the
  // four corners it is moved to. Offset, mirroring and rasterising follow in both forms.
  if (mode != 0) {
    line += vCString(u"\tSrc: (") + vCString::FromFloatRect(record.sourceRect) + vCString(u")\tQuad: {");
    for (int32_t i = 0; i < 4; ++i) {
      line += vCString(u" (") + FormatFloatPair(record.corners[i].x, record.corners[i].y) +
              vCString(i < 3 ? u")," : u")");
    }
    line += vCString(u" }");
  } else {
    line += vCString(u"\tScale: (") + FormatFloatPair(record.scaleX, record.scaleY) + vCString(u")\tRot: ") +
            Real(record.rotation);
  }
  line += vCString(u"\tOff: (") + FormatFloatPair(record.offsetX, record.offsetY) + vCString(u")\tMirH: ") +
          ScriptYesNo(record.mirrorHorizontal) + vCString(u"\tMirV: ") + ScriptYesNo(record.mirrorVertical) +
          vCString(u"\tRas: ") + ScriptYesNo(record.rasterise);
  return WriteEventLine(line);
}

ResultCode CScriptManager::WriteLayerName(int32_t index, const vCString& name) {
  vCString line;
  MakeEventPrefix(line);
  // The name is free text, so it goes through QuoteScriptText, unlike the fixed words around it.
  line += vCString(u"\tCommandID: LayerName\tIdx: ") + Signed(index) + vCString(u"\tName: ") + QuoteScriptText(name);
  return WriteEventLine(line);
}

ResultCode CScriptManager::WritePaperChange(int32_t index, const PaperSettings& paper, int32_t imageChanged) {
  // The reader takes a depth of -1..1 (a grain pressed in or raised); the
  // same range is written.
  float depth = paper.depth;
  if (depth < -1.0f) depth = -1.0f;
  if (depth > 1.0f) depth = 1.0f;
  vCString line;
  MakeEventPrefix(line);
  // Opacity is held as 0 to 255 and written as a fraction: 255 gives 1 and 51 gives 0.2.
  line += vCString(u"\tCommandID: PaperChange\tIdx: ") + Signed(index) + vCString(u"\tColour: ") +
          vCString::FormatHex32(paper.colour) + vCString(u"\tOpac: ") +
          Real(static_cast<float>(paper.opacity) / 255.0f) + vCString(u"\tScale: ") + Real(paper.scale) +
          vCString(u"\tDepth: ") + Real(depth) + vCString(u"\tShine: ") + Real(paper.shine) + vCString(u"\tReflect: ") +
          Real(paper.reflect);
  // There are three cases. With imageChanged 0 the line says nothing of the grain; with it set and
  // no image the line says "NoGrain: YES"; with an image the line opens a data block.
  const bool grain = imageChanged != 0 && paper.grainImage != nullptr;
  if (imageChanged != 0) line += vCString(grain ? u"\tGrain Image: {" : u"\tNoGrain: YES");
  vCMemFile png;
  ResultCode encoded = kResultSuccess;
  // Encoded before the line goes out: an image that cannot be encoded
  // leaves its block empty rather than a block never closed.
  if (grain) encoded = SaveImageToStream(&png, paper.grainImage, vCString(u"PNG"), nullptr);
  // Drops whatever a failed encoding had already put in the file, so that no part of an image
  // reaches the block.
  if (encoded != kResultSuccess) (void)png.SetLength(0);
  ResultCode code = WriteEventLine(line);
  if (code != kResultSuccess || !grain) return code;
  code = WriteMemFileBinaryLines(&png);
  if (code == kResultSuccess) code = WriteEventLine(BinaryDataClosingLine(vCString(u"paper texture image")));
  // A failure to write comes first. Otherwise the encoder's code is returned, so the caller learns
  // of a failed image even though the event and its closed block were written.
  return code != kResultSuccess ? code : encoded;
}

ResultCode CScriptManager::WriteCanvasXForm(CCanvas* canvas) {
  if (canvas == nullptr) {
    // The address of the parameter itself is sent, and the backbone stores the current canvas
    // through it. If it is still null afterwards there is no view to describe, and the call
    // returns kResultCancelled without writing.
    const int64_t param = ParamFromPointer(&canvas);
    (void)SendToBackbone(kCurrentCanvas, this, ParamLow(param), ParamHigh(param));
  }
  if (canvas == nullptr) return kResultCancelled;
  const Rect view = canvas->GetViewArea();
  vCString line;
  MakeEventPrefix(line);
  // The offset is the top left corner of the view area.
  line += vCString(u"\tCommandID: CanvasXForm\tScale: ") + Real(canvas->GetViewZoom()) + vCString(u"\tRot: ") +
          Real(canvas->GetViewRotation()) + vCString(u"\tOff: (") + vCString::FromPoint(Point{view.left, view.top}) +
          vCString(u")");
  return WriteEventLine(line);
}

// ---- the painting's size ----

ResultCode CScriptManager::WritePaintingResize(const PaintingResizeRecord& record) {
  float resolution = 0.0f;
  // The resolution is kept as the bits of a float in the first reserved field. The bytes are
  // copied because a numeric conversion would change the value: the bits 0x43960000 are 300.0.
  std::memcpy(&resolution, &record.reserved[0], sizeof resolution);
  vCString line;
  MakeEventPrefix(line);
  line += vCString(u"\tCommandID: PaintingResize\tWidth: ") + Signed(record.newWidth) + vCString(u"\tHeight: ") +
          Signed(record.newHeight) + vCString(u"\tDPI: ") + Real(resolution) + vCString(u"\tUnits: ") +
          Signed(record.reserved[1]) + vCString(u"\tStretch: ") + ScriptYesNo(record.stretch) +
          vCString(u"\tStretchType: ") + Signed(record.smoothing) + vCString(u"\tOff: (") +
          vCString::FromPoint(Point{record.offsetX, record.offsetY}) + vCString(u")");
  return WriteEventLine(line);
}

ResultCode CScriptManager::WritePaintingRotate90(int32_t clockwise) {
  vCString line;
  MakeEventPrefix(line);
  line += vCString(u"\tCommandID: PaintingRotate90\tClockwise: ") + ScriptYesNo(clockwise);
  return WriteEventLine(line);
}

ResultCode CScriptManager::WritePaintingRotate180() {
  vCString line;
  MakeEventPrefix(line);
  // There is no direction field as in PaintingRotate90, since half a turn gives the same result
  // either way.
  line += vCString(u"\tCommandID: PaintingRotate180");
  return WriteEventLine(line);
}

// ---- messages ----

ResultCode CScriptManager::HandleMessage(uint32_t message, vCCmdTarget* sender, int32_t low, int32_t high, int32_t set) {
  // Every path returns kResultSuccess, also for messages not known here, and the results of the
  // event writers are dropped, so a failed write does not show to the sender.
  const bool recording = state_ == kScriptRecording;
  void* record = PointerFromParam<void>(low, high);
  // Messages sent by this manager itself are told apart so that it does not take its own values
  // for changes made elsewhere.
  const bool fromOthers = sender != static_cast<vCCmdTarget*>(this);
  switch (message) {
    case kMessageAutoClean:
      if (recording && set != 0 && record != nullptr)
        (void)WriteCommandEvent(vCString(u"AutoCleanTool"), vCString(u"flag"),
                                ScriptTrueFalse(*static_cast<const int32_t*>(record)));
      return kResultSuccess;
    case kMessageToolWeight:
      if (recording && set != 0 && record != nullptr)
        (void)WriteCommandEvent(vCString(u"SetToolWeight"), vCString(u"real"), Real(*static_cast<const float*>(record)));
      return kResultSuccess;
    case kSetToolProperty:
      if (recording && set != 0 && record != nullptr) {
        const auto* property = static_cast<const ScriptToolProperty*>(record);
        CToolBase* tool = nullptr;
        const int64_t answer = ParamFromPointer(&tool);
        (void)SendToBackbone(kCurrentTool, this, ParamLow(answer), ParamHigh(answer));
        // The current tool's settings go out before the property line, so that a tool's first
        // property change follows its preset. With no current tool the call does nothing and the
        // property is still written.
        EnsureToolSettingsRecorded(tool);
        (void)WriteSetToolProperty(property->value, property->id);
      }
      return kResultSuccess;
    case kMetallicValue:
      if (set == 0 || record == nullptr) return kResultSuccess;
      // While recording, the value becomes an event. Otherwise it is kept in metallic, if another
      // sender set it.
      if (recording) {
        (void)WriteCommandEvent(vCString(u"SetMetallicValue"), vCString(u"real"),
                                Real(*static_cast<const float*>(record)));
      } else if (fromOthers) {
        metallic = *static_cast<const float*>(record);
      }
      return kResultSuccess;
    case kMessageColourAnnouncement:
      // The announcement carries the colour pair, the current colour first.
      if (record == nullptr) return kResultSuccess;
      if (recording) {
        // The record's address is read as a single colour, which gives the first of the pair; the
        // second is not used.
        const uint32_t argb = ColourToARGB(*static_cast<const ColourRecord*>(record));
        (void)WriteCommandEvent(vCString(u"SetForeColour"), vCString(u"Pixel"), vCString::FormatHex32(argb));
      } else if (set != 0 && fromOthers) {
        colour = *static_cast<const ColourRecord*>(record);
      }
      return kResultSuccess;
    default:
      break;
  }
  bool ends = false;
  // A closing document can end a recording or a playback; a change of the front document can end
  // only a playback.
  if (message == kMessageDocumentClosed && (state_ == kScriptRecording || state_ == kScriptPlaying)) {
    // The document this manager belongs to, or the one it plays into.
    auto* document = dynamic_cast<CDocument*>(sender);
    // The test for null matters: without it, a document that has no canvas would match a manager
    // that has no recorded canvas.
    ends = document != nullptr &&
           (document->scriptManager == this || (recordedCanvas != nullptr && document->canvas == recordedCanvas));
  } else if (message == kMessageFrontDocumentChanged && state_ == kScriptPlaying) {
    auto* document = dynamic_cast<CDocument*>(sender);
    // Playback goes on when the document now in front is the one being played into, that is, when
    // its canvas is recordedCanvas.
    ends = document != nullptr && recordedCanvas != nullptr && document->canvas != recordedCanvas;
  }
  if (ends) {
    (void)Stop();
    SendToUIManagerFlagged(kStateNotice, this, kScriptPlaybackEnded, 0);
    (void)ResetSession();
    // With this null, neither canvas comparison above can match, so a later message cannot be
    // compared with a canvas whose document has closed.
    recordedCanvas = nullptr;
  }
  return kResultSuccess;
}
