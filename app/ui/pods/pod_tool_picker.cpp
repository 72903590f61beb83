/*
 * Runs the tool picker pane: cells that choose a tool, a sample stroke that doubles as a size
 * slider, and a size label. Build ties the widgets to controls and shows the starting state; after
 * that OnMessage turns notices about the tool or its size into updates of label, sample and cells.
 * Input goes the other way: a cell executes its stored command, while a drag or a typed number
 * ends in SendSize, which sets the tool and then spreads the news. The pane keeps no copy of the
 * current tool's id or size for its display, but asks for them when needed.
 */
#include "app/ui/pods/pod_tool_picker.h"

#include <cmath>

#include "app/canvas/proxy_canvas.h"
#include "app/tools/base/tool_base.h"
#include "app/ui/controls/borderless_button.h"
#include "app/ui/controls/push_button.h"
#include "app/ui/pods/pod.h"
#include "app/ui/pods/pod_manager.h"
#include "app/ui/pods/pod_picker_docking.h"
#include "app/ui/pods/tool_preview.h"
#include "app/ui/backbone_requests.h"
#include "app/ui/ui_manager.h"
#include "app/ui/ui_messages.h"
#include "framework/core/colour_record.h"
#include "framework/imaging/blend_modes.h"
#include "framework/imaging/image.h"
#include "framework/imaging/image_resources.h"
#include "framework/imaging/image_scaling.h"
#include "framework/imaging/pixel_navigator.h"
#include "framework/text_widgets/caption_widget.h"
#include "framework/ui/backdrop.h"
#include "framework/ui/fill_effects.h"
#include "framework/ui/image_widget.h"
#include "framework/ui/rounded_rect_widget.h"

using ui_backbone::Ask;
using ui_backbone::Tell;

