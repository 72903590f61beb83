// The fill tool: its settings, properties, messages and texture menu, and
// the fill that each stroke step runs.
#include "app/tools/painting/fill/fill_tool.h"

#include <algorithm>
#include <cmath>

#include "app/canvas/canvas.h"
#include "app/cells/paint_cell_nav.h"
#include "app/layers/layer_blend_modes.h"
#include "app/layers/layer_services.h"
#include "app/layers/paint_layer.h"
#include "app/tools/painting/fill/fill_cells.h"
#include "app/tools/painting/fill/fill_services.h"
#include "app/tools/base/tool_services.h"
#include "framework/core/error_report.h"
#include "framework/core/file_stream.h"
#include "framework/core/path.h"
#include "framework/core/progress.h"
#include "framework/core/stream.h"
#include "framework/core/string_table.h"
#include "framework/core/tagged_chunks.h"
#include "framework/core/text_list.h"
#include "framework/imaging/gamma_tables.h"
#include "framework/imaging/image.h"
#include "framework/imaging/image_format_dispatch.h"

namespace {

// Overrides nothing, so each call gets the default body in CFillToolServices. Code in this file
// can therefore use the result of GetFillToolServices without a null test.
struct NoFillServices final : CFillToolServices {};
NoFillServices noFillServices;
// Borrowed, not owned: nothing here deletes it, so a registered object must stay alive until
// another one, or null, is registered in its place.
CFillToolServices* registeredFillServices = nullptr;

// Nearest, ties to even; far-off values stay far off instead of overflowing.
int32_t RoundValue(float v) {
  // The comparison is negated so that a NaN also lands here. A NaN pen coordinate thus becomes
  // -1000000000, which FloodFill turns away with its x < 0 or y < 0 test.
  if (!(v > -1e9f)) return -1000000000;
  if (v > 1e9f) return 1000000000;
  // Ties go to the even neighbour: 2.5 gives 2 and 3.5 gives 4. The limits above keep the result
  // well inside int32_t.
  return RoundToEven(static_cast<double>(v));
}

// Any non-zero value counts as on, including negative numbers and NaN, since NaN != 0 is true.
int32_t Flag(float value) { return value != 0.0f ? 1 : 0; }

// Lower bounds first, so that a stored NaN takes the lower bound.
float ClampRead(float value, float minimum, float maximum) {
  // Written as "not at least the minimum" because each comparison with NaN is false; a plain value
  // < minimum would let NaN through to the return below.
  if (!(value >= minimum)) return minimum;
  return value > maximum ? maximum : value;
}

float Distance(Vec2 a, Vec2 b) { return std::hypot(a.x - b.x, a.y - b.y); }

}  // namespace

CFillToolServices* GetFillToolServices() {
  return registeredFillServices != nullptr ? registeredFillServices : &noFillServices;
}
void SetFillToolServices(CFillToolServices* services) { registeredFillServices = services; }

CFillTool::CFillTool() { toolId = kToolFillId; }

CFillTool::~CFillTool() { fillBands.Free(); }

// Restores this tool's own fields and also replaces the current gradient, which belongs to the
// backbone rather than to the tool. Clearing textureChosen and gradientChosen means that
// WriteToolSettings leaves both chunks out until a mode or a read block sets the flags again.
void CFillTool::ResetDefaults() {
  tolerance = 0.99f;
  softEdge = 1;
  currentLayerOnly = 0;
  gapLevel = 1;
  boundaryColour = 0xFF000000u;
  animationRate = 0.0f;
  boundaryMode = 0;
  fillMode = 0;
  gradientType = 0;
  gradientReverse = 0;
  GetFillToolServices()->ResetCurrentGradient();
  textureFlipHorizontal = 0;
  textureFlipVertical = 0;
  textureScaleOn = 1;
  textureScale = 4.0f / 19.0f;
  textureChosen = 0;
  gradientChosen = 0;
  CToolBase::ResetDefaults();
}

// This and the overrides after it switch off the dab machinery of the base: the size is fixed at
// one pixel, there is no brush head to build and PaintDab is empty. All painting happens in
// StrokeContinue instead.
float CFillTool::GetSizeInPixels(const StrokeSample* /*sample*/) { return 1.0f; }
void CFillTool::ResetBrushHead() {}
ResultCode CFillTool::RebuildBrush() { return kResultSuccess; }
float CFillTool::GetMinSize() { return 1.0f; }
float CFillTool::GetMaxSize() { return 1.0f; }
// A spacing far longer than any real stroke, so distance travelled along the stroke does not reach
// the next dab.
float CFillTool::GetDabSpacing(float /*sizeInPixels*/) { return 1e20f; }
int32_t CFillTool::IsBuildUpOff() { return 1; }
void CFillTool::PaintDab(CPaintCell* /*cell*/, int32_t /*grain*/, const Vec2* /*coordinates*/, float /*width*/,
                         int32_t /*coverage*/) {}

