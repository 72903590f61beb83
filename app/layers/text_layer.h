#pragma once
// CTextLayer (layer type 4): a paint layer whose cells are made from rich
// text. An embedded rich-text widget lays the text out in a box; the box sits
// on the canvas by an anchor (its centre, from the canvas centre) and a
// rotation in turns, and the laid-out line images are resampled into the
// layer's own cells, so compositing, effects, thumbnails, merging and saving
// treat the result as paint. The text stays editable in place.
//
// text_layer.cpp holds the layer, its records and its layer operations;
// text_layer_render.cpp the placement geometry, the re-layout and the
// rasteriser; text_layer_widget.cpp the editing widget (clicks, caret, cut and
// paste, the selection drawn on the view); text_layer_messages.cpp the text
// messages and the style exchange; text_layer_pen.cpp pen handling and the
// numeric transform pane's callback.
//
// Locks: content changes are refused on a paint-locked layer, placement
// changes on a position-locked one, with the locked-layer notice.
//
// Main thread only.
#include <cstdint>

#include "app/layers/layer_services.h"
#include "app/layers/layer_transform_services.h"
#include "app/layers/paint_layer.h"
#include "app/layers/psd_text_layer.h"
#include "framework/core/geometry.h"
#include "framework/core/wide_string.h"
#include "framework/text/rich_text.h"
#include "framework/text_widgets/rich_text_widget.h"

class vCMemFile;
class CWidget;
class CBackdrop;
struct TransformRecord;

// Tags of a text layer's records.
enum : uint32_t {
  kTagTextLayerRtf = 0xFF003381,
  kTagTextLayerAnchor = 0xFF003382,
  kTagTextLayerRotation = 0xFF003383,
  kTagTextLayerPadding = 0xFF003384,
};

// The undo variant keeps its text part at this size when the RTF fits.
inline constexpr int32_t kTextVariantTextPart = 10012;
inline constexpr int32_t kTextVariantMaxPaddedRtf = 9987;

// The messages a text layer answers and sends.
enum : uint32_t {
  kMessageTextToolChanged = 0xFF000039,   // the current tool changed (its id by value)
  kMessageTextCurrentToolId = 0xFF00003B, // to the backbone: the current tool's id into an int32
  kMessageTextFirstStyle = 0xFF0010E8,      // a typed character, by value; 2 consumes it
  kMessageTextCursorQuery = 0xFF0010E9,     // into an int32: 5 over the text, else 0
  kMessageTextBold = 0xFF0010EA,            // int32 0 or 1
  kMessageTextUnderline = 0xFF0010EB,       // int32 0 or 1
  kMessageTextItalic = 0xFF0010EC,          // int32 0 or 1
  kMessageTextSize = 0xFF0010ED,            // float
  kMessageTextColour = 0xFF0010EE,          // uint32 0xAARRGGBB
  kMessageTextPaintParameter = 0xFF0010EF,  // float 0..1, the opacity
  kMessageTextFont = 0xFF0010F0,            // a CRichTextFont
  kMessageTextAlignment = 0xFF0010F1,       // int32
  kMessageTextApplyStyle = 0xFF0010F2,      // a TextStyleRecord: apply it whole (set only)
  kMessageTextStyleExchange = 0xFF0010F3,   // a TextStyleRecord: set, a layer reports; get, a layer asks
  kMessageTextRecordEvent = 0xFF0010F4,   // record the layer (its index by value) for a script
  kMessageTextEndEditing = 0xFF00117B,
  kMessageTextDropSnapshot = 0xFF001089,  // to the backbone: drop that record again
  kMessageTextWholePixels = 0xFF00114E,   // to the backbone: the whole-pixel placement setting
  kMessageTextCursorToCanvas = 0xFF00106E,
};

inline constexpr int32_t kTextToolId = 4919;
inline constexpr int32_t kTextMoveToolId = 4910;
inline constexpr int32_t kTextRotateToolId = 4911;
inline constexpr int32_t kTextZoomToolId = 4912;
// The font name of a style query nobody has answered yet.
inline constexpr char16_t kTextUnansweredFont[] = u"Tintora3: Font Not Found";

// The style the text tool and a text layer exchange (0xFF0010F2, 0xFF0010F3).
struct TextStyleRecord {
  int32_t bold = 0;
  int32_t italic = 0;
  int32_t underline = 0;
  float size = 24.0f;
  vCString fontName;
  int32_t fontWords[2] = {-1, -1};  // the font list record's two values
  uint32_t colour = 0xFF000000u;
  uint8_t paintParameter = 0;       // the opacity, 0..255
  int32_t alignment = 0;            // 0 left, 1 centred, 2 right, 3 and 4 the model's further modes

  TextStyleRecord();
  TextStyleRecord(const TextStyleRecord&) = delete;
  TextStyleRecord& operator=(const TextStyleRecord&) = delete;
  void Assign(const TextStyleRecord& other);
};

