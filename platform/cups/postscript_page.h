#pragma once
// The PostScript of a one-page document that the CUPS backend sends: the
// paper's size, then each picture as a colour image placed in points and
// carried as ASCII85 text, so that every filter of the service takes it.
#include <cstdint>
#include <string>

namespace plat::cups {

// The document's head for paper of that size in points.
void BeginPostScriptPage(std::string& out, double paper_width, double paper_height);

// One picture of 0xAARRGGBB pixels (its red, green and blue), its top-left
// corner (left, top) from the paper's top-left corner, drawn at width x
// height, all in points.
void AddPostScriptPicture(std::string& out, const uint32_t* pixels, int32_t width, int32_t height, int32_t row_pixels,
                          double left, double top, double draw_width, double draw_height, double paper_height);

// The page's and the document's end.
void EndPostScriptPage(std::string& out);

// ASCII85 text in lines of 75 characters: groups of four bytes as five
// digits ("z" for four zeros), a last short group of n bytes as n + 1
// digits, then the end mark "~>".
class Ascii85Writer {
 public:
  explicit Ascii85Writer(std::string& out) : out_(out) {}
  void Write(const uint8_t* bytes, size_t count);
  void Finish();

 private:
  void Group(uint32_t word, int32_t digits);
  void Put(char c);

  std::string& out_;
  uint8_t carry_[4] = {0, 0, 0, 0};
  int32_t carried_ = 0;
  int32_t column_ = 0;
};

}  // namespace plat::cups
