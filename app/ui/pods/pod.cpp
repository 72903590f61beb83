/*
 * Builds the content of the floating pods and keeps it in step with the tools, colour, layers,
 * tracing image and references. The base class's Create sets up glow, button, label and icon, then
 * calls the virtual SetupContent, where a kind looks up its child widgets and fills them through
 * the same update methods that later changes use. Live state is mostly pulled with Ask into a
 * local that already holds a fallback, so an unanswered question leaves a defined value. The
 * update methods return success and do nothing while their child widget is missing, so they can be
 * called before Create or on a layout without that child.
 */
#include "app/ui/pods/pod.h"

#include "app/core/kdw_app.h"
#include "app/layers/layer_manager.h"
#include "app/layers/layer_transform_services.h"
#include "app/layers/project_info.h"
#include "app/ui/fit_widget_text.h"
#include "app/ui/pods/pod_geometry.h"
#include "app/ui/pods/pod_manager.h"
#include "app/ui/backbone_requests.h"
#include "app/ui/ui_manager.h"
#include "framework/core/string_table.h"
#include "framework/imaging/image.h"
#include "framework/imaging/image_resources.h"
#include "framework/imaging/image_scaling.h"
#include "framework/text_widgets/caption_widget.h"
#include "framework/ui/co_widget.h"
#include "framework/ui/fill_effects.h"
#include "framework/ui/image_widget.h"
#include "framework/ui/rounded_rect_widget.h"

using ui_backbone::Ask;
using ui_backbone::Tell;

namespace {

// The tool pod's icons by the command's distance from "Oil Brush"; 0 for
// the tools without one (rotate, scale, warp and the perspective tool).
struct ToolIcon {
  CommandId command;
  int32_t image;
};
// The commands have a gap after 0xB2DFA083, so the lookup compares commands and must not index by
// distance.
constexpr ToolIcon kToolIcons[] = {
    {0xB2DFA072u, 150500},  // Oil Brush
    {0xB2DFA073u, 150505},  // Pencil
    {0xB2DFA074u, 150502},  // Knife
    {0xB2DFA075u, 150503},  // Airbrush
    {0xB2DFA076u, 150506},  // Roller
    {0xB2DFA077u, 150514},  // Glitter
    {0xB2DFA078u, 150510},  // Pastel
    {0xB2DFA079u, 150507},  // Pen
    {0xB2DFA07Au, 150513},  // Tube
    {0xB2DFA07Bu, 150510},  // Chalk, as the pastel
    {0xB2DFA07Cu, 150512},  // Eraser
    {0xB2DFA07Du, 150521},  // Text
    {0xB2DFA07Eu, 150509},  // Sticker Spray
    {0xB2DFA07Fu, 150518},  // Fill
    {0xB2DFA080u, 150508},  // Gloop Pen
    {0xB2DFA081u, 150501},  // Watercolor
    {0xB2DFA082u, 150504},  // Ink Pen
    {0xB2DFA083u, 150522},  // Move
    {0xB2DFA086u, 150523},  // Selection
    {0xB2DFA087u, 150517},  // Sampler
    {0xB2DFA088u, 150520},  // Cloner
    {0xB2DFA089u, 150524},  // Custom Brush
};

// Null for a null widget as well as for one of another type, so the result of FindById can be
// passed straight in.
CTxWidget* TextOf(CWidget* widget) { return dynamic_cast<CTxWidget*>(widget); }

void SetWidgetText(CWidget* widget, const vCString& text) {
  if (CTxWidget* caption = TextOf(widget)) caption->SetText(text, 1, 0);
}

// The refresh flag of an animated change: a pod told of a change the user
// made elsewhere (a key, a menu, another pane) shows it at once, where an
// invalidation alone waited for the next redraw that something else asked
// for. Only while the widget shows: a hidden one has nothing to draw.
int32_t Shown(int32_t animate, const CWidget* widget) {
  // The widget is read only when animate is not 0; callers still check it for null first.
  return animate != 0 && widget->IsVisible() != 0 ? 1 : 0;
}

}  // namespace

