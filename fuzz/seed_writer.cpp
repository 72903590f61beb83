// Writes the seed inputs of the fuzz targets that no committed fixture
// provides, with the program's own writers wherever it has one, and cuts the
// layer section out of the PSD files named on the command line.
//
//   fuzz_seed_writer CORPUS_DIR [--font=TTF_FILE] [--flat-font=TTF_FILE] [PSD_FILE...]
//
// Each seed goes to CORPUS_DIR/<target>/<name>. make_seeds.sh runs it.
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "app/canvas/canvas.h"
#include "app/canvas/canvas_grid.h"
#include "app/cells/paint_cell_nav.h"
#include "app/core/backbone.h"
#include "app/document/document.h"
#include "app/document/gradient_manager.h"
#include "app/document/painting_file.h"
#include "app/document/reference_record.h"
#include "app/ui/swatch_manager.h"
#include "app/document/script_file.h"
#include "app/document/script_value_text.h"
#include "app/cells/cell_resampling.h"
#include "app/layers/layer_manager.h"
#include "app/layers/layer_services.h"
#include "app/layers/paint_layer.h"
#include "app/layers/placed_sticker.h"
#include "app/layers/sticker_layer.h"
#include "app/layers/sticker_sheet.h"
#include "app/layers/text_layer.h"
#include "app/cells/paint_cell_map.h"
#include "app/cells/tile_image.h"
#include "app/tools/gradient/gradient.h"
#include "app/tools/gradient/gradient_test_support.h"
#include "app/tools/painting/bitmap/bitmap_brush.h"
#include "app/tools/painting/sticker/sticker_gun.h"
#include "app/tools/stencils/stencil_widget.h"
#include "app/tools/transform/transform_tools.h"
#include "framework/core/file_types.h"
#include "framework/core/resource_file.h"
#include "framework/core/mem_file.h"
#include "framework/core/tagged_chunks.h"
#include "framework/core/string_table.h"
#include "framework/core/text_list.h"
#include "framework/imaging/gradient.h"
#include "framework/imaging/image.h"
#include "framework/imaging/image_depths.h"
#include "framework/imaging/image_format_dispatch.h"
#include "framework/imaging/image_list.h"
#include "framework/imaging/image_scaling.h"
#include "framework/imaging/light_source.h"
#include "framework/imaging/painting_preview.h"
#include "framework/imaging/pixel_navigator.h"
#include "framework/imaging/procedural_noise.h"
#include "framework/imaging/psd_io.h"
#include "framework/text/rtf_parser.h"
#include "fuzz/fuzz_tools.h"
#include "platform/backend.h"
#include "tools/resource_compiler/resource_compiler.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Set once in main from argv[1], before any seed is written, and read by Save alone.
std::filesystem::path corpus_dir;
// Problems are counted here and not thrown, so one failed seed doesn't keep the others from being
// written. main turns a count above zero into exit status 1.
int failures = 0;

// Makes the target's directory on demand and replaces a seed of the same name, so two seeds of one
// target must not share a name. A stream that did not open stays in its failed state, so the
// single test after the write reports that case as well.
void Save(const std::string& target, const std::string& name, const Bytes& bytes) {
  const std::filesystem::path dir = corpus_dir / target;
  std::filesystem::create_directories(dir);
  std::ofstream out(dir / name, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  if (!out) {
    std::fprintf(stderr, "seed_writer: cannot write %s/%s\n", target.c_str(), name.c_str());
    ++failures;
  }
}

// Copies the block from its first byte, wherever the stream's position stands, so no Rewind is
// needed before the call. A stream without a block gives an empty vector. The copy remains valid
// after the stream is gone.
Bytes Contents(vCMemFile& stream) {
  const uint8_t* data = stream.OwnedBlockData();
  return data == nullptr ? Bytes() : Bytes(data, data + stream.GetLength());
}

// Several targets take their first byte as the choice of reader, class or mode. The number given
// here has to agree with the order in which that target numbers its readers.
Bytes Prefixed(uint8_t first, const Bytes& rest) {
  Bytes out{first};
  out.insert(out.end(), rest.begin(), rest.end());
  return out;
}

// Reports and goes on: the caller continues with whatever the failed call left behind. Every code
// except kResultSuccess counts as a failure, so a "handled" or "cancelled" result would be
// reported too.
void Check(ResultCode code, const char* what) {
  if (code != kResultSuccess) {
    std::fprintf(stderr, "seed_writer: %s failed with %d\n", what, static_cast<int>(code));
    ++failures;
  }
}

// Little-endian and big-endian byte builders.
class Le {
 public:
  // Returns the builder itself, as the other steps do, so that a record can be written as one
  // chain in the order of its fields.
  Le& U8(uint8_t v) {
    bytes.push_back(v);
    return *this;
  }
  // Shifts the value rather than copying its memory, so the result doesn't depend on the machine's
  // byte order: 0x20000 becomes 00 00 02 00.
  Le& U32(uint32_t v) {
    for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<uint8_t>(v >> (8 * i)));
    return *this;
  }
  // The bit pattern is taken over unchanged through memcpy and then written like an integer: 1.0f
  // is 0x3F800000 and goes out as 00 00 80 3F.
  Le& F32(float f) {
    uint32_t bits;
    std::memcpy(&bits, &f, 4);
    return U32(bits);
  }
  // UTF-16LE units, then the extra unit when there is one, then a zero unit.
  Le& Utf16(const std::u16string& text, char16_t extra = 0, bool zero = true) {
    // With the defaults u"old" takes 8 bytes: three units and the zero unit. With u'\n' as the
    // extra unit it takes 10. With zero set to false nothing marks the end, and the caller has to
    // put its own end into the text.
    for (char16_t u : text) Unit(u);
    if (extra != 0) Unit(extra);
    if (zero) Unit(0);
    return *this;
  }
  // Low byte first: U+00E9 becomes E9 00. A character beyond 16 bits arrives as its two surrogate
  // units, each written by itself.
  Le& Unit(char16_t u) { return U8(static_cast<uint8_t>(u)).U8(static_cast<uint8_t>(u >> 8)); }
  Le& Append(const Bytes& other) {
    bytes.insert(bytes.end(), other.begin(), other.end());
    return *this;
  }
  Bytes bytes;
};

// The counterpart of Le for Photoshop's structures, which store the high byte first. U16 carries
// the order, and U32, F64 and Unicode are built on it.
class Be {
 public:
  Be& U8(uint8_t v) {
    bytes.push_back(v);
    return *this;
  }
  Be& U16(uint16_t v) { return U8(static_cast<uint8_t>(v >> 8)).U8(static_cast<uint8_t>(v)); }
  Be& U32(uint32_t v) { return U16(static_cast<uint16_t>(v >> 16)).U16(static_cast<uint16_t>(v)); }
  // The upper half goes first and U32 orders the bytes within each half, so 1.0 is written as 3F
  // F0 followed by six zero bytes.
  Be& F64(double d) {
    uint64_t bits;
    std::memcpy(&bits, &d, 8);
    return U32(static_cast<uint32_t>(bits >> 32)).U32(static_cast<uint32_t>(bits));
  }
  // Copies four characters with neither a length nor a terminator. The code must therefore hold at
  // least four, which is why short ones are filled with spaces, as in "Txt ".
  Be& Key(const char* code) {
    bytes.insert(bytes.end(), code, code + 4);
    return *this;
  }
  // The count is in 16-bit units, not bytes, and no zero unit follows: u"Hello\r" gives 00 00 00
  // 06 and then 12 bytes. An empty string is four zero bytes.
  Be& Unicode(const std::u16string& s) {
    U32(static_cast<uint32_t>(s.size()));
    for (char16_t c : s) U16(c);
    return *this;
  }
  Be& Id(const char* code) { return U32(0).Key(code); }
  Be& Append(const Bytes& other) {
    bytes.insert(bytes.end(), other.begin(), other.end());
    return *this;
  }
  Bytes bytes;
};

// Doesn't look at the vector's size: the caller must have made sure that four bytes lie at the
// offset, as the length tests in WritePsdLayerSeed do before each call.
uint32_t Be32(const Bytes& b, size_t at) {
  return (uint32_t{b[at]} << 24) | (uint32_t{b[at + 1]} << 16) | (uint32_t{b[at + 2]} << 8) | b[at + 3];
}

// ---- pictures ----

// A small picture with a different colour in most pixels and some
// transparency, so every writer has something to keep.
void Paint(CImage& image, int32_t width, int32_t height) {
  Check(image.Resize(width, height), "resize");
  auto* pixels = reinterpret_cast<CPixel*>(image.GetPixels());
  // Treats the picture as one run of width * height pixels. Every fifth pixel, starting with the
  // first, has alpha 0x80 and the others 0xFF, so pixel 1 is 0xFF010305. From pixel 254 on the
  // product no longer fits 24 bits, and the mask keeps the excess out of the alpha byte.
  for (int32_t i = 0; i < width * height; ++i)
    pixels[i] = ((i % 5 == 0 ? 0x80u : 0xFFu) << 24) | (static_cast<uint32_t>(i * 0x10305) & 0xFFFFFFu);
}

// A failed encoding is counted by Check, and whatever had reached the stream by then is still
// returned, which may be nothing.
Bytes Encoded(CImageBase& image, const char16_t* format) {
  vCMemFile stream;
  Check(SaveImageToStream(&stream, &image, vCString(format), nullptr), "picture encoding");
  return Contents(stream);
}

// A painting file: banner, generator, version, then the chunks.
Bytes PaintingFile(const char* generator, const Bytes& chunks) {
  // The head is plain text with CR LF after each of its two lines and no NUL, unlike the head
  // WritePaintingFileSeeds puts together for its older layout.
  Bytes out;
  const std::string head = std::string("Vantrel Design Project file. \r\n") + generator + "\r\n";
  out.insert(out.end(), head.begin(), head.end());
  Le version;
  // The version follows the text directly as four little-endian bytes, 07 00 00 00, and the first
  // chunk begins right after it.
  version.U32(7);
  out.insert(out.end(), version.bytes.begin(), version.bytes.end());
  out.insert(out.end(), chunks.begin(), chunks.end());
  return out;
}