namespace {

constexpr CommandId kShowStringPrompt = 0xB2DFA1C6u;
constexpr uint32_t kToolHasSize = 0xFF00110Fu;  // 0: into an int32, non-zero for a tool with a size

// The cells' tools, by cell.
constexpr CommandId kCellCommands[tool_picker_id::kCells] = {
    0xB2DFA072u,  // Oil Brush
    0xB2DFA081u,  // Watercolor
    0xB2DFA074u,  // Knife
    0xB2DFA075u,  // Airbrush
    0xB2DFA082u,  // Ink Pen
    0xB2DFA073u,  // Pencil
    0xB2DFA076u,  // Roller
    0xB2DFA079u,  // Pen
    0xB2DFA080u,  // Gloop Pen
    0xB2DFA089u,  // Custom Brush
    0xB2DFA078u,  // Pastel
    0xB2DFA07Eu,  // Sticker Spray
    0xB2DFA07Cu,  // Eraser
    0xB2DFA07Au,  // Tube
    0xB2DFA077u,  // Glitter
    0xB2DFA086u,  // Selection
    0xB2DFA088u,  // Cloner
    0xB2DFA087u,  // Sampler
    0xB2DFA07Fu,  // Fill
    0xB2DFA07Du,  // Text
};
// Icon ids run in the order of kCellCommands, so the cell at index 3 shows icon 109243. Reordering
// the table therefore also changes which picture each command gets.
constexpr int32_t kFirstCellIcon = 109240;

// The typed size: a whole number of percent, its sign and three digits.
constexpr int32_t kWholeNumbers = 0;
constexpr int32_t kTypedSizeLength = 4;
// The cells take the UI colour from this saturation up.
constexpr float kGreyUIColour = 0.2f;
constexpr uint32_t kLightBackground = 0xF0FFFFFFu;
constexpr uint32_t kDarkBackground = 0xFE303030u;
constexpr uint32_t kLightTitle = 0xFF303030u;
constexpr uint32_t kDarkTitle = 0xFFFFFFFFu;

int32_t ToolIdOf(int32_t low, int32_t high) { return static_cast<int32_t>(JoinParam(low, high)); }

// The cell's picture lies in the same list as its glow, after it: the glow
// that marks the current tool (and the one under the pointer) shows behind
// and around the picture, never over it.
constexpr int32_t kCellPictureEffect = 2;

// A cell: a push button whose glow is a soft disc of the UI colour laid
// plainly under the picture, where the buttons' own tint would recolour
// what it covers.
class CToolPickerCell : public CTN3PushButton {
 public:
  // Replaces the red, green and blue of each gradient point and keeps its alpha: a point
  // 0x40FFFFFF given the colour 0xFF3366CC becomes 0x403366CC. A highlight effect that is missing
  // or not a gradient is left alone.
  ResultCode SetUIColour(uint32_t colour, int32_t) override {
    auto* glow = dynamic_cast<CWidgetEffectGradient*>(highlight_effect_);
    if (glow == nullptr) return kResultSuccess;
    CGradient& ramp = glow->GetGradient();
    // The disc's soft rim keeps its own transparency.
    for (int32_t i = 0; i < ramp.GetPointCount(); ++i) {
      ramp.SetPointColour(i, (ramp.GetPoint(i).colour & 0xFF000000u) | (colour & 0x00FFFFFFu));
    }
    glow->SetBlend(kBlendNormal, 0);
    // The ramp was edited in place through a reference, so the widget has to be told that its
    // effect looks different now.
    if (CWidget* owner = glow->GetWidget()) owner->EffectChanged(glow, 0);
    return kResultSuccess;
  }
};

// The icon centred in a picture of the cell's size, so that the texture
// effect lays it once in the middle (a texture smaller than its effect
// repeats). Null when the icon cannot be had.
CImage* CentredCellPicture(int32_t icon_id, int32_t width, int32_t height) {
  CImage* icon = LoadImageResource(icon_id, nullptr, nullptr);
  if (icon == nullptr || width <= 0 || height <= 0) return nullptr;
  CImage plain(icon->GetWidth(), icon->GetHeight());
  if (CopyImageInto(&plain, icon, 0) != kResultSuccess) return nullptr;
  auto* picture = new CImage(width, height);
  if (picture == nullptr) return nullptr;
  CImNav out(picture);
  CImNav in(&plain);
  if (!out.IsValid() || !in.IsValid()) {
    delete picture;
    return nullptr;
  }
  // Starts from fully transparent pixels, so the glow behind shows wherever the icon does not
  // cover it.
  out.Fill(0);
  // A 32 pixel icon in a 48 pixel cell starts at 8. One of 64 pixels starts at -8, and the range
  // tests in the loops crop it on both sides.
  const int32_t left = (width - in.GetWidth()) / 2;
  const int32_t top = (height - in.GetHeight()) / 2;
  for (int32_t y = 0; y < in.GetHeight(); ++y) {
    if (top + y < 0 || top + y >= height) continue;
    for (int32_t x = 0; x < in.GetWidth(); ++x) {
      if (left + x >= 0 && left + x < width) out.GetRow(top + y)[left + x] = in.GetRow(y)[x];
    }
  }
  return picture;
}

// The cell's picture over its glow; a cell whose picture cannot be made or
// taken shows none.
void AddCellPicture(CWidget* cell, CommandId command) {
  const int32_t icon_id = ToolPickerIconOf(command);
  if (icon_id == 0) return;
  CImage* picture = CentredCellPicture(icon_id, cell->GetWidth(), cell->GetHeight());
  if (picture == nullptr) return;
  auto* texture = new CWidgetEffectTexture();
  if (texture == nullptr) {
    delete picture;
    return;
  }
  texture->SetTexture(picture, 0);
  texture->SetBlend(kBlendNormal, 0);
  // The slot is looked at as well as the result: a texture the cell holds despite another result
  // code must not be deleted, or the cell would keep a dangling pointer.
  if (cell->SetEffect2(texture, kCellPictureEffect, 0) != kResultSuccess && cell->GetEffect2(kCellPictureEffect) != texture) {
    delete texture;
  }
}

}  // namespace

// An index outside the table gives kNoCommand, so callers need not check the range first.
CommandId ToolPickerCellCommand(int32_t cell) {
  return cell >= 0 && cell < tool_picker_id::kCells ? kCellCommands[cell] : kNoCommand;
}

// The reverse lookup: the command's index in the table gives its icon, so 0xB2DFA074 at index 2
// yields 109242. A command with no cell yields 0, which AddCellPicture takes as no picture.
int32_t ToolPickerIconOf(CommandId command) {
  for (int32_t i = 0; i < tool_picker_id::kCells; ++i) {
    if (kCellCommands[i] == command) return kFirstCellIcon + i;
  }
  return 0;
}

CTN3PodToolPicker::CTN3PodToolPicker() {
  paneId = kToolPickerPaneId;
  panelStateId = static_cast<int32_t>(0xFF003E87u);
  hasCloseButton = 0;
  // Its layout carries its own title, which drags, docks and floats it.
  hasTitleBar = 0;
  dropShadow = 0;
  animate = 0;
  deleteWhenClosed = 0;
}

