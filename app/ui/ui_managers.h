#pragma once
// The UI-side managers the UI manager owns, in the least form their users rely
// on until each is built in full: every initialisation succeeds, nothing is
// persisted, no pane or preset exists. Each is a UI object and so registers
// with the application's UI manager while it is built.
#include <cstdint>

#include "app/ui/brush_bitmap_manager.h"
#include "app/ui/canvas_preset_manager.h"
#include "app/ui/command_table.h"
#include "app/ui/cursor_manager.h"
#include "app/ui/custom_picker_manager.h"
#include "app/ui/file_location_manager.h"
#include "app/ui/menu_manager.h"
#include "app/ui/panel_hiding.h"
#include "app/ui/panel_state_manager.h"
#include "app/ui/pattern_manager.h"
#include "app/ui/persistency_manager.h"
#include "app/ui/preset_manager.h"
#include "app/ui/ui_messages.h"
#include "app/ui/pods/pod_manager.h"
#include "app/document/resource_collection.h"
#include "app/ui/shortcut_manager.h"
#include "app/ui/swatch_manager.h"
#include "app/ui/toolbox/toolbox.h"
#include "app/ui/toolbox/workbench.h"
#include "app/ui/ui_base_object.h"
#include "app/tools/stencils/stencil_manager.h"
#include "framework/core/array.h"
#include "framework/core/geometry.h"
#include "framework/core/path.h"
#include "framework/core/result_codes.h"
#include "framework/core/wide_string.h"

class CCanvas;
class CImage8;
class CDocument;
class CTN2Reference;
class CTN5Pane;
class CTextList;
class CWidget;
class vCMemFile;
struct StrokeSample;
class vCStream;

// The reference images of every open painting, in the order they were made
// (a reference's place in the list is the index scripts record). None is
// made yet: loading a reference image reports that its pane could not be
// opened, and scraps and views are not made.
class CTN3ReferenceManager : public CTN3UIBaseObject {
 public:
  ~CTN3ReferenceManager() override;
  // Deletes every reference pane and empties the list.
  void DeleteAllReferences();
  // The references of every painting.
  int32_t CountReferences() const { return references_.count; }
  int32_t CountReferencesOfOwner(const CDocument* document) const;
  // The reference at the index; null outside the list.
  CTN2Reference* GetReferenceAt(int32_t index) const;
  // The last step of every making of a reference: the list takes the pane
  // (6 for none, 5 without memory) and the interface hears of it (0xFF0010C3,
  // the reference as sender).
  ResultCode AppendReference(CTN2Reference* reference);
  // Shows or hides every reference.
  void ShowReference(int32_t visible) { (void)visible; }
  // A scrap reference or a view of the document.
  void AddScrap(CDocument* document) { (void)document; }
  void AddView(CDocument* document) { (void)document; }
  // Loads a reference image from the file (none: the user chooses) for the
  // sender; 0 or a string id of the failure. A reference shows in a pane of
  // its own, and none can be made yet: the user hears that it could not be
  // opened rather than nothing at all.
  ResultCode LoadReferenceImage(vCFRef* file, vCCmdTarget* sender) {
    (void)file;
    (void)sender;
    return static_cast<ResultCode>(ui_text::kPaneNotMade);
  }

 private:
  vCArray<CTN2Reference*> references_;  // owned
};

// The sticker import dialog, made on its first message.
class CStickerImportDlg : public CTN3UIBaseObject {};
