// The readers of the layer, canvas, tool preset, painting size and tool
// effect events: each finds its fields in the command text (a key absent
// keeps its default), maps what was recorded on another painting's size to
// this one and changes the painting through the messages the user
// interface sends for the same change, so that the undo records are those
// of the change itself.
#include <cmath>
#include <cstring>

#include "app/canvas/canvas.h"
#include "app/document/document.h"
#include "app/document/painting_file.h"
#include "app/document/script_manager.h"
#include "app/layers/layer_base.h"
#include "app/layers/layer_manager.h"
#include "app/layers/project_info.h"
#include "app/tools/base/tool_properties.h"

namespace {

constexpr uint32_t kMessageLayersRedrawn = 0xFF001001u;
constexpr uint32_t kMessageLayerAdjustment = 0xFF001119u;
constexpr uint32_t kMessagePaintingResize = 0xFF001081u;
constexpr uint32_t kMessagePaintingRotate90 = 0xFF001197u;
// Bounds for the ids in a tool preset: ReplayToolPreset takes an id above the first as a
// select-tool command and one above the last as no tool.
constexpr uint32_t kFirstSelectToolCommand = 0xB2D05E00u;
constexpr uint32_t kLastSelectToolCommand = 0xB2DFA1BDu;

using namespace script_msg;

const char16_t* const kLead = u"\t \n\r";

float Clamped(float value, float low, float high) {
  // NaN is the one value that differs from itself. It becomes the low bound; without this test
  // both comparisons below would be false and let it through.
  if (!(value == value)) return low;
  return value < low ? low : value > high ? high : value;
}

// Nearest, a half to the even neighbour, within the 32-bit range.
int32_t RoundedEven(double value) {
  const double rounded = std::nearbyint(value);
  if (!(rounded > -2147483648.0)) return INT32_MIN;
  if (rounded > 2147483647.0) return INT32_MAX;
  return static_cast<int32_t>(rounded);
}

// Tells whether a data block opens behind a key. index is what FindFieldKey returned, so a key
// that was not found gives false.
bool BeginsWithBrace(const vCString& text, int32_t index) {
  if (index < 0) return false;
  vCString rest = text.Mid(index, text.GetLength() - index);
  rest.TrimLeftSet(vCString(kLead));
  return rest.GetLength() > 0 && rest[0] == u'{';
}

}  // namespace

// ---- LayerXForm ----

namespace {

// "{ (x, y), (x, y), (x, y), (x, y) }", each number an expression.
ResultCode ReadQuad(CScriptManager* manager, const vCString& text, int32_t index, Vec2 (&corners)[4]) {
  // Works on a copy that is eaten from the front, so the event's text stays whole for the other
  // keys. On an error some corners may already be written; the caller gives up the event then.
  vCString rest = text.Mid(index, text.GetLength() - index);
  const vCString lead(kLead);
  rest.TrimLeftSet(lead);
  // Removes the character and the blanks behind it, or leaves the text untouched when another one
  // stands there.
  auto take = [&](char16_t c) {
    if (rest.GetLength() == 0 || rest[0] != c) return false;
    rest.Delete(0, 1);
    rest.TrimLeftSet(lead);
    return true;
  };
  // The evaluation takes its expression off the front of rest, which leaves the "," or ")" for the
  // next take. Integers are widened to float; a value that is no number is refused.
  auto number = [&](float* out) -> ResultCode {
    ScriptFieldValue value;
    const ResultCode code = GetScriptLanguage()->EvaluateExpression(manager, rest, &value);
    if (code != kResultSuccess) return code;
    rest.TrimLeftSet(lead);
    if (value.kind == 1) {
      *out = value.real;
    } else if (value.kind == 2) {
      *out = static_cast<float>(value.integer);
    } else {
      return kResultBadParameter;
    }
    return kResultSuccess;
  };
  if (!take(u'{')) return kResultBadParameter;
  for (int32_t i = 0; i < 4; ++i) {
    if (!take(u'(')) return kResultBadParameter;
    if (const ResultCode code = number(&corners[i].x); code != kResultSuccess) return code;
    if (!take(u',')) return kResultBadParameter;
    if (const ResultCode code = number(&corners[i].y); code != kResultSuccess) return code;
    if (!take(u')')) return kResultBadParameter;
    // Commas stand between the pairs, so one behind the fourth is an error.
    if (i < 3 && !take(u',')) return kResultBadParameter;
  }
  return take(u'}') ? kResultSuccess : kResultBadParameter;
}

}  // namespace

