/*
 * Edits the paper and pattern of a canvas through pickers, sliders, a toggle and a colour swatch.
 * The modal flag decides what is edited: a modal pane changes its own private preset and hands it
 * over on OK, while a plain one reads the settings from the backbone and sends changes back. Build
 * attaches the controls, SyncControls carries the settings to them and OnValueChanged carries
 * slider moves the other way. Because a plain pane asks the canvas afresh on each read, a change
 * has to be sent before the next sync or it is lost.
 */
#include "app/ui/panes/canvas_controls.h"

#include <cmath>

#include "app/canvas/proxy_canvas.h"
#include "app/cells/transform_records.h"
#include "app/layers/layer_services.h"
#include "app/layers/project_info.h"
#include "app/ui/backbone_requests.h"
#include "app/ui/canvas_preset.h"
#include "app/ui/canvas_preset_manager.h"
#include "app/ui/controls/borderless_button.h"
#include "app/ui/controls/pattern_picker.h"
#include "app/ui/controls/slider.h"
#include "app/ui/controls/tab_control.h"
#include "app/ui/controls/toggle_control.h"
#include "app/ui/controls/xy_measure.h"
#include "app/ui/file_location_manager.h"
#include "app/ui/fit_widget_text.h"
#include "app/ui/panes/pane_factory.h"
#include "app/ui/pods/tool_preview.h"
#include "app/ui/ui_manager.h"
#include "app/ui/ui_setup_records.h"
#include "framework/core/colour_record.h"
#include "framework/core/error_report.h"
#include "framework/core/path.h"
#include "framework/imaging/image.h"
#include "framework/imaging/image_copy.h"
#include "framework/imaging/image_depths.h"
#include "framework/imaging/pixel_navigator.h"
#include "framework/text_widgets/caption_widget.h"
#include "framework/ui/app_base.h"
#include "framework/ui/co_widget.h"
#include "framework/ui/widget.h"
#include "platform/clock.h"

namespace {

using namespace canvas_controls;

constexpr uint32_t kPresetCaptionText = 0xB2D06061u;
constexpr uint32_t kLightingLabelText = 0xB2DFA09Cu;
constexpr int32_t kOpacityLabel = static_cast<int32_t>(0xB2D05E65u);
constexpr int32_t kReflectLabel = static_cast<int32_t>(0xB2D05F1Au);
constexpr int32_t kScaleLabel = static_cast<int32_t>(0xB2D05F81u);
constexpr int32_t kDepthLabel = static_cast<int32_t>(0xB2D05F80u);
constexpr int32_t kPatternScaleLabel = static_cast<int32_t>(0xB2D05E93u);
constexpr uint32_t kNotLoadedText = 0xB2D05EECu;
constexpr uint32_t kPictureFailedText = 0xB2D05EEEu;
constexpr uint32_t kAddPresetTitle = 0xB2D060EFu;
constexpr uint32_t kPresetExtensionText = 213;
constexpr uint32_t kSetUp = 0xFF000002u;
constexpr uint32_t kOpened = 0xFF000004u;
constexpr uint32_t kFrontChanged = 0xFF00120Au;
constexpr uint32_t kUIShutdown = 0xFF0010F6u;
constexpr CommandId kShowPreciseColour = 0xB2DFA1CDu;
constexpr CommandId kTriggerFloatingColour = 0xB2DFA1DEu;
constexpr CommandId kSetCanvasColour = 0xB2DFA1C0u;
constexpr CommandId kShowGrainPicker = 0xB2DFA1C2u;
constexpr CommandId kShowPatternPane = 0xB2DFA1F5u;
constexpr CommandId kShowAddToCategory = 0xB2DFA1D5u;
constexpr uint32_t kLongPressMilliseconds = 500;

// Gives null when there is no UI manager, so callers test the result before use.
CTN3CanvasPresetManager* PresetManager() {
  CTN3UIManager* ui = GetAppUIManager();
  return ui != nullptr ? ui->GetCanvasPresetManager() : nullptr;
}

// The 64-bit parameter travels as two 32-bit halves and the command's result is dropped. Several
// callers pass the address of a local, which is good only until the call returns.
void RunCommand(CommandId id, int64_t param, vCCmdTarget* target) {
  if (CTN3UIManager* ui = GetAppUIManager()) (void)ui->ExecuteCommand(id, ParamLow(param), ParamHigh(param), target, 0);
}

// A picture of the widget's size, white; null without pixels.
CImage* NewPreview(const CWidget* widget) {
  // A widget without area gets no picture. In Build this makes the picker, and with it the whole
  // pane, fail.
  if (widget == nullptr || widget->GetWidth() <= 0 || widget->GetHeight() <= 0) return nullptr;
  auto* image = new CImage(widget->GetWidth(), widget->GetHeight());
  if (image == nullptr) return nullptr;
  if (image->HasPixels() == 0) {
    image->destroy(1);
    return nullptr;
  }
  CImNav(image).Fill(0xFFFFFFFFu);
  return image;
}

// The preview tiled with the picture from its top-left corner, else white.
void TileOrWhite(CImage* preview, CImageBase* picture) {
  if (preview == nullptr) return;
  // Tiling that fails part way is covered as well: the white fill goes over whatever was drawn.
  if (picture == nullptr || picture->HasPixels() == 0 || TileImageInto(preview, picture, 0) != kResultSuccess) {
    CImNav(preview).Fill(0xFFFFFFFFu);
  }
}

// The 8-bit grain tiled over the preview as grey, else white.
void TileGrainOrWhite(CImage* preview, CImage8* grain) {
  if (preview == nullptr) return;
  CImNav out(preview);
  // The size tests also keep the modulo below from dividing by zero.
  if (grain == nullptr || grain->HasPixels() == 0 || grain->GetWidth() <= 0 || grain->GetHeight() <= 0) {
    out.Fill(0xFFFFFFFFu);
    return;
  }
  CImNav8 in(grain);
  if (out.IsValid() == 0 || in.IsValid() == 0) {
    out.Fill(0xFFFFFFFFu);
    return;
  }
  // Coordinates wrap at the grain's edges: with a grain 64 pixels wide, preview column 70 reads
  // source column 6.
  for (int32_t y = 0; y < out.GetHeight(); ++y) {
    CPixel* row = out.GetRow(y);
    const uint8_t* source = in.GetRow(y % in.GetHeight());
    for (int32_t x = 0; x < out.GetWidth(); ++x) {
      const uint32_t g = source[x % in.GetWidth()];
      // One grey byte fills all three colour channels under full alpha, so 0x80 becomes
      // 0xFF808080.
      row[x] = 0xFF000000u | (g << 16) | (g << 8) | g;
    }
  }
}

// The last folder name of a file's path.
vCString FolderName(const vCString& path) {
  // Walks back to the last backslash. In "Papers\Rough\a.x" end stops at 12, and without a
  // backslash it ends at -1.
  int32_t end = path.GetLength() - 1;
  while (end >= 0 && path[end] != u'\\') --end;
  // Walks on to the backslash before the folder, or to -1 when the folder begins the path. In the
  // example above start stops at 6.
  int32_t start = end - 1;
  while (start >= 0 && path[start] != u'\\') --start;
  // The example gives Mid(7, 5), "Rough". A path with no backslash, or with its only one in front
  // as in "\a.x", fails the test and gives an empty name.
  return end > start + 1 ? path.Mid(start + 1, end - start - 1) : vCString();
}

// Tells the controls whose values live in PaperSettings from the pattern's two sliders, whose
// values live in SurfaceSettings and are sent one at a time.
bool IsPaperControl(int32_t id) {
  return id == kLighting || id == kOpacity || id == kReflect || id == kGrainScale || id == kGrainDepth;
}

}  // namespace

