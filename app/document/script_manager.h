#pragma once
// CScriptManager: the recorder and player of scripts. Every document owns
// one; the UI manager makes one more for each script the user opens to play.
//
// Recording writes the script file (script_file.h) into a temporary file
// "TNmx_XXXXXX.tmp" in the system's temporary folder: the head (the version,
// the painting, the start-up painting when asked for), then one event line
// per command and one stroke block per stroke, until the recording is saved
// into the scripts folder. Playback reads a script file line by line: on
// every tick of the front document, while Playing, the script language
// steps statements (CScriptLanguage, registered by the language above the
// user interface) until one waits for the next tick, the tick's budget is
// spent or the state leaves Playing.
//
// States (the word the script panes show; every change is announced with
// kScriptStateNotice, first to the current tool of the canvas the session
// records or plays on, then to the UI manager):
//
//   from                            event              to
//   any but Recording(Paused)       StartRecording     Recording (reset, head written)
//   Recording, RecordingPaused      StartRecording     Recording (timing restarted)
//   Recording                       pause              RecordingPaused
//   RecordingPaused                 resume             Recording
//   Recording, RecordingPaused      Stop               saved when something was recorded, Idle
//   any                             LoadScript         Idle, then Stopped
//   any with a script               Play               Playing
//   Playing                         pause              PlayingPaused
//   PlayingPaused, Stopped          resume             Playing
//   Playing                         end of the script  Stopped, PlaybackEnded announced
//   playing states, waits           Stop               Stopped
//   Playing                         a note, a prompt   WaitingForPane (the state kept)
//   Playing                         a click asked      WaitingForClick (kept)
//   Playing                         a sample asked     WaitingForSample (kept)
//   waits                           answered           the kept state
//   WaitingForPane                  cancelled          Stopped, PlaybackEnded announced
//   Playing                         a failing step     PlayingPaused, the failure reported
//
// A pause or resume in any state the table does not name does nothing (it
// never drops a recording or a loaded script).
//
// Main thread only.
#include <cstdint>

#include "app/canvas/canvas_stroke_services.h"
#include "app/cells/paint_cell_nav.h"
#include "app/document/script_file.h"
#include "app/layers/layer_effect_entries.h"
#include "app/layers/layer_transform_services.h"
#include "app/layers/paper_settings.h"
#include "app/tools/base/stroke_records.h"
#include "app/tools/warp/warp_tool.h"
#include "framework/core/array.h"
#include "framework/core/cmd_target.h"
#include "framework/core/colour_record.h"
#include "framework/core/geometry.h"
#include "framework/core/result_codes.h"
#include "framework/core/wide_string.h"

// The path lies below the folder, neither holding a "." or ".." step (an
// empty path or folder lies below nothing): the test of the files a played
// script reaches on its own.
bool ScriptPathIsBelow(const vCString& path, const vCString& folder);

class CCanvas;
class CFrisketWidget;
class CImage8;
class CLayer;
class CLayerEffectManager;
class CRichText;
class CImage;
class CScriptManager;
class CSound;
class CTNGradient;
class CToolBase;
struct StickerSheetQuery;
class vCFile;
class vCFPath;
class vCFRef;
class vCMemFile;
class vCProgress;
class vCStream;

// The script state word.
// What the player hands the layer adjustments for a "LayerAdjustment" line
// (message 0xFF001119, flagged, to the backbone): the line's "Idx" and "ID"
// values (-1 where the line lacks one) and the line.
struct AdjustmentReplayRecord {
  int32_t layerIndex = -1;
  int32_t adjustmentId = -1;
  const vCString* line = nullptr;
};

enum ScriptState : int32_t {
  kScriptIdle = 0,
  kScriptRecording = 1,
  kScriptRecordingPaused = 2,
  kScriptPlaying = 3,
  kScriptPlayingPaused = 4,
  kScriptStopped = 5,
  kScriptWaitingForPane = 6,
  kScriptWaitingForClick = 7,
  kScriptWaitingForSample = 8,
  // Never stored: announced when playback reaches the end of the script or
  // a wait is cancelled.
  kScriptPlaybackEnded = 9,
};

// The chunk of a painting file that keeps a recording in progress, and its
// inner chunks.
enum : uint32_t {
  kTagRecordingChunk = 0xFF004280u,
  kTagRecordingFile = 0xFF004281u,        // the recording file's bytes so far
  kTagRecordingPaused = 0xFF004282u,      // int32: 1 when paused
  kTagRecordingHeaderEnd = 0xFF004283u,   // uint64: the offset of "</Header>"
  kTagRecordingFeatures = 0xFF004284u,    // uint32: the start-up feature flags
  kTagRecordingPresets = 0xFF004286u,     // uint32 count, then the preset ids
  kTagRecordingFillTexture = 0xFF004287u, // int32: the fill-texture mark
};

namespace script_msg {
enum : uint32_t {
  kStateNotice = 0xFF00117A,         // the new state; to the tool (flag 1) and the UI manager
  kRecordingLeft = 0xFF00117B,       // to the backbone, flagged: recording leaves Recording
  kLongWait = 0xFF00117D,            // to the UI manager, flagged: a float* of seconds
  kPendingToolNotice = 0xFF0010F4,   // to the backbone, flagged, before the next event line
  kToolSettingsChanged = 0xFF00105A, // to the backbone, flagged
  kSetToolProperty = 0xFF001076,     // to the backbone, flagged: a ScriptToolProperty*
  kFrontProjectInfo = 0xFF000005,    // to the backbone: into a CProjectInfo*
  kCurrentCanvas = 0xFF001144,       // to the backbone: into a CCanvas*
  kCurrentTool = 0xFF00110C,         // to the backbone: into a CToolBase*
  kCanvasChanged = 0xFF000011,       // to the backbone, flagged, sender the canvas, -1, -1
  kMetallicValue = 0xFF00107F,       // to the backbone: into a float
  kCurrentColour = 0xFF001188,       // to the backbone: into a ColourRecord
  kCurrentHls = 0xFF00118A,          // to the backbone: into three floats
  kFillTexture = 0xFF001196,         // to the backbone: into the texture fill's record
  kToolSettingsApplied = 0xFF00110D, // to the backbone, flagged
  kToolSettingChanging = 0xFF001120, // to the UI manager, flagged, with the tool
  kPaintingLoaded = 0xFF00109C,      // to the UI manager, flagged
  kSelectTool = 0xFF000039,          // to the backbone, flagged: the tool id
  kPreviousTool = 0xFF00124C,        // to the backbone, flagged: the tool id before
  kVectorMap = 0xFF001117,           // to the backbone, flagged: a ScriptVectorMapRecord*
  kReferenceImage = 0xFF0010C2,      // to the backbone, flagged: a vCMemFile*
  kCurrentLayer = 0xFF001004,        // to the backbone, flagged: the layer index
};
}  // namespace script_msg

// What a script's header says (read when it is loaded), and the names the
// saver gives a recording.
struct ScriptHeaderInfo {
  // The Version block.
  vCString version;
  vCString build;
  int32_t korvaneEdition = 0;
  vCString scriptVersion;
  // The Header block.
  vCString paintingName;
  vCString scriptName;
  vCString author;
  vCString comment;
  vCString scriptType;
  int32_t recordedWidth = 1024;
  int32_t recordedHeight = 768;
  float resolution = 72.0f;
  int32_t edgeMapWidth = 0;
  int32_t edgeMapHeight = 0;
  // The save flags the recording was started with; 0xFFFF in the low half
  // plays the script only at its recorded size.
  uint32_t featureFlags = 0;
};

// Where a script's statements place what it replays: recorded positions turn
// by the angle (radians) and scale about the centre, then move by the
// offset. A session reset centres it on the painting, scale 1.
struct ScriptPlaybackTransform {
  Vec2 centre;
  Vec2 scale{1.0f, 1.0f};
  Vec2 offset;
  float angle = 0.0f;
};

// The program-wide playback scale: the current painting's width and height
// over the recorded ones, set from a script's header; 1 and 1 otherwise (a
// script loaded and every session reset set it back).
struct PlaybackScale {
  float width = 1.0f;
  float height = 1.0f;
};
extern PlaybackScale CurrentPlaybackScale;

// A recorded position on the painting playback paints: the transform's turn
// and scale (each scale held to 0.01..100) about its centre, its offset,
// then the playback scale (each factor held to 0.01..100; one that is not a
// number or infinite, as after a recorded size of 0, counts as 100).
Vec2 MapRecordedPoint(const ScriptPlaybackTransform& transform, Vec2 point);
// The factor recorded sizes are scaled by: the mean of the transform's two
// scales times the mean of the two playback scale factors, within
// 0.001..1000 (1000 for a factor that is not a number).
float GetPlaybackAdjustedScale(const ScriptPlaybackTransform& transform);

// True when the path names an existing file whose extension is the script
// extension, application string 292, letter case aside.
bool IsScriptFile(const vCFPath* file);

// A tool property as recordings carry it.
struct ScriptToolProperty {
  uint32_t id = 0;
  float value = 0.0f;
};

// Sound annotations of a script: the sound a script's "Audio Annotation"
// block holds, played at once, and a sound file a script names, streamed
// from the file while it plays. Starting either stops what sounded before.
class CScriptAnnotationManager : public vCCmdTarget {
 public:
  ~CScriptAnnotationManager() override;
  // The sound in the bytes (a WAV file), played at once: 0, 16 when it does
  // not play, or the sound reader's failure.
  virtual ResultCode PlayAudio(const uint8_t* bytes, int32_t count);
  // The WAV file at the path, played from its start: 0 (also where no
  // sound can be heard), 24 without memory, the open's failure or the WAV
  // reader's; after a failure nothing sounds and no file stays open.
  virtual ResultCode PlayAudioFile(const vCString& path);
  // Stops a sound annotation that is still sounding and closes the sound
  // file.
  virtual void StopAudio();

  // 1 while no sound file plays.
  int32_t IsIdle() const { return idle_; }
  int32_t HasAudioFile() const { return audioFile_ != nullptr ? 1 : 0; }