CTN3PodToolPicker::~CTN3PodToolPicker() { DeletePreviewCanvas(); }

// Makes a view over the preview widget, then a canvas that draws into that view. If any step fails
// both are deleted, so after this call a non-null preview_canvas_ means the pair is complete. A
// preview widget that is not a CImWidget gets neither, and the picker works on without a sample.
void CTN3PodToolPicker::MakePreviewCanvas() {
  auto* widget = dynamic_cast<CImWidget*>(preview_);
  if (widget == nullptr) return;
  InstallToolPreviewHost();
  preview_view_ = new CToolPreviewView(widget);
  preview_canvas_ = new CProxyCanvas();
  if (preview_view_ == nullptr || preview_canvas_ == nullptr) {
    DeletePreviewCanvas();
    return;
  }
  preview_canvas_->previewColour = kPreviewBackground;
  if (preview_canvas_->AttachStandalone() != kResultSuccess ||
      preview_canvas_->InitView(preview_view_) != kResultSuccess) {
    DeletePreviewCanvas();
  }
}

void CTN3PodToolPicker::DeletePreviewCanvas() {
  // The canvas goes first because it was given the view in InitView. Both pointers are cleared, so
  // a second call, as from the destructor after kInterfaceClosing, does nothing.
  delete preview_canvas_;
  preview_canvas_ = nullptr;
  // Without a root the preview widget is gone too, so the view must drop its pointer before its
  // own destructor runs.
  if (preview_view_ != nullptr && rootWidget == nullptr) preview_view_->ForgetWidget();
  delete preview_view_;
  preview_view_ = nullptr;
}

ResultCode CTN3PodToolPicker::Build(int32_t, int32_t) {
  if (rootWidget == nullptr) return kResultSuccess;
  CWidget* content = contentWidget != nullptr ? contentWidget : rootWidget;
  // Joins a control to its widget and enters it in the pane's list. A control that fails at either
  // step is destroyed here, so the caller may go on using it only after true.
  auto attach = [this](CTN3Control* control, CWidget* widget, int32_t control_id) {
    if (control == nullptr) return false;
    // The pane's frame and content pass the widget's events down to it.
    widget->AddEventMask(widget->GetEventMask(), 1);
    if (control->Attach(widget, this, 0, 0, control_id) != kResultSuccess || controls.Add(control) != kResultSuccess) {
      control->destroy(1);
      return false;
    }
    return true;
  };
  auto named_button = [](uint32_t text) {
    auto* button = new CTN5BorderlessButton();
    if (button != nullptr) button->SetToolTipId(static_cast<int32_t>(text));
    return button;
  };
  preview_ = rootWidget->FindById(tool_picker_id::kPreview);
  if (preview_ != nullptr) {
    // The preview and the title take the control id -1 and the cells take kCellControl; the loops
    // over the controls pick out the cells by that id.
    attach(named_button(kSizePromptText), preview_, -1);
    MakePreviewCanvas();
  }
  size_label_ = rootWidget->FindById(tool_picker_id::kSizeLabel);
  if (CWidget* title = content->FindById(tool_picker_id::kTitle)) attach(named_button(kTitleText), title, -1);

  CTN3UIManager* ui = GetAppUIManager();
  for (int32_t i = 0; i < tool_picker_id::kCells; ++i) {
    CWidget* cell = content->FindById(tool_picker_id::kFirstCell + i);
    if (cell == nullptr) continue;
    const CommandId command = ToolPickerCellCommand(i);
    // The command is kept on the widget itself: OnButton reads it to start the tool, and
    // SelectCell to find the cell of the tool in use.
    cell->SetUserData(tool_picker_id::kCommandSlot, static_cast<int32_t>(command), 0);
    AddCellPicture(cell, command);
    auto* button = new CToolPickerCell();
    if (button == nullptr) continue;
    // The cell keeps its clear ground in either shade; its tip names the tool.
    button->SetAutoStyle(0);
    button->SetToolTipId(static_cast<int32_t>(command));
    // The test of attach comes first, since a failed attach has already destroyed the button.
    if (attach(button, cell, tool_picker_id::kCellControl) && ui != nullptr) {
      button->SetShade(ui->GetUILightingMode(), 0);
    }
  }
  // Done after the loop, because the tint can reach only controls that are already in the list.
  if (ui != nullptr) {
    const uint32_t tint = ui->GetInterfaceTint();
    SyncToUIState(&tint, 0);
  }
  ShowCurrentTool();
  // Not forced, so this draws only if the pane is already showing; otherwise the forced call in
  // Setup draws the first sample.
  RefreshPreview(0, 0);
  return kResultSuccess;
}

