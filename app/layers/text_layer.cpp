// The text layer, its records and its versions of the layer operations.
#include "app/layers/text_layer.h"

#include <cmath>
#include <vector>

#include "app/layers/layer_manager.h"
#include "app/layers/layer_transform_services.h"
#include "app/cells/paint_cell_nav.h"
#include "app/cells/transform_records.h"
#include "framework/core/mem_file.h"
#include "framework/core/tagged_chunks.h"
#include "framework/text/font_list.h"
#include "framework/text/rtf_parser.h"

namespace {

// One list serves all text layers. It is null until SetTextLayerFontList is called, and nothing
// here deletes it.
CRichTextFontList* g_textLayerFonts = nullptr;

constexpr float kTwoPi = 6.28318530717958647692f;

RRect Widened(const RRect& r, float by) { return RRect{r.left - by, r.top - by, r.right + by, r.bottom + by}; }

// A placement read from a file: a value that is not a number sits at the
// centre, and none lies further off than any canvas reaches.
float FinitePlacement(float value) {
  // Infinity is caught here as well, so it lands at 0 and not at the limit.
  if (!std::isfinite(value)) return 0.0f;
  return std::fmin(std::fmax(value, -1.0e7f), 1.0e7f);
}

}  // namespace

CRichTextFontList* GetTextLayerFontList() { return g_textLayerFonts; }
void SetTextLayerFontList(CRichTextFontList* list) { g_textLayerFonts = list; }

// Brings a rotation in whole turns into the range from 0 up to but not including 1: 1.25 gives
// 0.25 and -0.25 gives 0.75. fmod keeps the sign of its first argument, hence the addition for
// negative results.
float WrapTextRotation(float turns) {
  float wrapped = std::fmod(turns, 1.0f);
  if (wrapped < 0.0f) wrapped += 1.0f;
  // fmod of a value just below 0 can round up to exactly 1.
  if (wrapped >= 1.0f) wrapped = 0.0f;
  return wrapped;
}

TextStyleRecord::TextStyleRecord() : fontName(u"Calibri") {}

// Copies field by field, so a field added to the record must be added here to be carried along.
void TextStyleRecord::Assign(const TextStyleRecord& other) {
  bold = other.bold;
  italic = other.italic;
  underline = other.underline;
  size = other.size;
  fontName = other.fontName;
  fontWords[0] = other.fontWords[0];
  fontWords[1] = other.fontWords[1];
  colour = other.colour;
  paintParameter = other.paintParameter;
  alignment = other.alignment;
}

// ---- construction ----

CTextLayer::CTextLayer() {
  layerType = kLayerTypeText;
  // SetEditing refuses to change the state while this link is null; the destructor cuts it again.
  widget.owner = this;
}

CTextLayer::~CTextLayer() {
  ReleaseImportedType();
  if (CFrontDocumentLayerServices* services = GetFrontDocumentLayerServices()) services->ReleaseTransformOverlayFor(this);
  widget.owner = nullptr;
}

// The layer owns the imported block. Dropping it marks the raster as stale; without a block
// nothing changes, so a second call has no effect.
void CTextLayer::ReleaseImportedType() {
  if (importedType == nullptr) return;
  delete importedType;
  importedType = nullptr;
  staleRaster = 1;
}

void CTextLayer::RefreshThumbnail() {
  Point extent;
  RenderPreview(*GetExtent(&extent));
}

// ---- styles ----

void CTextLayer::FillStyle(TextStyleRecord* style) {
  // An answer other than 1 counts as off, so these three fields hold nothing but 0 or 1.
  style->bold = widget.IsBold() == 1 ? 1 : 0;
  style->italic = widget.IsItalic() == 1 ? 1 : 0;
  style->underline = widget.IsUnderlined() == 1 ? 1 : 0;
  style->size = widget.GetSelectionSize();
  CRichTextFont font;
  widget.GetSelectionFont(&font);
  style->fontName = font.name;
  style->fontWords[0] = font.valueA;
  style->fontWords[1] = font.valueB;
  // The presets here and below are what the record reports if the widget leaves the variable
  // untouched: opaque black, opacity 0 and alignment 0.
  uint32_t colour = 0xFF000000u;
  widget.GetSelectionColour(&colour);
  style->colour = colour;
  uint8_t opacity = 0;
  widget.GetSelectionCustomByte(0, &opacity);
  style->paintParameter = opacity;
  int32_t alignment = 0;
  widget.GetAlignmentAll(&alignment);
  style->alignment = alignment;
}

