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
#include "app/document/reference_record.h"
#include "app/document/resource_collection.h"
#include "app/ui/shortcut_manager.h"
#include "app/ui/stencil_library.h"
#include "app/ui/sticker_import_dialog.h"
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
class CImage;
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
// (a reference's place in the list is the index scripts record). It makes
// them from a picture file or stream, from an image and from the records of
// a painting being opened, deletes, shows and hides them, shows only those of
// the document in front and deletes a document's with it. Scraps are small
// canvases of their own; views show the painting's canvas and paint into it.
// While it lives it is the canvases' CCanvasReferences.
class CTN3ReferenceManager : public CTN3UIBaseObject, public CCanvasReferences {
 public:
  CTN3ReferenceManager();
  ~CTN3ReferenceManager() override;
  // The messages of the references (reference_manager.cpp lists them).
  ResultCode HandleMessage(uint32_t message, vCCmdTarget* sender, int32_t low, int32_t high, int32_t set) override;
  // Whether the message is one whose answer is the making's (the UI manager
  // hands those over itself rather than broadcasting them).
  static bool IsMakingMessage(uint32_t message);
  // Deletes every reference pane and empties the list (the program's end).
  void DeleteAllReferences();
  // The references of every painting.
  int32_t CountReferences() const { return references_.count; }
  int32_t CountReferencesOfOwner(const CDocument* document) const;
  // The reference at the index; null outside the list.
  CTN2Reference* GetReferenceAt(int32_t index) const;
  CTN2Reference* FindBySerial(uint32_t serial) const;
  CTN2Reference* FindByStoredSerial(uint32_t serial) const;
  // The last step of every making of a reference: the list takes the pane
  // (6 for none, 5 without memory) and the interface hears of it (0xFF0010C3,
  // the reference as sender).
  ResultCode AppendReference(CTN2Reference* reference);
  // A picture reference of the document from the stream (a picture file);
  // a file's path names it. 0xB2D05EF2 when its pane cannot be made or shown.
  ResultCode CreateFromStream(vCStream* stream, CDocument* document);
  // A picture reference showing the image, which it takes.
  ResultCode CreateFromImage(CImage* image, CDocument* document);
  // A reference of the kind read from its record (limit bytes at the
  // stream's position); the record's failure, nothing added.
  ResultCode CreateFromRecord(vCStream* stream, int64_t limit, int32_t kind, CDocument* document);
  // One reference (null: every one) dismissed and out of the list.
  ResultCode DeleteReferences(CTN2Reference* reference);
  // Shows or hides the reference at the index (-1 every one) of the
  // document in front.
  ResultCode ShowReference(int32_t visible, int32_t index = -1);
  void OnDocumentActivated(CDocument* document);
  void OnDocumentClosed(const vCCmdTarget* document);
  // A new scrap reference of the document; 0xB2D05EF2 when its pane cannot
  // be made or shown.
  ResultCode AddScrap(CDocument* document);
  // A new view of the document's canvas; 6 without a document or canvas,
  // 0xB2D05EF2 when its pane cannot be made or shown.
  ResultCode AddView(CDocument* document);
  // Every reference hears of the canvas, in list order; the first failure.
  ResultCode NotifyCanvasRegion(CCanvas* canvas, const Rect& rect, int32_t flag) override;
  ResultCode UpdateForCanvas(CCanvas* canvas) override;
  // Loads a reference image from the file (none: the user chooses) for the
  // sender; 0, also when the user cancels, or the string id of the failure.
  ResultCode LoadReferenceImage(vCFRef* file, vCCmdTarget* sender);

 private:
  // The document of the backbone's current canvas, or null.
  CDocument* FrontDocument();
  ResultCode ShowMade(CTN2Reference* reference, CDocument* document, void* setup);

  vCArray<CTN2Reference*> references_;  // owned
};