 private:
  CSound* sound_ = nullptr;
  CSound* fileSound_ = nullptr;
  vCFile* audioFile_ = nullptr;
  int32_t idle_ = 1;
};

// A point of a replayed stroke: the tool's stroke point (x, y, pressure,
// tilt, azimuth "Ro" in turns, the pen-data word, barrel rotation "Bt",
// wheel "Fw", the corner mark "Rv") and the pen-inverted flag "Iv". Fresh:
// unset (x and y -1e20), pressure, tilt and wheel 1, the rest 0; an unset
// point is never replayed.
struct ScriptPointRecord {
  ScriptPointRecord() {
    point.x = -1e20f;
    point.y = -1e20f;
  }
  bool IsUnset() const { return point.x == -1e20f && point.y == -1e20f; }
  StrokePoint point;
  int32_t inverted = 0;
};

// The phases of ReplayStrokePoint.
enum : int32_t {
  kReplayMove = -1,
  kReplayPenDown = 0,
  kReplayPenUp = 1,
};

// What a recorded stroke's header says, read by the stroke block's readers
// and put into the tool at the replayed pen down.
struct ScriptStrokeHeader {
  ScriptPointRecord current;  // the point the next replay uses
  StrokePath smoothing;       // at most kMaxSmoothingPoints
  int32_t smoothingCount = 0;
  StrokePoint previousA;
  StrokePoint previousB;
  int32_t hasPrevious = 0;    // bit 0 A read, bit 1 B read
  ToolStrokeState oldHead;
  ToolStrokeState newHead;
  int32_t hasHeads = 0;       // bit 0 old read, bit 1 new read
  // All ones in both words keep the tool's own seed.
  uint32_t seedLow = 0xFFFFFFFFu;
  uint32_t seedHigh = 0xFFFFFFFFu;
  int32_t recordedMark = 0;
  uint32_t fillInterruptedCount = 0;
  float rate = 0.0f;  // 0..1
  // Added to every "Loc:"; -1e20 in x or y for none. While offsetPending is
  // set the next EventPt fixes it.
  Vec2 strokeOffset{-1e20f, -1e20f};
  int32_t offsetPending = 0;

  // A fresh header: the point, the smoothing, the previous points, the heads,
  // the seed and the mark; the offset and the fill count stay.
  void ResetHeader();
  // Everything, as after construction.
  void Reset();
};
inline constexpr int32_t kMaxSmoothingPoints = 20;

// A vector map a NavierStokesVector event leaves pending for its data block:
// two 32-bit floats (x, y) a cell, row by row, width x height cells.
struct ScriptVectorMapRecord {
  int32_t layerIndex = -1;  // -1: the current layer
  int32_t kind = 4;
  float force = 1.0f;
  float viscosity = 0.1f;
  int32_t brushMode = 0;
  float brushSize = 40.0f;
  int32_t width = 0;
  int32_t height = 0;
  vCArray<uint8_t> bytes;
};
// The largest side of a played vector map: what the warp tool's maps hold.
inline constexpr int32_t kScriptVectorMapMaxSide = 100000;

// A stencil as its events carry it: what a FrisketLoaded event leaves for
// its picture's block, and what a FrisketXForm event applies.
struct ScriptStencilState {
  uint32_t id = 0;
  int32_t type = 0;
  int32_t mode = 0;
  Vec2 location;
  float scale = 1.0f;
  float rotation = 0.0f;
  float aspect = 1.0f;
  int32_t mirrorH = 0;
  int32_t mirrorV = 0;
  int32_t invert = 0;
  float length = 200.0f;
  int32_t unitA = 0;
  int32_t unitB = 0;
  Vec2 pin;
};

// A LayerEffect event's copy of its layer's effects, changed by its items
// and given to the layer at the list's end. The texture is owned.
struct ScriptLayerEffects {
  ScriptLayerEffects() = default;
  ~ScriptLayerEffects();
  ScriptLayerEffects(const ScriptLayerEffects&) = delete;
  ScriptLayerEffects& operator=(const ScriptLayerEffects&) = delete;
  int32_t layerIndex = -1;
  int32_t effect = 0;  // the effect of the item line read last
  LayerEffectEntries entries;
  int32_t bevelStyle = 0;
  int32_t bevelTechnique = 0;
  float bevelDepth = 0.5f;
  int32_t bevelExtra = 0;
  float textureScale = 0.5f;  // the slider's value
  Point textureOffset;
  float textureDepth = 0.5f;
  CImage8* texture = nullptr;
  int32_t textureChanged = 0;
};

// What event readers leave for the data block behind them, filled by them
// and used by EndBinaryData. Owned by the manager; each is null or unset
// when no such event is pending.
struct ScriptPendingData {
  int32_t hasPaper = 0;
  PaperSettings paper;
  int32_t paperLayer = -1;
  ScriptVectorMapRecord* vectorMap = nullptr;
  WarpVectorRecord* warpMap = nullptr;
  // A point list's block: a polygon's points with the count and the
  // selection mode its event announced, or a gradient (owned) filled with
  // the stops of its lines up to the counts announced.
  vCArray<Vec2> points;
  int32_t pointCount = 0;
  int32_t selectionMode = 0;
  CTNGradient* gradient = nullptr;
  int32_t colourStopCount = 0;
  int32_t opacityStopCount = 0;
  // A FrisketLoaded event's stencil, added at its picture's end.
  int32_t hasStencil = 0;
  ScriptStencilState stencil;
  // A LayerEffect event's effects until its list ends; owned.
  ScriptLayerEffects* effects = nullptr;
  // An ImportLayer event's target (-1 a new layer) and the new layer's name.
  int32_t hasImport = 0;
  int32_t importIndex = 0;
  vCString importName;
  // A LoadReferenceImage event's index, and a CurrentFillTexture event's
  // name, for their pictures' blocks.
  int32_t hasReference = 0;
  int32_t referenceIndex = 0;
  int32_t hasFillTexture = 0;
  vCString fillTextureName;
};

// The record of a painting's resize (backbone message 0xFF001081), as the
// canvas takes it: width and height, the resolution's float bits and the
// units (reserved[0] and [1]), the stretch flag, the offset, the stretch
// type (smoothing).
using PaintingResizeRecord = CanvasResizeRecord;

// The name of the data block behind an event that is read past (an event
// whose reader comes with its feature, a tool preset for no tool): its
// bytes are dropped at its end.
inline constexpr const char16_t* kSkippedEventData = u"Skipped Event Data";

// A row of the command events' readers (kScriptEventReaders,
// script_event_dispatch.cpp), tried in the table's order: an event whose
// command text begins with the name goes to the reader. A family's row
// has no reader; the rows after it marked member hold its events, and a
// text of the family that none of them begins goes to the command table.
struct ScriptEventReader {
  const char16_t* name;
  ResultCode (CScriptManager::*read)(const vCString& text);
  int32_t member;
};

// ---- the script language above the user interface ----

// The language's own state of one manager's session (scopes, functions,
// variables, included files). The manager owns it.
class CScriptLanguageState : public vCCmdTarget {
 public:
  ~CScriptLanguageState() override = default;
  // The session ends or starts afresh: everything of it is dropped.
  virtual void Reset() = 0;
};

// What a field's expression gave: kind 1 real (`real`), 2 int and 4 flag
// (`integer`, 0 or 1 for a flag), 3 string (`text`).
struct ScriptFieldValue {
  int32_t kind = 0;
  float real = 0.0f;
  int32_t integer = 0;
  vCString text;
};

// The language registers one when it starts. With none registered, no
// statement does anything: each line is passed over, so a script plays to
// its end without effect, and a field holds a plain value only.
class CScriptLanguage {
 public:
  // A new state for the manager; null when the language keeps none.
  virtual CScriptLanguageState* MakeState(CScriptManager* /*manager*/) { return nullptr; }
  // Runs the statement at the start of the manager's current text
  // (manager->line.text), consuming what it reads of it: 0 when playback is
  // to wait for the next tick, 2 or 4 to go on; any other code is a failure
  // the statement loop reports.
  virtual ResultCode StepStatement(CScriptManager* manager);
  // An included file ended: the including file becomes the manager's script
  // file again, its include depth one less. 0 or the failure.
  virtual ResultCode EndIncludedFile(CScriptManager* /*manager*/) { return kResultSuccess; }
  // Evaluates the whole expression at the front of the text over the
  // script's variables and functions, consuming what it reads: 0 with the
  // value, 6 for a value of no field kind, or the evaluation's failure.
  // Without a language: a number, a hexadecimal 0x number, yes/no/true/false
  // or a quoted text up to the first tab or blank; 16 for anything else.
  virtual ResultCode EvaluateExpression(CScriptManager* manager, vCString& text, ScriptFieldValue* out);
  // Opens a scope for a block the manager's readers read (a data block, a
  // point list) and closes the innermost one: the language's scopes. Without
  // a language nothing is opened; 0.
  virtual ResultCode PushScope(CScriptManager* /*manager*/, const vCString& /*name*/) { return kResultSuccess; }
  virtual ResultCode EndBlock(CScriptManager* /*manager*/) { return kResultSuccess; }

 protected:
  ~CScriptLanguage() = default;
};
CScriptLanguage* GetScriptLanguage();
void SetScriptLanguage(CScriptLanguage* language);

