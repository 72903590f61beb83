/*
 * Checks printing at three levels: whole jobs against the headless printer, the PostScript text
 * built for a page, and the CUPS backend with no service to reach. The headless printer's state is
 * shared by the process, so the tests that use it reset it first.
 */
#include "platform/printing.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <string>
#include <vector>

#include "platform/cups/cups_printing.h"
#include "platform/cups/postscript_page.h"

namespace {

TEST(HeadlessPrinting, WithoutAPrinterNothingStarts) {
  plat::HeadlessPrinter::Reset();
  plat::PrintPage page;
  EXPECT_EQ(nullptr, plat::BeginPrintJob(u"Painting", &page));
}

TEST(HeadlessPrinting, ADocumentRecordsItsPagesPictures) {
  plat::HeadlessPrinter::Reset();
  plat::PrintPage printer;
  printer.dpiX = 600;
  printer.dpiY = 300;
  printer.width = 4800;
  printer.height = 3000;
  plat::HeadlessPrinter::SetDestination(printer);
  plat::PrintPage page;
  plat::PrintJob* job = plat::BeginPrintJob(u"Painting", &page);
  ASSERT_NE(nullptr, job);
  EXPECT_EQ(600, page.dpiX);
  EXPECT_EQ(3000, page.height);
  // Three pixels a row, the rows two apart.
  const uint32_t pixels[6] = {1, 2, 3, 9, 4, 5};
  // A row length of 1 is less than the width of 2, so this call is refused and must leave no
  // picture in the document.
  EXPECT_FALSE(plat::PrintPicture(job, pixels, 2, 2, 1, 0, 0, 10, 10));
  EXPECT_TRUE(plat::PrintPicture(job, pixels, 2, 2, 3, 7, 8, 40, 20));
  ASSERT_TRUE(plat::EndPrintJob(job));
  const std::vector<plat::HeadlessPrinter::Document> documents = plat::HeadlessPrinter::Documents();
  ASSERT_EQ(1u, documents.size());
  EXPECT_EQ(u"Painting", documents[0].title);
  ASSERT_EQ(1u, documents[0].pictures.size());
  const plat::HeadlessPrinter::Picture& picture = documents[0].pictures[0];
  EXPECT_EQ(7, picture.x);
  EXPECT_EQ(20, picture.drawHeight);
  // With three pixels a row, the rows start at indexes 0 and 3; the third pixel of each is padding
  // and is not recorded.
  EXPECT_EQ((std::vector<uint32_t>{1, 2, 9, 4}), picture.pixels);

  plat::HeadlessPrinter::RefuseNextDocument();
  job = plat::BeginPrintJob(u"Again", &page);
  ASSERT_NE(nullptr, job);
  // A refused document is not recorded, so the count stays at the one sent before.
  EXPECT_FALSE(plat::EndPrintJob(job));
  EXPECT_EQ(1u, plat::HeadlessPrinter::Documents().size());
  plat::HeadlessPrinter::Reset();
}

TEST(PostScriptPage, Ascii85GroupsZerosAndTheShortLastGroup) {
  struct Row {
    std::string bytes;
    std::string text;
  };
  // Four bytes give five characters, four zero bytes shorten to z, and a last group of two bytes
  // gives three characters. The end mark is written even for no data.
  const Row rows[] = {
      {"Man ", "9jqo^~>"},
      {std::string("\0\0\0\0", 4), "z~>"},
      {"Ma", "9jn~>"},
      {"", "~>"},
  };
  for (const Row& row : rows) {
    std::string out;
    plat::cups::Ascii85Writer writer(out);
    // Byte by byte: groups gather across writes.
    for (char c : row.bytes) {
      const uint8_t b = static_cast<uint8_t>(c);
      writer.Write(&b, 1);
    }
    writer.Finish();
    EXPECT_EQ(row.text, out) << row.bytes;
  }
}

TEST(PostScriptPage, APictureIsPlacedFromTheTopOfThePaperInPoints) {
  std::string out;
  plat::cups::BeginPostScriptPage(out, 595.276, 841.89);
  // Alpha is dropped, leaving the six bytes 4D 61 6E 20 20 20: the first four encode as 9jqo^ and
  // the last two as +<U.
  const uint32_t pixels[2] = {0xFF4D616Eu, 0x00202020u};  // "Man" and three blanks
  plat::cups::AddPostScriptPicture(out, pixels, 2, 1, 2, 10.0, 20.0, 144.0, 72.0, 841.89);
  plat::cups::EndPostScriptPage(out);
  EXPECT_EQ(0u, out.find("%!PS-Adobe-3.0\n%%BoundingBox: 0 0 595 842\n"));
  EXPECT_NE(std::string::npos, out.find("<< /PageSize [595.276 841.890] >> setpagedevice\n"));
  // PostScript measures up from the bottom of the paper, so the picture's lower edge is at 841.89
  // - 20 - 72 = 749.89.
  EXPECT_NE(std::string::npos, out.find("10.000 749.890 translate\n144.000 72.000 scale\n"));
  EXPECT_NE(std::string::npos, out.find("/Width 2 /Height 1 /BitsPerComponent 8"));
  EXPECT_NE(std::string::npos, out.find("ImageMatrix [2 0 0 -1 0 1]"));
  EXPECT_NE(std::string::npos, out.find("image\n9jqo^+<U~>\ngrestore\n"));
  // The searched text is 15 characters long, so this also proves that nothing follows it.
  EXPECT_EQ(out.size() - 15, out.find("showpage\n%%EOF\n"));
}

TEST(CupsPrinting, WithoutAPrintingServiceNothingStarts) {
  const char* old = getenv("CUPS_SERVER");
  // Copied because changing the variable may invalidate the text getenv returned; later the old
  // pointer is only compared with null.
  const std::string saved = old != nullptr ? old : "";
  setenv("CUPS_SERVER", "/nonexistent/tintora-test/cups.sock", 1);
  plat::PrintPage page;
  EXPECT_EQ(nullptr, plat::cups::BeginPrintJob(u"Painting", &page));
  if (old != nullptr) {
    setenv("CUPS_SERVER", saved.c_str(), 1);
  } else {
    unsetenv("CUPS_SERVER");
  }
}

}  // namespace
