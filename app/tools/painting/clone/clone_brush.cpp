// The clone brush: its source and anchor, the strokes that set the source,
// the marker, its properties and settings block.
#include "app/tools/painting/clone/clone_brush.h"

#include <algorithm>
#include <cmath>

#include "app/canvas/canvas.h"
#include "app/canvas/canvas_stroke_loop.h"
#include "app/tools/base/tool_properties.h"
#include "app/tools/base/tool_property_rows.h"
#include "app/tools/base/tool_services.h"
#include "app/tools/painting/airbrush/spray_steps.h"
#include "app/tools/painting/airbrush/spray_tables.h"
#include "framework/core/stream.h"
#include "framework/ui/app_base.h"
#include "framework/ui/backdrop.h"
#include "framework/ui/image_widget.h"
#include "framework/ui/window_base.h"

namespace {

// Adds a source and an anchor to the airbrush and decides, from the canvas kind, Alt and what is
// already set, whether a stroke sprays or just sets the source. PenDown takes the anchor;
// StrokeBegin and StrokeContinue either hand on to the airbrush or return an empty rect; StrokeEnd
// sprays once more or stores the pen's point as the new source. The source is a bare pointer plus
// a flag for its type, and the two must change together. OnTick, also run from StrokeContinue,
// places and fades the marker from the same points. Properties and settings words feed the
// switches that the copy reads through CCloneBrushSource.
constexpr uint32_t kAltKey = 0x12;
constexpr uint32_t kMessageAskCanvas = 0xFF001144;
constexpr uint32_t kMessageSourceGone = 0xFF0010BD;
constexpr uint32_t kMessagePropertiesChanged = 0xFF00107A;
// Canvas kinds by the canvas's mode word.
constexpr int32_t kDocumentCanvas = 0;
// This kind sprays with or without a source, and a stroke on it sets neither the anchor nor the
// source.
constexpr int32_t kProxyCanvas = 1;
// Handled exactly like a document canvas in each test below.
constexpr int32_t kScrapCanvas = 3;
constexpr float kMarkerFadeStart = 800.0f;
constexpr float kMarkerFadeStep = 9.142857f;
constexpr float kMarkerFadeInterval = 40.0f;

// Any non-zero value switches on, so 0.25 gives 1, and the fields hold 0 or 1 however the property
// was set.
int32_t Switch(float value) { return value != 0.0f ? 1 : 0; }

// Source and anchor are whole cells, so their difference is a whole offset: (7.6, 2.2) becomes (8,
// 2).
Point RoundedPoint(float x, float y) { return Point{SprayRound(x), SprayRound(y)}; }

// Where the marker and the pen stood at the last tick, for every clone
// brush (only one is current at a time).
Point lastMarkerPosition{kCloneUnset, kCloneUnset};
// Needed beside the marker's position because the marker can stand still on the source point while
// the pen moves, and that movement must restart the fade too.
Point lastPenPosition{kCloneUnset, kCloneUnset};

}  // namespace

CCloneBrush::CCloneBrush() {
  toolId = kToolCloneBrushId;
  // The fade has to fall evenly for the times worked out at RestartMarkerFade to hold.
  markerFade.SetMode(CTimeStep::kModeLinear);
}

CCloneBrush::~CCloneBrush() = default;

// The airbrush's defaults go first so that the clone brush's own values stand. The source is
// dropped as well, so the next stroke on a document canvas sets a new one.
void CCloneBrush::ResetDefaults() {
  CAirBrushNew::ResetDefaults();
  aligned = 1;
  currentLayerOnly = 0;
  compositeLimitOff = 1;
  compositeFlag = 1;
  ClearSource();
}

// Hides the marker but keeps the pointer, so a later OnTick can show the same widget again without
// looking it up.
ResultCode CCloneBrush::Deactivate() {
  if (marker != nullptr) marker->SetVisible(0, 1);
  return kResultSuccess;
}

// Fills the three rows in turn and stops at the first failure, whose code it returns. The count
// passed with each row must match its array's length.
ResultCode CCloneBrush::InitModulationRows() {
  const ModulationEntry pressure[] = {{kPropertyPressure, 1.0f}, {kPropertyToolSize, 0.0f}, {kPropertyHardness, 0.0f}};
  const ModulationEntry wheel[] = {{kPropertyPressure, 0.0f}, {kPropertyToolSize, 0.0f}, {kPropertyHardness, 0.0f}};
  const ModulationEntry tilt[] = {{kPropertyAirbrushForcedTilt, 1.0f}};
  ResultCode code = AssignModulationRow(kModulationPressure, pressure, 3);
  if (code == kResultSuccess) code = AssignModulationRow(kModulationWheel, wheel, 3);
  if (code == kResultSuccess) code = AssignModulationRow(kModulationTilt, tilt, 1);
  return code;
}