void WritePaintingSeeds() {
  CImage picture;
  Paint(picture, 6, 4);
  const Bytes png = Encoded(picture, u"PNG");
  const Bytes bmp = Encoded(picture, u"BMP");

  // The previews are a list and not a map because their order is the order of the chunks in the
  // file, and a file may hold more than one.
  struct Painting {
    const char* name;
    const char* generator;
    bool background;
    std::vector<std::pair<uint32_t, Bytes>> previews;
  };
  // The four cases vary the generator line, the preview's tag and its encoding. The last one also
  // leaves out the background chunk, so a reader has to manage without that colour.
  const std::vector<Painting> paintings = {
      {"current_png_then_large", "Tintora 2", true,
       {{kPaintingPreviewTag, png}, {kPaintingLargePreviewTag, png}}},
      {"current_lone_large", "Tintora 2", true, {{kPaintingLargePreviewTag, bmp}}},
      {"older_preview", "Tintora", true, {{kPaintingOldPreviewTag, bmp}}},
      {"oldest_preview", "Lumivard", false, {{kPaintingOldPreviewTag, png}}},
  };
  for (const Painting& p : paintings) {
    // The chunks are gathered in a stream of their own, fresh for each painting, because the head
    // is put in front of them afterwards.
    vCMemFile chunks;
    Check(WriteChunkInt32(&chunks, 0xFF003001u, 3), "chunk");  // a chunk the reader passes over
    if (p.background) Check(WriteChunkUInt32(&chunks, kPaintingBackgroundTag, 0xFF808040u), "chunk");
    for (const auto& [tag, data] : p.previews)
      Check(WriteChunkBytes(&chunks, tag, data.data(), static_cast<int32_t>(data.size())), "chunk");
    const Bytes file = PaintingFile(p.generator, Contents(chunks));
    Save("painting_preview", std::string(p.name) + ".ptg", file);
    // The same bytes serve a second target, which takes a painting among other picture formats.
    // The prefix in the name tells them from the plain pictures saved further down.
    Save("image_dispatch", std::string("painting_") + p.name + ".ptg", file);
  }

  // Pictures from the program's own encoders, 32-bit and 8-bit.
  CImage8 grey;
  Check(grey.Resize(5, 3), "resize");
  // Fifteen pixels in steps of 17 give the greys 0, 17, 34 up to 238, so no two pixels are alike.
  for (int32_t i = 0; i < 15; ++i) grey.GetPixels()[i] = static_cast<uint8_t>(i * 17);
  const std::pair<const char*, const char16_t*> formats[] = {
      {"bmp", u"BMP"}, {"png", u"PNG"}, {"gif", u"GIF"}, {"tif", u"TIFF"}, {"jpg", u"JPEG"}, {"psd", u"PSD"}};
  for (const auto& [extension, format] : formats) {
    for (const bool eight : {false, true}) {
      // Both arms are cast to the common base because the conditional operator needs one type for
      // the two, and CImage and CImage8 are different classes.
      CImageBase& image = eight ? static_cast<CImageBase&>(grey) : static_cast<CImageBase&>(picture);
      const Bytes data = Encoded(image, format);
      const std::string name = std::string("ours_") + (eight ? "grey8." : "rgba.") + extension;
      Save("image_dispatch", name, data);
      // The PSD pictures go to the dispatch target only. The six formats in two depths thus give
      // twelve seeds there and ten for the codecs.
      if (std::strcmp(extension, "psd") != 0) Save("codecs", name, data);
    }
  }
}

// ---- PSD layer sections and text layers ----

// The layer section of a PSD file from its layer count to the end of the layer
// information, behind a byte for the colour mode (0 grey, 1 RGB).
void WritePsdLayerSeed(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  const Bytes file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // A PSD header is 26 bytes: signature 4, version 2, reserved 6, channels 2, height 4, width 4,
  // depth 2 and colour mode 2. The size test below also covers the reads at 24 and 25.
  size_t at = 26;
  if (file.size() < at + 4 || std::memcmp(file.data(), "8BPS", 4) != 0) {
    std::fprintf(stderr, "seed_writer: not a PSD file: %s\n", path.c_str());
    ++failures;
    return;
  }
  // The mode is the header's last big-endian word. RGB is 3 and becomes the leading 1 of the seed;
  // any other mode is passed on as 0.
  const uint32_t mode = (uint32_t{file[24]} << 8) | file[25];
  // Steps over the colour mode data and the image resources, each a 4-byte length followed by that
  // many bytes. When both are empty, the offset goes from 26 to 30 to 34. The condition is tested
  // before each length is read.
  for (int section = 0; section < 2 && at + 4 <= file.size(); ++section) at += 4 + Be32(file, at);
  // Eight bytes are needed from here: the length of the layer and mask section and the length of
  // the layer information in it. A flat picture with an empty section is no failure; it just
  // yields no seed.
  if (at + 8 > file.size() || Be32(file, at) == 0) return;  // no layers
  const uint32_t info = Be32(file, at + 4);
  at += 8;
  // A file that ends before its layer information does is passed over without counting a failure.
  if (at + info > file.size()) return;
  const Bytes section(file.begin() + static_cast<long>(at), file.begin() + static_cast<long>(at + info));
  // The parent directory's name is part of the seed's name, so files of the same name from
  // different directories do not replace each other: a/text.psd is saved as a_text.
  Save("psd_layers", path.parent_path().filename().string() + "_" + path.stem().string(),
       Prefixed(mode == 3 ? 1 : 0, section));
}

// A 64 x 50 RGB file of one 8 x 4 layer at (10, 10) with a grey mask over
// part of it and a user mask beside a vector mask's pixels, for the import
// and for the layer records alone.
void WriteMaskedPsdSeeds() {
  Bytes b;
  // The builders append to one vector and keep only the low byte of what they are given, so u16
  // and u32 can hand down shifted values without masking them.
  const auto u8 = [&](uint32_t v) { b.push_back(static_cast<uint8_t>(v)); };
  const auto u16 = [&](uint32_t v) { u8(v >> 8); u8(v); };
  const auto u32 = [&](uint32_t v) { u16(v >> 16); u16(v); };
  const auto text = [&](const char* t) { while (*t != 0) u8(static_cast<uint8_t>(*t++)); };
  // Takes the sides as left, top, right, bottom but writes them in the file's order top, left,
  // bottom, right. rect(10, 10, 18, 14) therefore goes out as 10, 10, 14, 18.
  const auto rect = [&](uint32_t left, uint32_t top, uint32_t right, uint32_t bottom) {
    u32(top); u32(left); u32(bottom); u32(right);
  };
  // The 26-byte header: version 1, six reserved bytes, three channels, height 50 before width 64,
  // 8 bits a channel, and mode 3 for RGB.
  text("8BPS"); u16(1); u32(0); u16(0); u16(3); u32(50); u32(64); u16(8); u16(3);
  u32(0);  // colour mode data
  u32(0);  // image resources
  // The offsets of the two length fields are kept and zeros written in their place, since the
  // lengths are known only when the content is complete. The patch calls below fill them in.
  const size_t section = b.size();
  u32(0);
  const size_t info = b.size();
  u32(0);
  const size_t layers = b.size();
  // From the layer count on, the bytes are also the seed for the layer records alone, which is why
  // this offset is kept as well.
  u16(1);
  rect(10, 10, 18, 14);
  u16(6);
  // The ids are -1 for transparency, 0 to 2 for the colours, and -2 and -3 for the two masks. A
  // length counts the 2-byte compression word and the pixels: 2 + 8 * 4 = 34 for the layer's own
  // channels and 2 + 4 * 4 = 18 for a mask.
  for (uint32_t id : {0xFFFFu, 0u, 1u, 2u, 0xFFFEu, 0xFFFDu}) { u16(id); u32(id >= 0xFFFDu && id != 0xFFFFu ? 18 : 34); }
  text("8BIM"); text("norm"); u8(255); u8(0); u8(0); u8(0);
  // The length of the layer's extra data: the mask block with its length (4 + 36), the empty
  // blending ranges' length (4) and the name (8). It is written by hand, so it must change
  // together with any of these parts.
  u32(4 + 36 + 4 + 8);
  // Two rectangles of 16 bytes and two pairs of single bytes make 36. Both rectangles are 4 x 4,
  // which the mask channels' length of 18 relies on.
  u32(36);
  rect(12, 10, 16, 14); u8(0); u8(8);   // the vector mask's pixels
  u8(0); u8(255); rect(11, 11, 15, 15);  // the user's own mask
  // No blending ranges: only their length is written.
  u32(0);
  // A length byte, six letters and one byte of padding, because the name field is filled up to a
  // multiple of four: 1 + 6 + 1 = 8.
  u8(6); text("Masked"); u8(0);
  // The channels' pixels follow in the order of the channel list above: transparency 180, then
  // 200, 100 and 50. The word 0 before each means uncompressed data.
  for (uint32_t v : {180u, 200u, 100u, 50u}) { u16(0); for (int i = 0; i < 32; ++i) u8(v); }
  // Both masks run from 0 to 255 in steps of 17, so a mask that is shifted or read with the wrong
  // width shows in the result.
  for (int mask = 0; mask < 2; ++mask) { u16(0); for (int i = 0; i < 16; ++i) u8(static_cast<uint32_t>(i * 17)); }
  // Copied at this point because the layer information ends here: what is appended next belongs to
  // the enclosing section or to the merged picture.
  const Bytes layerInfo(b.begin() + static_cast<long>(layers), b.end());
  // Writes the count of bytes from behind the length field to the present end of the vector, high
  // byte first. It is right only when called at the very moment the part is complete, so the inner
  // length is patched before anything else is appended.
  const auto patch = [&](size_t at) {
    const uint32_t n = static_cast<uint32_t>(b.size() - at - 4);
    for (int k = 0; k < 4; ++k) b[at + k] = static_cast<uint8_t>(n >> (24 - 8 * k));
  };
  // The layer information is 296 bytes by now, so the field becomes 00 00 01 28.
  patch(info);
  u32(0);  // global layer mask
  // The enclosing length takes in the inner length field, the 296 bytes and the empty global mask:
  // 4 + 296 + 4 = 304.
  patch(section);
  // The merged picture closes the file: the word 0 for uncompressed data, then three whole planes
  // of 64 * 50 bytes.
  u16(0);
  for (uint32_t v : {90u, 90u, 90u}) for (int i = 0; i < 64 * 50; ++i) u8(v);
  Save("psd_import", "masked.psd", b);
  Save("psd_layers", "masked", Prefixed(1, layerInfo));
}

Bytes EngineData(const std::u16string& text) {
  std::string head =
      "\n\n<<\n\t/EngineDict\n\t<<\n\t\t/Editor\n\t\t<<\n\t\t\t/Text (\xFE\xFF";
  // Built from iterators over the string, since the last two bytes of the head are the UTF-16 mark
  // FE FF, not text, and have to arrive unchanged.
  Bytes d(head.begin(), head.end());
  // High byte first, as the mark announces: 'H' becomes 00 48. Nothing is escaped, so the text
  // must not contain parentheses or a backslash, which have a meaning inside the (...) string.
  for (char16_t c : text) {
    d.push_back(static_cast<uint8_t>(c >> 8));
    d.push_back(static_cast<uint8_t>(c));
  }
  const std::string tail =
      ")\n\t\t>>\n\t\t/ParagraphRun\n\t\t<<\n\t\t\t/RunArray [\n\t\t\t<<\n\t\t\t\t/ParagraphSheet\n\t\t\t\t<<\n"
      "\t\t\t\t\t/Properties\n\t\t\t\t\t<<\n\t\t\t\t\t\t/Justification 2\n\t\t\t\t\t>>\n\t\t\t\t>>\n\t\t\t>>\n"
      "\t\t\t]\n\t\t\t/RunLengthArray [ 6 ]\n\t\t>>\n\t\t/StyleRun\n\t\t<<\n\t\t\t/RunArray [\n\t\t\t<<\n"
      "\t\t\t\t/StyleSheet\n\t\t\t\t<<\n\t\t\t\t\t/StyleSheetData\n\t\t\t\t\t<<\n\t\t\t\t\t\t/Font 0\n"
      "\t\t\t\t\t\t/FontSize 24.0\n\t\t\t\t\t\t/FauxBold true\n\t\t\t\t\t\t/FauxItalic false\n"
      "\t\t\t\t\t\t/Underline true\n\t\t\t\t\t\t/FillColor\n\t\t\t\t\t\t<<\n\t\t\t\t\t\t\t/Type 1\n"
      "\t\t\t\t\t\t\t/Values [ 1.0 0.5 0.25 0.0 ]\n\t\t\t\t\t\t>>\n\t\t\t\t\t>>\n\t\t\t\t>>\n\t\t\t>>\n"
      "\t\t\t]\n\t\t\t/RunLengthArray [ 6 ]\n\t\t>>\n\t>>\n\t/ResourceDict\n\t<<\n\t\t/FontSet [\n\t\t<<\n"
      "\t\t\t/Name (\xFE\xFF\x00M\x00y\x00r\x00i\x00""a\x00""d)\n\t\t\t/Script 0\n\t\t\t/FontType 1\n"
      "\t\t>>\n\t\t]\n\t>>\n>>\n";
  d.insert(d.end(), tail.begin(), tail.end());
  return d;
}