CTN4CanvasControls::CTN4CanvasControls() {
  paneId = kPaneId;
  panelStateId = kPanelStateId;
  hasButtonBar = 1;
}

CTN4CanvasControls::~CTN4CanvasControls() {
  // The preset menu is opened with this pane as its requester, so the manager has to drop the
  // pointer before the pane is gone.
  if (CTN3CanvasPresetManager* presets = PresetManager()) presets->ForgetRequester(this);
  if (paper_preview_ != nullptr) paper_preview_->destroy(1);
  if (grain_preview_ != nullptr) grain_preview_->destroy(1);
  if (pattern_preview_ != nullptr) pattern_preview_->destroy(1);
  DeletePreviewCanvas();
  delete private_preset_;
  // The modal preset pane is made with deleteWhenClosed off, so closing it leaves it alive and
  // this pane has to destroy it.
  if (preset_picker_ != nullptr) {
    preset_picker_->DestroyWidgets();
    preset_picker_->destroy(1);
  }
}

// ---- building ----

void CTN4CanvasControls::MakePreviewCanvas(CWidget* picture) {
  // Sets up a small canvas of its own, the size of the picker's picture, on which paper samples
  // are drawn without touching the open painting.
  InstallToolPreviewHost();
  preview_canvas_ = new CProxyCanvas();
  if (preview_canvas_ == nullptr) return;
  preview_canvas_->previewColour = 0xFFFFFFFFu;
  CProjectInfo project(picture->GetWidth(), picture->GetHeight(), vCString(), vCString(), nullptr);
  const int64_t param = ParamFromPointer(&project);
  // The canvas must be attached before it takes the set-up message. If either step fails it is
  // deleted, and RenderPaperPreview then paints plain white instead.
  if (preview_canvas_->AttachStandalone() != kResultSuccess ||
      preview_canvas_->HandleMessage(kSetUp, this, ParamLow(param), ParamHigh(param), 1) != kResultSuccess) {
    DeletePreviewCanvas();
  }
}

void CTN4CanvasControls::DeletePreviewCanvas() {
  delete preview_canvas_;
  // RenderPaperPreview tests this pointer, and the destructor calls here again after a failed
  // set-up, so it must not keep the old address.
  preview_canvas_ = nullptr;
}

