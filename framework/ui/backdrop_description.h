#pragma once
// Reading a backdrop's description: the common widget chunks and the
// backdrop's own (its background, cursors and frame), its children, then the
// background's image and ramp, the cursors and the default cursor.
//
// Main thread only.
#include <cstdint>

#include "framework/core/geometry.h"
#include "framework/core/result_codes.h"
#include "framework/core/wide_string.h"

class CBackdropBackground;
class CWidget;
class vCStream;

// What the description sets on the backdrop besides its widget fields.
class CBackdropDescriptionTarget {
 public:
  virtual CBackdropBackground& GetBackground() = 0;
  virtual void SetStandardFrame(int32_t flag) = 0;
  // The backdrop takes the cursor widget when it answers 0.
  virtual ResultCode AddCursor(CWidget* cursor, Point hotspot) = 0;
  virtual ResultCode SetCursorByName(const vCString& name) = 0;

 protected:
  ~CBackdropDescriptionTarget() = default;
};

// The backdrop's data block at the stream's position. Every failure is
// reported and answered; what was built before it stays.
ResultCode LoadBackdropDataBlock(CWidget& backdrop, CBackdropDescriptionTarget& target, vCStream& stream);
