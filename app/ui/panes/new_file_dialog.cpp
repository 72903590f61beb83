/*
 * Runs the dialog that creates a painting from a size, a paper and an optional source picture.
 * Build fills the controls with starting values and Setup prepares the paper preset and its
 * preview; buttons, menus and messages then change the preset or the source, and each change
 * redraws its preview. Closing goes through OnDismiss, which takes in a size still being typed,
 * OnDismissed, which stores the result, and OnClosed, which acts on it. On OK the preset, size and
 * source path go to the backbone as one description; otherwise the modified word saved by Setup is
 * put back.
 */
#include "app/ui/panes/new_file_dialog.h"

#include "app/canvas/proxy_canvas.h"
#include "app/core/backbone.h"
#include "app/core/kdw_app.h"
#include "app/layers/project_info.h"
#include "app/ui/backbone_requests.h"
#include "app/ui/canvas_preset.h"
#include "app/ui/canvas_preset_manager.h"
#include "app/ui/controls/borderless_button.h"
#include "app/ui/controls/push_button.h"
#include "app/ui/controls/xy_measure.h"
#include "app/ui/file_location_manager.h"
#include "app/ui/panes/canvas_controls.h"
#include "app/ui/pods/tool_preview.h"
#include "app/ui/ui_manager.h"
#include "app/ui/ui_setup_records.h"
#include "framework/core/error_report.h"
#include "framework/core/progress.h"
#include "framework/imaging/image.h"
#include "framework/imaging/image_format_dispatch.h"
#include "framework/imaging/image_scaling.h"
#include "framework/imaging/pixel_navigator.h"
#include "framework/imaging/raster.h"
#include "framework/ui/app_base.h"
#include "framework/ui/backdrop.h"
#include "framework/ui/image_widget.h"
#include "framework/ui/widget.h"
#include "framework/ui/window_base.h"

namespace {

using namespace new_file;

constexpr uint32_t kPaperPreviewName = 0xB2D05F9Fu;
constexpr uint32_t kSourcePreviewName = 0xB2D05F9Du;
constexpr uint32_t kNotLoadedText = 0xB2D05EECu;
constexpr uint32_t kPictureFailedText = 0xB2D05EEEu;
constexpr uint32_t kFileChoiceFailedText = 0xB2D05EEFu;
constexpr uint32_t kPaintingFailedText = 0xB2D05EF7u;
constexpr int32_t kMenuButtonPicture = 130050;
constexpr uint32_t kSetUp = 0xFF000002u;
constexpr uint32_t kUIShutdown = 0xFF0010F6u;

// Gives nullptr while there is no UI manager, so callers must test the result before using it.
CTN3CanvasPresetManager* PresetManager() {
  CTN3UIManager* ui = GetAppUIManager();
  return ui != nullptr ? ui->GetCanvasPresetManager() : nullptr;
}

// The widget's picture, made at its size when it has none.
CImage* PictureOf(CWidget* widget) {
  // Returns nullptr for a widget that is not an image widget, has no area, or refuses the new
  // picture. A refused picture is destroyed here; an accepted one stays with the widget, and
  // callers must not free it.
  auto* image_widget = dynamic_cast<CImWidget*>(widget);
  if (image_widget == nullptr) return nullptr;
  if (CImage* image = image_widget->GetImage()) return image;
  if (widget->GetWidth() <= 0 || widget->GetHeight() <= 0) return nullptr;
  auto* image = new CImage(widget->GetWidth(), widget->GetHeight());
  if (image == nullptr) return nullptr;
  if (image->HasPixels() == 0 || image_widget->SetImage(image, 0, 0) != kResultSuccess) {
    image->destroy(1);
    return nullptr;
  }
  return image;
}

}  // namespace

CTN3NewFile::CTN3NewFile() {
  paneId = kPaneId;
  titleStringId = kPaneId;
  modal = 1;
  hasButtonBar = 1;
  placeFreshly = 1;
  // The pane goes away after closing, so the destructor has to release whatever OnClosed left
  // behind, for example after a painting could not be made.
  deleteWhenClosed = 1;
}