// A "TySh" payload: version, transform, the text descriptor with items of
// the kinds the walk reads past, the engine data, and a warp descriptor.
Bytes TyShPayload() {
  const Bytes engine = EngineData(u"Hello\r");
  // The items are collected in a builder of their own and appended to the descriptor once its head
  // has been written.
  Be items;
  items.Id("Txt ").Key("TEXT").Unicode(u"Hello\r");
  items.Id("textGridding").Key("enum").Id("textGridding").Id("None");
  items.Id("TextIndex").Key("long").U32(0);
  items.Id("Opct").Key("UntF").Key("#Prc").F64(100);
  items.Id("Scl ").Key("doub").F64(1.5);
  items.Id("Vsbl").Key("bool").U8(1);
  // A nested object: the 2 counts the two items that follow, which belong to this object and not
  // to the outer descriptor.
  items.Id("bounds").Key("Objc").Unicode(u"").Id("bounds").U32(2);
  items.Id("Left").Key("UntF").Key("#Pnt").F64(-3.5);
  items.Id("Top ").Key("UntF").Key("#Pnt").F64(2);
  // The engine data is opaque to the descriptor, so its byte length stands in front and a reader
  // can pass over it without understanding it.
  items.Id("EngineData").Key("tdta").U32(static_cast<uint32_t>(engine.size())).Append(engine);
  items.Id("Wrpt").Key("long").U32(1);
  Be b;
  // Version 1 and the six numbers of the transform: the identity matrix with a shift of 40 across
  // and 60 down.
  b.U16(1).F64(1).F64(0).F64(0).F64(1).F64(40).F64(60);
  // Text version 50 and descriptor version 16 stand ahead of the descriptor itself. The warp below
  // repeats the pattern with a version of its own.
  b.U16(50).U32(16).Unicode(u"").Id("TxLr").U32(10).Append(items.bytes);
  b.U16(1).U32(16).Unicode(u"").Id("warp").U32(2);
  b.Id("warpStyle").Key("enum").Id("warpStyle").Id("warpNone");
  b.Id("warpValue").Key("doub").F64(0);
  return b.bytes;
}

void WriteTextLayerSeeds() {
  // The leading byte tells the two payload forms apart: 0 for this Photoshop descriptor, 1 for the
  // block written by the program at the end of this function.
  Save("psd_text_layer", "TySh", Prefixed(0, TyShPayload()));
  Save("psd_engine_data", "styled", EngineData(u"Hello\r"));
  // The run lengths in the engine data are fixed at 6, which fits "Hello\r". With a text of one
  // character the runs reach past its end.
  Save("psd_engine_data", "plain", EngineData(u"x"));

  vCPsdIO::CLayerRecord record;
  record.text = new vCPsdIO::CTextLayerData();
  Check(record.text->richText.InsertPlainText(u"Two\rlines", 0), "text");
  CRichText::CCharProp bold;
  bold.bold = 1;
  Check(record.text->richText.ApplyCharProps(bold, false), "text");
  record.text->x = 12;
  record.text->y = 30;
  vCMemFile block;
  Check(vCPsdIO::WriteTextLayerBlock(block, record), "text layer block");
  // A block of 12 bytes or fewer yields no seed, which also keeps the range that is cut off within
  // the vector.
  Bytes bytes = Contents(block);
  // The block header ("8BIM", key, length) goes; the target reads the payload.
  if (bytes.size() > 12) Save("psd_text_layer", "tySh", Prefixed(1, Bytes(bytes.begin() + 12, bytes.end())));
}

// RTF from the program's writer, as bytes and as 16-bit units.
void WriteRtfSeeds() {
  CRichText text;
  // The text holds accented letters, a Chinese character that Latin code pages lack, a tab and a
  // paragraph end, so the writer needs more than plain letters.
  Check(text.InsertPlainText(u"Plain, bold \u00E9t\u00E9\rand \u4E2D\tparagraph", 0), "text");
  CRichText::CCharProp bold;
  bold.bold = 1;
  Check(text.ApplyCharProps(bold, false), "text");
  // A new stream and a new writer for each form, so neither the output nor the settings of the
  // first pass carry over into the second.
  for (const int32_t wide : {0, 1}) {
    vCMemFile s;
    CRTFParser writer;
    writer.SetWideOutput(wide);
    Check(writer.Write(s, text, 0, text.GetText().GetLength()), "rtf");
    Save("rtf", wide != 0 ? "ours_wide.rtf" : "ours.rtf", Contents(s));
  }
}

// ---- tagged chunks, light, noise, gradients ----

void WriteChunkSeeds() {
  vCMemFile s;
  // BeginChunk fills one of these and EndChunk takes it back. Chunks that are open at the same
  // time need a variable each, and they are closed from the innermost outwards.
  int64_t outer = 0;
  int64_t nested = 0;
  int64_t framed = 0;
  int64_t inner = 0;
  Check(BeginChunk(&s, 0x4C495354u, &outer), "chunk");
  Check(WriteChunkInt32(&s, 0x494E5420u, -5), "chunk");
  Check(WriteChunkFloat4(&s, 0x464C5434u, 1, 2, 3, 4), "chunk");
  Check(WriteChunkString(&s, 0x53545220u, vCString(u"chunk text")), "chunk");
  Check(BeginChunk(&s, 0x4E455331u, &nested), "chunk");  // low bit: a nested list
  // Written while both the outer and the nested chunk are open, so this value lies two levels
  // deep. The EndChunk for the nested list below takes the writing back to the outer one.
  Check(WriteChunkUInt64(&s, 0x55363420u, 0x0102030405060708ull), "chunk");
  Check(WriteChunkUInt32Pair(&s, 0x50414952u, 9, 10), "chunk");
  Check(EndChunk(&s, nested), "chunk");
  Check(BeginChunk(&s, 0x46524D33u, &framed), "chunk");  // bits 0 and 1: a framed nested list
  Check(BeginChunk(&s, 0x494E4E52u, &inner), "chunk");
  Check(WriteChunkFloat3(&s, 0x46334620u, 0.5f, 0.25f, 0.125f), "chunk");
  Check(EndChunk(&s, inner), "chunk");
  Check(EndChunk(&s, framed), "chunk");
  Check(EndChunk(&s, outer), "chunk");
  Save("tagged_chunks", "nested", Contents(s));

  CLight light;
  vCMemFile a;
  // Each object is saved once as constructed and once with its values changed, each time into a
  // stream of its own, so a seed holds a single record.
  Check(light.Write(&a), "light");
  Save("light", "default", Contents(a));
  light.SetDirection(1, -2, 3);
  light.SetColour(0x80FF2010u);
  light.SetSpecularSize(0.1f);
  light.SetActive(0);
  vCMemFile b;
  Check(light.Write(&b), "light");
  Save("light", "changed", Contents(b));

  CNoise noise;
  vCMemFile c;
  Check(noise.Write(&c), "noise");
  Save("noise", "default", Contents(c));
  // Type, blending, scale, pan, seed and ramp are changed together, so the second record differs
  // from the default one in many fields at once.
  noise.SetType(17);
  noise.SetBlendMode(11);
  noise.SetScaleX(3);
  noise.SetPan(10, -4);
  noise.SetSeed(12345);
  noise.GetRamp().AddPoint(0xFF00FF00u, 0.5f);
  noise.GetRamp().SetInterpolation(CGradient::kInterpolationSpline);
  vCMemFile d;
  Check(noise.Write(&d), "noise");
  Save("noise", "changed", Contents(d));

  CGradient ramp(0xFF102030u, 0x80FFFFFFu);
  vCMemFile e;
  Check(ramp.Write(&e), "gradient");
  Save("gradient", "record_linear", Contents(e));
  // The two inner points are added to the same ramp after its first record has been written, so
  // the first seed has just the end colours.
  ramp.AddPoint(0xFFFF0000u, 0.25f);
  ramp.AddPoint(0xFF0000FFu, 0.75f);
  ramp.SetGreyMode(1);
  ramp.SetInterpolation(CGradient::kInterpolationSmooth);
  vCMemFile f;
  Check(ramp.Write(&f), "gradient");
  Save("gradient", "record_smooth_grey", Contents(f));
  // Resource data: the count, then colour and position of each point.
  Le points;
  // The format has no tag or size: a count of 3 and then 8 bytes a point, 28 bytes in all.
  points.U32(3).U32(0xFF000000u).F32(0).U32(0xFF00FF00u).F32(0.5f).U32(0xFFFFFFFFu).F32(1);
  Save("gradient", "resource_points", points.bytes);
}

// ---- gradient files, records and lists, and Photoshop gradients ----