// A widget of neither type, or a null one, is left alone without an error.
void SetWidgetColour(CWidget* widget, uint32_t colour) {
  // A rounded widget paints its fill into its own picture, which must be
  // redone now: the swatches change colour long after they were laid out.
  if (auto* rounded = dynamic_cast<CRoRectWidget*>(widget)) {
    rounded->SetFillColour(colour, 1, 0);
  } else if (auto* plain = dynamic_cast<CCoWidget*>(widget)) {
    plain->SetColour(colour, 0);
  }
}

CommandId PodToolCommand(int32_t tool_id) {
  // The subtraction is done in 64 bits so that a very negative id cannot overflow. Id 4903 gives
  // index 3; id 0 gives -4900, which is outside 0 to 26 and is passed on as -1.
  const int64_t index = static_cast<int64_t>(tool_id) - static_cast<int64_t>(CTN3UIManager::kFirstToolId);
  return ToolIndexToCommand(index >= 0 && index <= 26 ? static_cast<int32_t>(index) : -1);
}

// The first match wins. A result of 0 is what SetToolIcon turns into a failure.
int32_t ToolPodIconOf(CommandId command) {
  for (const ToolIcon& icon : kToolIcons) {
    if (icon.command == command) return icon.image;
  }
  return 0;
}

// ---- the pod ----

void CTN3Pod::AddGlow() {
  // Keeps an effect the layout brought, and keeps a repeated Create from adding a second glow.
  if (widget_->GetEffect2(kGlowIndex) != nullptr) return;
  auto* glow = new CWidgetEffectGradient();
  if (glow == nullptr) return;
  CTN3UIManager* ui = GetAppUIManager();
  const uint32_t colour = ui != nullptr ? ui->GetInterfaceTint() : kDefaultGlowColour;
  glow->GetGradient().AddPoint(colour, 0.0f);
  glow->GetGradient().AddPoint(colour, 1.0f);
  glow->SetAngle(0.25f, 0);
  glow->SetBlend(kGlowBlendMode, 0);
  // Starts invisible; the button's animation brings it up.
  glow->SetOpacity(0, 0);
  // The glow is deleted only when the widget refused it and does not hold it either. Deleting on
  // the result code alone could free an effect the widget still points to.
  if (widget_->SetEffect2(glow, kGlowIndex, 0) != kResultSuccess && widget_->GetEffect2(kGlowIndex) != glow) delete glow;
}

// The order matters: label and icon come before SetupContent, so a kind can replace them (the
// references pod rewrites the label), and the layout runs last, when the sizes are final. The
// result is that of SetupContent alone; a missing icon or string does not make Create fail.
ResultCode CTN3Pod::Create(int64_t argument1, int64_t argument2) {
  if (widget_ == nullptr) return kResultSuccess;
  // The glow is the highlight the button animates on its heartbeat (with
  // its animation in the widget's user object 0); the button's own label
  // and picture children are not in a pod's widget.
  AddGlow();
  CTN3PushButton::Create(0, 0);

  if (CTxWidget* label = TextOf(widget_->FindById(pod_id::kLabel))) {
    vCString text;
    GetResourceString(text, static_cast<uint32_t>(widget_->GetResourceId()), 0);
    // An empty label stands in for the missing-string text, which would otherwise show on the pod.
    if (IsMissingString(text)) text = vCString();
    label->SetText(text, 0, 0);
    FitWidgetText(label, 0, kLabelSize, kSmallestLabelSize);
  }

  if (argument1 != 0 || argument2 != 0) {
    CImWidget* icon = dynamic_cast<CImWidget*>(widget_->FindById(pod_id::kIcon));
    CImage* image = LoadImageResource(static_cast<int32_t>(argument1), nullptr, nullptr);
    if (icon != nullptr && image != nullptr) {
      icon->SetSize(image->GetWidth(), image->GetHeight(), 0);
      // Centres the icon on y = 17: a height of 24 gives y = 5, and so does 25, as the half is
      // rounded down.
      icon->SetY(17 - image->GetHeight() / 2, 0);
      // Must come before the copy, which relies on the widget's own image having the new size.
      icon->OnSized();
      if (CImage* own = icon->GetImage()) {
        if (CopyImageInto(own, image, 0) == kResultSuccess) icon->UpdateAndInvalidate(0);
      }
    }
  }
  const ResultCode content = SetupContent(argument1, argument2);
  OnLayout(0);
  return content;
}