CTN3NewFile::~CTN3NewFile() {
  // The preset manager was given this dialog as the requester of its menu, so it must drop that
  // pointer before the object is gone.
  if (CTN3CanvasPresetManager* presets = PresetManager()) presets->ForgetRequester(this);
  delete preset_;
  delete preview_canvas_;
  DropSource();
  DeleteCanvasControls();
}

// Called on dismissal, on UI shutdown and from the destructor. Clearing the pointer makes the
// later calls do nothing.
void CTN3NewFile::DeleteCanvasControls() {
  if (canvas_controls_ == nullptr) return;
  canvas_controls_->DestroyWidgets();
  canvas_controls_->destroy(1);
  canvas_controls_ = nullptr;
}

void CTN3NewFile::DropSource() {
  delete source_;
  source_ = nullptr;
  // A size of -1 goes with having no source. OnMessage does not pass it on; it answers 0 x 0 in
  // that case.
  source_width_ = -1;
  source_height_ = -1;
}

ResultCode CTN3NewFile::Reserved() { return kResultSuccess; }

// ---- building and showing ----

ResultCode CTN3NewFile::Build(int32_t, int32_t) {
  // The front painting supplies the starting size, resolution and unit, so the dialog cannot be
  // built without one.
  CProjectInfo* front = nullptr;
  const ResultCode asked = ui_backbone::Ask(this, kFrontPainting, &front);
  if (asked != kResultSuccess) return asked;
  if (front == nullptr) return kResultCreateFailed;
  if (preset_ == nullptr) preset_ = new CTN3CanvasPreset();
  if (preset_ == nullptr) return kResultCreateFailed;

  // A picture on the clipboard takes precedence over the open painting. With a 1000 x 500 painting
  // and a 300 x 200 picture copied, the fields start at 300 x 200, while resolution and unit still
  // come from the painting.
  Point start{front->width, front->height};
  if (CAppBase* app = GetApp()) {
    CImage copied;
    if (app->PasteImageFromClipboard(&copied) == kResultSuccess && copied.HasPixels() != 0 &&
        copied.GetWidth() > 0 && copied.GetHeight() > 0) {
      start = {copied.GetWidth(), copied.GetHeight()};
    }
  }

  CWidget* content = contentWidget != nullptr ? contentWidget : rootWidget;
  if (content == nullptr) return kResultCreateFailed;
  int32_t y = 0;
  if (CWidget* widget = content->FindById(kMeasure)) {
    CTN4XYMeasureSetup setup;
    setup.width = start.x;
    setup.height = start.y;
    setup.maximum_width = setup.maximum_height = kMaximumSide;
    setup.minimum_width = setup.minimum_height = kMinimumSide;
    setup.resolution = front->resolution;
    // A painting that never chose a unit leaves the entry its own.
    setup.unit = front->unit != 0 ? front->unit : -1;
    setup.show_percentages = 0;
    setup.show_aspect_lock = 0;
    setup.aspect_lock_on = 0;
    // Lets the size entry ask its owner for a size; OnMessage answers those questions with the
    // source picture's dimensions.
    setup.size_from_owner = 1;
    setup.resolution_editable = 1;
    auto* measure = new CTN4XYMeasure();
    if (measure == nullptr) return kResultCreateFailed;
    // The control is destroyed here if attaching or registering it fails. measure_ is set only
    // once both have worked, so other methods can take a non-null pointer as a usable control; the
    // destructor does not delete it.
    if (measure->Attach(widget, this, ParamFromPointer(&setup), 0, -1) != kResultSuccess ||
        controls.Add(measure) != kResultSuccess) {
      measure->destroy(1);
      return kResultCreateFailed;
    }
    measure_ = measure;
    // From here y is the bottom of what has been placed so far. If the entry ends at 70 and the
    // strip below it is 8 high, the strip goes to 70 and the group to 78. A missing widget adds
    // nothing, and the final value becomes the dialog's height.
    y = widget->GetPosition().y + widget->GetHeight();
  }
  if (CWidget* below = content->FindById(kBelowMeasure)) {
    (void)below->SetY(y, 0);
    y += below->GetHeight();
  }
  if (CWidget* group = content->FindById(kGroup)) {
    (void)group->SetY(y, 0);
    y += group->GetHeight();
    for (int32_t id : {kPresetButton, kSourceButton}) {
      if (CWidget* widget = group->FindById(id)) (void)AddPushButton(widget, -1, kMenuButtonPicture, -1);
    }
    const struct {
      int32_t id;
      uint32_t name;
    } previews[] = {{kPaperPreview, kPaperPreviewName}, {kSourcePreview, kSourcePreviewName}};
    for (const auto& preview : previews) {
      if (CWidget* widget = group->FindById(preview.id)) {
        if (CTN5BorderlessButton* button = AddBorderlessButton(widget, -1, 0, -1)) {
          button->SetToolTipText(LoadAppString(preview.name));
        }
      }
    }
  }
  for (int32_t id : {kPaperLabel, kSourceLabel, kNoSourceText}) {
    if (CWidget* widget = content->FindById(id)) (void)textWidgets.Add(widget);
  }
  // The bottom space is not moved; its height just widens the margin under the last group.
  if (CWidget* bottom = content->FindById(kBottomSpace)) y += bottom->GetHeight();
  (void)SetSize(-1, y, 0, 0);
  return kResultSuccess;
}