// Reads the fields into a record first and touches the painting afterwards, so a malformed mode,
// scale, rectangle or quad returns before any layer has changed. The record then goes to one
// layer, to the painted layers of a group, or to all layers when the index is negative.
ResultCode CScriptManager::ReplayLayerXForm(const vCString& text) {
  TransformRecord record;
  int32_t index = 0;
  int32_t at = FindFieldKey(vCString(u"Mode:"), text);
  if (at >= 0) {
    uint32_t mode = 0;
    if (const ResultCode code = ReadUIntField(&mode, text, at); code != kResultSuccess) return code;
    // Modes end at 2: a recorded 7 becomes 2.
    record.mode = mode >= 3 ? 2 : static_cast<int32_t>(mode);
  }
  (void)FindKeyReadIntegerValue(vCString(u"Idx:"), text, &index);
  if ((at = FindFieldKey(vCString(u"Scale:"), text)) >= 0) {
    Vec2 scale;
    if (const ResultCode code = ReadRealPairField(&scale, text, at); code != kResultSuccess) return code;
    // Keeps the scale above zero: 0, a negative number and NaN become 0.001. Mirroring has flags
    // of its own and is not expressed by a negative scale.
    record.scaleX = Clamped(scale.x, 0.001f, 1000.0f);
    record.scaleY = Clamped(scale.y, 0.001f, 1000.0f);
  }
  (void)FindKeyReadNumber(vCString(u"Rot:"), text, &record.rotation);
  if ((at = FindFieldKey(vCString(u"Src:"), text)) >= 0) {
    if (const ResultCode code = ReadRealRectField(&record.sourceRect, text, at); code != kResultSuccess) return code;
  }
  if ((at = FindFieldKey(vCString(u"Quad:"), text)) >= 0) {
    Vec2 corners[4];
    if (const ResultCode code = ReadQuad(this, text, at, corners); code != kResultSuccess) return code;
    for (int32_t i = 0; i < 4; ++i) record.corners[i] = corners[i];
  }
  Vec2 offset;
  if (FindKeyReadPoint(vCString(u"Off:"), text, &offset) != 0) {
    // The offset was recorded on the other painting's size and is mapped to this one. A missing
    // key leaves the record's default offset unmapped.
    offset = MapRecordedPoint(transform, offset);
    record.offsetX = offset.x;
    record.offsetY = offset.y;
  }
  float flag = 0.0f;
  if (FindKeyReadExpression(vCString(u"MirH:"), text, &flag) != 0) record.mirrorHorizontal = flag != 0.0f ? 1 : 0;
  // flag is set back to zero inside the argument, so the value of the field read before cannot
  // show through.
  if (FindKeyReadExpression(vCString(u"MirV:"), text, &(flag = 0.0f)) != 0) record.mirrorVertical = flag != 0.0f ? 1 : 0;
  if (FindKeyReadExpression(vCString(u"Ras:"), text, &(flag = 0.0f)) != 0) record.rasterise = flag != 0.0f ? 1 : 0;

  CCanvas* canvas = nullptr;
  const int64_t answer = ParamFromPointer(&canvas);
  (void)SendToBackbone(kCurrentCanvas, this, ParamLow(answer), ParamHigh(answer));
  if (canvas == nullptr) return kResultCancelled;
  CLayerManager& layers = canvas->layerManager;
  const int32_t count = layers.GetLayerCount();
  ResultCode code = kResultSuccess;
  // A negative index means the whole painting. Rasterising runs from layer 0 up and ends at the
  // first failure; the panes are told when the last layer has been reached, while the transform is
  // applied in either case.
  if (index < 0) {
    if (count == 0) return kResultCancelled;
    if (record.rasterise != 0) {
      int32_t rasterised = 0;
      while (rasterised < count && layers.RasteriseLayer(rasterised) == kResultSuccess) ++rasterised;
      // The layer panes show the layers turned into paint.
      if (rasterised == count) (void)SendToUIManagerFlagged(kMessageRasteriseLayer, this, -1, -1);
    }
    code = layers.ApplyTransformRecord(-1, &record);
  } else {
    if (count == 0) return kResultBadParameter;
    // An index past the end means the last layer: 9 among four layers becomes 3.
    if (index >= count) index = count - 1;
    CLayerBase* layer = layers.GetLayer(index);
    if (layer == nullptr) return kResultSuccess;
    if (record.rasterise != 0) (void)layers.RasteriseLayer(index);
    // Looked up again because rasterising may have put another object in the layer's place; the
    // earlier pointer is not used after it.
    layer = layers.GetLayer(index);
    if (layer != nullptr && IsGroupOpening(layer->layerType)) {
      // The painted layers of the group move, not its marker.
      for (int32_t i = index - 1; i >= 0 && code == kResultSuccess; --i) {
        CLayerBase* member = layers.GetLayer(i);
        if (member == nullptr) continue;
        // A group's members lie below its opening, down to the end marker that carries the
        // opening's index. With the opening at 5 and its end at 2, layers 4 and 3 are visited. The
        // end marker of a group nested inside carries another index and does not stop the loop.
        if (member->layerType == kLayerTypeGroupEnd && member->groupIndex == index) break;
        if (member->layerType == kLayerTypePaint) code = layers.ApplyTransformRecord(i, &record);
      }
    } else if (layer != nullptr && layer->layerType == kLayerTypePaint) {
      // Layers of other types are left alone, and the event still succeeds.
      code = layers.ApplyTransformRecord(index, &record);
    }
  }
  if (code != kResultSuccess) return code;
  (void)SendToBackboneFlagged(kMessageLayersRedrawn, this, 1, 0);
  return kResultSuccess;
}

