/*
 * Forwards text and style calls to an embedded caption and keeps the surrounding image widget in
 * step with it. Most setters pass the caption's result through AfterCaption, which lays out or
 * redraws the whole widget. Loading runs in a fixed order: the chunks are parsed first, leaving
 * the names of pictures and lists in a holder, then the picture is applied, then the text list. An
 * error code from one step ends the load, and what earlier steps applied stays in place.
 */
#include "framework/text_widgets/captioned_image_widget.h"

#include <cmath>

#include "framework/core/error_report.h"
#include "framework/core/resource_pool.h"
#include "framework/core/stream.h"
#include "framework/core/string_table.h"
#include "framework/core/text_list.h"
#include "framework/imaging/image.h"
#include "framework/imaging/image_list.h"
#include "framework/imaging/image_resources.h"
#include "framework/text_widgets/text_chunks.h"
#include "framework/ui/widget.h"
#include "framework/ui/widget_resource.h"

namespace {

// Lets the generic block reader call this widget's own ParseChunk. The cast is unchecked, so the
// parser must be used only with a CTxImWidgetDataHolder, as LoadTxImDataBlock does. It keeps a
// reference, so the widget must outlive it.
class TxImChunks : public CDataBlockChunkParser {
 public:
  explicit TxImChunks(CTxImWidget& widget) : widget_(widget) {}
  ResultCode ParseChunk(uint32_t tag, vCStream& block, CWidgetDataHolder& holder) override {
    return widget_.ParseChunk(tag, block, static_cast<CTxImWidget::CTxImWidgetDataHolder&>(holder));
  }

 private:
  CTxImWidget& widget_;
};

}  // namespace

CTxImWidget::CTxImWidget() {
  AddChild(&caption_, 1);
  // This is the caption's own spec, not a copy, so the flags count at the next layout. A "fjst"
  // chunk can later change the horizontal one.
  WidgetLayoutSpec& layout = caption_.GetLayoutSpec();
  layout.x_centred = 1;
  layout.y_centred = 1;
  caption_.SetSizeToText(1);
  caption_.SetVisible(1, 0);
}

CTxImWidget::~CTxImWidget() {
  // The caption is a member: the child list must not delete it.
  DetachChild(&caption_, 0);
}

uint32_t CTxImWidget::GetTypeTag() const { return WidgetTypeTag::kTxImWidget; }

// Failure returns before anything is laid out or redrawn. Otherwise relayout takes precedence:
// flags (1, 1) give Layout(1) with no separate Refresh, (0, 1) gives only Refresh, and (0, 0) does
// nothing.
ResultCode CTxImWidget::AfterCaption(ResultCode caption, int32_t relayout, int32_t refresh) {
  if (caption != kResultSuccess) return caption;
  if (relayout != 0) return Layout(refresh);
  if (refresh != 0) Refresh();
  return kResultSuccess;
}

