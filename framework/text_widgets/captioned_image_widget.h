#pragma once
// CTxImWidget: an image widget carrying a one-style caption, a picture (or
// image-list entry) as background and a caption laid over it as its only
// child, by default centred both ways and sized to its text. It is the base
// of the single-line text edit. Text and style changes go to the caption,
// then the whole widget is laid out again or redrawn.
//
// Main thread only.
#include <cstdint>

#include "framework/text_widgets/caption_widget.h"
#include "framework/ui/image_widget.h"

class CTxImWidget : public CImWidget {
 public:
  class CTxImWidgetDataHolder : public CImWidget::CImWidgetDataHolder {
   public:
    uint32_t text_list_index = 0;
    vCString text_list_name;
  };

  CTxImWidget();
  ~CTxImWidget() override;

  uint32_t GetTypeTag() const override;

  // The caption itself, for what this widget does not pass on.
  CTxWidget& GetCaption() { return caption_; }

  virtual CText* GetTextObject() const;
  virtual void GetText(vCString& out) const;
  virtual ResultCode SelectTextListEntry(int32_t index, int32_t relayout, int32_t refresh);
  virtual ResultCode SetTextObject(CText* text, int32_t relayout, int32_t refresh);
  virtual ResultCode SetText(const vCString& text, int32_t relayout, int32_t refresh);
  virtual void SetSizeToText(int32_t flag);
  virtual int32_t GetSizeToText() const;
  virtual ResultCode SetTextList(CTextList* list);
  virtual ResultCode NextTextListEntry(int32_t relayout, int32_t refresh);
  virtual void GetTextColour(uint32_t* colour) const;
  virtual ResultCode SetTextColour(uint32_t colour, int32_t refresh);
  virtual const vCString& GetFontName() const;
  virtual ResultCode SetFontName(const vCString& name, int32_t relayout, int32_t refresh);
  virtual int32_t GetPixelSize() const;
  virtual ResultCode SetPixelSize(int32_t pixels, int32_t relayout, int32_t refresh);
  virtual ResultCode SetPointSize(float points, int32_t relayout, int32_t refresh);
  virtual int32_t GetAlignment() const;
  virtual ResultCode SetAlignment(int32_t alignment, int32_t relayout, int32_t refresh);
  virtual ResultCode SetStyle(int32_t bold, int32_t italic, int32_t underline, int32_t relayout, int32_t refresh);
  // The caption renders again whatever the flags; they say what this widget does.
  virtual ResultCode SetBold(int32_t flag, int32_t relayout, int32_t refresh);
  virtual ResultCode SetItalic(int32_t flag, int32_t relayout, int32_t refresh);
  virtual ResultCode SetUnderline(int32_t flag, int32_t relayout, int32_t refresh);
  virtual float GetAdvanceScale() const;
  virtual ResultCode SetAdvanceScale(float scale, int32_t relayout, int32_t refresh);
  virtual float GetLineSpacing() const;
  virtual ResultCode SetLineSpacing(float spacing, int32_t relayout, int32_t refresh);
  virtual float GetWidthFactor() const;
  virtual ResultCode SetWidthFactor(float factor, int32_t relayout, int32_t refresh);

  ResultCode ParseChunk(uint32_t tag, vCStream& block, CTxImWidgetDataHolder& holder);
  // Reads the block at the stream's position with this class's chunks, then
  // the picture and the text list it names; no children, no layout.
  virtual ResultCode LoadTxImDataBlock(vCStream& stream);

 protected:
  // The caption's answer when it failed, else this widget laid out (with
  // relayout) or refreshed.
  ResultCode AfterCaption(ResultCode caption, int32_t relayout, int32_t refresh);
  // The picture (or list entry) the holder names.
  ResultCode ApplyPicture(CTxImWidgetDataHolder& holder, vCStream& stream);
  // The text list the holder names, given to the caption at its entry; one
  // that cannot be loaded is reported and loading goes on.
  ResultCode ApplyTextList(CTxImWidgetDataHolder& holder, vCStream& stream);

  CTxWidget caption_;
};