// Starts from hardnessSetting each time and writes hardness, so repeated calls do not pile up and
// the settings block keeps the user's value.
void CCloneBrush::ApplyPressureModulation() {
  hardness = PressureModulated(kPropertyHardness, hardnessSetting, currentState.point.pressure);
}

void CCloneBrush::PrepareSprayTables() { PrepareCloneSprayTable(toolId); }

// Reads the key afresh at each call. StrokeBegin, StrokeContinue and StrokeEnd each ask for
// themselves, so Alt as it is at the stroke's end decides whether the source is set.
bool CCloneBrush::AltDown() const { return IsCanvasKeyDown(kAltKey) != 0; }

// Without a canvas the answer is the document kind, so the rules that demand a source apply.
int32_t CCloneBrush::CanvasKind() { return canvas != nullptr ? canvas->GetModeWord() : kDocumentCanvas; }

// Sends the address of a local pointer, which the receiver fills in while the message is being
// sent. It stays null if nobody answers, so callers must check.
CCanvas* CCloneBrush::AskCurrentCanvas() {
  CCanvas* current = nullptr;
  const int64_t param = ParamFromPointer(&current);
  SendToBackbone(kMessageAskCanvas, this, ParamLow(param), ParamHigh(param));
  return current;
}

// ---- the source ----

void CCloneBrush::ClearSource() {
  // kCloneUnset in both coordinates is what HasSourcePoint and HasAnchor take as not set; one
  // coordinate with another value counts as a set point.
  sourcePoint = Point{kCloneUnset, kCloneUnset};
  anchorPoint = Point{kCloneUnset, kCloneUnset};
  source = nullptr;
  sourceIsReference = 0;
}

// Keeps just the pointer, so the picture must outlive its use here or be announced as gone through
// OnMessage. With the anchor unset, the next pen down on a document canvas takes a new one.
ResultCode CCloneBrush::SetSourceFromReference(CImage* picture, int32_t x, int32_t y) {
  source = picture;
  sourceIsReference = 1;
  sourcePoint = Point{x, y};
  anchorPoint = Point{kCloneUnset, kCloneUnset};
  return RecordSourceChange();
}

// Unlike SetSourceFromReference this records nothing and takes the anchor as given. With neither a
// picture nor a current canvas it clears the source and still reports success.
ResultCode CCloneBrush::SetSource(CImage* picture, float x, float y, int32_t anchorX, int32_t anchorY) {
  if (picture != nullptr) {
    source = picture;
    sourceIsReference = 1;
  } else {
    CCanvas* current = AskCurrentCanvas();
    if (current == nullptr) {
      ClearSource();
      return kResultSuccess;
    }
    source = current;
    sourceIsReference = 0;
  }
  sourcePoint = RoundedPoint(x, y);
  anchorPoint = Point{anchorX, anchorY};
  return kResultSuccess;
}

// Success when no script is recording, so callers can pass the result on. Any state other than 1
// counts as not recording.
ResultCode CCloneBrush::RecordSourceChange() {
  CToolDocumentServices* services = GetToolDocumentServices();
  if (services->GetScriptState(canvas) != 1) return kResultSuccess;
  return services->WriteCloneSourceChange(canvas, this, sourcePoint, anchorPoint, source, sourceIsReference);
}

// The void pointer carries no type, so the flag decides which cast is valid. Of this and
// GetSourceCanvas at most one returns a pointer.
CImage* CCloneBrush::GetSourceImage() { return sourceIsReference != 0 ? static_cast<CImage*>(source) : nullptr; }

CCanvas* CCloneBrush::GetSourceCanvas() { return sourceIsReference == 0 ? static_cast<CCanvas*>(source) : nullptr; }

// What to add to a source cell to reach the painted cell: source (10, 30) and anchor (70, 30) give
// (60, 0), so cell 75 copies cell 15. Zero while either point is missing.
Point CCloneBrush::GetCloneOffset() {
  if (!HasSourcePoint() || !HasAnchor()) return Point{0, 0};
  return Point{anchorPoint.x - sourcePoint.x, anchorPoint.y - sourcePoint.y};
}

// ---- the stroke ----

