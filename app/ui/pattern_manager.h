#pragma once
// CTN4PatternManager: the collection of patterns, the pictures the fill and
// texture tools repeat. The built-in patterns ship in the program's
// resources; the user's own are kept in the patterns folder of the custom
// content folder, where the user's imports go, one folder a category. The UI
// manager makes the manager with its others and initialises it at start-up.
// Main thread only.
#include <cstdint>

#include "app/document/resource_collection.h"
#include "app/ui/ui_base_object.h"
#include "framework/core/result_codes.h"

// The folder names (the built-in folder relative to the program's folder,
// then the folder inside the custom content folder) and the record the
// collection's state is kept under.
namespace pattern_manager {
inline constexpr uint32_t kFolderNamesText = 150165u;
inline constexpr uint32_t kStateRecordId = 0xFF003706u;
// Sent to the UI manager with the category's key once a pattern was imported.
inline constexpr uint32_t kCategoryChanged = 0xFF001158u;
}  // namespace pattern_manager

class CTN4PatternManager : public CTN3UIBaseObject {
 public:
  CTN4PatternManager() = default;
  ~CTN4PatternManager() override;

  // Makes and opens the collection (not scanned yet). 24 when the collection
  // cannot be made or the built-in folder can neither be entered nor made;
  // the manager then keeps no collection. A user folder that cannot be made
  // leaves the collection without one.
  ResultCode Initialise();
  // Lets the user choose a picture and copies it, never over a file already
  // there, into the category's folder. 24 without a collection or without a
  // category of that key; else 0, any failure shown to the user.
  ResultCode ImportIntoCategory(int32_t category_key);
  // While the settings file is written the collection's state goes with it.
  ResultCode HandleMessage(uint32_t message, vCCmdTarget* sender, int32_t low, int32_t high, int32_t set) override;

  CTN3ResourceCollection* GetCollection() const { return collection_; }

 private:
  CTN3ResourceCollection* collection_ = nullptr;
};