ResultCode CTN3NewFile::Setup(int32_t, int32_t, int32_t, int32_t) {
  // Remembers the modified word as it was when the dialog opened, so that OnClosed can restore it
  // on cancel. Zero is the value kept if the question fails.
  saved_modified_ = 0;
  (void)ui_backbone::Ask(this, kModifiedWord, &saved_modified_);

  if (preset_ == nullptr) preset_ = new CTN3CanvasPreset();
  if (preset_ == nullptr) return kResultCreateFailed;
  CTN3CanvasPresetManager* presets = PresetManager();
  // The dialog works on its own copy, so edits made here do not alter the manager's current
  // preset. Without a current preset, one is put together from the paper and surface now in use.
  if (presets != nullptr && presets->GetCurrentPreset() != nullptr) {
    (void)preset_->CopyFrom(presets->GetCurrentPreset());
  } else {
    PaperSettings paper;
    SurfaceSettings surface;
    // The paper query gets a surface to point at while it runs. The pointer is cleared afterwards,
    // and SetFrom receives the surface as a separate argument.
    paper.surface = &surface;
    (void)SendToBackbone(canvas_controls::kPaperSettings, reinterpret_cast<vCCmdTarget*>(&paper), -1, -1);
    paper.surface = nullptr;
    const int64_t param = ParamFromPointer(&surface);
    (void)SendToBackbone(canvas_controls::kSurfaceSettings, this, ParamLow(param), ParamHigh(param));
    if (preset_->SetFrom(&paper, &surface) != kResultSuccess) return kResultCreateFailed;
    // A new painting's paper shows whole, whatever the open one's opacity.
    preset_->GetPaper()->opacity = 255;
  }

  CWidget* paper_widget = contentWidget != nullptr ? contentWidget->FindById(kPaperPreview) : nullptr;
  if (paper_widget != nullptr) {
    // Setup replaces a canvas left from an earlier run. The host is installed first, then the
    // canvas is attached, and only then does it get a project of the preview widget's size;
    // UpdatePaperPreview needs all of this done. On an early return the canvas stays in its
    // member, and the destructor frees it.
    delete preview_canvas_;
    InstallToolPreviewHost();
    preview_canvas_ = new CProxyCanvas();
    if (preview_canvas_ == nullptr) return kResultCreateFailed;
    preview_canvas_->previewColour = kPreviewBackground;
    const ResultCode attached = preview_canvas_->AttachStandalone();
    if (attached != kResultSuccess) return attached;
    CProjectInfo project(paper_widget->GetWidth(), paper_widget->GetHeight(), vCString(), vCString(), nullptr);
    const int64_t param = ParamFromPointer(&project);
    const ResultCode made = preview_canvas_->HandleMessage(kSetUp, this, ParamLow(param), ParamHigh(param), 1);
    if (made != kResultSuccess) return made;
    UpdatePaperPreview(0);
  }
  // The dialog starts without a source, and the thumbnail, button and label are brought into line
  // with that, with no redraw yet.
  DropSource();
  ShowSourceImage(nullptr, 0);
  return kResultSuccess;
}

