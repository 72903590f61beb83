#pragma once
// The picture part of a data block, shared by the widgets that show a picture
// or an entry of an image list (the image widget with colour pictures, the mask
// widget with 8-bit masks): the pooled or private picture, or the list with its
// index, then compression and sizing. The reports name the class ("ImWidget
// image load.", "MaskWidget image load.").
#include <cstdint>

#include "framework/core/error_report.h"
#include "framework/core/resource_file.h"
#include "framework/core/resource_pool.h"
#include "framework/core/result_codes.h"
#include "framework/core/stream.h"
#include "framework/core/wide_string.h"
#include "framework/imaging/image_scaling.h"
#include "framework/imaging/pixel_navigator.h"

// The picture scaled onto the whole of the target, from its run-length form
// when it is compressed; Nav is the navigator of the picture's depth.
template <typename Nav, typename Picture>
ResultCode CopyPictureScaled(Picture* target, Picture* source) {
  Nav to(target);
  if (source->IsCompressed() != 0) return ScaledCopyFromCompressed(&to, source, 0);
  Nav from(source);
  return ScaledCopy(&to, &from, 0);
}

// Deletes a picture or a list unless a pool holds it.
template <typename Held>
void ReleasePicture(Held* held) {
  if (held != nullptr && held->IsPooled() == 0) held->destroy(1);
}

template <typename Widget, typename Picture, typename List, typename Holder>
ResultCode ApplyPictureDataBlock(Widget& widget, Holder& holder, vCStream& stream, const char16_t* class_word,
                                 Picture* (*new_picture)(const vCString&, vCStream*, ResourceFileIndex*)) {
  auto report = [class_word](ResultCode code, const char16_t* what) {
    ReportError(code, vCString(class_word) + vCString(what));
  };
  if (!holder.image_name.IsEmpty()) {
    Picture* picture = nullptr;
    if (holder.pooled != 0) {
      picture = FindPooledByName<Picture>(kResourcePoolImages, holder.image_name);
      if (picture == nullptr) {
        picture = new_picture(holder.image_name, &stream, nullptr);
        if (picture != nullptr && AddToResourcePool(kResourcePoolImages, picture) != kResultSuccess) {
          picture->destroy(1);
          picture = nullptr;
        }
        if (picture == nullptr) {
          report(kResultResourceNotFound, u" image load.");
          return kResultResourceReadError;
        }
      }
    } else if ((picture = new_picture(holder.image_name, &stream, nullptr)) == nullptr) {
      report(kResultCreateFailed, u" image load failed!");
      return kResultResourceReadError;
    }
    ResultCode code = widget.SetImage(picture, 0, 0);
    if (code != kResultSuccess) {
      report(kResultCreateFailed, u" assign image failed.");
      if (picture != widget.GetImage()) ReleasePicture(picture);
      return code;
    }
    if (holder.compress != 0 && (code = widget.CompressImage()) != kResultSuccess) return code;
    if (holder.size_to_image != 0) return widget.SizeToImage(0);
    return kResultSuccess;
  }
  if (!holder.image_list_name.IsEmpty()) {
    List* list = List::NewByName(holder.image_list_name, &stream, nullptr);
    if (list == nullptr) {
      report(kResultCreateFailed, u" image list load failed!");
      return kResultResourceReadError;
    }
    ResultCode code = widget.SetImageList(list);
    if (code != kResultSuccess) {
      report(kResultCreateFailed, u" assign image list failed.");
      list->destroy(1);
      return code;
    }
    if ((code = widget.SetImageIndex(static_cast<int32_t>(holder.image_list_index), 0, 0)) != kResultSuccess) {
      report(kResultCreateFailed, u" change image idx failed.");
      return code;
    }
    if (holder.size_to_image != 0) return widget.SizeToImage(0);
  }
  return kResultSuccess;
}
