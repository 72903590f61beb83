// A text layer's answers to the text messages: style queries and changes of
// the selection or the whole text, the text tool's whole style, typed keys
// and the cursor query.
#include <cmath>

#include "app/layers/layer_manager.h"
#include "app/layers/text_layer.h"
#include "framework/ui/app_base.h"

namespace {

// Control as the key being handled found it: a busy program reads a quick
// Ctrl+Enter after Ctrl is up again, and an Enter typed just before Ctrl
// went down while Ctrl is held.
bool ControlDown() {
  CAppBase* app = GetApp();
  return app != nullptr && app->IsControlDownForInput() != 0;
}

}  // namespace

// The message decides what low and high carry: a plain value in low for the tool id, the typed
// character and the layer index, and the two halves of a pointer for the cursor query and the
// style messages. A message without a case here is answered with success and does not reach
// CLayer.
ResultCode CTextLayer::HandleMessage(uint32_t message, vCCmdTarget* sender, int32_t low, int32_t high, int32_t set) {
  switch (message) {
    case kMessageTextToolChanged:
      // Changing to the text tool leaves an edit in progress open; changing to another tool ends
      // it.
      if (low != kTextToolId && widget.editing != 0) SetEditing(0);
      return kResultSuccess;
    case kMessageTextFirstStyle:
      return HandleKey(low, 0);
    case kMessageTextCursorQuery: {
      auto* out = PointerFromParam<int32_t>(low, high);
      if (out == nullptr) return kResultSuccess;
      *out = 0;
      Vec2 view;
      CLayerManagerCanvas* canvas = GetCanvas();
      if (visible != 0 && canvas != nullptr && canvas->GetCursorViewPoint(&view) != 0) {
        const Vec2 local = ViewToTextLocal(view);
        const Point size = BoxSize();
        // The margin of 3 is in the text's own coordinates, after the placement has been undone,
        // so it turns with the text. A box 100 wide takes x from -3 to 103.
        if (local.x >= -3.0f && local.y >= -3.0f && local.x <= static_cast<float>(size.x) + 3.0f &&
            local.y <= static_cast<float>(size.y) + 3.0f) {
          *out = 5;
        }
      }
      return kResultSuccess;
    }
    case kMessageTextBold:
    case kMessageTextUnderline:
    case kMessageTextItalic:
    case kMessageTextSize:
    case kMessageTextColour:
    case kMessageTextPaintParameter:
    case kMessageTextFont:
    case kMessageTextAlignment:
      // HandleStyleMessage dereferences the pointer without a test, so a null one has to stop
      // here.
      if (low == 0 && high == 0) return kResultSuccess;
      return HandleStyleMessage(message, low, high, set);
    case kMessageTextApplyStyle: {
      auto* style = PointerFromParam<TextStyleRecord>(low, high);
      if (style == nullptr || set == 0) return kResultSuccess;
      CFrontDocumentLayerServices* services = GetFrontDocumentLayerServices();
      CLayerScriptRecorder* recorder = services != nullptr ? services->GetFrontScriptRecorder() : nullptr;
      if (recorder != nullptr && recorder->IsPlaybackEnding() != 0) return kResultSuccess;
      return ApplyWholeStyle(*style);
    }
    case kMessageTextRecordEvent:
      return RecordTextLayerEvent(low);
    case kMessageTextEndEditing:
      SetEditing(0);
      return kResultSuccess;
    case kMessagePaperSettings:
      return CLayer::HandleMessage(message, sender, low, high, set);
    default:
      return kResultSuccess;
  }
}