void WriteGradientFileSeeds() {
  CTNGradient gradient;
  gradient.SetName(vCString(u"Seed ramp"));
  gradient.SetSmoothness(0.5f);
  // The location 0.5 comes twice on purpose: two stops at one place form a hard edge, and a reader
  // must keep both of them. The comparisons with 0.0f and 1.0f below are exact because the values
  // come straight from this list.
  for (const float at : {0.0f, 0.5f, 0.5f, 1.0f}) {
    CTNGradientPoint stop;
    stop.location = at;
    stop.midpoint = at == 1.0f ? 0.25f : 0.5f;
    stop.kind = at == 0.0f ? kStopForeground : kStopOwnColour;
    SetStopColour(stop, at, 1.0f - at, 0.5f);
    Check(gradient.AddColourStop(stop), "gradient stop");
  }
  for (const float at : {0.0f, 1.0f}) {
    CTNAlphaPoint stop;
    stop.location = at;
    // Fully opaque at the start and half opaque at the end: 1 - 0 / 2 = 1 and 1 - 1 / 2 = 0.5.
    stop.opacity = 1.0f - at / 2.0f;
    Check(gradient.AddOpacityStop(stop), "gradient stop");
  }
  vCMemFile file;
  Check(gradient.WriteFile(&file), "gradient file");
  Save("gradient_files", "file.tgr", Contents(file));
  // The same gradient again without its file form. These bytes are also the body of the list
  // entries below, so the stream has to stay alive until they have been copied.
  vCMemFile records;
  Check(gradient.WriteRecords(&records), "gradient records");
  Save("gradient_files", "records", Contents(records));
  // The settings' list chunk: two gradients.
  gradient_test::LeBytes entry;
  entry.Raw(records.OwnedBlockData(), static_cast<size_t>(records.GetLength()));
  gradient_test::LeBytes payload;
  // The count has to agree with the number of entries that follow it. Both entries are the same
  // gradient, so the list holds a duplicate.
  payload.U32(2).Chunk(kTagGradientListEntry, entry).Chunk(kTagGradientListEntry, entry);
  gradient_test::LeBytes list;
  list.Chunk(kTagGradientListChunk, payload);
  Save("gradient_files", "list", list.bytes);

  using gradient_test::Gradient3;
  // The stops are deliberately not in order: 3000 and 1000 come after 4096. The numbers 0, 1, 2, 7
  // and 8 in the third place differ from stop to stop, so a reader has to tell them apart.
  const Gradient3 three{"Sunset",
                        {{0, 50, 0, {65535, 0, 0, 0}, 0},
                         {2048, 25, 1, {30000, 65535, 65535, 0}, 1},
                         {4096, 50, 2, {0, 65535, 65535, 0}, 2},
                         {3000, 50, 7, {40000, 30000, 30000, 0}, 0},
                         {1000, 50, 8, {2048, 0, 0, 0}, 0}},
                        {{0, 50, 255}, {4096, 50, 0}}};
  // A second gradient with an empty name and no stops at all follows the full one, for a reader's
  // handling of empty lists.
  Save("gradient_files", "photoshop3.grd", gradient_test::PhotoshopFile3({three, {"", {}, {}}}).bytes);
  gradient_test::Gradient5 custom;
  custom.name = u"Ocean";
  custom.smoothness = 3000;
  // Five stops in five colour classes, each with components of its own, so one gradient leads
  // through every branch of the colour reading that these classes have.
  custom.stops = {{"RGBC", {{"Rd  ", 10}, {"Grn ", 200}, {"Bl  ", 250}}, "UsrS", 0, 50},
                  {"HSBC", {{"H   ", 200, "#Ang"}, {"Strt", 80}, {"Brgh", 60}}, "FrgC", 2048, 30},
                  {"CMYC", {{"Cyn ", 10}, {"Mgnt", 20}, {"Ylw ", 30}, {"Blck", 5}}, "BckC", 3000, 50},
                  {"LbCl", {{"Lmnc", 60}, {"A   ", 20}, {"B   ", -30}}, "UsrS", 3500, 50},
                  {"Grsc", {{"Gry ", 0.5}}, "UsrS", 4096, 70}};
  custom.opacities = {{100, "#Prc", 0, 50}, {40, "#Prc", 4096, 50}};
  // A full copy of custom. Changing its form here, or the name flag of the next copy, leaves the
  // first gradient as it was.
  gradient_test::Gradient5 noise = custom;
  noise.form = "ClNs";
  noise.noiseItems = true;
  gradient_test::Gradient5 unnamed = custom;
  unnamed.named = false;
  Save("gradient_files", "photoshop5.grd", gradient_test::PhotoshopFile5({custom, noise, unnamed}).bytes);
}

// ---- string files, resource files and text lists ----

Le StringRecord(uint32_t id, const std::u16string& name, const std::u16string& text, const std::u16string& end) {
  // The line end is part of both name and text and no zero unit is written. For the second record
  // below that makes 8 bytes for the id and the zero word, 14 for "second\n" and 2 for the empty
  // text's line end: 24 bytes.
  Le r;
  r.U32(id).U32(0).Utf16(name + end, 0, false).Utf16(text + end, 0, false);
  return r;
}

void WriteStringFileSeeds() {
  // Each record ends its lines in another way: CR LF, LF, CR alone, LF CR, and nothing at all. Id
  // 2 and the name "first" both occur twice, so a lookup by either meets a duplicate.
  Le file;
  file.Append(StringRecord(1, u"first", u"One|Two|Three", u"\r\n").bytes);
  file.Append(StringRecord(2, u"second", u"", u"\n").bytes);
  file.Append(StringRecord(3, u"third", u"Lone CR", u"\r").bytes);
  file.Append(StringRecord(2, u"first", u"Same id, same name", u"\n\r").bytes);
  // With an empty line end the name runs straight into the text, and the file stops without
  // closing the line.
  file.Append(StringRecord(4, u"last", u"no line end", u"").bytes);
  Save("string_table", "generated.vsf", file.bytes);
}

// One resource entry: tag, body length, id, name with its trailing unit, data.
Le ResourceEntry(uint32_t tag, int32_t id, const std::u16string& name, const Bytes& data) {
  // The body is built first because its length stands in front of it. That length covers the id,
  // the name and the data but not the tag or itself: an entry with an empty name and an empty text
  // has a body of 4 + 4 + 2 = 10 bytes.
  Le body;
  body.U32(static_cast<uint32_t>(id)).Utf16(name, u'\n').Append(data);
  Le entry;
  entry.U32(tag).U32(static_cast<uint32_t>(body.bytes.size())).Append(body.bytes);
  return entry;
}

Le VersionEntry(int32_t version) {
  Le v;
  // This entry has neither id nor name: its body is the number alone, 4 bytes. That is why it
  // isn't made with ResourceEntry.
  v.U32(kResourceVersionTag).U32(4).U32(static_cast<uint32_t>(version));
  return v;
}

// A text list of three entries in the form of the version.
Bytes TextListData(int32_t version) {
  Le d;
  // The second word is the count and has to match the loop below.
  d.U32(1).U32(3);
  for (int32_t i = 0; i < 3; ++i) {
    // From version 3 on an entry is a pair of numbers, here (1, 0), (2, 1) and (3, 0), with no
    // text in the list itself. Earlier versions store the text, and version 2 adds a number to it:
    // 0, 10 and 20.
    if (version >= 3) {
      d.U32(static_cast<uint32_t>(i + 1)).U32(static_cast<uint32_t>(i % 2));
    } else {
      d.Utf16(u"entry " + std::u16string(1, static_cast<char16_t>(u'A' + i)), u'\n');
      if (version == 2) d.U32(static_cast<uint32_t>(10 * i));
    }
  }
  return d.bytes;
}

void WriteResourceSeeds() {
  Le text;
  text.Utf16(u"A text resource");
  Le grad;
  grad.U32(2).U32(0xFF000000u).F32(0).U32(0xFFFFFFFFu).F32(1);
  // Version 0 stands for a file without a version entry. TextListData then gives the same bytes as
  // for version 1, so those two files differ by the version entry alone.
  for (const int32_t version : {0, 1, 2, 3}) {
    Le file;
    if (version != 0) file.Append(VersionEntry(version).bytes);
    file.Append(ResourceEntry(CText::kTypeTag, 1, u"greeting", text.bytes).bytes);
    file.Append(ResourceEntry(CTextList::kTypeTag, 2, u"choices", TextListData(version)).bytes);
    file.Append(ResourceEntry(CGradient::kTypeTag, 3, u"ramp", grad.bytes).bytes);
    // An entry with an empty name and an empty text, whose id 2 is already used by the list above:
    // an id is shared here by entries of different types.
    file.Append(ResourceEntry(CText::kTypeTag, 2, u"", Le().Utf16(u"").bytes).bytes);
    const std::string name = version == 0 ? "unversioned.vrf" : "version" + std::to_string(version) + ".vrf";
    // The same file serves both targets, one of which reads resource files in general and the
    // other the text list.
    Save("resource_file", name, file.bytes);
    Save("text_list", name, file.bytes);
  }
}

// Image resources: the byte count and an image file; the lists: exclusivity,
// count and the names of the images.
void WriteImageResourceSeeds() {
  CImage picture;
  Paint(picture, 4, 3);
  CImage8 grey;
  Check(grey.Resize(3, 2), "resize");
  const Bytes png = Encoded(picture, u"PNG");
  const Bytes bmp = Encoded(grey, u"BMP");
  // The image file is stored behind its own byte count, inside an entry that has a length too. The
  // two must agree, so the count comes from the encoded data.
  Le first;
  first.U32(static_cast<uint32_t>(png.size())).Append(png);
  Le second;
  second.U32(static_cast<uint32_t>(bmp.size())).Append(bmp);
  Le names;
  // The names must be spelled as those of the image entries below, because a list refers to its
  // pictures by name.
  names.U32(1).U32(2).Utf16(u"colour", u'\n').Utf16(u"grey", u'\n');
  Le file;
  file.Append(ResourceEntry(CImageBase::kResourceType, 1, u"colour", first.bytes).bytes);
  file.Append(ResourceEntry(CImageBase::kResourceType, 2, u"grey", second.bytes).bytes);
  // Both lists, the general one and the 8-bit one, name the same two pictures. One picture is
  // 32-bit and the other 8-bit, so each list meets a picture of either depth.
  file.Append(ResourceEntry(vCImageList::kTypeTag, 3, u"both", names.bytes).bytes);
  file.Append(ResourceEntry(vCImageList8::kTypeTag, 4, u"both8", names.bytes).bytes);
  Save("image_resources", "images.vimf", file.bytes);
}

// ---- cell planes ----

void WritePlaneSeeds() {
  const int32_t width = 40;
  const int32_t height = 12;
  CPaintCellMap map(width, height);
  for (int32_t y = 0; y < height; ++y) {
    // The odd cells fall where (x * 7 + y * 3) is a multiple of 23: at x = 0 and 23 in row 0 and
    // at x = 16 and 39 in row 1. The stretches between them are equal cells.
    for (int32_t x = 0; x < width; ++x) {
      // Long runs broken by a few odd cells, so both forms are worth writing.
      const bool odd = (x * 7 + y * 3) % 23 == 0;
      // An odd cell differs from its neighbours in every field, not in colour alone. Whichever
      // field a plane stores, its runs are broken at the same places.
      const CPaintCell cell{odd ? 0xFF000000u | static_cast<uint32_t>(x * 0x10101) : 0xC0806040u,
                            static_cast<uint16_t>(odd ? 900 + x : 300), static_cast<uint8_t>(odd ? 0x45 : 0x10),
                            static_cast<uint8_t>(odd ? 200 : 0)};
      CPaintCellMap::CPaintCellTile* tile = map.GetTileLocked(TileIndexOf(x, y, map.GetTileColumns()), 0);
      // Without the tile the planes would not hold the intended pattern, so the failure is counted
      // and no plane seed is written.
      if (tile == nullptr) {
        Check(kResultOutOfMemory, "cell tile");
        return;
      }
      // TileIndexOf has chosen the tile, and the masks reduce x and y to the place within it: row
      // times tile width plus column.
      tile->GetCells()[(y & kTileMask) * kTileSize + (x & kTileMask)] = cell;
    }
  }
  for (int32_t kind = kCellFieldColour; kind <= kCellFieldMetal; ++kind) {
    // Each field is written in both forms, as runs and raw, and the name says which one a seed
    // holds.
    for (const int32_t raw : {0, 1}) {
      vCMemFile s;
      Check(map.WritePlane(&s, nullptr, kind, raw), "plane");
      // Two planes of the kind, as a layer stores one after another.
      Bytes one = Contents(s);
      // A reader that takes too few or too many bytes for the first plane starts the second one at
      // the wrong place.
      Bytes two = one;
      two.insert(two.end(), one.begin(), one.end());
      Save("cell_planes", "kind" + std::to_string(kind) + (raw != 0 ? "_raw" : "_runs"),
           Prefixed(static_cast<uint8_t>(kind), two));
    }
  }
}


// The layer manager's chunks (paper, grain, surface) behind 0, and a painted
// layer's record with a drop shadow behind 1.
class SeedCanvas : public CLayerManagerCanvas {
 public:
  // The smallest canvas the layer manager can work with here: a fixed size, no selection, and a
  // flag that is always 0 and ignores being set.
  int32_t GetCanvasWidth() override { return 256; }
  int32_t GetCanvasHeight() override { return 192; }
  int32_t GetCanvasFlag() override { return 0; }
  void SetCanvasFlag(int32_t) override {}
  CImage16* GetActiveSelectionMask() override { return nullptr; }
  CLayerManager* GetLayerManager() override { return manager; }
  // Not owned. WriteLayerRecordSeeds sets it to a local manager.
  CLayerManager* manager = nullptr;
};

