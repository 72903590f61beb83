#pragma once
// CFrisketWidget: one stencil on screen. A child of the stencil host widget
// over the canvas view, it shows the stencil as a tinted, lit overlay (its
// image, the size of its box on the view), follows the view's zoom and
// rotation, fades in and out, carries a pin (the centre of its turns and
// scalings) and writes and reads its own record.
//
// A stencil is a bitmap (an 8-bit coverage image kept as a pyramid of halved
// levels), a ruler or a circle; its mode says whether it keeps paint out
// (0), keeps paint out and guides the pen along its edge (1) or only guides
// (2). The manager (stencil_manager.h) makes the widgets, keeps them in its
// list and builds the canvas's masks from them.
//
// Geometry: `Loc` is the stencil's centre in canvas pixels from the canvas's
// centre, `Rot` its turn (1 = a whole turn, kept in [0, 1)), `Scale` its size
// and `Aspect` (0.1..10) widens it by its square root and narrows its height
// as much. `Pin` is the pin's offset from `Loc`; turns and scalings keep the
// pin point where it is, flips mirror about the lines through it.
//
// Main thread only.
#include <cstdint>

#include "framework/core/array.h"
#include "framework/core/geometry.h"
#include "framework/core/result_codes.h"
#include "framework/core/stepped_value.h"
#include "framework/core/wide_string.h"
#include "framework/ui/image_widget.h"

class CCanvas;
class CDocument;
class CImage;
class CImage8;
class CImage16;
class CImNav8;
class CTN3FrisketManager;
class CWidgetEffectFrisketShadow;
class vCStream;
class vCFPath;

// What a stencil does to painting.
enum StencilMode : int32_t {
  kStencilMask = 0,         // keeps paint out
  kStencilMaskAndEdge = 1,  // keeps paint out and guides the pen along its edge
  kStencilEdge = 2,         // guides only
};

enum StencilKind : int32_t {
  kStencilKindNone = -1,
  kStencilBitmap = 0,
  kStencilRuler = 1,
  kStencilCircle = 2,
};

// The tags of the stencil record.
namespace stencil_tag {
inline constexpr uint32_t kRecord = 0xFF003800u;
inline constexpr uint32_t kScale = 0xFF003801u;
inline constexpr uint32_t kRot = 0xFF003802u;
inline constexpr uint32_t kPin = 0xFF003803u;
inline constexpr uint32_t kLoc = 0xFF003804u;
inline constexpr uint32_t kMirH = 0xFF003805u;
inline constexpr uint32_t kMirV = 0xFF003806u;
inline constexpr uint32_t kInvert = 0xFF003807u;
inline constexpr uint32_t kKind = 0xFF003808u;
inline constexpr uint32_t kMode = 0xFF003809u;
inline constexpr uint32_t kLen = 0xFF00380Au;
inline constexpr uint32_t kUnitA = 0xFF00380Bu;
inline constexpr uint32_t kUnitB = 0xFF00380Cu;
inline constexpr uint32_t kBitmap = 0xFF00380Du;
inline constexpr uint32_t kVisible = 0xFF00380Eu;
inline constexpr uint32_t kAspect = 0xFF00380Fu;
inline constexpr uint32_t kName = 0xFF003810u;
inline constexpr uint32_t kIdx = 0xFF003811u;
}  // namespace stencil_tag

// The stencil's context menus (a ruler's has the unit sub-menus of its two
// edges) and their entries, by their string ids.
inline constexpr int32_t kStencilMenu = 51200;
inline constexpr int32_t kRulerMenu = 51201;
inline constexpr int32_t kRulerUnitsAMenu = 51202;
inline constexpr int32_t kRulerUnitsBMenu = 51203;
inline constexpr uint32_t kStencilDeleteItem = 0xB2D05F5Cu;
// Modes 0, 1 and 2.
inline constexpr uint32_t kStencilModeItems[3] = {0xB2D05F5Eu, 0xB2D05F5Du, 0xB2D05F5Fu};
inline constexpr uint32_t kStencilFlipHItem = 0xB2D05F60u;
inline constexpr uint32_t kStencilFlipVItem = 0xB2D05F61u;
inline constexpr uint32_t kStencilInvertItem = 0xB2D05F62u;
inline constexpr uint32_t kStencilAddToLibraryItem = 0xB2D05F63u;
inline constexpr uint32_t kStencilHideItem = 0xB2D05F66u;
inline constexpr uint32_t kStencilResetScaleItem = 0xB2D05F68u;
inline constexpr uint32_t kStencilResetPinItem = 0xB2D05F69u;
inline constexpr uint32_t kStencilTypeRotationItem = 0xB2D05F6Au;
inline constexpr uint32_t kStencilRotationPromptTitle = 0xB2D05F6Bu;
// Not 0xB2D060D7: the swatch pane's entry of that id reads otherwise.
inline constexpr uint32_t kStencilToolboxItem = 0xB2D060D9u;
// Units 0..3 of the first and of the second edge.
inline constexpr uint32_t kStencilUnitAItems[4] = {0xB2D060F6u, 0xB2D060F3u, 0xB2D060F5u, 0xB2D060F4u};
inline constexpr uint32_t kStencilUnitBItems[4] = {0xB2D060FAu, 0xB2D060F7u, 0xB2D060F9u, 0xB2D060F8u};

