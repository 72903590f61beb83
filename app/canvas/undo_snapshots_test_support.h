#pragma once
// For tests whose code records undo through the canvas's snapshot services
// but which look at one kind of record only: a record file that is open and
// takes everything, recording nothing. A test's own class overrides the
// records it looks at.
#include "app/canvas/canvas_stroke_services.h"

struct AcceptingUndoSnapshots : CCanvasUndoSnapshots {
  int32_t IsRecordFileOpen() override { return 1; }
  int32_t IsRecordOpen() override { return 0; }
  ResultCode BeginLayerSnapshot(int32_t, int32_t, int32_t) override { return kResultSuccess; }
  ResultCode SnapshotRegion(CCanvas*, const Rect&) override { return kResultSuccess; }
  ResultCode CommitLayerSnapshot() override { return kResultSuccess; }
  ResultCode RestoreBlocks(void*) override { return kResultSuccess; }
  ResultCode RecordSticker(int32_t, const void*) override { return kResultSuccess; }
  ResultCode WriteInt32(int32_t) override { return kResultSuccess; }
  ResultCode BeginRecord(int32_t, int32_t, int32_t) override { return kResultSuccess; }
  ResultCode CommitRecord() override { return kResultSuccess; }
  void LockSnapshots() override {}
  void UnlockSnapshots() override {}
};