// The pointer to the record travels as two message parameters, its low and its high part. The
// record lives on this stack frame, so a receiver that needs the values after the call has to copy
// them.
ResultCode CTextLayer::PublishStyle() {
  TextStyleRecord style;
  FillStyle(&style);
  return SendToBackboneFlagged(kMessageTextStyleExchange, this, ParamLow(ParamFromPointer(&style)),
                               ParamHigh(ParamFromPointer(&style)));
}

// ---- editing ----

void CTextLayer::RedrawTextFrame(int32_t refreshNow) { InvalidateSelectionLines(refreshNow); }

ResultCode CTextLayer::CollapseSelection(int32_t refreshNow) { return widget.CollapseSelection(refreshNow); }

// Returns the state that holds after the call. Asking for the current state returns at once
// without repainting or recording, which is why the layer operations can call SetEditing(0)
// without checking first.
int32_t CTextLayer::SetEditing(int32_t on) {
  on = on != 0 ? 1 : 0;
  if (on == widget.editing) return on;
  if (widget.owner == nullptr) return 0;
  if (on != 0) {
    // The text from before the edit is kept here so that SwapWithSavedText can bring it back.
    widget.savedText = widget.GetRichText();
    // Set before the message goes out, so a handler that asks to start editing again gets an
    // immediate return and no second message.
    widget.editing = 1;
    CLayerManagerCanvas* canvas = GetCanvas();
    // The message carries -1 when the layer has no canvas or the canvas has no layer manager.
    const int32_t index =
        canvas != nullptr && canvas->GetLayerManager() != nullptr ? canvas->GetLayerManager()->IndexOfLayer(this) : -1;
    SendToBackboneFlagged(kMessageTextEditingStarts, this, index, 0);
    widget.RestartCaretBlink(1, 1);
    return 1;
  }
  // The selection is collapsed while the widget still counts as editing; the flag falls after
  // that.
  if (widget.HasSelectionNow() != 0) widget.CollapseSelection(1);
  widget.editing = 0;
  const RRect bounds = Widened(GetCanvasBounds(), 1.0f);
  InvalidateCanvasArea(0, bounds);
  RenderUnion(bounds, 1, 1);
  widget.RestartCaretBlink(0, 1);
  // A running script recorder gets the finished text when editing ends. The -1 stands for the
  // manager's current layer.
  RecordTextLayerEvent(-1);
  return 0;
}

// Exchanges the shown text with the saved one, so calling it twice returns to the starting state.
// If the widget refuses the saved text, savedText stays as it was.
ResultCode CTextLayer::SwapWithSavedText() {
  // Size and bounds are taken before the text changes, because Reflow needs the old box to work
  // from.
  const Point size = BoxSize();
  const RRect bounds = GetCanvasBounds();
  CRichText current = widget.GetRichText();
  // The qualified name calls the base class's version directly, past any version that the widget's
  // own class has.
  const ResultCode set = widget.CRichTextWidget::SetRichText(widget.savedText, 0);
  if (set != kResultSuccess) return set;
  widget.savedText = current;
  return Reflow(size, bounds, 1);
}

// ---- records ----

ResultCode CTextLayer::WriteRtf(vCMemFile& out) {
  const CRichText& text = widget.GetRichText();
  // An empty text writes nothing and still succeeds. Callers see the length 0 and leave the RTF
  // chunk out.
  if (text.text.GetLength() == 0) return kResultSuccess;
  CRTFParser writer;
  return writer.Write(out, text, 0, 0xFFFFFF);
}

ResultCode CTextLayer::WriteExtraChunks(vCStream* stream, CImNav16*) {
  vCMemFile rtf;
  ResultCode code = WriteRtf(rtf);
  if (code != kResultSuccess) return code;
  // The text chunk has to come before anchor and rotation: ReadChunk clears the layer when it
  // meets the text, which sets both back to 0, and the later chunks then fill them in.
  if (rtf.GetLength() > 0) {
    code = WriteChunkBytes(stream, kTagTextLayerRtf, rtf.OwnedBlockData(), static_cast<int32_t>(rtf.GetLength()));
    if (code != kResultSuccess) return code;
  }
  code = WriteChunkFloatPair(stream, kTagTextLayerAnchor, widget.anchor.x, widget.anchor.y);
  if (code != kResultSuccess) return code;
  return WriteChunkFloat(stream, kTagTextLayerRotation, widget.rotation);
}

