#pragma once
// The canvas's selection as the rest of the program sees it: the bounds of
// the selected cells, what the selection display keeps on the main backdrop,
// and the selection code's operations that the canvas's messages, its view
// drawing and its pen loops call.
//
// The mask itself is the canvas's `selectionMask`: one 16-bit value per cell,
// whose high byte is the masked amount (0 fully selected, 255 not selected);
// the low byte belongs to other users and is kept by every operation. The
// canvas's `hasSelection` says whether a mask is in force.
//
// The selection code lives with the selection tool above the canvas and
// registers its operations when the program starts; until then every
// operation answers as a program without selection code (nothing changes,
// nothing is drawn).
#include <cstdint>

#include "framework/core/geometry.h"
#include "framework/core/result_codes.h"

class CCanvas;
class CImage;
class CLayerBase;
class vCStream;

// The bounds (right and bottom exclusive) of the cells whose masked amount is
// below 255 - threshold: threshold 0 counts every cell selected at all, 127
// those selected by more than half. (-1, -1, -1, -1) when the selection is
// not active or no cell counts; (0, 0, 0, 0) without a canvas or when the
// mask cannot be read.
Rect GetSelectionMaskBounds(CCanvas* canvas, int32_t threshold);

// The main backdrop as the selection display draws on it. It holds the
// outline bitmap: a 32-bit image with at least (width + 31) / 32 words a row
// and exactly the backdrop's height, bit (x % 32) of word x / 32 of row y
// standing for backdrop pixel (x, y); the outline's rectangle in backdrop
// pixels; and whether the outline is valid.
class CSelectionBackdrop {
 public:
  CSelectionBackdrop() = default;
  CSelectionBackdrop(const CSelectionBackdrop&) = delete;
  CSelectionBackdrop& operator=(const CSelectionBackdrop&) = delete;

  // The backdrop's size in pixels; 0 when it has none.
  virtual int32_t GetSelectionBackdropSize(Point* size) = 0;
  // Repaints the backdrop at once.
  virtual ResultCode RefreshSelectionBackdrop() = 0;

  // A cleared bitmap for a backdrop of this size (the backdrop calls it when
  // its size changes); 5 when it cannot be made, which leaves none.
  ResultCode SizeOutlineBitmap(int32_t width, int32_t height);
  CImage* GetOutlineBitmap() const { return outlineBitmap_; }

  Rect outlineRect;
  int32_t outlineValid = 0;

 protected:
  ~CSelectionBackdrop();

 private:
  CImage* outlineBitmap_ = nullptr;
};

// The words a row of the outline bitmap needs for a backdrop this wide.
inline int32_t OutlineWordsForWidth(int32_t width) { return (width + 31) / 32; }

// A band of the view image that a redraw hands the selection display: the
// image and the rectangle of it (in backdrop pixels) the band covers.
struct SelectionOverlayBand {
  CImage* image = nullptr;
  Rect rect;
};

class CCanvasSelectionServices {
 public:
  // The commands on the whole mask, as the canvas's messages run them.
  virtual ResultCode SelectAllMask(CCanvas* /*canvas*/) { return kResultSuccess; }
  virtual ResultCode ClearSelectionMask(CCanvas* /*canvas*/) { return kResultSuccess; }
  virtual ResultCode InvertSelectionMask(CCanvas* /*canvas*/) { return kResultSuccess; }
  virtual ResultCode SelectLayerContents(CCanvas* /*canvas*/, CLayerBase* /*layer*/) { return kResultSuccess; }
  // Rebuilds the outline bitmap after a change of the mask or of the view.
  virtual ResultCode RenderSelectionMaskToView(CCanvas* /*canvas*/, CSelectionBackdrop* /*backdrop*/) {
    return kResultSuccess;
  }
  // Invalidates the outline where it is shown (throttle: at most about half
  // of the time; refresh: repaint the backdrop at once).
  virtual ResultCode DrawSelectionOutline(CCanvas* /*canvas*/, CSelectionBackdrop* /*backdrop*/, int32_t /*throttle*/,
                                          int32_t /*refresh*/) {
    return kResultSuccess;
  }
  // Draws the marching ants, or the selection brush's tinted overlay, into a
  // band of the view image.
  virtual ResultCode RenderSelectionOverlay(const SelectionOverlayBand& /*band*/, CCanvas* /*canvas*/,
                                            CSelectionBackdrop* /*backdrop*/) {
    return kResultSuccess;
  }
  // 1 while the brush overlay has been drawn since the outline was last drawn:
  // another tool's press then draws the outline again first.
  virtual int32_t IsSelectionOverlayDrawn() { return 0; }

 protected:
  ~CCanvasSelectionServices() = default;
};

// The registered selection code, or one that answers as a program without
// it. Never null.
CCanvasSelectionServices* GetCanvasSelectionServices();
void SetCanvasSelectionServices(CCanvasSelectionServices* services);