ResultCode CTextLayer::HandleStyleMessage(uint32_t message, int32_t low, int32_t high, int32_t set) {
  void* value = PointerFromParam<void>(low, high);
  if (set == 0) {
    switch (message) {
      // Only an answer of exactly 1 reads as on; any other value is reported as 0.
      case kMessageTextBold: *static_cast<int32_t*>(value) = widget.IsBold() == 1 ? 1 : 0; break;
      case kMessageTextUnderline: *static_cast<int32_t*>(value) = widget.IsUnderlined() == 1 ? 1 : 0; break;
      case kMessageTextItalic: *static_cast<int32_t*>(value) = widget.IsItalic() == 1 ? 1 : 0; break;
      case kMessageTextSize: *static_cast<float*>(value) = widget.GetSelectionSize(); break;
      case kMessageTextColour: widget.GetSelectionColour(static_cast<uint32_t*>(value)); break;
      case kMessageTextPaintParameter: {
        uint8_t byte = 0;
        widget.GetSelectionCustomByte(0, &byte);
        *static_cast<float*>(value) = static_cast<float>(byte) / 255.0f;
        break;
      }
      case kMessageTextFont: {
        auto* font = static_cast<CRichTextFont*>(value);
        CRichTextFont found;
        if (widget.GetSelectionFont(&found) == kResultHandled) found = CRichTextFont{};
        *font = found;
        break;
      }
      case kMessageTextAlignment: widget.GetAlignment(static_cast<int32_t*>(value)); break;
      default: break;
    }
    return kResultSuccess;
  }
  // Tested after the queries, so a locked layer still reports its style.
  if (IsPaintLocked()) return SendLockedNotice();
  // Size and bounds have to be read before the widget changes: Reflow works out the anchor's shift
  // from the size difference and redraws the area the old text covered.
  const Point oldSize = BoxSize();
  const RRect oldBounds = GetCanvasBounds();
  const int32_t editing = widget.editing;
  const int32_t redraw = editing != 0 ? 1 : 0;
  const int32_t caret = widget.GetCaretPosition();
  const int32_t anchorEnd = widget.AnchorPosition();
  // Outside editing the change applies to the whole text, so everything is selected for the call,
  // and the caret and anchor positions read above are put back afterwards.
  if (editing == 0) widget.SelectAll(0);
  switch (message) {
    case kMessageTextBold: widget.SetBold(*static_cast<int32_t*>(value) != 0 ? 1 : 0, redraw); break;
    case kMessageTextUnderline: widget.SetUnderline(*static_cast<int32_t*>(value) != 0 ? 1 : 0, redraw); break;
    case kMessageTextItalic: widget.SetItalic(*static_cast<int32_t*>(value) != 0 ? 1 : 0, redraw); break;
    case kMessageTextSize: widget.SetSize(*static_cast<float*>(value), redraw); break;
    case kMessageTextColour: widget.SetColour(*static_cast<uint32_t*>(value), redraw); break;
    case kMessageTextPaintParameter: {
      const float opacity = std::fmin(std::fmax(*static_cast<float*>(value), 0.0f), 1.0f);
      // A NaN leaves fmax as 0, so lround gets a value from 0 to 255; an opacity of 0.5 gives
      // 127.5 and is stored as 128.
      const auto byte = static_cast<uint32_t>(std::lround(opacity * 255.0f));
      // Both bytes carry the same value; the redraw is left to the second call, when both are in
      // place.
      widget.SetCustomByte(0, byte, 0);
      widget.SetCustomByte(1, byte, redraw);
      break;
    }
    case kMessageTextFont: widget.SetFont(*static_cast<CRichTextFont*>(value), redraw); break;
    case kMessageTextAlignment: {
      int32_t current = 0;
      widget.GetAlignmentAll(&current);
      const int32_t wanted = *static_cast<int32_t*>(value);
      // An unchanged alignment is skipped, since the call can move the anchor.
      if (wanted != current) widget.SetAlignmentKeepingAnchor(wanted, redraw);
      break;
    }
    default: break;
  }
  if (editing == 0) widget.SetSelection(caret, anchorEnd, 0);
  // With only a caret the change is the style of the next typed character.
  if (editing != 0 && widget.GetRichText().text.GetLength() > 0 && widget.HasSelectionNow() == 0 &&
      message != kMessageTextAlignment) {
    // Nothing laid out has changed, so there is nothing to render. An empty text and an alignment
    // change do not stop here but go on to Reflow.
    return kResultSuccess;
  }
  return Reflow(oldSize, oldBounds, 1);
}

