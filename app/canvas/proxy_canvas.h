#pragma once
// A small canvas that belongs to no document: the paper shown in the canvas
// controls pane and the new-painting dialog, and the sample strokes of tool
// and colour previews. It has one layer, keeps no undo, and shows itself
// through its widget's own image, whose alpha is the shape the canvas shows
// through.
//
// Main thread only.
#include <cstdint>

#include "app/canvas/canvas.h"
#include "framework/core/geometry.h"
#include "framework/core/result_codes.h"
#include "framework/core/wide_string.h"

class CImage;
class CProxyViewWidget;
struct PaperSettings;

// The proxy's draw callback, as its widget calls it for a rectangle of the
// target image.
using ProxyDrawHandler = ResultCode (*)(void* context, CProxyViewWidget* widget, const Rect& rect, CImage* target,
                                        int32_t flag);

// The widget a proxy canvas shows itself in. The widget toolkit lives above
// the canvas model; its preview widget answers this.
class CProxyViewWidget : public CCanvasViewWidget {
 public:
  // The widget's own width and height.
  virtual Point GetWidgetSize() = 0;
  virtual void SetDrawHandler(ProxyDrawHandler handler, void* context) = 0;
  // The whole widget; refresh 1 repaints at once.
  virtual void InvalidateAll(int32_t refresh) = 0;
  // The widget's drawing without the canvas.
  virtual ResultCode DrawOwn(const Rect& rect, CImage* target, int32_t flag) = 0;
  // The widget's own image, whose alpha shapes the canvas; null without one.
  virtual CImage* GetOwnImage() = 0;

 protected:
  ~CProxyViewWidget() = default;
};

// What the proxy asks of the application: the tools' properties and the
// error report. Without a registered host a tool has no properties and
// errors go unreported.
class CProxyCanvasHost {
 public:
  // 1 and the value when the tool has the property, else 0.
  virtual int32_t GetToolProperty(CToolBase* /*tool*/, uint32_t /*property*/, float* /*value*/) { return 0; }
  // The application's error report of a code with a detail text.
  virtual void ReportError(ResultCode /*code*/, const vCString& /*detail*/) {}

  // ---- the tools as a preview stroke drives them; without a tool library
  // a tool has no properties and its pen calls paint nothing ----
  virtual int32_t ToolHasProperty(CToolBase* /*tool*/, uint32_t /*property*/) { return 0; }
  virtual float GetToolSecondParameter(CToolBase* /*tool*/) { return 0.5f; }
  virtual void SetToolSecondParameter(CToolBase* /*tool*/, float /*value*/) {}
  virtual float GetToolSize(CToolBase* /*tool*/) { return 1.0f; }
  // Saves and puts back the tool's stroke state and auxiliary words.
  virtual void SaveToolState(CToolBase* /*tool*/) {}
  virtual void RestoreToolState(CToolBase* /*tool*/) {}
  virtual void ResetTool(CToolBase* /*tool*/) {}
  // A message to the tool (the colour-changed message carries the colour).
  virtual ResultCode SendToolMessage(CToolBase* /*tool*/, uint32_t /*message*/, vCCmdTarget* /*sender*/,
                                     uint32_t /*value*/) {
    return kResultSuccess;
  }
  // The stroke on the canvas's first layer, at canvas points; the tool
  // library builds the stroke's paint context over that layer.
  virtual ResultCode ToolPenDown(CToolBase* /*tool*/, CCanvas* /*canvas*/, Vec2 /*point*/, float /*pressure*/) {
    return kResultSuccess;
  }
  virtual ResultCode ToolPenMove(CToolBase* /*tool*/, CCanvas* /*canvas*/, Vec2 /*point*/, float /*pressure*/) {
    return kResultSuccess;
  }
  virtual ResultCode ToolStrokeEnd(CToolBase* /*tool*/, CCanvas* /*canvas*/, Vec2 /*point*/, float /*pressure*/) {
    return kResultSuccess;
  }
  // A crayon made for a colour sample and destroyed after it; null without
  // a tool library.
  virtual CToolBase* NewCrayon() { return nullptr; }
  virtual void DeleteTool(CToolBase* /*tool*/) {}
  // The backbone's current paint colour, 0xAARRGGBB.
  virtual uint32_t GetCurrentColour() { return 0xFF000000u; }
  virtual void SetCurrentColour(uint32_t /*colour*/) {}
  // The program-wide flag that tells the tools they paint a preview.
  virtual void SetPreviewFlag(int32_t /*on*/) {}