// ---- LayerName, LayerAdjustment ----

ResultCode CScriptManager::ReplayLayerName(const vCString& text) {
  vCString name;
  LayerPropertyParam record;
  (void)FindKeyReadIntegerValue(vCString(u"Idx:"), text, &record.index);
  const int32_t at = FindFieldKey(vCString(u"Name:"), text);
  if (at >= 0) (void)ReadStringField(&name, text, at);
  // Points to the local name, so the receiver has to be done with it when the call returns. An
  // event without "Name:" sends an empty name.
  record.object = &name;
  const int64_t param = ParamFromPointer(&record);
  return SendToBackboneFlagged(kMessageLayerName, this, ParamLow(param), ParamHigh(param));
}

// The result of the message is ignored: an adjustment that fails does not stop the script, whereas
// an unreadable id does.
ResultCode CScriptManager::ReplayLayerAdjustment(const vCString& text) {
  AdjustmentReplayRecord record;
  const int32_t at = FindFieldKey(vCString(u"ID:"), text);
  if (at >= 0) {
    uint32_t id = 0;
    if (const ResultCode code = ReadUIntField(&id, text, at); code != kResultSuccess) return code;
    record.adjustmentId = static_cast<int32_t>(id);
  }
  (void)FindKeyReadIntegerValue(vCString(u"Idx:"), text, &record.layerIndex);
  // The adjustment's dialog reads its own fields from the event's text.
  record.line = &text;
  const int64_t param = ParamFromPointer(&record);
  (void)SendToBackboneFlagged(kMessageLayerAdjustment, this, ParamLow(param), ParamHigh(param));
  return kResultSuccess;
}

