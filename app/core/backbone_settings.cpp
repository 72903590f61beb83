// The backbone's cases for the tools, the paint colours, a few program-wide
// settings and the update query.
#include <algorithm>
#include <bit>

#include "app/canvas/canvas_grid.h"
#include "app/core/backbone.h"
#include "app/core/kdw_app.h"
#include "app/tools/base/tool_base.h"
#include "app/tools/base/tool_properties.h"
#include "framework/core/string_table.h"
#include "framework/ui/tablet_manager.h"

namespace {

constexpr int32_t kMoveToolId = 4910;
constexpr int32_t kDefaultToolId = 4900;
constexpr uint32_t kToolModeProperty = 150152;
constexpr uint32_t kToolValueProperty = 0xB2D05E64;
constexpr int32_t kMinSnapDistance = 1;
constexpr int32_t kMaxSnapDistance = 100;
// The pressure curve x / ((1/bias - 2)(1 - x) + 1) has no value at a bias of
// 0, so the smallest bias kept is just above it.
constexpr float kMinPressureBias = 0.01f;
// Part 0 of this string is sent as the build type, part 1 as the version.
constexpr uint32_t kVersionStrings = 100;
// Part 0 goes before the "|" of the started query, part 1 is the text that the parameters are
// appended to.
constexpr uint32_t kEndpointStrings = 101;

// The first test is written as a negated >=, so a NaN, which fails every comparison, also becomes
// 0 instead of passing through.
float ClampUnit(float value) {
  if (!(value >= 0.0f)) return 0.0f;
  return value > 1.0f ? 1.0f : value;
}

// Joins the two 32-bit halves of a message parameter back into the pointer they were split from.
// Nothing checks the type, so T must be what the sender of that message really points to.
template <typename T>
T* Record(int32_t low, int32_t high) {
  return PointerFromParam<T>(low, high);
}

// Exchanges a value: set 1 takes *record, set 0 writes the value there.
template <typename T>
void Exchange(T* value, void* record, int32_t set) {
  // With no record neither side changes, so callers can pass theirs on without a check of their
  // own.
  if (record == nullptr) return;
  if (set != 0) {
    *value = *static_cast<T*>(record);
  } else {
    *static_cast<T*>(record) = *value;
  }
}

vCString StringPart(uint32_t id, int32_t part) {
  vCString text;
  GetResourceString(text, id, part);
  return text;
}

}  // namespace

float CKDWBackbone::GetPressureBias() const { return PressureCurveBias; }

// Takes the tool over whatever the outcome: one that the list does not accept is destroyed here,
// so after a failure the caller must not touch the pointer again.
ResultCode CKDWBackbone::AddTool(CToolBase* tool) {
  if (tool == nullptr) return kResultBadParameter;
  const ResultCode added = tools_.Add(tool);
  if (added != kResultSuccess) tool->destroy(1);
  return added;
}

// Makes the tool with this id current, or the default tool if the id is not in the list, or none
// if that is missing too. Only a real change runs Deactivate and Activate; choosing the current
// tool again just hands it the stroke sample.
ResultCode CKDWBackbone::SelectTool(int32_t id) {
  CToolBase* old = currentTool_;
  // Where the pen was and how it was held goes on to the new tool.
  const StrokeSample carried = old != nullptr ? old->GetLastStrokeSample() : StrokeSample{};
  // Both ids mean one tool. The swap has to come before the search, which compares ids exactly.
  if (id == 4903) id = 4902;
  CToolBase* chosen = nullptr;
  for (int32_t i = 0; i < tools_.count && chosen == nullptr; ++i)
    if (tools_.data[i] != nullptr && tools_.data[i]->GetToolId() == id) chosen = tools_.data[i];
  // Runs only if the first search found nothing: asking for 4917 when only 4900 and 4902 are
  // listed selects 4900.
  for (int32_t i = 0; i < tools_.count && chosen == nullptr; ++i)
    if (tools_.data[i] != nullptr && tools_.data[i]->GetToolId() == kDefaultToolId) chosen = tools_.data[i];
  if (chosen == nullptr) {
    if (old != nullptr) (void)old->Deactivate();
    currentTool_ = nullptr;
    return kResultSuccess;
  }
  // Set before the old tool is left and the new one activated, so a tool that refuses activation
  // is still the current one afterwards, and the refusal is only reported.
  currentTool_ = chosen;
  if (old != chosen) {
    if (old != nullptr) {
      const ResultCode left = old->Deactivate();
      if (left != kResultSuccess) return left;
    }
    const ResultCode taken = chosen->Activate();
    if (taken != kResultSuccess) return taken;
  }
  // Reached on reselection as well, where old and chosen are the same and the tool gets its own
  // last sample back.
  chosen->TakeStrokeSample(carried);
  return kResultSuccess;
}