ResultCode CTN3NewFile::OnShown() {
  if (measure_ != nullptr) measure_->FocusWidthField();
  return kResultSuccess;
}

// ---- the paper ----

void CTN3NewFile::UpdatePaperPreview(int32_t redraw) {
  CWidget* widget = contentWidget != nullptr ? contentWidget->FindById(kPaperPreview) : nullptr;
  // Does nothing until the widget, canvas and preset all exist, so it can be called at any stage
  // of building.
  if (widget == nullptr || preview_canvas_ == nullptr || preset_ == nullptr) return;
  // Works on a copy so that the surface pointer can be filled in without changing the preset's
  // stored paper. The pointer refers to the preset's surface, which outlives this call.
  PaperSettings paper = *preset_->GetPaper();
  paper.surface = preset_->GetSurface();
  (void)preview_canvas_->ApplyPaperSettings(paper);
  if (CImage* image = PictureOf(widget)) {
    // The sample starts at the top edge, 20 pixels right of the middle: a widget 200 wide gives x
    // = 120.
    const Vec2 start{static_cast<float>(widget->GetWidth() / 2 + 20), 0.0f};
    (void)preview_canvas_->RenderPaperSample(start, image, kSampleColour);
  }
  widget->InvalidateFrame(0);
  if (redraw != 0 && contentWidget != nullptr) (void)contentWidget->Refresh();
}

ResultCode CTN3NewFile::SetCanvasPreset(const CTN3CanvasPreset* preset) {
  // A missing preset leaves the present one and its preview as they are.
  if (preset == nullptr) return kResultSuccess;
  if (preset_ == nullptr) preset_ = new CTN3CanvasPreset();
  if (preset_ == nullptr) return kResultSuccess;
  (void)preset_->CopyFrom(preset);
  UpdatePaperPreview(1);
  return kResultSuccess;
}

ResultCode CTN3NewFile::LoadCanvasPresetFile(const vCFRef* file) {
  if (file == nullptr) return kResultSuccess;
  if (preset_ == nullptr) preset_ = new CTN3CanvasPreset();
  if (preset_ == nullptr) return kResultCreateFailed;
  const ResultCode loaded = preset_->LoadFromFile(*file);
  // The failure is shown to the user here and then counts as dealt with, so the caller gets
  // success. The preview is not redrawn in that case.
  if (loaded != kResultSuccess) {
    ReportError(loaded, LoadAppString(kNotLoadedText));
    return kResultSuccess;
  }
  UpdatePaperPreview(1);
  return kResultSuccess;
}

void CTN3NewFile::OpenCanvasControls() {
  // The controls pane is made at first use and kept for later openings. Later calls skip this
  // block and just hand it the current preset and show it.
  if (canvas_controls_ == nullptr) {
    auto* pane = new CTN4CanvasControls();
    if (pane == nullptr) return;
    pane->modal = 1;
    // Closing the pane must not delete it, because canvas_controls_ still points to it. The dialog
    // owns it and removes it in DeleteCanvasControls.
    pane->deleteWhenClosed = 0;
    pane->hasButtonBar = 1;
    // Its place is the dialog's business, not a panel's that comes back.
    pane->panelStateId = -1;
    pane->placeFreshly = 1;
    if (pane->Create(this, nullptr, 0, 0) != kResultSuccess) {
      pane->destroy(1);
      return;
    }
    // The pointer is stored only after Create has succeeded, so a failed attempt is tried afresh
    // at the next click.
    canvas_controls_ = pane;
  }
  (void)canvas_controls_->SetPreset(preset_);
  (void)canvas_controls_->Show(1, 1, 0, 0, this);
}