// What the manager asks of the user interface: the scripts folder's file
// choice. The UI manager's registers itself; without it every choice is
// cancelled (2).
class CScriptManagerServices {
 public:
  // The file to save a recording to (save set) or to play, chosen by the
  // user in the scripts folder, the proposed name offered: 0 with the file
  // in *out, 2 cancelled, else the failure.
  virtual ResultCode ChooseScriptFile(int32_t save, const vCString& proposedName, vCFRef* out);
  // The bytes of a data block whose name the manager does not use itself:
  // the "Tracing Image", or the name of a command of the command table that
  // takes them (the commands up to the named commands' end take none). 0
  // when used or when the name means nothing, or the failure.
  virtual ResultCode UseScriptData(CScriptManager* manager, const vCString& name, uint8_t* bytes, int32_t count);
  // The command table's id of the name (letter case aside); 0xFFFFFFFF
  // when the table holds none.
  virtual uint32_t FindCommandByName(const vCString& name);
  // The tool a select-tool command selects; -1 for any other id.
  virtual int32_t ToolOfCommand(uint32_t id);
  // A recorded command run again: without a parameter type by the main
  // command handler, else by the tool and parameter handler with the
  // value's two words (an integer, or the address of the record the type
  // reads). Its result.
  virtual ResultCode RunRecordedCommand(uint32_t id, const vCString& type, int32_t low, int32_t high);
  // The main window drawn again at once, after a replayed command.
  virtual void RefreshMainWindow() {}
  // The user's scripts folder, in the program's form: 0, or 6 without one.
  virtual ResultCode GetScriptsFolder(vCString* out);
  // A played export: the layer (its channels too when asked) to the target,
  // or, without a target, the painting (-1) or the layer to a file the user
  // chooses. Its result; 2 without a user interface.
  virtual ResultCode ExportForScript(int32_t layerIndex, vCFRef* target, int32_t channels);
  // A played import: the picture of the stream into a new layer (-1 named as
  // given) above the current layer; without a stream the user chooses a
  // picture ("File Import" for -1, else "Import Image To Layer"). 2 here.
  virtual ResultCode ImportForScript(int32_t layerIndex, vCStream* image, const vCString& name);
  // The record controls on screen, for a recording that goes on from a
  // painting just opened.
  virtual void ShowRecordControls() {}
  // The reference panes of the user interface's reference manager, for the
  // reference events: the pane at the index (null outside the list or
  // without a manager), its place in the list (-1), the position of the
  // pane whose picture is the image (-1), a pane's picture, the panes of the
  // front painting shown or hidden (-1 every one), a pane given a size,
  // zoom, turn and picture offset. 2 without a manager.
  virtual void* ReferenceAtForScript(int32_t /*index*/) { return nullptr; }
  virtual int32_t IndexOfReferenceForScript(const void* /*reference*/) { return -1; }
  virtual int32_t IndexOfReferenceImageForScript(const void* /*image*/) { return -1; }
  virtual CImage* ReferenceImageForScript(void* /*reference*/) { return nullptr; }
  virtual ResultCode ShowReferenceForScript(int32_t /*index*/, int32_t /*visible*/) { return kResultHandled; }
  virtual ResultCode TransformReferenceForScript(void* /*reference*/, Vec2 /*size*/, float /*zoom*/,
                                                 float /*rotation*/, Vec2 /*offset*/) {
    return kResultHandled;
  }
  // The fill tool's texture: its name and picture (null for none), 2
  // without one; a played texture of the name made current from the
  // picture's bytes (null: no picture), the texture's result.
  virtual ResultCode CurrentFillTextureForScript(vCString* /*name*/, CImage** /*image*/) { return kResultHandled; }
  virtual ResultCode SetFillTextureForScript(const vCString& /*name*/, vCStream* /*picture*/) {
    return kResultHandled;
  }

 protected:
  ~CScriptManagerServices() = default;
};
CScriptManagerServices* GetScriptManagerServices();
void SetScriptManagerServices(CScriptManagerServices* services);

// ---- the reading side's records ----

// The line last read and what is left of it to read.
struct ScriptLineState {
  vCString text;      // what readers and statements still have to consume
  vCString copy;      // the whole line, for reports
  int64_t offset = 0; // where the line began in the file
  int32_t number = 0; // 1 for the first line
  int32_t blankRun = 0;
};

// The innermost open block.
struct ScriptBlockState {
  int32_t kind = kBlockNeutral;
  int32_t openedOnLine = 0;
  vCString name;
};

// The includes: their depth and where the including file goes on.
struct ScriptIncludeState {
  int32_t depth = 0;
  int64_t returnOffset = 0;
  int32_t returnLine = 0;
};

// The pause a script's last "Wait:" asked for.
struct ScriptPlaybackWait {
  uint32_t start = 0;   // millisecond clock
  uint32_t length = 0;  // milliseconds
};

// What the canvas delivers while the script waits for a click or the pen.
struct ScriptPickedPoint {
  Vec2 click{-1e20f, -1e20f};
  int32_t clicked = 0;  // set when the wait begins and again when the click arrives
  StrokeSample sample;
  int32_t inverted = 0;  // the tablet's pen-inverted flag
  int32_t viewWord = 0;  // 0 for a click; the sample's phase (0 down, 1 move, 2 up)
};

// It is also the recorder the layers, the canvas and the tracing image write
// their events to (CLayerScriptRecorder).
class CScriptManager : public vCCmdTarget, public CLayerScriptRecorder {
 public:
  CScriptManager();
  // Stops the audio, deletes a recording that was not saved with its
  // temporary file, releases what playback holds.
  ~CScriptManager() override;
  CScriptManager(const CScriptManager&) = delete;
  CScriptManager& operator=(const CScriptManager&) = delete;

  // ---- the state ----
  virtual ScriptState GetState() const { return state_; }
  // Nothing when the state is the same; else stores it and announces it.
  void SetState(ScriptState state);

  // ---- recording ----
  // Starts a recording (see the table): the temporary file and the head;
  // with save flags the canvas of the front document becomes the recorded
  // canvas and its painting, written with those flags, the start-up
  // features (4 without a canvas). 5 when the file or its name cannot be
  // had, or the failing write's code (the file stays as far as it got).
  ResultCode StartRecording(uint32_t saveFlags);
  // 1 pauses, 0 resumes. The first event after either waits 0; a resume
  // also drops what is left of a "Wait:" pause.
  void SetPaused(int32_t pause);
  // Ends what the manager records or plays: a recording is saved into the
  // scripts folder (its failure answered, the state then RecordingPaused
  // and the recording kept), a playback stops.
  virtual ResultCode Stop();
  // In Recording or RecordingPaused only: with save set (and something
  // recorded) saved as by Stop, then Idle whatever else.
  ResultCode EndRecording(int32_t save);
  // Saves the recording to the target, or without one to the file chosen
  // in the scripts folder under the script name: the author block goes in,
  // the temporary file moves to the target's name (an existing file there
  // is deleted first). A failure keeps the recording as it was, for another
  // try. 0 also when nothing is recorded.
  ResultCode SaveRecording(const vCFRef* target);
  // Inserts the author block (the header's author, script name, comment,
  // type, feature flags and preview picture) before "</Header>" at the
  // offset: the recording is copied into a new temporary file around it,
  // which then takes the recording file's place, open for writing at its
  // end. An offset of 0 or less, or no recording, changes nothing (0). On
  // failure (5) the recording file and its path stay as they were, open
  // for writing, and the partial copy is gone.
  virtual ResultCode InsertAuthorBlock(int64_t offset);
  // The names the saver gives the recording before it is saved (an empty
  // text empties the value), and its preview picture: the manager takes
  // the image, deleting the one it held unless an image pool holds that.
  void SetScriptName(const vCString& name) { header.scriptName = name; }
  void SetAuthorName(const vCString& name) { header.author = name; }
  void SetComment(const vCString& text) { header.comment = text; }
  void SetPreviewImage(CImage* image);

  // ---- the recording kept in the painting file ----
  // While recording (or paused), chunk 0xFF004280: the recording file so
  // far, the pause, the header's end, the start-up features, the presets
  // used and the fill-texture mark; the recording goes on afterwards. 0
  // when not recording, else the first failure.
  ResultCode WriteToPainting(vCStream* stream);
  // The chunk's payload of that size at the stream's position: the
  // recording file rebuilt from it, to go on at ResumeFromPainting. 16 for
  // a size past the stream, a damaged inner chunk, a recording without its
  // file or its header's end, or an end past the recording; nothing is kept
  // then. The stream is left at the payload's end.
  ResultCode ReadFromPainting(vCStream* stream, int64_t size);
  // After the painting is loaded: a recording read from it goes on, paused
  // when it was saved paused, with the record controls on screen. 0.
  ResultCode ResumeFromPainting();
  // One inner chunk of the kept recording (the walker's handler).
  ResultCode ReadRecordingChunk(vCStream* stream, uint32_t tag, int64_t size);

  // ---- playback ----
  // Loads the script (without a path, the one the user chooses in the
  // scripts folder): Idle, a reset, the path kept, Stopped, the header read.
  ResultCode LoadScript(const vCFRef* path);
  // Plays the loaded script: 24 when its file object cannot be made, the
  // open's failure; nothing without a script. With option set "Wait:"
  // pauses are kept (and long ones announced), otherwise only those inside
  // stroke blocks.
  ResultCode Play(int32_t option);
  // How much of the script is read, 0..1, from where playback began: 0
  // without an open script; 0.99 at most while 10 bytes or more are unread.
  float PlaybackProgress();
  // The seconds left of the recorded pause the script waits out: while
  // Playing with the play option; else 0.
  float PlaybackWaitRemaining() const;
  // The painting size of the script's header (1024 by 768 without one).
  Point GetRecordedPaintingSize() const;
  // The backbone's tick for the front document: see the class comment. A
  // failure is reported and pauses the playback; the tick answers 0.
  ResultCode PlaybackTick();
  // Reads and runs statements until one waits for the next tick (0), the
  // state leaves Playing, or the tick's budget (kPlaybackStepBudgetMs of the
  // millisecond clock, kPlaybackStepBudgetStatements statements) is spent.
  // A statement that fails is reported, stops the playback and answers 4;
  // a line that cannot be read answers the reader's code.
  ResultCode PlaybackStep();
  // A tick of a script that never waits stays within a few milliseconds
  // (the language runs some 10^5 statements a second), so that the program
  // answers the painter between ticks.
  static constexpr uint32_t kPlaybackStepBudgetMs = 4;
  static constexpr int32_t kPlaybackStepBudgetStatements = 20000;