// Writes the undo form of the layer: text, padding, placement, then the base class's part. The
// text chunks must come first, because reading them can call ClearText, which empties the cells
// and effect maps and would wipe what a later-placed base part had already put there.
ResultCode CTextLayer::WriteVariant(vCStream* stream) {
  if (stream == nullptr) return kResultBadParameter;
  vCMemFile rtf;
  ResultCode code = WriteRtf(rtf);
  if (code != kResultSuccess) return code;
  const int64_t length = rtf.GetLength();
  if (length > 0) {
    // The whole text is kept, however long: an undo step that lost it would
    // put the placement back without the text.
    if (length > INT32_MAX - 64) return kResultOutOfMemory;
    code = WriteChunkBytes(stream, kTagTextLayerRtf, rtf.OwnedBlockData(), static_cast<int32_t>(length));
    if (code != kResultSuccess) return code;
  }
  // Small texts keep the text part at one size.
  if (length <= kTextVariantMaxPaddedRtf) {
    // The 12 is the text chunk's header. A text of 500 bytes takes 512 and gets 9488 bytes of
    // padding, 10000 together; an empty text has no chunk and gets the full 10000. The limit
    // tested above must not exceed 9988, or the padding would turn negative.
    const int32_t padding = length > 0 ? 10000 - static_cast<int32_t>(length + 12) : 10000;
    // The extra byte keeps data() pointing at real storage when the padding is 0.
    const std::vector<uint8_t> zeros(static_cast<size_t>(padding) + 1, 0);
    code = WriteChunkBytes(stream, kTagTextLayerPadding, zeros.data(), padding);
    if (code != kResultSuccess) return code;
  }
  code = WriteChunkFloatPair(stream, kTagTextLayerAnchor, widget.anchor.x, widget.anchor.y);
  if (code == kResultSuccess) code = WriteChunkFloat(stream, kTagTextLayerRotation, widget.rotation);
  if (code != kResultSuccess) return code;
  return CLayer::WriteVariant(stream);
}

// Reads one chunk of the layer's record and passes tags that it does not know to CLayer. Text,
// anchor and rotation are each optional: a missing chunk leaves its value to what ClearText or the
// earlier state gave.
ResultCode CTextLayer::ReadChunk(vCStream* stream, uint32_t tag, int64_t* size, vCProgress* progress) {
  switch (tag) {
    case kTagTextLayerRtf: {
      // Set even for an empty or unparsable text, so that a padding chunk further on does not
      // clear the layer a second time.
      rtfRead_ = 1;
      ClearText();
      if (*size <= 0) return kResultSuccess;
      CRichText text;
      CRTFParser parser;
      const int32_t mode = stream->GetTextMode();
      stream->SetTextMode(1);
      const ResultCode parsed = parser.Parse(*stream, text, *size);
      // The old mode is restored before the result is checked, so the chunks that follow are read
      // in the right mode even after a failed parse.
      stream->SetTextMode(mode);
      if (parsed != kResultSuccess) return parsed;
      text.ResolveFonts(GetTextLayerFontList());
      ResultCode code = widget.CRichTextWidget::SetRichText(text, 1);
      const float scale = GetPaintingLoadScale();
      // Font sizes follow the load scale just as the anchor does below: at 0.5 a size of 24
      // becomes 12 and an anchor of 100 becomes 50.
      if (code == kResultSuccess && scale != 1.0f) code = widget.ScaleFontSizes(scale, 0);
      return code;
    }
    case kTagTextLayerAnchor: {
      if (*size < 8) return kResultFileReadWriteError;
      float x = 0.0f, y = 0.0f;
      ResultCode code = stream->ReadFloat(x);
      if (code == kResultSuccess) code = stream->ReadFloat(y);
      if (code != kResultSuccess) return code;
      const float scale = GetPaintingLoadScale();
      // The check follows the multiplication, so a product that overflows to infinity is caught
      // too.
      widget.anchor = Vec2{FinitePlacement(x * scale), FinitePlacement(y * scale)};
      return kResultSuccess;
    }
    case kTagTextLayerRotation: {
      if (*size < 4) return kResultFileReadWriteError;
      float turns = 0.0f;
      const ResultCode code = stream->ReadFloat(turns);
      // Apart from values that are not finite, the rotation is taken as stored; it is not wrapped
      // into 0..1 here.
      widget.rotation = std::isfinite(turns) ? turns : 0.0f;
      return code;
    }
    case kTagTextLayerPadding:
      // Only undo variants carry it; one without a text chunk held an empty text.
      if (rtfRead_ == 0) ClearText();
      return kResultSuccess;
    default: return CLayer::ReadChunk(stream, tag, size, progress);
  }
}