ResultCode CKDWBackbone::StartUpdateQuery() {
  // In state 1 no second query is started, and the caller still gets success.
  if (transferManager_.GetState() == 1) return kResultSuccess;
  // Set before the query is started, so it stays set even if StartQuery fails.
  transferUpdatePending_ = 1;
  vCString language;
  // Without an app object the language stays empty and the query carries a bare "lang=".
  if (CKDWApp* app = GetKDWApp()) language = app->GetLanguageName();
  const vCString version = StringPart(kVersionStrings, 1);
  // With the version string "release|2.1.4" and no language, this appends
  // "lang=&version=2.1.4&buildtype=release&buildstring=2.1.4&platform=WIN32" to the endpoint's
  // part 1.
  const vCString query = StringPart(kEndpointStrings, 1) + vCString(u"lang=") + language + vCString(u"&version=") +
                         version + vCString(u"&buildtype=") + StringPart(kVersionStrings, 0) +
                         vCString(u"&buildstring=") + version + vCString(u"&platform=") + vCString(u"WIN32");
  return transferManager_.StartQuery(StringPart(kEndpointStrings, 0) + vCString(u"|") + query);
}

// Returns 0 when the message should go on down the chain, 1 when it ends here with *result as the
// answer, and -1, by way of HandleColourCase, when it is no case of either switch. A case that
// returns 1 must have set *result.
int32_t CKDWBackbone::HandleSettingsCase(uint32_t message, vCCmdTarget* sender, int32_t low, int32_t high,
                                         int32_t set, ResultCode* result) {
  using namespace backbone_msg;
  void* record = Record<void>(low, high);
  CToolBase* tool = currentTool_;
  switch (message) {
    // ---- tools ----
    case kStrokeEnded:
      // Goes through HandleMessage instead of calling the tool directly, so the kToolChanged case
      // below runs and adds the current colour.
      if (tool != nullptr && tool->IsEnabled() != 0) (void)HandleMessage(kToolChanged, this, 0, 0, 1);
      MarkModified();
      return 0;
    case kToolEnabled:
      if (tool == nullptr || record == nullptr) return 0;
      if (set != 0) {
        (void)tool->SetEnabled(*static_cast<int32_t*>(record));
      } else {
        *static_cast<int32_t*>(record) = tool->IsEnabled();
      }
      return 0;
    case kToolChanged:
      if (tool != nullptr) {
        // Here the low half carries the packed primary colour itself, not half of a pointer; the
        // cast keeps its bits.
        const uint32_t argb = ColourToARGB(colourState_.primary);
        (void)tool->HandleMessage(kToolChanged, this, static_cast<int32_t>(argb), 0, 1);
      }
      return 0;
    case kToolSecondParameter:
      if (tool == nullptr || record == nullptr) return 0;
      if (set != 0) {
        tool->SetSecondParameter(*static_cast<float*>(record));
      } else {
        *static_cast<float*>(record) = tool->GetSecondParameter();
      }
      return 0;
    case kSelectTool:
      *result = SelectTool(low);
      // A successful selection goes on, which is how the panes hear of it; a failed one stops here
      // with its error.
      return *result != kResultSuccess ? 1 : 0;
    case kNoTool:
      currentTool_ = nullptr;
      return 0;
    case kCurrentToolId:
      if (set == 0 && record != nullptr) *static_cast<int32_t*>(record) = tool != nullptr ? tool->GetToolId() : 0;
      return 0;
    case kToolList:
      // The list can only be asked for. An attempt to set it ends here with success and changes
      // nothing.
      if (set != 0) {
        *result = kResultSuccess;
        return 1;
      }
      // Hands out the address of the backbone's own list, not a copy, so the receiver sees later
      // additions and must not free it.
      if (record != nullptr) *static_cast<vCArray<CToolBase*>**>(record) = &tools_;
      return 0;
    case kResetToolProperties:
      if (tool != nullptr) (void)tool->HandleMessage(kResetToolProperties, this, 0, 0, 1);
      return 0;
    case kIsWetTool:
      if (set != 0) {
        *result = kResultSuccess;
        return 1;
      }
      if (record != nullptr) *static_cast<int32_t*>(record) = tool != nullptr ? tool->IsWetTool() : 0;
      return 0;
    case kCurrentToolObject:
      if (set == 0 && record != nullptr) *static_cast<CToolBase**>(record) = tool;
      return 0;
    case kToolPropertyWord:
      if (set != 0) {
        *result = kResultSuccess;
        return 1;
      }
      // For a size of 0.38 the word is 0x3EC28F5C, where a conversion to int would give 0; a size
      // of 0.0 gives 0, the same as no tool.
      if (record != nullptr) {
        // The property's value as the word holds it: a size below 1 is still
        // a size, so the word is not its whole part.
        *static_cast<int32_t*>(record) = tool != nullptr ? std::bit_cast<int32_t>(tool->GetProperty(kToolValueProperty)) : 0;
      }
      return 0;
    case kMessageToolModulation:
      // An effect set from outside the tool (a script's ToolSettingEffect)
      // is meant for the tool of its id, which need not be the current one;
      // the current tool hears it as the message goes down the chain.
      if (set != 0 && record != nullptr) {
        const auto* query = static_cast<const ToolModulationQuery*>(record);
        CToolBase* target = FindTool(query->toolId, 0);
        // The current tool is left out because it would otherwise apply the same effect twice.
        if (target != nullptr && target != tool) (void)target->HandleMessage(message, sender, low, high, set);
      }
      return 0;
    case kFindTool: {
      auto* request = static_cast<FindToolRequest*>(record);
      if (request == nullptr || set != 0 || request->id == -1) {
        *result = kResultSuccess;
        return 1;
      }
      request->tool = FindTool(request->id, request->create);
      return 0;
    }
    case kMoveToolMode: {
      CToolBase* move = FindTool(kMoveToolId, 0);
      if (move == nullptr) {
        *result = kResultBadParameter;
        return 1;
      }
      // The two directions use the parameter differently: a set carries the mode as a number in
      // low, a question passes a pointer to a float.
      if (set != 0) {
        (void)move->SetProperty(kToolModeProperty, static_cast<float>(low));
      } else if (record != nullptr) {
        *static_cast<float*>(record) = move->GetProperty(kToolModeProperty);
      }
      return 0;
    }

    // ---- settings and services ----
    case kBackdropBuilt: {
      if (set != 1) return 0;
      const ResultCode reset = printManager_.ResetDialogSettings();
      if (reset == kResultSuccess) return 0;
      *result = reset;
      return 1;
    }
    case kPressureBias:
      if (record == nullptr) return 0;
      if (set != 0) {
        // The order matters: ClampUnit first turns a NaN or negative into 0, then max lifts that
        // to the smallest bias. So -1 is kept as 0.01, 2 as 1 and 0.4 unchanged.
        SetPressureCurveBias(std::max(kMinPressureBias, ClampUnit(*static_cast<float*>(record))));
      } else {
        *static_cast<float*>(record) = PressureCurveBias;
      }
      return 0;
    case kTracingImageSet:
    case kTracingFitModeSet:
      if (set == 1) MarkModified();
      return 0;
    case kTabletPositionMode:
      Exchange(&WintabUsesCursorPos, record, set);
      return 0;
    case kTransferUpdate:
      transferUpdatePending_ = 1;
      return 0;
    case kTransferCommand: {
      const ResultCode ran = transferManager_.RunCommand(record);
      if (ran == kResultSuccess) return 0;
      *result = ran;
      return 1;
    }
    case kAutoUpdate:
      Exchange(&autoUpdate_, record, set);
      return 0;
    case kTransformOverlay:
      if (set == 0 && record != nullptr) *static_cast<CXFormOverlayManager**>(record) = &transformOverlay_;
      return 0;
    case kUpdateQuery: {
      const ResultCode started = StartUpdateQuery();
      if (started == kResultSuccess) return 0;
      *result = started;
      return 1;
    }
    case kCancelTransfer:
      // State 1 is the one in which StartUpdateQuery declines to start another query; in other
      // states there is nothing to cancel.
      if (transferManager_.GetState() == 1) transferManager_.Cancel();
      return 0;
    case kWorkingFolder:
      if (record == nullptr) return 0;
      if (set != 0) {
        const vCString path = static_cast<vCBasePath*>(record)->GetPath();
        // A path of one character or none counts as no folder: setting "x" clears the working
        // folder.
        if (path.GetLength() > 1) {
          (void)workingFolder_.SetPathText(path);
        } else {
          workingFolder_.Clear();
        }
      } else {
        static_cast<vCBasePath*>(record)->Assign(workingFolder_);
      }
      return 0;
    case kSnapDistance:
      if (record == nullptr) return 0;
      if (set != 0) {
        // Out-of-range values are pulled in, not refused: 0 and -5 are kept as 1, 250 as 100.
        SnapDistance = std::clamp(*static_cast<int32_t*>(record), kMinSnapDistance, kMaxSnapDistance);
      } else {
        *static_cast<int32_t*>(record) = SnapDistance;
      }
      return 0;
    case kScaleGesture:
      Exchange(&scaleGesture_, record, set);
      return 0;
    case kRotateGesture:
      Exchange(&rotateGesture_, record, set);
      return 0;
    case kMoveGesture:
      Exchange(&moveGesture_, record, set);
      return 0;
    case kTransferSessionClosed:
      transferManager_.CloseSession();
      return 0;
    default:
      return HandleColourCase(message, sender, low, high, set, result);
  }
}