  // ---- waits ----
  // Each keeps the state it leaves and announces the wait.
  void BeginWaitResumeAtMouse();
  void BeginWaitForPane();
  void BeginWaitForSample();
  // The pen or the mouse now, kept as the picked point's sample
  // (script_mouse_sample.cpp): its place on the current canvas, pressure,
  // tilt, orientation less the view's turn, the pen's eraser end, and the
  // view word 1 while a button is down, else -1. Without a canvas or a
  // tablet manager the sample is (0, 0) with pressure and tilt 1.
  void SampleMouse();
  // Ends a pane's wait: with resume set back to the kept state; otherwise
  // the script stops and PlaybackEnded is announced to the UI manager.
  void EndInputWait(int32_t resume);
  // The canvas ends its two waits: a click (position and sample kept) in
  // WaitingForClick, a pen sample in WaitingForSample (phase 0 down, 1 move,
  // 2 up). Nothing in other states.
  void TakeCanvasClick(const StrokeSample& sample, int32_t inverted);
  void TakeCanvasSample(const StrokeSample& sample, int32_t phase, int32_t inverted);

  // ---- sessions ----
  // Everything a session leaves behind: the recording's objects and its
  // temporary file, the script being read and the language's state, the
  // header, the waits, the playback scale and transform (centred on the
  // front painting), the colour and metallic value taken from the backbone;
  // Idle (announced) when not Idle. The clipboard is left alone. 0.
  ResultCode ResetSession();
  // Ends what a replayed stroke or the playback run holds: a stroke still
  // open on the tool is ended there, the inverted pen given back, the
  // symmetry copies rebuilt for the ordinary tool and the undo snapshot
  // committed; then the recorded canvas is let go of, its views hearing that
  // it changed (0xFF000011, the send's answer returned). While the
  // application quits the canvas is kept and its quitting answer returned.
  ResultCode EndPlayback();
  // A recorded tool property for the current tool: sizes scaled by the
  // playback, set through the backbone; the settings notice sent at once
  // with notifyNow, else owed until the stroke or the session ends. 0.
  ResultCode ApplyRecordedToolProperty(const ScriptToolProperty& property, int32_t notifyNow);
  // Replays the held stroke point once more, as a move, while a recorded
  // wait runs in a stroke of a tool that paints while the pen rests.
  virtual ResultCode ContinueStrokePlayback();
  // The stroke point into the current tool on the current canvas, as the
  // canvas's own stroke loop hands live input to it: phase kReplayPenDown
  // prepares the layer (refusing the layers the tool cannot paint, with the
  // canvas's notices), opens the undo snapshot of the tool's kind and puts
  // the recorded stroke state into the tool before its pen down; kReplayMove
  // adds the sample; kReplayPenUp ends the stroke and EndPlayback follows.
  // Every step goes through the document's symmetry manager. A move without
  // a held canvas is a pen down; a pen up without one does nothing. 0 (also
  // when there is nothing to do), 4 when the stroke cannot start (the canvas
  // let go of), 5 when a navigator cannot be made, or the tool's failure.
  ResultCode ReplayStrokePoint(const ScriptPointRecord& point, int32_t phase);

  // ---- reading ----
  // The next line into `line` (offset, number, copy): 0 a line (maybe
  // blank), 16 after 64 blank lines in a row (reported), 4 at the end of the
  // file (while Playing: an open block other than Events is reported and the
  // playback stops; an included file returns to its includer; otherwise the
  // playback stops and PlaybackEnded is announced), or the stream's code.
  ResultCode ReadNextLine();
  // The header of the loaded script: the header info, the script rewound.
  ResultCode ReadScriptHeader();
  // A message box "ScriptError": the script's path, the line's number and
  // text, and the detail when there is one; then the playback run ends.
  void ReportScriptError(const vCString& detail);
  // "at file end:  <Name> block not closed.  Was opened on line: n".
  void ReportOpenBlockAtEnd();
  // "Debug 'Assert' failed" with Yes and No: No ends the playback run and
  // sets Idle; Yes goes on. 0.
  ResultCode ReportAssertFailure();
  // A line of the Version block and of the Header block (the current line,
  // stripped of its lead): the header info's values by their keys at the
  // line's start (case counts; other lines are passed over), the playback
  // scale from the recorded size while scaleToPainting is set. 2, 16 for a
  // "Preview Image:" without "{", or a field reader's failure (the line
  // left as it was).
  ResultCode ReadVersionLine();
  ResultCode ReadHeaderLine();
  // The playback scale from the front painting's size over the recorded one,
  // while scaleToPainting is set and the feature flags' low half is not
  // 0xFFFF; otherwise unchanged.
  void UpdatePlaybackScale();
  // Puts the saved colour and metallic value back through the backbone when
  // the current ones differ. 0.
  ResultCode RestorePaintColour();

  // ---- recording strokes ----
  // The tools' pen events: the stroke block's head at pen down (the tool's
  // settings changed since the last stroke written first; an Alt press of
  // the clone brush, which sets its source, writes nothing), a sample line
  // for each point that becomes a stroke point (one equal in position,
  // pressure and wheel to the last written is left out), and the pen-up
  // sample with the block's end. A line that cannot be written pauses the
  // recording and tells the user once, naming the file.
  void RecordStrokeStart(const StrokeStartRecord& record);
  void RecordStrokeSample(const StrokePoint& point, CToolBase* tool);
  void RecordStrokeEnd(const StrokePoint& point, CToolBase* tool);
  // Before a stroke's block: the tool's settings when this recording has
  // not written them yet (EnsureToolSettingsRecorded). 0.
  virtual ResultCode RecordToolChanges(CToolBase* tool) {
    EnsureToolSettingsRecorded(tool);
    return kResultSuccess;
  }

  // ---- writing ----
  // "Wait: " and the time since the last event; the first event after the
  // clock stopped (a start, a pause, a resume, a stroke header) waits 0.
  void WriteWaitPrefix(vCString& out);
  // The wait prefix and "\tEvType: Command".
  virtual void MakeEventPrefix(vCString& out);
  // Closes an open stroke block, sends a pending tool notice, then writes
  // the line: the write's code, 0 without a recording file.
  virtual ResultCode WriteEventLine(const vCString& line);
  // A line written as it is, inside a stroke block.
  ResultCode WriteScriptLine(const vCString& line);
  // Writes the forced close of an open stroke block.
  void CloseStrokeBlock();
  // The stroke writers' marks.
  int32_t IsStrokeBlockOpen() const { return strokeBlockClosed_ == 0 ? 1 : 0; }
  void MarkStrokeBlockOpen() { strokeBlockClosed_ = 0; }
  void MarkStrokeBlockClosed() { strokeBlockClosed_ = 1; }
  void StopEventClock() { clockStarted_ = 0; }
  // A tool notice owed before the next event line.
  void SetPendingToolNotice(int32_t parameter) {
    pendingToolNotice_ = 1;
    pendingToolParameter_ = parameter;
  }
  // The data as binary data lines, an open stroke block closed first. 0,
  // or the write's code.
  ResultCode WriteMemFileBinaryLines(vCMemFile* data);

  ResultCode HandleMessage(uint32_t message, vCCmdTarget* sender, int32_t low, int32_t high, int32_t set) override;

  // ---- what the script language and the readers work on ----
  ScriptLineState line;
  ScriptBlockState block;
  ScriptIncludeState include;
  ScriptPlaybackWait wait;
  ScriptPickedPoint picked;
  ScriptHeaderInfo header;
  ScriptPlaybackTransform transform;
  ColourRecord colour;
  float metallic = 0.0f;
  // Seconds above which a kept "Wait:" is announced.
  float longWaitThreshold = 4.0f;
  // The number the next note recorded takes; 0 at each session's start.
  int32_t noteCounter = 0;
  // The canvas recorded from or played into; null when none is held.
  CCanvas* recordedCanvas = nullptr;
  // The ids of the tool presets applied while recording.
  vCArray<uint32_t> presetList;
  // Set once the fill texture is in the recording.
  int32_t fillTextureMark = 0;
  // The script being read, or the last recording saved (owned).
  vCFile* scriptFile = nullptr;
  vCFRef* scriptPath = nullptr;
  CScriptAnnotationManager* annotations = nullptr;
  CScriptLanguageState* languageState = nullptr;

  int32_t GetPlayOption() const { return playOption_; }
  // The recording's temporary file; null when none.
  const vCFRef* GetRecordingPath() const { return recordingPath_; }
  int32_t HasRecorded() const { return recordedFlag_; }
  int64_t GetHeaderEnd() const { return headerEnd_; }
  int32_t IsSettingsNoticeOwed() const { return settingsNoticeOwed_; }