// The stencil id counter of the program: every widget made takes the next
// value; the manager starts it again at 0.
extern int32_t g_stencilIdCounter;

// The pin's tip from its picture's top-left corner.
inline constexpr Point kPinTip{4, 44};

// The limits every way in keeps the geometry to: the setters', and what a
// record, an undo step or a script hands over.
inline constexpr float kStencilMinScale = 0.005f;
inline constexpr float kStencilMaxScale = 100.0f;
inline constexpr float kStencilMinAspect = 0.1f;
inline constexpr float kStencilMaxAspect = 10.0f;
inline constexpr float kStencilMinLength = 10.0f;
inline constexpr float kStencilMaxLength = 10000.0f;
// A position further than this from the canvas's centre is brought back.
inline constexpr float kStencilMaxPosition = 1.0e6f;

// A turn into [0, 1): the fractional part, 1 added to a negative one; a
// value that is not finite becomes 0.
float WrapTurns(float turns);

class CFrisketWidget : public CImWidget {
 public:
  CFrisketWidget();
  ~CFrisketWidget() override;

  // ---- the kind ----
  // Pyramid level 0, or null for a stencil without a bitmap.
  CImage8* GetBitmap() const;
  // Ruler or circle; 6 for 0 or -1 (nothing changes).
  ResultCode SetShapeKind(int32_t kind);
  // The pyramid from the image, which the widget takes in every case (one
  // that a resource pool holds is copied and stays the pool's); level k + 1 halves level k (the sums of 2 x 2 blocks
  // shifted down by 2, missing pixels 0) while the shorter side of the last
  // level is at least 8. The kind becomes bitmap. 5 when a level cannot be
  // made (those made stay); 6 for an image without pixels.
  ResultCode SetMaskImage(CImage8* image);
  int32_t GetLevelCount() const { return levels_.count; }
  CImage8* GetLevel(int32_t index) const;

  // ---- the transform; update 1 lays the widget out after ----
  ResultCode SetRotation(float turns, int32_t keepPin, int32_t update);
  // At least 20 / the bitmap's longer side (0.001 without a bitmap).
  ResultCode SetScale(float value, int32_t keepPin, int32_t update);
  ResultCode SetAspect(float value, int32_t update);
  // The whole canvas turned a quarter (or half) turn: the stencil goes with it.
  ResultCode TurnQuarter(int32_t clockwise);
  ResultCode TurnHalf();
  ResultCode SetFlipHorizontal(int32_t on);
  ResultCode SetFlipVertical(int32_t on);
  // Modes 0, 1 and 2 also set the tint and the opacity of the mode; another
  // value is kept as it is.
  void SetMode(int32_t mode);
  // SetMode and a layout without refresh.
  ResultCode ChangeMode(int32_t mode);
  // Ruler only, units 0..3.
  ResultCode SetUnitB(int32_t units, int32_t update);
  // What a replayed stencil-transform event sets, each value kept in the
  // limits of its setter; the masks are rebuilt over the old and new areas.
  ResultCode ApplyState(float scale, int32_t mode, Vec2 location, float rotation, float aspect, int32_t mirrorH,
                        int32_t mirrorV, int32_t invert, float length, int32_t unitA, int32_t unitB, Vec2 pin);

  // ---- showing ----
  // A change of visibility rebuilds the masks under the stencil; showing
  // fades it in (animate) or shows it at its mode's opacity.
  ResultCode ShowStencil(int32_t visible, int32_t animate, int32_t refresh);
  // The stencil's document became (in)active: hidden without losing `shown`.
  void SetDocumentActive(int32_t active);
  void FadeIn(int32_t animate);
  // The pin stays fully visible a while, then fades out over 3.5 s.
  void ShowPin();
  // The per-tick step of both fades; 0 so the heartbeat goes on.
  int32_t OnHeartbeat() override;

  // ---- layout and drawing ----
  // Places the widget over its outline on the view and renders the overlay
  // when something changed; the first failure of the rendering or of the
  // notice to the backbone.
  ResultCode UpdateOutline(int32_t refresh);
  // The cells the stencil can touch (integer canvas pixels, right and
  // bottom exclusive).
  Rect GetCanvasBounds() const;
  // The parent's area under a quadrilateral, in ten narrow bands.
  void InvalidateQuad(const Vec2 points[4]);
  // Ruler only: 1 or 0 for a point (widget coordinates) on one of its ends,
  // else -1.
  int32_t HitRulerEnd(Point point);
  // The pin and then the widget leave their parent without a refresh.
  using CWidget::DetachFromParent;
  void DetachFromParent();
  // While the document's script records: the stencil-transform event.
  ResultCode RecordTransform();
  // The pin's drag while the left button is held (its left-down handler).
  ResultCode OnPinLeftDown();

