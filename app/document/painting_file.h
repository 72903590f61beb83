#pragma once
// The painting file (".ptg"): the program's own file of a painting, and the
// same bytes in memory streams (scrap canvases and script recordings carry a
// painting that way).
//
//   "Vantrel Design Project file. "  8-bit line, CR LF (in a memory stream a
//                                    NUL follows, as after every 8-bit line)
//   "Tintora 2"                      the generator, 8-bit line
//   0x30000                          int32 version
//   tagged chunks to the end, in the order WritePainting puts them (see
//   painting_file_writer.cpp); a reader skips 12 + size bytes per chunk
//   whatever its handler read, so unknown tags cost nothing.
//
// Files of the older generators "Tintora" and "Lumivard" have the same head and
// a chunk list of their own (ReadOldPaintingRecord).
//
// Saving never leaves a half-written file under the painting's name: the file
// is written beside it as "<name>_Tmp" first and put in place in one step of
// the file system only when it is complete (painting_file_save.cpp).
//
// Main thread only. Progress displays pump messages while files are read and
// written, so other messages may arrive between chunks.
#include <cstdint>

#include "app/document/painting_swatch_host.h"
#include "app/document/painting_toolbox_host.h"
#include "framework/core/array.h"
#include "framework/core/colour_record.h"
#include "framework/core/result_codes.h"
#include "framework/core/wide_string.h"

class CCanvas;
class CDocument;
class CDocumentManager;
class CGradientManager;
class CLayerBase;
class CProjectInfo;
class CToolBase;
class vCFPath;
class vCFRef;
class vCProgress;
class vCStream;

// ---- the file's head ----
inline constexpr const char* kPaintingBanner = "Vantrel Design Project file. ";
inline constexpr const char* kOldGenerator = "Tintora";
inline constexpr const char* kOldestGenerator = "Lumivard";
inline constexpr int32_t kPaintingFileVersion = 0x30000;

// ---- save flags: each bit a group of chunks ----
enum : uint32_t {
  kSaveTools = 0x1,         // tool settings, the current tool, the presets chosen
  kSaveStickers = 0x2,      // the document's sticker sheets
  kSaveColours = 0x4,       // the paint colours and the mixing switch
  kSaveView = 0x8,          // zoom, rotation, view origin
  kSaveLayerManager = 0x10,
  kSaveDocument = 0x20,     // resolution, unit, symmetry, grids, guides, perspective
  kSaveLayers = 0x40,       // the layer records and the current layer
  kSaveTracing = 0x80,
  kSaveReferences = 0x100,
  kSaveStencils = 0x200,
  kSaveSelection = 0x400,
  kSaveLighting = 0x1000,
  kSaveToolbox = 0x2000,
  kSaveDescription = 0x1000000,  // the description even without all of the low 16 bits
  // The painting-file save: every group, the previews, the script marker,
  // the rasterised copies of text and sticker layers and the first layer's
  // canvas-wide data.
  kSaveFull = 0xFFFFFF,
  // A scrap canvas's painting: description, layer manager, layers.
  kSaveScrap = 0x1000050,
};

