#pragma once
// CTN3Pod: the floating push buttons around the canvas, with a label from the
// string table (the string of the pod's own id) and an optional icon; and the
// six kinds that show live state in place of a fixed icon: the tool pod (the
// tool's icon and size), the colour pod (a swatch of the colour and the
// tracing mark), the layer pod (the current layer's thumbnail), the trace pod
// (the tracing image), the references pod (how many references there are) and
// the glass pod of "Clean Brush" (a glass tinted by the paint on the brush).
//
// Each kind finds its content widgets inside the pod's widget when it is
// created; a resource without them leaves the kind's operations doing
// nothing. State is asked of the backbone, which answers or forwards.
// The tracing mark fades in and out; the other changes show at once. Main
// thread only.
#include <cstdint>

#include "app/layers/layer_transform_services.h"
#include "app/ui/command_table.h"
#include "app/ui/controls/push_button.h"
#include "framework/core/result_codes.h"

class CImage;
class CProjectInfo;
class CWidget;

// The pods' ids (their widgets' resource ids) and their children.
namespace pod_id {
inline constexpr int32_t kContainer = 109000;
inline constexpr int32_t kIcon = 109012;
inline constexpr int32_t kLabel = 109013;
inline constexpr int32_t kStencils = 109020;
inline constexpr int32_t kStickers = 109021;
inline constexpr int32_t kSettings = 109022;
inline constexpr int32_t kPresets = 109023;
inline constexpr int32_t kTool = 109025;
inline constexpr int32_t kToolSizeLabel = 109028;
inline constexpr int32_t kToolIcon = 109029;
inline constexpr int32_t kLayer = 109030;
inline constexpr int32_t kLayerPicture = 109031;
inline constexpr int32_t kTrace = 109032;
inline constexpr int32_t kTracePicture = 109033;
inline constexpr int32_t kRefs = 109035;
inline constexpr int32_t kSamples = 109036;
inline constexpr int32_t kColour = 109037;
inline constexpr int32_t kColourSwatch = 109038;
inline constexpr int32_t kTraceMark = 109039;
inline constexpr int32_t kSpare = 109040;
inline constexpr int32_t kGlass = 109045;
inline constexpr int32_t kGlassTint = 109047;
inline constexpr int32_t kNoTracingPicture = 109059;
}  // namespace pod_id

// Messages the pods send or answer.
namespace pod_msg {
inline constexpr uint32_t kFrontProjectInfo = 0xFF000005u;  // 0: into a CProjectInfo*
inline constexpr uint32_t kToolSize = 0xFF00002Au;          // a float
inline constexpr uint32_t kTracingColours = 0xFF00002Fu;    // an int32
inline constexpr uint32_t kTracingImage = 0xFF000030u;      // 0: into a CImage*
inline constexpr uint32_t kCurrentToolId = 0xFF00003Bu;     // 0: into an int32
inline constexpr uint32_t kCurrentLayer = 0xFF001004u;      // 0: a {-1, ...} record
inline constexpr uint32_t kThumbnailSize = 0xFF001055u;     // {width, height}
inline constexpr uint32_t kDrawThumbnail = 0xFF001056u;     // {picture widget, layer index, 0...}
inline constexpr uint32_t kLayerUniqueId = 0xFF001038u;     // {layer index, out id, 0}
inline constexpr uint32_t kToolSizeChanged = 0xFF00105Au;
inline constexpr uint32_t kToolProperty = 0xFF001076u;      // a {property, value} pair
inline constexpr uint32_t kCurrentTool = 0xFF00110Cu;       // 0: into a tool pointer
inline constexpr uint32_t kPrimaryARGB = 0xFF00118Cu;       // 0: into an int32
inline constexpr uint32_t kToolHasSize = 0xFF00110Fu;       // 0: into an int32
inline constexpr uint32_t kToolSizeProperty = 0xB2D05E64u;
}  // namespace pod_msg

// The tool's size property as the tools take it.
struct PodToolProperty {
  uint32_t id = pod_msg::kToolSizeProperty;
  float value = 0.0f;
};

// A swatch's colour: a rounded widget's fill, another widget's colour.
void SetWidgetColour(CWidget* widget, uint32_t colour);

// The select-tool command of a tool id (4900 + index 0 to 26), kNoCommand
// outside them.
CommandId PodToolCommand(int32_t tool_id);
// The tool pod's icon image of a select-tool command, 0 for none.
int32_t ToolPodIconOf(CommandId command);

class CTN3Pod : public CTN3PushButton {
 public:
  enum Kind : int32_t { kPlain = 0, kTool, kColour, kLayer, kTrace, kRefs, kGlass };
  static constexpr float kLabelSize = 13.0f;
  static constexpr float kSmallestLabelSize = 10.0f;
  // The glow: a gradient in the button's highlight place (the third effect
  // list, entry 1), both points the UI colour, in blend mode 27.
  static constexpr int32_t kGlowIndex = 1;
  static constexpr int32_t kGlowBlendMode = 27;
  static constexpr uint32_t kDefaultGlowColour = 0xFFD3FF4Cu;