CText* CTxImWidget::GetTextObject() const { return caption_.GetTextObject(); }
void CTxImWidget::GetText(vCString& out) const { caption_.GetText(out); }
ResultCode CTxImWidget::SelectTextListEntry(int32_t index, int32_t relayout, int32_t refresh) {
  // The caption gets relayout but refresh 0: it must take its new size first, then this widget
  // places it, and only then is anything redrawn. The other setters that pass the caption's result
  // to AfterCaption follow the same pattern.
  return AfterCaption(caption_.SelectTextListEntry(index, relayout, 0), relayout, refresh);
}
ResultCode CTxImWidget::SetTextObject(CText* text, int32_t relayout, int32_t refresh) {
  return AfterCaption(caption_.SetTextObject(text, relayout, 0), relayout, refresh);
}
ResultCode CTxImWidget::SetText(const vCString& text, int32_t relayout, int32_t refresh) {
  return AfterCaption(caption_.SetText(text, relayout, 0), relayout, refresh);
}
void CTxImWidget::SetSizeToText(int32_t flag) { caption_.SetSizeToText(flag); }
int32_t CTxImWidget::GetSizeToText() const { return caption_.GetSizeToText(); }
// Only hands the list over. An entry must then be chosen with SelectTextListEntry or
// NextTextListEntry before its text shows.
ResultCode CTxImWidget::SetTextList(CTextList* list) { return caption_.SetTextList(list); }
ResultCode CTxImWidget::NextTextListEntry(int32_t relayout, int32_t refresh) {
  // A caption that has never been rendered has no mask, so it gets a small provisional size first.
  // When it is sized to its text, relayout replaces the 4 x 4 with the real size. If sizing fails,
  // the list does not step on.
  if (caption_.GetImage() == nullptr) {
    const ResultCode sized = caption_.SetSize(4, 4, 0);
    if (sized != kResultSuccess) return sized;
  }
  return AfterCaption(caption_.NextTextListEntry(relayout, 0), relayout, refresh);
}
void CTxImWidget::GetTextColour(uint32_t* colour) const { caption_.GetColour(colour); }
// The refresh flag goes straight to the caption and this widget is not laid out, since a colour
// leaves the text's size alone.
ResultCode CTxImWidget::SetTextColour(uint32_t colour, int32_t refresh) {
  caption_.SetColour(colour, refresh);
  return kResultSuccess;
}
const vCString& CTxImWidget::GetFontName() const { return caption_.GetFontName(); }
ResultCode CTxImWidget::SetFontName(const vCString& name, int32_t relayout, int32_t refresh) {
  return AfterCaption(caption_.SetFontName(name, relayout, 0), relayout, refresh);
}
int32_t CTxImWidget::GetPixelSize() const { return caption_.GetPixelSize(); }
ResultCode CTxImWidget::SetPixelSize(int32_t pixels, int32_t relayout, int32_t refresh) {
  return AfterCaption(caption_.SetPixelSize(pixels, relayout, 0), relayout, refresh);
}
ResultCode CTxImWidget::SetPointSize(float points, int32_t relayout, int32_t refresh) {
  return AfterCaption(caption_.SetPointSize(points, relayout, 0), relayout, refresh);
}
int32_t CTxImWidget::GetAlignment() const { return caption_.GetAlignment(); }
ResultCode CTxImWidget::SetAlignment(int32_t alignment, int32_t relayout, int32_t refresh) {
  return AfterCaption(caption_.SetAlignment(alignment, relayout, 0), relayout, refresh);
}
ResultCode CTxImWidget::SetStyle(int32_t bold, int32_t italic, int32_t underline, int32_t relayout,
                                 int32_t refresh) {
  caption_.SetBold(bold, 1, 1);
  caption_.SetItalic(italic, 1, 1);
  caption_.SetUnderline(underline, 1, 1);
  return AfterCaption(kResultSuccess, relayout, refresh);
}
ResultCode CTxImWidget::SetBold(int32_t flag, int32_t relayout, int32_t refresh) {
  caption_.SetBold(flag, 1, 1);
  return AfterCaption(kResultSuccess, relayout, refresh);
}
ResultCode CTxImWidget::SetItalic(int32_t flag, int32_t relayout, int32_t refresh) {
  caption_.SetItalic(flag, 1, 1);
  return AfterCaption(kResultSuccess, relayout, refresh);
}
ResultCode CTxImWidget::SetUnderline(int32_t flag, int32_t relayout, int32_t refresh) {
  caption_.SetUnderline(flag, 1, 1);
  return AfterCaption(kResultSuccess, relayout, refresh);
}
float CTxImWidget::GetAdvanceScale() const { return caption_.GetAdvanceScale(); }
ResultCode CTxImWidget::SetAdvanceScale(float scale, int32_t relayout, int32_t refresh) {
  return caption_.SetAdvanceScale(scale, relayout, refresh);
}
float CTxImWidget::GetLineSpacing() const { return caption_.GetLineSpacing(); }
ResultCode CTxImWidget::SetLineSpacing(float spacing, int32_t relayout, int32_t refresh) {
  return caption_.SetLineSpacing(spacing, relayout, refresh);
}
float CTxImWidget::GetWidthFactor() const { return caption_.GetWidthFactor(); }
ResultCode CTxImWidget::SetWidthFactor(float factor, int32_t relayout, int32_t refresh) {
  return caption_.SetWidthFactor(factor, relayout, refresh);
}

// ---- the data block ----

ResultCode CTxImWidget::ParseChunk(uint32_t tag, vCStream& block, CTxImWidgetDataHolder& holder) {
  ResultCode code = kResultSuccess;
  // The shared text tags are tried first. A true return means the tag was handled, well or badly,
  // and code holds the outcome; "fjst" is dealt with here, and every other tag goes to the image
  // widget.
  if (text_chunks::ParseSharedTextChunk(*this, tag, block, holder, u"TxWidget txlx.", &code)) return code;
  if (tag != MakeTypeTag("fjst")) return CImWidget::ParseChunk(tag, block, holder);
  vCString text;
  if ((code = ReadChunkName(block, text, u"TxWidget fjst.")) != kResultSuccess) return code;
  WidgetLayoutSpec& layout = caption_.GetLayoutSpec();
  // The match is exact, so "Centre" with a capital counts as not centred and puts the caption at
  // horizontal offset 0. This moves the caption within the widget and does not touch its text
  // alignment.
  if (text == u"centre") {
    layout.x_centred = 1;
  } else {
    layout.x_centred = 0;
    layout.x_value = 0.0f;
  }
  return kResultSuccess;
}