// ---- the source picture ----

void CTN3NewFile::ChooseSourceImage() {
  CTN3UIManager* ui = GetAppUIManager();
  CTN3FileLocationManager* locations = ui != nullptr ? ui->GetFileLocationManager() : nullptr;
  vCFRef chosen;
  FileLocationRequest request;
  request.locationId = file_location::kImages;
  request.mode = file_location::kOpen;
  request.path = &chosen;
  // Without a location manager the request counts as a bad parameter and ends in the error message
  // below. A result of kResultHandled returns quietly and leaves the current source in place.
  const ResultCode resolved = locations != nullptr ? locations->ResolveFileLocation(request) : kResultBadParameter;
  if (resolved == kResultHandled) return;
  if (resolved != kResultSuccess) {
    ReportError(resolved, LoadAppString(kPictureFailedText));
    return;
  }
  // The earlier source is given up once a new file has been chosen, before that file is read. A
  // picture that fails to load therefore leaves the dialog with no source, not with the old one.
  DropSource();
  source_ = new vCFRef(chosen);
  if (source_ == nullptr) {
    ReportError(kResultOutOfMemory, LoadAppString(kFileChoiceFailedText));
    return;
  }
  CImage picture;
  const ResultCode loaded = LoadImageFromFile(source_, &picture, nullptr);
  if (loaded != kResultSuccess || picture.HasPixels() == 0) {
    DropSource();
    // A load that reports success but yields no pixels has no error code of its own, so a file
    // error stands in for it.
    ReportError(loaded != kResultSuccess ? loaded : kResultFileReadWriteError, LoadAppString(kPictureFailedText));
    ShowSourceImage(nullptr, 1);
    return;
  }
  // The picture itself lasts only for this call. What remains is the file reference, these two
  // numbers and the thumbnail drawn from it.
  source_width_ = picture.GetWidth();
  source_height_ = picture.GetHeight();
  ShowSourceImage(&picture, 1);
}

void CTN3NewFile::ClearSourceImage(int32_t redraw) {
  DropSource();
  ShowSourceImage(nullptr, redraw);
}

void CTN3NewFile::ShowSourceImage(CImage* image, int32_t redraw) {
  CWidget* widget = contentWidget != nullptr ? contentWidget->FindById(kSourcePreview) : nullptr;
  if (widget == nullptr) return;
  // A null image means no source: the thumbnail is cleared, the button in the size entry is
  // switched off and the "none" text appears.
  CImage* thumbnail = PictureOf(widget);
  // Clearing comes first because the fitted picture may cover just part of the thumbnail, and
  // remains of the previous one would show around it.
  if (thumbnail != nullptr) CImNav(thumbnail).Fill(0);
  if (measure_ != nullptr) {
    if (CTN2Control* button = measure_->FindChildControl(xy_measure::kSourceButton)) {
      (void)button->SetActive(image != nullptr ? 1 : 0, 1, redraw);
    }
  }
  if (image != nullptr && thumbnail != nullptr && image->GetWidth() > 0 && image->GetHeight() > 0) {
    Rect fitted;
    FitRectInRect(&fitted, Rect{0, 0, image->GetWidth(), image->GetHeight()},
                  Rect{0, 0, thumbnail->GetWidth(), thumbnail->GetHeight()});
    // A fitted rectangle without width or height has nothing to copy into, so the thumbnail then
    // stays cleared.
    if (fitted.Width() > 0 && fitted.Height() > 0) {
      CImNav part(thumbnail, &fitted);
      CImNav whole(image);
      if (part.IsValid() != 0 && whole.IsValid() != 0) (void)ScaledCopy(&part, &whole, 1);
    }
  }
  widget->InvalidateFrame(0);
  if (contentWidget != nullptr) {
    if (CWidget* none = contentWidget->FindById(kNoSourceText)) none->SetVisible(image == nullptr ? 1 : 0, 0);
  }
  if (redraw != 0 && contentWidget != nullptr) (void)contentWidget->Refresh();
}