// ---- top-level tags ----
namespace painting_tag {
enum : uint32_t {
  kTagPaintingDescription = 0xFF003002,
  kTagPrimaryColour = 0xFF003003,
  kTagCurrentTool = 0xFF003004,
  kTagOldToolSize = 0xFF003005,
  kTagOldToolState = 0xFF003006,
  kTagOldPaperColour = 0xFF003007,
  kTagOldLayerPaper = 0xFF003008,
  kTagOldPaperValue1 = 0xFF003009,
  kTagOldPaperValue2 = 0xFF00300A,
  kTagOldColourImage = 0xFF00300B,
  kTagOldValueImage = 0xFF00300C,
  kTagOldAlphaImage = 0xFF00300D,
  kTagTracingShown = 0xFF00300F,
  kTagTracingAutoTrace = 0xFF003010,
  kTagTracingImage = 0xFF003011,
  kTagTracingFitMode = 0xFF003012,
  kTagThumbnail = 0xFF003081,
  kTagToolSettings = 0xFF003082,
  kTagViewZoom = 0xFF003083,
  kTagViewRotation = 0xFF003084,
  kTagViewOrigin = 0xFF003085,
  kTagCurrentLayer = 0xFF00308B,
  kTagMetallic = 0xFF00308E,
  kTagSwatches = 0xFF00308F,
  kTagTracingStrength = 0xFF003090,
  kTagTracingScale = 0xFF003091,
  kTagTracingReserved = 0xFF003092,
  kTagTracingOffset = 0xFF003093,
  kTagResolution = 0xFF003101,
  kTagUnit = 0xFF003400,
  kTagReference = 0xFF003500,
  kTagScrapReference = 0xFF003580,
  kTagSubCanvasReference = 0xFF0035D0,
  kTagLighting = 0xFF003600,
  kTagStencil = 0xFF003800,
  kTagPreview = 0xFF003B00,
  kTagStickerSheets = 0xFF003B80,
  kTagPigmentMixing = 0xFF004000,
  kTagPrimaryHLS = 0xFF004240,
  kTagSecondaryHLS = 0xFF004241,
  kTagScriptRecording = 0xFF004280,
  kTagScriptMarker = 0xFF004285,
  kTagSymmetry = 0xFF004300,
  kTagGradientList = 0xFF004380,
  kTagCurrentGradient = 0xFF004383,
  kTagToolbox = 0xFF004580,
  kTagTracingPath = 0xFF004581,
  kTagToolPresets = 0xFF004582,
  kTagSelectionMask = 0xFF004780,
};
}  // namespace painting_tag

// ---- messages the painting file sends ----
namespace painting_msg {
enum : uint32_t {
  kMessageApplyPaintingSettings = 0xFF000002,  // to the backbone: a CProjectInfo
  kMessageSelectToolById = 0xFF000039,         // the tool id by value
  kMessageTracingImage = 0xFF00002D,           // a CImage the tracing manager takes
  kMessageTracingShown = 0xFF00002E,           // 0 or 1 by value
  kMessageTracingAutoTrace = 0xFF00002F,
  kMessageTracingFitMode = 0xFF000032,
  kMessageTracingStrength = 0xFF000033,
  kMessageTracingScale = 0xFF000034,
  kMessageTracingReserved = 0xFF000035,
  kMessageTracingOffset = 0xFF000036,          // two int32
  kMessageTracingPath = 0xFF000037,            // a vCString
  kMessageFitView = 0xFF001073,
  kMessageMetallic = 0xFF00107F,               // a float
  kMessageResolutionValue = 0xFF001082,        // a float
  kMessageUnitValue = 0xFF001083,              // an int32
  kMessageEarlyOpen = 0xFF0010A4,              // to the UI manager
  kMessageStencilCount = 0xFF0010AC,           // to the UI manager: into an int32
  kMessageStencilAt = 0xFF0010AF,
  kMessageLoadStencil = 0xFF0010B2,
  kMessageBeforeFileOperation = 0xFF0010B3,    // to the UI manager
  kMessageReferenceCount = 0xFF0010BC,
  kMessageReferenceAt = 0xFF0010BF,
  kMessageLoadReference = 0xFF0010C0,
  kMessageLoadScrapReference = 0xFF0010C6,
  kMessageLoadSubCanvasReference = 0xFF0010C7,
  kMessageAddRecentFile = 0xFF0010CB,          // a vCString
  kMessageRemoveRecentFile = 0xFF0010CC,
  kMessagePigmentMixingSwitch = 0xFF001143,    // an int32
  kMessageColourAnnouncement = 0xFF001186,     // a ColourState
};
}  // namespace painting_msg

// The strings of the progress displays and the generation extension.
inline constexpr uint32_t kStringLoadingPainting = 0xB2D05ECB;
inline constexpr uint32_t kStringSavingPainting = 0xB2D05ECC;
inline constexpr uint32_t kStringGenerationExtension = 150170;

// The highest generation letter, Z.
inline constexpr int32_t kMaxGenerations = 26;
// A painting's side must lie within these.
inline constexpr int32_t kMinPaintingSide = 50;
inline constexpr int32_t kMaxPaintingSide = 32000;

