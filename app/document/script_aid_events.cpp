// The events of the painting's aids beside the canvas: the tracing image
// (its picture file and its placement), the reference images in their
// floating panes (added, deleted, shown or hidden, placed) and the clone
// brush's source. Written by the user interface, the tracing image and the
// clone brush while the front document records; played back onto the
// painting played on. The reference panes live above the documents: the
// readers reach them through the script manager's services.
//
//   LoadTraceImage        Tracing Image: {  the picture file's bytes  }
//   TracingXForm          Scale: (s, s)  Off: (x, y)
//   LoadReferenceImage    Idx  Reference Image: {  the picture's bytes  }
//   DeleteReferenceImage  Idx                     (-1: every reference)
//   ShowReferenceImage    Idx  Visible
//   ReferenceImageXForm   Idx  Loc  Size  Scale  Rot  Off
//   CloneSourceChange     SrcLoc  DstLoc  RefID   (-1: the painting)
#include <cmath>

#include "app/canvas/canvas.h"
#include "app/document/script_file.h"
#include "app/document/script_manager.h"
#include "app/document/script_value_text.h"
#include "app/tools/base/tool_base.h"
#include "app/tools/painting/clone/clone_brush.h"
#include "framework/core/mem_file.h"
#include "framework/imaging/image.h"
#include "framework/imaging/image_format_dispatch.h"

namespace {

using namespace script_msg;

constexpr uint32_t kMessageEndTransform = 0xFF001147u;
constexpr uint32_t kMessageReferenceFromStream = 0xFF0010C2u;
constexpr uint32_t kMessageCloseReference = 0xFF0010BDu;
// Stands for a clone point the line does not give. ReplayCloneSourceChange fills both points with
// it before reading.
constexpr float kNoClonePoint = -1000000.0f;
// The names under which the data blocks are opened. The keys searched for in the line are the same
// words with a colon.
constexpr const char16_t* kTracingImageBlock = u"Tracing Image";
constexpr const char16_t* kReferenceImageBlock = u"Reference Image";

vCString Signed(int32_t value) { return vCString(static_cast<int>(value)); }
vCString RealPair(float x, float y) { return vCString(u"(") + FormatFloatPair(x, y) + vCString(u")"); }
vCString IntPair(int32_t x, int32_t y) { return vCString(u"(") + Signed(x) + vCString(u", ") + Signed(y) + vCString(u")"); }

// Holds a scale between 0.001 and 1000, so 0 becomes 0.001 and 5000 becomes 1000. The negated
// comparison also catches NaN, which fails every ordered comparison and so ends at 0.001.
float HeldScale(float value) { return !(value >= 0.001f) ? 0.001f : value > 1000.0f ? 1000.0f : value; }

// The nearest integer (a half to the even one), held to what 32 bits hold.
int32_t Rounded(float value) {
  // Worked in double because 2147483647 has no exact float, and the limits are tested before the
  // cast because casting a value out of range is undefined. 2.5 gives 2, 3.5 gives 4, and NaN, the
  // one value unequal to itself, gives 0.
  const double near = std::nearbyint(static_cast<double>(value));
  if (!(near == near)) return 0;
  return near < -2147483648.0 ? INT32_MIN : near > 2147483647.0 ? INT32_MAX : static_cast<int32_t>(near);
}

}  // namespace

// ---- writing ----

ResultCode CScriptManager::RecordLoadTraceImage(vCStream* stream) {
  // Tested before anything is written, so a missing stream leaves no opened block in the script.
  // The event then takes three parts in order: the line ending in a brace, the picture's bytes as
  // lines, and the closing line.
  if (stream == nullptr) return kResultBadParameter;
  vCString line;
  MakeEventPrefix(line);
  line += vCString(u"\tCommandID: LoadTraceImage\tTracing Image: {");
  ResultCode code = WriteEventLine(line);
  if (code == kResultSuccess) code = WriteStreamBinaryLines(stream);
  if (code != kResultSuccess) return code;
  return WriteEventLine(BinaryDataClosingLine(vCString(u"tracing image")));
}

ResultCode CScriptManager::WriteTracingXForm(float scale, Point offset) {
  vCString line;
  MakeEventPrefix(line);
  // The one scale is written as a pair because ReplayTracingXForm reads two numbers and takes
  // their mean.
  line += vCString(u"\tCommandID: TracingXForm\tScale: ") + RealPair(scale, scale) + vCString(u"\tOff: ") +
          IntPair(offset.x, offset.y);
  return WriteEventLine(line);
}