// ---- messages, buttons and menus ----

ResultCode CTN3NewFile::OnMessage(uint32_t message, vCCmdTarget* sender, int32_t low, int32_t high, int32_t) {
  switch (message) {
    case xy_measure::kOwnerHasSize: {
      // Both size questions are answered only for this dialog's own entry. Other senders get plain
      // success, which leaves the message unhandled.
      if (sender != measure_ || measure_ == nullptr) return kResultSuccess;
      if (auto* answer = PointerFromParam<int32_t>(low, high)) *answer = source_ != nullptr ? 1 : 0;
      return kResultHandled;
    }
    case xy_measure::kOwnerSize: {
      if (sender != measure_ || measure_ == nullptr) return kResultSuccess;
      // The answer is two integers in a row, width then height, so the asker must provide room for
      // both.
      if (auto* answer = PointerFromParam<int32_t>(low, high)) {
        answer[0] = source_ != nullptr ? source_width_ : 0;
        answer[1] = source_ != nullptr ? source_height_ : 0;
      }
      return kResultHandled;
    }
    case kUIShutdown:
      // The controls pane is removed at UI shutdown, without waiting for this dialog's destructor.
      DeleteCanvasControls();
      return kResultSuccess;
    case canvas_preset_manager::kPresetChosen:
      (void)LoadCanvasPresetFile(PointerFromParam<const vCFRef>(low, high));
      return kResultHandled;
    case canvas_controls::kPresetEdited:
      // The null test is needed because canvas_controls_ is null until the pane is first opened,
      // and a message without a sender would then compare equal to it.
      if (sender == nullptr || sender != canvas_controls_) return kResultSuccess;
      (void)SetCanvasPreset(PointerFromParam<const CTN3CanvasPreset>(low, high));
      return kResultHandled;
    default:
      return kResultSuccess;
  }
}

ResultCode CTN3NewFile::OnButton(CTN3Control* control, Point) {
  if (control == nullptr) return kResultSuccess;
  switch (control->GetControlId()) {
    case kPaperPreview:
      OpenCanvasControls();
      return kResultHandled;
    case kSourcePreview:
      ChooseSourceImage();
      return kResultHandled;
    case kPresetButton:
      if (CTN3CanvasPresetManager* presets = PresetManager()) {
        (void)presets->ShowPresetMenu(kPresetMenu, this, control->GetWidget());
      }
      return kResultHandled;
    case kSourceButton: {
      vCArray<int32_t> disabled;
      // The menu's clear item is greyed out while there is no source to clear.
      if (source_ == nullptr) (void)disabled.Add(static_cast<int32_t>(kClearSourceItem));
      CTN3MenuInfo menu;
      menu.menu_resource_id = kSourceMenu;
      menu.anchor_widget = control->GetWidget();
      menu.anchor_point = 2;
      menu.disabled_ids = &disabled;
      ShowControlMenu(menu, this);
      return kResultHandled;
    }
    default:
      return kResultSuccess;
  }
}

ResultCode CTN3NewFile::OnMenuChoice(int32_t text_list_id, int64_t value) {
  // Once the choice comes from the source menu it counts as handled, whichever item it was. From
  // the preset menu just the item that opens the canvas controls is taken here.
  if (text_list_id == kSourceMenu) {
    if (value == kChooseSourceItem) ChooseSourceImage();
    if (value == kClearSourceItem) ClearSourceImage(1);
    return kResultHandled;
  }
  if (text_list_id == kPresetMenu && value == kCanvasControlsItem) {
    OpenCanvasControls();
    return kResultHandled;
  }
  return kResultSuccess;
}