void WriteLayerRecordSeeds() {
  // Canvas and manager point at each other. The canvas is declared first and is therefore
  // destroyed last, so the manager's pointer to it holds for the manager's whole life.
  SeedCanvas canvas;
  CLayerManager manager;
  canvas.manager = &manager;
  manager.SetCanvas(&canvas);
  CImage8 grain(32, 32);
  grain.ClearPixels();
  // Sets every seventh pixel to the low byte of its index and leaves the rest cleared: 0, 7, 14 up
  // to 252, then 259 wraps to 3.
  for (int32_t i = 0; i < 32 * 32; i += 7) grain.GetPixels()[i] = static_cast<uint8_t>(i);
  Check(manager.SetDefaultPaperImage(&grain), "paper grain");
  manager.paperColour = 0xFFF0E8D8u;
  manager.paperName = u"C:\\Papers\\linen.png";
  CImage surface(12, 10);
  Paint(surface, 12, 10);
  SurfaceSettings settings;
  // The settings only borrow the local picture. The pointer is taken out again below, once the
  // call is done, so the settings don't hold it when they are destroyed.
  settings.image = &surface;
  settings.scale = 0.75f;
  Check(manager.SurfaceSettingsIO(&settings, 1, 1), "surface settings");
  settings.image = nullptr;
  vCMemFile chunks;
  Check(manager.WriteChunks(&chunks, 0), "layer manager chunks");
  Save("layer_records", "manager_chunks", Prefixed(0, Contents(chunks)));

  CLayer layer;
  Check(layer.SetSize(90, 70), "layer size");
  // The cells leave a margin round the painted part and gaps within it. The step is 1 + (x + y) %
  // 3, so row 5 paints x = 10, 11, 13, 14, 16 and so on, and the pattern shifts from row to row.
  for (int32_t y = 5; y < 60; ++y) {
    for (int32_t x = 10; x < 80; x += 1 + (x + y) % 3) {
      CPaintCellMap::CPaintCellTile* tile = layer.cells.GetTileLocked(TileIndexOf(x, y, layer.cells.GetTileColumns()), 0);
      // Unlike in WritePlaneSeeds a missing tile just leaves a hole here, since the record is
      // still a valid one.
      if (tile == nullptr) continue;
      tile->GetCells()[(y & kTileMask) * kTileSize + (x & kTileMask)] =
          CPaintCell{0xFF000000u | static_cast<uint32_t>(x * 0x30107 + y), static_cast<uint16_t>(200 + x),
                     static_cast<uint8_t>(y), static_cast<uint8_t>(x % 200)};
    }
  }
  Check(layer.SetGrainImage(&grain), "layer grain");
  layer.name = u"Painted";
  layer.opacity = 0.7f;
  // Effect 0 is switched on and given a size, so the record carries an effect's settings as well
  // as cells and grain.
  layer.effects.SetEnabled(0, 1);
  layer.effects.SetSize(0, 6);
  vCMemFile record;
  Check(layer.Write(&record, 0, 0, nullptr, 0, nullptr), "paint layer record");
  Bytes bytes = Contents(record);
  // The reader starts inside the record, after its header.
  if (bytes.size() > 12) bytes.erase(bytes.begin(), bytes.begin() + 12);
  {
    // A seed the reader refuses at once would teach the fuzzer little.
    vCMemFile back;
    back.WriteRaw(bytes.data(), static_cast<int32_t>(bytes.size()));
    // Writing leaves the position at the end of the data, so the reader would find nothing without
    // this step back to the start.
    back.Rewind();
    CLayer copy;
    // Reads exactly the bytes that become the seed, after the header was cut off. A mismatch
    // between writer and reader is then counted as a failure, though the seed is saved all the
    // same.
    Check(copy.ReadProperties(&back, back.GetLength(), nullptr), "paint layer record read back");
  }
  Save("layer_records", "paint_layer", Prefixed(1, bytes));

  // A text layer's record: its text as RTF, anchor and rotation.
  CTextLayer text;
  Check(text.SetSize(256, 192), "text layer size");
  // The qualified name calls CRichTextWidget's own version, whatever the widget's class may define
  // under that name.
  Check(text.widget.CRichTextWidget::SetPlainText(u"Seed text\nsecond line", 0), "text layer text");
  text.widget.anchor = Vec2{12.5f, -3.0f};
  text.widget.rotation = 0.125f;
  vCMemFile textRecord;
  Check(text.Write(&textRecord, 0, 0, nullptr, 0, nullptr), "text layer record");
  Bytes textBytes = Contents(textRecord);
  // The same cut as for the painted layer: the target's reader starts behind the 12-byte header.
  // The leading byte is 2 for a text layer.
  if (textBytes.size() > 12) textBytes.erase(textBytes.begin(), textBytes.begin() + 12);
  Save("layer_records", "text_layer", Prefixed(2, textBytes));
}

void WriteGridRecordSeeds() {
  CCanvasGridManager grid;
  grid.name = u"Thirds";
  grid.visible = 1;
  grid.spacing = 24;
  grid.snap = 1;
  grid.centred = 1;
  grid.type = 1;
  grid.divisionsX = 3;
  grid.divisionsY = 3;
  vCMemFile record;
  Check(grid.Write(&record), "grid record");
  // This target gets the bare record, with no byte in front to choose a reader.
  Save("grid_record", "grid", Contents(record));
}

void WriteToolSettingsSeeds() {
  CMoveTool move;
  move.transformMode = 2;
  move.SetStrokeCount(12);
  vCMemFile moveRecord;
  Check(move.WriteSettings(&moveRecord), "move tool settings");
  Save("tool_settings", "move_tool", Contents(moveRecord));

  fuzz::RowsTool rows;
  // The rows are set up first, so the entry edited next is a change to rows that already stand.
  rows.InitModulationRows();
  rows.EditModulationEntry(kModulationWheel, kPropertyToolSize, 0.75f);
  rows.SetSize(3.0f);
  vCMemFile rowsRecord;
  Check(rows.WriteSettings(&rowsRecord), "tool settings with rows");
  Save("tool_settings", "modulation_rows", Contents(rowsRecord));

  // The bitmap brush's block of chunks: its parameters and both masks as
  // PNG pictures.
  CBitmapBrush brush;
  // The defaults come first, so that the values set below are not overwritten by them.
  brush.ResetDefaults();
  brush.smoothing = 0.4f;
  brush.colourImageOff = 0;
  Check(brush.InvertMask(1), "bitmap brush mask");
  {
    CImage8 texture(8, 8);
    CImNav8 nav(&texture);
    // x ^ y is 0 on the diagonal and at most 7, so the texture runs from 0 to 7 * 32 = 224 and
    // fits a byte.
    for (int32_t y = 0; y < 8; ++y)
      for (int32_t x = 0; x < 8; ++x) nav.GetRow(y)[x] = static_cast<uint8_t>((x ^ y) * 32);
    Check(brush.textureMask.Resize(kBitmapMaskSide, kBitmapMaskSide), "bitmap brush texture");
    Check(CopyImageInto(&brush.textureMask, &texture, 0), "bitmap brush texture");
  }
  vCMemFile brushRecord;
  Check(brush.WriteSettings(&brushRecord), "bitmap brush settings");
  Save("tool_settings", "bitmap_brush", Contents(brushRecord));

  // The sticker spray's block of chunks, with a one-off sheet of an 8-bit
  // picture and weights of its own.
  CStickerGun spray;
  spray.SetWeight(kSprayRotation, kSpraySequence, -0.3f);
  spray.SetDensity(0.8f);
  {
    auto* tip = new CImage8(6, 5);
    {
      // The navigator has a block of its own so that it is gone before the picture is handed over
      // below.
      CImNav8 nav(tip);
      for (int32_t y = 0; y < 5; ++y)
        for (int32_t x = 0; x < 6; ++x) nav.GetRow(y)[x] = static_cast<uint8_t>(40 * x + y);
    }
    // The spray takes the picture.
    Check(spray.MakeOneOffSheet(tip, vCString(u"Tip")), "sticker spray sheet");
  }
  vCMemFile sprayRecord;
  Check(spray.WriteSettings(&sprayRecord), "sticker spray settings");
  Save("tool_settings", "sticker_spray", Contents(sprayRecord));

  // Two records, then a chunk that belongs to whatever reads on.
  vCMemFile sequence;
  // Both records go into one stream, one after the other. A reader has to stop exactly at the end
  // of each, or it misses the second record or takes the last chunk for a setting.
  Check(rows.WriteSettings(&sequence), "tool settings");
  Check(move.WriteSettings(&sequence), "tool settings");
  Check(WriteChunkInt32(&sequence, 0xFF003082u, 7), "chunk");
  Save("tool_settings", "records_and_chunk", Contents(sequence));
}

void WriteAidSeeds() {
  CDocument document;
  document.grid.visible = 1;
  document.grid.spacing = 16;
  document.guides.name = u"Margins";
  // Three vertical guides in a document whose canvas was never created, so the records are written
  // from the aids alone.
  for (const int32_t x : {20, 40, 400}) document.guides.AddGuide(kGuideVertical, x, 0);
  document.guides.AddGuide(kGuideHorizontal, 30, 0);
  document.perspective.mode = 2;
  document.perspective.visible = 1;
  // Two vanishing points, a two-point wall with a cut and construction lines.
  Check(document.perspective.SetupDefault(1), "a perspective set-up");
  // The first point and its wall come from the set-up call above, so this line depends on it. The
  // fields set below give the wall a cut and one construction line in each of its two lists.
  CPerspectiveManager::CPerspWall* wall = document.perspective.points.data[0]->walls.data[0];
  wall->perpendicular = 1;
  wall->cut = 0.5f;
  wall->longLines.Add(0.25f);
  wall->depthLines.Add(2.0f);
  document.perspective.selectedPoint = 0;
  document.perspective.selectedWall = 0;
  // The saved sets are made with new and handed to the document's lists. They must still exist
  // when WriteAids runs, and nothing here deletes them.
  auto* grid = new CCanvasGridManager();
  grid->name = u"Coarse";
  grid->spacing = 64;
  document.gridSets.Add(grid);
  auto* guides = new CGuideManager();
  guides->AddGuide(kGuideHorizontal, 12, 0);
  document.guideSets.Add(guides);
  auto* square = new CPerspectiveManager();
  // The other kind of set-up, with 0 in place of 1, so the records hold both forms.
  Check(square->SetupDefault(0), "a perspective square");
  square->name = u"Square";
  document.perspectiveSets.Add(square);
  vCMemFile aids;
  Check(document.WriteAids(&aids), "aid records");
  Save("aid_records", "aids", Contents(aids));
}

