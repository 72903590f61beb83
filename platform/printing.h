#pragma once
// Printing one page through the system's printing service.
//
// The real backend prints to the default destination of CUPS (libcups): the
// page is that destination's default paper less its margins, at the
// printer's default resolution (300 dots per inch when it names none), and
// the document goes to the service as PostScript when the job ends. The
// headless backend has no printer until a test gives it one; it records every
// document it was sent.
#include <cstdint>
#include <string>
#include <vector>

namespace plat {

// The printable part of the page, in the printer's pixels.
struct PrintPage {
  int32_t dpiX = 300;
  int32_t dpiY = 300;
  int32_t width = 0;
  int32_t height = 0;
  // The printer scales a picture to the size it is drawn at.
  bool canStretch = true;
};

struct PrintJob;

// A one-page document titled so on the default destination, and its page.
// Null when there is no destination (no printing service, no printer).
PrintJob* BeginPrintJob(const char16_t* title, PrintPage* page);

// Draws a picture of 0xAARRGGBB pixels (row_pixels a row, top row first; the
// transparency is not printed) at (x, y) in the page's pixels, scaled to
// draw_width x draw_height. False for a picture without pixels or sizes.
bool PrintPicture(PrintJob* job, const uint32_t* pixels, int32_t width, int32_t height, int32_t row_pixels, int32_t x,
                  int32_t y, int32_t draw_width, int32_t draw_height);

// Ends the page and hands the document to the service; the job is released
// either way. False when the service did not take it.
bool EndPrintJob(PrintJob* job);

// The headless backend's printer.
class HeadlessPrinter {
 public:
  struct Picture {
    int32_t x = 0;
    int32_t y = 0;
    int32_t drawWidth = 0;
    int32_t drawHeight = 0;
    int32_t width = 0;
    int32_t height = 0;
    std::vector<uint32_t> pixels;  // width x height, top row first
  };
  struct Document {
    std::u16string title;
    PrintPage page;
    std::vector<Picture> pictures;
  };
  // A printer with that page from now on; RemoveDestination takes it away.
  static void SetDestination(const PrintPage& page);
  static void RemoveDestination();
  // The next document sent is refused.
  static void RefuseNextDocument();
  // The documents sent since the last Reset, in order.
  static std::vector<Document> Documents();
  // No printer, no documents.
  static void Reset();
};

}  // namespace plat
