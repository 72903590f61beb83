/*
 * Routes page printing to the headless or the CUPS backend. The current backend is asked only when
 * a job begins; from then on the flag inside the job decides where its pictures and its end go.
 */
#include "platform/printing.h"

#include "platform/backend.h"
#include "platform/cups/cups_printing.h"
#include "platform/headless/headless_printing.h"
#include "platform/print_job.h"

namespace plat {

PrintJob* BeginPrintJob(const char16_t* title, PrintPage* page) {
  if (CurrentBackend() == Backend::kHeadless) return headless::BeginPrintJob(title, page);
  return cups::BeginPrintJob(title, page);
}

bool PrintPicture(PrintJob* job, const uint32_t* pixels, int32_t width, int32_t height, int32_t row_pixels, int32_t x,
                  int32_t y, int32_t draw_width, int32_t draw_height) {
  // A row may be longer than the picture is wide, never shorter. The position is not checked, so
  // negative x and y pass through.
  if (job == nullptr || pixels == nullptr || width <= 0 || height <= 0 || row_pixels < width || draw_width <= 0 ||
      draw_height <= 0) {
    return false;
  }
  if (job->headless) return headless::PrintPicture(job, pixels, width, height, row_pixels, x, y, draw_width, draw_height);
  return cups::PrintPicture(job, pixels, width, height, row_pixels, x, y, draw_width, draw_height);
}

bool EndPrintJob(PrintJob* job) {
  if (job == nullptr) return false;
  if (job->headless) return headless::EndPrintJob(job);
  return cups::EndPrintJob(job);
}

}  // namespace plat