// Reference records as painting files keep them: a picture reference with
// its picture, a view's placement alone, and one cut inside its picture.
void WriteReferenceRecordSeeds() {
  // A content that can only be written: the record's writer calls back into it for the picture.
  // Reading is answered with success and does nothing, because no record is read here.
  class Picture : public CReferenceContent {
   public:
    ResultCode WriteReferenceContent(vCStream* stream) override { return WriteReferenceImage(stream, image); }
    ResultCode ReadReferenceContent(vCStream*, uint32_t, int64_t) override { return kResultSuccess; }
    CImage* image = nullptr;
  } picture;
  CImage image(24, 16);
  {
    CImNav nav(&image);
    // The column goes into the green byte and the row into the blue one. At x = 23, y = 15 that is
    // 230 and 225, so neither spills into its neighbour.
    for (int32_t y = 0; y < 16; ++y)
      for (int32_t x = 0; x < 24; ++x) nav.GetRow(y)[x] = 0xFF000000u | static_cast<uint32_t>(x * 10) << 8 | static_cast<uint32_t>(y * 15);
  }
  picture.image = &image;
  // One placement serves both records, so the picture's and the view's differ by the tag and the
  // content alone.
  ReferencePlacement placement;
  placement.serial = 3;
  placement.rotation = 0.02f;
  placement.areaWidth = 240;
  placement.areaHeight = 160;
  placement.positionX = 0.3f;
  placement.positionY = 0.4f;
  placement.zoom = 2.0f;
  placement.offsetX = 4.0f;
  placement.offsetY = -2.0f;
  vCMemFile record;
  Check(WriteReferenceRecord(&record, reference_tag::kPicture, placement, &picture), "a picture reference's record");
  const Bytes bytes = Contents(record);
  Save("reference_record", "picture", bytes);
  // Keeps the first two thirds, rounded down, so the sizes stored in the record promise more bytes
  // than the file has.
  Save("reference_record", "picture_cut", Bytes(bytes.begin(), bytes.begin() + static_cast<long>(bytes.size() * 2 / 3)));
  vCMemFile view;
  // A null content leaves the record with the placement only.
  Check(WriteReferenceRecord(&view, reference_tag::kView, placement, nullptr), "a view reference's record");
  Save("reference_record", "view", Contents(view));
}

// Stencil records as painting files and undo steps keep them: a bitmap
// stencil turned, mirrored and named, with its picture; a ruler.
void WriteStencilRecordSeeds() {
  {
    CFrisketWidget stencil;
    auto* picture = new CImage8(40, 24);
    {
      CImNav8 nav(picture);
      // The sum reaches 39 * 7 + 23 * 3 = 342 at the far corner, so the mask wraps it, there to
      // 86.
      for (int32_t y = 0; y < 24; ++y)
        for (int32_t x = 0; x < 40; ++x) nav.GetRow(y)[x] = static_cast<uint8_t>((x * 7 + y * 3) & 255);
    }
    // The picture is made with new and not deleted here: the stencil holds it from this call on.
    Check(stencil.SetMaskImage(picture), "a stencil's pyramid");
    stencil.SetMode(kStencilMaskAndEdge);
    stencil.Scale = 1.5f;
    stencil.Rot = 0.125f;
    stencil.Loc = Vec2{-20.0f, 12.5f};
    stencil.Pin = Vec2{4.0f, -3.0f};
    stencil.MirH = 1;
    stencil.Aspect = 2.0f;
    stencil.name = u"Leaf";
    vCMemFile record;
    Check(stencil.WriteRecord(&record, 1), "a bitmap stencil's record");
    const Bytes bytes = Contents(record);
    // The whole record first; the cut one below keeps three quarters of the same bytes.
    Save("stencil_record", "bitmap", bytes);
    // Cut inside the picture's chunk.
    Save("stencil_record", "bitmap_cut", Bytes(bytes.begin(), bytes.begin() + static_cast<long>(bytes.size() * 3 / 4)));
  }
  {
    // A chunk of a tag the reader does not know, before those it does.
    vCMemFile record;
    int64_t start = 0;
    Check(BeginChunk(&record, stencil_tag::kRecord, &start), "a stencil record's head");
    const uint8_t unknown[6] = {1, 2, 3, 4, 5, 6};
    // The six bytes can be passed over only by the chunk's size. A reader that goes wrong here
    // misses the scale and the unit behind them.
    Check(WriteChunkBytes(&record, 0xFF0038F0u, unknown, 6), "an unknown chunk");
    Check(WriteChunkFloat(&record, stencil_tag::kScale, 0.5f), "a scale chunk");
    Check(WriteChunkInt32(&record, stencil_tag::kUnitA, 7), "a unit chunk");
    Check(EndChunk(&record, start), "a stencil record's end");
    Save("stencil_record", "unknown_tag", Contents(record));
  }
  CFrisketWidget ruler;
  // The shape comes before the length and the units, which describe a ruler.
  Check(ruler.SetShapeKind(kStencilRuler), "a ruler");
  ruler.SetMode(kStencilEdge);
  ruler.Len = 480.0f;
  ruler.UnitA = 2;
  ruler.UnitB = 3;
  vCMemFile record;
  Check(ruler.WriteRecord(&record, 1), "a ruler's record");
  Save("stencil_record", "ruler", Contents(record));
}

// Paintings as the painting-file writer makes them in memory: a full save of
// a small painting with its aids and a second layer, a scrap canvas's, and a
// file of the older layout (its 8-bit lines ended as a memory stream ends them).
void WritePaintingFileSeeds() {
  CDocument document;
  Check(document.CreateCanvas(), "a document's canvas");
  // A reference to the document's own description, not a copy: what is set here is what the
  // document holds and what the canvas and the writer are given.
  CProjectInfo& description = document.projectInfo;
  description.width = 64;
  description.height = 50;
  description.name = u"Seed";
  CCanvas* canvas = document.canvas;
  Check(canvas->SetUp(description), "canvas set-up");
  Check(canvas->layerManager.AddLayer(1, 0, kLayerTypePaint, 1, 0), "a second layer");
  {
    const Rect rect{4, 4, 40, 30};
    // The navigator is limited to the rectangle, so the fill paints that part of the second layer
    // and leaves the rest empty.
    CPaintCellNav nav(AsPaintLayer(canvas->layerManager.GetLayer(1))->GetCells(), &rect);
    CPaintCell cell{0xC0336699u, 900, 0x40, 3};
    nav.FillCells(&cell);
  }
  document.guides.AddGuide(kGuideVertical, 20, 0);
  document.symmetry.segments = 6;
  canvas->tracingManager.definition.path = u"C:\\trace.png";
  // The full save has to stay first: the damaged files below are made from the first painting this
  // list gives.
  const std::pair<const char*, uint32_t> saves[] = {{"full.ptg", kSaveFull | kSaveDescription}, {"scrap.ptg", kSaveScrap}};
  Bytes full;
  for (const auto& [name, flags] : saves) {
    vCMemFile painting;
    Check(WritePainting(canvas, &description, &painting, flags), "painting");
    Save("painting_file", name, Contents(painting));
    // Kept from the first pass only, so the scrap save does not replace the full one.
    if (full.empty()) full = Contents(painting);
  }
  // The full save again with local swatches, which travel as a chunk of their own.
  {
    CTN3SwatchManager swatches;
    SetPaintingSwatchHost(&swatches);
    Check(swatches.AddSwatch(CTN3SwatchManager::kLocalSet, 0xFF336699u, vCString(u"Sea"), 0, nullptr), "a swatch");
    Check(swatches.AddSwatch(CTN3SwatchManager::kLocalSet, 0x00FFFFFFu, vCString(), 0, nullptr), "a swatch");
    vCMemFile painting;
    // The result is held back until the global host has been cleared. The swatch manager is local
    // to this block, so the pointer to it must not outlast the block.
    const ResultCode written = WritePainting(canvas, &description, &painting, kSaveFull | kSaveDescription);
    SetPaintingSwatchHost(nullptr);
    Check(written, "a painting with swatches");
    Save("painting_file", "with_swatches.ptg", Contents(painting));
  }
  // The full save damaged: cut where its second layer begins, and with the
  // tag of its first layer's properties damaged.
  {
    // In memory each 8-bit line of the head ends with a NUL after its CR LF.
    const size_t head = 29 + 2 + 1 + 9 + 2 + 1 + 4;
    // The head counted out above comes to 48 bytes: the banner's 29 characters and the generator's
    // 9, three bytes of line end after each, and the 4-byte version. A different generator line
    // would move the first chunk.
    std::vector<size_t> layers;
    size_t firstProperties = 0;
    // Walks the top-level chunks by their 12-byte headers, a 4-byte tag and an 8-byte size,
    // without looking inside them. The condition keeps a whole header within the file.
    for (size_t at = head; at + 12 <= full.size();) {
      uint32_t tag = 0;
      uint64_t size = 0;
      std::memcpy(&tag, full.data() + at, 4);
      std::memcpy(&size, full.data() + at + 4, 8);
      // A size larger than the file ends the walk, which also keeps the addition below from
      // overflowing.
      if (size > full.size()) break;
      if (tag == 0xFF003086u) layers.push_back(at);
      if (tag == 0xFF003302u && firstProperties == 0) firstProperties = at;
      at += 12 + static_cast<size_t>(size);
    }
    // The two damaged files rest on this: the cut is made at the second entry of layers, and the
    // damage is done at the first properties chunk.
    Check(layers.size() == 2 && firstProperties != 0 ? kResultSuccess : kResultInvalidFile, "the full save's layers");
    Save("painting_file", "cut_at_a_layer.ptg", Bytes(full.begin(), full.begin() + static_cast<std::ptrdiff_t>(layers[1])));
    Bytes damaged = full;
    // Flips the tag's lowest byte, which comes first in the file: 0xFF003302 turns into
    // 0xFF0033FD. The size stays intact, so a reader can still pass over the chunk.
    damaged[firstProperties] ^= 0xFF;
    Save("painting_file", "properties_tag_damaged.ptg", damaged);
  }

  CImage picture;
  Paint(picture, 64, 50);
  const Bytes png = Encoded(picture, u"PNG");
  Le chunks;
  // The size is 64 bits wide, written as a low word and a zero high word. This gives the same
  // 12-byte header that the walk above steps over.
  const auto chunk = [&chunks](uint32_t tag, const Bytes& payload) {
    chunks.U32(tag);
    chunks.U32(static_cast<uint32_t>(payload.size()));
    chunks.U32(0);
    chunks.bytes.insert(chunks.bytes.end(), payload.begin(), payload.end());
  };
  Le descriptionChunk;
  // The name with its zero unit takes 8 bytes, and width and height 4 each: a payload of 16.
  descriptionChunk.Utf16(u"old");
  descriptionChunk.U32(64);
  descriptionChunk.U32(50);
  chunk(0xFF003002u, descriptionChunk.bytes);
  Le word;
  word.U32(0xFF404080u);
  chunk(0xFF003003u, word.bytes);
  chunk(0xFF003007u, word.bytes);
  chunk(0xFF00300Bu, png);
  // The NULs are appended as single characters, because one inside the literal would end the
  // string there.
  const std::string head = std::string("Vantrel Design Project file. \r\n") + '\0' + "Tintora\r\n" + '\0';
  Bytes old(head.begin(), head.end());
  Le version;
  version.U32(0x20000);
  old.insert(old.end(), version.bytes.begin(), version.bytes.end());
  old.insert(old.end(), chunks.bytes.begin(), chunks.bytes.end());
  Save("painting_file", "older_layout.ptg", old);
}

