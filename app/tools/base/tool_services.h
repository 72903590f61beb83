#pragma once
// What the tools ask of the subsystems above them (the documents with their
// script managers and symmetry, the application core), and the program-wide
// values those subsystems set for the tools.
//
// The application registers one CToolDocumentServices when it starts. With
// none registered the tools run as in a program without documents: no script
// records or plays, so sizes are taken as given and modulation edits write no
// events; nothing snaps to a grid; no cursor is redrawn.
#include <cstdint>

#include "app/tools/base/stroke_records.h"
#include "framework/core/array.h"
#include "framework/core/geometry.h"
#include "framework/core/result_codes.h"

class CCanvas;

class CToolDocumentServices {
 public:
  // The state word of the script manager of the canvas's document, or of the
  // active document for a null canvas (1 recording, 3 playing); 0 without one.
  virtual int32_t GetScriptState(CCanvas* /*canvas*/) { return 0; }
  // GetPlaybackAdjustedScale of the playing script's transform: the mean of
  // its two scale factors times the mean of the playback scale factors,
  // within 0.001..1000.
  virtual float GetPlaybackAdjustedScale(CCanvas* /*canvas*/) { return 1.0f; }
  // Has the recording script manager write a modulation event.
  virtual ResultCode WriteModulationEvent(CCanvas* /*canvas*/, int32_t /*row*/, int32_t /*toolId*/,
                                          uint32_t /*propertyId*/, float /*amount*/) {
    return kResultSuccess;
  }

  // ---- the stroke block of a recording script ----
  // A stroke is written once, by the tool's own pen events: the start at pen
  // down, one line for each point that becomes a stroke point, and the pen-up
  // sample that closes the block. The canvas's stroke messages are not
  // written a second time. Nothing is written without a script manager.
  virtual ResultCode RecordStrokeStart(CCanvas* /*canvas*/, const StrokeStartRecord& /*record*/) {
    return kResultSuccess;
  }
  virtual ResultCode RecordStrokeSample(CCanvas* /*canvas*/, const StrokePoint& /*point*/, CToolBase* /*tool*/) {
    return kResultSuccess;
  }
  virtual ResultCode RecordStrokeEnd(CCanvas* /*canvas*/, const StrokePoint& /*point*/, CToolBase* /*tool*/) {
    return kResultSuccess;
  }

  // The clone brush's source changed: the recording script writes the tool,
  // the source and anchor points, the source (a canvas or a reference's
  // picture) and whether it is a reference.
  virtual ResultCode WriteCloneSourceChange(CCanvas* /*canvas*/, CToolBase* /*tool*/, Point /*source*/,
                                            Point /*anchor*/, void* /*sourceObject*/, int32_t /*isReference*/) {
    return kResultSuccess;
  }

  // 1 while the canvas's document snaps to its grid: mouse samples are then
  // smoothed as pen samples never are.
  virtual int32_t HasPaintTarget(CCanvas* /*canvas*/) { return 0; }
  // The change mark of the canvas's document, set after every stroke.
  virtual void SetChangeMark(CCanvas* /*canvas*/) {}

  // ---- the stencils: a stroke that follows a stencil's edge ----
  // Both ask the program's stencil manager (stencil_manager.h) when the
  // canvas is its current one; tests put their own answers.
  // At pen down: a sample inside an edge stencil moves out to its edge.
  virtual void BeginEdgeSnap(CCanvas* canvas, StrokeSample* sample, int32_t symmetryIndex);
  // Fills the list with the points the stroke follows toward the sample.
  // Without edge stencils the list stays empty or holds the sample; a pen
  // the manager has no snap point for goes straight to the sample.
  virtual ResultCode SnapPointToStencilEdge(CCanvas* canvas, const StrokeSample& sample, vCArray<Vec2>* points,
                                            int32_t symmetryIndex);

  // ---- the symmetry of the canvas's document, for a tool that places its
  // copies itself (the sticker spray) ----
  // The strokes the symmetry paints, 1 while it is off or paints another
  // canvas; its type (3: turns only) into *type.
  virtual int32_t GetSymmetryStrokes(CCanvas* /*canvas*/, int32_t* /*type*/) { return 1; }
  // The point and the angle (turns) of copy k of the strokes; k = 0 stays.
  virtual void TransformSymmetryCopy(CCanvas* /*canvas*/, int32_t /*copy*/, float* /*angle*/, Vec2* /*point*/) {}

  // The cursor manager rebuilds the current tool's cursor at the sample on
  // the canvas's view; flag 1 when the pen move drew nothing.
  virtual void UpdateCursor(CCanvas* /*canvas*/, const StrokeSample& /*sample*/, int32_t /*flag*/) {}

 protected:
  ~CToolDocumentServices() = default;
};

// Never null: the answers of a program without documents until the
// application registers its own (and after it unregisters with null).
CToolDocumentServices* GetToolDocumentServices();
void SetToolDocumentServices(CToolDocumentServices* services);

// The number of tool objects a stroke runs on: the tool and its symmetry
// copies, 1 when there are none. The symmetry manager sets it.
extern int32_t SymmetryCopyCount;

// Which of the tool objects of a stroke (symmetryIndex) may place the next
// dwell dab of a resting pen; the copies take turns.
extern int32_t DwellCounter;

// Raised by a document while it passes a layer request on to the backbone;
// the transform tools read it when a transform ends.
extern int32_t LayerRequestMark;

// One program-wide copy of a tool's stroke state, kept while a script's
// playback is paused so that the interrupted stroke goes on where it stood.
struct ToolStrokeStash {
  StrokePoint lookAheadPoints[3];
  StrokePoint lastPoint;
  StrokePoint pointBeforeLast;
  ToolStrokeState previousState;
  ToolStrokeState currentState;
  int32_t filled = 0;
};
extern ToolStrokeStash StrokeStateStash;