ResultCode CTN3Pod::SetupContent(int64_t, int64_t) { return kResultSuccess; }

ResultCode CTN3Pod::Refresh(int32_t) { return kResultSuccess; }

// ---- the tool pod ----

ResultCode CTN3ToolPod::SetupContent(int64_t, int64_t) {
  // Looked up before the icon is tested, so UpdateSizeLabel still works in a layout that has the
  // label but no icon.
  size_label_ = widget_->FindById(pod_id::kToolSizeLabel);
  if (widget_->FindById(pod_id::kToolIcon) == nullptr) return kResultSuccess;
  if (size_label_ != nullptr) {
    // Only tools with a size show one. Until the tools answer, having a
    // current tool stands for having a size.
    vCCmdTarget* tool = nullptr;
    Ask(this, pod_msg::kCurrentTool, &tool);
    int32_t has_size = tool != nullptr ? 1 : 0;
    Ask(this, pod_msg::kToolHasSize, &has_size);
    // The label's parent is switched, not the label, so whatever surrounds the number goes with
    // it.
    if (CWidget* parent = size_label_->GetParent()) parent->SetVisible(has_size != 0 ? 1 : 0, 0);
    if (has_size != 0) UpdateSizeLabel(-1.0f, 0);
  }
  // The result is dropped on purpose of the return below: a current tool without an icon does not
  // make the pod's creation fail.
  SetToolIcon(-1);
  return kResultSuccess;
}

ResultCode CTN3ToolPod::SetToolIcon(int64_t command) {
  CImWidget* icon = widget_ != nullptr ? dynamic_cast<CImWidget*>(widget_->FindById(pod_id::kToolIcon)) : nullptr;
  if (icon == nullptr) return kResultSuccess;
  CommandId chosen = static_cast<CommandId>(command);
  // The parameter has 64 bits, so -1 stays distinct from every 32-bit command.
  if (command == -1) {
    // Left at 0 when nothing answers, which maps to no command and so ends in kResultBadParameter
    // with the old icon kept.
    int32_t tool_id = 0;
    Ask(this, pod_msg::kCurrentToolId, &tool_id);
    chosen = PodToolCommand(tool_id);
  }
  const int32_t image_id = ToolPodIconOf(chosen);
  if (image_id == 0) return kResultBadParameter;
  CImage* image = LoadImageResource(image_id, nullptr, nullptr);
  CImage* own = icon->GetImage();
  if (image == nullptr || own == nullptr) return kResultBadParameter;
  // Equal sizes take the plain copy; otherwise the last argument 1 asks for the copy that adapts
  // the size.
  const ResultCode copied = image->GetWidth() == own->GetWidth() && image->GetHeight() == own->GetHeight()
                                ? CopyImageInto(own, image, 0)
                                : CopyImageInto(own, image, 1);
  if (copied != kResultSuccess) return copied;
  // Recorded only after the copy succeeded, so it names the image really in the widget.
  shown_icon_ = image_id;
  icon->UpdateAndInvalidate(0);
  widget_->InvalidateExtent(0);
  return kResultSuccess;
}

ResultCode CTN3ToolPod::UpdateSizeLabel(float size, int32_t animate) {
  if (size_label_ == nullptr) return kResultSuccess;
  // An exact comparison is right here, as -1.0 is a marker that float holds exactly.
  if (size == -1.0f) {
    size = 0.0f;
    const ResultCode asked = Ask(this, pod_msg::kToolSize, &size);
    // Returns before the text is touched, so a failed question leaves the last size showing.
    if (!IsSuccess(asked)) return asked;
  }
  SetWidgetText(size_label_, pods::SizeLabelText(size));
  size_label_->InvalidateExtent(Shown(animate, size_label_));
  return kResultSuccess;
}

