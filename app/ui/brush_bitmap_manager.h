#pragma once
// CTN5BrushBitmapManager: the UI manager's owner of the brush bitmaps, the
// greyscale stamp pictures the bitmap brush paints with: a resource
// collection over the program's "Brush Bitmaps" folder and the user's, whose
// items are the picture files the codecs read. It imports a picture the user
// chooses into a category and keeps the collection's state with the settings.
// The brush bitmap picker pane (panes/brush_bitmap_pane.h) shows it.
//
// Main thread only.
#include <cstdint>

#include "app/ui/ui_base_object.h"
#include "framework/core/result_codes.h"

class CTN3ResourceCategory;
class CTN3ResourceCollection;
class vCStream;

namespace brush_bitmaps {
// Part 0: the built-in folder inside the program's; part 1: the folder's name
// inside the user's resources folder (part 1 of string 150175).
inline constexpr uint32_t kFolderNamesText = 150174;
inline constexpr uint32_t kResourceFoldersText = 150175;
// To the UI manager once a picture was copied into a category (its key).
inline constexpr uint32_t kBitmapAdded = 0xFF00115Bu;
}  // namespace brush_bitmaps

// The collection's item check: a picture the codecs recognise.
int32_t IsBrushBitmapFile(vCStream* stream, CTN3ResourceCategory* category);

class CTN5BrushBitmapManager : public CTN3UIBaseObject {
 public:
  CTN5BrushBitmapManager() = default;
  ~CTN5BrushBitmapManager() override;
  CTN5BrushBitmapManager(const CTN5BrushBitmapManager&) = delete;
  CTN5BrushBitmapManager& operator=(const CTN5BrushBitmapManager&) = delete;

  // Opens the collection (not scanned yet); the built-in folder is made when
  // missing. 24 when it can be neither found nor made, the opening's code
  // otherwise; the manager then has no collection.
  ResultCode Initialise();
  // 0xFF001111 (the settings stream): the collection's state goes with it.
  ResultCode HandleMessage(uint32_t message, vCCmdTarget* sender, int32_t low, int32_t high, int32_t set) override;
  // A picture the user chooses copied into the category of the key, never
  // over a file of its name: 24 without the collection; 0 otherwise, also for
  // a key no category has (nothing is asked), failures shown.
  ResultCode ImportBrushBitmap(int32_t category_key);
  CTN3ResourceCollection* GetCollection() const { return collection_; }

 private:
  CTN3ResourceCollection* collection_ = nullptr;  // owned
};
