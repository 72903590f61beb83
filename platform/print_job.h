#pragma once
// The job behind platform/printing.h, shared by both backends.
#include <string>

#include "platform/printing.h"

namespace plat {

struct PrintJob {
  bool headless = false;
  std::u16string title;
  PrintPage page;
  // Headless: what the job was given.
  HeadlessPrinter::Document document;
  // CUPS: the PostScript of the page so far, the page's place on the paper
  // and the destination.
  std::string postscript;
  double paperWidth = 0.0;   // points
  double paperHeight = 0.0;
  double marginLeft = 0.0;   // points from the paper's left and top edges to the printable area
  double marginTop = 0.0;
  void* destination = nullptr;  // cups_dest_t
  void* info = nullptr;         // cups_dinfo_t
};

}  // namespace plat