// ---- the colour pod ----

ResultCode CTN3ColourPod::SetupContent(int64_t, int64_t) {
  swatch_ = widget_->FindById(pod_id::kColourSwatch);
  SetColour(-1, 0);
  return kResultSuccess;
}

// A colour must arrive zero-extended. Opaque white as uint32_t becomes 4294967295 and is shown as
// white, while the same bits passed as an int32_t become -1 and ask for the current colour.
ResultCode CTN3ColourPod::SetColour(int64_t colour, int32_t animate) {
  if (swatch_ == nullptr) return kResultSuccess;
  uint32_t argb = static_cast<uint32_t>(colour);
  if (colour == -1) {
    argb = 0;
    Ask(this, pod_msg::kPrimaryARGB, &argb);
  }
  // The swatch is always opaque. If the question left argb at 0, this gives black.
  SetWidgetColour(swatch_, argb | 0xFF000000u);
  swatch_->InvalidateExtent(Shown(animate, swatch_));
  return kResultSuccess;
}

ResultCode CTN3ColourPod::ShowTraceMark(int32_t flag) {
  if (widget_ == nullptr) return kResultSuccess;
  // Only a request to show needs the tracing image; hiding goes ahead without asking.
  if (flag != 0) {
    CImage* tracing = nullptr;
    Ask(this, pod_msg::kTracingImage, &tracing);
    if (tracing == nullptr) flag = 0;
  }
  CWidget* mark = widget_->FindById(pod_id::kTraceMark);
  if (mark == nullptr) return kResultSuccess;
  // The fade belongs to the pod manager, so with another target, or none, the mark switches at
  // once.
  if (auto* manager = dynamic_cast<CTN3PodManager*>(target_)) {
    manager->FadeVisible(mark, flag != 0 ? 1 : 0);
  } else {
    mark->SetVisible(flag != 0 ? 1 : 0, 0);
  }
  return kResultSuccess;
}

// ---- the layer pod ----

ResultCode CTN3LayerPod::SetupContent(int64_t, int64_t) {
  // Must be set before FitToPainting, which does nothing without it.
  picture_ = widget_->FindById(pod_id::kLayerPicture);
  CProjectInfo* painting = nullptr;
  Ask(this, pod_msg::kFrontProjectInfo, &painting);
  if (painting != nullptr) FitToPainting(painting);
  return kResultSuccess;
}

ResultCode CTN3LayerPod::Refresh(int32_t) { return UpdateThumbnail(-1, 0); }

ResultCode CTN3LayerPod::FitToPainting(CProjectInfo* painting) {
  if (picture_ == nullptr) return kResultSuccess;
  if (painting == nullptr) Ask(this, pod_msg::kFrontProjectInfo, &painting);
  if (painting == nullptr) return kResultSuccess;
  // Two sizes are worked out from one painting: this one, in the 50 x 30 box, is for the
  // thumbnails the layers keep, and the one in the 44 x 28 box below is for the picture on the
  // pod.
  const pods::Extent thumbnail =
      pods::FitInto(painting->width, painting->height, kThumbnailBoxWidth, kThumbnailBoxHeight);
  int32_t size[2] = {thumbnail.width, thumbnail.height};
  const ResultCode sized = Tell(this, pod_msg::kThumbnailSize, size);
  // Stops before the picture is resized, so a refused thumbnail size leaves the pod as it was.
  if (!IsSuccess(sized)) return sized;
  const pods::Extent shown = pods::FitInto(painting->width, painting->height, kPictureBoxWidth, kPictureBoxHeight);
  picture_->SetSize(shown.width, shown.height, 0);
  // Centred on y = 17 like the icon: a height of 28 gives y = 3, a height of 20 gives y = 7.
  picture_->SetY(17 - shown.height / 2, 0);
  picture_->OnSized();
  shown_layer_id_ = 0;  // a picture of a new size holds no thumbnail yet
  return UpdateThumbnail(-1, 1);
}