// What the painting file asks of the application core above it: the backbone
// answers it while it lives.
class CPaintingFileHost {
 public:
  // The open documents; the first is the front one.
  virtual CDocumentManager* GetPaintingDocuments() = 0;
  // Every tool object, in the order the settings are written.
  virtual const vCArray<CToolBase*>* GetPaintingTools() = 0;
  virtual CToolBase* GetPaintingCurrentTool() = 0;
  virtual ColourState* GetPaintingColours() = 0;
  // The texture-fill chunk at the stream's payload: read into the program's
  // texture fill, which then announces its texture. Its result is not used.
  virtual void ReadTextureFillChunk(vCStream* /*stream*/, int64_t /*size*/) {}
  // The program's gradients, which read the painting's gradient list and
  // current gradient; null without them.
  virtual CGradientManager* GetPaintingGradients() { return nullptr; }

 protected:
  ~CPaintingFileHost() = default;
};
CPaintingFileHost* GetPaintingFileHost();
void SetPaintingFileHost(CPaintingFileHost* host);


// The front document's description; null without a document (or host).
CProjectInfo* GetFrontProjectInfo();

// 1 while LoadPainting runs.
int32_t IsLoadingPainting();

// ---- writing ----

// The painting of the canvas at the stream's position, the groups the flags
// choose. The first failure ends it (what was written stays); the previews
// and the selection mask may fail without failing the write.
ResultCode WritePainting(CCanvas* canvas, CProjectInfo* description, vCStream* stream, uint32_t flags);

// Saves the front painting to the request's file (asking for a name with the
// save dialog when it has none). 0 saved; 2 saved as a PSD file (the modified
// mark stays); 0 with nothing written without a front canvas; else the code
// of the step that failed, the file under the target's name untouched. With
// generations (1..26) the painting that was there is kept as "<name>_GenA"
// and the older generations move one letter on, the oldest past the limit
// going; that happens only after the new file is complete.
ResultCode SavePainting(CProjectInfo* request, int32_t generations = 0);

// Deletes generation n of the target and moves each letter w - 1 to w (w from
// n down to 2), results ignored; 0. Nothing for n = 0 or no target file.
ResultCode RotateGenerationFiles(const CProjectInfo* request, int32_t n);
// The number of consecutive generations A, B, ... beside the target (the
// target's own "_GenX" cut off first), written into the request's unit word.
ResultCode CountGenerationFiles(CProjectInfo* request);
// The name of generation letter (1 for A) of the target.
vCString GenerationFilePath(const vCFPath& target, int32_t letter);

// The canvas's flattened painting into the file, in the format of its type.
// 24 without a file (the file locations are the user interface's).
ResultCode ExportCanvasImage(CCanvas* canvas, vCFRef* file);

// The file-system steps of a save, replaceable so that a test can make any of
// them fail. The default goes to the system.
class CPaintingFileOps {
 public:
  virtual ~CPaintingFileOps() = default;
  // The stream the save writes through: the open file itself by default.
  virtual vCStream* Output(vCStream* file) { return file; }
  virtual ResultCode Link(const vCString& existing, const vCString& newName);
  virtual ResultCode Replace(const vCString& source, const vCString& target);
  virtual ResultCode Move(const vCString& source, const vCString& target);
  virtual ResultCode Delete(const vCString& path);
};
// Null puts the system's back.
void SetPaintingFileOps(CPaintingFileOps* ops);

// ---- reading ----

// What a read of a painting found lost: the parts a whole painting holds that
// were missing, damaged or cut off (painting_contents.h says what those are).
enum class PaintingLoss : int32_t {
  kDescription,      // the painting's name and size
  kPaper,            // the layer manager's record
  kLayer,            // layer n (from 1, the bottom)
  kLayerProperties,  // the name, blend mode and opacity of layer n
  kLayersAbove,      // whatever layers stood above layer n (0: every layer)
  kPart,             // one of the painting's other parts (part: its place in the contents)
  kCutShort,         // the file ends inside a chunk
  kUnnamed,          // a chunk of no kind a painting holds
  kCurrentLayer,     // which layer was current
};
struct PaintingLossEntry {
  PaintingLoss kind = PaintingLoss::kUnnamed;
  int32_t layer = 0;
  int32_t part = 0;
};
struct PaintingDamage {
  // Asked by the caller: the stream may hold a painting as a save writes it
  // to its file, which then must hold every part a save writes (its previews
  // show it to be one); 0 asks only for what every painting stream holds (a
  // scrap canvas's) and for each part whole or not at all.
  int32_t savedWhole = 1;