void WriteStylusStateSeeds() {
  CKDWBackbone backbone;
  // The argument packs two numbers: 41 in the upper 32 bits and 0x802 in the lower. The number is
  // made 64 bits wide before the shift, which would otherwise be too far for an int.
  Check(backbone.StylusChanged((int64_t{41} << 32) | 0x802), "a stylus");
  Check(backbone.StylusChanged((int64_t{42} << 32) | 0x902), "a second stylus");
  // The first of the two states made by the calls above. It alone is filled in, so the chunk has
  // one rich state and one that is nearly bare.
  CKDWBackbone::CStylusState* pen = backbone.GetStylusStates().data[0];
  pen->toolId = 4910;
  pen->name = u"Pen";
  pen->presetName = u"Fine";
  // The settings begin with the tool's id, the same 4910 as in toolId.
  pen->toolSettings.WriteInt32(4910);
  pen->colours.metallic = 0.5f;
  pen->picture = new CImage(4, 3);
  CImNav(pen->picture).Fill(0xFF336699u);
  vCMemFile chunk;
  Check(backbone.WriteStylusStates(&chunk), "stylus states");
  Bytes bytes = Contents(chunk);
  // The reader takes the states inside the chunk.
  if (bytes.size() > 12) bytes.erase(bytes.begin(), bytes.begin() + 12);
  Save("stylus_states", "two_states", bytes);
}

// Compiles a resource source; the only file it may name is the font.
Bytes CompileSeed(const std::string& source, const Bytes& font) {
  rc::CompiledFile out;
  std::string error;
  // The loader ignores the path and hands out the font for any name, so "face.ttf" in a source
  // need not exist on disk. An empty font makes it report failure, and a source that names a file
  // then doesn't compile.
  const rc::FileLoader load = [&font](const std::string&, std::vector<uint8_t>& bytes) {
    bytes = font;
    return !font.empty();
  };
  if (!rc::CompileResources(source, "seed.vrc", load, out, error)) {
    std::fprintf(stderr, "seed_writer: %s\n", error.c_str());
    ++failures;
  }
  // Returned after a failure too, with that failure already counted.
  return out.bytes;
}