// The three pickers are required and a missing one fails the build. The toggle, the swatch and the
// sliders are optional: later code looks controls up by id and passes over the absent ones.
ResultCode CTN4CanvasControls::Build(int32_t, int32_t) {
  CWidget* content = contentWidget != nullptr ? contentWidget : rootWidget;
  if (content == nullptr) return kResultCreateFailed;
  CTN3UIManager* ui = GetAppUIManager();
  // The lighting's label is the menu command's text, of the interface's own
  // table; the others are the application's.
  const vCString lighting = ui != nullptr ? ui->LoadStringById(kLightingLabelText) : vCString();
  auto text = [](uint32_t id) { return LoadAppString(id); };
  // A control whose widget is missing is passed over; one that does not
  // attach goes.
  auto attach = [this](CTN3Control* control, CWidget* widget, int64_t argument) -> CTN3Control* {
    if (control == nullptr) return nullptr;
    // A control counts only once it is both attached and in the list. If either step fails it is
    // destroyed here, so the caller owns nothing.
    if (control->Attach(widget, this, argument, 0, -1) != kResultSuccess || controls.Add(control) != kResultSuccess) {
      control->destroy(1);
      return nullptr;
    }
    return control;
  };
  // Attaches a picker and makes a preview exactly the size of its picture widget. The preview is
  // stored in a member at once, so the destructor frees it even if a later step of Build fails.
  auto picker_on = [&](int32_t id, const CTN4PatternPickerData& data, CImage** preview) -> ResultCode {
    CWidget* widget = content->FindById(id);
    if (widget == nullptr) return kResultCreateFailed;
    if (attach(new CTN4PatternPicker(), widget, ParamFromPointer(&data)) == nullptr) return kResultCreateFailed;
    CWidget* picture = widget->FindById(pattern_picker::kPicture);
    if (picture == nullptr) return kResultCreateFailed;
    if (preview != nullptr) {
      *preview = NewPreview(picture);
      if (*preview == nullptr) return kResultCreateFailed;
    }
    return kResultSuccess;
  };
  // Minimum and maximum are the range the slider shows. Its position runs from 0 to 1, and
  // SliderValue maps one to the other.
  auto slider_on = [&](int32_t id, int32_t label, int32_t percent, float minimum, float maximum, int32_t centred) {
    CWidget* widget = content->FindById(id);
    if (widget == nullptr) return;
    CTN4SliderCreator creator(-1, percent, 1, minimum, maximum);
    creator.label = text(static_cast<uint32_t>(label));
    // A drag reports its steps apart from its end, which alone reaches
    // the canvas.
    creator.live = 0;
    creator.centred = centred;
    // The depth shows as a plain number.
    if (percent == 0) creator.suffix = vCString(u"_");
    (void)AddSlider(widget, creator);
  };

  CTN4PatternPickerData preset_data;
  preset_data.menu_on = 0;
  preset_data.default_caption = text(kPresetCaptionText) + vCString(u"...");
  if (content->FindById(kPresetPicker) == nullptr) return kResultCreateFailed;
  ResultCode code = picker_on(kPresetPicker, preset_data, &paper_preview_);
  if (code != kResultSuccess) return code;
  // The lookups need no null test here: picker_on has just succeeded, which proves both the picker
  // widget and its picture exist.
  MakePreviewCanvas(content->FindById(kPresetPicker)->FindById(pattern_picker::kPicture));

  if (CWidget* widget = content->FindById(kLighting)) {
    if (auto* toggle = static_cast<CTN4ToggleControl*>(attach(new CTN4ToggleControl(), widget, 0))) {
      if (auto* label = dynamic_cast<CTxWidget*>(widget->FindById(CTN4ToggleControl::kLabelId))) {
        (void)label->SetText(lighting, 0, 0);
        FitWidgetText(label, 0, 14.0f, 10.0f);
      }
      (void)toggle;
    }
  }
  if (CWidget* widget = content->FindById(kSwatch)) {
    if (AddBorderlessButton(widget, -1, 0, -1) != nullptr) {
      if (CWidget* shade = widget->FindById(kSwatchShade)) (void)textWidgets.Add(shade);
    }
  }
  slider_on(kOpacity, kOpacityLabel, 1, 0.0f, 1.0f, 0);
  slider_on(kReflect, kReflectLabel, 1, 0.0f, 1.0f, 0);
  (void)AddTabControl(content->FindById(kTabs), kTabList, -1);

  CTN4PatternPickerData grain_data;
  grain_data.square_picture = 0;
  grain_data.sixth_value = 0;
  if ((code = picker_on(kGrainPicker, grain_data, &grain_preview_)) != kResultSuccess) return code;
  slider_on(kGrainScale, kScaleLabel, 1, 0.5f, 4.0f, 0);
  // The shown range of -100 to 100 stands for a stored depth of -1 to 1, with zero in the middle
  // of the track.
  slider_on(kGrainDepth, kDepthLabel, 0, -100.0f, 100.0f, 1);

  CTN4PatternPickerData pattern_data;
  pattern_data.square_picture = 0;
  pattern_data.sixth_value = 0;
  if ((code = picker_on(kPatternPicker, pattern_data, &pattern_preview_)) != kResultSuccess) return code;
  slider_on(kPatternOpacity, kOpacityLabel, 1, 0.0f, 1.0f, 0);
  slider_on(kPatternScale, kPatternScaleLabel, 1, 0.5f, 4.0f, 0);

  // The controls are filled without a redraw. A modal pane that has no private preset yet has no
  // settings, so this does nothing and SetPreset fills them later.
  SyncControls(-1, 0);
  // Comes last because it links the sliders, which are looked up by id and so must already be
  // attached. It also sets the pane's height for the section.
  SelectSection(kGrainSection, 0);
  return kResultSuccess;
}

// ---- the settings ----

PaperSettings* CTN4CanvasControls::CurrentSettings() {
  // A modal pane gets the private preset's own record, so whatever a caller writes into it is
  // stored at once. The surface pointer is renewed to make sure both halves belong to the same
  // preset.
  if (modal != 0) {
    if (private_preset_ == nullptr) return nullptr;
    PaperSettings* paper = private_preset_->GetPaper();
    paper->surface = private_preset_->GetSurface();
    return paper;
  }
  // Both records are reset first, so that a request nobody answers leaves defaults and not the
  // values of the last call. Pointers from earlier calls stay valid but see the new contents, and
  // unsent edits are gone.
  canvas_paper_ = PaperSettings{};
  canvas_surface_ = SurfaceSettings{};
  canvas_paper_.surface = &canvas_surface_;
  (void)SendToBackbone(kPaperSettings, reinterpret_cast<vCCmdTarget*>(&canvas_paper_), -1, -1);
  // Set again because the record was open to writing during the request, and the pane works with
  // its own surface record.
  canvas_paper_.surface = &canvas_surface_;
  return &canvas_paper_;
}

// For a plain pane this is the surface as the last CurrentSettings left it; nothing is asked
// again. Call CurrentSettings first when fresh values matter.
SurfaceSettings* CTN4CanvasControls::CurrentSurface() {
  if (modal != 0) return private_preset_ != nullptr ? private_preset_->GetSurface() : nullptr;
  return &canvas_surface_;
}

ResultCode CTN4CanvasControls::SetPreset(const CTN3CanvasPreset* preset) {
  // Only a modal pane takes a preset. A plain one shows the canvas, so the call is ignored and
  // still reports success.
  if (preset == nullptr || modal == 0) return kResultSuccess;
  if (private_preset_ == nullptr) private_preset_ = new CTN3CanvasPreset();
  if (private_preset_ == nullptr) return kResultBadParameter;
  (void)private_preset_->CopyFrom(preset);
  SyncControls(-1, 0);
  return kResultSuccess;
}

float CTN4CanvasControls::SliderValue(const CTN3Control* slider, float position) {
  const auto* as_slider = dynamic_cast<const CTN4Slider*>(slider);
  if (as_slider == nullptr || as_slider->GetCreator() == nullptr) return position;
  float low = 0.0f;
  float high = 1.0f;
  as_slider->GetCreator()->GetRange(&low, &high);
  return low + position * (high - low);
}

// The value goes as a message carrying the address of the local float. A control Build passed over
// is ignored.
void CTN4CanvasControls::SetPosition(int32_t control_id, float position) {
  CTN3Control* control = FindControl(control_id);
  if (control == nullptr) return;
  const int64_t param = ParamFromPointer(&position);
  (void)control->HandleMessage(pane_msg::kSetValue, this, ParamLow(param), ParamHigh(param), 1);
}