// ---- PaperChange ----

ResultCode CScriptManager::ReplayPaperChange(const vCString& text) {
  int32_t index = -1;
  (void)FindKeyReadIntegerValue(vCString(u"Idx:"), text, &index);
  PaperSettings paper;
  // The index as a 64-bit number in two halves: -1 fills both with -1. UseDataBlock builds the
  // same pair for a grain that arrives later.
  const int32_t low = index;
  const int32_t high = index < 0 ? -1 : 0;
  // The layer's present settings are fetched first and then changed field by field, so that a key
  // missing from the event keeps the value the layer has. Both directions use the same message:
  // unflagged it asks, flagged it applies.
  if (const ResultCode asked = SendToBackbone(kMessagePaperSettings, reinterpret_cast<vCCmdTarget*>(&paper), low, high);
      asked != kResultSuccess)
    return asked;
  int32_t at = FindFieldKey(vCString(u"Colour:"), text);
  if (at >= 0) {
    uint32_t argb = 0;
    if (const ResultCode code = ReadUIntField(&argb, text, at); code != kResultSuccess) return code;
    paper.colour = argb;
  }
  if ((at = FindFieldKey(vCString(u"Opac:"), text)) >= 0) {
    float opacity = 0.0f;
    if (const ResultCode code = ReadNumberField(&opacity, text, at); code != kResultSuccess) return code;
    // From 0 to 1 onto 0 to 255: 0.5 gives 127.5, which rounds to the even 128. The bounds are
    // applied after rounding, so -0.2 ends as 0 and 1.5 as 255.
    const int32_t scaled = RoundedEven(static_cast<double>(opacity) * 255.0);
    paper.opacity = scaled < 0 ? 0 : scaled > 255 ? 255 : scaled;
  }
  float value = 0.0f;
  // The grain grows with the painting: a recorded scale of 2.0 played back at a factor of 0.5
  // becomes 1.0.
  if (FindKeyReadNumber(vCString(u"Scale:"), text, &value) != 0)
    paper.scale = Clamped(value * GetPlaybackAdjustedScale(transform), 0.001f, 1000.0f);
  if (FindKeyReadNumber(vCString(u"Depth:"), text, &value) != 0) paper.depth = Clamped(value, -1.0f, 1.0f);
  if (FindKeyReadNumber(vCString(u"Shine:"), text, &value) != 0) paper.shine = Clamped(value, 0.0f, 1.0f);
  if (FindKeyReadNumber(vCString(u"Reflect:"), text, &value) != 0) paper.reflect = Clamped(value, 0.0f, 1.0f);
  float noGrain = 0.0f;
  // The key alone does not drop the grain; its value has to differ from zero.
  const bool dropsGrain = FindKeyReadExpression(vCString(u"NoGrain:"), text, &noGrain) != 0 && noGrain != 0.0f;
  if (dropsGrain) paper.grainImage = nullptr;
  at = FindFieldKey(vCString(u"Grain Image:"), text);
  if (at < 0) {
    (void)SendToBackboneFlagged(kMessagePaperSettings, reinterpret_cast<vCCmdTarget*>(&paper), low, high);
    return kResultSuccess;
  }
  // An event that both drops the grain and brings one contradicts itself. A "Grain Image:" without
  // a "{" has no block to wait for.
  if (dropsGrain || !BeginsWithBrace(text, at)) return kResultBadParameter;
  // The grain comes with the block behind the line: the record waits for it.
  pending.paper = paper;
  // The pointer came with the settings that were asked for. It is not kept across the lines of the
  // block; UseDataBlock puts in the decoded image just before sending.
  pending.paper.grainImage = nullptr;
  pending.paperLayer = index;
  pending.hasPaper = 1;
  if (const ResultCode pushed = PushScope(vCString()); pushed != kResultSuccess) return pushed;
  // Has to be the exact name UseDataBlock compares with, or the bytes would go to the services.
  BeginDataBlock(vCString(u"Grain Image"));
  return kResultSuccess;
}