ResultCode CCloneBrush::PenDown(CCanvas* c, CanvasOpRecord* target, StrokeSample* sample) {
  canvas = c;
  const int32_t kind = CanvasKind();
  // An aligned brush keeps its first anchor across strokes, so the offset stays the same; an
  // unaligned one takes a new anchor at each pen down and starts again from the source point.
  if ((kind == kDocumentCanvas || kind == kScrapCanvas) && HasSourcePoint() && source != nullptr &&
      (!HasAnchor() || aligned == 0) && sample != nullptr) {
    anchorPoint = RoundedPoint(sample->x, sample->y);
    // Recorded before the airbrush sees the pen, so a script that cannot be written stops the
    // stroke before any paint is laid.
    const ResultCode recorded = RecordSourceChange();
    if (recorded != kResultSuccess) return recorded;
  }
  return CAirBrushNew::PenDown(c, target, sample);
}

ResultCode CCloneBrush::StrokeBegin(CanvasOpRecord* target, Rect* rect) {
  // Done before the Alt test, so the tables are ready even if Alt is let go during the stroke.
  PrepareSprayTables();
  if (AltDown()) {
    // An empty rect reports that nothing was painted and nothing needs drawing.
    if (rect != nullptr) *rect = Rect{};
    return kResultSuccess;
  }
  return CAirBrushNew::StrokeBegin(target, rect);
}

ResultCode CCloneBrush::StrokeContinue(CanvasOpRecord* target, Rect* rect) {
  const int32_t kind = CanvasKind();
  if (kind != kProxyCanvas) {
    // Document and scrap canvases need both a source point and a source; other kinds, the proxy
    // aside, need just the source. Alt stops the spray on all of them.
    if (((kind == kDocumentCanvas || kind == kScrapCanvas) && !HasSourcePoint()) || source == nullptr || AltDown()) {
      if (rect != nullptr) *rect = Rect{};
      return kResultSuccess;
    }
    // A marker that cannot be made leaves the spray as it is.
    (void)OnTick();
  }
  return CAirBrushNew::StrokeContinue(target, rect);
}

ResultCode CCloneBrush::StrokeEnd(CanvasOpRecord* target, Rect* rect) {
  const int32_t kind = CanvasKind();
  // A normal stroke ends with one more spray step. Canvas kinds that cannot set a source come this
  // way too, and StrokeContinue applies its own tests to them.
  if ((kind != kDocumentCanvas && kind != kScrapCanvas) || (HasSourcePoint() && !AltDown()))
    return StrokeContinue(target, rect);
  // No source yet, or Alt held: the stroke's end sets the source here.
  if (rect != nullptr) *rect = Rect{};
  sourcePoint = RoundedPoint(currentState.point.x, currentState.point.y);
  // Nothing is recorded here. The next pen down finds no anchor, takes one, and then writes source
  // and anchor to the script together.
  anchorPoint = Point{kCloneUnset, kCloneUnset};
  source = canvas;
  sourceIsReference = 0;
  return kResultSuccess;
}

// ---- the marker ----

void CCloneBrush::RestartMarkerFade() {
  // 800 / 9.142857 is 87.5 steps of 40 ms, so the fade lasts 3500 ms. OnTick caps the value at
  // 255, so the marker stays whole until 800 has dropped by 545, after about 2.4 s, and fades over
  // the last 1.1 s.
  markerFade.Start(kMarkerFadeStart, 0.0f, kMarkerFadeStart / kMarkerFadeStep * kMarkerFadeInterval,
                   kMarkerFadeInterval);
}

