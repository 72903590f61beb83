/*
 * Builds the text of a one-page PostScript document by appending to the caller's string. The calls
 * must come in order: the head once, any number of pictures, then the end. Each picture sets up
 * its own coordinates between gsave and grestore, so pictures do not affect one another. Its
 * pixels pass through an Ascii85Writer, which holds back incomplete groups of four bytes between
 * writes until Finish.
 */
#include "platform/cups/postscript_page.h"

#include <cstdio>

#include "platform/c_locale.h"

namespace plat::cups {
namespace {

// The format goes through printf rules, so a literal percent sign is doubled here, unlike in text
// appended directly.
void Append(std::string& out, const char* format, double a, double b) {
  char text[96];
  FormatCLocale(text, sizeof(text), format, a, b);
  out += text;
}

}  // namespace

void BeginPostScriptPage(std::string& out, double paper_width, double paper_height) {
  out += "%!PS-Adobe-3.0\n";
  Append(out, "%%%%BoundingBox: 0 0 %.0f %.0f\n", paper_width, paper_height);
  out += "%%Pages: 1\n%%EndComments\n%%Page: 1 1\n";
  Append(out, "<< /PageSize [%.3f %.3f] >> setpagedevice\n", paper_width, paper_height);
}

void AddPostScriptPicture(std::string& out, const uint32_t* pixels, int32_t width, int32_t height, int32_t row_pixels,
                          double left, double top, double draw_width, double draw_height, double paper_height) {
  if (pixels == nullptr || width <= 0 || height <= 0) return;
  out += "gsave\n";
  // PostScript counts up from the paper's bottom edge.
  Append(out, "%.3f %.3f translate\n", left, paper_height - top - draw_height);
  Append(out, "%.3f %.3f scale\n", draw_width, draw_height);
  char text[160];
  // The matrix maps the unit square to the image with its vertical axis turned over, so the first
  // row lands at the top.
  FormatCLocale(text, sizeof(text), "/DeviceRGB setcolorspace\n<< /ImageType 1 /Width %d /Height %d /BitsPerComponent 8 "
                "/Decode [0 1 0 1 0 1] /ImageMatrix [%d 0 0 -%d 0 %d] ",
                width, height, width, height, height);
  out += text;
  out += "/DataSource currentfile /ASCII85Decode filter >> image\n";
  Ascii85Writer text85(out);
  uint8_t rgb[3 * 512];
  for (int32_t y = 0; y < height; ++y) {
    const uint32_t* row = pixels + static_cast<size_t>(y) * static_cast<size_t>(row_pixels);
    for (int32_t x = 0; x < width; x += 512) {
      const int32_t n = width - x < 512 ? width - x : 512;
      for (int32_t i = 0; i < n; ++i) {
        const uint32_t p = row[x + i];
        rgb[3 * i] = static_cast<uint8_t>(p >> 16);
        rgb[3 * i + 1] = static_cast<uint8_t>(p >> 8);
        rgb[3 * i + 2] = static_cast<uint8_t>(p);
      }
      // The writer carries leftover bytes over to the next row, so rows need no padding to four
      // bytes.
      text85.Write(rgb, static_cast<size_t>(3 * n));
    }
  }
  text85.Finish();
  out += "\ngrestore\n";
}

void EndPostScriptPage(std::string& out) { out += "showpage\n%%EOF\n"; }

void Ascii85Writer::Put(char c) {
  out_.push_back(c);
  if (++column_ == 75) {
    out_.push_back('\n');
    column_ = 0;
  }
}

void Ascii85Writer::Group(uint32_t word, int32_t digits) {
  // The short form stands for four whole bytes, so a shorter last group of zeros is spelled out:
  // one zero byte gives "!!".
  if (word == 0 && digits == 5) return Put('z');
  char text[5];
  // Digits come out lowest first and are stored from the back. A lone last byte 0xFF is padded to
  // 0xFF000000, whose first two digits are both 81, written "rr".
  for (int k = 4; k >= 0; --k) {
    text[k] = static_cast<char>('!' + word % 85);
    word /= 85;
  }
  for (int32_t k = 0; k < digits; ++k) Put(text[k]);
}

void Ascii85Writer::Write(const uint8_t* bytes, size_t count) {
  for (size_t i = 0; i < count; ++i) {
    carry_[carried_++] = bytes[i];
    if (carried_ < 4) continue;
    Group((uint32_t{carry_[0]} << 24) | (uint32_t{carry_[1]} << 16) | (uint32_t{carry_[2]} << 8) | carry_[3], 5);
    carried_ = 0;
  }
}

void Ascii85Writer::Finish() {
  if (carried_ > 0) {
    for (int32_t k = carried_; k < 4; ++k) carry_[k] = 0;
    Group((uint32_t{carry_[0]} << 24) | (uint32_t{carry_[1]} << 16) | (uint32_t{carry_[2]} << 8) | carry_[3],
          carried_ + 1);
    carried_ = 0;
  }
  // Bypasses Put so that no line break can split the mark.
  out_ += "~>";
}

}  // namespace plat::cups