// ---- CanvasXForm ----

ResultCode CScriptManager::ReplayCanvasXForm(const vCString& text) {
  // A missing key gives the neutral view, not the present one: zoom 1, no rotation, no offset.
  float zoom = 1.0f;
  float rotation = 0.0f;
  Vec2 offset;
  if (FindKeyReadNumber(vCString(u"Scale:"), text, &zoom) != 0) {
    const float factor = GetPlaybackAdjustedScale(transform);
    // On a painting twice the recorded size a zoom of 1.0 becomes 0.5, which shows the same part
    // of the picture. A factor of 1 or less leaves the zoom as recorded.
    if (factor > 1.0f) zoom /= factor;
  }
  (void)FindKeyReadNumber(vCString(u"Rot:"), text, &rotation);
  (void)FindKeyReadPoint(vCString(u"Off:"), text, &offset);
  CCanvas* canvas = nullptr;
  const int64_t answer = ParamFromPointer(&canvas);
  (void)SendToBackbone(kCurrentCanvas, this, ParamLow(answer), ParamHigh(answer));
  if (canvas == nullptr) return kResultCancelled;
  (void)canvas->SetViewTransform(rotation, zoom, offset);
  return kResultSuccess;
}

// ---- ToolPreset ----

ResultCode CScriptManager::ReplayToolPreset(const vCString& text) {
  const int32_t at = FindFieldKey(vCString(u"ToolID:"), text);
  uint32_t id = 0;
  if (at >= 0) {
    if (const ResultCode code = ReadUIntField(&id, text, at); code != kResultSuccess) return code;
  }
  // The field holds either a tool number or the id of a select-tool command. 12 stays tool 12, an
  // id between the two bounds is translated by the services, and 4294967295 becomes -1.
  int32_t tool = static_cast<int32_t>(id);
  if (id > kFirstSelectToolCommand)
    tool = id > kLastSelectToolCommand ? -1 : GetScriptManagerServices()->ToolOfCommand(id);
  // A preset for no tool (a command past the select-tool commands is
  // written as 4294967295) is read past with its block: its settings would
  // otherwise land in whatever tool is current.
  if (tool < 0) return SkipCommandEvent(text);
  (void)SendToBackboneFlagged(kSelectTool, this, tool, 0);
  // The tool has been selected before its data is asked for: UseToolData writes the settings into
  // whatever tool is current when the block ends. A preset without data just selects the tool.
  const int32_t data = FindFieldKey(vCString(u"Tool Data:"), text);
  if (data < 0) return kResultSuccess;
  if (!BeginsWithBrace(text, data)) return kResultBadParameter;
  if (const ResultCode pushed = PushScope(vCString()); pushed != kResultSuccess) return pushed;
  BeginDataBlock(vCString(u"Tool Data"));
  return kResultSuccess;
}

// ---- the painting's size ----

