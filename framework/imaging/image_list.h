#pragma once
// Image lists: a resource that names a run of image resources of the same
// file (the frames of an animated control, the states of a button, the icons
// of a pop-up list). vCImageList ('imlt') holds 32-bit images, vCImageList8
// ('iml8') 8-bit ones; they behave alike.
//
// Record, at the data of the list's resource (32-bit numbers):
//   exclusivity   non-zero: the list owns its images and deletes them with
//                 itself; 0: the images belong to the application's image
//                 pool (pool 1), shared with the rest of the program
//   count N
//   N names       resource strings, each with one trailing unit that is not
//                 part of the name: the images, loaded by name from the same
//                 file (for the main resource file: from the image file)
//
// Shared lists live in the application's pool 0 for the whole run. Every entry
// carries the pooled mark, whoever owns it. Main thread only.
#include <cstdint>

#include "framework/core/array.h"
#include "framework/core/cmd_target.h"
#include "framework/core/result_codes.h"
#include "framework/core/wide_string.h"
#include "framework/imaging/image.h"
#include "framework/imaging/image_depths.h"

class vCStream;
class ResourceFileIndex;

// What the two list classes share; Image is CImage or CImage8.
template <typename Image>
class CImageListOf : public vCResourceObject {
 public:
  ~CImageListOf() override;
  CImageListOf(const CImageListOf&) = delete;
  CImageListOf& operator=(const CImageListOf&) = delete;

  // Finds the list's resource (a null stream, or the main resource file,
  // means the main resource file with its index) and appends its images. The
  // seek's error is answered quietly; a failed read of the exclusivity or the
  // count is reported (23) and answered; a failed name read is answered
  // quietly; an image that cannot be loaded is reported (22, with its name)
  // and ends the load with 23. The entries appended before a failure stay.
  virtual ResultCode LoadByName(const vCString& name, vCStream* stream, ResourceFileIndex* index);
  virtual ResultCode LoadById(int32_t id, vCStream* stream, ResourceFileIndex* index);

  // Appends the image and marks it pooled; a shared list first adds an image
  // that is not pooled yet to the image pool (its failure answered). 6 for
  // null, 5 when memory runs out.
  ResultCode AddImage(Image* image);
  // Makes the index the current one and answers that entry, the index clamped
  // into the list; null for an empty list.
  Image* SelectImage(int32_t index);
  // The index of the first entry with the resource id, or -1.
  int32_t IndexOfId(int32_t id) const;

  int32_t GetCount() const { return entries_.count; }
  // Index clamped into the list; null for an empty list.
  Image* GetAt(int32_t index) const { return entries_.count > 0 ? entries_.ElementAt(index) : nullptr; }
  int32_t GetCurrentIndex() const { return current_index_; }
  void SetCurrentIndex(int32_t index) { current_index_ = index; }
  int32_t IsExclusive() const { return exclusive_; }
  uint32_t GetTypeTag() const { return type_tag_; }

 protected:
  CImageListOf(uint32_t type_tag, int32_t exclusive) : exclusive_(exclusive), type_tag_(type_tag) {}

 private:
  ResultCode ReadRecord(vCStream& stream);
  // The entry image of a name: a new image owned by an exclusive list, else
  // the pool's image of that name (loaded and added to the pool when absent).
  ResultCode TakeImage(const vCString& name, vCStream& stream);

  vCArray<Image*> entries_;
  int32_t current_index_ = 0;
  int32_t exclusive_ = 1;
  uint32_t type_tag_ = 0;
};

class vCImageList : public CImageListOf<CImage> {
 public:
  static constexpr uint32_t kTypeTag = 0x696D6C74;  // 'imlt'

  explicit vCImageList(int32_t exclusive) : CImageListOf(kTypeTag, exclusive) {}

  // A new exclusive list loaded by name; null when memory runs out or the load
  // fails (the list is then deleted).
  static vCImageList* NewByName(const vCString& name, vCStream* stream, ResourceFileIndex* index);
};

class vCImageList8 : public CImageListOf<CImage8> {
 public:
  static constexpr uint32_t kTypeTag = 0x696D6C38;  // 'iml8'

  explicit vCImageList8(int32_t exclusive) : CImageListOf(kTypeTag, exclusive) {}

  static vCImageList8* NewByName(const vCString& name, vCStream* stream, ResourceFileIndex* index);
  static vCImageList8* NewById(int32_t id, vCStream* stream, ResourceFileIndex* index);
};

// The shared list of that id: the list of the class with the id in the
// application's pool 0 when there is one; else a new list loaded by id and
// added to pool 0. Null when the load or the add fails.
vCImageList* LoadImageList(int32_t id, vCStream* stream, ResourceFileIndex* index);
vCImageList8* LoadImageList8(int32_t id, vCStream* stream, ResourceFileIndex* index);
// Drops the pooled list of that id and loads it again (a list whose images
// were rebuilt): the new list, or null when it cannot be loaded.
vCImageList* ReloadImageListResource(int32_t id, vCStream* stream, ResourceFileIndex* index);

extern template class CImageListOf<CImage>;
extern template class CImageListOf<CImage8>;