// Brings one control, or with -1 all of them, in line with the current settings. The paper preview
// is drawn again in either case, since any setting can change how the sample looks.
void CTN4CanvasControls::SyncControls(int32_t control_id, int32_t redraw) {
  PaperSettings* settings = CurrentSettings();
  if (settings == nullptr) return;
  SurfaceSettings* surface = settings->surface;
  // The reverse of the scale steps in OnValueChanged: the stored scale goes through the curve to
  // the shown factor, and from there to a position. The two must stay inverse to each other or the
  // slider would jump on each sync.
  const auto factor_position = [this](int32_t id, float stored) {
    const auto* slider = dynamic_cast<const CTN4Slider*>(FindControl(id));
    // The slider takes the value as it shows it, the factor in percent.
    return slider != nullptr ? slider->ValueToPosition(QuadraticScaleCurve(stored) * 100.0f) : 0.0f;
  };
  const bool all = control_id == -1;
  const auto wanted = [&](int32_t id) { return all || control_id == id; };
  // For a plain pane this reads the settings again into the same member record, so settings and
  // surface above stay valid.
  if (wanted(kPresetPicker)) UpdatePresetCaption();
  if (wanted(kLighting)) {
    if (auto* toggle = dynamic_cast<CTN4ToggleControl*>(FindControl(kLighting))) {
      (void)toggle->SetState(settings->canvasFlag != 0 ? 1 : 0, redraw);
    }
  }
  // Opacity is stored from 0 to 255, so 102 gives position 0.4.
  if (wanted(kOpacity)) SetPosition(kOpacity, static_cast<float>(settings->opacity) / 255.0f);
  if (wanted(kReflect)) SetPosition(kReflect, settings->reflect);
  if (wanted(kSwatch) && contentWidget != nullptr) {
    if (auto* colour = dynamic_cast<CCoWidget*>(contentWidget->FindById(kSwatchColour))) {
      // The alpha byte is forced to full so that the swatch shows a solid colour whatever the
      // settings hold there.
      colour->SetColour(settings->colour | 0xFF000000u, redraw);
    }
  }
  if (wanted(kGrainPicker)) UpdateGrainPreview(settings);
  if (wanted(kGrainScale)) SetPosition(kGrainScale, factor_position(kGrainScale, settings->scale));
  // Moves the depth from -1 to 1 onto 0 to 1: a depth of 0 lands in the middle at 0.5, and -0.5
  // lands at 0.25.
  if (wanted(kGrainDepth)) SetPosition(kGrainDepth, (settings->depth + 1.0f) * 0.5f);
  if (wanted(kPatternPicker)) UpdatePatternPreview(surface, 0);
  if (wanted(kPatternOpacity)) SetPosition(kPatternOpacity, surface != nullptr ? surface->opacity : 0.0f);
  if (wanted(kPatternScale)) {
    SetPosition(kPatternScale, surface != nullptr ? factor_position(kPatternScale, surface->scale) : 0.0f);
  }
  RenderPaperPreview(settings, redraw);
  if (redraw != 0 && rootWidget != nullptr) (void)rootWidget->Refresh();
}

// ---- previews ----

void CTN4CanvasControls::RenderPaperPreview(PaperSettings* settings, int32_t redraw) {
  // Draws a sample of the paper and gives it to the preset picker. Passing a record shows values
  // not yet sent to the canvas; passing null reads the current ones.
  auto* picker = dynamic_cast<CTN4PatternPicker*>(FindControl(kPresetPicker));
  if (paper_preview_ == nullptr || picker == nullptr) return;
  if (settings == nullptr) settings = CurrentSettings();
  if (preview_canvas_ != nullptr && settings != nullptr) {
    (void)preview_canvas_->ApplyPaperSettings(*settings);
    // The sample starts on the top edge at nine tenths of the width, which is x = 180 for a
    // preview 200 wide.
    const Vec2 start{static_cast<float>(std::lround(0.9 * paper_preview_->GetWidth())), 0.0f};
    if (preview_canvas_->RenderPaperSample(start, paper_preview_, kSampleColour) != kResultSuccess) {
      CImNav(paper_preview_).Fill(0xFFFFFFFFu);
    }
  } else {
    CImNav(paper_preview_).Fill(0xFFFFFFFFu);
  }
  (void)picker->SetImage(paper_preview_, redraw);
}

void CTN4CanvasControls::UpdateGrainPreview(PaperSettings* settings) {
  auto* picker = dynamic_cast<CTN4PatternPicker*>(FindControl(kGrainPicker));
  if (grain_preview_ == nullptr || picker == nullptr) return;
  CImage8* grain = settings != nullptr ? settings->grainImage : nullptr;
  // The layer manager answers into the record given as the sender.
  if (grain == nullptr) (void)SendToBackbone(kGrainInUse, reinterpret_cast<vCCmdTarget*>(&grain), -1, -1);
  // With no grain from either source the preview turns white, so an old grain does not linger.
  TileGrainOrWhite(grain_preview_, grain);
  (void)picker->SetImage(grain_preview_, 0);
}

void CTN4CanvasControls::UpdatePatternPreview(SurfaceSettings* surface, int32_t redraw) {
  auto* picker = dynamic_cast<CTN4PatternPicker*>(FindControl(kPatternPicker));
  if (pattern_preview_ == nullptr || picker == nullptr) return;
  SurfaceSettings asked;
  if (surface == nullptr) surface = CurrentSurface();
  if (surface == nullptr && modal == 0) {
    const int64_t param = ParamFromPointer(&asked);
    if (SendToBackbone(kSurfaceSettings, this, ParamLow(param), ParamHigh(param)) == kResultSuccess) surface = &asked;
  }
  TileOrWhite(pattern_preview_, surface != nullptr ? surface->image : nullptr);
  (void)picker->SetImage(pattern_preview_, redraw);
}