// A given stream wins over the image, which is encoded only when there is no stream. The encoding
// is finished before the event's first line is written, so a picture that cannot be encoded leaves
// nothing in the script.
ResultCode CScriptManager::WriteLoadReferenceImage(int32_t index, CImage* image, vCStream* stream) {
  vCMemFile png;
  vCStream* data = stream;
  if (data == nullptr) {
    if (image == nullptr) return kResultBadParameter;
    // A picture that was never a file goes in as PNG.
    const ResultCode encoded = SaveImageToStream(&png, image, vCString(u"PNG"), nullptr);
    if (encoded != kResultSuccess) return encoded;
    // data may point at png from here on, which is why png is declared outside this block: it has
    // to outlive the writing below.
    data = &png;
  }
  vCString line;
  MakeEventPrefix(line);
  line += vCString(u"\tCommandID: LoadReferenceImage\tIdx: ") + Signed(index) + vCString(u"\tReference Image: {");
  ResultCode code = WriteEventLine(line);
  if (code == kResultSuccess) code = WriteStreamBinaryLines(data);
  if (code != kResultSuccess) return code;
  return WriteEventLine(BinaryDataClosingLine(vCString(u"reference image")));
}

ResultCode CScriptManager::WriteDeleteReferenceImage(int32_t index) {
  vCString line;
  MakeEventPrefix(line);
  line += vCString(u"\tCommandID: DeleteReferenceImage\tIdx: ") + Signed(index);
  return WriteEventLine(line);
}

ResultCode CScriptManager::WriteShowReferenceImage(int32_t index, int32_t visible) {
  vCString line;
  MakeEventPrefix(line);
  // Playback reads this value back as an expression and takes anything but zero as visible.
  line += vCString(u"\tCommandID: ShowReferenceImage\tIdx: ") + Signed(index) + vCString(u"\tVisible: ") +
          ScriptYesNo(visible);
  return WriteEventLine(line);
}

// Location, zoom, rotation and offset are written as real numbers and the size as whole ones. The
// keys must stay as ReplayReferenceImageXForm spells them, since it finds each value by its key.
ResultCode CScriptManager::WriteReferenceImageXForm(int32_t index, Vec2 location, Point size, float zoom,
                                                    float rotation, Vec2 offset) {
  vCString line;
  MakeEventPrefix(line);
  line += vCString(u"\tCommandID: ReferenceImageXForm\tIdx: ") + Signed(index) + vCString(u"\tLoc: ") +
          RealPair(location.x, location.y) + vCString(u"\tSize: ") + IntPair(size.x, size.y) +
          vCString(u"\tScale: ") + vCString(zoom) + vCString(u"\tRot: ") + vCString(rotation) +
          vCString(u"\tOff: ") + RealPair(offset.x, offset.y);
  return WriteEventLine(line);
}

ResultCode CScriptManager::WriteCloneSourceChange(CToolBase* tool, Point source, Point destination,
                                                  const void* sourceObject, int32_t isReference) {
  // Comes before this event's line is built, so that any settings it records stand ahead of the
  // source change that relies on them.
  EnsureToolSettingsRecorded(tool);
  // The services are asked for an index only when the source is a reference. For the painting
  // itself sourceObject is not looked at and -1 is written.
  const int32_t reference =
      isReference != 0 ? GetScriptManagerServices()->IndexOfReferenceImageForScript(sourceObject) : -1;
  vCString line;
  MakeEventPrefix(line);
  line += vCString(u"\tCommandID: CloneSourceChange\tSrcLoc: ") + IntPair(source.x, source.y) +
          vCString(u"\tDstLoc: ") + IntPair(destination.x, destination.y) + vCString(u"\tRefID: ") +
          Signed(reference);
  return WriteEventLine(line);
}

// ---- playback ----

ResultCode CScriptManager::ReplayLoadTraceImage(const vCString& text) {
  const int32_t opens = FindFieldBlock(vCString(u"Tracing Image:"), text);
  // Zero means there is nothing to open and playback goes on, while a negative answer is reported
  // as a bad parameter. The same reading applies in ReplayLoadReferenceImage.
  if (opens <= 0) return opens == 0 ? kResultSuccess : kResultBadParameter;
  return OpenEventDataBlock(vCString(kTracingImageBlock));
}

