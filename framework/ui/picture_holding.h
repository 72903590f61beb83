#pragma once
// How a widget holds its picture and its image list, shared by the widgets
// that show one (the image widget with colour pictures, the mask widget with
// 8-bit masks): taking a new picture or list and letting the old one go,
// stepping through the list, sizing to the picture, and reading the picture's
// pixels from its plain or its run-length form. A picture or list that a
// resource pool holds is never deleted here.
#include <algorithm>
#include <cstdint>

#include "framework/core/geometry.h"
#include "framework/core/result_codes.h"
#include "framework/imaging/pixel_navigator.h"
#include "framework/imaging/run_length.h"
#include "framework/ui/picture_data_block.h"
#include "framework/ui/widget.h"

// The widget takes picture in place of held. With scale to fit the picture is
// copied scaled into a new one of the widget's size and then let go; else the
// widget holds it and, with size_to_image, takes its size. Nav is the
// navigator of the picture's depth.
template <typename Nav, typename Widget, typename Picture>
ResultCode TakePicture(Widget& widget, Picture*& held, Picture* picture, int32_t scale_to_fit,
                       int32_t size_to_image, int32_t refresh) {
  if (picture == nullptr || picture->HasPixels() == 0) return kResultBadParameter;
  if (picture != held) {
    ReleasePicture(held);
    held = nullptr;
  }
  if (scale_to_fit == 0) {
    held = picture;
    if (size_to_image != 0) return widget.SizeToImage(refresh);
  } else {
    held = new Picture(widget.GetWidth(), widget.GetHeight());
    if (held == nullptr || held->GetPixels() == nullptr) {
      ReleasePicture(picture);
      return kResultOutOfMemory;
    }
    const ResultCode code = CopyPictureScaled<Nav>(held, picture);
    ReleasePicture(picture);
    if (code != kResultSuccess) return code;
  }
  if (widget.IsVisible() != 0) widget.InvalidateFrame(0);
  if (refresh != 0) widget.Refresh();
  return kResultSuccess;
}

// The widget takes list in place of held; nothing is shown from it yet.
template <typename List>
ResultCode TakePictureList(List*& held, List* list) {
  if (list == nullptr) return kResultBadParameter;
  if (list != held) ReleasePicture(held);
  held = list;
  return kResultSuccess;
}

// The list's next entry, round to the first; 6 without a list of two or more.
template <typename Widget, typename List>
ResultCode NextPicture(Widget& widget, List* list, int32_t size_to_image, int32_t refresh) {
  if (list == nullptr || list->GetCount() < 2) return kResultBadParameter;
  int32_t next = list->GetCurrentIndex() + 1;
  if (next >= list->GetCount()) next = 0;
  return widget.SetImageIndex(next, size_to_image, refresh);
}

// The widget's own size becomes the picture's (its plain setter: the widget's
// override would resize the picture to itself); nothing without a picture.
template <typename Widget, typename Picture>
ResultCode SizeToPicture(Widget& widget, const Picture* picture, int32_t refresh) {
  if (picture == nullptr) return kResultSuccess;
  return widget.CWidget::SetSize(picture->GetWidth(), picture->GetHeight(), refresh);
}

template <typename Picture>
ResultCode CompressPicture(Picture* picture) {
  if (picture == nullptr || picture->IsCompressed() != 0) return kResultSuccess;
  return picture->Compress();
}

template <typename Picture>
ResultCode DecompressPicture(Picture* picture) {
  if (picture == nullptr || picture->IsCompressed() == 0) return kResultSuccess;
  return picture->Decompress();
}

// The picture's stored pixel at (x, y), inside it, from either form.
template <typename Pixel, typename Picture>
Pixel PicturePixelAt(const Picture* picture, int32_t x, int32_t y) {
  if (picture->IsCompressed() != 0) {
    auto* rle = picture->GetCompressedForm();
    rle->SeekPixel(x, y);
    return rle->GetPixel();
  }
  return reinterpret_cast<const Pixel*>(picture->GetPixels() + static_cast<int64_t>(y) * picture->GetRowBytes())[x];
}

// put(out, pixel) for each pixel of the picture under area (inside it) and
// the target's pixel there; target covers area. Nav is the navigator of the
// picture's depth.
template <typename Nav, typename Picture, typename Put>
ResultCode PutPicturePixels(Picture* picture, const Rect& area, CImNav& target, Put put) {
  const int32_t width = target.GetWidth(), height = target.GetHeight();
  if (picture->IsCompressed() != 0) {
    auto* rle = picture->GetCompressedForm();
    for (int32_t y = 0; y < height; ++y) {
      CPixel* out = target.GetRow(y);
      rle->SeekPixel(area.left, area.top + y);
      for (int32_t x = 0; x < width; ++x) put(out + x, rle->ReadPixel());
    }
    return kResultSuccess;
  }
  Nav source(picture, &area);
  if (!source.IsValid()) return kResultOutOfMemory;
  const int32_t rows = std::min(height, source.GetHeight()), columns = std::min(width, source.GetWidth());
  for (int32_t y = 0; y < rows; ++y) {
    CPixel* out = target.GetRow(y);
    const auto* in = source.GetRow(y);
    for (int32_t x = 0; x < columns; ++x) put(out + x, in[x]);
  }
  return kResultSuccess;
}
