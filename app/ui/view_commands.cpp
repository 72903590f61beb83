// The main handler's view, panel, window, help, cursor, folder, pod,
// package, script and stylus commands. The view resets are bracketed by the
// view-change notices so the canvas and the backdrop redraw once; most of
// the rest open or toggle a pane, or hand the work to a manager. A command
// whose manager has no such operation yet answers as without the manager.
#include <cmath>

#include "app/canvas/canvas.h"
#include "app/canvas/canvas_view_services.h"
#include "app/core/kdw_app.h"
#include "app/core/main_backdrop.h"
#include "app/layers/project_info.h"
#include "app/ui/file_location_manager.h"
#include "app/ui/panes/tool_tip.h"
#include "app/ui/preset_manager.h"
#include "app/ui/ui_manager.h"
#include "app/ui/ui_managers.h"
#include "app/ui/ui_messages.h"
#include "framework/core/error_report.h"
#include "framework/core/shell_open.h"
#include "framework/ui/app_base.h"

namespace {

namespace view_cmd {
inline constexpr CommandId kZoomIn = 0xB2DFA095u;
inline constexpr CommandId kZoomOut = 0xB2DFA096u;
inline constexpr CommandId kZoom100 = 0xB2DFA097u;
inline constexpr CommandId kResetScale = 0xB2DFA098u;
inline constexpr CommandId kResetRotation = 0xB2DFA099u;
inline constexpr CommandId kResetPosition = 0xB2DFA09Au;
inline constexpr CommandId kResetAll = 0xB2DFA09Bu;
inline constexpr CommandId kToggleLighting = 0xB2DFA09Cu;
inline constexpr CommandId kAddCanvasPresetCategory = 0xB2DFA09Du;
inline constexpr CommandId kAddPaperGrainCategory = 0xB2DFA09Eu;
inline constexpr CommandId kAddCanvasPreset = 0xB2DFA09Fu;
inline constexpr CommandId kTemporaryHFlip = 0xB2DFA0A0u;
inline constexpr CommandId kTemporaryVFlip = 0xB2DFA0A1u;
inline constexpr CommandId kSetBackgroundColour = 0xB2DFA0A2u;
inline constexpr CommandId kRotateClockwise = 0xB2DFA0A3u;
inline constexpr CommandId kRotateAnticlockwise = 0xB2DFA0A4u;
inline constexpr CommandId kRotate180 = 0xB2DFA0A5u;
inline constexpr CommandId kMoveGesture = 0xB2DFA0A6u;
inline constexpr CommandId kScaleGesture = 0xB2DFA0A7u;
inline constexpr CommandId kRotateGesture = 0xB2DFA0A8u;
inline constexpr CommandId kRetractAllPanels = 0xB2DFA0B2u;
inline constexpr CommandId kShowResizePanel = 0xB2DFA0B3u;
inline constexpr CommandId kShowBlurPanel = 0xB2DFA0B6u;
inline constexpr CommandId kShowColourAdjustmentPanel = 0xB2DFA0B7u;
inline constexpr CommandId kShowAddNoisePanel = 0xB2DFA0B8u;
inline constexpr CommandId kShowWarpPanel = 0xB2DFA0B9u;
inline constexpr CommandId kShowUnMattePanel = 0xB2DFA0BAu;
inline constexpr CommandId kToggleClearCanvas = 0xB2DFA0BEu;
inline constexpr CommandId kResetPanelScale = 0xB2DFA0CDu;
inline constexpr CommandId kResetPanelRotation = 0xB2DFA0CEu;
inline constexpr CommandId kToggleToolPicker = 0xB2DFA0CFu;
inline constexpr CommandId kToggleColourPicker = 0xB2DFA0D0u;
inline constexpr CommandId kToggleMenuBar = 0xB2DFA0D1u;
inline constexpr CommandId kPodsMode = 0xB2DFA0D3u;
inline constexpr CommandId kTrayMode = 0xB2DFA0D4u;
inline constexpr CommandId kLightsOut = 0xB2DFA0D5u;
inline constexpr CommandId kShowHelpFile = 0xB2DFA123u;
inline constexpr CommandId kLaunchSupport = 0xB2DFA124u;
inline constexpr CommandId kCleanBrush = 0xB2DFA125u;
inline constexpr CommandId kCloseApplication = 0xB2DFA126u;
inline constexpr CommandId kForums = 0xB2DFA127u;
inline constexpr CommandId kMemberArea = 0xB2DFA128u;
inline constexpr CommandId kVimboFeet = 0xB2DFA12Bu;
inline constexpr CommandId kHideWindow = 0xB2DFA132u;
inline constexpr CommandId kToggleWindowSize = 0xB2DFA133u;
inline constexpr CommandId kAutoDetectLanguage = 0xB2DFA135u;
inline constexpr CommandId kRedoLastFilter = 0xB2DFA137u;
// The three cursor ids from here must stay consecutive and in this order: RunViewCommand subtracts
// kPreciseCursors from the command id to get the style number, giving 0, 1 and 2.
inline constexpr CommandId kPreciseCursors = 0xB2DFA139u;
inline constexpr CommandId kOutlineCursors = 0xB2DFA13Au;
inline constexpr CommandId kToolCursors = 0xB2DFA13Bu;
inline constexpr CommandId kFadeToolCursors = 0xB2DFA13Cu;
inline constexpr CommandId kMagnifyPreciseCursors = 0xB2DFA13Du;
inline constexpr CommandId kShowCustomContentFolder = 0xB2DFA13Fu;
inline constexpr CommandId kManagePresets = 0xB2DFA145u;
inline constexpr CommandId kImportPSBrush = 0xB2DFA15Au;
inline constexpr CommandId kInstallPackage = 0xB2DFA15Cu;
inline constexpr CommandId kLoadScript = 0xB2DFA161u;
inline constexpr CommandId kToggleRecordControls = 0xB2DFA162u;
inline constexpr CommandId kStylusPropertyPanel = 0xB2DFA17Cu;

// RunViewCommand has no case for the ids in this group. Its cases pass them on with a parameter,
// which for some is the value itself and for others the address of a local float or int32_t, so a
// new caller must match the form that the command reads.
inline constexpr CommandId kCanvasSetZoomLevel = 0xB2DFA1BFu;
inline constexpr CommandId kSetCanvasLightingState = 0xB2DFA1C1u;
inline constexpr CommandId kAddCanvasPresetForCategory = 0xB2DFA1C3u;
inline constexpr CommandId kSetClearCanvas = 0xB2DFA1C8u;
inline constexpr CommandId kSetGlobalPanelScale = 0xB2DFA1CEu;
inline constexpr CommandId kSetGlobalPanelRotation = 0xB2DFA1CFu;
inline constexpr CommandId kShowPointInput = 0xB2DFA1D4u;
inline constexpr CommandId kSetUILightingMode = 0xB2DFA1D9u;
inline constexpr CommandId kSetCursorStyle = 0xB2DFA1E9u;
inline constexpr CommandId kSetFadeToolCursor = 0xB2DFA1EAu;
inline constexpr CommandId kSetMagnifyPreciseCursor = 0xB2DFA1EBu;
}  // namespace view_cmd

namespace view_msg {
inline constexpr uint32_t kZoomOut = 0xFF000026u;
inline constexpr uint32_t kZoomIn = 0xFF000027u;
inline constexpr uint32_t kCleanBrush = 0xFF000013u;
inline constexpr uint32_t kSound = 0xFF000024u;
inline constexpr uint32_t kViewAngle = 0xFF00106Cu;
inline constexpr uint32_t kViewScale = 0xFF00106Bu;
inline constexpr uint32_t kResetView = 0xFF001073u;
inline constexpr uint32_t kVimboFeet = 0xFF00108Fu;
inline constexpr uint32_t kViewChange = 0xFF0010A0u;
inline constexpr uint32_t kCanvasLighting = 0xFF0010CAu;
inline constexpr uint32_t kRedoFilter = 0xFF0010E2u;
inline constexpr uint32_t kFilterArea = 0xFF00112Cu;
inline constexpr uint32_t kCurrentCanvas = 0xFF001144u;
inline constexpr uint32_t kViewChangeUI = 0xFF001146u;
inline constexpr uint32_t kCurrentColour = 0xFF00118Cu;
inline constexpr uint32_t kRotatePainting = 0xFF001197u;
inline constexpr uint32_t kRotate180 = 0xFF001198u;
inline constexpr uint32_t kScaleGesture = 0xFF00124Du;
inline constexpr uint32_t kRotateGesture = 0xFF00124Eu;
inline constexpr uint32_t kMoveGesture = 0xFF00124Fu;
inline constexpr uint32_t kViewOrigin = 0xFF003023u;
inline constexpr uint32_t kCurrentLayer = 0xFF001004u;
inline constexpr uint32_t kLayerLocked = 0xFF001033u;
inline constexpr uint32_t kLayerLockedNotice = 0xFF0010D9u;
}  // namespace view_msg

// One row holds the arguments of one OpenPane call. The first row, for instance, opens pane 102000
// with setup value 1, toggle 0 and the UI manager as target, while kShowResizePanel opens the same
// pane with setup value 0 to get its scaling mode.
struct PaneRow {
  CommandId id;
  int32_t pane;
  int32_t toggle;
  // Handed to OpenPane as its second argument, the same place where the layer panels below pass a
  // layer index. What it means therefore depends on the pane.
  int32_t setupValue;
  int32_t ownTarget;  // 1: the UI manager, 0: no target
};

// The commands that only open or toggle a pane.
constexpr PaneRow kPaneRows[] = {
    {0xB2DFA0B4u, 102000, 0, 1, 1},  // "Show Canvas Crop/Expand Panel"
    {0xB2DFA0B5u, 127500, 0, 0, 1},  // "Show About Box"
    {0xB2DFA0BBu, 122000, 1, 0, 1},  // "Toggle Spray Variant Pane"
    {0xB2DFA0BCu, 150850, 1, 0, 1},  // "Toggle Canvas Pane"
    {0xB2DFA0BDu, 124300, 1, 0, 1},  // "Toggle Custom Picker Pane"
    {0xB2DFA0BFu, 113001, 1, 0, 1},  // "Toggle Layer Panel"
    {0xB2DFA0C0u, 119001, 1, 0, 1},  // "Toggle Swatch Panel"
    {0xB2DFA0C1u, 118601, 1, 0, 1},  // "Toggle Trace Panel"
    {0xB2DFA0C2u, 150200, 1, 0, 1},  // "Toggle Settings Panel"
    {0xB2DFA0C3u, 155800, 1, 0, 1},  // "Toggle Presets Panel"
    {0xB2DFA0C4u, 124200, 1, 0, 1},  // "Toggle Refs Panel"
    {0xB2DFA0C5u, 124100, 1, 0, 1},  // "Toggle Sticker Panel"
    {0xB2DFA0C6u, 124000, 1, 0, 1},  // "Toggle Stencil Panel"
    {0xB2DFA0C8u, 124700, 0, 0, 1},  // "Set Keyboard Shortcuts"
    {0xB2DFA0C9u, 140250, 1, 0, 0},  // "Show Global Precise Colour Picker"
    {0xB2DFA0CAu, 155700, 1, 0, 0},  // "Show Floating Tool Picker"
    {0xB2DFA0CBu, 124900, 0, 0, 0},  // "Show Preferences Pane"
    {0xB2DFA0CCu, 128000, 1, 0, 0},  // "Show Canvas Mover"
    {0xB2DFA0D2u, 128100, 0, 0, 0},  // "Show Tintora News"
    {0xB2DFA15Du, 129100, 0, 0, 0},  // "Create Package File"
    {0xB2DFA15Eu, 129300, 0, 0, 0},  // "Show Installed Packages"
    {0xB2DFA160u, 129750, 0, 0, 0},  // "Record Script"
    {0xB2DFA162u, 129700, 1, 0, 1},  // "Toggle Record Controls"
    {0xB2DFA17Du, 151150, 0, 0, 0},  // "Stylus Control Center"
};

// The content folders the shell shows, by file location.
struct FolderRow {
  CommandId id;
  // Held as a signed number, so the 0xFF... location ids are negative here: 0xFF004103 is stored
  // as -16760573. The cast to FileLocationId at the point of use turns it back.
  int32_t location;
};
constexpr FolderRow kFolderRows[] = {
    {0xB2DFA140u, static_cast<int32_t>(0xFF004103u)}, {0xB2DFA141u, static_cast<int32_t>(0xFF004104u)},
    {0xB2DFA142u, static_cast<int32_t>(0xFF004107u)}, {0xB2DFA143u, static_cast<int32_t>(0xFF004108u)},
    {0xB2DFA144u, static_cast<int32_t>(0xFF004105u)}, {0xB2DFA146u, static_cast<int32_t>(0xFF00410Au)},
    {0xB2DFA147u, static_cast<int32_t>(0xFF004110u)}, {0xB2DFA148u, static_cast<int32_t>(0xFF00411Cu)},
    {0xB2DFA149u, static_cast<int32_t>(0xFF00411Au)}, {0xB2DFA14Au, static_cast<int32_t>(0xFF004106u)},
    {0xB2DFA14Bu, static_cast<int32_t>(0xFF00411Eu)}, {0xB2DFA163u, static_cast<int32_t>(0xFF004119u)},
};

// Callers pass the address of a local variable, so the resulting parameter is good only while the
// send or command call is running. A receiver that kept it would be left with a dangling pointer.
int64_t Address(const void* record) { return ParamFromPointer(record); }

}  // namespace