CImage* CTN3LayerPod::ThumbnailView::GetOwnImage() {
  CImWidget* widget = dynamic_cast<CImWidget*>(picture);
  return widget != nullptr ? widget->GetImage() : nullptr;
}

void CTN3LayerPod::ThumbnailView::InvalidateArea(const Rect& rect, int32_t flag) {
  if (picture != nullptr) picture->InvalidateRect(rect, flag);
}

// Draws once for what changed and, when the layer differs from the one last shown, once more with
// force set. With layer 7 shown and layer 9 now current, both requests go out and 9 is kept; the
// next call for 9 sends only the first.
ResultCode CTN3LayerPod::UpdateThumbnail(int32_t layer_index, int32_t animate) {
  if (picture_ == nullptr) return kResultSuccess;
  // The pod shows the current layer: a change to another one (an undo on a
  // layer below) drawn into the picture would put that layer's pixels over
  // the current one's.
  int32_t current = -1;
  Ask(this, pod_msg::kCurrentLayer, &current);
  // -1 passes whatever the current layer is; any other index must equal it.
  if (layer_index != -1 && layer_index != current) return kResultSuccess;
  LayerPropertyParam id;
  id.index = current;
  Ask(this, pod_msg::kLayerUniqueId, &id);
  // The requests carry a pointer to view_, so it has to point at the picture before either is
  // sent.
  view_.picture = picture_;
  PreviewDrawRequest request;
  request.widget = &view_;
  request.layerIndex = -1;
  Tell(this, pod_msg::kDrawThumbnail, &request);
  if (id.second != shown_layer_id_) {
    // What was stale in the layer's own thumbnail is drawn now; the rest
    // of the picture still shows the layer it showed before.
    PreviewDrawRequest whole = request;
    whole.force = 1;
    Tell(this, pod_msg::kDrawThumbnail, &whole);
    shown_layer_id_ = id.second;
  }
  if (CImWidget* picture = dynamic_cast<CImWidget*>(picture_)) picture->UpdateAndInvalidate(Shown(animate, picture));
  return kResultSuccess;
}

// ---- the trace pod ----

ResultCode CTN3TracePod::SetupContent(int64_t, int64_t) {
  picture_ = widget_->FindById(pod_id::kTracePicture);
  CImage* tracing = nullptr;
  Ask(this, pod_msg::kTracingImage, &tracing);
  return UpdateThumbnail(tracing);
}

// Scales into a temporary image of the fitted size, then copies that into the middle of the
// picture's own image. The given image is only read and stays the caller's.
ResultCode CTN3TracePod::UpdateThumbnail(CImage* image) {
  CImWidget* picture = dynamic_cast<CImWidget*>(picture_);
  if (picture == nullptr) return kResultSuccess;
  picture->SetY(3, 0);
  CImage* own = picture->GetImage();
  if (image != nullptr && own != nullptr) {
    // The fitted image may not cover the whole picture; without this the margins would keep pixels
    // of the previous one.
    own->ClearPixels();
    const pods::Extent fitted = pods::FitInto(image->GetWidth(), image->GetHeight(), own->GetWidth(), own->GetHeight());
    CImage* scaled = new CImage();
    if (scaled != nullptr && scaled->Allocate(fitted.width, fitted.height) == kResultSuccess &&
        CopyImageInto(scaled, image, 1) == kResultSuccess) {
      // An odd remainder goes to the right and bottom: 21 columns in 44 leave 23, so left is 11
      // and 12 stay free on the other side.
      const int32_t left = (own->GetWidth() - fitted.width) / 2;
      const int32_t top = (own->GetHeight() - fitted.height) / 2;
      for (int32_t y = 0; y < fitted.height; ++y) {
        // Rows are found through the row bytes of each image, since the two differ in width and a
        // row may be padded.
        const auto* from = reinterpret_cast<const uint32_t*>(scaled->GetPixels() + y * scaled->GetRowBytes());
        auto* to = reinterpret_cast<uint32_t*>(own->GetPixels() + (y + top) * own->GetRowBytes());
        for (int32_t x = 0; x < fitted.width; ++x) to[x + left] = from[x];
      }
    }
    // Also reached when the allocation or the scaling failed; the picture then stays cleared.
    if (scaled != nullptr) scaled->destroy(1);
  } else if (own != nullptr) {
    CImage* none = LoadImageResource(pod_id::kNoTracingPicture, nullptr, nullptr);
    if (none == nullptr || CopyImageInto(own, none, 1) != kResultSuccess) {
      auto* pixels = reinterpret_cast<uint32_t*>(own->GetPixels());
      // Counts whole rows including padding, so one flat loop covers the image.
      const int64_t count = static_cast<int64_t>(own->GetRowBytes() / 4) * own->GetHeight();
      for (int64_t i = 0; pixels != nullptr && i < count; ++i) pixels[i] = 0xFFFAFAFAu;
    }
  }
  picture->UpdateAndInvalidate(0);
  return kResultSuccess;
}

