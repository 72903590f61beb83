/*
 * Declares the three calls of a CUPS print job: begin it, add pictures, then end it, which sends
 * and frees it.
 */
#pragma once
// The CUPS printer, behind platform/printing.h.
#include "platform/printing.h"

namespace plat::cups {

PrintJob* BeginPrintJob(const char16_t* title, PrintPage* page);
bool PrintPicture(PrintJob* job, const uint32_t* pixels, int32_t width, int32_t height, int32_t row_pixels, int32_t x,
                  int32_t y, int32_t draw_width, int32_t draw_height);
bool EndPrintJob(PrintJob* job);

}  // namespace plat::cups
