#pragma once
// CKDWUndoManager: the undo history of one document (or scrap canvas). This is
// its least form: it keeps the canvas it was reset for and the size it was
// opened at, and records nothing, so there is never anything to undo or redo.
// The record store, its temporary files and the snapshots come with the undo
// engine.
//
// Main thread only.
#include <cstdint>

#include "framework/core/cmd_target.h"
#include "framework/core/result_codes.h"

class CCanvas;

class CKDWUndoManager : public vCCmdTarget {
 public:
  CKDWUndoManager() = default;
  ~CKDWUndoManager() override { Close(); }
  CKDWUndoManager(const CKDWUndoManager&) = delete;
  CKDWUndoManager& operator=(const CKDWUndoManager&) = delete;

  // Remembers the canvas, closes the history and opens it afresh for the
  // canvas size.
  ResultCode Reset(int32_t width, int32_t height, CCanvas* canvas) {
    canvas_ = canvas;
    Close();
    return Open(width, height);
  }
  // Opens the history for a canvas of that size.
  ResultCode Open(int32_t width, int32_t height) {
    width_ = width;
    height_ = height;
    return kResultSuccess;
  }
  // Drops the whole history.
  void Close() {
    width_ = 0;
    height_ = 0;
  }
  int32_t CanUndo() const { return 0; }
  int32_t CanRedo() const { return 0; }
  // One undo (undo 1) or redo step; nothing to apply.
  ResultCode ApplyRecords(int32_t /*undo*/) { return kResultSuccess; }
  // Drops the last record without applying it.
  void PopRecord() {}
  // The stencil records: one stencil (or every one for none), with their full
  // data for a removal; a stencil added; a stencil made from a layer.
  ResultCode RecordStencils(void* /*stencil*/, int32_t /*fullData*/) { return kResultSuccess; }
  ResultCode RecordStencilAdded(void* /*stencil*/) { return kResultSuccess; }
  ResultCode RecordStencilFromLayer(void* /*stencil*/, vCCmdTarget* /*sender*/) { return kResultSuccess; }

  CCanvas* GetCanvas() const { return canvas_; }
  int32_t GetOpenWidth() const { return width_; }
  int32_t GetOpenHeight() const { return height_; }

 private:
  CCanvas* canvas_ = nullptr;
  int32_t width_ = 0;
  int32_t height_ = 0;
};