// Handles the colour messages with the same return values as HandleSettingsCase. Questions are
// answered and end here. Stores change colourState_ first and are then announced as one message
// with the whole state, so listeners need not know which form was set.
int32_t CKDWBackbone::HandleColourCase(uint32_t message, vCCmdTarget* sender, int32_t low, int32_t high,
                                       int32_t set, ResultCode* result) {
  using namespace backbone_msg;
  void* record = Record<void>(low, high);
  ColourRecord* target = nullptr;
  // Sorts out foreign messages before the record is looked at, so they give -1 even when their
  // parameter is null.
  switch (message) {
    case kColourState:
    case kPrimaryColour:
    case kPrimaryRGB:
    case kPrimaryHLS:
    case kPrimaryAlpha:
    case kPrimaryARGB:
    case kSecondaryColour:
    case kSecondaryRGB:
    case kSecondaryHLS:
    case kSecondaryAlpha:
    case kSecondaryARGB:
    case kMetallic:
      break;
    default:
      return -1;
  }
  if (record == nullptr) return 0;
  // kColourState and kMetallic fall to the primary side here, but their cases below do not use
  // target.
  const bool secondary = message == kSecondaryColour || message == kSecondaryRGB || message == kSecondaryHLS ||
                         message == kSecondaryAlpha || message == kSecondaryARGB;
  target = secondary ? &colourState_.secondary : &colourState_.primary;
  auto* floats = static_cast<float*>(record);
  *result = kResultSuccess;
  if (set == 0) {
    switch (message) {
      case kColourState: *static_cast<ColourState*>(record) = colourState_; break;
      case kPrimaryColour:
      case kSecondaryColour: *static_cast<ColourRecord*>(record) = *target; break;
      case kPrimaryRGB:
      case kSecondaryRGB:
        floats[0] = target->red;
        floats[1] = target->green;
        floats[2] = target->blue;
        break;
      case kPrimaryHLS:
      case kSecondaryHLS:
        floats[0] = target->hue;
        floats[1] = target->lightness;
        floats[2] = target->saturation;
        break;
      case kPrimaryAlpha:
      case kSecondaryAlpha: floats[0] = target->alpha; break;
      case kPrimaryARGB:
      // The packed form is always opaque: with a stored alpha of 0.2 the top byte is still 0xFF.
      // The real alpha has to be asked for by its own message.
      case kSecondaryARGB: *static_cast<uint32_t*>(record) = ColourToARGB(*target) | 0xFF000000u; break;
      case kMetallic: floats[0] = colourState_.metallic; break;
      default: break;
    }
    return 1;
  }
  // Must be read before the switch, since storing a whole state overwrites it.
  const float metallicBefore = colourState_.metallic;
  switch (message) {
    case kColourState: colourState_ = *static_cast<ColourState*>(record); break;
    case kPrimaryColour:
    case kSecondaryColour: *target = *static_cast<ColourRecord*>(record); break;
    case kPrimaryRGB:
    // The setter keeps the other form in step: a grey of 0.5, 0.5, 0.5 gives lightness 0.5 and
    // saturation 0 and leaves the earlier hue in place.
    case kSecondaryRGB: SetColourRGB(*target, floats[0], floats[1], floats[2]); break;
    case kPrimaryHLS:
    case kSecondaryHLS: SetColourHLS(*target, floats[0], floats[1], floats[2]); break;
    case kPrimaryAlpha:
    case kSecondaryAlpha: target->alpha = ClampUnit(floats[0]); break;
    case kMetallic:
      // No colour announcement: the message itself goes on down the chain
      // and to the panes, which is how the current tool and the pickers
      // hear of the new metal.
      colourState_.metallic = ClampUnit(floats[0]);
      return 0;
    default:
      // The packed forms are only asked.
      return 0;
  }
  // Points at the live state, so receivers read the values just stored.
  const int64_t param = ParamFromPointer(&colourState_);
  const ResultCode announced = SendToBackboneFlagged(kColourAnnouncement, sender, ParamLow(param), ParamHigh(param));
  // Only a whole-state store can change the metal on this path. The announcement does not single
  // that out, so the panes get a separate kMetallic, unless the announcement was refused.
  if (message == kColourState && announced == kResultSuccess && colourState_.metallic != metallicBefore) {
    const int64_t metallic = ParamFromPointer(&colourState_.metallic);
    SendToUIManagerFlagged(kMetallic, this, ParamLow(metallic), ParamHigh(metallic));
  }
  *result = announced;
  // The original message stops here, as the announcement has taken its place. If that was refused,
  // *result says so, but the new colour is kept.
  return 1;
}