void CTextLayer::ClearText() {
  // Editing ends first, while text and placement still stand, because SetEditing(0) repaints the
  // old bounds and records the text for a script.
  SetEditing(0);
  widget.CRichTextWidget::SetPlainText(u"", 0);
  widget.anchor = Vec2{};
  widget.rotation = 0.0f;
  cells.Clear();
  effects.ClearEffectMaps();
}

ResultCode CTextLayer::ReadProperties(vCStream* stream, int64_t payloadSize, vCProgress* progress) {
  // The flag belongs to a single record. Left over from an earlier read, it would make ReadChunk
  // ignore the padding that marks an empty text.
  rtfRead_ = 0;
  const ResultCode code = CLayer::ReadProperties(stream, payloadSize, progress);
  if (code != kResultSuccess) return code;
  CLayerManagerCanvas* canvas = GetCanvas();
  if (canvas != nullptr && canvas->GetLayerManager() != nullptr && IsPaintingLoading() == 0) {
    canvas->GetLayerManager()->UpdateLayerGroups();
  }
  lastRenderedAscent = 0.0f;
  const ResultCode flowed = Reflow(BoxSize(), GetCanvasBounds(), 0);
  RefreshThumbnail();
  return flowed;
}

// Copies by writing the other layer's record to memory and reading it back here, so what the
// record does not hold is not copied. A null argument or a layer of another type fails the cast
// and is refused.
ResultCode CTextLayer::CopyFrom(CLayerBase* other) {
  auto* text = dynamic_cast<CTextLayer*>(other);
  if (text == nullptr) return kResultBadParameter;
  vCMemFile record;
  ResultCode code = text->Write(&record, 0, 0, nullptr, 0, nullptr);
  if (code != kResultSuccess) return code;
  // The size is set before the record is read, because the anchor counts from the canvas centre
  // and the text is laid out at the end of ReadProperties.
  code = SetSize(text->GetWidth(), text->GetHeight());
  if (code != kResultSuccess) return code;
  // Writing leaves the stream at its end, so it has to go back to the start before reading.
  code = record.Seek(0);
  if (code != kResultSuccess) return code;
  code = ReadProperties(&record, record.GetLength(), nullptr);
  RefreshThumbnail();
  return code;
}

// ---- layer operations ----

ResultCode CTextLayer::Clear() {
  if (IsPaintLocked()) return SendLockedNotice();
  ClearText();
  RefreshThumbnail();
  return kResultSuccess;
}

ResultCode CTextLayer::ConvertInto(CLayer* target) {
  // By the time the base class converts the layer, the selection is collapsed and the final text
  // repainted.
  SetEditing(0);
  return CLayer::ConvertInto(target);
}

// Turns the text about the canvas centre by a fraction of a full turn, counterclockwise for
// positive values. The anchor is measured from that centre, so it turns with the rotation: for a =
// 0.25 the cosine is 0 and the sine -1, and an anchor of (10, 0) moves to (0, -10), which is up
// because y grows downwards.
void CTextLayer::TurnPlacement(float a) {
  widget.rotation = WrapTextRotation(widget.rotation + a);
  const float phi = -kTwoPi * a;
  const float c = std::cos(phi), s = std::sin(phi);
  const Vec2 old = widget.anchor;
  widget.anchor = Vec2{old.x * c - old.y * s, old.y * c + old.x * s};
}