ResultCode CScriptManager::ReplayTracingXForm(const vCString& text) {
  float scale = 1.0f;
  const int32_t scaleAt = FindFieldKey(vCString(u"Scale:"), text);
  if (scaleAt >= 0) {
    Vec2 pair;
    const ResultCode read = ReadRealPairField(&pair, text, scaleAt);
    if (read != kResultSuccess) return read;
    // The mean of the pair times the playback's own scale: (2, 2) played at 0.5 gives 1. Both the
    // factor and the product are held, so a playback scale of 0 counts as 0.001 and gives 0.002.
    // Without a Scale key the scale stays 1.
    scale = HeldScale(0.5f * (pair.x + pair.y) * HeldScale(GetPlaybackAdjustedScale(transform)));
  }
  Vec2 offset;
  // Recorded offsets are in the recorded painting's coordinates, so one that was found is mapped
  // by the playback transform. Without the key the offset keeps its initial value, unmapped.
  if (FindKeyReadPoint(vCString(u"Off:"), text, &offset) != 0) offset = MapRecordedPoint(transform, offset);
  (void)SendToBackboneFlagged(kMessageEndTransform, this, 0, 0);
  CCanvas* canvas = nullptr;
  // The address of the local pointer is sent, and whoever answers writes the canvas through it. If
  // it is still null afterwards, there is no canvas to place the image on.
  const int64_t answer = ParamFromPointer(&canvas);
  (void)SendToBackbone(kCurrentCanvas, this, ParamLow(answer), ParamHigh(answer));
  if (canvas == nullptr) return kResultCancelled;
  return PlaceTracingForScript(canvas, scale, Point{Rounded(offset.x), Rounded(offset.y)});
}

ResultCode CScriptManager::ReplayLoadReferenceImage(const vCString& text) {
  // Marks that a picture is expected. UseReferenceImage refuses a picture unless this line came
  // first.
  pending.hasReference = 1;
  pending.referenceIndex = 0;
  (void)FindKeyReadInteger(vCString(u"Idx:"), text, &pending.referenceIndex);
  const int32_t opens = FindFieldBlock(vCString(u"Reference Image:"), text);
  if (opens <= 0) return opens == 0 ? kResultSuccess : kResultBadParameter;
  return OpenEventDataBlock(vCString(kReferenceImageBlock));
}

ResultCode CScriptManager::UseReferenceImage(vCStream* picture) {
  if (pending.hasReference == 0) return kResultBadParameter;
  // Cleared before the picture is added, so one LoadReferenceImage line allows one picture, even
  // when adding it fails.
  pending.hasReference = 0;
  // The new pane goes at the list's end, whatever index the line gave.
  return AddReferenceForScript(picture);
}

ResultCode CScriptManager::ReplayDeleteReferenceImage(const vCString& text) {
  int32_t index = 0;
  if (FindKeyReadInteger(vCString(u"Idx:"), text, &index) == 0) return kResultSuccess;
  // Only -1 means every reference: an index past the list names none.
  if (index == -1) return CloseReferenceForScript(nullptr);
  void* reference = GetScriptManagerServices()->ReferenceAtForScript(index);
  // This test must stay ahead of the close below: CloseReferenceForScript takes null to mean every
  // reference, so an index that names no pane would otherwise close them all.
  if (reference == nullptr) return kResultSuccess;
  (void)CloseReferenceForScript(reference);
  return kResultSuccess;
}

ResultCode CScriptManager::ReplayShowReferenceImage(const vCString& text) {
  int32_t index = 0;
  float visible = 0.0f;
  // Both keys are needed. A line without an index or without a visible value changes nothing and
  // playback goes on.
  if (FindKeyReadInteger(vCString(u"Idx:"), text, &index) == 0) return kResultSuccess;
  if (FindKeyReadExpression(vCString(u"Visible:"), text, &visible) == 0) return kResultSuccess;
  (void)GetScriptManagerServices()->ShowReferenceForScript(index, visible != 0.0f ? 1 : 0);
  return kResultSuccess;
}

ResultCode CScriptManager::ReplayReferenceImageXForm(const vCString& text) {
  // Starts at -1 so that a line without an index moves no pane. Zoom 1 and rotation 0 likewise
  // serve when their keys are missing.
  int32_t index = -1;
  Vec2 location;
  Vec2 size;
  float zoom = 1.0f;
  float rotation = 0.0f;
  Vec2 offset;
  (void)FindKeyReadInteger(vCString(u"Idx:"), text, &index);
  // Read as written, but the pane keeps its own place on this screen.
  (void)FindKeyReadPoint(vCString(u"Loc:"), text, &location);
  (void)FindKeyReadPoint(vCString(u"Size:"), text, &size);
  (void)FindKeyReadNumber(vCString(u"Scale:"), text, &zoom);
  (void)FindKeyReadNumber(vCString(u"Rot:"), text, &rotation);
  (void)FindKeyReadPoint(vCString(u"Off:"), text, &offset);
  if (index == -1) return kResultSuccess;
  CScriptManagerServices* services = GetScriptManagerServices();
  void* reference = services->ReferenceAtForScript(index);
  if (reference == nullptr) return kResultSuccess;
  // Size and offset are passed on as read. Unlike the tracing image's offset, they do not go
  // through the playback transform.
  return services->TransformReferenceForScript(reference, size, zoom, rotation, offset);
}