 protected:
  ~CProxyCanvasHost() = default;
};
CProxyCanvasHost* GetProxyCanvasHost();
void SetProxyCanvasHost(CProxyCanvasHost* host);

inline constexpr int32_t kToolIdPencil = 4901;
inline constexpr int32_t kToolIdPaletteKnife = 4905;
inline constexpr int32_t kToolIdEraser = 4906;
inline constexpr int32_t kToolIdInkPen = 4917;
inline constexpr int32_t kToolIdText = 4919;
// The palette knife's blade width property.
inline constexpr uint32_t kPropertyKnifeWidth = 0xB2D05E60;
// A tool that has this property shows a sample stroke.
inline constexpr uint32_t kPropertyPreviewStroke = 0xB2D05E64;
// A preview stroke gives up after this long.
inline constexpr uint32_t kPreviewStrokeLimitMs = 1000;
// 1 while a preview stroke runs on a proxy canvas, with the time it began
// (MillisecondClock): a tool's pen move stops rendering such a stroke once it
// has run for longer than the limit.
extern int32_t PreviewStrokeRunning;
extern uint32_t PreviewStrokeStartTime;

class CProxyCanvas : public CCanvas {
 public:
  CProxyCanvas();
  ~CProxyCanvas() override;

  // Set-up (0xFF000002), the tool messages while no project image is
  // used, and the painting-changed redraw; every other id answers 0.
  ResultCode HandleMessage(uint32_t message, vCCmdTarget* sender, int32_t low, int32_t high, int32_t set) override;
  // Sets the canvas up at the widget's size and draws through it. 6 without
  // a widget, or for one that is not a proxy's widget.
  ResultCode InitView(CCanvasViewWidget* widget) override;
  // No undo.
  ResultCode SnapshotRegion(const Rect& /*rect*/) override { return kResultSuccess; }
  int32_t GetModeWord() override { return 1; }
  // As the canvas's, with the relief switch kept as it was: a preview never
  // changes how the program lights paint.
  ResultCode DrawImageIntoLayer(CImage* image, ImagePlacementMode mode) override;

  // Attaches the canvas to itself in place of a document.
  virtual ResultCode AttachStandalone();
  // Clears the layer and lays down what the current tool's preview needs:
  // paint to erase for the eraser, a strip or a ridge for the palette knife.
  virtual ResultCode PrepareToolPreviewLayer();
  // Renders the dirty part of the canvas and invalidates the rectangle
  // (grown by one to the right and bottom) on the widget.
  virtual ResultCode RefreshRect(const Rect& rect);
  // Paints a sample stroke with the current tool on the prepared layer and
  // shows it; a stroke still running after a second stops at the next
  // sample and is reported with 0xFF0010D3. A tool's error ends the stroke
  // and is answered.
  virtual ResultCode DrawToolPreview(int32_t refresh);
  // A short crayon stroke in the colour from the start point downwards.
  virtual ResultCode DrawColourSample(Vec2 start, uint32_t colour);
  // The same, then the image scaled over the whole display.
  virtual ResultCode DrawColourSampleWithImage(Vec2 start, CImage* image, uint32_t colour);

  // The paper of the canvas and of its layer become copies of the settings
  // (with their grain, and the pattern when a surface record is linked in);
  // nothing of the front painting changes.
  virtual ResultCode ApplyPaperSettings(const PaperSettings& settings);
  // The paper sample of the canvas controls and the new-painting dialog:
  // the colour sample from the start point, then the canvas's picture
  // copied into the target, scaled to it.
  virtual ResultCode RenderPaperSample(Vec2 start, CImage* target, uint32_t colour);

  // The draw callback: the canvas shows where the widget's own image has
  // alpha. 5 when an image has no pixels.
  static ResultCode DrawThroughWidget(void* context, CProxyViewWidget* widget, const Rect& rect, CImage* target,
                                      int32_t flag);

  uint32_t previewColour = 0xFF6070A0u;

 private:
  CProxyViewWidget* ProxyWidget() const;
  // The whole canvas rendered (with the checkerboard) when there is what to
  // render with; the renderer's failure.
  ResultCode RenderWhole();
};

// The pen pressure curve of preview strokes, over the program-wide bias
// curve (its input and the pressure bias preference, canvas_helpers.h).
float PressureCurve(float pressure);