  // ---- messages (stencil_widget_messages.cpp) ----
  // The cursor query about this widget, the typed turn (a text), the
  // ruler's unit and resolution changes and its menu's choices (answered 2).
  ResultCode HandleMessage(uint32_t message, vCCmdTarget* sender, int32_t low, int32_t high, int32_t set) override;
  // An entry of the context menu or of a ruler's unit menus; unknown ones do
  // nothing. A failed mask rebuild after a change of mode is answered.
  ResultCode OnMenuCommand(int32_t menu, int32_t item);
  // The cursor over the stencil: the arrow on a ruler's end, the move,
  // rotate or zoom cursor by the keys held and the tool, else 'nope' (the
  // tool's own).
  int32_t CursorAnswer();
  // Whole degrees held to 0..360, asked of the backbone as the rotation.
  ResultCode TypeRotation(const vCString& text);

  // ---- pixels (stencil_bitmap.cpp) ----
  // The coverage into the low byte of the canvas mask inside the rectangle
  // (canvas pixels), as the maximum of what is there and the stencil's;
  // the high byte is kept. Bitmap and ruler; 5 when a navigator cannot be
  // made.
  ResultCode RenderMask(CImage16* mask, const Rect& rect);
  // The bitmap stencil's overlay, drawn into the image (the widget's own).
  ResultCode RenderBitmap(CImage* overlay);
  // The ruler's face (ruler_rendering.cpp): the shaded bar with its border,
  // the scales of its long edges in their units, the unit label and the end
  // caps; 5 when the overlay's pixels cannot be reached.
  ResultCode RenderRuler(CImage* overlay);
  // The stencil fitted into an image (previews).
  ResultCode RenderToImage(CImage* image);

  // ---- the record (stencil_record.cpp) ----
  // The record 0xFF003800 at the stream's position, the bitmap as PNG with
  // withImage for a stencil that has one and is not a ruler.
  ResultCode WriteRecord(vCStream* stream, int32_t withImage);
  // The record's chunks from the position up to `end`; sizes past the stream
  // or the end give 17, unknown tags are skipped, values are brought into
  // the setters' limits.
  ResultCode ReadRecord(vCStream* stream, int64_t end);
  // Level 0 as a PNG file: 2 without a path or bitmap.
  ResultCode SaveBitmapFile(const vCFPath* path);

  // ---- fields ----
  CTN3FrisketManager* manager = nullptr;
  // The document the stencil belongs to, and its canvas (its size, zoom and
  // rotation place the stencil).
  CDocument* document = nullptr;
  CCanvas* canvas = nullptr;
  int32_t dirty = 0;
  float Scale = 1.0f;
  float Rot = 0.0f;
  Vec2 Pin;
  Vec2 Loc;
  Rect bitmapBounds;
  float Aspect = 1.0f;
  int32_t MirH = 0;
  int32_t MirV = 0;
  int32_t Invert = 0;
  CImWidget* pinWidget = nullptr;
  CTimeStep pinFade{0.0f, 1.0f, 40.0f, 0.1f, 1};
  CTimeStep fade{0.0f, 1.0f, 40.0f, 0.1f, 1};
  int32_t fastPreview = 0;
  int32_t lastRenderFast = 1;
  int32_t fullOpacity = 180;
  int32_t kind = kStencilKindNone;
  int32_t Mode = kStencilMask;
  float Len = 350.0f;
  int32_t UnitA = 0;
  int32_t UnitB = 1;
  int32_t Idx = 0;
  int64_t storedId = -1;
  Vec2 outline[4];
  int32_t visibleAsLoaded = 1;
  vCString name;
  int32_t shown = 0;

  // The shadow the manager gave the stencil; null before.
  CWidgetEffectFrisketShadow* GetShadow() const;
  // The rectangle of the stencil before the transform, centred on its
  // origin, in canvas pixels (width, height).
  Vec2 LocalSize() const;
  // The view zoom and rotation of the stencil's canvas (1 and 0 without).
  float ViewZoom() const;
  float ViewRotation() const;
  // The view point of a point given from the canvas's centre.
  Vec2 ViewPointOf(Vec2 fromCentre) const;

 private:
  void DeleteLevels();
  float SmallestScale() const;
  // Each stored value brought into its setter's limits.
  void KeepInLimits();

  vCArray<CImage8*> levels_;
};

// The sample of the stencil bitmap's inverse at 16.16 coordinates: bilinear
// over 255 - value inside the image, 0 outside it and on its last row and
// column.
uint8_t SampleMaskInverted(const CImNav8& nav, int32_t x, int32_t y);
