#pragma once
// CKDWPrintManager: prints the painting on one page of the system's printer.
// The backbone owns one, keeps it for the whole run and runs the print
// sequence (PrintPainting) for its print message: the painting rendered,
// flattened onto white, scaled by the ratio of the printer's resolution to
// the painting's, fitted into 90% of the printable area and centred.
#include <cstdint>

#include "framework/core/cmd_target.h"
#include "framework/core/result_codes.h"
#include "framework/core/wide_string.h"
#include "platform/printing.h"

class CCanvas;
class CImage;

// Application strings of printing.
enum : uint32_t {
  kStringNotEnoughMemory = 1010005,
  // Part 0: no printer to print to; part 1: the service refused the document.
  kStringPrinterProblem = 0xB2D06200,
};

// Where the image lands on the page: the scale factors and the rectangle,
// in the printer's pixels.
struct PrintPlacement {
  float scaleX = 1.0f;
  float scaleY = 1.0f;
  int32_t x = 0;
  int32_t y = 0;
  int32_t width = 0;
  int32_t height = 0;
};

// The image of width x height pixels at the resolution on the page: each
// factor is the printer's resolution over the painting's, both shrunk alike
// until the image fits 90% of the page's width and then of its height.
PrintPlacement ComputePrintPlacement(int32_t width, int32_t height, float resolution, const plat::PrintPage& page);

// Lays every 0xAARRGGBB pixel onto white: opaque pixels stay, clear ones and
// white ones become opaque white, the others are mixed toward white by their
// transparency.
void FlattenOntoWhite(CImage* image);

class CKDWPrintManager : public vCCmdTarget {
 public:
  CKDWPrintManager() = default;
  ~CKDWPrintManager() override = default;

  // Back to the system's default printer; the print resolution is kept.
  virtual ResultCode ResetDialogSettings();

  // Prints the image (32-bit) as a document of that title; 0 also when there
  // is no printer or the service refused it, which the user is told.
  ResultCode Print(const vCString& name, CImage* image);

  // The print sequence: the canvas's painting (nothing without a display
  // image), the resolution clamped to 10..3000. The display is rendered for
  // the view again afterwards; its failure, or the first render's, is the
  // answer.
  ResultCode PrintPainting(CCanvas* canvas, const vCString& name, float project_resolution);

  // Pixels per inch, set before each print.
  float printResolution = 75.0f;
};