// The caption is the name part of the settings' name, read as a file. Settings without a name give
// an empty caption.
void CTN4CanvasControls::UpdatePresetCaption() {
  auto* picker = dynamic_cast<CTN4PatternPicker*>(FindControl(kPresetPicker));
  PaperSettings* settings = CurrentSettings();
  if (picker == nullptr || settings == nullptr) return;
  vCString name;
  if (!settings->name.IsEmpty()) name = vCFRef(settings->name).ExtractName();
  (void)picker->SetCaption(name, 0);
}

// Called once a setting has changed, because the paper then no longer matches the preset it was
// named after. Only a plain pane tells the backbone; a modal pane has no canvas to inform.
void CTN4CanvasControls::ClearPresetCaption() {
  if (auto* picker = dynamic_cast<CTN4PatternPicker*>(FindControl(kPresetPicker))) (void)picker->SetCaption(vCString(), 1);
  if (modal == 0) (void)SendToBackboneFlagged(kPresetNameCleared, this, 0, 0);
}

// ---- sections ----

void CTN4CanvasControls::LinkSliders() {
  // Opacity and reflect are shared by both sections, so the ring of sliders has to be rebuilt when
  // the section changes. With the grain it runs opacity, reflect, grain scale, grain depth and
  // back; with the pattern, the two pattern sliders take the last two places.
  const bool grain = section_ != kPatternSection;
  const struct {
    int32_t id;
    int32_t next;
    int32_t previous;
  } links[] = {
      {kOpacity, kReflect, grain ? kGrainDepth : kPatternScale},
      {kReflect, grain ? kGrainScale : kPatternOpacity, kOpacity},
      {kGrainScale, kGrainDepth, kReflect},
      {kGrainDepth, kOpacity, kGrainScale},
      {kPatternOpacity, kPatternScale, kReflect},
      {kPatternScale, kOpacity, kPatternOpacity},
  };
  // All six sliders are linked on each call. Those of the hidden section still point at the shared
  // ones, but nothing shared points at them, so the ring passes them by.
  for (const auto& link : links) {
    auto* slider = dynamic_cast<CTN4Slider*>(FindControl(link.id));
    if (slider == nullptr) continue;
    // A neighbour that was not built becomes null here, which ends the chain at that side.
    slider->SetNextSlider(dynamic_cast<CTN4Slider*>(FindControl(link.next)));
    slider->SetPreviousSlider(dynamic_cast<CTN4Slider*>(FindControl(link.previous)));
  }
}

void CTN4CanvasControls::SelectSection(int32_t section_id, int32_t flags) {
  // Choosing the section already shown costs nothing and does not resize the pane.
  if (section_id == section_) return;
  CWidget* content = contentWidget != nullptr ? contentWidget : rootWidget;
  if (content == nullptr) return;
  CWidget* shown = content->FindById(section_id);
  if (section_ != -1) {
    if (CWidget* previous = content->FindById(section_)) previous->SetVisible(0, 0);
  }
  if (shown != nullptr) shown->SetVisible(1, 0);
  // Must be set before LinkSliders, which reads it to decide between the grain and the pattern
  // sliders.
  section_ = section_id;
  LinkSliders();
  // The pane ends at the lower edge of the section: a section at y = 300 with a height of 120
  // gives 420.
  if (shown != nullptr) (void)SetSize(-1, shown->GetPosition().y + shown->GetHeight(), 0, flags);
}

// ---- messages ----