// Common last step of the operations that move the text: it repaints the old area together with
// the new one, announces the style, whose font size may have changed, and renews the thumbnail.
// The result is that of the rendering.
ResultCode CTextLayer::FinishPlacementChange(const RRect& oldBounds, int32_t notify, int32_t updateView) {
  const ResultCode rendered = RenderUnion(oldBounds, updateView, notify);
  PublishStyle();
  RefreshThumbnail();
  return rendered;
}

ResultCode CTextLayer::SetSizeFromPair(const CanvasResizeRecord& record) {
  SetEditing(0);
  // Bounds, size and centre are all taken before SetSize, which changes what these calls return.
  const RRect oldBounds = Widened(GetCanvasBounds(), 1.0f);
  const int32_t oldWidth = GetWidth(), oldHeight = GetHeight();
  const Vec2 oldCentre = CanvasCentre();
  const ResultCode sized = SetSize(record.newWidth, record.newHeight);
  if (sized != kResultSuccess) return sized;
  if (record.stretch != 0 && oldWidth > 0 && oldHeight > 0) {
    const float sx = static_cast<float>(record.newWidth) / static_cast<float>(oldWidth);
    const float sy = static_cast<float>(record.newHeight) / static_cast<float>(oldHeight);
    // A font size is a single number, so it follows the horizontal factor alone, while the anchor
    // follows both. Going from 1000 x 500 to 2000 x 500 doubles the font and moves an anchor of
    // (100, 50) to (200, 50).
    widget.ScaleFontSizes(sx, 0);
    lastRenderedAscent = widget.FirstLineAscent();
    widget.anchor = Vec2{widget.anchor.x * sx, widget.anchor.y * sy};
  } else {
    const Vec2 newCentre = CanvasCentre();
    // The anchor counts from the centre, so a moved centre must be taken out again. Growing the
    // width from 1000 to 1400 with offset 100 moves the centre from 500 to 700; an anchor of 0
    // becomes 0 + 100 + 500 - 700 = -100, which is position 600, the old 500 plus the offset.
    widget.anchor = Vec2{widget.anchor.x + static_cast<float>(record.offsetX) + oldCentre.x - newCentre.x,
                         widget.anchor.y + static_cast<float>(record.offsetY) + oldCentre.y - newCentre.y};
  }
  changedBounds = cells.GetBounds();
  return FinishPlacementChange(oldBounds, 1, 0);
}

ResultCode CTextLayer::Rotate90(int32_t clockwise) {
  SetEditing(0);
  const ResultCode sized = SetSize(GetHeight(), GetWidth());
  if (sized != kResultSuccess) return sized;
  // Positive turns run counterclockwise, so a clockwise quarter turn is three quarters the other
  // way.
  TurnPlacement(clockwise != 0 ? 0.75f : 0.25f);
  return FinishPlacementChange(RRect{}, 0, 0);
}

ResultCode CTextLayer::Flip() {
  SetEditing(0);
  cells.Clear();
  // This is a half turn and not a mirror image: an anchor of (10, 5) goes to (-10, -5) and a
  // rotation of 0.1 to 0.6.
  TurnPlacement(0.5f);
  return FinishPlacementChange(RRect{}, 0, 0);
}

// Changes the placement and font size instead of resampling pixels, in a fixed order: turn, scale,
// mirror, move. The cells are cleared and the text is rendered anew at the end.
ResultCode CTextLayer::ApplyTransform(const TransformRecord& transform) {
  if (IsPositionLocked()) return SendLockedNotice();
  // Remembered so that a layer paged in just for this call is paged out again afterwards.
  const int32_t wasResident = IsResident();
  ResultCode code = PageIn();
  if (code != kResultSuccess) return code;
  cells.Clear();
  const RRect oldBounds = Widened(GetCanvasBounds(), 1.0f);
  float r = transform.rotation;
  // Mirroring comes after the turn and reverses its direction, so the turn is negated beforehand.
  // With rotation 0.1 and a horizontal mirror, upright text goes to 0.9 here and the mirror step
  // brings it to 0.1, the turn asked for. Two mirrors cancel out.
  if (transform.mirrorHorizontal != 0) r = -r;
  if (transform.mirrorVertical != 0) r = -r;
  if (r != 0.0f) TurnPlacement(r);
  if (transform.scaleX != 1.0f) {
    widget.ScaleFontSizes(transform.scaleX, 0);
    lastRenderedAscent = widget.FirstLineAscent();
  }
  if (transform.scaleX != 1.0f || transform.scaleY != 1.0f) {
    widget.anchor = Vec2{widget.anchor.x * transform.scaleX, widget.anchor.y * transform.scaleY};
  }
  if (transform.mirrorHorizontal != 0) {
    // The letters themselves are not mirrored; the text's slant and its position are. A rotation
    // of 0.1 becomes 0.9.
    widget.rotation = WrapTextRotation(-widget.rotation);
    widget.anchor.x = -widget.anchor.x;
  }
  if (transform.mirrorVertical != 0) {
    widget.rotation = WrapTextRotation(-widget.rotation);
    widget.anchor.y = -widget.anchor.y;
  }
  // The offset is added last, so it is neither scaled nor mirrored.
  widget.anchor = Vec2{widget.anchor.x + transform.offsetX, widget.anchor.y + transform.offsetY};
  code = FinishPlacementChange(oldBounds, 1, 1);
  if (wasResident == 0) PageOut();
  return code;
}