  static constexpr int32_t kMaxLosses = 12;
  PaintingLossEntry losses[kMaxLosses];
  int32_t count = 0;
  // More was lost than the entries hold.
  int32_t more = 0;
  // Layer records taken whole.
  int32_t layersRead = 0;

  bool IsWhole() const { return count == 0 && more == 0; }
  bool Lost(PaintingLoss kind) const;
  // Noted once, however often it is met.
  void Add(PaintingLoss kind, int32_t layer = 0, int32_t part = 0);
  void Clear();
};
// The losses as a sentence for the painter (the texts of the string table,
// English where it has none).
vCString DescribePaintingDamage(const PaintingDamage& damage);

// Opens the request's file into the front document (made by the caller): a
// PSD file through the PSD import, a painting file of the current or an older
// layout. 0; 8 without a front canvas; 17 not a painting file of a known
// generator; 10 a painting of a version this reader does not know; 25 a
// painting too damaged to be read in part (no layer came whole); 1 a head
// line that cannot be read; the PSD import's code; the failure to open the
// file. What was read stays in the document on failure: the caller discards
// it.
// A painting file that is damaged but holds layers opens as what could be
// read, never as the file: untitled ("<name> (recovered)"), naming no file,
// so that a save asks for a name and the file stays as it was; the painter
// is told which file it was and what was lost, and recovered is set to 1
// (the caller marks the painting changed).
ResultCode LoadPainting(CProjectInfo* request, int32_t* recovered = nullptr);
ResultCode LoadCurrentFormatPainting(CProjectInfo* request, int32_t* recovered = nullptr);
// The head and the chunks of a painting stream of length bytes from the
// stream's position into the canvas (none: chunks that need one do nothing).
// 17 for a wrong banner or generator, 1 for a line that cannot be read, 10
// for a version this reader does not know, or 16 when the version cannot be
// read. Reading goes on past a failing chunk. Without damage each failing
// chunk and a stream cut short is reported at once (16, with the file and
// the layer); with it, nothing is reported and damage says what a whole
// painting would have held that this one did not.
ResultCode ReadPaintingStream(vCStream* stream, const vCString& name, int64_t length, CProjectInfo* description,
                              CCanvas* canvas, PaintingDamage* damage = nullptr);
// A painting stream read into any canvas at the scale; a description without
// a size takes the canvas's.
ResultCode LoadPaintingIntoCanvas(vCStream* stream, CProjectInfo* description, float scale, int64_t length,
                                  CCanvas* canvas);
// A painting embedded in a chunk of another (a scrap canvas's), length bytes
// from the stream's position, into a canvas of no document: only its
// description, layer manager, layers and current layer are read, so that
// nothing in it reaches the front document or its managers and no scrap
// nests in it; a painting read around it keeps its place. 6 for a document's
// canvas; else as LoadPaintingIntoCanvas.
ResultCode ReadEmbeddedPainting(vCStream* stream, int64_t length, CProjectInfo* description, CCanvas* canvas);
// One chunk of the current layout, the stream at its payload.
ResultCode ReadPaintingRecords(vCStream* stream, uint32_t tag, int64_t size, CProjectInfo* description,
                               CCanvas* canvas, vCProgress* progress);
// One chunk of the older layout, the stream at its payload.
ResultCode ReadOldPaintingRecord(vCStream* stream, uint32_t tag, int64_t size);

// ---- layer helpers of the reader, the undo engine and the script player ----
void CanvasSetCurrentLayer(CCanvas* canvas, int32_t index);
// No undo record, not glued.
ResultCode CanvasAddLayer(CCanvas* canvas, int32_t makeCurrent, int32_t type, int32_t index);
void CanvasDeleteLayer(CCanvas* canvas, int32_t index);
void SetLayerName(CLayerBase* layer, const vCString& name);