// ---- properties ----

ResultCode CFillTool::ListProperties(ToolPropertyList* list) {
  if (list == nullptr) return kResultSuccess;
  struct Entry {
    uint32_t id;
    int32_t kind;
    int32_t count;
    int32_t listResource;
    int32_t second;
  };
  const Entry separator{kPropertySeparator, kToolPropertySeparator, 0, 0, 0};
  // The longest list is mode 0 with 12 rows: four shared ones and eight of its own. Mode 1 gives 9
  // and mode 2 gives 11. Raise the size before adding rows beyond 16, as n is not checked.
  Entry entries[16];
  int32_t n = 0;
  entries[n++] = {kPropertyFillMode, kToolPropertyListedChoice, 3, 150100, 150101};
  entries[n++] = {kPropertyBlendMode, kToolPropertyChoice, 23, kTextListBlendModes, 50145};
  entries[n++] = {kPropertyFillOpacity, kToolPropertySlider, 0, 0, 0};
  entries[n++] = separator;
  if (fillMode == 0) {
    entries[n++] = {kPropertyBoundaryMode, kToolPropertyListedChoice, 2, 50199, 0};
    // Only one of the two rows is offered, because PrepareSearch derives the tolerance from the
    // boundary colour in mode 1 and takes the slider's value otherwise.
    if (boundaryMode == 1) {
      entries[n++] = {kPropertyBoundaryColour, kToolPropertyColour, 0, 0, 0};
    } else {
      entries[n++] = {kPropertyFillTolerance, kToolPropertySlider, 0, 0, 0};
    }
    entries[n++] = {kPropertyFillCurrentLayerOnly, kToolPropertyToggle, 0, 0, 0};
    entries[n++] = separator;
    entries[n++] = {kPropertySoftEdge, kToolPropertyToggle, 0, 0, 0};
    entries[n++] = separator;
    entries[n++] = {kPropertyGapLevel, kToolPropertySlider, 0, 0, 0};
    entries[n++] = {kPropertyFillAnimationRate, kToolPropertySlider, 0, 0, 0};
  } else if (fillMode == 1) {
    entries[n++] = {kPropertyGradientPicker, kToolPropertyGradientPicker, 0, 0, 0};
    entries[n++] = {kPropertyGradientType, kToolPropertyChoice, 5, 150110, 150111};
    entries[n++] = {kPropertyGradientReverse, kToolPropertyToggle, 0, 0, 0};
    entries[n++] = separator;
    entries[n++] = {kPropertyGradientParameter, kToolPropertySlider, 0, 0, 0};
  } else if (fillMode == 2) {
    entries[n++] = {kPropertyTextureButton, kToolPropertyTextureButton, 0, 0, 0};
    entries[n++] = separator;
    entries[n++] = {kPropertyTextureScaleOn, kToolPropertyToggle, 0, 0, 0};
    entries[n++] = {kPropertyTextureScale, kToolPropertySlider, 0, 0, 0};
    entries[n++] = separator;
    entries[n++] = {kPropertyTextureFlipHorizontal, kToolPropertyToggle, 0, 0, 0};
    entries[n++] = {kPropertyTextureFlipVertical, kToolPropertyToggle, 0, 0, 0};
  }
  // Stops at the first row the list refuses and returns that code; rows added before it stay in
  // the list.
  for (int32_t i = 0; i < n; ++i) {
    const Entry& e = entries[i];
    const ResultCode code = AddToolProperty(list, e.id, e.kind, e.count, e.listResource, e.second);
    if (code != kResultSuccess) return code;
  }
  return kResultSuccess;
}