  // ---- least forms of what later writers and readers fill in ----
  // The fields of a line from the index on, each the value of an expression
  // of the script language (CScriptLanguage::EvaluateExpression) over the
  // script's variables: a single value that begins with "(" is read up to
  // where its expression ends, any other up to its first tab or blank; a
  // string is the whole rest of the line. An int takes a real truncated
  // toward zero, an unsigned int one truncated into 0..0xFFFFFFFF (an int as
  // its bits), both held to their range; an expression field is a flag (a
  // number is true when not 0); a string takes a number as "%d" or "%g" and
  // a flag as "true" or "false". A tuple is "(a, b, ...)" from the first "("
  // at or after the index, blanks allowed inside. 16 for an index outside
  // the line (and a tuple without "("), 6 for a missing "," or ")" or a
  // value of the wrong kind, or the evaluation's failure. The output is
  // written only on success; the line is never changed.
  ResultCode ReadNumberField(float* out, const vCString& line, int32_t index);
  ResultCode ReadUIntField(uint32_t* out, const vCString& line, int32_t index);
  ResultCode ReadIntField(int32_t* out, const vCString& line, int32_t index);
  ResultCode ReadExpressionField(float* out, const vCString& line, int32_t index);
  ResultCode ReadStringField(vCString* out, const vCString& line, int32_t index);
  ResultCode ReadRealPairField(Vec2* out, const vCString& line, int32_t index);
  ResultCode ReadIntPairField(Point* out, const vCString& line, int32_t index);
  ResultCode ReadRealTripleField(float (*out)[3], const vCString& line, int32_t index);
  ResultCode ReadIntTripleField(int32_t (*out)[3], const vCString& line, int32_t index);
  ResultCode ReadRealRectField(RRect* out, const vCString& line, int32_t index);
  ResultCode ReadIntRectField(Rect* out, const vCString& line, int32_t index);
  // A key found at the start of one of the line's fields (the line's start,
  // or right after a tab or blank: "Depth:" is not found inside "TexDepth:")
  // and the field behind it read: 1, else 0 (the output untouched).
  int32_t FindKeyReadNumber(const vCString& key, const vCString& line, float* out);
  int32_t FindKeyReadExpression(const vCString& key, const vCString& line, float* out);
  int32_t FindKeyReadInteger(const vCString& key, const vCString& line, int32_t* out);
  int32_t FindKeyReadIntegerValue(const vCString& key, const vCString& line, int32_t* out);
  int32_t FindKeyReadPoint(const vCString& key, const vCString& line, Vec2* out);
  int32_t FindKeyReadIntPoint(const vCString& key, const vCString& line, Point* out);
  struct KeyedInteger {
    vCString key;
    const vCString* line = nullptr;
    int32_t* out = nullptr;
  };
  int32_t FindKeyReadIntegerTo(const KeyedInteger& request);
  // The index just past the key where it starts a field; -1.
  static int32_t FindFieldKey(const vCString& key, const vCString& line);
  // Whether the key's field opens a block: 1 when its value begins with "{"
  // (after tabs, blanks and line ends), 0 without the key, -1 for another
  // value.
  static int32_t FindFieldBlock(const vCString& key, const vCString& line);
  // An event's data block of the name opened: a scope pushed and the block
  // begun. 0, or the scope's failure.
  ResultCode OpenEventDataBlock(const vCString& name);

  // ---- what the statements hand the readers ----
  // After a block tag opened: a StrokeEvent forgets the stroke replayed
  // before it, a StrokeHeader starts a fresh header record, the Header block
  // of the playing script sets the playback scale again; 2.
  ResultCode OnBlockOpened();
  // At a recorded block's closing tag, by the block that closes: the end of
  // a StrokeEvent lifts the pen (the replay's answer), the end of a
  // StrokeHeader puts it down (a failure answered) and sends an owed tool
  // settings notice, a Smooth block whose points differ from its count is
  // reported (4); 2 otherwise.
  ResultCode EndScriptBlock();
  // A line inside a stroke block, by the current block: a StrokeEvent's
  // "ToolProp { id, value }" applied (sizes scaled), its "Fill Interrupted
  // Count:" read (0), any other of its lines a pen sample; the header's
  // Count and smoothing points, previous points, stroke heads, first point
  // (which fixes a pending offset), recorded mark and seed. A closing tag
  // behind the value is left as the line for the statements. 2, 4 after a
  // report, 16 or 6 for a malformed line, or the replay's failure.
  //
  // A sample is held until the script's next statement, which moves the pen
  // to it (MoveHeldSample) unless it is the block's end: the last sample of
  // a block is the pen-up sample, which the live stroke never moved to
  // either, and the block's end lifts the pen there.
  ResultCode ReadStrokeBlockLine();
  // The held sample moved to, when one is held. 0 or the replay's failure.
  ResultCode MoveHeldSample();
  // A command event's line, from its "CommandID:" on (the wait and the event
  // type read before): cut into the command text, the parameter type and
  // the value (script_event_dispatch.cpp) and dispatched; a "BinaryData" type
  // opens a data block named by the command text (2). The dispatch's
  // result, 16 for a line that is not an event's or lacks its "Value: {"
  // or "}", 6 for a "ParamType:" without a command before it.
  ResultCode ReadCommandEvent();
  // The point fields of the current line wherever they stand in it, each
  // key optional (an absent one leaves its word): "Loc:" offset and mapped,
  // "Pr:", "Ti:", "Fw:" held to 0..1, "Ro:" and "Bt:" (held first) turned by
  // the transform's angle and taken modulo 1, "Rv:" and "Iv:" flags. A head
  // line also holds "Dr:" and "Hd:", turned by the angle, and its "Ro:" is
  // held to 0..1 first. 0 or a field reader's failure.
  ResultCode ReadStrokePoint(ScriptPointRecord* point);
  ResultCode ReadStrokeHeadPoint(ToolStrokeState* head);
  // A data block of that name begins (its scope pushed by the reader): a new
  // progress display, no bytes yet, the block kind BinaryData.
  void BeginDataBlock(const vCString& name);
  // A list item block: the name kept; a binary one also begins a data block,
  // block kind ListItemBinary, else ListItem.
  void BeginListItemBlock(const vCString& name, int32_t binary);
  // The bytes of a data line (the characters U+2500 + b) appended: 5 when
  // the buffer cannot grow, 6 when other characters follow that are not
  // blanks and the closing "}"; consumed. 2.
  ResultCode ReadBinaryDataLine();
  // The closing "}" of a data block: the bytes used by the block's name (a
  // sound played, the preview image, a pending paper's grain, a pending
  // vector map, the current tool's settings, the start-up painting, or what
  // the user interface takes: the tracing image, a layer's picture, a
  // command of the command table); then the bytes freed and the block's
  // scope closed: 0. A step that fails answers its failure and leaves the
  // bytes and the scope.
  ResultCode EndBinaryData();
  // A line of a point list and its "}" (script_point_lists.cpp): a "Selection
  // Polygon" block's points, a "Gradient" block's stops. 2 for a line; 6
  // for a malformed item, one past the announced count, or counts that
  // differ at the end; the selection tool's failure.
  ResultCode ReadPointsArrayLine();
  ResultCode EndPointsArray();
  // A list item's line (mode 1), the end of its binary data (2), the end of
  // the list (3).
  ResultCode ReadListItem(int32_t mode);
  // A box "Script Error" for the given line, as ReportScriptError shows it;
  // the playback aids released and the state Idle (announced). 0.
  ResultCode ReportScriptErrorAt(const vCString& message, int32_t lineNumber, const vCString& lineText);
  // The language's scopes, for the readers' blocks.
  ResultCode PushScope(const vCString& name) { return GetScriptLanguage()->PushScope(this, name); }
  ResultCode EndBlock() { return GetScriptLanguage()->EndBlock(this); }
  // The data block being read.
  vCString dataName;
  vCString listItemName;
  vCArray<uint8_t> dataBytes;
  // What the event readers left for the next data block.
  ScriptPendingData pending;
  // The preview image of the loaded script's header; owned, null for none.
  CImage* previewImage = nullptr;
  // Set by the script player when the script is to be scaled to the painting
  // it plays on (its feature flags not 0); 0 from construction.
  int32_t scaleToPainting = 0;
  // The script file's position behind the start-up painting.
  int64_t playbackStart = 0;
  // The header of the stroke being read.
  ScriptStrokeHeader stroke;
  // While recording: "CustomGuideAdd" (kind 0), "CustomGuideMove" (1) or
  // "CustomGuideDelete" (2) of the guide at that index (before a move or a
  // delete) of the guide set of that id.
  // (script_guide_events.cpp)
  virtual ResultCode WriteGuideEvent(int32_t index, int32_t horizontal, int32_t position, int32_t kind,
                                     int32_t setId);
  // "CustomGuideDelete": Idx, Horiz, SetID.
  ResultCode WriteCustomGuideDeleteEvent(int32_t index, int32_t horizontal, int32_t setId);
  // A played guide event: the position scaled to the painting played on
  // (a horizontal guide's by the height, a vertical one's by the width), in
  // the guide set of its id of the current canvas's document, with its undo
  // record. 4 without a canvas; 0 without that set; else the guides' result.
  ResultCode ReadCustomGuideEvent(const vCString& text);
  // While recording: a tool preset applied to its tool (the tool id its
  // select command stands for, -1 for a command past the select-tool
  // commands; the command's name; the settings record the tool read, whole):
  // WriteToolPreset with a copy of the stream's bytes.
  virtual ResultCode WriteToolPresetEvent(int32_t tool_id, const vCString& command_name, vCStream* settings);
  // While recording: a stencil's transform ("FrisketXForm": Idx, Mode with
  // its name, Loc, Scale, Rot, Aspect, MirH, MirV, Invert, Len, UnitA, UnitB,
  // Pin), its showing or hiding ("ShowFrisket": Idx, Visible) and its removal
  // ("DeleteFrisket": the stencil's id, 0 when the command named none).
  // (script_stencil_events.cpp) 0.
  virtual ResultCode WriteStencilXFormEvent(CFrisketWidget* stencil);
  virtual ResultCode WriteShowStencilEvent(int32_t stencil_id, int32_t visible);
  virtual ResultCode WriteDeleteFrisketEvent(int32_t stencil_id);
  // While recording: a layer (or, for -1, the painting) exported to the file,
  // its channels when asked; a picture imported as a layer (-1: as a new
  // painting) with its bytes; a stencil loaded, with its picture's bytes
  // when it has one.
  // "ExportLayer" (Idx, Channels, the path quoted) and "ImportLayer" (Idx,
  // the name quoted, "Image: {", the stream's bytes from its start, the
  // closing line; script_layer_transfer_events.cpp). The import marks where
  // its event begins. 0, or the write's code (no closing line then).
  virtual ResultCode RecordExportLayer(int32_t layer_index, const vCString& path, int32_t channels);
  virtual ResultCode RecordImportLayer(int32_t layer_index, vCStream* stream, const vCString& name);
  // "FrisketLoaded": Idx, Type and Mode with their names, Loc, Scale, Rot,
  // Pin; for a bitmap stencil with its picture's stream "Frisket Image: {",
  // the stream's bytes and the closing line. 6 for a stencil without a kind.
  virtual ResultCode RecordFrisketLoaded(vCCmdTarget* stencil, vCStream* stream);

