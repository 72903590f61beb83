#pragma once
// CDocument: one open painting. It owns the painting's description, its
// canvas, its undo history, its script manager, the painting aids (a grid,
// guides and perspective guides, each with a list of named sets), the
// symmetry of its strokes and the list of sticker sheets the painting uses.
// The document manager makes and deletes documents.
//
// Its message handler answers the named-set, guide and perspective-mode
// messages and passes every other message on to the canvas, the aids, the
// symmetry manager and the script manager. It snaps points to the aids for
// the tools and the transform overlay, and writes and reads the aids for the
// painting file and the undo records.
//
// Named sets: a set is a grid, guides or perspective object kept in that
// kind's list, beside the current one that the canvas shows. An id of -1, or
// one no set of the list has, stands for the current one.
//
// Main thread only.
#include <cstdint>

#include "app/canvas/canvas_grid.h"
#include "app/canvas/canvas_guides.h"
#include "app/document/paint_symmetry.h"
#include "app/document/script_manager.h"
#include "app/document/undo_manager.h"
#include "app/layers/project_info.h"
#include "app/layers/sticker_sheet.h"
#include "app/tools/perspective/perspective_guides.h"
#include "framework/core/array.h"
#include "framework/core/cmd_target.h"
#include "framework/core/geometry.h"
#include "framework/core/result_codes.h"
#include "framework/core/wide_string.h"

class CCanvas;
class vCStream;
struct CanvasResizeRecord;

// Messages the document answers.
enum : uint32_t {
  kMessagePerspectiveMode = 0xFF0011D7,       // any: the default set-up, clamped to 0..3
  kMessageAddHorizontalGuide = 0xFF0011E3,    // 1: y
  kMessageAddVerticalGuide = 0xFF0011E4,      // 1: x
  kMessageAddGuidePair = 0xFF0011E5,          // 1: two int32 x, y
  kMessageGridSetCount = 0xFF0011EA,          // 0: into an int32
  kMessageGuideSetCount = 0xFF0011EB,
  kMessagePerspectiveSetCount = 0xFF0011EC,
  kMessageFindGridSet = 0xFF0011ED,           // 0: an AidSetQuery by id
  kMessageFindGuideSet = 0xFF0011EE,
  kMessageFindPerspectiveSet = 0xFF0011EF,
  kMessageGridSetAt = 0xFF0011F0,             // 0: an AidSetQuery by index
  kMessageGuideSetAt = 0xFF0011F1,
  kMessagePerspectiveSetAt = 0xFF0011F2,
  kMessageApplyGridSet = 0xFF0011F3,          // 1: id
  kMessageApplyGuideSet = 0xFF0011F4,
  kMessageApplyPerspectiveSet = 0xFF0011F5,
  kMessageDeleteGridSets = 0xFF0011F6,        // 1: id or -1
  kMessageDeleteGuideSets = 0xFF0011F7,
  kMessageDeletePerspectiveSets = 0xFF0011F8,
  kMessageNewGridSet = 0xFF0011F9,            // an AidSetQuery
  kMessageNewGuideSet = 0xFF0011FA,
  kMessageNewPerspectiveSet = 0xFF0011FB,
  kMessageCopyGridSet = 0xFF0011FC,           // an AidSetQuery
  kMessageCopyGuideSet = 0xFF0011FD,
  kMessageCopyPerspectiveSet = 0xFF0011FE,
  kMessageGridSetName = 0xFF0011FF,           // an AidSetName
  kMessageGuideSetName = 0xFF001200,
  kMessagePerspectiveSetName = 0xFF001201,
  kMessageLayerRequest = 0xFF001202,
};

// Messages the document sends.
enum : uint32_t {
  kMessagePaintingModified = 0xFF00000D,    // to the backbone
  kMessageFrontCanvasChanged = 0xFF001007,  // to the backbone, with the new canvas or none
  kMessagePerspectiveShown = 0xFF0011D0,    // to the UI manager
  kMessageLayerRequestRelay = 0xFF001020,   // to the backbone
};

// The parameter of the set queries and of the messages that make a set: the
// key is an id or an index and receives a new set's id; set receives the set
// found or made.
struct AidSetQuery {
  int32_t key = -1;
  void* set = nullptr;
  vCString name;
};

// The parameter of the set-name messages.
struct AidSetName {
  int32_t id = -1;
  vCString name;
};

// The next document serial; the first document of a run gets 1.
extern uint64_t NextDocumentSerial;

class CDocument : public vCCmdTarget {
 public:
  CDocument();
  ~CDocument() override;
  CDocument(const CDocument&) = delete;
  CDocument& operator=(const CDocument&) = delete;