Bytes ReadFont(const std::string& font_path) {
  std::ifstream in(font_path, std::ios::binary);
  // The extra parentheses round the first iterator keep the line from being read as a function
  // declaration.
  const Bytes font((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // A file that cannot be opened and one without content look the same here. Both count as one
  // failure, and the callers then write no seed.
  if (font.empty()) {
    std::fprintf(stderr, "seed_writer: cannot read the font %s\n", font_path.c_str());
    ++failures;
  }
  return font;
}

void WriteFontSeeds(const std::string& font_path) {
  const Bytes font = ReadFont(font_path);
  if (font.empty()) return;
  Save("font_resource", "one_face.vrf", CompileSeed("font 1 \"Face\" file \"face.ttf\"\n", font));
  // Faces given as bytes in the source, so no font is needed: ten bytes that break off early, and
  // a face with no bytes at all.
  Save("font_resource", "cut_face.vrf",
       CompileSeed("font 1 \"Face\"\n  bytes 00 01 00 00 00 04 00 80 00 03\nend\nfont 2 \"Empty\"\n  bytes\nend\n", {}));
}

// A face whose line height comes out as 0.
void WriteFlatFontSeed(const std::string& font_path) {
  const Bytes font = ReadFont(font_path);
  if (font.empty()) return;
  Save("font_resource", "flat_face.vrf", CompileSeed("font 1 \"Flat\" file \"flat.ttf\"\n", font));
}

// Widget blocks behind their class byte (the order of the target's classes),
// followed by the entries their children come from.
const char kWidgetSource[] =
    "widget cowg 1 \"Panel\"\n"
    "  xsiz 20.0\n  ysiz 10.0\n  colr 0x80112233\n  usrd \"1|int|5\"\n"
    "  shad index 1 colour 0x40102030 radius 2.5 xoff -2 yoff 3 opacity 128 clip 2 list 1\n"
    "  grdf index 2 angle 0.125 blend 7 type 2 centrex 0.25 centrey 0.75 opacity 99 list 5\n"
    "    point 0xFFFF0000 0.0\n    point 0xFF00FF00 0.5\n  end\n"
    "  hier\n    imwg \"Knob\"\n    rrwg \"Round\"\n  end\n"
    "end\n"
    "widget imwg 2 \"Knob\"\n  xpos 2.0\n  imsh 0\n  stim 1\nend\n"
    "widget rrwg 3 \"Round\"\n  rrad 4.0\n  rbwd 1.0\n  rbcl 0xFF000000\n  rctl 1\n  rcbr 1\nend\n"
    "widget fmwg 4 \"Frame\"\n  xsiz 30.0\n  frcl 0xFF808080\n"
    "  brde index 0 top 0xFF000001 left 0xFF000002 right 0xFF000003 bottom 0xFF000004 topactive 1 "
    "leftactive 0 rightactive 1 bottomactive 0 style 1 width 1.5 opacity 255 list 1\nend\n"
    "widget shwg 5 \"Shadow\"\n  swrd 8.0\n  swst 1\n  swsl 1\nend\n"
    "widget mkwg 6 \"Mask\"\n  colr 0xFF00FF00\n  imcm 1\nend\n"
    "widget bkdp 7 \"Root\"\n  curs \"arrow|1,2\"\n  grad \"Ramp\"\n  gran 0.125\n  fscr 1\n"
    "  hier\n    cowg \"Panel\"\n  end\nend\n";

void WriteWidgetBlockSeeds() {
  // The whole source is compiled once, and the seeds below are cut from the result.
  const Bytes file = CompileSeed(kWidgetSource, {});
  if (file.empty()) return;
  struct Seed {
    uint8_t kind;
    uint32_t tag;
    const char16_t* name;
  };
  // Panel's entry appears twice, as kind 1 and as kind 7, because two of the target's classes read
  // the same kind of block. The names must match those in the source.
  const Seed seeds[] = {{1, ResourceTag('c', 'o', 'w', 'g'), u"Panel"}, {2, ResourceTag('i', 'm', 'w', 'g'), u"Knob"},
                        {3, ResourceTag('r', 'r', 'w', 'g'), u"Round"}, {4, ResourceTag('f', 'm', 'w', 'g'), u"Frame"},
                        {5, ResourceTag('s', 'h', 'w', 'g'), u"Shadow"}, {6, ResourceTag('m', 'k', 'w', 'g'), u"Mask"},
                        {7, ResourceTag('c', 'o', 'w', 'g'), u"Panel"}, {8, ResourceTag('b', 'k', 'd', 'p'), u"Root"}};
  for (const Seed& seed : seeds) {
    // A new stream for every seed, so each search starts at the beginning and not where the last
    // one stopped.
    vCMemFile stream;
    stream.WriteRaw(file.data(), static_cast<int32_t>(file.size()));
    stream.Rewind();
    vCResourceObject located;
    const ResourceSource source{&stream, nullptr};
    if (LocateResourceByName(located, seed.tag, vCString(seed.name), source) != kResultSuccess) {
      std::fprintf(stderr, "seed_writer: no widget entry for seed %d\n", seed.kind);
      ++failures;
      continue;
    }
    // The search leaves the stream at the block found, and the seed runs from there to the end of
    // the file. Only later entries go along: Panel comes first in the source, so its children Knob
    // and Round follow it.
    const size_t at = static_cast<size_t>(stream.GetPosition());
    Save("widget_blocks", "class" + std::to_string(seed.kind), Prefixed(seed.kind, Bytes(file.begin() + static_cast<std::ptrdiff_t>(at), file.end())));
  }
  // Here the leading byte is even for a resource file to be dumped and odd for a source to be
  // compiled. In the second case the array's closing NUL is left out.
  Save("resource_tools", "widgets.vrf", Prefixed(0, file));
  Save("resource_tools", "widgets.vrc", Prefixed(1, Bytes(kWidgetSource, kWidgetSource + sizeof(kWidgetSource) - 1)));
}

// Whole resource files whose hierarchies would never end, built from their
// first entry as the program builds its windows.
void WriteHierarchySeeds() {
  // A source that does not compile gives an empty file, already counted as a failure, and no seed.
  // The leading 0 is the target's choice for a whole file rather than a single block.
  const auto save = [](const char* name, const std::string& source) {
    const Bytes file = CompileSeed(source, {});
    if (!file.empty()) Save("widget_blocks", name, Prefixed(0, file));
  };
  save("hierarchy_self", "widget cowg 1 \"Loop\"\n  colr 0xFF000000\n  hier\n    cowg \"Loop\"\n  end\nend\n");
  save("hierarchy_cycle",
       "widget imwg 1 \"A\"\n  hier\n    wdgt \"B\"\n  end\nend\n"
       "widget wdgt 2 \"B\"\n  hier\n    imwg \"A\"\n  end\nend\n");
  // Forty widgets, W0 to W39, each with the next as its only child. The last has a plain property
  // in place of a hierarchy, so the chain is deep but it ends.
  std::string chain;
  for (int i = 0; i < 40; ++i) {
    chain += "widget wdgt " + std::to_string(i + 1) + " \"W" + std::to_string(i) + "\"\n";
    chain += i + 1 < 40 ? "  hier\n    wdgt \"W" + std::to_string(i + 1) + "\"\n  end\n" : "  vsbl 1\n";
    chain += "end\n";
  }
  save("hierarchy_deep", chain);
  // Sixty-four children of one entry at each of four levels: millions of widgets.
  std::string fan;
  // L0 to L3 each name the next level 64 times, so the last level alone would have 64^4 =
  // 16,777,216 widgets, from a source of about 270 lines.
  for (int level = 0; level < 4; ++level) {
    fan += "widget wdgt " + std::to_string(level + 1) + " \"L" + std::to_string(level) + "\"\n  hier\n";
    for (int i = 0; i < 64; ++i) fan += "    wdgt \"L" + std::to_string(level + 1) + "\"\n";
    fan += "  end\nend\n";
  }
  // The fifth entry ends the tree: it has no children, so the size comes from repetition and not
  // from a cycle.
  fan += "widget wdgt 5 \"L4\"\n  vsbl 1\nend\n";
  save("hierarchy_wide", fan);
}

}  // namespace

// Script files as a recording writes them: the head, events, a stroke block
// and a data block; one that ends inside a stroke; runs of blank lines; the
// other byte order.
void WriteScriptFileSeeds() {
  // Writes one line in 16-bit units: two bytes for each unit and four for CR LF. An empty text
  // gives the line end alone, which the blank lines below rely on.
  auto line = [](vCMemFile& file, const char16_t* text) {
    const vCString value(text);
    if (!value.IsEmpty()) file.WriteRaw(value.GetBuffer(), 2 * value.GetLength());
    file.WriteRaw(u"\r\n", 4);
  };
  ScriptHeadValues values;
  values.version = u"Tintora 5 Tintora";
  values.build = u"2.0";
  values.hasPainting = 1;
  // Quotation marks inside the name, for the head's own quoting to cope with.
  values.paintingName = u"Sea \"view\"";
  values.paintingWidth = 640;
  values.paintingHeight = 480;
  vCMemFile recording;
  Check(WriteScriptHead(recording, values, nullptr), "script head");
  Check(WriteEventsOpening(recording), "script events");
  line(recording, u"Wait: 0.000s\tEvType: Command\tCommandID: SetToolWeight\tParamType: real\tValue: { 0.5 }");
  line(recording, u"<StrokeEvent>");
  line(recording, u"\t<StrokeHeader>");
  line(recording, u"\t\t<EventPt>\tWait: 0.000s\tLoc: (10, 20)\tPr: 0.5\tTi: 1\tRo: 0\tFw: 1\tBt: 0\tRv: NO\tIv: NO\t</EventPt>");
  line(recording, u"\t\t<RandSeed>\t0x000000001, 0x000000002\t</RandSeed>");
  line(recording, u"\t</StrokeHeader>");
  line(recording, u"\tWait: 0.016s\tLoc: (11, 21)\tPr: 0.6\tTi: 1\tRo: 0\tFw: 1\tBt: 0\tRv: NO\tIv: NO");
  line(recording, u"</StrokeEvent>");
  line(recording, u"Wait: 1:5.432s\tEvType: Command\tCommandID: LoadTraceImage\tTracing Image: {");
  uint8_t bytes[450];
  // The products are cut to a byte, so the values wrap: 19 * 13 = 247 is followed by 260, stored
  // as 4.
  for (int i = 0; i < 450; ++i) bytes[i] = static_cast<uint8_t>(i * 13);
  Check(WriteBinaryDataLines(recording, bytes, 450), "script data");
  // Closes the block opened by the brace at the end of the LoadTraceImage line above.
  line(recording, BinaryDataClosingLine(vCString(u"tracing image")).c_str());
  Save("script_file", "recording.tsc", Contents(recording));

  // The stroke and its header are opened and never closed, so the end of the file comes while a
  // block is still open.
  vCMemFile open;
  Check(WriteEventsOpening(open), "script events");
  line(open, u"<StrokeEvent>");
  line(open, u"\t<StrokeHeader>");
  Save("script_file", "open_stroke.tsc", Contents(open));

  vCMemFile blanks;
  // The byte-order mark is one unit, so two bytes are written and not the literal's zero unit.
  blanks.WriteRaw(u"\uFEFF", 2);
  // Two runs of blank lines that differ by one, each followed by a line of text that shows where
  // reading went on.
  for (int run : {64, 65}) {
    for (int i = 0; i < run; ++i) line(blanks, u"");
    line(blanks, u"text");
  }
  Save("script_file", "blank_lines.tsc", Contents(blanks));

  Bytes swapped = Contents(recording);
  // Exchanges the two bytes of every unit, whatever the unit means, so the file holds the same
  // recording in the other order. The bound leaves a single last byte alone.
  for (size_t i = 0; i + 1 < swapped.size(); i += 2) std::swap(swapped[i], swapped[i + 1]);
  Save("script_file", "big_endian.tsc", swapped);
}

// A sticker layer's record: two stickers of the sheet the target finds (GUID
// 5 1 2 3), one turned, mirrored and shadowed, on a 96 x 64 painting.
void WriteStickerLayerSeed() {
  auto* sheet = new CStickerSheet();
  auto* image = new CImage();
  Paint(*image, 24, 16);
  Check(sheet->SetStickerPlane(0, 0, image), "a sticker's plane");
  // The bytes not listed are zero. The same GUID is used in WriteStickerSeeds, and both must match
  // the sheet that the target knows.
  const uint8_t guid[kStickerGuidBytes] = {5, 1, 2, 3};
  sheet->SetGuid(guid);
  sheet->SetGrid(1, 1);
  sheet->SetSize(24, 16);
  CStickerLayer layer;
  Check(layer.SetSize(96, 64), "a sticker layer's size");
  StickerPlacement placement;
  // The placement takes its hold of the sheet before the function gives up its own. In the other
  // order the sheet could be gone before the placement had it.
  placement.sheet.Reset(sheet);
  sheet->Release();
  placement.positionX = 30.0f;
  placement.positionY = 20.0f;
  placement.baseSize = 24.0f;
  Rect changed;
  Check(layer.InsertStickerAt(placement, 0, &changed, 0), "a placed sticker");
  // The same placement is changed and inserted again, so the second sticker shares the sheet and
  // size of the first but is moved, turned, mirrored and shadowed.
  placement.positionX = 60.0f;
  placement.angle = 0.2f;
  placement.flipHorizontal = 1;
  placement.shadowColour = 0xA0000000u;
  Check(layer.InsertStickerAt(placement, 1, &changed, 0), "a placed sticker");
  vCMemFile record;
  Check(layer.Write(&record, 0, 0, nullptr, 0, nullptr), "a sticker layer's record");
  Save("sticker_sheet", "sticker_layer", Prefixed(3, Contents(record)));
}

// Sticker sheets (a file, a record without header), placed stickers' records
// (one of the sheet the target finds, one addressed by its grid cell) and a
// painting's sheets chunk, behind the byte that chooses the reader.
void WriteStickerSeeds() {
  vCStringTable strings;
  {
    vCMemFile file;
    const char16_t lines[] = u"name\r\nTintora Sticker Sheet\r\n";
    file.WriteUInt32(kStickerSheetHeaderText);
    file.WriteUInt32(0);
    // The size of the array less its closing zero unit: the table's text ends with the last CR LF.
    file.WriteRaw(lines, static_cast<int32_t>(sizeof(lines) - sizeof(char16_t)));
    file.Rewind();
    Check(strings.LoadFromStream(&file, 0), "sticker strings");
  }
  // The global table points at a local one for the length of this function. The former one is put
  // back at the very end, after the sticker layer's seed, which is written under the same table.
  vCStringTable* previous = GetGlobalStringTable();
  SetGlobalStringTable(&strings);
  auto* sheet = new CStickerSheet();
  // Planes 4 to 7 of the first sticker: the first of them is a colour picture and the other three
  // are 8-bit, all 8 x 6.
  for (uint32_t plane = 4; plane < 8; ++plane) {
    auto* image = plane == 4 ? static_cast<CImageBase*>(new CImage()) : static_cast<CImageBase*>(new CImage8(8, 6));
    if (plane == 4) Paint(*static_cast<CImage*>(image), 8, 6);
    Check(sheet->SetStickerPlane(0, plane, image), "a sticker's plane");
  }
  // The second sticker, with index 1, is left out, so the sheet has a gap between two stickers
  // that are there.
  auto* upper = new CImage();
  Paint(*upper, 5, 5);
  Check(sheet->SetStickerPlane(2, 0, upper), "a sticker's plane");
  Check(sheet->SetStickerPlane(2, 1, new CImage8(5, 5)), "a sticker's plane");
  sheet->SetName(vCString(u"Seed sheet"));
  sheet->SetGrid(3, 1);
  sheet->SetSize(30, 10);
  sheet->SetShadowDefault(0);
  auto* preview = new CImage();
  Paint(*preview, 6, 4);
  sheet->SetPreview(preview);
  vCMemFile file;
  Check(sheet->Write(&file, 1), "a sticker sheet file");
  Save("sticker_sheet", "sheet.stk", Prefixed(0, Contents(file)));
  // The same file behind another leading byte: 0 has the target read it as a sheet, 4 sends it
  // through the reader that lays the sheet out.
  Save("sticker_sheet", "laid_out.stk", Prefixed(4, Contents(file)));
  // Without its grid the stickers keep their own places.
  sheet->SetGrid(-1, -1);
  vCMemFile gridless;
  Check(sheet->Write(&gridless, 1), "a gridless sticker sheet file");
  Save("sticker_sheet", "laid_out_gridless.stk", Prefixed(4, Contents(gridless)));
  // The grid is put back before the next write, so the record below describes the same sheet as
  // the first file.
  sheet->SetGrid(3, 1);
  vCMemFile record;
  Check(sheet->Write(&record, 0), "a sticker sheet record");
  Save("sticker_sheet", "record.stk", Prefixed(0, Contents(record)));
  Le chunk;
  // Two copies in a row, as a painting with more than one sheet stores them. The reader has to
  // find the second from the end of the first.
  chunk.Append(Contents(record)).Append(Contents(record));
  Save("sticker_sheet", "painting_sheets", Prefixed(2, chunk.bytes));
  // Gives up the function's own hold, after the last use of the sheet.
  sheet->Release();

  auto* found = new CStickerSheet();
  const uint8_t guid[kStickerGuidBytes] = {5, 1, 2, 3};
  found->SetGuid(guid);
  PlacedSticker placed;
  // The same order as in WriteStickerLayerSeed: the placement takes the sheet first, and then the
  // function lets go.
  placed.placement.sheet.Reset(found);
  found->Release();
  placed.placement.positionX = 30.0f;
  placed.placement.positionY = 20.0f;
  placed.placement.angle = 0.2f;
  placed.placement.baseSize = 40.0f;
  placed.placement.hueShift = 0.3f;
  placed.placement.flipVertical = 1;
  vCMemFile records;
  Check(placed.Write(&records), "a placed sticker's records");
  Save("sticker_sheet", "placed", Prefixed(1, Contents(records)));
  Le legacy;
  // Written by hand in the form of a 4-byte tag and a size of two words. The 16 has to equal the
  // count of GUID bytes that the loop below writes.
  legacy.U32(0xFF003C83u).U32(16).U32(0);
  for (uint8_t byte : guid) legacy.U8(byte);
  // Two chunks of one number each, both 0, and then one of two floats, 10 and 12, whose size is 8.
  legacy.U32(0xFF003C85u).U32(4).U32(0).U32(0);
  legacy.U32(0xFF003C86u).U32(4).U32(0).U32(0);
  legacy.U32(0xFF003C84u).U32(8).U32(0).F32(10.0f).F32(12.0f);
  Save("sticker_sheet", "placed_by_cell", Prefixed(1, legacy.bytes));
  WriteStickerLayerSeed();
  SetGlobalStringTable(previous);
}

int main(int argc, char** argv) {
  // Wrong usage ends with 2, so it can be told from a run in which seeds failed, which ends with
  // 1.
  if (argc < 2) {
    std::fprintf(stderr, "usage: fuzz_seed_writer CORPUS_DIR [PSD_FILE...]\n");
    return 2;
  }
  // Comes before everything else, since the writers below create pictures and text layers and must
  // not need a display.
  plat::SelectBackend(plat::Backend::kHeadless);
  // The codec lists are built before the first picture is encoded or read.
  Check(BuildCodecTypeLists(), "codec type lists");
  corpus_dir = argv[1];
  for (int i = 2; i < argc; ++i) {
    const std::string arg = argv[i];
    // rfind with position 0 tests only the start of the argument. The numbers given to substr are
    // the lengths of the prefixes, 7 for "--font=" and 12 for "--flat-font=".
    if (arg.rfind("--font=", 0) == 0) {
      WriteFontSeeds(arg.substr(7));
    } else if (arg.rfind("--flat-font=", 0) == 0) {
      WriteFlatFontSeed(arg.substr(12));
    } else {
      // Anything that is not one of the two options is taken for the path of a PSD file.
      WritePsdLayerSeed(arg);
    }
  }
  // These need no input file, so they run whatever was named on the command line. Each builds its
  // own objects, and a failure in one does not hold up the next.
  WritePaintingSeeds();
  WriteTextLayerSeeds();
  WriteMaskedPsdSeeds();
  WriteRtfSeeds();
  WriteChunkSeeds();
  WriteGradientFileSeeds();
  WriteStringFileSeeds();
  WriteResourceSeeds();
  WriteImageResourceSeeds();
  WritePlaneSeeds();
  WriteLayerRecordSeeds();
  WriteGridRecordSeeds();
  WriteToolSettingsSeeds();
  WriteAidSeeds();
  WriteStencilRecordSeeds();
  WriteReferenceRecordSeeds();
  WritePaintingFileSeeds();
  WriteStylusStateSeeds();
  WriteWidgetBlockSeeds();
  WriteHierarchySeeds();
  WriteScriptFileSeeds();
  WriteStickerSeeds();
  return failures == 0 ? 0 : 1;
}