// The rasteriser's argument: a canvas rectangle (right and bottom exclusive).
struct RenderRequest {
  int32_t updateView = 0;
  int32_t notify = 0;
  int32_t left = 0;
  int32_t top = 0;
  int32_t right = 0;
  int32_t bottom = 0;
};

class CTextLayer : public CLayer, public CTextLayerEditing, public CPsdTextLayer {
 public:
  // The framework's rich-text widget living inside the layer: never in a
  // widget tree, its coordinates pass through the layer's placement, and
  // every edit it makes renders the layer's cells again.
  class CTextLayerRichTextWidget : public CRichTextWidget {
   public:
    CTextLayerRichTextWidget();
    ~CTextLayerRichTextWidget() override;

    // ---- replaced operations of the base ----
    int32_t OnHeartbeat() override;
    int32_t OnLeftDown(CWidget** out, Point point) override;
    CWidget* GetRootBackdrop() override { return nullptr; }
    ResultCode DeleteSelection(int32_t all_when_empty, int32_t refresh) override;
    ResultCode InsertText(const char16_t* string, int32_t refresh) override;
    ResultCode Paste() override;
    int32_t CanPaste() override;
    ResultCode Layout() override;
    ResultCode InsertChar(char16_t unit) override;
    ResultCode DeleteChar(int32_t backspace) override;
    ResultCode MoveCaret(int32_t key) override;
    void RestartCaretBlink(int32_t restart, int32_t refresh) override;
    // Sets the alignment of the whole text keeping the text where it stands:
    // the anchor moves by the shift of the alignment point.
    virtual ResultCode SetAlignmentKeepingAnchor(int32_t alignment, int32_t redraw);

    // The click-counting state, for the layer's pen handling and tests.
    int32_t ClickCount() const { return click_count_; }
    int32_t HasSelectionNow() const { return HasSelection(); }
    float FirstLineAscent() const { return first_line_ascent_; }
    // Selection ends as character positions.
    int32_t AnchorPosition() const { return PositionFromLineColumn(anchor_column_, anchor_line_); }
    int32_t IsCaretShown() const;
    // Forgets the style kept for the next typed character.
    void ClearTypingStyle();
    // Word, line and whole-text selection of a click count (1..3).
    void SelectForClickCount(int32_t count);

    CTextLayer* owner = nullptr;
    Vec2 anchor;
    float rotation = 0.0f;
    int32_t suppressRedraw = 0;
    int32_t editing = 0;
    CRichText savedText;
    int32_t blinkPhase = 50;
    int32_t tickCounter = 0;
    uint32_t lastClickMs = 0;

   private:
    // The part every content edit does first; false when the layer refuses it.
    bool BeginContentEdit(int32_t keepText, int32_t lockTest);
  };

  CTextLayer();
  ~CTextLayer() override;
  CTextLayer(const CTextLayer&) = delete;
  CTextLayer& operator=(const CTextLayer&) = delete;

  // ---- the layer's slots ----
  ResultCode HandleMessage(uint32_t message, vCCmdTarget* sender, int32_t low, int32_t high, int32_t set) override;
  ResultCode SetSizeFromPair(const CanvasResizeRecord& record) override;
  ResultCode Rotate90(int32_t clockwise) override;
  ResultCode Flip() override;
  // 6 unless the other is a text layer; else a copy through its record.
  ResultCode CopyFrom(CLayerBase* other) override;
  // A press of the move tool at a canvas point: the numeric transform pane
  // when the point is on the text, else 2.
  ResultCode BeginTransformAt(Vec2 point) override;
  // 0 when the canvas point lies on the text's box, else 2.
  ResultCode HitTest(Vec2 point) override;
  ResultCode ReadProperties(vCStream* stream, int64_t payloadSize, vCProgress* progress) override;
  // The placement and the text at a constant size when the RTF is small,
  // then the paint layer's variant.
  ResultCode WriteVariant(vCStream* stream) override;
  ResultCode ReadChunk(vCStream* stream, uint32_t tag, int64_t* size, vCProgress* progress) override;
  uint32_t GetRecordTag() const override { return kTagTextLayerRecord; }
  ResultCode Clear() override;
  ResultCode TransformContent(const TransformRecord& transform, Point newSize, int32_t ignoreSelection) override;
  ResultCode ConvertInto(CLayer* target) override;
  // The RTF, anchor and rotation chunks of the layer record.
  ResultCode WriteExtraChunks(vCStream* stream, CImNav16* maskNav) override;

  // ---- editing, as the layer list asks for it ----
  void RedrawTextFrame(int32_t refreshNow) override;
  ResultCode CollapseSelection(int32_t refreshNow) override;
  int32_t SetEditing(int32_t on) override;
  int32_t IsEditing() override { return widget.editing; }