// ---- closing ----

ResultCode CTN3NewFile::OnDismiss(int32_t, int32_t, int64_t) {
  // A size still being typed counts: the field gives it up as the dialog
  // takes the keyboard from it.
  if (measure_ != nullptr) ClearRootFocus(measure_->GetWidget());
  DeleteCanvasControls();
  return kResultSuccess;
}

ResultCode CTN3NewFile::OnDismissed(int64_t result) {
  // Kept because OnClosed gets no argument and has to know whether the dialog ended with OK.
  result_ = result;
  return kResultSuccess;
}

ResultCode CTN3NewFile::OnClosed() {
  // OnClosed makes the painting only with an OK result and a size entry. An OK without the entry
  // falls through to the cancel path.
  if (result_ == kPaneResultOK && measure_ != nullptr) {
    if (preset_ == nullptr) return kResultSuccess;
    return MakePainting();
  }
  // On cancel the modified word goes back to its value from before the dialog. The preview canvas
  // and source are freed here only if that worked; otherwise they wait for the destructor.
  int32_t saved = saved_modified_;
  const ResultCode restored = ui_backbone::Tell(this, kModifiedWord, &saved);
  if (restored == kResultSuccess) {
    delete preview_canvas_;
    preview_canvas_ = nullptr;
    DropSource();
  }
  return restored;
}

ResultCode CTN3NewFile::MakePainting() {
  // Relies on OnClosed having checked preset_ and measure_, which are used below without a test.
  // An empty path stands for no source picture, and the name stays empty if there is no
  // application or backbone.
  const vCString source = source_ != nullptr ? source_->GetPath() : vCString();
  vCString name;
  if (CKDWApp* app = GetKDWApp(); app != nullptr && app->GetBackbone() != nullptr) {
    name = app->GetBackbone()->GetDocumentManager().MakeUniqueName(vCString());
  }
  PaperSettings paper = *preset_->GetPaper();
  paper.surface = preset_->GetSurface();
  const Point size = measure_->GetPixelSize();
  // The description is given the address of the local paper, whose surface pointer leads into
  // preset_. All of them have to stay alive until the backbone call has returned.
  CProjectInfo description(size.x, size.y, name, source, &paper);
  description.resolution = measure_->GetResolution();
  description.unit = measure_->GetUnit();

  // Holds the main window's backdrop while the painting is replaced. With no main window the hold
  // is given a null pointer.
  HoldBackdrop hold(dynamic_cast<CBackdrop*>(GetMainWindow() != nullptr ? GetMainWindow()->GetBackdrop() : nullptr));
  vCAppServices* services = GetAppServices();
  if (services == nullptr || services->AreTicksOn() == 0) (void)SendToUIManagerFlagged(kReleaseStencils, this, 0, 0);
  vCProgress progress(100, vCString(), vCProgress::kModeBusy);
  const int64_t param = ParamFromPointer(&description);
  const ResultCode made = SendToBackboneFlagged(kNewPainting, this, ParamLow(param), ParamHigh(param));
  // The error has been shown by the time this returns, so the result is still success. The preview
  // canvas and source are left for the destructor.
  if (made != kResultSuccess) {
    if (CAppBase* app = GetApp()) (void)app->ShowErrorMessage(made, LoadAppString(kPaintingFailedText));
    return kResultSuccess;
  }
  // The hold has to end before the refresh below, which is meant to show the new painting.
  hold.ReleaseBackdropHold();
  if (CWindowBase* main = GetMainWindow(); main != nullptr && main->GetBackdrop() != nullptr) {
    (void)main->GetBackdrop()->Refresh();
  }
  delete preview_canvas_;
  preview_canvas_ = nullptr;
  DropSource();
  return kResultSuccess;
}