// Each property arrives as a float, whatever its real type: choices are rounded, toggles go
// through Flag, and unknown ids are ignored with success. The boundary colour has no case here,
// since a float cannot hold all 32-bit colours exactly; it travels through OnMessage.
ResultCode CFillTool::SetProperty(uint32_t id, float value) {
  switch (id) {
    case kPropertyFillMode:
      fillMode = RoundValue(value);
      // Sent after fillMode is stored, so that a listener which calls ListProperties in response
      // sees the rows of the new mode.
      SendToUIManagerFlagged(kMessageToolPropertiesChanged, this, static_cast<int32_t>(kPropertyFillMode), 0);
      // These flags stay set when the mode later goes back to 0, so a gradient or texture used
      // once is still saved with the settings.
      if (fillMode == 1) gradientChosen = 1;
      if (fillMode == 2) textureChosen = 1;
      break;
    case kPropertyGradientType:
      gradientType = RoundValue(value);
      break;
    case kPropertyGradientReverse: {
      gradientReverse = Flag(value);
      // The message carries two 32-bit parameters, so the gradient's address is split into a low
      // and a high half. Without a gradient the address is null.
      const int64_t param = ParamFromPointer(GetFillToolServices()->GetCurrentGradient());
      SendToBackboneFlagged(kMessageGradientChanged, this, ParamLow(param), ParamHigh(param));
      break;
    }
    // The range test comes before the cast because converting a float outside int32_t is undefined
    // in C++. The symmetryIndex test lets just one of the symmetry copies open the menu.
    case kPropertyTextureButton:
      // Only the value the button sends opens the menu; a NaN is no press.
      if (value == value && value > -2147483648.0f && value < 2147483648.0f &&
          static_cast<int32_t>(value) == kTextureButtonPressed && symmetryIndex == 0)
        ShowTextureMenu();
      break;
    case kPropertyBoundaryMode:
      boundaryMode = Flag(value);
      SendToUIManagerFlagged(kMessageToolPropertiesChanged, this, static_cast<int32_t>(kPropertyBoundaryMode), 0);
      break;
    case kPropertyFillAnimationRate:
      animationRate = value;
      break;
    case kPropertyGapLevel:
      // The slider's 0..1 maps to levels 0..50, so 0.5 gives 25 and the default level 1 sits at
      // 0.02. GetProperty divides by the same 50; the two factors must change together.
      gapLevel = RoundValue(50.0f * value);
      break;
    case kPropertyFillCurrentLayerOnly:
      currentLayerOnly = Flag(value);
      break;
    case kPropertyBlendMode:
      return SetBlendModeFromList(value);
    case kPropertyGradientParameter: {
      // The parameter lives with the gradient, not in the tool, so it is stored first and the
      // backbone is told afterwards, when a listener can already read the new value.
      GetFillToolServices()->SetGradientParameter(ClampRead(value, 0.0f, 1.0f));
      const int64_t param = ParamFromPointer(GetFillToolServices()->GetCurrentGradient());
      SendToBackboneFlagged(kMessageGradientChanged, this, ParamLow(param), ParamHigh(param));
      break;
    }
    case kPropertyFillTolerance:
      tolerance = value;
      break;
    case kPropertySoftEdge:
      softEdge = Flag(value);
      break;
    case kPropertyFillOpacity:
      blendOpacity = value;
      break;
    case kPropertyTextureScale:
      textureScale = ClampRead(value, 0.0f, 1.0f);
      break;
    case kPropertyTextureScaleOn:
      textureScaleOn = Flag(value);
      break;
    case kPropertyTextureFlipHorizontal:
      textureFlipHorizontal = Flag(value);
      break;
    case kPropertyTextureFlipVertical:
      textureFlipVertical = Flag(value);
      break;
    default:
      break;
  }
  return kResultSuccess;
}

// The inverse of SetProperty, in the same units. Flags are returned as exactly 0 or 1, and an id
// without a case reads as 0.
float CFillTool::GetProperty(uint32_t id) {
  switch (id) {
    case kPropertyFillMode: return static_cast<float>(fillMode);
    case kPropertyGradientType: return static_cast<float>(gradientType);
    case kPropertyGradientReverse: return static_cast<float>(gradientReverse != 0 ? 1 : 0);
    case kPropertyBoundaryMode: return static_cast<float>(boundaryMode != 0 ? 1 : 0);
    case kPropertyFillAnimationRate: return animationRate;
    case kPropertyGapLevel: return static_cast<float>(gapLevel) / 50.0f;
    case kPropertyFillCurrentLayerOnly: return static_cast<float>(currentLayerOnly != 0 ? 1 : 0);
    case kPropertyBlendMode: return GetBlendModeListIndex();
    case kPropertyGradientParameter: return GetFillToolServices()->GetGradientParameter();
    case kPropertyFillTolerance: return tolerance;
    case kPropertySoftEdge: return static_cast<float>(softEdge != 0 ? 1 : 0);
    case kPropertyFillOpacity: return blendOpacity;
    case kPropertyTextureScale: return ClampRead(textureScale, 0.0f, 1.0f);
    case kPropertyTextureScaleOn: return static_cast<float>(textureScaleOn != 0 ? 1 : 0);
    case kPropertyTextureFlipHorizontal: return static_cast<float>(textureFlipHorizontal != 0 ? 1 : 0);
    case kPropertyTextureFlipVertical: return static_cast<float>(textureFlipVertical != 0 ? 1 : 0);
    default: return 0.0f;
  }
}

// ---- messages and the texture menu ----