// Brings canvas, cells and label in line with the tool in use. The canvas is sent the same message
// as for a real change of tool, and the -1.0f makes the label ask for the size itself.
void CTN3PodToolPicker::ShowCurrentTool() {
  int32_t tool_id = 0;
  Ask(this, pod_msg::kCurrentToolId, &tool_id);
  if (preview_canvas_ != nullptr) preview_canvas_->HandleMessage(ui_msg::kCurrentToolChanged, this, tool_id, 0, 1);
  SelectCell(tool_id, 0);
  UpdateSizeLabel(-1.0f);
}

ResultCode CTN3PodToolPicker::Setup(int32_t, int32_t, int32_t, int32_t) {
  ShowCurrentTool();
  // About to show: the stroke is drawn before the pane appears.
  RefreshPreview(0, 1);
  return kResultSuccess;
}

ResultCode CTN3PodToolPicker::OnUIState(const void* ui_state) {
  const auto* colour = static_cast<const uint32_t*>(ui_state);
  if (colour == nullptr) return 3;
  ColourRecord record;
  SetColourFromARGB(record, *colour);
  // A nearly grey UI colour, say of saturation 0.1, would make a weak marker, so the cells get
  // kGreyUIColourHighlight instead; from 0.2 up they get the colour itself. The other controls get
  // the UI colour in both cases.
  const uint32_t cells = record.saturation < kGreyUIColour ? kGreyUIColourHighlight : *colour;
  for (int32_t i = 0; i < controls.count; ++i) {
    CTN3Control* control = controls.data[i];
    if (control == nullptr) continue;
    control->SetUIColour(control->GetControlId() == tool_picker_id::kCellControl ? cells : *colour, 0);
  }
  if (rootWidget != nullptr) rootWidget->InvalidateFrame(0);
  return 3;
}

// Any shade other than 0 counts as dark. The background may be a rounded or a plain coloured
// widget, so both types are tried; a background or title of another type keeps its colour.
ResultCode CTN3PodToolPicker::OnShadeChanged(int32_t new_shade) {
  if (rootWidget == nullptr) return kResultSuccess;
  const uint32_t fill = new_shade != 0 ? kDarkBackground : kLightBackground;
  CWidget* background = rootWidget->FindById(tool_picker_id::kBackground);
  if (auto* rounded = dynamic_cast<CRoRectWidget*>(background)) {
    rounded->SetFillColour(fill, 1, 0);
  } else if (auto* coloured = dynamic_cast<CCoWidget*>(background)) {
    coloured->SetColour(fill, 0);
  }
  if (auto* title = dynamic_cast<CCoWidget*>(rootWidget->FindById(tool_picker_id::kTitle))) {
    title->SetColour(new_shade != 0 ? kDarkTitle : kLightTitle, 0);
  }
  return kResultSuccess;
}

ResultCode CTN3PodToolPicker::OnRefresh() {
  // The pods showing again (at the start, after Tab) reload the docked
  // picker: the reset alone put out the cell of the tool in hand.
  for (int32_t i = 0; i < controls.count; ++i) {
    if (controls.data[i] != nullptr) controls.data[i]->ResetLook();
  }
  // The -1 has SelectCell ask for the current tool, which lights its cell again after the resets
  // above.
  SelectCell(-1, 1);
  return 3;
}

// Reads the answer from the controls' highlight state, so there is no stored index to keep in step
// with SelectCell. The index is the resource id less kFirstCell: a lit cell with the id kFirstCell
// + 3 gives 3. With no cell forced on it is -1.
int32_t CTN3PodToolPicker::LitCell() const {
  for (int32_t i = 0; i < controls.count; ++i) {
    CTN3Control* control = controls.data[i];
    if (control == nullptr || control->GetControlId() != tool_picker_id::kCellControl) continue;
    if (control->GetHighlightState() == kHighlightForcedOn) {
      return control->GetWidget()->GetResourceId() - tool_picker_id::kFirstCell;
    }
  }
  return -1;
}