  // The push button's look and handlers, then the label (the string of the
  // pod's own id; none when it is missing), the icon of image argument 1
  // (none when both arguments are 0) and the kind's content.
  ResultCode Create(int64_t argument1, int64_t argument2) override;
  // The kind's hook that finds and fills its content; 0 here.
  virtual ResultCode SetupContent(int64_t argument1, int64_t argument2);
  // When the pod's panel closes and the pod shows again; 0 here.
  virtual ResultCode Refresh(int32_t shown);

  int32_t GetKind() const { return kind_; }

 protected:
  int32_t kind_ = kPlain;

 private:
  // The glow, unless the widget's layout brings one; a widget that refuses
  // it leaves the pod without.
  void AddGlow();
};

class CTN3ToolPod : public CTN3Pod {
 public:
  CTN3ToolPod() { kind_ = kTool; }
  ResultCode SetupContent(int64_t argument1, int64_t argument2) override;
  // The icon of the command (-1: the current tool's); 6 when it has none,
  // which leaves the icon shown before.
  ResultCode SetToolIcon(int64_t command);
  // The label shows the size (-1.0: asked of the backbone).
  ResultCode UpdateSizeLabel(float size, int32_t animate);
  CWidget* GetSizeLabel() const { return size_label_; }
  int32_t GetShownIcon() const { return shown_icon_; }

 private:
  CWidget* size_label_ = nullptr;
  int32_t shown_icon_ = 0;
};

class CTN3ColourPod : public CTN3Pod {
 public:
  CTN3ColourPod() { kind_ = kColour; }
  ResultCode SetupContent(int64_t argument1, int64_t argument2) override;
  // 0xAARRGGBB, or -1 for the current colour.
  ResultCode SetColour(int64_t colour, int32_t animate);
  // The mark shows while colours come from a tracing image that exists.
  ResultCode ShowTraceMark(int32_t flag);
  CWidget* GetSwatch() const { return swatch_; }

 private:
  CWidget* swatch_ = nullptr;
};

class CTN3LayerPod : public CTN3Pod {
 public:
  static constexpr int32_t kThumbnailBoxWidth = 50;
  static constexpr int32_t kThumbnailBoxHeight = 30;
  static constexpr int32_t kPictureBoxWidth = 44;
  static constexpr int32_t kPictureBoxHeight = 28;

  CTN3LayerPod() { kind_ = kLayer; }
  ResultCode SetupContent(int64_t argument1, int64_t argument2) override;
  ResultCode Refresh(int32_t shown) override;
  // Null asks for the front painting; nothing without one.
  ResultCode FitToPainting(CProjectInfo* painting);
  // -1 for the current layer.
  ResultCode UpdateThumbnail(int32_t layer_index, int32_t animate);
  CWidget* GetPicture() const { return picture_; }

 private:
  // The picture as the layers draw a thumbnail into it.
  class ThumbnailView : public CPreviewWidget {
   public:
    CImage* GetOwnImage() override;
    void InvalidateArea(const Rect& rect, int32_t flag) override;
    CWidget* picture = nullptr;
  };

  // The id of the layer the picture shows whole, 0 before the first one:
  // the layers draw only what changed in a layer since they last drew it,
  // which is all of it for a picture that showed another layer until now.
  int32_t shown_layer_id_ = 0;
  CWidget* picture_ = nullptr;
  ThumbnailView view_;
};

class CTN3TracePod : public CTN3Pod {
 public:
  CTN3TracePod() { kind_ = kTrace; }
  ResultCode SetupContent(int64_t argument1, int64_t argument2) override;
  // The tracing image scaled into the picture, or without one the picture of
  // no tracing image (a light grey when that is missing too).
  ResultCode UpdateThumbnail(CImage* image);
  CWidget* GetPicture() const { return picture_; }

 private:
  CWidget* picture_ = nullptr;
};

class CTN3RefsPod : public CTN3Pod {
 public:
  CTN3RefsPod() { kind_ = kRefs; }
  ResultCode SetupContent(int64_t argument1, int64_t argument2) override;
  ResultCode UpdateCount(int32_t animate);
  // The label of n references: "n " and part 0 (one) or part 1 (more) of
  // the pod's string; part 1 alone for none.
  static vCString CountLabel(int32_t count, const vCString& one, const vCString& many);
};

class CTN3GlassPod : public CTN3Pod {
 public:
  static constexpr uint32_t kTintBlendMode = 5;
  CTN3GlassPod() { kind_ = kGlass; }
  ResultCode SetupContent(int64_t argument1, int64_t argument2) override;
  // A colour with alpha 0 means the current colour. Direct sets it; else
  // about 31 % of it settles over the present tint.
  ResultCode SetTint(uint32_t colour, int32_t animate, int32_t direct);
  CWidget* GetTint() const { return tint_; }

 private:
  CWidget* tint_ = nullptr;
};