ResultCode CCloneBrush::OnTick() {
  if (marker == nullptr) {
    CWindowBase* window = GetMainWindow();
    CWidget* parent = window != nullptr && window->GetBackdrop() != nullptr
                          ? window->GetBackdrop()->FindById(kCloneMarkerParentId)
                          : nullptr;
    // Without the painting area's overlay there is nowhere to show it.
    if (parent == nullptr) return kResultCreateFailed;
    // An existing marker is taken over, so the overlay does not get a second one with the same id.
    CWidget* found = parent->FindById(kCloneMarkerId);
    if (found == nullptr) {
      CImWidget* made = CImWidget::New(kCloneMarkerId, nullptr, nullptr);
      if (made == nullptr) return kResultCreateFailed;
      if (parent->AddChild(made, 0) != kResultSuccess) {
        // The overlay did not take the widget, so it is destroyed here; after a successful
        // AddChild the widget tree owns it.
        made->destroy(1);
        return kResultCreateFailed;
      }
      found = made;
    }
    marker = found;
    RestartMarkerFade();
  }
  // Only the stroke's first symmetry copy moves the marker; otherwise it would jump between the
  // copies.
  if (symmetryIndex != 0) return kResultSuccess;
  const int32_t side = marker->GetWidth();
  CCanvas* current = AskCurrentCanvas();
  if (current == nullptr) return kResultSuccess;

  Vec2 q;
  const Point pen = RoundedPoint(currentState.point.x, currentState.point.y);
  if (source == nullptr || !HasSourcePoint() || AltDown()) {
    // With no source, or with Alt held, the marker follows the cursor, where a stroke would set
    // the source. This position is used as it comes, without CanvasToView.
    const Point cursor = GetApp() != nullptr ? GetApp()->GetCursorPosition() : Point{};
    q = Vec2{static_cast<float>(cursor.x), static_cast<float>(cursor.y)};
  } else {
    // Between unaligned strokes, or before there is an anchor, the next stroke will start copying
    // at the source point itself, so the marker waits there.
    if ((aligned == 0 && current->strokeActive == 0) || !HasAnchor()) {
      q = Vec2{static_cast<float>(sourcePoint.x), static_cast<float>(sourcePoint.y)};
      if (pen != lastPenPosition) RestartMarkerFade();
    } else {
      // The source point moved as far as the pen has moved from the anchor: source (10, 10),
      // anchor (40, 20) and pen (45, 27) give (15, 17).
      q = Vec2{static_cast<float>(sourcePoint.x + pen.x - anchorPoint.x),
               static_cast<float>(sourcePoint.y + pen.y - anchorPoint.y)};
    }
    current->CanvasToView(&q);
  }
  // Stored after the comparison above, which needs the previous tick's value.
  lastPenPosition = pen;
  const int32_t half = side / 2;
  // Centres the marker on the point; a marker 24 wide starts 12 to the left. The comparison is
  // made in view coordinates, so scrolling or zooming that shifts the marker restarts the fade as
  // well.
  const Point topLeft{SprayRound(q.x - static_cast<float>(half)), SprayRound(q.y - static_cast<float>(half))};
  if (topLeft != lastMarkerPosition) {
    marker->SetPosition(topLeft.x, topLeft.y, 1);
    lastMarkerPosition = topLeft;
    RestartMarkerFade();
  }
  // The fade starts at 800, so the clamp is what holds the marker at full opacity for the first
  // part. The widget is touched below just where its state differs.
  const auto opacity = static_cast<uint32_t>(std::clamp(SprayRound(markerFade.GetValue()), 0, 255));
  if (opacity > 0 && marker->IsVisible() == 0) marker->SetVisible(1, 1);
  if (opacity == 0 && marker->IsVisible() != 0) marker->SetVisible(0, 1);
  if (marker->GetOpacity() != opacity) marker->SetOpacity(opacity, 1);
  return kResultSuccess;
}

// ---- messages ----

ResultCode CCloneBrush::OnMessage(uint32_t message, vCCmdTarget* sender, int32_t low, int32_t high, int32_t set) {
  // With set at 0 the message is a question and changes nothing.
  if (message != kMessageSourceGone || set == 0 || source == nullptr) return kResultSuccess;
  (void)sender;
  void* gone = PointerFromParam<void>(low, high);
  // Pointers are compared, never followed, as the object may already be gone.
  if (gone != nullptr && gone == source) {
    ClearSource();
  } else if (low == 0 && high == 0 && sourceIsReference != 0) {
    // A message that names no object clears a reference's picture but leaves a canvas source
    // alone.
    ClearSource();
  }
  return kResultSuccess;
}

// ---- properties ----

ResultCode CCloneBrush::ListProperties(ToolPropertyList* list) {
  static constexpr ToolPropertyRow kEntries[] = {
      {kPropertyBlendOpacity, kToolPropertySlider},     {kPropertySeparator, kToolPropertySeparator},
      {kPropertyPressure, kToolPropertySlider},         {kPropertySeparator, kToolPropertySeparator},
      {kPropertyHardness, kToolPropertySlider},         {kPropertySeparator, kToolPropertySeparator},
      {kPropertyAirbrushBuildUp, kToolPropertyToggle},  {kPropertySeparator, kToolPropertySeparator},
      {kPropertyCloneAligned, kToolPropertyToggle},     {kPropertyCloneCurrentLayerOnly, kToolPropertyToggle},
      {kPropertySeparator, kToolPropertySeparator},
  };
  // The blend mode comes first, then these eleven rows. With the three composite rows and the size
  // that makes 16 entries, or 13 while one layer is copied.
  ResultCode code = AddBlendModeAndProperties(list, kEntries);
  // The composite's options mean nothing while one layer is copied.
  if (code == kResultSuccess && currentLayerOnly == 0) {
    code = AddToolProperty(list, kPropertySeparator, kToolPropertySeparator);
    if (code == kResultSuccess) code = AddToolProperty(list, kPropertyCloneCompositeFlag, kToolPropertyToggle);
    if (code == kResultSuccess) code = AddToolProperty(list, kPropertyCloneCompositeLimitOff, kToolPropertyToggle);
  }
  if (code == kResultSuccess) code = AddToolProperty(list, kPropertyToolSize, kToolPropertySize);
  return code;
}