  // ---- command events (script_event_writers.cpp, script_event_dispatch.cpp,
  // script_event_replays.cpp) ----
  // The writers: each builds its whole line (the event prefix, then
  // "\tCommandID: " + the event's name and its fields in their order) and
  // writes it once through WriteEventLine; the callers test that the
  // manager records (state Recording), the writers do not. Values take the
  // forms of script_value_text.h. 0, or the first failing write's code.
  //
  // The generic event: "\tParamType: " + type + "\tValue: { " + value + " }".
  virtual ResultCode WriteCommandEvent(const vCString& name, const vCString& type, const vCString& value);
  // The bare event: the command's name alone.
  virtual ResultCode WriteBareCommandEvent(const vCString& name);
  // "\t\t" + text; nothing for an empty text.
  ResultCode WriteIndentedLine(const vCString& text);
  // The stream's whole content from its start as binary data lines, its
  // position put back after: 0, or a read's code at once (the lines of the
  // pieces before it stay, the position is not put back).
  ResultCode WriteStreamBinaryLines(vCStream* stream);
  // The first time a tool paints or changes a property in this recording:
  // the eraser's settings (once) and then the tool's as ToolPreset events.
  // Nothing while bit 0 of the recording's flags is set. A tool whose
  // settings cannot be written stays in the set, without an event.
  void EnsureToolSettingsRecorded(CToolBase* tool);
  // A stylus switch put a tool's stored settings back: written again at
  // once when the tool is in the set, else as EnsureToolSettingsRecorded.
  void RecordToolSettingsChange(CToolBase* tool);
  // A property change: a SetToolProperty event, or inside an open stroke
  // block its indented "ToolProp" line (the block stays open). The id is
  // written "0x0XXXXXXXX (name)". Straight to the file: no block closed,
  // no pending notice sent. 0.
  ResultCode WriteSetToolProperty(float value, uint32_t propertyId);
  // "ToolPreset" with "\tToolID: " + the id unsigned + " (" + name + ")",
  // the "Tool Data: {" block of the bytes and its closing line (written only
  // after the block). With bit 0 of the recording's flags the id joins the
  // set of recorded tools first.
  ResultCode WriteToolPreset(int32_t toolId, const vCString& toolName, vCMemFile* data);
  // "LayerXForm": Mode (and its name), Idx, then Scale and Rot (mode 0) or
  // Src and Quad (modes 1, 2), then Off, MirH, MirV, Ras.
  ResultCode WriteLayerXForm(int32_t index, const TransformRecord& record);
  // "LayerName": Idx and the name quoted, escaped.
  ResultCode WriteLayerName(int32_t index, const vCString& name);
  // "PaperChange" of a layer (-1 the canvas's paper): Idx, Colour, Opac (of
  // 1), Scale, Depth, Shine, Reflect; with imageChanged either the grain as
  // a PNG "Grain Image: {" block and its closing line, or "NoGrain: YES".
  // The encoder's failure once the line is written.
  ResultCode WritePaperChange(int32_t index, const PaperSettings& paper, int32_t imageChanged);
  // "CanvasXForm": the view's zoom, rotation and the top-left corner of its
  // placement. The current canvas when none is given; 4 without one.
  virtual ResultCode WriteCanvasXForm(CCanvas* canvas);
  // "PaintingResize", "PaintingRotate90" (Clockwise YES or NO) and
  // "PaintingRotate180", written by the backbone after each change.
  ResultCode WritePaintingResize(const PaintingResizeRecord& record);
  ResultCode WritePaintingRotate90(int32_t clockwise);
  ResultCode WritePaintingRotate180();
  // "ToolSettingEffect": Input (with its name), ToolID, ToolProp, Effect.
  ResultCode WriteToolSettingEffectEvent(int32_t input, int32_t toolId, uint32_t propertyId, float effect);

  // The dispatch of a command event: the fixed generic commands, then the
  // event readers of kScriptEventReaders by the command text's start, then
  // the command table through the services (ids up to the named commands
  // run alone, the others with the value read by the parameter type).
  ResultCode DispatchCommandEvent(const vCString& command, const vCString& type, const vCString& value);
  // The readers of the events, each given the command text (the event's name
  // and its fields); a key absent leaves its default. 0 replayed.
  ResultCode ReplayLayerXForm(const vCString& text);
  ResultCode ReplayLayerName(const vCString& text);
  ResultCode ReplayLayerAdjustment(const vCString& text);
  ResultCode ReplayPaperChange(const vCString& text);
  ResultCode ReplayCanvasXForm(const vCString& text);
  ResultCode ReplayToolPreset(const vCString& text);
  ResultCode ReadPaintingResize(const vCString& text);
  ResultCode ReadPaintingRotate90(const vCString& text);
  ResultCode ReadPaintingRotate180(const vCString& text);
  ResultCode ReadToolSettingEffectEvent(const vCString& text);
  // By the symmetry manager of the current canvas's document; 0 without one.
  ResultCode ReplaySymmetryChange(const vCString& text);
  // Whether a played script may write (writing 1: an export) or read (an
  // import) the file. A script comes from anywhere: it may touch a file
  // below the folder it was loaded from or below the user's scripts folder;
  // any other only when the user answers Yes to the question that names
  // the file. A path with a "." or ".." folder is below no folder. 1 may.
  int32_t MayScriptUseFile(const vCString& path, int32_t writing);
  // An event whose reader comes with its feature: read past, and the block
  // it opens (a text ending in "{") read and dropped. 0.
  ResultCode SkipCommandEvent(const vCString& text);

  // ---- layer transfer events (script_layer_transfer_events.cpp) ----
  // Where the last import's event begins and where the layer transform that
  // placed it ends; 0 when unset.
  int64_t importStartMark = 0;
  int64_t importEndMark = 0;
  // The recording's position now as the import's end (the layers, after the
  // LayerXForm of the imported layer).
  void MarkImportEnd();
  // The layers took back the layer an import just added: when nothing was
  // written after its end mark, the recording is cut back to where the
  // import's event began. The marks are cleared. 0.
  ResultCode RetractImportLayer();
  // A played export: "Path:" needed (6 without); a file outside the
  // script's folders only with the user's Yes (else nothing, 0); a taken
  // name is replaced by the next free one; the painting (-1) through the
  // backbone's export, a layer through the services; a missing folder, no
  // free name or a failing export leaves the choice to the user.
  ResultCode ReadExportLayer(const vCString& text);
  // The target itself when free, else its name numbered on until free, at
  // most 10000 tries: 1 with a free name, 0 when none (or no folder).
  static int32_t FindFreeExportName(vCFRef* target);
  // A played import: the recorded picture's bytes ("Image: {" block) into a
  // new layer named as recorded (-1) or above the layer of the index; a
  // hand-written "Path:" names a picture file instead (read outside the
  // script's folders only with the user's Yes; tried beside the script by
  // its name; none: the user chooses). 6 for an empty path or an image not
  // opened by "{"; else the user interface's result.
  ResultCode ReadImportLayer(const vCString& text);

  // ---- selection events (script_selection_events.cpp) ----
  // "SelectionQuad" (Mode with its name, PtA..PtD), "SelectionEllipse" (Mode,
  // Loc, LongRad, ShortRad, Rot), "SelectionPolygon" (Mode, PointCount,
  // "Points: {", lines of ten points, its closing line), "SelectionMagicWand"
  // (Mode, Loc) and "SelectionPan" (Off), written by the selection tool
  // after it made or moved the selection. 0, or the write's code.
  ResultCode WriteSelectionQuad(const Vec2* fourPoints, int32_t mode);
  ResultCode WriteSelectionEllipse(Vec2 centre, float rotation, float longRadius, float shortRadius, int32_t mode);
  ResultCode WriteSelectionPolygon(const Vec2* points, int32_t count, int32_t mode);
  ResultCode WriteSelectionMagicWand(Vec2 seed, int32_t mode);
  ResultCode WriteSelectionPan(Vec2 offset);
  // Their readers: positions mapped onto the painting played on, radii and
  // the pan's offset scaled by the playback's size factor, the ellipse
  // turned by the placement's angle. Without a selection tool nothing is
  // selected (0); the tool's own failure is returned. A polygon's points
  // follow as a point list (script_point_lists.cpp).
  ResultCode ReadSelectionQuad(const vCString& text);
  ResultCode ReadSelectionEllipse(const vCString& text);
  ResultCode ReadSelectionPolygon(const vCString& text);
  ResultCode ReadSelectionMagicWand(const vCString& text);
  // 4 without a current canvas; else 0, whatever the move made of it.
  ResultCode ReadSelectionPan(const vCString& text);
  // What the readers hand the selection tool (the tool of the backbone's
  // tool-by-id request) and the current canvas; 0 or the tool's code.
  virtual ResultCode SelectQuadForScript(CToolBase* tool, const Vec2 (&corners)[4], int32_t mode);
  virtual ResultCode SelectEllipseForScript(CToolBase* tool, Vec2 centre, float rotation, int32_t mode,
                                            float longRadius, float shortRadius);
  virtual ResultCode SelectPolygonForScript(CToolBase* tool, const vCArray<Vec2>& points, int32_t mode);
  virtual ResultCode SelectMagicWandForScript(CToolBase* tool, Vec2 seed, int32_t mode);
  virtual ResultCode MoveSelectionForScript(CCanvas* canvas, Vec2 offset);

  // ---- layer effect events (script_layer_effect_events.cpp) ----
  // "LayerEffect" of the effects whose changed mark is set (nothing when
  // none is): the event line (the canvas's global light direction when
  // asked), an item line a changed effect, the bevel's two more lines with
  // its texture as a PNG block, the list's closing line. A texture that
  // does not encode leaves an empty block, closed, and the encoder's
  // failure is answered once the list is closed.
  ResultCode WriteLayerEffectEvent(CLayerEffectManager* effects, int32_t layerIndex, int32_t includeGlobalLight);
  // Played: mode 0 the event line (a copy of the layer's effects made and
  // the list opened: 4 without a canvas, 6 for a layer without effects or
  // a list not opened by "{"), 1 an item line (6 for a key its effect does
  // not have; lengths within 0..1000 by the size factor; 2), 2 the end of
  // the texture's data (an empty block leaves the texture as it is), 3 the
  // end of the list (the copy given to the layer, one undo step; 4 without
  // the layer).
  ResultCode ReadLayerEffectEvent(const vCString& text, int32_t mode);
  ResultCode ReadLayerEffectLine(const vCString& text) { return ReadLayerEffectEvent(text, 0); }
  // The copy given to the layer's effects, as one edit; the texture taken.
  virtual ResultCode ApplyLayerEffectsForScript(CLayer* layer, ScriptLayerEffects* effects);

