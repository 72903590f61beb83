#include "framework/text_widgets/caption_widget.h"

#include <cmath>

#include "framework/core/error_report.h"
#include "framework/core/stream.h"
#include "framework/core/string_table.h"
#include "framework/core/text_list.h"
#include "framework/imaging/image_depths.h"
#include "framework/imaging/image_list.h"
#include "framework/imaging/pixel_navigator.h"
#include "framework/text_widgets/text_chunks.h"
#include "framework/ui/widget.h"
#include "framework/ui/widget_resource.h"

namespace {

class CaptionChunks : public CDataBlockChunkParser {
 public:
  explicit CaptionChunks(CTxWidget& widget) : widget_(widget) {}
  ResultCode ParseChunk(uint32_t tag, vCStream& block, CWidgetDataHolder& holder) override {
    return widget_.ParseChunk(tag, block, static_cast<CTxWidget::CTxWidgetDataHolder&>(holder));
  }

 private:
  CTxWidget& widget_;
};

}  // namespace

CTxWidget::CTxWidget() { colour_ = 0xFF000000u; }

CTxWidget::~CTxWidget() {
  ReleaseText();
  ReleaseTextList();
}

void CTxWidget::ReleaseText() {
  if (text_ != nullptr && text_->IsPooled() == 0) delete text_;
  text_ = nullptr;
}

void CTxWidget::ReleaseTextList() {
  if (text_list_ != nullptr && text_list_->IsPooled() == 0) delete text_list_;
  text_list_ = nullptr;
}

CTxWidget* CTxWidget::New(int32_t id, vCStream* stream, ResourceFileIndex* index) {
  CTxWidget* widget = new CTxWidget;
  if (widget != nullptr && widget->CreateFrom(nullptr, id, stream, index) != kResultSuccess) {
    delete widget;
    return nullptr;
  }
  return widget;
}

CTxWidget* CTxWidget::NewByName(const vCString& name, vCStream* stream, ResourceFileIndex* index) {
  CTxWidget* widget = new CTxWidget;
  if (widget != nullptr && widget->CreateFrom(&name, 0, stream, index) != kResultSuccess) {
    delete widget;
    return nullptr;
  }
  return widget;
}

uint32_t CTxWidget::GetTypeTag() const { return WidgetTypeTag::kTxWidget; }

ResultCode CTxWidget::OnSized() {
  const ResultCode code = CMaskWidget::OnSized();
  if (code != kResultSuccess) return code;
  return RenderText(1, 0);
}

void CTxWidget::SetColour(uint32_t colour, int32_t refresh) {
  colour_ = colour;
  RenderText(1, refresh);
}

ResultCode CTxWidget::SetImageIndex(int32_t, int32_t, int32_t) { return kResultSuccess; }
// A mask or list handed over is the widget's to release, as for every mask
// widget, even though a caption does not show it.
ResultCode CTxWidget::SetImage(CImage8* mask, int32_t, int32_t) {
  if (mask != nullptr && mask != mask_ && mask->IsPooled() == 0) mask->destroy(1);
  return kResultSuccess;
}
ResultCode CTxWidget::SetImageList(vCImageList8* list) {
  if (list != nullptr && list != mask_list_ && list->IsPooled() == 0) list->destroy(1);
  return kResultSuccess;
}
ResultCode CTxWidget::NextImage(int32_t, int32_t) { return kResultSuccess; }

// ---- the text ----

CText* CTxWidget::GetTextObject() const { return text_; }

void CTxWidget::GetText(vCString& out) const {
  if (text_ == nullptr) {
    out = vCString();
    return;
  }
  out = text_->GetText();
}

ResultCode CTxWidget::SelectTextListEntry(int32_t index, int32_t relayout, int32_t refresh) {
  if (text_list_ == nullptr || index >= text_list_->GetCount()) return kResultBadParameter;
  vCString entry;
  text_list_->GetText(entry, index);
  return SetText(entry, relayout, refresh);
}