ResultCode CFillTool::OnMessage(uint32_t message, vCCmdTarget* /*sender*/, int32_t low, int32_t high, int32_t set) {
  switch (message) {
    case kMessageFillColourProperty: {
      // The two parameters are the halves of a pointer to the caller's pair. With set non-zero the
      // colour is copied into the tool; otherwise the tool's colour is written back into the pair,
      // so the pair serves as both input and output.
      auto* pair = PointerFromParam<ToolColourPair>(low, high);
      if (pair != nullptr && pair->id == kPropertyBoundaryColour) {
        if (set != 0)
          boundaryColour = pair->colour;
        else
          pair->colour = boundaryColour;
      }
      return kResultSuccess;
    }
    case kMessageMenuChoice:
      // For a menu choice, low is the menu id and high the chosen item. Choices from other menus
      // are left alone, and symmetry copies stay silent so that one choice is not acted on several
      // times.
      if (symmetryIndex != 0 || low != kTextureMenuList) return kResultSuccess;
      if (high == kTextureMenuLoadFile) return LoadTextureFile(nullptr);
      if (high == kTextureMenuPatterns || high == kTextureMenuCanvasGrain) {
        const int64_t parameter = high == kTextureMenuPatterns ? 0 : -1;
        // The cast gives null when the UI manager is absent or does not dispatch commands; the
        // choice then does nothing but still counts as handled.
        if (auto* dispatch = dynamic_cast<CUICommandDispatch*>(GetGlobalUIManager()))
          (void)dispatch->ExecuteCommand(high == kTextureMenuPatterns ? kCommandShowPatternPane
                                                                      : kCommandShowCanvasGrainPicker,
                                         parameter, parameter, this);
      }
      return kResultHandled;
    case kMessageFillTextureFromPath: {
      auto* path = PointerFromParam<vCFPath>(low, high);
      if (symmetryIndex != 0 || path == nullptr) return kResultSuccess;
      return LoadTextureFile(path);
    }
    default:
      return kResultSuccess;
  }
}

void CFillTool::ShowTextureMenu() {
  if (symmetryIndex != 0) return;
  CTextList* items = LoadTextList(kTextureMenuList, nullptr, nullptr, nullptr);
  if (items == nullptr) return;
  (void)GetFillToolServices()->ShowPopupMenu(items, kTextureMenuList, this);
}

// Serves two callers: the menu passes null and the user is asked for a file, while the path
// message passes the file itself. Cancelling, a failed lookup and an unreadable picture all return
// success, the last two after reporting the error here, so the caller need not report again.
ResultCode CFillTool::LoadTextureFile(const vCFPath* path) {
  CFillToolServices* services = GetFillToolServices();
  const bool fromMenu = path == nullptr;
  // Declared outside the branch because path may point at it until the end of the method.
  vCFRef chosen;
  if (fromMenu) {
    const ResultCode resolved = services->ResolveFileLocation(kFileLocationFillTexture, 1, &chosen);
    // From ResolveFileLocation this code means that the user cancelled, so the method ends quietly
    // with the old texture still in place.
    if (resolved == kResultHandled) return kResultSuccess;
    if (resolved != kResultSuccess) {
      vCString detail;
      ReportError(kResultFileReadWriteError, GetResourceString(detail, kStringTextureNotFound, 0));
      return kResultSuccess;
    }
    path = &chosen;
  }
  vCFile file;
  ResultCode code = file.Open(path, kFileAccessRead);
  if (code != kResultSuccess) return code;
  // A picture under 2 x 2 gives the texture fill no step between its rows or
  // columns: it is refused as unreadable, like one the codecs cannot read.
  bool readable = IsSupportedImage(&file) != 0;
  if (readable) {
    // The trial decode moves the file position, and LoadFillTexture reads from wherever the file
    // stands. The position is therefore noted before the probe and restored after it, even when
    // the probe fails.
    const int64_t start = file.GetPosition();
    CImage probe;
    readable = LoadImageFromStream(&file, &probe, nullptr) == kResultSuccess && probe.GetWidth() >= 2 &&
               probe.GetHeight() >= 2;
    code = file.Seek(start);
    if (code != kResultSuccess) return code;
  }
  if (!readable) {
    vCString detail;
    ReportError(kResultBadParameter, GetResourceString(detail, kStringTextureUnreadable, 0));
    return kResultSuccess;
  }
  code = services->LoadFillTexture(&file, path->ExtractName());
  if (code != kResultSuccess) return code;
  // A load from the menu answers as handled, one from a path message as plain success.
  return fromMenu ? kResultHandled : kResultSuccess;
}

// ---- the settings block ----

