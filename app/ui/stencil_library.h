#pragma once
// CTN3StencilLibrary: the stencil library, the collection of stencil
// pictures (PNG and the other pictures the codecs read) from which the
// painter lays stencils: the built-in folder in the program's resources and
// the stencils folder of the custom content folder, one folder a category.
// Its menu (the Stencils pod's long press) holds the entries of list 100025
// and a sub-menu of each category's pictures; a chosen picture is laid as a
// stencil at the pointer through "CID_LoadStencilFromStream". Pictures are
// imported as copies into a category, and the library keeps its recent
// items and current choice in the settings file.
//
// The UI manager makes it with its others; main thread only.
#include <cstdint>

#include "app/document/resource_collection.h"
#include "app/ui/ui_base_object.h"
#include "framework/core/result_codes.h"

class CTextList;
class CWidget;

namespace stencil_library {
// The folder names: the built-in folder in the program's resources, then
// the folder in the custom content folder.
inline constexpr uint32_t kFolderNamesText = 231u;
inline constexpr uint32_t kStateRecordId = 0xFF003701u;
// The menu: its own entries (commands), then the categories.
inline constexpr int32_t kMenuList = 100025;
// A category of that name (any case) is the program's, not the user's.
inline constexpr uint32_t kReservedCategoryText = 0xB2D05F5Au;
// Sent to the UI manager with the category's key once a picture came in.
inline constexpr uint32_t kCategoryChanged = 0xFF00113Au;
}  // namespace stencil_library

class CTN3StencilLibrary : public CTN3UIBaseObject {
 public:
  CTN3StencilLibrary() = default;
  ~CTN3StencilLibrary() override;

  // Makes and opens the collection (not scanned yet): 24 when the built-in
  // folder can neither be entered nor made; the library then has no
  // collection and its menu holds list 100025's entries only.
  ResultCode Initialise();
  // The menu at the widget (null: at the pointer). 24 when the list cannot
  // be made or the categories cannot be added.
  ResultCode ShowLibraryMenu(CWidget* anchor);
  // A choice of the menu it opened: an entry of list 100025 runs its
  // command; category key + 100 and item + 100 lay that picture. 2.
  ResultCode OnMenuCommand(int32_t menu, int32_t value);
  // The item of the category laid as a stencil: 6 for a missing category
  // or item, the open's failure, else 0.
  static ResultCode LoadLibraryItem(CTN3ResourceCollection* collection, int32_t category_key, int32_t index);
  // 0 for the reserved name (any case), else 1.
  static int32_t IsUserCategory(const vCString& name);
  // A picture the user chooses copied into the category: 24 without the
  // library or the category, else 0 (failures are shown).
  ResultCode ImportLibraryFile(int32_t category_key);
  // The menu's choices and the settings file's write.
  ResultCode HandleMessage(uint32_t message, vCCmdTarget* sender, int32_t low, int32_t high, int32_t set) override;

  CTN3ResourceCollection* GetCollection() const { return collection_; }

 private:
  CTN3ResourceCollection* collection_ = nullptr;
  CTextList* menuList_ = nullptr;
  // While its menu is open: a choice is the library's only then.
  int32_t menuOpen_ = 0;
};