ResultCode CTxImWidget::LoadTxImDataBlock(vCStream& stream) {
  CTxImWidgetDataHolder holder;
  TxImChunks parser(*this);
  ResultCode code = ReadDataBlock(stream, kWidgetBlockTexts, parser, holder);
  if (code != kResultSuccess) return code;
  if ((code = ApplyPicture(holder, stream)) != kResultSuccess) return code;
  return ApplyTextList(holder, stream);
}

ResultCode CTxImWidget::ApplyPicture(CTxImWidgetDataHolder& holder, vCStream& stream) {
  ResultCode code = kResultSuccess;
  // A picture name wins over a list name; with neither, the widget keeps no picture and loading
  // still succeeds.
  if (!holder.image_name.IsEmpty()) {
    CImage* image = nullptr;
    if (holder.pooled != 0) {
      // A pooled picture is shared by name: the first widget to need it loads and adds it, later
      // ones find it here.
      image = FindPooledByName<CImage>(kResourcePoolImages, holder.image_name);
      if (image == nullptr) {
        image = NewImageFromResourceName(holder.image_name, &stream, nullptr);
        if (image != nullptr && AddToResourcePool(kResourcePoolImages, image) != kResultSuccess) {
          // The pool refused the image and no widget holds it yet, so it is freed here; the null
          // then leads into the same error path as a failed load.
          image->destroy(1);
          image = nullptr;
        }
        if (image == nullptr) {
          ReportError(kResultResourceNotFound, vCString(u"ImWidget image load."));
          return kResultResourceReadError;
        }
      }
    } else if ((image = NewImageFromResourceName(holder.image_name, &stream, nullptr)) == nullptr) {
      ReportError(kResultCreateFailed, vCString(u"TxImWidget image load failed!"));
      return kResultResourceReadError;
    }
    if ((code = SetImage(image, 0, 0)) != kResultSuccess) {
      ReportError(kResultCreateFailed, vCString(u"TxImWidget assign image failed."));
      // Freed only if nobody else has it: the widget may have kept the image despite the error,
      // and a pooled one belongs to the pool.
      if (image != GetImage() && image->IsPooled() == 0) image->destroy(1);
      return code;
    }
    if (holder.size_to_image != 0 && (code = SizeToImage(0)) != kResultSuccess) return code;
  } else if (!holder.image_list_name.IsEmpty()) {
    vCImageList* list = vCImageList::NewByName(holder.image_list_name, &stream, nullptr);
    if (list == nullptr) {
      ReportError(kResultCreateFailed, vCString(u"TxImWidget image list load failed!"));
      return kResultResourceReadError;
    }
    if ((code = SetImageList(list)) != kResultSuccess) {
      ReportError(kResultCreateFailed, vCString(u"TxImWidget assign image list failed."));
      list->destroy(1);
      return code;
    }
    // The widget has accepted the list by now, so a bad index fails the load without destroying
    // the list.
    if ((code = SetImageIndex(static_cast<int32_t>(holder.image_list_index), 0, 0)) != kResultSuccess) {
      ReportError(kResultCreateFailed, vCString(u"TxImWidget change image idx failed."));
      return code;
    }
    if (holder.size_to_image != 0 && (code = SizeToImage(0)) != kResultSuccess) return code;
  }
  return kResultSuccess;
}

ResultCode CTxImWidget::ApplyTextList(CTxImWidgetDataHolder& holder, vCStream& stream) {
  if (holder.text_list_name.IsEmpty()) return kResultSuccess;
  CTextList* list = CTextList::NewByName(holder.text_list_name, &stream, nullptr, nullptr);
  if (list == nullptr) {
    ReportError(kResultCreateFailed, vCString(u"TxImWidget text list failed."));
    return kResultSuccess;
  }
  ResultCode code = SetTextList(list);
  if (code != kResultSuccess) {
    ReportError(kResultCreateFailed, vCString(u"TxImWidget text list failed."));
    // A refused list still belongs to this function. Once SetTextList succeeds the caption has it,
    // so the failure below must not delete it.
    delete list;
    return code;
  }
  // Unlike a list that cannot be loaded, a bad entry fails the whole load: index 2 in a list of
  // two is refused. Both flags are 0 because layout is left to the caller.
  if ((code = SelectTextListEntry(static_cast<int32_t>(holder.text_list_index), 0, 0)) != kResultSuccess) {
    ReportError(kResultCreateFailed, vCString(u"TxImWidget text list entry index failed."));
    return code;
  }
  return kResultSuccess;
}