ResultCode CTextLayer::TransformContent(const TransformRecord& transform, Point, int32_t) {
  // The point and the number are ignored; the record alone decides the new placement.
  return ApplyTransform(transform);
}

ResultCode CTextLayer::HitTest(Vec2 point) {
  if (GetCanvas() == nullptr) return kResultHandled;
  Vec2 view = point;
  GetCanvas()->CanvasToViewPoint(&view);
  // A miss is reported as kResultHandled and not as an error code, as is a layer without a canvas.
  return HitTestView(view) != 0 ? kResultSuccess : kResultHandled;
}

ResultCode CTextLayer::BeginTransformAt(Vec2 point) {
  if (IsPositionLocked()) {
    SendLockedNotice();
    return kResultHandled;
  }
  if (GetCanvas() == nullptr) return kResultHandled;
  Vec2 view = point;
  GetCanvas()->CanvasToViewPoint(&view);
  if (HitTestView(view) == 0) return kResultHandled;
  return OpenTransformPane();
}

ResultCode CTextLayer::OpenTransformPane() {
  if (IsPositionLocked()) return SendLockedNotice();
  CLayerManagerCanvas* canvas = GetCanvas();
  // Without a canvas, a manager or a command dispatcher there is no pane to open, and that counts
  // as success.
  if (canvas == nullptr || canvas->GetLayerManager() == nullptr) return kResultSuccess;
  auto* dispatch = dynamic_cast<CUICommandDispatch*>(GetGlobalUIManager());
  if (dispatch == nullptr) return kResultSuccess;
  // The pane reads its parameter as its set-up record, never as a bare index.
  CTN5TransformPaneSetup setup(canvas->GetLayerManager()->IndexOfLayer(this));
  // The set-up record is a local, so its pointer is valid only while the command runs.
  return dispatch->ExecuteCommand(kCommandTransformSpecificLayer, ParamFromPointer(&setup), 0, this);
}

// The point is first brought into the text's own coordinates, so turned text is tested against its
// turned box. The box gets a margin of 12 on each side: a 100 x 40 box accepts x from -12 to 112
// and y from -12 to 52. A layer without text is not hit anywhere.
int32_t CTextLayer::HitTestView(Vec2 viewPoint) {
  if (widget.GetRichText().text.GetLength() == 0) return 0;
  const Vec2 local = ViewToTextLocal(viewPoint);
  const Point size = BoxSize();
  return local.x >= -12.0f && local.y >= -12.0f && local.x <= static_cast<float>(size.x) + 12.0f &&
                 local.y <= static_cast<float>(size.y) + 12.0f
             ? 1
             : 0;
}

// ---- the PSD exchange ----