ResultCode CTN4CanvasControls::OnMessage(uint32_t message, vCCmdTarget* sender, int32_t low, int32_t high,
                                         int32_t set) {
  switch (message) {
    case kSetUp:
    case kOpened:
    case kPaperSettings:
    case kFrontChanged:
      // A hidden pane skips the work, and a modal one ignores the canvas because it shows its
      // private preset.
      if (IsShown() && set != 0 && modal == 0) SyncControls(-1, 1);
      return kResultSuccess;
    case kLightingChanged:
      if (set != 0 && IsShown() && modal == 0) {
        // The lighting belongs to the preset, so switching it elsewhere also ends the match with
        // the preset's name.
        ClearPresetCaption();
        SyncControls(kLighting, 1);
      }
      return kResultSuccess;
    case kColourFromPicker:
    case kColourChosen: {
      // A floating picker's reply names the pane it answers.
      if (message == kColourFromPicker && sender != this) return kResultSuccess;
      const auto* colour = PointerFromParam<const ColourRecord>(low, high);
      PaperSettings* settings = CurrentSettings();
      if (colour == nullptr || settings == nullptr) return kResultSuccess;
      settings->colour = ColourToARGB(*colour) | 0xFF000000u;
      // Sent before the sync below, which for a plain pane reads the settings back from the canvas
      // and would otherwise bring the old colour back.
      if (modal == 0) ApplyPaper(settings);
      SyncControls(-1, 1);
      return kResultHandled;
    }
    case kPatternChanged:
      // The pane's own change is followed by a full sync where it is sent, so its echo is dropped.
      if (sender == this) return kResultSuccess;
      // The order matters for a plain pane: this call reads the settings afresh, and the pattern
      // preview below then takes the surface it left behind.
      RenderPaperPreview(nullptr, 0);
      UpdatePatternPreview(nullptr, 1);
      return kResultSuccess;
    case pattern_picker::kClickedWithoutMenu:
      // The two halves of the parameter join to the id of the picker that was clicked.
      if (JoinParam(low, high) == kPresetPicker) {
        if (CTN3CanvasPresetManager* presets = PresetManager()) {
          CTN3Control* picker = FindControl(kPresetPicker);
          (void)presets->ShowPresetMenu(kPresetMenu, this, picker != nullptr ? picker->GetWidget() : nullptr);
        }
        return kResultHandled;
      }
      return kResultSuccess;
    case pattern_picker::kFirstChosen:
      // Cancelling the file dialog also counts as handled, since LoadGrainFile reports success for
      // it.
      if (JoinParam(low, high) == kGrainPicker) return LoadGrainFile() == kResultSuccess ? kResultHandled : kResultSuccess;
      if (JoinParam(low, high) == kPatternPicker) {
        return LoadPatternFile() == kResultSuccess ? kResultHandled : kResultSuccess;
      }
      return kResultSuccess;
    case pattern_picker::kSecondChosen:
      if (JoinParam(low, high) == kGrainPicker) RunCommand(kShowGrainPicker, -1, this);
      if (JoinParam(low, high) == kPatternPicker) RunCommand(kShowPatternPane, 0, this);
      return kResultSuccess;
    case pattern_picker::kThirdChosen:
      if (JoinParam(low, high) == kPatternPicker) {
        if (modal != 0) {
          if (private_preset_ != nullptr) {
            // Works on a copy with only the picture removed, so the pattern's opacity and scale
            // survive for the next picture.
            SurfaceSettings none = *private_preset_->GetSurface();
            none.image = nullptr;
            (void)private_preset_->SetFrom(private_preset_->GetPaper(), &none);
          }
        } else {
          // The message carries the address of an image pointer, and a null one there takes the
          // pattern off the canvas.
          CImage* none = nullptr;
          const int64_t param = ParamFromPointer(&none);
          (void)SendToBackboneFlagged(kPatternChanged, this, ParamLow(param), ParamHigh(param));
        }
        SyncControls(-1, 1);
      }
      return kResultSuccess;
    case kCategoryFile: {
      // The dialog answers with the file the new preset takes, in the
      // folder of the category chosen.
      const auto* setup = dynamic_cast<const CTN4AddToCategorySetup*>(sender);
      const auto* file = PointerFromParam<const vCFRef>(low, high);
      CTN3CanvasPresetManager* presets = PresetManager();
      // The key shows that the answer belongs to the request made in OnMenuChoice. The collection
      // is tested here because it is used directly below.
      if (setup == nullptr || setup->key != kAddToCategorySetupId || file == nullptr || file->GetPath().IsEmpty() ||
          presets == nullptr || presets->GetPresetCollection() == nullptr) {
        return kResultSuccess;
      }
      // The category is found by the name of the folder the file lies in, so the file's path must
      // end in category folder and file name.
      const int32_t key = presets->GetPresetCollection()->IndexOfCategoryByName(FolderName(file->GetPath()));
      (void)presets->AddPreset(key, file);
      return kResultHandled;
    }
    case canvas_preset_manager::kPresetChosen:
      (void)ApplyChosenPreset(PointerFromParam<const vCFRef>(low, high));
      return kResultHandled;
    case kPresetEdited: {
      auto* pane = dynamic_cast<CTN5Pane*>(sender);
      const auto* file = PointerFromParam<const vCFRef>(low, high);
      if (pane == nullptr || file == nullptr || file->GetPath().IsEmpty()) return kResultSuccess;
      // The sender decides what the file means: a whole preset from the preset pane, a grain or a
      // pattern from the other two. Files from any other pane are ignored.
      const int32_t from = pane->GetPaneId();
      if (from == kCanvasPresetPaneId) {
        (void)ApplyChosenPreset(file);
        return kResultHandled;
      }
      if (from != kPatternPaneId && from != kGrainPaneId) return kResultSuccess;
      const bool grain = from == kGrainPaneId;
      ResultCode loaded = kResultSuccess;
      if (modal != 0) {
        if (private_preset_ == nullptr) return kResultSuccess;
        loaded = grain ? private_preset_->LoadGrainFromFile(*file) : private_preset_->LoadTextureFromFile(*file);
        // A new grain touches only its own picker, and SyncControls redraws the paper preview
        // anyway. A new pattern refreshes everything.
        if (loaded == kResultSuccess) SyncControls(grain ? kGrainPicker : -1, 1);
      } else {
        CTN3CanvasPresetManager* presets = PresetManager();
        if (presets == nullptr) return kResultSuccess;
        loaded = grain ? presets->ApplyGrainFile(file) : presets->ApplyTextureFile(file);
        if (loaded == kResultSuccess) SyncControls(-1, 1);
      }
      if (loaded != kResultSuccess) ReportError(kResultFileReadWriteError, LoadAppString(kPictureFailedText));
      return kResultHandled;
    }
    case kUIShutdown:
      return kResultSuccess;
    default:
      return kResultSuccess;
  }
}

// ---- the controls ----

void CTN4CanvasControls::ApplyPaper(PaperSettings* settings) {
  // The record carries the paper only: the pattern stays as it is.
  SurfaceSettings* surface = settings->surface;
  settings->surface = nullptr;
  // Edited paper goes out without a name, which keeps the canvas from showing the preset's name
  // for settings that differ from it.
  settings->name = vCString();
  (void)SendToBackboneFlagged(kPaperSettings, reinterpret_cast<vCCmdTarget*>(settings), -1, -1);
  // The caller keeps using the record, for instance to draw the preview, so its surface has to be
  // put back.
  settings->surface = surface;
}

ResultCode CTN4CanvasControls::OnValueChanged(CTN3Control* control, float value, int32_t final) {
  if (control == nullptr) return kResultSuccess;
  const int32_t id = control->GetControlId();
  if (id == kTabs) {
    // The tab control reports 0 for the grain and anything else for the pattern.
    SelectSection(value != 0.0f ? kPatternSection : kGrainSection, 1);
    return kResultSuccess;
  }
  if (!IsPaperControl(id) && id != kPatternOpacity && id != kPatternScale) return kResultSuccess;
  CAppBase* app = GetApp();
  // Steps of a drag only change the preview. The end of the drag reaches the canvas, and with
  // Shift held so does each step.
  const bool apply = final != 0 || (app != nullptr && app->IsShiftDown() != 0);
  PaperSettings* settings = CurrentSettings();
  if (settings == nullptr) return kResultSuccess;
  SurfaceSettings* surface = settings->surface;
  if (IsPaperControl(id)) {
    switch (id) {
      case kLighting: settings->canvasFlag = value != 0.0f ? 1 : 0; break;
      case kOpacity: settings->opacity = RoundToInt32(value * 255.0f); break;
      case kReflect: settings->reflect = value; break;
      // Position to shown factor, then through the inverse curve to the stored scale. The opposite
      // way is factor_position in SyncControls.
      case kGrainScale: settings->scale = InverseQuadraticScaleCurve(SliderValue(control, value)); break;
      // Depth: position 0.75 gives 0.5, and the middle gives 0.
      default: settings->depth = value * 2.0f - 1.0f; break;
    }
    if (apply) {
      ClearPresetCaption();
      // A modal pane needs no sending, because the record is the private preset's own and already
      // holds the value.
      if (modal == 0) ApplyPaper(settings);
    }
  } else if (surface != nullptr) {
    // Holds the number to send: the position itself for the opacity, the converted scale
    // otherwise.
    float stored = value;
    if (id == kPatternOpacity) {
      surface->opacity = value;
    } else {
      stored = InverseQuadraticScaleCurve(SliderValue(control, value));
      surface->scale = stored;
    }
    // Pattern values have messages of their own, since ApplyPaper leaves the surface out.
    if (apply && modal == 0) {
      const int64_t param = ParamFromPointer(&stored);
      (void)SendToBackboneFlagged(id == kPatternOpacity ? kPatternOpacitySet : kPatternScaleSet, this,
                                  ParamLow(param), ParamHigh(param));
    }
    if (apply) ClearPresetCaption();
  }
  // Uses the record in hand and not a fresh one: in a plain pane the steps of a drag are not on
  // the canvas yet and would vanish from the preview.
  RenderPaperPreview(settings, 1);
  return kResultSuccess;
}