  // A fresh script manager and a fresh canvas, given to the aids and the
  // symmetry manager and attached to this document; the backbone hears of
  // the old canvas going and of the new one. 24 when the script manager or
  // the canvas cannot be made (the canvas failure is shown to the user).
  ResultCode CreateCanvas();
  // Deletes the present script manager and keeps the given one.
  void SetScriptManager(CScriptManager* manager);

  ResultCode HandleMessage(uint32_t message, vCCmdTarget* sender, int32_t low, int32_t high, int32_t set) override;

  // ---- named sets ----
  CCanvasGridManager* FindGridSet(int32_t id);
  CGuideManager* FindGuideSet(int32_t id);
  CPerspectiveManager* FindPerspectiveSet(int32_t id);
  // Copies the set into the current one and repaints the view; nothing when
  // the id names the current one.
  void ApplyGridSet(int32_t id);
  void ApplyGuideSet(int32_t id);
  // With -1 every set of the list, otherwise each set of that id.
  void DeleteGridSets(int32_t id);
  void DeleteGuideSets(int32_t id);
  void DeletePerspectiveSets(int32_t id);

  // ---- the sticker sheets the painting uses (each held while listed;
  // the sticker manager fills the list) ----
  // 6 for no sheet; 0 without adding one already listed (same GUID);
  // otherwise the sheet is loaded when it has not been (its error answered)
  // and appended (5 when the list cannot grow).
  ResultCode AddStickerSheet(CStickerSheet* sheet) { return stickerSheets.Add(sheet); }
  // The entry leaves the list (the sheet goes once nothing else uses it);
  // nothing for an index outside.
  void RemoveStickerSheetAt(int32_t index) { stickerSheets.RemoveAt(index); }
  void DeleteStickerSheets() { stickerSheets.Clear(); }
  CStickerSheet* GetStickerSheetAt(int32_t index) const { return stickerSheets.GetAt(index); }
  int32_t HoldsStickerSheet(const CStickerSheet* sheet) const { return stickerSheets.Holds(sheet); }

  // ---- snapping, in canvas units ----
  // The point replaced by its snapped position when any aid snaps.
  void SnapPoint(Vec2* point);
  // The snapped point; count is the number of coordinates snapped (or the
  // perspective's count of lines).
  Vec2 SnapPointToGuides(Vec2 point, int32_t* count);
  // The offset that snaps a group of points as a whole; mode 0 none, 1 an
  // offset along the axes, 2 a perspective offset.
  Vec2 SnapPoints(const vCArray<Vec2>& points, int32_t* mode);
  // Forgets the perspective's last snap candidate, at the start of a drag.
  CPerspectiveManager* ResetSnapState();
  // A guide the user adds on the canvas: a script event while recording and
  // the changed mark; the guide's index, -1 when none was added. The caller
  // records the undo step first.
  int32_t AddUserGuide(int32_t orientation, int32_t position, int32_t refresh);
  int32_t AnyAidVisible();
  // Whether a kind of aid takes part in snapping: both its switches on.
  int32_t AnyAidSnaps() const;

  // ---- the aids in painting files and undo records ----
  // The current grid, guides and perspective, then every grid, guide and
  // perspective set; the first failure ends it.
  ResultCode WriteAids(vCStream* stream);
  // An aid chunk at the stream's position: the first of each kind goes into
  // the current aid, every further one becomes a new set. Other tags: 0.
  ResultCode ReadAidChunk(vCStream* stream, uint32_t tag);
  // The aid chunks of a range, up to the first other chunk or failure, which
  // is not answered: what was read stays.
  ResultCode ReadAidChunks(vCStream* stream, int64_t size);
  // The guides and guide sets follow a canvas resize; the perspective and
  // its sets follow one that does not scale the content (the resize asks
  // for each). The grid keeps its settings.
  void ResizeGuides(const CanvasResizeRecord& request, Point oldSize);
  void ResizePerspective(const CanvasResizeRecord& request, Point oldSize);

  // ---- fields ----
  CCanvas* canvas = nullptr;
  CProjectInfo projectInfo;
  uint64_t serial = 0;
  CKDWUndoManager undoManager;
  DocumentSheetList stickerSheets;
  vCArray<CGuideManager*> guideSets;
  vCArray<CCanvasGridManager*> gridSets;
  vCArray<CPerspectiveManager*> perspectiveSets;
  CGuideManager guides;
  CCanvasGridManager grid;
  CPerspectiveManager perspective;
  CPaintSymmetryManager symmetry;
  CScriptManager* scriptManager = nullptr;
  // 0 while no chunk of that kind has been read into the current aid.
  int32_t guidesRead = 0;
  int32_t gridRead = 0;
  int32_t perspectiveRead = 0;

 private:
  ResultCode MakeSet(uint32_t message, AidSetQuery* query);
};