ResultCode CTxWidget::SetTextObject(CText* text, int32_t relayout, int32_t refresh) {
  if (text != text_) ReleaseText();
  text_ = text;
  if (mask_ == nullptr) CWidget::SetSize(4, 4, 0);
  return RenderText(relayout, refresh);
}

ResultCode CTxWidget::SetText(const vCString& text, int32_t relayout, int32_t refresh) {
  ReleaseText();
  text_ = new CText;
  if (text_ == nullptr) return kResultOutOfMemory;
  text_->SetText(text);
  if (mask_ == nullptr) {
    mask_ = new CImage8(4, 4);
    if (mask_ == nullptr) return kResultOutOfMemory;
    if (mask_->HasPixels() == 0) {
      mask_->destroy(1);
      mask_ = nullptr;
      return kResultOutOfMemory;
    }
  }
  if (render_suspended_ != 0) return kResultSuccess;
  return RenderText(relayout, refresh);
}

void CTxWidget::SetSizeToText(int32_t flag) { size_to_text_ = flag; }
int32_t CTxWidget::GetSizeToText() const { return size_to_text_; }
CTextRenderer& CTxWidget::GetTextRenderer() { return renderer_; }

ResultCode CTxWidget::SetTextList(CTextList* list) {
  if (list == nullptr) return kResultBadParameter;
  if (list != text_list_) ReleaseTextList();
  text_list_ = list;
  return kResultSuccess;
}

ResultCode CTxWidget::NextTextListEntry(int32_t relayout, int32_t refresh) {
  if (text_list_ == nullptr || text_list_->GetCount() < 2) return kResultBadParameter;
  int32_t next = text_list_->GetCurrentIndex() + 1;
  if (next >= text_list_->GetCount()) next = 0;
  return SelectTextListEntry(next, relayout, refresh);
}

int32_t CTxWidget::GetTextListIndex() const { return text_list_ != nullptr ? text_list_->GetCurrentIndex() : -1; }

// ---- style ----

const vCString& CTxWidget::GetFontName() const { return renderer_.font_name; }
ResultCode CTxWidget::SetFontName(const vCString& name, int32_t relayout, int32_t refresh) {
  renderer_.font_name = name;
  return RenderText(relayout, refresh);
}
int32_t CTxWidget::GetPixelSize() const { return renderer_.pixel_size; }
ResultCode CTxWidget::SetPixelSize(int32_t pixels, int32_t relayout, int32_t refresh) {
  renderer_.pixel_size = pixels;
  renderer_.point_size = 0.0f;
  return RenderText(relayout, refresh);
}
float CTxWidget::GetPointSize() const { return renderer_.point_size; }
ResultCode CTxWidget::SetPointSize(float points, int32_t relayout, int32_t refresh) {
  renderer_.pixel_size = 0;
  renderer_.point_size = points;
  return RenderText(relayout, refresh);
}
int32_t CTxWidget::GetAlignment() const { return renderer_.alignment; }
ResultCode CTxWidget::SetAlignment(int32_t alignment, int32_t relayout, int32_t refresh) {
  renderer_.alignment = alignment;
  return RenderText(relayout, refresh);
}
ResultCode CTxWidget::SetStyle(int32_t bold, int32_t italic, int32_t underline, int32_t relayout, int32_t refresh) {
  renderer_.bold = bold;
  renderer_.italic = italic;
  renderer_.underline = underline;
  return RenderText(relayout, refresh);
}
ResultCode CTxWidget::SetBold(int32_t flag, int32_t relayout, int32_t refresh) {
  renderer_.bold = flag;
  return RenderText(relayout, refresh);
}
ResultCode CTxWidget::SetItalic(int32_t flag, int32_t relayout, int32_t refresh) {
  renderer_.italic = flag;
  return RenderText(relayout, refresh);
}
ResultCode CTxWidget::SetUnderline(int32_t flag, int32_t relayout, int32_t refresh) {
  renderer_.underline = flag;
  return RenderText(relayout, refresh);
}
int32_t CTxWidget::GetBold() const { return renderer_.bold; }
int32_t CTxWidget::GetItalic() const { return renderer_.italic; }
int32_t CTxWidget::GetUnderline() const { return renderer_.underline; }
ResultCode CTxWidget::SetWordWrap(int32_t flag, int32_t relayout, int32_t refresh) {
  renderer_.word_wrap = flag;
  return RenderText(relayout, refresh);
}
int32_t CTxWidget::GetWordWrap() const { return renderer_.word_wrap; }
ResultCode CTxWidget::SetRotation(int32_t rotation, int32_t relayout, int32_t refresh) {
  rotation_ = rotation;
  return RenderText(relayout, refresh);
}
int32_t CTxWidget::GetRotation() const { return rotation_; }
ResultCode CTxWidget::SetCentreOnCapitals(int32_t flag, int32_t relayout, int32_t refresh) {
  renderer_.centre_on_capitals = flag;
  return RenderText(relayout, refresh);
}
int32_t CTxWidget::GetCentreOnCapitals() const { return renderer_.centre_on_capitals; }
float CTxWidget::GetAdvanceScale() const { return renderer_.advance_scale; }
ResultCode CTxWidget::SetAdvanceScale(float scale, int32_t relayout, int32_t refresh) {
  renderer_.advance_scale = scale;
  return RenderText(relayout, refresh);
}
float CTxWidget::GetLineSpacing() const { return renderer_.line_spacing; }
ResultCode CTxWidget::SetLineSpacing(float spacing, int32_t relayout, int32_t refresh) {
  renderer_.line_spacing = spacing;
  return RenderText(relayout, refresh);
}
float CTxWidget::GetWidthFactor() const { return renderer_.width_factor; }
ResultCode CTxWidget::SetWidthFactor(float factor, int32_t relayout, int32_t refresh) {
  renderer_.width_factor = factor;
  return RenderText(relayout, refresh);
}