  // ---- perspective events (script_perspective_events.cpp) ----
  // A hand-written perspective event played onto the perspective of the
  // current canvas's document by the command name's start (Horizon,
  // VanishingPoint, Wall, ConstructionLine, DeleteObject, ResetSet,
  // DeleteSet, Param; another does nothing). 4 without a canvas; else the
  // perspective's result.
  ResultCode ReadPerspectiveEvent(const vCString& text);

  // ---- stencil events (script_stencil_events.cpp) ----
  // Playback of the four stencil events: positions mapped onto the painting
  // played on, the scale and the pin by the size factor, a loaded stencil's
  // turn by the placement's angle (a transform's is taken as it is), the
  // ruler's length never scaled. A stencil of modes 1 and 2 first has the
  // edge map it slides along made. An id no stencil of the current canvas
  // has does nothing (0). FrisketLoaded: 6 for a picture block not opened by
  // "{"; the stencil manager's result (6 when the kind and the picture
  // disagree). ShowFrisket and DeleteFrisket do nothing without their
  // fields (0); DeleteFrisket -1 removes every stencil. FrisketXForm: 6
  // without "Idx:".
  ResultCode ReadFrisketLoaded(const vCString& text);
  ResultCode ReadShowFrisket(const vCString& text);
  ResultCode ReadDeleteFrisket(const vCString& text);
  ResultCode ReadFrisketXForm(const vCString& text);
  // What the readers hand the stencils: the program's stencil manager and
  // its stencils (6 without a manager to add to); the edge map of at least
  // that size for the stencils' edges (24 when it cannot be made).
  virtual ResultCode AddStencilForScript(const ScriptStencilState& stencil, vCStream* image);
  virtual CFrisketWidget* FindStencilForScript(int32_t id);
  virtual ResultCode ShowStencilForScript(CFrisketWidget* stencil, int32_t visible);
  virtual ResultCode TransformStencilForScript(CFrisketWidget* stencil, const ScriptStencilState& state);
  virtual ResultCode EnsureEdgeMapForScript(int32_t width, int32_t height);

  // ---- text layer events (script_text_layer_events.cpp) ----
  // "TextLayerAutoAdded" (Idx) and "TextLayer" (Idx, Loc, Rot, "Text: {", the
  // RTF's lines as they stand, one character a byte, its terminating zero
  // left out, and the closing line); the text layer's own event drops the
  // notice it left pending. 0, or the write's code (no closing line then).
  ResultCode WriteTextLayerAutoAdded(int32_t layer_index);
  ResultCode WriteTextLayer(int32_t layer_index, Vec2 location, const uint8_t* rtf, int32_t length, float rotation);
  // Played: AutoAdded turns the automatically added layer at the index into
  // a text layer, as the click did; without one there it makes the layer
  // below the index current and adds a text layer above it. TextLayer reads its block up to the "}" that
  // closes it (a brace behind an odd run of backslashes is the text's),
  // the rest of that line left as the current text; the RTF read (its
  // failure returned), the font sizes scaled by the size factor, the
  // location mapped and the turn offset by the placement's. The line
  // reader's code when the script ends inside the block; 6 for a "Text:"
  // not opened by "{".
  ResultCode ReadTextLayerAutoAdded(const vCString& text);
  ResultCode ReadTextLayer(const vCString& text);
  // The text into the text layer at the index of the current canvas: an
  // index past the layers adds a text layer at the top, a layer the text
  // tool added for a click gives way to a fresh one. 4 without a canvas, 6
  // for a layer that is not a text layer; else the layer's result.
  virtual ResultCode ApplyTextLayerForScript(int32_t index, const CRichText& text, Vec2 location, float rotation);

  // ---- vector map events (script_vector_map_events.cpp) ----
  // While recording: a committed warp ("WarpVector": Idx, Move, Swirl,
  // Expand, BrushSize, Hardness, VectorMapSize, "Vector Map: {", the map's
  // bytes in the warp tool's stored form, the closing line). 0, or the
  // write's code (no closing line then).
  virtual ResultCode WriteWarpVector(const WarpVectorRecord& record);
  // Their readers: a fresh pending record of the event's kind (the one
  // before freed) with the fields read, clamped to their ranges (a map side
  // to 0..100000); a "Vector Map:" not opened by "{" is 6. The map follows
  // as the block "Warp Vector Map" or "Navier Stokes Vector Map", used by
  // UseVectorMap. 0.
  ResultCode ReplayWarpVector(const vCString& text);
  ResultCode ReplayNavierStokesVector(const vCString& text);
  // A played warp: the warp tool made current (the tool before it told to
  // the backbone) and handed the record, whose answer is returned; 0 when
  // the warp tool cannot be had.
  virtual ResultCode ApplyWarpForScript(WarpVectorRecord* record);
  // A played Navier-Stokes map to the backbone (0xFF001117); its answer.
  virtual ResultCode ApplyNavierStokesForScript(ScriptVectorMapRecord* record);

  // ---- sticker events (script_sticker_events.cpp) ----
  // While recording: a sticker placed from a sheet ("StickerAdded": the
  // sheet's 16-byte id as 32 upper-case hexadecimal digits, Idx, Loc, the
  // scale twice, Rot, Shadow), an edit record applied ("StickerParam"), the
  // transform pane's values done ("StickerXForm") and a sticker deleted
  // ("StickerDelete"). 0, or the write's code.
  ResultCode WriteStickerAdded(const uint8_t* guid, int32_t sticker, Vec2 location, float scale, float rotation,
                               int32_t shadow);
  ResultCode WriteStickerParam(const StickerPlacementRecord& record);
  ResultCode WriteStickerXForm(int32_t sticker, const TransformState& values);
  ResultCode WriteStickerDelete(int32_t layer, int32_t sticker);
  // Their readers. StickerAdded: 6 without a sheet id of 32 hexadecimal
  // digits between braces; the location mapped onto the painting played
  // on, the scale the first of its pair held to 0.001..1000; placed on the
  // current sticker layer (one added when the current layer is none).
  // StickerParam: the sticker's parameters asked for, those of the line put
  // in (the turn taken modulo 1) and applied; 0 whatever the answer.
  // StickerXForm: 4 without a canvas, 6 when the current layer is no
  // sticker layer; else the layer's answer. StickerDelete: 0.
  ResultCode ReplayStickerAdded(const vCString& text);
  ResultCode ReplayStickerParam(const vCString& text);
  ResultCode ReplayStickerXForm(const vCString& text);
  ResultCode ReplayStickerDelete(const vCString& text);
  // What the readers hand the sticker manager and the sticker layers: a
  // placement request (0xFF001100), an edit record asked for (apply 0) or
  // applied (0xFF001102), a sticker deleted (0xFF001103), the current sticker
  // layer's sticker transformed (6 when the canvas's current layer is no
  // sticker layer).
  virtual ResultCode PlaceStickerForScript(StickerSheetQuery* query);
  virtual ResultCode EditStickerForScript(StickerPlacementRecord* record, int32_t apply);
  virtual ResultCode DeleteStickerForScript(StickerPlacementRecord* record);
  virtual ResultCode TransformStickerForScript(CCanvas* canvas, int32_t sticker, const TransformState& values);

  // ---- tracing, reference and clone source events (script_aid_events.cpp) ----
  // While recording: the tracing image's file ("LoadTraceImage": "Tracing
  // Image: {", the stream's bytes from its start, the closing line), its
  // placement ("TracingXForm": the scale twice, the offset as integers),
  // a reference image added ("LoadReferenceImage": its index, the stream's
  // bytes, or the image as PNG when there is no stream; 6 with neither,
  // nothing written), deleted (-1 every one), shown or hidden, placed (its
  // pane's centre over the main window's size, its frame's size, zoom, turn
  // and picture offset), and the clone brush's source (the tool's settings
  // first; RefID the position of the reference whose picture is the
  // source, -1 for the painting). 0, or the write's or encoder's code.
  virtual ResultCode RecordLoadTraceImage(vCStream* stream);
  virtual ResultCode WriteTracingXForm(float scale, Point offset);
  virtual ResultCode WriteLoadReferenceImage(int32_t index, CImage* image, vCStream* stream);
  virtual ResultCode WriteDeleteReferenceImage(int32_t index);
  virtual ResultCode WriteShowReferenceImage(int32_t index, int32_t visible);
  virtual ResultCode WriteReferenceImageXForm(int32_t index, Vec2 location, Point size, float zoom, float rotation,
                                              Vec2 offset);
  virtual ResultCode WriteCloneSourceChange(CToolBase* tool, Point source, Point destination,
                                            const void* sourceObject, int32_t isReference);
  // Their readers. The images follow as the blocks "Tracing Image" and
  // "Reference Image" (6 for an image key not opened by "{"). TracingXForm:
  // the mean scale by the playback's size factor, both held to
  // 0.001..1000, the offset mapped and rounded; 4 without a canvas, a
  // scale that cannot be read is returned. DeleteReferenceImage: -1 closes
  // every reference, an index past the list none. ShowReferenceImage needs
  // its Visible. ReferenceImageXForm: the location is not applied.
  // CloneSourceChange: only while the clone brush is the current tool; the
  // brush's answer.
  ResultCode ReplayLoadTraceImage(const vCString& text);
  ResultCode ReplayTracingXForm(const vCString& text);
  ResultCode ReplayLoadReferenceImage(const vCString& text);
  ResultCode ReplayDeleteReferenceImage(const vCString& text);
  ResultCode ReplayShowReferenceImage(const vCString& text);
  ResultCode ReplayReferenceImageXForm(const vCString& text);
  ResultCode ReplayCloneSourceChange(const vCString& text);
  // What the readers hand on: the tracing image's picture (0xFF00002C, then
  // shown), its placement on the canvas, a reference made from a picture
  // (0xFF0010C2), a reference closed (null: every one; 0xFF0010BD), the
  // clone brush's source (a reference's picture, or null for the canvas).
  virtual ResultCode LoadTracingForScript(vCStream* picture);
  virtual ResultCode PlaceTracingForScript(CCanvas* canvas, float scale, Point offset);
  virtual ResultCode AddReferenceForScript(vCStream* picture);
  virtual ResultCode CloseReferenceForScript(void* reference);
  virtual ResultCode SetCloneSourceForScript(CToolBase* cloneBrush, CImage* reference, Vec2 source, Point destination);