// ---- the references pod ----

vCString CTN3RefsPod::CountLabel(int32_t count, const vCString& one, const vCString& many) {
  if (count <= 0) return many;
  vCString text(static_cast<int>(count));
  text += vCString(u" ");
  text += count == 1 ? one : many;
  return text;
}

ResultCode CTN3RefsPod::SetupContent(int64_t, int64_t) { return UpdateCount(0); }

ResultCode CTN3RefsPod::UpdateCount(int32_t animate) {
  CWidget* label = widget_ != nullptr ? widget_->FindById(pod_id::kLabel) : nullptr;
  if (label == nullptr) return kResultSuccess;
  CTN3UIManager* ui = GetAppUIManager();
  int32_t count = 0;
  // Without a manager the count stays 0, and the label is the second string alone.
  if (ui != nullptr && ui->GetReferenceManager() != nullptr) count = ui->GetReferenceManager()->CountReferences();
  vCString one;
  vCString many;
  GetResourceString(one, pod_id::kRefs, 0);
  GetResourceString(many, pod_id::kRefs, 1);
  if (IsMissingString(one)) one = vCString();
  if (IsMissingString(many)) many = vCString();
  // Comes before Shown below, which would give no immediate redraw for a label still hidden.
  label->SetVisible(1, 0);
  SetWidgetText(label, CountLabel(count, one, many));
  label->InvalidateExtent(Shown(animate, label));
  return kResultSuccess;
}

// ---- the glass pod ----

ResultCode CTN3GlassPod::SetupContent(int64_t, int64_t) {
  tint_ = widget_->FindById(pod_id::kGlassTint);
  if (auto* tint = dynamic_cast<CCoWidget*>(tint_)) tint->SetBlendMode(kTintBlendMode, 0);
  // Starts from opaque white, set directly so that the layout's own colour is not mixed in.
  return SetTint(0xFFFFFFFFu, 0, 1);
}

ResultCode CTN3GlassPod::SetTint(uint32_t colour, int32_t animate, int32_t direct) {
  CCoWidget* tint = dynamic_cast<CCoWidget*>(tint_);
  if (tint == nullptr) return kResultSuccess;
  // Only the alpha is tested: 0x00FF0000 does not show red but asks for the current colour.
  if ((colour >> 24) == 0) {
    colour = 0;
    Ask(this, pod_msg::kPrimaryARGB, &colour);
  }
  if (direct == 0) {
    uint32_t base = 0;
    tint->GetColour(&base);
    // Blends from the tint now showing, so repeated calls with one colour move closer to it step
    // by step.
    colour = pods::GlassBlend(base, colour);
  }
  SetWidgetColour(tint_, colour | 0xFF000000u);
  tint->InvalidateExtent(Shown(animate, tint));
  return kResultSuccess;
}