ResultCode CTN4CanvasControls::OnControlPressed(CTN3Control* control, Point) {
  if (control == nullptr || control->GetControlId() != kSwatch) return kResultSuccess;
  PaperSettings* settings = CurrentSettings();
  if (settings == nullptr) return kResultHandled;
  CAppBase* app = GetApp();
  if (app == nullptr) return kResultSuccess;
  // Held long enough, the press floats a colour picker instead of clicking.
  const uint32_t pressed = plat::MillisecondClock();
  // Waits while the button is down and lets messages through meanwhile. Releasing it within the
  // 500 milliseconds ends the loop, and the press goes on as an ordinary click.
  while (app->IsPrimaryButtonDown() != 0) {
    if (plat::MillisecondClock() - pressed >= kLongPressMilliseconds) {
      ColourRecord colour;
      SetColourFromARGB(colour, settings->colour | 0xFF000000u);
      RunCommand(kTriggerFloatingColour, ParamFromPointer(&colour), this);
      return 3;
    }
    if (app->YieldToMessages(1) != kResultSuccess) break;
  }
  return kResultSuccess;
}

ResultCode CTN4CanvasControls::OnButton(CTN3Control* control, Point) {
  if (control == nullptr || control->GetControlId() != kSwatch) return kResultSuccess;
  PaperSettings* settings = CurrentSettings();
  if (settings == nullptr) return kResultSuccess;
  ColourRecord colour;
  SetColourFromARGB(colour, settings->colour | 0xFF000000u);
  RunCommand(kShowPreciseColour, ParamFromPointer(&colour), this);
  return kResultHandled;
}

// Only an OK is reported, and only when there is a target. A modal pane passes its private preset
// by address, which the destructor deletes, so the receiver must take what it needs from it in
// time. A plain pane passes null.
ResultCode CTN4CanvasControls::OnDismissed(int64_t result) {
  if (result != kPaneResultOK || target == nullptr) return kResultSuccess;
  const int64_t param = ParamFromPointer(modal != 0 ? private_preset_ : nullptr);
  (void)target->HandleMessage(kPresetEdited, this, ParamLow(param), ParamHigh(param), 1);
  return kResultSuccess;
}

// ---- the preset menu and the files ----

ResultCode CTN4CanvasControls::OnMenuChoice(int32_t text_list_id, int64_t value) {
  if (text_list_id != kPresetMenu) return kResultSuccess;
  CTN3CanvasPresetManager* presets = PresetManager();
  switch (value) {
    case kCanvasColourItem: {
      // White stands in when nobody answers the request for the canvas's own colour.
      uint32_t colour = 0xFFFFFFFFu;
      (void)ui_backbone::Ask(this, kCanvasOwnColour, &colour);
      if (modal == 0) {
        // A plain pane leaves the change to the command, while a modal one writes the colour into
        // its private preset and syncs itself.
        RunCommand(kSetCanvasColour, static_cast<int64_t>(colour), this);
      } else if (PaperSettings* settings = CurrentSettings()) {
        settings->colour = colour;
        SyncControls(-1, 1);
      }
      return kResultHandled;
    }
    case kCopyItem:
      (void)CopyCanvasPreset();
      return kResultHandled;
    case kForgetItem:
      // Empties the copied preset, after which PasteCopiedPreset finds nothing and reports a bad
      // parameter.
      if (presets != nullptr) (void)presets->SetCurrentPreset(nullptr);
      return kResultHandled;
    case kPresetPaneItem:
      OpenPresetPane();
      return kResultHandled;
    case kAddToCategoryItem: {
      if (presets == nullptr) return kResultHandled;
      // The setup is a local and ends with this case. Its key is what the kCategoryFile answer is
      // matched against.
      CTN4AddToCategorySetup setup(presets->GetPresetCollection(), LoadAppString(kAddPresetTitle),
                                   LoadAppString(kPresetExtensionText), kAddToCategorySetupId);
      RunCommand(kShowAddToCategory, ParamFromPointer(&setup), this);
      return kResultHandled;
    }
    case kPasteItem:
      return PasteCopiedPreset() == kResultSuccess ? kResultHandled : kResultSuccess;
    default:
      return kResultHandled;
  }
}

void CTN4CanvasControls::OpenPresetPane() {
  // A plain pane opens the shared preset pane through the UI manager. A modal one needs an
  // instance of its own that reports to it, made on first use and shown again later.
  if (modal == 0) {
    if (CTN3UIManager* ui = GetAppUIManager()) (void)ui->OpenPane(kCanvasPresetPaneId, 0, 0, this, 0, nullptr);
    return;
  }
  if (preset_picker_ == nullptr) {
    const PaneConstructor make = GetPaneClass(kCanvasPresetPaneId);
    CTN5Pane* pane = make != nullptr ? make() : nullptr;
    if (pane == nullptr) return;
    // These fields are set before Create. With deleteWhenClosed off, the pane outlives its closing
    // and can be reused.
    pane->modal = 1;
    pane->deleteWhenClosed = 0;
    pane->panelStateId = -1;
    pane->placeFreshly = 1;
    if (pane->Create(this, nullptr, 0, 0) != kResultSuccess) {
      pane->destroy(1);
      return;
    }
    // Kept only after Create succeeded, so a failed attempt is tried afresh next time.
    preset_picker_ = pane;
  }
  (void)preset_picker_->Show(1, 1, 0, 0, this);
}