ResultCode CFillTool::WriteToolSettings(vCStream* stream) {
  if (stream == nullptr) return kResultBadParameter;
  ResultCode code = stream->WriteFloat(tolerance);
  if (code == kResultSuccess) code = stream->WriteInt32(softEdge != 0 ? 1 : 0);
  if (code == kResultSuccess) code = stream->WriteInt32(currentLayerOnly != 0 ? 1 : 0);
  if (code == kResultSuccess) code = stream->WriteUInt32(static_cast<uint32_t>(blendMode));
  if (code == kResultSuccess) code = stream->WriteFloat(blendOpacity);
  if (code == kResultSuccess) code = stream->WriteInt32(fillMode);
  if (code == kResultSuccess) code = stream->WriteInt32(gradientType);
  if (code == kResultSuccess) code = stream->WriteInt32(gradientReverse != 0 ? 1 : 0);
  if (code == kResultSuccess) code = stream->WriteInt32(textureScaleOn != 0 ? 1 : 0);
  if (code == kResultSuccess) code = stream->WriteFloat(textureScale);
  if (code == kResultSuccess) code = stream->WriteInt32(textureFlipHorizontal != 0 ? 1 : 0);
  if (code == kResultSuccess) code = stream->WriteInt32(textureFlipVertical != 0 ? 1 : 0);
  CFillToolServices* services = GetFillToolServices();
  // Written only once a gradient or texture has been chosen, so that a plain colour fill does not
  // carry either one in its settings.
  if (code == kResultSuccess && gradientChosen != 0) code = services->WriteCurrentGradientChunk(stream);
  if (code == kResultSuccess && textureChosen != 0) code = services->WriteFillTextureChunk(stream);
  if (code == kResultSuccess) code = WriteChunkUInt32(stream, kTagFillGapLevel, static_cast<uint32_t>(gapLevel));
  if (code == kResultSuccess) code = WriteChunkUInt32(stream, kTagFillBoundaryColour, boundaryColour);
  if (code == kResultSuccess) code = WriteChunkInt32(stream, kTagFillBoundaryMode, boundaryMode);
  return code;
}

// Reads a block of length bytes in stages, and after each untagged group stops with success if the
// block is used up. A short block is thus valid, and the settings it lacks keep their present
// values. Values are clamped as they come in, because the rest of the tool relies on their ranges.
ResultCode CFillTool::ReadToolSettings(vCStream* stream, int64_t length) {
  if (stream == nullptr) return kResultBadParameter;
  const int64_t start = stream->GetPosition();
  const auto used = [&] { return stream->GetPosition() - start; };

  int32_t soft = 0, layerOnly = 0;
  uint32_t mode = 0;
  ResultCode code = stream->ReadFloat(tolerance);
  if (code == kResultSuccess) code = stream->ReadInt32(soft);
  if (code == kResultSuccess) code = stream->ReadInt32(layerOnly);
  if (code == kResultSuccess) code = stream->ReadUInt32(mode);
  if (code == kResultSuccess) code = stream->ReadFloat(blendOpacity);
  if (code != kResultSuccess) return code;
  tolerance = ClampRead(tolerance, 0.0f, 1.0f);
  blendOpacity = ClampRead(blendOpacity, 0.0f, 1.0f);
  softEdge = soft != 0 ? 1 : 0;
  currentLayerOnly = layerOnly != 0 ? 1 : 0;
  // Compared as unsigned, so a stored negative number becomes a huge one and falls back to mode 0
  // along with the other unknown modes.
  blendMode = mode < static_cast<uint32_t>(kLayerBlendModeCount) ? static_cast<int32_t>(mode) : 0;
  if (used() >= length) return kResultSuccess;

  int32_t reverse = 0;
  code = stream->ReadInt32(fillMode);
  if (code == kResultSuccess) code = stream->ReadInt32(gradientType);
  if (code == kResultSuccess) code = stream->ReadInt32(reverse);
  if (code != kResultSuccess) return code;
  fillMode = std::clamp(fillMode, 0, 2);
  // Set from the mode alone, so the flags hold even when the block has no gradient or texture
  // chunk.
  if (fillMode == 1) gradientChosen = 1;
  if (fillMode == 2) textureChosen = 1;
  gradientType = std::clamp(gradientType, 0, 4);
  gradientReverse = reverse != 0 ? 1 : 0;
  if (used() >= length) return kResultSuccess;

  int32_t scaleOn = 0, flipH = 0, flipV = 0;
  code = stream->ReadInt32(scaleOn);
  if (code == kResultSuccess) code = stream->ReadFloat(textureScale);
  if (code == kResultSuccess) code = stream->ReadInt32(flipH);
  if (code == kResultSuccess) code = stream->ReadInt32(flipV);
  if (code != kResultSuccess) return code;
  textureScaleOn = scaleOn != 0 ? 1 : 0;
  textureScale = ClampRead(textureScale, 0.0f, 1.0f);
  textureFlipHorizontal = flipH != 0 ? 1 : 0;
  textureFlipVertical = flipV != 0 ? 1 : 0;

  if (used() >= length) return kResultSuccess;
  // A block that claims more bytes than the stream still holds is rejected before any chunk is
  // read, which also keeps end within the stream.
  if (stream->GetLength() - stream->GetPosition() < length - used()) return kResultFileReadWriteError;
  const int64_t end = start + length;
  // Fewer bytes left than a chunk header cannot start another chunk, so they are passed over by
  // the final seek.
  while (end - stream->GetPosition() >= kChunkHeaderSize) {
    const int64_t at = stream->GetPosition();
    uint32_t tag = 0;
    int64_t size = 0;
    code = stream->ReadUInt32(tag);
    if (code == kResultSuccess) code = stream->ReadInt64(size);
    if (code != kResultSuccess) return code;
    // A negative size would move backwards and an oversized one would run into whatever follows
    // the block. Either one ends the chunk loop, and the settings read so far are kept.
    if (size < 0 || size > end - stream->GetPosition()) break;
    (void)ReadSettingsChunk(stream, tag, size);
    // The next position comes from the chunk's own header, not from what the reader consumed. For
    // a chunk at 100 with size 4 it is 104 plus the header size, whether ReadSettingsChunk read it
    // all, failed, or did not know the tag.
    code = stream->Seek(at + kChunkHeaderSize + size);
    if (code != kResultSuccess) return code;
  }
  // Leaves the stream just behind the block, so the caller can go on from there.
  return stream->Seek(end);
}