// Loads the address from the string resources and opens it. A failure is shown to the user here
// with the text of failure_id, and the caller gets success either way, so it has nothing left to
// report and cannot tell whether the page opened.
ResultCode CTN3UIManager::OpenWebPage(uint32_t address_id, uint32_t failure_id) {
  // The address goes to the opener as its one argument, never through a shell.
  const vCString address = LoadAppString(address_id);
  // A missing or empty address string becomes kResultResourceNotFound without calling the opener,
  // and then takes the same error path as a failed opening.
  const ResultCode opened = address.IsEmpty() ? kResultResourceNotFound : ShellOpen(address, vCString());
  if (opened != kResultSuccess) ShowErrorText(opened, failure_id);
  return kResultSuccess;
}

// Returns 1 when the command belongs to this function, with its outcome in *result, and 0 when it
// does not, leaving *result untouched. The two are separate: a command that failed still returns
// 1. The result pointer is written without a test, so it must not be null.
int32_t CTN3UIManager::RunViewCommand(CommandId id, vCCmdTarget* sender, ResultCode* result) {
  // The 64-bit parameter travels as a low and a high part, which is how a pointer made by Address
  // fits into a message. All the send helpers here split it in the same way.
  const auto notify = [&](uint32_t message, int64_t param) {
    return SendToBackboneFlagged(message, this, ParamLow(param), ParamHigh(param));
  };
  // Takes the sender separately because some notices go out in the name of the UI manager and
  // others with none.
  const auto notify_ui = [&](uint32_t message, int64_t param, vCCmdTarget* from) {
    return SendToUIManagerFlagged(message, from, ParamLow(param), ParamHigh(param));
  };
  // The answer is written through the pointer. Each caller first gives its variable a fallback,
  // since that value is what remains when no receiver fills it in.
  const auto ask = [&](uint32_t message, void* answer) {
    const int64_t param = Address(answer);
    return SendToBackbone(message, this, ParamLow(param), ParamHigh(param));
  };
  const auto run = [&](CommandId internal, int64_t param, vCCmdTarget* from) {
    return RunToolCommand(internal, ParamLow(param), ParamHigh(param), from);
  };
  // Differs from run in going through ExecuteCommand instead of RunToolCommand. Both callers drop
  // the code it returns and answer success.
  const auto execute = [&](CommandId internal, int64_t param, vCCmdTarget* from) {
    return ExecuteCommand(internal, ParamLow(param), ParamHigh(param), from, 1);
  };
  // The view resets: the canvas and the backdrop hold their redrawing
  // until the change is complete.
  const auto view_change = [&](auto change) {
    // The notices nest: the backbone is told first and released last, with the UI manager's pair
    // inside. The change must return normally, because leaving by an exception would skip the
    // closing notices and the redrawing would stay held.
    notify(view_msg::kViewChange, 0);
    notify_ui(view_msg::kViewChangeUI, 0, this);
    const ResultCode code = change();
    notify_ui(view_msg::kViewChangeUI, 1, this);
    // Asked for after the change, so that the canvas told to refresh is the one current by then.
    // NotifyChanged has to come before the closing backbone notice, while that side is still held.
    CCanvas* canvas = nullptr;
    ask(view_msg::kCurrentCanvas, &canvas);
    if (canvas != nullptr) canvas->NotifyChanged();
    notify(view_msg::kViewChange, 1);
    return code;
  };
  // The same message works in both directions: sent by ask it reads the switch into the variable,
  // and sent by notify it sets the switch from it. Any value other than 0 counts as on and becomes
  // 0, and an unanswered question counts as off, so the switch is then turned on.
  const auto invert_switch = [&](uint32_t message) {
    int32_t on = 0;
    ask(message, &on);
    int32_t inverted = on == 0 ? 1 : 0;
    notify(message, Address(&inverted));
    return kResultSuccess;
  };
  // Yields 0 when nobody answers. A negative index means there is no layer to work on, which the
  // filter commands test for before they go on.
  const auto current_layer = [&]() {
    int32_t layer = 0;
    ask(view_msg::kCurrentLayer, &layer);
    return layer;
  };
  // The record carries the layer index in and the property out, so the index has to be set before
  // the question is sent.
  const auto layer_locked = [&](int32_t layer) {
    LayerPropertyParam record;
    record.index = layer;
    ask(view_msg::kLayerLocked, &record);
    return record.Integer() != 0;
  };
  // Returns success because the notice itself is the answer to the user, and an error code would
  // add a second one.
  const auto lock_notice = [&]() {
    SendToUIManagerFlagged(view_msg::kLayerLockedNotice, nullptr, 0, 0);
    return kResultSuccess;
  };
  // Ends a case: it stores the outcome and yields the 1 that marks the command as handled. Each
  // case must return through it, directly or by way of recorded.
  const auto done = [&](ResultCode code) {
    *result = code;
    return 1;
  };
  // The argument is evaluated before the call, so in recorded(run(...)) the command has already
  // run when RecordCommand is reached. It is recorded whatever the code is; a case that should
  // record only a success makes its own test.
  const auto recorded = [&](ResultCode code) {
    RecordCommand(id);
    return done(code);
  };

  // The tables are searched before the switch, so an id listed in one of them never reaches a case
  // below. Within a table the first matching row wins.
  for (const PaneRow& row : kPaneRows) {
    if (row.id == id) {
      return done(OpenPane(row.pane, row.setupValue, 0, row.ownTarget != 0 ? this : nullptr, row.toggle, nullptr));
    }
  }
  for (const FolderRow& row : kFolderRows) {
    if (row.id == id) {
      // The outcome of opening the folder is dropped, and the command counts as handled even
      // without a location manager.
      if (file_location_manager_ != nullptr) (void)OpenLocationFolder(static_cast<FileLocationId>(row.location));
      return done(kResultSuccess);
    }
  }

  switch (id) {
    // ---- the canvas view ----
    case view_cmd::kZoomIn:
      notify(view_msg::kZoomIn, 0);
      return done(kResultSuccess);
    case view_cmd::kZoomOut:
      notify(view_msg::kZoomOut, 0);
      return done(kResultSuccess);
    case view_cmd::kZoom100: {
      float one = 1.0f;
      return recorded(run(view_cmd::kCanvasSetZoomLevel, Address(&one), sender));
    }
    case view_cmd::kResetScale: {
      CCanvas* canvas = nullptr;
      ask(view_msg::kCurrentCanvas, &canvas);
      // Without a canvas, or with an empty one, there is nothing to fit, and this test also keeps
      // the divisions below from dividing by zero. The command is still recorded.
      if (canvas == nullptr || canvas->width <= 0 || canvas->height <= 0) return recorded(kResultSuccess);
      CCanvasViewHost* host = GetCanvasViewHost();
      const Rect view = host != nullptr ? host->GetUIViewRect() : Rect{};
      // The smaller ratio makes both sides fit. A 2000 x 1000 canvas in a 1200 x 800 view gives
      // 0.6 and 0.8, so 0.6 is used; a 600 x 400 canvas gives 2.0 for both, which is then cut to
      // 1.0.
      float scale = std::fmin(static_cast<float>(view.Width()) / static_cast<float>(canvas->width),
                              static_cast<float>(view.Height()) / static_cast<float>(canvas->height));
      // Fitted, never enlarged.
      if (scale >= 1.0f) scale = 1.0f;
      // The change runs at once inside view_change, so capturing the local scale by reference and
      // passing its address on is sound.
      const ResultCode code = view_change([&] { return run(view_cmd::kCanvasSetZoomLevel, Address(&scale), sender); });
      if (code == kResultSuccess) RecordCommand(id);
      return done(code);
    }
    case view_cmd::kResetRotation:
      view_change([&] {
        float angle = 0.0f;
        return notify(view_msg::kViewAngle, Address(&angle));
      });
      return recorded(kResultSuccess);
    case view_cmd::kResetPosition: {
      float scale = 1.0f;
      ask(view_msg::kViewScale, &scale);
      CProjectInfo* document = nullptr;
      // The code of this question decides the whole command's outcome: it is returned at the end,
      // and only a success is recorded.
      const ResultCode asked = ask(ui_msg::kFrontProjectInfo, &document);
      Point offset{0, 0};
      CCanvasViewHost* host = GetCanvasViewHost();
      Point root{0, 0};
      // The offset stays at 0, 0 unless the document, the view host and a root size are all there.
      // The origin is sent in either case.
      if (asked == kResultSuccess && document != nullptr && host != nullptr && host->GetRootSize(&root) != 0) {
        // Half of the space left over centres the document. With a root width of 1000 and a
        // document 600 wide at scale 0.5, 1000 - 300 leaves 700 and x is 350. A document 3000 wide
        // at scale 1 gives -1000, so it overhangs equally on both sides.
        offset.x = static_cast<int32_t>(std::lround(root.x - document->width * scale)) / 2;
        offset.y = static_cast<int32_t>(std::lround(root.y - document->height * scale)) / 2;
      }
      view_change([&] { return notify(view_msg::kViewOrigin, Address(&offset)); });
      if (asked == kResultSuccess) RecordCommand(id);
      return done(asked);
    }
    // The whole reset is a single message, sent without the bracketing notices that the separate
    // resets use.
    case view_cmd::kResetAll:
      notify(view_msg::kResetView, 0);
      return recorded(kResultSuccess);
    case view_cmd::kToggleLighting: {
      int32_t on = 0;
      ask(view_msg::kCanvasLighting, &on);
      int32_t inverted = on == 0 ? 1 : 0;
      // The new state goes through the internal command and not straight back as a message, as
      // invert_switch would do.
      return done(run(view_cmd::kSetCanvasLightingState, Address(&inverted), this));
    }
    case view_cmd::kAddCanvasPresetCategory:
    case view_cmd::kAddPaperGrainCategory:
      return done(AddCategory(id, vCString()));
    case view_cmd::kAddCanvasPreset:
      return done(run(view_cmd::kAddCanvasPresetForCategory, 0, sender));
    case view_cmd::kTemporaryHFlip:
    case view_cmd::kTemporaryVFlip:
      return done(TemporaryFlip(id));
    case view_cmd::kSetBackgroundColour: {
      // This grey is used when the question about the current colour goes unanswered.
      uint32_t colour = 0xFF535353u;
      ask(view_msg::kCurrentColour, &colour);
      if (CCanvasViewHost* host = GetCanvasViewHost()) {
        // The top byte is forced to FF whatever the current colour holds: 0x20336699 is set as
        // 0xFF336699.
        host->SetBackgroundColour(colour | 0xFF000000u);
        (void)host->RefreshRoot();
      }
      return done(kResultSuccess);
    }
    case view_cmd::kRotateClockwise:
      notify(view_msg::kRotatePainting, 0);
      return done(kResultSuccess);
    // The parameter picks the direction: 0 turns clockwise, 1 anticlockwise.
    case view_cmd::kRotateAnticlockwise:
      notify(view_msg::kRotatePainting, 1);
      return done(kResultSuccess);
    case view_cmd::kRotate180:
      notify(view_msg::kRotate180, 0);
      return done(kResultSuccess);
    case view_cmd::kMoveGesture:
      return done(invert_switch(view_msg::kMoveGesture));
    case view_cmd::kScaleGesture:
      return done(invert_switch(view_msg::kScaleGesture));
    case view_cmd::kRotateGesture:
      return done(invert_switch(view_msg::kRotateGesture));

    // ---- panels ----
    case view_cmd::kRetractAllPanels:
      // The pod bar and the workbench's top bar come with the pods.
      return done(kResultSuccess);
    case view_cmd::kShowResizePanel:
      // The resize dialog in its scaling mode takes the size, resolution and
      // unit that the point input pane would, were it built.
      return done(OpenPane(102000, 0, 0, this, 0, nullptr));
    case view_cmd::kShowBlurPanel:
    case view_cmd::kShowColourAdjustmentPanel:
    case view_cmd::kShowUnMattePanel: {
      // A locked layer gets the notice in place of the pane, so the user learns why no panel
      // opened.
      if (layer_locked(current_layer())) return done(lock_notice());
      const int32_t layer = current_layer();
      if (layer < 0) return done(kResultSuccess);
      // The three commands differ only in the pane they open. UnMatte is the fallthrough value, so
      // a further case label added above needs its own test here.
      const int32_t pane = id == view_cmd::kShowBlurPanel               ? 122120
                           : id == view_cmd::kShowColourAdjustmentPanel ? 122121
                                                                        : 122124;
      return done(OpenPane(pane, layer, 0, sender, 0, nullptr));
    }
    case view_cmd::kShowAddNoisePanel: {
      const int32_t layer = current_layer();
      if (layer < 0) return done(kResultSuccess);
      return done(OpenPane(122122, layer, 0, this, 0, nullptr));
    }
    case view_cmd::kShowWarpPanel:
      if (layer_locked(current_layer())) return done(lock_notice());
      return done(OpenPane(156000, 0, 0, nullptr, 0, nullptr));
    case view_cmd::kToggleClearCanvas:
      // The internal command takes its switch by value.
      execute(view_cmd::kSetClearCanvas, panels_hidden_ == 0 ? 1 : 0, this);
      return done(kResultSuccess);
    case view_cmd::kResetPanelScale: {
      float one = 1.0f;
      return done(run(view_cmd::kSetGlobalPanelScale, Address(&one), sender));
    }
    case view_cmd::kResetPanelRotation: {
      float zero = 0.0f;
      return done(run(view_cmd::kSetGlobalPanelRotation, Address(&zero), sender));
    }
    case view_cmd::kToggleToolPicker:
    case view_cmd::kToggleColourPicker:
      // The pop-up pickers are the pods'.
      return done(kResultSuccess);
    case view_cmd::kToggleMenuBar:
      return done(kResultSuccess);
    case view_cmd::kPodsMode:
      return done(SetLayoutMode(kLayoutPods, 1));
    case view_cmd::kTrayMode:
      return done(SetLayoutMode(kLayoutTray, 1));
    case view_cmd::kLightsOut:
      // The switch is passed by value, as with the clear canvas command: mode 0 asks for 1, and
      // any other mode asks for 0.
      execute(view_cmd::kSetUILightingMode, ui_lighting_mode_ == 0 ? 1 : 0, this);
      return done(kResultSuccess);

    // ---- window and application ----
    case view_cmd::kHideWindow:
      (void)HideToolTip(0);
      // The tip is handed over for later deletion, and the pointer is cleared at once so that
      // nothing reaches the object through this member afterwards.
      if (tool_tip_ != nullptr) {
        (void)DeferDelete(tool_tip_);
        tool_tip_ = nullptr;
      }
      if (CAppBase* app = GetApp()) (void)app->Minimise();
      return done(kResultSuccess);
    case view_cmd::kToggleWindowSize:
      // The cast gives null when there is no delegate or when it is of another type. The command
      // then does nothing and answers success.
      if (auto* backdrop = dynamic_cast<CKDWBackdrop*>(delegate_)) return done(backdrop->ToggleWindowSize());
      return done(kResultSuccess);
    case view_cmd::kCloseApplication:
      if (CAppBase* app = GetApp()) (void)app->RequestQuit();
      return done(kResultSuccess);
    case view_cmd::kCleanBrush:
      notify_ui(view_msg::kSound, 4, this);
      notify(view_msg::kCleanBrush, 0);
      return recorded(kResultSuccess);
    case view_cmd::kVimboFeet:
      notify_ui(view_msg::kVimboFeet, 0, nullptr);
      return recorded(kResultSuccess);
    case view_cmd::kShowHelpFile:
      return done(ShowHelpFile());
    case view_cmd::kAutoDetectLanguage: {
      CKDWApp* app = GetKDWApp();
      return done(app != nullptr ? app->SwitchLanguage(kdw::kAutomaticLanguageValue) : kResultSuccess);
    }
    case view_cmd::kLaunchSupport:
      return done(OpenWebPage(0xB2D05E04u, 0xB2D05F09u));
    case view_cmd::kForums:
      // The forums and the member area share one failure text, while support has its own.
      return done(OpenWebPage(0xB2D05E07u, 0xB2D05F0Au));
    case view_cmd::kMemberArea:
      return done(OpenWebPage(0xB2D05E06u, 0xB2D05F0Au));
    case view_cmd::kRedoLastFilter: {
      const int32_t layer = current_layer();
      if (layer < 0) return recorded(kResultSuccess);
      // The receiver gets only an address, so the order and width of these fields are the
      // agreement with it: a 64-bit layer index first, then the area.
      struct {
        int64_t layer;
        Rect area;
      } record{layer, Rect{}};
      // Fills in the area before the record is sent. It stays a default Rect if nobody answers.
      ask(view_msg::kFilterArea, &record.area);
      const ResultCode code = notify(view_msg::kRedoFilter, Address(&record));
      if (code != kResultSuccess) {
        // Reported here, once: the dispatch takes this as handled.
        ReportErrorCode(code);
        // kResultHandled keeps the failure from being reported a second time. A failed filter also
        // leaves without being recorded.
        return done(kResultHandled);
      }
      return recorded(kResultSuccess);
    }

    // ---- cursors ----
    case view_cmd::kPreciseCursors:
    case view_cmd::kOutlineCursors:
    case view_cmd::kToolCursors:
      // The style number, 0 to 2, is the parameter itself and not the address of a variable.
      return done(run(view_cmd::kSetCursorStyle, static_cast<int64_t>(id - view_cmd::kPreciseCursors), this));
    case view_cmd::kFadeToolCursors:
    case view_cmd::kMagnifyPreciseCursors: {
      if (cursor_manager_ == nullptr) return done(kResultSuccess);
      const bool fade = id == view_cmd::kFadeToolCursors;
      // Reads whichever of the two switches the command names and turns it round. Unlike the
      // cursor style, the new value is passed on by address.
      int32_t inverse =
          (fade ? cursor_manager_->GetFadeToolCursor() : cursor_manager_->GetMagnifyPreciseCursor()) == 0 ? 1 : 0;
      return done(run(fade ? view_cmd::kSetFadeToolCursor : view_cmd::kSetMagnifyPreciseCursor, Address(&inverse),
                      this));
    }

    // ---- folders ----
    case view_cmd::kManagePresets:
      if (preset_manager_ != nullptr) (void)preset_manager_->ShowPresetFolder();
      return done(kResultSuccess);
    case view_cmd::kShowCustomContentFolder:
      // With Shift held the per-user resources are meant, which here are the
      // custom content folder itself.
      if (file_location_manager_ != nullptr) (void)OpenLocationFolder(file_location::kContentFolder);
      return done(kResultSuccess);

    // ---- import, packages, scripts and stylus ----
    case view_cmd::kImportPSBrush:
      return done(ImportBrushFile());
    case view_cmd::kInstallPackage:
      return done(InstallPackageFile(nullptr));
    case view_cmd::kLoadScript:
      return done(LoadScript(nullptr, sender, 0));
    case view_cmd::kStylusPropertyPanel: {
      // Stays 0 when there is no menu manager or no matching entry, and the pane opens all the
      // same. An entry's value is narrowed to 32 bits to fit the pane's setup value.
      int32_t value = 0;
      if (menu_manager_ != nullptr) {
        if (const CTN3MenuCustomData* entry = menu_manager_->FindMenuEntry(kCustomDataPurpose)) {
          value = static_cast<int32_t>(entry->value);
        }
      }
      return done(OpenPane(151100, value, 0, nullptr, 0, nullptr));
    }
    default:
      break;
  }
  // Reached only by ids that neither the tables nor the switch know. The 0 tells the caller that
  // the command was not dealt with here.
  return 0;
}