// ---- rendering ----

ResultCode CTxWidget::RenderTurned(const vCString& text) {
  if (mask_ == nullptr) return kResultSuccess;
  const bool sideways = rotation_ == kRotationUp || rotation_ == kRotationDown;
  CImage8 turned;
  ResultCode code = sideways ? turned.Resize(mask_->GetHeight(), mask_->GetWidth())
                             : turned.Resize(mask_->GetWidth(), mask_->GetHeight());
  if (code != kResultSuccess) return code;
  if ((code = renderer_.RenderText(text, &turned, size_to_text_)) != kResultSuccess) return code;
  const int32_t W = turned.GetWidth(), H = turned.GetHeight();
  code = sideways ? mask_->Resize(H, W) : mask_->Resize(W, H);
  if (code != kResultSuccess) return code;
  if (W == 0 || H == 0) return kResultSuccess;
  CImNav8 from(&turned);
  CImNav8 to(mask_);
  if (!from.IsValid() || !to.IsValid()) return kResultOutOfMemory;
  for (int32_t y = 0; y < H; ++y) {
    const uint8_t* row = from.GetRow(y);
    for (int32_t x = 0; x < W; ++x) {
      switch (rotation_) {
        case kRotationUp:
          to.GetRow(W - 1 - x)[y] = row[x];
          break;
        case kRotationHalf:
          to.GetRow(H - 1 - y)[W - 1 - x] = row[x];
          break;
        default:
          to.GetRow(x)[H - 1 - y] = row[x];
          break;
      }
    }
  }
  return kResultSuccess;
}

