#pragma once
// The system mouse cursor: its display count and its standard shapes.
//
// The cursor is shown while the display count is 0 or above. Every call of
// ShowCursor moves the count by one and answers the new count, so callers that
// need it shown or hidden for certain call it until the count is where they want
// it. The count starts at 0 (shown). Main thread only.
#include <cstdint>

namespace plat {

// show true adds one to the display count, false takes one away; answers the new count.
int32_t ShowCursor(bool show);

// kOwnImage is the program's own picture (SetImageCursor); every other value
// is a shape of the desktop's cursor theme: the sizing arrows run from the
// top-left to the bottom-right corner and from the top-right to the
// bottom-left one.
enum class StandardCursor : int32_t {
  kArrow = 0,
  kHand,
  kWait,
  kCross,
  kNo,
  kTextBeam,
  kOwnImage,
  kSizeNorthWestSouthEast,
  kSizeNorthEastSouthWest,
};

// The shape the system cursor takes over the program's windows.
void SetStandardCursor(StandardCursor cursor);

// The program's own cursor, from straight (not premultiplied) ARGB pixels in
// rows of stride pixels, with the hot spot inside the image. True when the
// cursor is now that picture (kOwnImage); where it cannot be made (no pixels,
// larger than 256 a side, a hot spot outside, a server without image
// cursors) the cursor becomes the arrow and the answer is false.
bool SetImageCursor(const uint32_t* pixels, int32_t width, int32_t height, int32_t stride, int32_t hot_x,
                    int32_t hot_y);

// Where the pointer is, in screen pixels, and moving it there. On the desktop
// the events of the program's windows tell the position while the pointer is
// over them, those not yet taken from the queue included (they stay queued);
// the server is asked only otherwise.
struct CursorPoint {
  int32_t x = 0;
  int32_t y = 0;
};
CursorPoint GetCursorPos();
void SetCursorPos(int32_t x, int32_t y);

// What the cursor state is now, without changing it (tests and the window layer).
int32_t CursorDisplayCount();
StandardCursor CurrentStandardCursor();
// Back to the start: count 0, arrow, pointer at (0, 0).
void ResetCursorState();

}  // namespace plat