// Forces the highlight on for the cell whose stored command matches the tool's and releases it on
// the other cells. A tool_id of -1 stands for the current tool. A tool without a command returns
// before the loop, so whatever was lit stays lit.
ResultCode CTN3PodToolPicker::SelectCell(int32_t tool_id, int32_t redraw) {
  if (tool_id == -1) {
    tool_id = 0;
    Ask(this, pod_msg::kCurrentToolId, &tool_id);
  }
  const CommandId command = PodToolCommand(tool_id);
  if (command == kNoCommand) return kResultSuccess;
  for (int32_t i = 0; i < controls.count; ++i) {
    CTN3Control* control = controls.data[i];
    if (control == nullptr || control->GetControlId() != tool_picker_id::kCellControl) continue;
    const auto stored = static_cast<CommandId>(control->GetWidget()->GetUserData(tool_picker_id::kCommandSlot));
    if (stored == command) {
      control->ForceHighlight(1, 1, 1);
    } else {
      control->ReleaseHighlight();
    }
  }
  if (redraw != 0 && contentWidget != nullptr) contentWidget->InvalidateExtent(0);
  return kResultSuccess;
}

// Draws the sample only when canvas and widgets exist, the pane is showing and no stroke is under
// way. The force argument lifts the visibility test alone, so even Setup cannot draw into a
// running stroke.
ResultCode CTN3PodToolPicker::RefreshPreview(int32_t mode, int32_t force) {
  if (rootWidget == nullptr || preview_ == nullptr || preview_canvas_ == nullptr ||
      preview_canvas_->viewWidget == nullptr) {
    return kResultSuccess;
  }
  if (force == 0 && !IsShown()) return kResultSuccess;
  // The sample is painted with the tool itself: never in the middle of one
  // of its strokes (a notice it sends while it paints), which it would spoil.
  if (preview_canvas_->currentTool != nullptr && preview_canvas_->currentTool->inStroke != 0) return kResultSuccess;
  return preview_canvas_->DrawToolPreview(mode);
}

bool CTN3PodToolPicker::ToolHasSize() {
  // Starts at 0 so that a request nobody answers reads as a tool without a size.
  int32_t has_size = 0;
  Ask(this, kToolHasSize, &has_size);
  return has_size != 0;
}

// A size of exactly -1.0f means "ask the tool"; other values are shown as given, which spares the
// request when the caller already knows the size. For a tool without a size the label is hidden,
// and it is shown again on the next update for a tool that has one.
ResultCode CTN3PodToolPicker::UpdateSizeLabel(float size) {
  CTxWidget* label = dynamic_cast<CTxWidget*>(size_label_);
  if (label == nullptr) return kResultSuccess;
  if (!ToolHasSize()) {
    label->SetVisible(0, 0);
    return kResultSuccess;
  }
  label->SetVisible(1, 0);
  if (size == -1.0f) {
    size = 0.0f;
    const ResultCode asked = Ask(this, pod_msg::kToolSize, &size);
    if (!IsSuccess(asked)) return asked;
  }
  label->SetText(pods::SizeLabelText(size), 1, 0);
  label->InvalidateExtent(0);
  return kResultSuccess;
}

// The tool is set first, and if that fails nothing else runs, so no label shows a size the tool
// did not take. Then come the pod manager, this pane's label and the general notice, which carries
// no size: receivers have to ask for it, as OnMessage does here.
ResultCode CTN3PodToolPicker::SendSize(float size) {
  PodToolProperty property{pod_msg::kToolSizeProperty, size};
  const ResultCode set = Tell(this, pod_msg::kToolProperty, &property);
  if (!IsSuccess(set)) return set;
  float shown = size;
  if (CTN3PodManager* pods = CTN3PodManager::Find()) {
    // The parameter is the address of a local, so it is good only until HandleMessage returns; a
    // receiver that needs the size later must copy the number.
    const int64_t p = ParamFromPointer(&shown);
    pods->HandleMessage(pod_msg::kToolSize, this, ParamLow(p), ParamHigh(p), 1);
  }
  UpdateSizeLabel(size);
  return SendToBackboneFlagged(pod_msg::kToolSizeChanged, this, 0, 0);
}