// Reads the payload of one chunk with the stream at its start. It need not consume all of it,
// since the caller repositions the stream. The chosen flags are set only after a successful read.
ResultCode CFillTool::ReadSettingsChunk(vCStream* stream, uint32_t tag, int64_t size) {
  CFillToolServices* services = GetFillToolServices();
  ResultCode code = kResultSuccess;
  switch (tag) {
    case kTagFillGradient:
      code = services->ReadCurrentGradient(stream, size);
      if (code == kResultSuccess) gradientChosen = 1;
      break;
    case kTagFillTexture:
      code = services->ReadFillTexture(stream, size);
      if (code == kResultSuccess) textureChosen = 1;
      break;
    case kTagFillGapLevel: {
      int32_t level = 0;
      code = stream->ReadInt32(level);
      // The value was written as unsigned but is read as signed, so a negative level comes back
      // negative and is raised to 0.
      if (code == kResultSuccess) gapLevel = std::clamp(level, 0, 100);
      break;
    }
    case kTagFillBoundaryColour:
      code = stream->ReadUInt32(boundaryColour);
      break;
    case kTagFillBoundaryMode: {
      int32_t on = 0;
      code = stream->ReadInt32(on);
      if (code == kResultSuccess) boundaryMode = on != 0 ? 1 : 0;
      break;
    }
    default:
      break;
  }
  return code;
}

// ---- pen events and the stroke ----

ResultCode CFillTool::PenDown(CCanvas* c, CanvasOpRecord* target, StrokeSample* sample) {
  // Only the copy with symmetry index 0 paints, so only it keeps the start point. Gradient and
  // texture fills run from startSample to endSample.
  if (symmetryIndex == 0 && sample != nullptr) startSample = *sample;
  // Coverage left by a fill without soft edge waits in 16-bit transit for the
  // stroke-end commit, like every other tool's; a map still holding another
  // stroke's transit keeps its width.
  CPaintCellMap* map = target != nullptr && target->cells != nullptr ? target->cells->GetMap() : nullptr;
  if (map != nullptr && map->IsTransitPresent() == 0) map->SetTransitFormat(0);
  return CToolBase::PenDown(c, target, sample);
}

ResultCode CFillTool::ProcessStroke(CCanvas* c, CanvasOpRecord* target, StrokeSample* sample) {
  // Stored before the base runs, so that a fill step run from there already sees the new end
  // point.
  if (symmetryIndex == 0 && sample != nullptr) endSample = *sample;
  return CToolBase::ProcessStroke(c, target, sample);
}

// The first point is an ordinary step: begin, continue and end all fill through StrokeContinue.
ResultCode CFillTool::StrokeBegin(CanvasOpRecord* target, Rect* rect) { return StrokeContinue(target, rect); }