ResultCode CTxWidget::RenderText(int32_t relayout, int32_t refresh) {
  if (render_suspended_ != 0 || text_ == nullptr) return kResultSuccess;
  renderer_.colour = colour_;
  const uint32_t mean = (((colour_ >> 16) & 0xFFu) + ((colour_ >> 8) & 0xFFu) + (colour_ & 0xFFu)) / 3u;
  renderer_.light_colour = mean > 126u ? 1 : 0;
  ResultCode code = kResultSuccess;
  if (rotation_ == kRotationNone) {
    code = renderer_.RenderText(text_->GetText(), mask_, size_to_text_);
  } else if (rotation_ >= kRotationUp && rotation_ <= kRotationDown) {
    code = RenderTurned(text_->GetText());
  }
  if (code != kResultSuccess) return code;
  if (mask_ != nullptr && relayout != 0 && size_to_text_ != 0) {
    // The size change lays the widget out again, which renders once more:
    // that rendering must neither refit the mask nor resize the widget again.
    size_to_text_ = 0;
    if (mask_->GetWidth() == GetWidth() && mask_->GetHeight() == GetHeight()) {
      code = UpdateAndInvalidate(refresh);
    } else {
      code = SizeToImage(refresh);
    }
    size_to_text_ = 1;
    if (code != kResultSuccess) return code;
  }
  if (IsVisible() != 0) InvalidateFrame(refresh);
  return kResultSuccess;
}

// ---- the data block ----

ResultCode CTxWidget::ParseChunk(uint32_t tag, vCStream& block, CTxWidgetDataHolder& holder) {
  ResultCode code = kResultSuccess;
  if (text_chunks::ParseSharedTextChunk(*this, tag, block, holder, u"TxWidget txsz.", &code)) return code;
  vCString text;
  uint32_t value = 0;
  switch (tag) {
    case MakeTypeTag("fjst"):
      if ((code = ReadChunkName(block, text, u"TxWidget fjst.")) != kResultSuccess) return code;
      return SetAlignment(text == u"right"                         ? CTextRenderer::kAlignRight
                          : (text == u"centre" || text == u"center") ? CTextRenderer::kAlignCentre
                                                                       : CTextRenderer::kAlignLeft,
                          0, 0);
    case MakeTypeTag("txwr"):
      if ((code = ReadChunkU32(block, value, u"TxWidget txsz.")) != kResultSuccess) return code;
      SetWordWrap(value != 0 ? 1 : 0, 1, 1);
      return kResultSuccess;
    case MakeTypeTag("vctr"):
      if ((code = ReadChunkU32(block, value, u"TxWidget vctr.")) != kResultSuccess) return code;
      SetCentreOnCapitals(value != 0 ? 1 : 0, 0, 0);
      return kResultSuccess;
    default:
      return CMaskWidget::ParseChunk(tag, block, holder);
  }
}

ResultCode CTxWidget::LoadMaskDataBlock(vCStream& stream) {
  render_suspended_ = 1;
  CTxWidgetDataHolder holder;
  CaptionChunks parser(*this);
  ResultCode code = ReadDataBlock(stream, kWidgetBlockTexts, parser, holder);
  if (code != kResultSuccess) return code;
  if (!holder.text_list_name.IsEmpty()) {
    CTextList* list = CTextList::NewByName(holder.text_list_name, &stream, nullptr, nullptr);
    if (list == nullptr) {
      // Reported; the caption goes on without the list, with the text it has.
      ReportError(kResultCreateFailed, vCString(u"TxWidget text list failed."));
    } else if ((code = SetTextList(list)) != kResultSuccess) {
      ReportError(kResultCreateFailed, vCString(u"TxWidget text list failed."));
      delete list;
      return code;
    } else if ((code = SelectTextListEntry(static_cast<int32_t>(holder.text_list_index), 0, 0)) != kResultSuccess) {
      ReportError(kResultCreateFailed, vCString(u"TxWidget text list entry index failed."));
      return code;
    }
  }
  render_suspended_ = 0;
  if ((code = Layout(0)) != kResultSuccess) return code;
  if ((code = RenderText(1, 0)) != kResultSuccess) return code;
  if ((code = BuildChildren(*this, holder, &stream)) != kResultSuccess) {
    ReportError(kResultCreateFailed, vCString(u"Error constructing widget hierarchy."));
    return code;
  }
  return kResultSuccess;
}