ResultCode CTextLayer::ApplyWholeStyle(const TextStyleRecord& style) {
  if (IsPaintLocked()) return SendLockedNotice();
  const Point oldSize = BoxSize();
  const RRect before = GetCanvasBounds();
  const int32_t caret = widget.GetCaretPosition();
  const int32_t anchorEnd = widget.AnchorPosition();
  const int32_t editing = widget.editing;
  if (editing == 0) widget.SelectAll(0);
  widget.SetBold(style.bold != 0 ? 1 : 0, 1);
  widget.SetUnderline(style.underline != 0 ? 1 : 0, 1);
  widget.SetItalic(style.italic != 0 ? 1 : 0, 1);
  widget.SetSize(style.size, 1);
  CRichTextFont font;
  font.name = style.fontName;
  font.valueA = style.fontWords[0];
  font.valueB = style.fontWords[1];
  widget.SetFont(font, 1);
  // The first pass settles size and anchor without notifying, so the alignment below starts from a
  // placement that already fits the new font.
  const ResultCode flowed = Reflow(oldSize, before, 0);
  if (flowed != kResultSuccess) return flowed;
  RRect united = GetCanvasBounds();
  united = RRect{std::fmin(united.left - 1.0f, before.left), std::fmin(united.top - 1.0f, before.top),
                 std::fmax(united.right + 1.0f, before.right), std::fmax(united.bottom + 1.0f, before.bottom)};
  int32_t current = 0;
  widget.GetAlignmentAll(&current);
  if (style.alignment != current) widget.SetAlignmentKeepingAnchor(style.alignment, 1);
  if (editing == 0) widget.SetSelection(caret, anchorEnd, 0);
  // The current size is passed as the old one, so dx and dy are 0 and, with the ascent unchanged,
  // Reflow leaves the anchor where the alignment call put it.
  return Reflow(BoxSize(), united, 1);
}

ResultCode CTextLayer::HandleKey(int32_t key, int32_t extended) {
  if (widget.editing == 0) return kResultSuccess;
  const bool control = ControlDown();
  if (key == 13 || key == 10) {
    if (control || key == 10 || extended != 0) {
      SetEditing(0);
      return kResultHandled;
    }
  } else if (key == 3 && extended != 0 && !control) {
    SetEditing(0);
    return kResultHandled;
  } else if (key == 27) {
    const Point size = BoxSize();
    const RRect bounds = GetCanvasBounds();
    // Escape puts the saved text back and reflows it from the size and bounds of the abandoned
    // text. Editing ends even when this fails, and the failure is still returned.
    ResultCode code = widget.CRichTextWidget::SetRichText(widget.savedText, 0);
    if (code == kResultSuccess) code = Reflow(size, bounds, 1);
    SetEditing(0);
    return code != kResultSuccess ? code : kResultHandled;
  } else if (key == 26 || (control && (key == 'z' || key == 'Z'))) {
    // Ctrl+Z arrives either as character 26 or as the letter with Control held. The two texts
    // change places, so a second press brings the edit back.
    const ResultCode code = SwapWithSavedText();
    return code != kResultSuccess ? code : kResultHandled;
  }
  const Point size = BoxSize();
  const RRect bounds = GetCanvasBounds();
  // The flag is held over the key and the style report; the one Reflow below then renders the
  // result, whether or not the widget took the key.
  widget.suppressRedraw = 1;
  CWidget* out = nullptr;
  const int32_t took = widget.OnKeyDown(&out, key);
  PublishStyle();
  widget.suppressRedraw = 0;
  const ResultCode flowed = Reflow(size, bounds, 1);
  if (flowed != kResultSuccess) return flowed;
  return took != 0 ? kResultHandled : kResultSuccess;
}