// Fills once more at the last point, then closes the recorded stroke. The fill's result is kept
// and returned after the recording, so the stroke block is closed even when that fill failed.
ResultCode CFillTool::StrokeEnd(CanvasOpRecord* target, Rect* rect) {
  if (symmetryIndex != 0) {
    if (rect != nullptr) *rect = Rect{};
    return kResultSuccess;
  }
  const ResultCode code = StrokeContinue(target, rect);
  // The base leaves the fill's stroke block open at pen up so that it closes
  // after the last fill, at the pen-up point the base kept.
  if (RecordsStroke(canvas) != 0) GetToolDocumentServices()->RecordStrokeEnd(canvas, lastPoint, this);
  return code;
}

// Opens a step by measuring from the point of the last completed one. With previousMidpoint at
// (10, 10) and the pen at (13, 14), segmentLength is 5.
void CFillTool::BeginFillStep() {
  currentMidpoint = Vec2{currentState.point.x, currentState.point.y};
  segmentLength = Distance(currentMidpoint, previousMidpoint);
  SegmentKind = kSegmentMiddle;
  if (currentState.point.corner != 0) bristleOrder = bristleOrder != 0 ? 0 : 1;
}

// Closes a step: adds the same distance to strokeLength, then moves previousMidpoint. It must come
// after BeginFillStep has set currentMidpoint. FloodFill's early returns skip it, so the next step
// is then measured from the last fill that was completed.
void CFillTool::EndFillStep() {
  strokeLength += Distance(currentMidpoint, previousMidpoint);
  previousMidpoint = currentMidpoint;
}

// Runs one fill step and reports the changed area. The rectangle is emptied first, so that
// symmetry copies and fills that paint nothing report no change. Modes 1 and 2 use the start and
// end samples of the stroke; the others flood from the current point, rounded to a cell.
ResultCode CFillTool::StrokeContinue(CanvasOpRecord* target, Rect* rect) {
  if (rect != nullptr) *rect = Rect{};
  if (symmetryIndex != 0) return kResultSuccess;
  BeginFillStep();
  const int32_t x = RoundValue(currentState.point.x);
  const int32_t y = RoundValue(currentState.point.y);
  Rect painted;
  if (fillMode == 1 || fillMode == 2) {
    const ResultCode code = FillGradientOrTexture(target, startSample, endSample, &painted);
    if (rect != nullptr) *rect = painted;
    return code;
  }
  const ResultCode code = FloodFill(target, x, y, &painted);
  if (rect != nullptr) *rect = painted;
  return code;
}

// Sets the colour and tolerance the search compares with, from the ARGB seed colour. The user's
// own tolerance and softEdge are left untouched; the effective copies hold what applies to this
// fill.
void CFillTool::PrepareSearch(uint32_t seed) {
  seedColour = seed;
  effectiveSoftEdge = softEdge;
  seedAlpha = static_cast<int32_t>(seed >> 24);
  effectiveTolerance = tolerance;
  const uint32_t seedChannels[3] = {(seed >> 16) & 0xFF, (seed >> 8) & 0xFF, seed & 0xFF};
  // Colour channels are compared in linear light: the table turns 8 bits into 12, and dividing by
  // 4095 brings the result to 0..1.
  for (int32_t c = 0; c < 3; ++c) linearSeed[c] = static_cast<float>(Gamma8To12[seedChannels[c]]) / 4095.0f;
  const uint32_t boundaryAlpha = boundaryColour >> 24;
  // A fully transparent boundary colour gives nothing to measure against, so the slider's
  // tolerance stays in force.
  if (boundaryMode == 1 && boundaryAlpha != 0) {
    if (seedAlpha == 0) {
      // A transparent seed has no meaningful colour, so the distance to the boundary is taken from
      // alpha alone: a boundary alpha of 128 gives 128 / 255, about 0.50.
      effectiveTolerance = static_cast<float>(boundaryAlpha) / 255.0f;
    } else {
      const uint32_t boundary[3] = {(boundaryColour >> 16) & 0xFF, (boundaryColour >> 8) & 0xFF,
                                    boundaryColour & 0xFF};
      // The tolerance is the largest single-channel difference between seed and boundary.
      // Differences of 0.2, 0.5 and 0.1 give 0.5, and a seed of the boundary's own colour gives 0.
      float largest = 0.0f;
      for (int32_t c = 0; c < 3; ++c)
        largest = std::max(largest, std::fabs(linearSeed[c] - static_cast<float>(Gamma8To12[boundary[c]]) / 4095.0f));
      effectiveTolerance = largest;
    }
  }
}