ResultCode CTN4CanvasControls::CopyCanvasPreset() {
  CTN3CanvasPresetManager* presets = PresetManager();
  if (presets == nullptr) return kResultSuccess;
  if (modal != 0) return private_preset_ != nullptr ? presets->SetCurrentPreset(private_preset_) : kResultSuccess;
  PaperSettings* paper = CurrentSettings();
  CTN3CanvasPreset copy;
  // In a plain pane CurrentSettings returns the address of a member, so paper cannot be null here.
  // The copy is a local and ends with the call.
  const ResultCode code = copy.SetFrom(paper, paper->surface);
  if (code != kResultSuccess) return code;
  return presets->SetCurrentPreset(&copy);
}

ResultCode CTN4CanvasControls::PasteCopiedPreset() {
  CTN3CanvasPresetManager* presets = PresetManager();
  CTN3CanvasPreset* copy = presets != nullptr ? presets->GetCurrentPreset() : nullptr;
  if (copy == nullptr) return kResultBadParameter;
  if (modal != 0) {
    if (private_preset_ == nullptr) private_preset_ = new CTN3CanvasPreset();
    if (private_preset_ == nullptr) return kResultBadParameter;
    (void)private_preset_->CopyFrom(copy);
    SyncControls(-1, 1);
    return kResultSuccess;
  }
  // A copy of the record, so that pointing it at the preset's surface leaves the copied preset
  // unchanged.
  PaperSettings paper = *copy->GetPaper();
  paper.surface = copy->GetSurface();
  // Unlike ApplyPaper this sends paper, pattern and name together, as a whole preset is replaced.
  // A refusal is reported and the controls keep what they show.
  if (SendToBackboneFlagged(kPaperSettings, reinterpret_cast<vCCmdTarget*>(&paper), -1, -1) != kResultSuccess) {
    ReportError(kResultBadParameter, LoadAppString(kNotLoadedText));
    return kResultBadParameter;
  }
  SyncControls(-1, 1);
  return kResultSuccess;
}

ResultCode CTN4CanvasControls::ApplyChosenPreset(const vCFRef* file) {
  if (file == nullptr || file->GetPath().IsEmpty()) return kResultSuccess;
  if (modal != 0) {
    if (private_preset_ == nullptr) private_preset_ = new CTN3CanvasPreset();
    if (private_preset_ == nullptr) return kResultSuccess;
    // When the file cannot be loaded, the user is told and the controls are not synced.
    if (private_preset_->LoadFromFile(*file) != kResultSuccess) {
      ReportError(kResultBadParameter, LoadAppString(kNotLoadedText));
      return kResultSuccess;
    }
    SyncControls(-1, 1);
    return kResultSuccess;
  }
  // The manager's result is dropped. The sync reads the canvas afterwards, so the controls show
  // what is really in use whether or not the preset was applied.
  if (CTN3CanvasPresetManager* presets = PresetManager()) (void)presets->ApplyPresetFile(file);
  SyncControls(-1, 1);
  return kResultSuccess;
}

namespace {

// The user's choice of a picture file at the location: 0 with a file, 2
// when cancelled, else the failure.
ResultCode ChoosePicture(FileLocationId location, vCFRef* chosen) {
  CTN3UIManager* ui = GetAppUIManager();
  CTN3FileLocationManager* locations = ui != nullptr ? ui->GetFileLocationManager() : nullptr;
  // Without a UI manager or file locations no dialog can open, and the caller gets a failure, not
  // a cancel.
  if (locations == nullptr) return kResultBadParameter;
  FileLocationRequest request;
  request.locationId = location;
  request.mode = file_location::kOpen;
  // The chosen file is written straight into the caller's object, which therefore has to outlive
  // the request.
  request.path = chosen;
  return locations->ResolveFileLocation(request);
}

}  // namespace

ResultCode CTN4CanvasControls::LoadGrainFile() {
  vCFRef chosen;
  const ResultCode resolved = ChoosePicture(file_location::kPaperGrains, &chosen);
  // Cancelling is no failure: nothing changes and the caller sees success.
  if (resolved == kResultHandled) return kResultSuccess;
  // A failure to choose goes back to the caller without a message to the user, unlike a failure to
  // apply the file, which is reported here and then counts as dealt with.
  if (resolved != kResultSuccess) return resolved;
  if (modal != 0) {
    if (private_preset_ != nullptr) (void)private_preset_->LoadGrainFromFile(chosen);
    SyncControls(-1, 1);
    return kResultSuccess;
  }
  CTN3CanvasPresetManager* presets = PresetManager();
  if (presets == nullptr || presets->ApplyGrainFile(&chosen) != kResultSuccess) {
    ReportError(kResultFileReadWriteError, LoadAppString(kPictureFailedText));
    return kResultSuccess;
  }
  SyncControls(-1, 1);
  return kResultSuccess;
}

// Follows the same path as LoadGrainFile, with the pattern folder and the texture calls in place
// of the grain's.
ResultCode CTN4CanvasControls::LoadPatternFile() {
  vCFRef chosen;
  const ResultCode resolved = ChoosePicture(file_location::kPatterns, &chosen);
  if (resolved == kResultHandled) return kResultSuccess;
  if (resolved != kResultSuccess) return resolved;
  if (modal != 0) {
    if (private_preset_ != nullptr) (void)private_preset_->LoadTextureFromFile(chosen);
    SyncControls(-1, 1);
    return kResultSuccess;
  }
  CTN3CanvasPresetManager* presets = PresetManager();
  if (presets == nullptr || presets->ApplyTextureFile(&chosen) != kResultSuccess) {
    ReportError(kResultFileReadWriteError, LoadAppString(kPictureFailedText));
    return kResultSuccess;
  }
  // All controls are synced, so the pattern's opacity and scale sliders follow along with its
  // picture.
  SyncControls(-1, 1);
  return kResultSuccess;
}