  // ---- gradient and fill texture events (script_gradient_events.cpp) ----
  // While recording: the current gradient ("CurrentGradient": Name quoted,
  // Smooth, the stop counts, "Points: {", a line a colour stop, the opacity
  // stops two a line, the closing line); the fill texture ("CurrentFillTexture":
  // Name quoted, with its picture "Image: {", the PNG's bytes and the
  // closing line; a picture that does not encode leaves the block empty,
  // closed, and its code is returned after); and, inside the fill tool's
  // stroke, the line of an interrupted fill. 0, or the write's code.
  virtual ResultCode WriteCurrentGradientEvent(const CTNGradient& gradient);
  virtual ResultCode WriteCurrentFillTextureEvent(const vCString& name, CImage* image);
  ResultCode WriteFillInterruptLine(uint32_t count, float rate);
  // Their readers: a gradient read into the pending one, its stops as a
  // point list (script_point_lists.cpp); a texture by its name alone, or
  // its picture as the block "FillTexture Image". 6 for "Points:" or
  // "Image:" not opened by "{"; else 0.
  ResultCode ReadCurrentGradientEvent(const vCString& text);
  ResultCode ReadCurrentFillTextureEvent(const vCString& text);

  // ---- the layers' recorder ----
  int32_t IsRecording() override { return GetState() == kScriptRecording ? 1 : 0; }
  int32_t IsPlaying() override { return GetState() == kScriptPlaying ? 1 : 0; }
  ResultCode ScriptLayerName(int32_t index, const vCString& text) override { return WriteLayerName(index, text); }
  ResultCode ScriptPaperChange(int32_t index, const PaperSettings& settings, int32_t withImage) override {
    return WritePaperChange(index, settings, withImage);
  }
  // A layer transform the layers completed: its LayerXForm; the first one
  // after an import is the imported layer's placement, which ends the import.
  ResultCode RecordLayerTransform(int32_t index, const TransformRecord& record) override {
    const ResultCode written = WriteLayerXForm(index, record);
    if (written == kResultSuccess && importStartMark > 0 && importEndMark == 0) MarkImportEnd();
    return written;
  }
  void DropPendingEntry() override {}
  ResultCode RecordTracingTransform(float scale, Point offset) override { return WriteTracingXForm(scale, offset); }
  ResultCode RecordTextLayer(int32_t index, float rotation, Vec2 anchor, const uint8_t* rtf, int32_t length) override;
  ResultCode RecordTextLayerAutoAdded(int32_t index) override { return WriteTextLayerAutoAdded(index); }
  void ClearPendingTextLayerEvent() override;
  void MarkPendingTextLayerEvent(int32_t index) override;
  ResultCode RecordStickerAdded(const uint8_t* guid, int32_t sticker, Vec2 position, float scale, float angle,
                                int32_t shadow) override {
    return WriteStickerAdded(guid, sticker, position, scale, angle, shadow);
  }
  ResultCode RecordStickerParam(const StickerPlacementRecord& record) override { return WriteStickerParam(record); }
  ResultCode RecordStickerXForm(int32_t sticker, const TransformState& values) override {
    return WriteStickerXForm(sticker, values);
  }
  ResultCode RecordStickerDelete(int32_t layer, int32_t sticker) override { return WriteStickerDelete(layer, sticker); }

 private:
  // Stores the state and announces it, whatever it was.
  void AnnounceState(ScriptState state);
  // Makes the temporary file and opens it for writing.
  ResultCode CreateRecordingFile();
  // A new empty file "TNmx_XXXXXX.tmp" in the system's temporary folder,
  // held while the recording uses it; empty when none can be made.
  static vCString MakeRecordingFileName();
  // Deletes the temporary file (when it is still there) and ends its hold.
  static void DeleteRecordingFile(const vCString& path);
  // Moves the temporary file to the target's name; a file already there is
  // replaced in one step once the recording is complete beside it.
  ResultCode MoveRecordingTo(const vCFRef& target);
  // Writes the head, the start-up features and "<Events>".
  ResultCode WriteRecordingHead(uint32_t saveFlags);
  // Deletes the recording's file object and path object (the file on disk
  // stays).
  void DropRecordingObjects();
  // The recording file is open for writing at its end again, after a save
  // that failed once it was closed.
  ResultCode ReopenRecordingFile();
  // Makes the script-file object when needed and opens the script for
  // reading when it is not open.
  ResultCode OpenScriptFile();
  void CloseScriptFile();
  // The playback context back to its start: line, block, includes, the
  // language's state, waits and the picked point; an open script rewound.
  void ResetPlaybackContext();
  // The owed settings notice, sent.
  void SendOwedSettingsNotice();
  // Reports a failure that ended a tick and pauses the playback.
  void ReportTickFailure(ResultCode code);

  ScriptState state_ = kScriptIdle;
  ScriptState keptState_ = kScriptIdle;
  int32_t recordedFlag_ = 0;
  vCFile* recordingFile_ = nullptr;
  vCFRef* recordingPath_ = nullptr;
  int64_t pausedTime_ = 0;
  // The event clock at the last event.
  int64_t clockSeconds_ = 0;
  uint32_t clockMilliseconds_ = 0;
  int64_t clockMicroseconds_ = 0;
  int32_t clockStarted_ = 0;
  int64_t headerEnd_ = 0;
  // What a painting's kept recording gave: its length, the state to go on
  // in, and whether it waits for ResumeFromPainting.
  int64_t readRecordingLength_ = 0;
  ScriptState resumeState_ = kScriptRecording;
  int32_t resumePending_ = 0;
  int32_t strokeBlockClosed_ = 1;
  int32_t pendingToolNotice_ = 0;
  int32_t pendingToolParameter_ = -1;
  int32_t endingGuard_ = 0;
  int32_t playOption_ = 0;
  int32_t settingsNoticeOwed_ = 0;
  // Set once a report was shown, so that a tick reports a failure once.
  int32_t reported_ = 0;
  // The last sample line written; x of -1e20 for none.
  ScriptSampleRecord keptSample_;
  // The display of the data block being read; owned.
  vCProgress* dataProgress_ = nullptr;
  void DropDataBlock();
  void DropPendingData();
  // What the replay of a stroke holds between its calls.
  struct StrokeReplay {
    int32_t penDown = 0;        // the tool's pen down went through
    int32_t grainKnown = 0;     // the stroke's paint context can be made
    CToolBase* invertedSelection = nullptr;  // the selection tool stroking inverted
    CToolBase* tool = nullptr;  // the tool the stroke paints with
    int32_t copiesRebuilt = 0;  // the symmetry copies follow the inverted pen
    int32_t snapshotOpen = 0;
    // The sample waiting for the next one to be moved to (see ReadStrokeBlockLine).
    int32_t held = 0;
  };
  StrokeReplay replay_;
  // The tool a replayed step paints with: the current tool, or the canvas's
  // inverted-pen tool for an "Iv:" point (not for the selection and warp
  // tools, whose inverted pen is their own).
  CToolBase* ReplayToolFor(CCanvas* canvas, CToolBase* tool, const ScriptPointRecord& point);
  ResultCode ReplayPenDown(CCanvas* canvas, CToolBase* tool, const ScriptPointRecord& point);
  // A stroke block's line, held with the stroke's others until the stroke
  // ends; a failure pauses the recording and tells the user once.
  void WriteRecordedLine(const vCString& text);
  // The held lines into the recording file.
  void FlushStrokeLines();
  void TellRecordingNotWritten(ResultCode code);
  void TakeBackStrokeBlock();
  static constexpr int64_t kStrokeLinesFlushBytes = 64 * 1024;
  vCMemFile* strokeLines_ = nullptr;
  // The length of the script file being read, asked of the system when a
  // file is read from its start or another file is read, not once a line.
  const vCFile* lengthOf_ = nullptr;
  int64_t scriptLength_ = 0;
  // The recording file's length where the open stroke block began; -1.
  int64_t strokeBlockStart_ = -1;
  ResultCode UseDataBlock();
  // A FrisketLoaded event's picture: its stencil added with it.
  ResultCode UseStencilImage();
  // An ImportLayer event's picture, imported.
  ResultCode UseImportImage();
  // The layer of a LayerEffect event's index (below 0: the current one) of
  // the current canvas, which is handed out; null without effects.
  CLayer* LayerForEffects(int32_t index, CCanvas** canvasOut);
  ResultCode UseToolData();
  ResultCode UseStartupPainting();
  // A vector map's block (warp 1: the warp tool's stored form, checked to
  // hold a map of the event's size; 0: 8 bytes a cell for width x height
  // cells): 6 for a map its bytes do not hold or no pending record, 5 for
  // a warp of size 0.
  ResultCode UseVectorMap(int32_t warp);
  // A LoadReferenceImage and a CurrentFillTexture event's picture.
  ResultCode UseReferenceImage(vCStream* picture);
  ResultCode UseFillTextureImage(vCStream* picture);
  // Reads a field's expression: the field's text from the index (the
  // separators before it skipped; cut at the first separator unless it
  // begins with "(").
  ResultCode EvaluateField(const vCString& line, int32_t index, ScriptFieldValue* out);
};