// Fills from one seed cell in stages: pick the layer to sample, read the seed colour, set the
// tolerance, search, then apply the colour and mark the canvas dirty. Sampling may use a merged
// copy, but painting goes to the target. A seed outside the map returns success with nothing done;
// a fully protected one returns handled.
ResultCode CFillTool::FloodFill(CanvasOpRecord* target, int32_t x, int32_t y, Rect* rect) {
  if (target == nullptr || target->cells == nullptr || target->layer == nullptr) return kResultSuccess;
  CPaintCellMap* targetMap = target->cells->GetMap();
  const Rect bounds = targetMap->GetBounds();
  if (x < 0 || y < 0 || x >= bounds.right - bounds.left || y >= bounds.bottom - bounds.top) return kResultSuccess;
  if (fill_cells::IsFullyProtected(fill_cells::ProtectionAt(target->selection, x, y))) return kResultHandled;

  // All layers merged, unless the current one alone is asked for or there
  // is only one.
  CLayer* sampledLayer = target->layer;
  // Stays null when the current layer itself is sampled; that null is what keeps the holder below
  // from destroying a layer of the document.
  CLayer* merged = nullptr;
  if (currentLayerOnly == 0 && canvas != nullptr && canvas->layerManager.GetLayerCount() > 1) {
    merged = new CLayer();
    if (merged == nullptr) return kResultOutOfMemory;
    merged->SetCanvas(canvas);
    ResultCode code = merged->SetSize(target->layer->GetWidth(), target->layer->GetHeight());
    if (code == kResultSuccess) {
      vCProgress progress(100, vCString(), vCProgress::kModeProgress);
      const vCArray<CLayerBase*>& layers = canvas->layerManager.GetLayers();
      code = merged->FlattenRange(layers, 0, layers.count - 1, &progress);
    }
    if (code != kResultSuccess) {
      // The holder that destroys the merged layer is declared further down, so this early exit has
      // to do it itself.
      merged->destroy(1);
      return code;
    }
    sampledLayer = merged;
  }
  // Deletes the merged layer on every way out.
  struct MergedHolder {
    CLayer* layer;
    ~MergedHolder() {
      if (layer != nullptr) layer->destroy(1);
    }
  } holder{merged};

  CPaintCellMap* sampled = sampledLayer->GetCells();
  {
    CPaintCellNav sampledCells(sampled);
    if (sampledCells.IsValid() == 0) return kResultInvalidObject;
    const Rect sampledBounds = sampled->GetBounds();
    // The sampled layer may be smaller than the target map; a seed beyond its edge reads as 0,
    // fully transparent.
    seedColour = x < sampledBounds.right && y < sampledBounds.bottom ? fill_cells::CellReader(sampled).ColourAt(x, y)
                                                                     : 0;
  }
  // Starts as the seed cell alone, with right and bottom inclusive, unlike the exclusive edges of
  // the map bounds.
  fillBounds = Rect{x, y, x, y};

  // Needs seedColour from the sampled layer and must run before BuildGapLevels and SearchRegion,
  // which would otherwise work with the previous fill's tolerance.
  PrepareSearch(seedColour);

  // Levels 0 and 1 both search without a gap map, which saves building one byte per cell of the
  // sampled layer.
  if (gapLevel <= 1) {
    vCProgress progress(100, vCString(), vCProgress::kModeProgress);
    SearchRegion(Point{x, y}, target, sampled, nullptr);
  } else {
    CTileMapBase<uint8_t> gapMap(sampledLayer->GetWidth(), sampledLayer->GetHeight());
    if (gapMap.IsSized() == 0) return kResultOutOfMemory;
    const ResultCode built = BuildGapLevels(target, sampledLayer, &gapMap);
    // Cancelling while the gap map is built is not an error: the search has not started and the
    // caller's rectangle is still empty.
    if (built == kResultCancelled) return kResultSuccess;
    if (built != kResultSuccess) return built;
    SearchRegion(Point{x, y}, target, sampled, &gapMap);
  }

  // Adds one to turn the inclusive bounds into exclusive ones: a fill of the single cell (5, 7)
  // gives 5, 7, 6, 8.
  const Rect found{fillBounds.left, fillBounds.top, fillBounds.right + 1, fillBounds.bottom + 1};
  if (rect != nullptr) *rect = found;
  // Comes before ApplyFillColour, so the snapshot is taken while the soft-edged fill's colour is
  // not yet in the cells.
  if (canvas != nullptr) canvas->SnapshotRegion(found);
  // With a soft edge the colour is applied here and the transit tiles are freed afterwards, in
  // that order because the coverage is lost with them. Without one the coverage stays in transit
  // for the stroke-end commit.
  if (softEdge != 0) {
    ApplyFillColour(target, found);
    targetMap->FreeTransitTiles();
  }
  if (canvas != nullptr) {
    // Takes first and last row as they stand in fillBounds, inclusive, not the widened values of
    // found.
    canvas->AddDirtyRows(fillBounds.top, fillBounds.bottom);
    canvas->AddDirtyColumns(fillBounds.left, fillBounds.right);
  }
  EndFillStep();
  return kResultHandled;
}