ResultCode CTextLayer::SetFromImportedText(vCPsdIO::CTextLayerData& text) {
  if (importedType != nullptr) delete importedType;
  // Ownership of the raw block moves to the layer. Clearing the source pointer keeps the block
  // from having two owners.
  importedType = text.rawBlock;
  text.rawBlock = nullptr;
  text.richText.ResolveFonts(GetTextLayerFontList());
  const ResultCode set = widget.CRichTextWidget::SetRichText(text.richText, 0);
  if (set != kResultSuccess) return set;
  widget.rotation = text.rotation;
  const Point size = BoxSize();
  const float w = static_cast<float>(size.x), h = static_cast<float>(size.y);
  const float ascent = widget.FirstLineAscent();
  int32_t alignment = 0;
  widget.GetAlignmentAll(&alignment);
  // The imported point sits on the first baseline at the middle of the box for alignment 1, at its
  // right edge for 2 and at its left edge otherwise. d is its horizontal distance from the box
  // centre.
  const float d = alignment == 1 ? 0.0f : alignment == 2 ? w / 2.0f : -w / 2.0f;
  const Vec2 offset{d, ascent - h / 2.0f};
  // The offset turned as the text is drawn: R(-2 pi rotation).
  const float phi = -kTwoPi * widget.rotation;
  const float c = std::cos(phi), s = std::sin(phi);
  const Vec2 turned{offset.x * c - offset.y * s, offset.x * s + offset.y * c};
  const Vec2 centre = CanvasCentre();
  // Solves for the box centre, relative to the canvas centre. Left-aligned, unturned text in a 200
  // x 60 box with ascent 20 has the offset (-100, -10); the point (300, 200) on a canvas centred
  // at (250, 250) then gives the anchor (150, -40).
  widget.anchor = Vec2{text.x - centre.x - turned.x, text.y - centre.y - turned.y};
  lastRenderedAscent = ascent;
  widget.ClearTypingStyle();
  PublishStyle();
  return kResultSuccess;
}

PsdTextGeometry CTextLayer::GetPsdTextGeometry() {
  PsdTextGeometry geometry;
  const Point size = BoxSize();
  geometry.boxWidth = static_cast<float>(size.x);
  geometry.boxHeight = static_cast<float>(size.y);
  const CRichText& text = widget.GetRichText();
  // The first paragraph's alignment stands for the whole text; a text without paragraphs reports
  // 0.
  geometry.alignment = text.paragraphs.count > 0 ? text.paragraphs.data[0].alignment : 0;
  geometry.verticalOffset = widget.FirstLineAscent();
  // This is the anchor as held, counted from the canvas centre, whereas SetFromImportedText takes
  // a point in canvas coordinates.
  geometry.point = widget.anchor;
  geometry.rotation = widget.rotation;
  return geometry;
}

// ---- scripts ----

ResultCode CTextLayer::ApplyTextLayerEvent(float rotation, const CRichText& text, Vec2 anchor) {
  lastRenderedAscent = 0.0f;
  widget.rotation = rotation;
  widget.anchor = anchor;
  const RRect oldBounds = GetCanvasBounds();
  const ResultCode set = widget.CRichTextWidget::SetRichText(text, 1);
  if (set != kResultSuccess) return set;
  changedBounds = cells.GetBounds();
  const ResultCode flowed = Reflow(BoxSize(), oldBounds, 0);
  // The thumbnail is renewed even when the reflow failed; the caller still gets the reflow's
  // result.
  RefreshThumbnail();
  return flowed;
}

// Hands the text, rotation and anchor to the front document's script recorder. Having no recorder,
// or one that is not recording, is the ordinary case and returns success.
ResultCode CTextLayer::RecordTextLayerEvent(int32_t layerIndex) {
  CFrontDocumentLayerServices* services = GetFrontDocumentLayerServices();
  CLayerScriptRecorder* recorder = services != nullptr ? services->GetFrontScriptRecorder() : nullptr;
  if (recorder == nullptr || recorder->IsRecording() == 0) return kResultSuccess;
  CLayerManagerCanvas* canvas = GetCanvas();
  CLayerManager* manager = canvas != nullptr ? canvas->GetLayerManager() : nullptr;
  if (manager == nullptr) return kResultSuccess;
  if (layerIndex < 0) layerIndex = manager->GetCurrentIndex();
  // Checked after the current index was filled in, since the manager may itself report no current
  // layer.
  if (layerIndex < 0 || layerIndex >= manager->GetLayerCount()) return kResultBadParameter;
  vCMemFile rtf;
  const ResultCode written = WriteRtf(rtf);
  if (written != kResultSuccess) return written;
  // The bytes belong to the local memory file and last until this call returns. An empty text is
  // recorded with length 0.
  return recorder->RecordTextLayer(layerIndex, widget.rotation, widget.anchor, rtf.OwnedBlockData(),
                                   static_cast<int32_t>(rtf.GetLength()));
}