  // ---- the PSD exchange ----
  ResultCode SetFromImportedText(vCPsdIO::CTextLayerData& text) override;
  vCMemFile* GetKeptPsdTypeData() override { return importedType; }
  const CRichText& GetPsdRichText() override { return widget.GetRichText(); }
  PsdTextGeometry GetPsdTextGeometry() override;

  // ---- the layer's own ----
  // The transform record as it applies to text: turns, scales and moves the
  // placement; the text is never mirrored.
  ResultCode ApplyTransform(const TransformRecord& transform);
  // Opens the numeric transform pane on the layer.
  ResultCode OpenTransformPane();
  // The style of the selection to the text tool (0xFF0010F3, flagged).
  ResultCode PublishStyle();
  void FillStyle(TextStyleRecord* style);
  // 1 when the view point lies on the box widened by 12 pixels; 0 for an empty text.
  int32_t HitTestView(Vec2 viewPoint);
  ResultCode CopySelection();
  ResultCode CutSelection();
  ResultCode PasteText();
  // The undo of an edit in progress: the text and the saved text change places.
  ResultCode SwapWithSavedText() override;
  // A replayed text-layer event.
  ResultCode ApplyTextLayerEvent(float rotation, const CRichText& text, Vec2 anchor);
  // While the front document records a script: the text-layer event of the
  // layer at the index (-1: the canvas's current layer).
  ResultCode RecordTextLayerEvent(int32_t layerIndex);
  // The text's RTF as the file and the undo keep it.
  ResultCode WriteRtf(vCMemFile& out);
  // Drops the kept PSD type block: the cells are redrawn whole at the next re-layout.
  void ReleaseImportedType();

  // ---- placement and rendering (text_layer_render.cpp) ----
  RRect GetCanvasBounds();
  RRect TextRectToCanvasBounds(const RRect& rect);
  Vec2 ViewToTextLocal(Vec2 viewPoint);
  Point ViewToTextPoint(Vec2 viewPoint);
  Vec2 TextLocalToView(Vec2 local);
  Vec2 TextLocalToCanvas(Vec2 local);
  Vec2 CanvasToTextLocal(Vec2 canvasPoint);
  ResultCode Reflow(Point oldSize, const RRect& oldBounds, int32_t notify);
  ResultCode RenderCells(const RenderRequest& request);
  void InvalidateTextRects(const Rect& first, const Rect& second);
  void InvalidateCanvasArea(int32_t repaint, const RRect& rect);
  void InvalidateSelectionLines(int32_t repaint);
  ResultCode PlaceNewText(float x, float y);
  // The canvas centre: half the layer's extent (the canvas's without one).
  Vec2 CanvasCentre();
  Point BoxSize() const { return {widget.GetWidth(), widget.GetHeight()}; }
  // Renders the box's bounds widened by 1 together with the old bounds.
  ResultCode RenderUnion(const RRect& oldBounds, int32_t updateView, int32_t notify);
  // The selection and caret drawn into the view image over an area of it
  // (the coordinates CanvasToViewPoint gives) after the canvas drew it.
  ResultCode DrawSelectionOverlay(const Rect& area, CImage* view);

  // ---- pen handling (text_layer_pen.cpp) ----
  // A press on the canvas view (view widget coordinates): 2 handled, 0 not.
  ResultCode PenDown(CWidget* viewWidget, CWidget** capture, Point viewPoint);
  // The numeric transform pane's apply callback (kinds 0 open, 1 close,
  // 10 cancel, 11 record, others apply).
  static ResultCode TextLayerTransformCallback(CTextLayer* layer, const TransformState& state, int32_t kind);

  // ---- fields ----
  CTextLayerRichTextWidget widget;
  vCMemFile* importedType = nullptr;
  int32_t staleRaster = 0;
  float lastRenderedAscent = 0.0f;
  // The layer's own changed-bounds rectangle (canvas cells).
  Rect changedBounds;

 private:
  // Empties the text and the placement without the lock test (a record being read).
  void ClearText();
  ResultCode HandleStyleMessage(uint32_t message, int32_t low, int32_t high, int32_t set);
  ResultCode ApplyWholeStyle(const TextStyleRecord& style);
  ResultCode HandleKey(int32_t key, int32_t extended);
  // Turns the anchor with the canvas by a (turns) and adds a to the rotation.
  void TurnPlacement(float a);
  ResultCode FinishPlacementChange(const RRect& oldBounds, int32_t notify, int32_t updateView);
  void RefreshThumbnail();

  // Set while a record is read once its text chunk came.
  int32_t rtfRead_ = 0;
};

// The rasteriser copies upright whole-pixel text without the resampling
// (the same cells); off makes it resample every cell, for the tests that
// compare the two.
void SetTextRasterFastPath(int32_t on);

// Adds to a rotation in turns, the result wrapped into [0, 1).
float WrapTextRotation(float turns);
// The installed-font list the text layers map imported fonts to; null until
// the program registers one (imported names then stay as they are).
CRichTextFontList* GetTextLayerFontList();
void SetTextLayerFontList(CRichTextFontList* list);