ResultCode CScriptManager::ReplayCloneSourceChange(const vCString& text) {
  Vec2 source{kNoClonePoint, kNoClonePoint};
  Vec2 destination{kNoClonePoint, kNoClonePoint};
  int32_t referenceIndex = -1;
  (void)FindKeyReadPoint(vCString(u"SrcLoc:"), text, &source);
  (void)FindKeyReadPoint(vCString(u"DstLoc:"), text, &destination);
  (void)FindKeyReadInteger(vCString(u"RefID:"), text, &referenceIndex);
  CScriptManagerServices* services = GetScriptManagerServices();
  CImage* picture = nullptr;
  if (referenceIndex != -1) {
    void* reference = services->ReferenceAtForScript(referenceIndex);
    // picture stays null both for RefID -1 and for an index that no longer names a pane, so
    // SetCloneSourceForScript sees the two cases alike.
    if (reference != nullptr) picture = services->ReferenceImageForScript(reference);
  }
  CToolBase* tool = nullptr;
  const int64_t answer = ParamFromPointer(&tool);
  (void)SendToBackbone(kCurrentTool, this, ParamLow(answer), ParamHigh(answer));
  // The source can be set only on the clone brush. With another current tool, or none, the event
  // is passed over without stopping playback.
  if (tool == nullptr || tool->toolId != kToolCloneBrush) return kResultSuccess;
  // The source keeps its fractions while the destination is rounded to whole pixels: (10.6, 4.5)
  // becomes (11, 4).
  return SetCloneSourceForScript(tool, picture, source, Point{Rounded(destination.x), Rounded(destination.y)});
}

// ---- what the readers hand on ----

ResultCode CScriptManager::LoadTracingForScript(vCStream* picture) {
  const int64_t param = ParamFromPointer(picture);
  const ResultCode loaded = SendToBackboneFlagged(kMessageTracingLoadStream, this, ParamLow(param), ParamHigh(param));
  if (loaded != kResultSuccess) return loaded;
  return SendToBackboneFlagged(kMessageTracingShow, this, 1, 0);
}

// Speaks to the given canvas's tracing manager directly instead of through the backbone. The scale
// goes first, and if it is refused the offset is not sent.
ResultCode CScriptManager::PlaceTracingForScript(CCanvas* canvas, float scale, Point offset) {
  // The tracing image's own messages, which redraw it where it shows.
  CTracingManager& tracing = canvas->tracingManager;
  int64_t param = ParamFromPointer(&scale);
  const ResultCode scaled = tracing.HandleMessage(kMessageTracingScaleValue, this, ParamLow(param), ParamHigh(param), 1);
  if (scaled != kResultSuccess) return scaled;
  // The offset message takes one pointer to two adjacent integers, x then y, so the point is laid
  // out as an array that lives until the call returns.
  int32_t pair[2] = {offset.x, offset.y};
  param = ParamFromPointer(pair);
  return tracing.HandleMessage(kMessageTracingOffsetValue, this, ParamLow(param), ParamHigh(param), 1);
}

ResultCode CScriptManager::AddReferenceForScript(vCStream* picture) {
  const int64_t param = ParamFromPointer(picture);
  return SendToBackboneFlagged(kMessageReferenceFromStream, this, ParamLow(param), ParamHigh(param));
}

// Null closes every reference. The message's answer is dropped and success returned, so a pane
// that cannot be closed does not stop playback.
ResultCode CScriptManager::CloseReferenceForScript(void* reference) {
  const int64_t param = ParamFromPointer(reference);
  (void)SendToBackboneFlagged(kMessageCloseReference, this, ParamLow(param), ParamHigh(param));
  return kResultSuccess;
}

ResultCode CScriptManager::SetCloneSourceForScript(CToolBase* cloneBrush, CImage* reference, Vec2 source,
                                                   Point destination) {
  // The cast tests the object's real type, not its toolId, and gives null for a null tool as well.
  // Either way there is no brush to set, and that counts as success.
  auto* brush = dynamic_cast<CCloneBrush*>(cloneBrush);
  if (brush == nullptr) return kResultSuccess;
  return brush->SetSource(reference, source.x, source.y, destination.x, destination.y);
}