ResultCode CTN3PodToolPicker::OpenSizePrompt() {
  CTN3UIManager* ui = GetAppUIManager();
  if (ui == nullptr || preview_ == nullptr) return kResultSuccess;
  float size = 0.0f;
  Ask(this, pod_msg::kToolSize, &size);
  Rect rect{0, 0, preview_->GetWidth(), preview_->GetHeight()};
  // The prompt is placed by screen coordinates, so the widget's own rectangle is converted before
  // its middle is taken.
  preview_->LocalRectToScreen(&rect);
  const Point centre{(rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2};
  // Sizes are fractions and the prompt shows percent: 0.375 becomes 37.5 and is rounded to 38. The
  // typed answer comes back to this pane as kStringAnswer and goes through TypedSize.
  CTN3StringPromptSetup setup(static_cast<int32_t>(kSizePromptText), centre,
                              vCString(static_cast<int>(std::lround(size * 100.0f))), kWholeNumbers, vCString(),
                              kTypedSizeLength);
  const int64_t p = ParamFromPointer(&setup);
  return ui->ExecuteCommand(kShowStringPrompt, ParamLow(p), ParamHigh(p), this, 0);
}

// Handles a whole drag in one call, pumping messages until the button is up. Each move that
// changes something is sent at once, so tool, label and sample follow the pointer. A press that
// ends as a click opens the prompt instead.
ResultCode CTN3PodToolPicker::DragSize() {
  if (preview_ == nullptr || TopModalWidget() != nullptr || !ToolHasSize()) return kResultSuccess;
  float size = 0.0f;
  const ResultCode asked = Ask(this, pod_msg::kToolSize, &size);
  if (!IsSuccess(asked)) return asked;
  drag_.Begin(size, PointerInWidget(preview_).x);
  {
    // The inner block ends the capture before the click test, so the prompt does not open while
    // the preview still holds the pointer. An early return on a failed send releases it as well.
    WidgetCapture capture(preview_);
    while (PumpWhileButtonDown()) {
      if (!drag_.Move(PointerInWidget(preview_).x)) continue;
      const ResultCode sent = SendSize(drag_.Size());
      if (!IsSuccess(sent)) return sent;
    }
  }
  if (drag_.IsClickAt(PointerInWidget(preview_).x)) return OpenSizePrompt();
  return kResultSuccess;
}

// The same drag as DragSize, fed step by step from outside: phase 0 starts it, 1 moves it and any
// other value ends it. phase_active_ is set only after a successful start, so the moves and the
// end of a refused drag are ignored.
ResultCode CTN3PodToolPicker::DragSizePhase(int32_t x, int32_t phase) {
  if (phase == 0) {
    phase_active_ = 0;
    if (TopModalWidget() != nullptr || !ToolHasSize()) return kResultSuccess;
    float size = 0.0f;
    const ResultCode asked = Ask(this, pod_msg::kToolSize, &size);
    if (!IsSuccess(asked)) return asked;
    drag_.Begin(size, x);
    phase_active_ = 1;
    return kResultSuccess;
  }
  if (phase_active_ == 0) return kResultSuccess;
  if (phase == 1) {
    if (!drag_.Move(x)) return kResultSuccess;
    const ResultCode sent = SendSize(drag_.Size());
    // A failed send ends the drag; later moves then do nothing, and its end cannot open the
    // prompt.
    if (!IsSuccess(sent)) phase_active_ = 0;
    return sent;
  }
  phase_active_ = 0;
  return drag_.IsClickAt(x) ? OpenSizePrompt() : kResultSuccess;
}

ResultCode CTN3PodToolPicker::TypedSize(const vCString& text) {
  float size = 0.0f;
  // Text that gives no size is dropped without an error, and the tool keeps the size it had.
  if (!pods::TypedToolSize(text, &size)) return kResultSuccess;
  return SendSize(size);
}

ResultCode CTN3PodToolPicker::OnControlPressed(CTN3Control* control, Point) {
  if (control == nullptr || control->GetWidget() != preview_ || preview_ == nullptr) return kResultSuccess;
  const ResultCode dragged = DragSize();
  // Success becomes kResultHandled, which tells the caller the press was used up by the drag; a
  // failure is passed on as it is.
  return IsSuccess(dragged) ? kResultHandled : dragged;
}

ResultCode CTN3PodToolPicker::OnButton(CTN3Control* control, Point) {
  if (control == nullptr) return kResultSuccess;
  if (control->GetControlId() == tool_picker_id::kCellControl) {
    const auto command = static_cast<CommandId>(control->GetWidget()->GetUserData(tool_picker_id::kCommandSlot));
    // The highlight is not moved here. It follows when kCurrentToolChanged reaches OnMessage, so
    // the lit cell reflects the tool really in use.
    if (command != kNoCommand) {
      if (CTN3UIManager* ui = GetAppUIManager()) ui->ExecuteCommand(command, 0, 0, this, 0);
    }
    return kResultHandled;
  }
  if (control->GetWidget() != nullptr && control->GetWidget()->GetResourceId() == tool_picker_id::kTitle) {
    // A floating picker's title drags its window (pod_picker_docking.cpp).
    if (window == nullptr) Dismiss(1, 1, kPaneResultCancel);
    return kResultHandled;
  }
  return kResultSuccess;
}

ResultCode CTN3PodToolPicker::OnControlNotice(CTN3Control* control, int64_t parameter) {
  if (control == nullptr || control->GetWidget() != preview_) return kResultSuccess;
  const int32_t* record = reinterpret_cast<const int32_t*>(static_cast<intptr_t>(parameter));
  if (record == nullptr) return kResultSuccess;
  // The parameter is the address of a run of int32 values: index 0 is the pointer's x and index 2
  // the phase.
  const ResultCode dragged = DragSizePhase(record[0], record[2]);
  return IsSuccess(dragged) ? kResultHandled : dragged;
}

ResultCode CTN3PodToolPicker::OnClosed() {
  // A floating picker holds no place in the container, so only the closing of a docked one calls
  // for a new layout of the left group.
  if (window != nullptr) return kResultSuccess;
  if (CTN3PodManager* pods = CTN3PodManager::Find()) {
    pods->Layout(kPodGroupLeft);
    if (CWidget* container = pods->GetContainer()) container->InvalidateExtent(0);
  }
  return kResultSuccess;
}

ResultCode CTN3PodToolPicker::OnMessage(uint32_t message, vCCmdTarget* sender, int32_t low, int32_t high,
                                        int32_t set) {
  // Docking goes first, and any answer other than 0 ends the message here. Presses it leaves at 0,
  // such as one on the preview, go on to the pane's own handling.
  if (ResultCode r = PickerDockingMessage(*this, tool_picker_id::kTitle, message, sender, low, high)) return r;
  switch (message) {
    case 0xFF000028u:
    case 0xFF000029u:
    case pod_msg::kToolSizeChanged:
    case 0xFF0010CAu:
      // These notices count only with set non-zero; otherwise label and sample stay as they are.
      if (set == 0) return kResultSuccess;
      UpdateSizeLabel(-1.0f);
      return RefreshPreview(1, 0);
    case pod_msg::kToolSize:
      if (set == 0) return kResultSuccess;
      // The new size comes with the message, so the label takes it directly instead of asking the
      // tool.
      if (const float* size = PointerFromParam<float>(low, high)) UpdateSizeLabel(*size);
      return RefreshPreview(1, 0);
    case ui_msg::kCurrentToolChanged:
      // The canvas must learn of the new tool before RefreshPreview, or the sample would be drawn
      // with the previous one.
      if (preview_canvas_ != nullptr) preview_canvas_->HandleMessage(message, sender, low, high, set);
      UpdateSizeLabel(-1.0f);
      RefreshPreview(0, 0);
      // An id of 0 names no tool here and is turned into -1, so that SelectCell asks for the
      // current one.
      SelectCell(ToolIdOf(low, high) == 0 ? -1 : ToolIdOf(low, high), 1);
      return kResultSuccess;
    case ui_msg::kStringAnswer:
      if (const vCString* text = PointerFromParam<vCString>(low, high)) return TypedSize(*text);
      return kResultSuccess;
    case ui_msg::kInterfaceClosing:
      // Goes before DestroyWidgets, while the preview widget the view refers to still exists.
      DeletePreviewCanvas();
      DestroyWidgets();
      return kResultHandled;
    case ui_msg::kToolSettingChanging:
      if (set != 0 && sender != nullptr) {
        vCCmdTarget* tool = nullptr;
        Ask(this, pod_msg::kCurrentTool, &tool);
        // The parameter is the address of the tool whose setting changes. It is compared as a
        // number with the current tool, so changes to other tools cause no redraw.
        if (tool != nullptr && ParamFromPointer(tool) == JoinParam(low, high)) {
          UpdateSizeLabel(-1.0f);
          return RefreshPreview(1, 0);
        }
      }
      return kResultSuccess;
    default:
      return kResultSuccess;
  }
}
