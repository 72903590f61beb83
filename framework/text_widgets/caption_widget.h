#pragma once
// CTxWidget: a caption, one string in one font, size, style and colour,
// optionally turned by quarter turns, sized to its text or laid out in a fixed
// size. It is a mask widget whose mask its own renderer draws the text into,
// so a caption takes the widget colour, opacity, blend mode and effects like
// any mask. The text comes from the data block as a literal, an entry of the
// string table, or an entry of a text list that can be stepped through.
//
// Every setter stores its value and renders again with the relayout and
// refresh flags given. Main thread only.
#include <cstdint>

#include "framework/core/wide_string.h"
#include "framework/text_widgets/mask_widget.h"
#include "framework/text_widgets/text_renderer.h"

class CText;
class CTextList;

class CTxWidget : public CMaskWidget {
 public:
  enum : int32_t { kRotationNone = 0, kRotationUp = 1, kRotationHalf = 2, kRotationDown = 3 };

  class CTxWidgetDataHolder : public CMaskWidgetDataHolder {
   public:
    uint32_t text_list_index = 0;
    vCString text_list_name;
  };

  // Opaque black, sized to its text, no text yet.
  CTxWidget();
  ~CTxWidget() override;

  static CTxWidget* New(int32_t id, vCStream* stream, ResourceFileIndex* index);
  static CTxWidget* NewByName(const vCString& name, vCStream* stream, ResourceFileIndex* index);

  uint32_t GetTypeTag() const override;
  // The mask's own resize, then the text rendered again into it.
  ResultCode OnSized() override;
  void SetColour(uint32_t colour, int32_t refresh) override;
  // The mask comes from the text only: these show nothing (a mask or list
  // handed over is released unless pooled).
  ResultCode SetImageIndex(int32_t index, int32_t size_to_image, int32_t refresh) override;
  ResultCode SetImage(CImage8* mask, int32_t size_to_image, int32_t refresh) override;
  ResultCode SetImageList(vCImageList8* list) override;
  ResultCode NextImage(int32_t size_to_image, int32_t refresh) override;

  virtual CText* GetTextObject() const;
  virtual void GetText(vCString& out) const;
  // 6 without a list or for an index past it.
  virtual ResultCode SelectTextListEntry(int32_t index, int32_t relayout, int32_t refresh);
  virtual ResultCode SetTextObject(CText* text, int32_t relayout, int32_t refresh);
  virtual ResultCode SetText(const vCString& text, int32_t relayout, int32_t refresh);
  virtual void SetSizeToText(int32_t flag);
  virtual int32_t GetSizeToText() const;
  virtual CTextRenderer& GetTextRenderer();
  const CTextRenderer& GetTextRenderer() const { return renderer_; }
  // 6 for null; no rendering.
  virtual ResultCode SetTextList(CTextList* list);
  // 6 without a list of two or more; round to the first.
  virtual ResultCode NextTextListEntry(int32_t relayout, int32_t refresh);
  // -1 without a list.
  virtual int32_t GetTextListIndex() const;
  // The list the caption holds, or null.
  CTextList* GetTextList() const { return text_list_; }
  virtual const vCString& GetFontName() const;
  virtual ResultCode SetFontName(const vCString& name, int32_t relayout, int32_t refresh);
  virtual int32_t GetPixelSize() const;
  virtual ResultCode SetPixelSize(int32_t pixels, int32_t relayout, int32_t refresh);
  virtual float GetPointSize() const;
  virtual ResultCode SetPointSize(float points, int32_t relayout, int32_t refresh);
  virtual int32_t GetAlignment() const;
  virtual ResultCode SetAlignment(int32_t alignment, int32_t relayout, int32_t refresh);
  virtual ResultCode SetStyle(int32_t bold, int32_t italic, int32_t underline, int32_t relayout, int32_t refresh);
  virtual ResultCode SetBold(int32_t flag, int32_t relayout, int32_t refresh);
  virtual ResultCode SetItalic(int32_t flag, int32_t relayout, int32_t refresh);
  virtual ResultCode SetUnderline(int32_t flag, int32_t relayout, int32_t refresh);
  virtual int32_t GetBold() const;
  virtual int32_t GetItalic() const;
  virtual int32_t GetUnderline() const;
  virtual ResultCode SetWordWrap(int32_t flag, int32_t relayout, int32_t refresh);
  virtual int32_t GetWordWrap() const;
  virtual ResultCode SetRotation(int32_t rotation, int32_t relayout, int32_t refresh);
  virtual int32_t GetRotation() const;
  virtual ResultCode SetCentreOnCapitals(int32_t flag, int32_t relayout, int32_t refresh);
  virtual int32_t GetCentreOnCapitals() const;
  virtual float GetAdvanceScale() const;
  virtual ResultCode SetAdvanceScale(float scale, int32_t relayout, int32_t refresh);
  virtual float GetLineSpacing() const;
  virtual ResultCode SetLineSpacing(float spacing, int32_t relayout, int32_t refresh);
  virtual float GetWidthFactor() const;
  virtual ResultCode SetWidthFactor(float factor, int32_t relayout, int32_t refresh);
  // Draws the text into the mask (turned by the rotation) and, with relayout
  // and size to text, brings the widget to the mask's size.
  virtual ResultCode RenderText(int32_t relayout, int32_t refresh);

  ResultCode ParseChunk(uint32_t tag, vCStream& block, CTxWidgetDataHolder& holder);

 protected:
  ResultCode LoadMaskDataBlock(vCStream& stream) override;

 private:
  void ReleaseText();
  void ReleaseTextList();
  ResultCode RenderTurned(const vCString& text);

  CTextRenderer renderer_;
  CText* text_ = nullptr;
  CTextList* text_list_ = nullptr;
  int32_t size_to_text_ = 1;
  int32_t rotation_ = kRotationNone;
  int32_t render_suspended_ = 0;
};
