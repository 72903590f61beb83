#pragma once
// CTN3CustomPickerManager: the collection of custom colour pickers, pictures
// the user picks colours from. Built like the pattern manager: the pickers
// the program ships lie in its resources, the user's own in the colour
// pickers folder of the custom content folder, where imports go, one folder
// a category; a picker is made from an image file through the UI manager's
// command. Main thread only.
#include <cstdint>

#include "app/document/resource_collection.h"
#include "app/ui/ui_base_object.h"
#include "framework/core/path.h"
#include "framework/core/result_codes.h"

namespace custom_pickers {
// The folder names (the built-in folder relative to the program's folder,
// then the folder inside the custom content folder) and the record the
// collection's state is kept under.
inline constexpr uint32_t kFolderNamesText = 220u;
inline constexpr uint32_t kStateRecordId = 0xFF003705u;
}  // namespace custom_pickers

class CTN3CustomPickerManager : public CTN3UIBaseObject {
 public:
  CTN3CustomPickerManager() = default;
  ~CTN3CustomPickerManager() override;

  // Makes and opens the collection (not scanned yet): 0, or 24 when it
  // cannot be made or its built-in folder can neither be entered nor made
  // (the manager then keeps none).
  ResultCode Initialise();
  // Lets the user choose a picture and copies it, never over a file already
  // there, into the category's folder. 24 without a collection or such a
  // category, else 0: failures are shown to the user.
  ResultCode ImportIntoCategory(int32_t category_key);
  // Makes a picker of the file's image; a file gone from its folder meanwhile
  // has the collection read its folders again instead, without a word.
  // Always 0: failures are shown to the user.
  ResultCode ActivateFromFile(vCFRef* file);
  // While the settings file is written the collection's state goes with it.
  ResultCode HandleMessage(uint32_t message, vCCmdTarget* sender, int32_t low, int32_t high, int32_t set) override;

  CTN3ResourceCollection* GetCollection() const { return collection_; }
  // Takes the collection in place of the one Initialise makes.
  void SetCollection(CTN3ResourceCollection* collection);

 private:
  CTN3ResourceCollection* collection_ = nullptr;
};