ResultCode CCloneBrush::SetProperty(uint32_t id, float value) {
  switch (id) {
    case kPropertyCloneAligned:
      aligned = Switch(value);
      // Forgotten even if the switch keeps its value, so the next stroke takes a new anchor under
      // the chosen rule.
      anchorPoint = Point{kCloneUnset, kCloneUnset};
      return kResultSuccess;
    case kPropertyCloneCurrentLayerOnly:
      currentLayerOnly = Switch(value);
      // The settings pane lists the composite's options again.
      SendToUIManagerFlagged(kMessagePropertiesChanged, this, static_cast<int32_t>(id), 0);
      return kResultSuccess;
    case kPropertyCloneCompositeFlag:
      compositeFlag = Switch(value);
      return kResultSuccess;
    case kPropertyCloneCompositeLimitOff:
      compositeLimitOff = Switch(value);
      return kResultSuccess;
    case kPropertyAirbrushForcedTilt:
    case kPropertyAirbrushFadeLength:
    case kPropertyAirbrushSpatter:
      return kResultSuccess;  // the clone brush has none of these
    default:
      // The ids refused above must not reach this call, or the airbrush would take values that
      // GetProperty here reports as 0.
      return CAirBrushNew::SetProperty(id, value);
  }
}

float CCloneBrush::GetProperty(uint32_t id) {
  switch (id) {
    case kPropertyCloneAligned: return static_cast<float>(aligned);
    case kPropertyCloneCurrentLayerOnly: return static_cast<float>(currentLayerOnly);
    case kPropertyCloneCompositeFlag: return static_cast<float>(compositeFlag);
    case kPropertyCloneCompositeLimitOff: return static_cast<float>(compositeLimitOff);
    case kPropertyAirbrushForcedTilt:
    case kPropertyAirbrushFadeLength:
    case kPropertyAirbrushSpatter:
      return 0.0f;
    default:
      return CAirBrushNew::GetProperty(id);
  }
}

// ---- the settings block ----

ResultCode CCloneBrush::WriteToolSettings(vCStream* stream) {
  // Eight words of four bytes, 32 in all, with no tags or count. ReadToolSettings must take them
  // in this same order.
  ResultCode code = stream->WriteInt32(buildUpOff);
  if (code == kResultSuccess) code = stream->WriteUInt32(static_cast<uint32_t>(blendMode));
  if (code == kResultSuccess) code = stream->WriteFloat(blendOpacity);
  if (code == kResultSuccess) code = stream->WriteFloat(hardnessSetting);
  for (const int32_t word : {aligned, currentLayerOnly, compositeLimitOff, compositeFlag})
    if (code == kResultSuccess) code = stream->WriteInt32(word);
  return code;
}

// Stops at the first failed read; fields read before it keep their new values and the rest stay as
// they were. The length is not used to limit the reading.
ResultCode CCloneBrush::ReadToolSettings(vCStream* stream, int64_t /*length*/) {
  ResultCode code = ReadSwitchWord(stream, &buildUpOff);
  if (code == kResultSuccess) {
    uint32_t mode = 0;
    code = stream->ReadUInt32(mode);
    // Modes run from 0 to 27; anything above, such as 31 or a negative value written as unsigned,
    // becomes 0.
    if (code == kResultSuccess) blendMode = mode <= 27u ? static_cast<int32_t>(mode) : 0;
  }
  if (code == kResultSuccess) code = ReadUnitFloat(stream, &blendOpacity);
  if (code == kResultSuccess) code = ReadUnitFloat(stream, &hardnessSetting);
  for (int32_t* word : {&aligned, &currentLayerOnly, &compositeLimitOff, &compositeFlag})
    if (code == kResultSuccess) code = ReadSwitchWord(stream, word);
  return code;
}