ResultCode CScriptManager::ReadPaintingResize(const vCString& text) {
  // A hand-written line may leave out what a recording always holds: the
  // painting's own values stand for them.
  PaintingResizeRecord record;
  float resolution = 72.0f;
  CProjectInfo* painting = nullptr;
  const int64_t answer = ParamFromPointer(&painting);
  (void)SendToBackbone(kFrontProjectInfo, this, ParamLow(answer), ParamHigh(answer));
  // With no painting to ask, the record's own defaults and 72 DPI remain.
  if (painting != nullptr) {
    record.newWidth = painting->width;
    record.newHeight = painting->height;
    resolution = painting->resolution;
    record.reserved[1] = painting->unit;
  }
  (void)FindKeyReadIntegerValue(vCString(u"Width:"), text, &record.newWidth);
  (void)FindKeyReadIntegerValue(vCString(u"Height:"), text, &record.newHeight);
  (void)FindKeyReadNumber(vCString(u"DPI:"), text, &resolution);
  (void)FindKeyReadIntegerValue(vCString(u"Units:"), text, &record.reserved[1]);
  float stretch = 0.0f;
  if (FindKeyReadExpression(vCString(u"Stretch:"), text, &stretch) != 0) record.stretch = stretch != 0.0f ? 1 : 0;
  (void)FindKeyReadIntegerValue(vCString(u"StretchType:"), text, &record.smoothing);
  Point offset{0, 0};
  (void)FindKeyReadIntPoint(vCString(u"Off:"), text, &offset);
  record.offsetX = offset.x;
  record.offsetY = offset.y;
  // reserved[0] carries the bits of the float, not its value as an integer, so the receiver has to
  // copy them back the same way. reserved[1] holds the unit.
  std::memcpy(&record.reserved[0], &resolution, sizeof resolution);
  // When the picture is not stretched, size and offset are recorded pixels and follow the playback
  // scale: a width of 800 at 1.5 becomes 1200. With stretching they are taken as recorded.
  if (record.stretch == 0) {
    // Kept as a double so that the products with large pixel counts do not lose digits before they
    // are rounded.
    const double factor = GetPlaybackAdjustedScale(transform);
    record.offsetX = RoundedEven(record.offsetX * factor);
    record.offsetY = RoundedEven(record.offsetY * factor);
    record.newWidth = RoundedEven(record.newWidth * factor);
    record.newHeight = RoundedEven(record.newHeight * factor);
  }
  // A script from anywhere may ask for any size: one no painting may have
  // is not asked of the canvas.
  if (record.newWidth < kMinPaintingSide || record.newHeight < kMinPaintingSide ||
      record.newWidth > kMaxPaintingSide || record.newHeight > kMaxPaintingSide)
    return kResultSuccess;
  // A size out of bounds has left with success above, so the script plays on with the painting as
  // it is.
  const int64_t param = ParamFromPointer(&record);
  (void)SendToBackboneFlagged(kMessagePaintingResize, this, ParamLow(param), ParamHigh(param));
  return kResultSuccess;
}

ResultCode CScriptManager::ReadPaintingRotate90(const vCString& text) {
  // A missing key means clockwise. The message counts the other way round: 0 for clockwise, 1 for
  // counter-clockwise.
  float clockwise = 1.0f;
  (void)FindKeyReadExpression(vCString(u"Clockwise:"), text, &clockwise);
  (void)SendToBackboneFlagged(kMessagePaintingRotate90, this, clockwise != 0.0f ? 0 : 1, 0);
  return kResultSuccess;
}

// ---- ToolSettingEffect ----

ResultCode CScriptManager::ReadToolSettingEffectEvent(const vCString& text) {
  ToolModulationQuery record;
  int32_t input = 0;
  int32_t tool = 0;
  uint32_t property = 0;
  (void)FindKeyReadInteger(vCString(u"Input:"), text, &input);
  (void)FindKeyReadInteger(vCString(u"ToolID:"), text, &tool);
  // Property ids lie above the signed range.
  const int32_t at = FindFieldKey(vCString(u"ToolProp:"), text);
  // An id that cannot be read becomes 0, which the test below treats like a missing one.
  if (at >= 0 && ReadUIntField(&property, text, at) != kResultSuccess) property = 0;
  (void)FindKeyReadNumber(vCString(u"Effect:"), text, &record.amount);
  // Without a tool and a property there is nothing to set. The event is passed over as done, so
  // one incomplete line does not end the playback.
  if (tool == 0 || property == 0) return kResultSuccess;
  record.toolId = tool;
  // The input's number is used as the row of the tool's modulation; without the key it is row 0.
  record.row = input;
  record.propertyId = property;
  const int64_t param = ParamFromPointer(&record);
  (void)SendToBackboneFlagged(kMessageToolModulation, this, ParamLow(param), ParamHigh(param));
  return kResultSuccess;
}
