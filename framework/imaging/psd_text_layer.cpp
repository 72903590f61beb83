/*
 * Turns the text block of a PSD layer into the rich text, position and rotation of a layer record,
 * and writes such a record back as a block. Reading takes one of two routes after the shared
 * matrix: a descriptor walk that hands embedded engine data to a parser, or a flat layout of
 * faces, styles, lines and one colour. Both routes fill the same rich text, and the matrix is
 * applied last, once font sizes exist. Writing produces the flat layout only, builds it in memory
 * first and patches the block length afterwards. Result codes carry failures throughout, while
 * content of an unknown version or type mostly ends reading early with success.
 */
#include "framework/imaging/psd_io.h"

#include <cfloat>
#include <cmath>
#include <cstring>

#include "framework/core/float_math.h"
#include "framework/core/mem_file.h"
#include "framework/core/memory_hooks.h"
#include "framework/core/stream.h"
#include "framework/core/colour_space.h"
#include "framework/imaging/psd_engine_data.h"
#include "framework/imaging/psd_reads.h"

namespace {

// Decides the route in ReadTextLayerBlock: this key means the flat layout, any other key the
// descriptor layout. WriteTextLayerBlock writes this key.
constexpr uint32_t kKeyTypeTool = PsdKey("tySh");
// Passed down a descriptor walk as class_code, it makes raw data items go to the engine data
// parser; with another class code they are skipped.
constexpr uint32_t kClassText = PsdKey("TxLr");
// Radians in one turn. Rotation is stored as a fraction of a turn, so 0.25 stands for a quarter
// turn.
constexpr float kFullTurn = 6.2831855f;

using namespace psd_reads;

// One length byte, then that many bytes in the ANSI code page.
ResultCode ReadPascalString(vCStream& stream, vCString& out) {
  uint8_t length = 0;
  ResultCode code = ReadU8(stream, length);
  if (code != kResultSuccess) return code;
  code = Claim(stream, length);
  if (code != kResultSuccess) return code;
  // The length is a single byte, so 255 is the most that can be read here. No terminator is added
  // because the length is passed on with the bytes.
  char bytes[256];
  code = stream.ReadRaw(bytes, length);
  if (code != kResultSuccess) return code;
  return out.AssignNarrow(bytes, length);
}

// ---- big-endian writes ----

// Collects the first failure; later writes do nothing.
class BigEndianWriter {
 public:
  // The stream is borrowed and must outlive the writer. Callers write a whole sequence and ask
  // Code() once at the end.
  explicit BigEndianWriter(vCStream& stream) : stream_(stream) {}

  void U8(uint8_t value) {
    if (code_ == kResultSuccess) code_ = stream_.WriteUInt8(value);
  }
  // Keeps the low 16 bits of the value, so callers must check larger counts themselves. The two
  // bytes are swapped before the write: 0x0106 is handed over as 0x0601.
  void U16(uint32_t value) {
    const uint16_t v = static_cast<uint16_t>(value);
    if (code_ == kResultSuccess) code_ = stream_.WriteInt16(static_cast<int16_t>((v >> 8) | (v << 8)));
  }
  void U32(uint32_t value) {
    if (code_ == kResultSuccess) code_ = stream_.WriteUInt32(Reverse32(value));
  }
  // Reversing eight bytes means reversing each half and exchanging the halves. For 1.0 the bits
  // are 0x3FF0000000000000: the low half gives 0 and moves up, the high half gives 0x0000F03F and
  // moves down.
  void F64(double value) {
    uint64_t bits = 0;
    std::memcpy(&bits, &value, sizeof(bits));
    const uint64_t reversed = (static_cast<uint64_t>(Reverse32(static_cast<uint32_t>(bits))) << 32) |
                              Reverse32(static_cast<uint32_t>(bits >> 32));
    if (code_ == kResultSuccess) code_ = stream_.WriteInt64(static_cast<int64_t>(reversed));
  }
  void Bytes(const void* data, int32_t count) {
    if (code_ == kResultSuccess) code_ = stream_.WriteRaw(data, count);
  }
  // One length byte (at most 255) and the text in the ANSI code page.
  void Pascal(const vCString& text) {
    if (code_ != kResultSuccess) return;
    // Handled before the conversion, so that a null result further down can be taken as a failed
    // allocation.
    if (text.IsEmpty()) {
      U8(0);
      return;
    }
    int32_t length = 0;
    char* narrow = text.ToNarrowAlloc(&length);
    if (narrow == nullptr) {
      code_ = kResultOutOfMemory;
      return;
    }
    // The length byte and the number of bytes written must agree, or a reader loses its place. A
    // text of 300 bytes is written as 255 followed by its first 255 bytes.
    if (length > 255) length = 255;
    U8(static_cast<uint8_t>(length));
    Bytes(narrow, length);
    // Reached even when a write failed, since U8 and Bytes only record the failure; the buffer is
    // released on that path too.
    MemFree(narrow);
  }

  ResultCode Code() const { return code_; }

 private:
  static uint32_t Reverse32(uint32_t v) {
    return (v >> 24) | ((v >> 8) & 0xFF00u) | ((v << 8) & 0xFF0000u) | (v << 24);
  }

  vCStream& stream_;
  ResultCode code_ = kResultSuccess;
};

// ---- helpers of the text-layer forms ----

bool ContainsText(const vCString& text, const char16_t* part) {
  // The comparison is exact, so the caller lowers the case of the text first. A part longer than
  // the text is never compared, because the loop bound i + n <= length fails at once.
  int32_t n = 0;
  while (part[n] != 0) ++n;
  const int32_t length = text.GetLength();
  for (int32_t i = 0; i + n <= length; ++i) {
    int32_t j = 0;
    while (j < n && text[i + j] == part[j]) ++j;
    if (j == n) return true;
  }
  return false;
}

// A transform value as a float placement: values a float cannot hold are kept
// out, so a damaged file cannot place text at infinity.
float PlacementValue(double value) {
  // NaN and infinity become 0, while finite values beyond the float range are clamped to its ends.
  // The clamp must come before the cast, as converting an out-of-range double to float is
  // undefined.
  if (!std::isfinite(value)) return 0.0f;
  if (value > FLT_MAX) return FLT_MAX;
  if (value < -FLT_MAX) return -FLT_MAX;
  return static_cast<float>(value);
}

uint32_t ChannelByte(float value) {
  const float scaled = value * 255.0f;
  // Written as a negated test so that NaN also gives 0. With the upper test after it, lround only
  // sees values between 0 and 255; 0.5 becomes 127.5 and rounds to 128.
  if (!(scaled > 0.0f)) return 0;
  if (scaled >= 255.0f) return 255;
  return static_cast<uint32_t>(std::lround(scaled));
}

uint32_t OpaqueRGB(uint32_t r, uint32_t g, uint32_t b) { return 0xFF000000u | (r << 16) | (g << 8) | b; }

uint32_t OpaqueFromFloats(float r, float g, float b) {
  return OpaqueRGB(ChannelByte(r), ChannelByte(g), ChannelByte(b));
}

// The one colour of a type-tool block. Text is always drawn opaque: every
// colour space, an unknown one included, gives alpha 255.
uint32_t TypeToolColour(uint16_t space, uint16_t c0, uint16_t c1, uint16_t c2, uint16_t c3) {
  // Components run from 0 to 65535 and become 0 to 1 for the colour conversions. The cases that
  // work on bytes take the high byte instead, so 0x80FF gives 0x80.
  const float f0 = static_cast<float>(c0) / 65535.0f;
  const float f1 = static_cast<float>(c1) / 65535.0f;
  const float f2 = static_cast<float>(c2) / 65535.0f;
  float r = 0, g = 0, b = 0;
  switch (space) {
    case 0:  // RGB
      return OpaqueRGB(c0 >> 8u, c1 >> 8u, c2 >> 8u);
    case 1:  // HSB
      HSVToRGB(f0, f1, f2, &r, &g, &b);
      return OpaqueFromFloats(r, g, b);
    case 2: {  // CMYK
      const uint32_t k = c3 >> 8u;
      auto ink = [k](uint16_t c) {
        // The sum is capped at 255 before the subtraction, which is unsigned and would wrap
        // otherwise. High bytes of 64 and 32 give 255 - 96 = 159.
        const uint32_t sum = (c >> 8u) + k;
        return 255u - (sum < 255u ? sum : 255u);
      };
      return OpaqueRGB(ink(c0), ink(c1), ink(c2));
    }
    case 3:  // Lab
      LabToRGB(f0, f1, f2, &r, &g, &b);
      return OpaqueFromFloats(r, g, b);
    case 4: {  // grey
      const uint32_t v = c0 >> 8u;
      return OpaqueRGB(v, v, v);
    }
    case 5:  // HLS: hue, saturation, lightness in the file's order
      // Without saturation the hue has no meaning, so the lightness alone gives a grey.
      if (c1 == 0) {
        const uint32_t v = ChannelByte(f2);
        return OpaqueRGB(v, v, v);
      }
      // The second and third components change places here, because the conversion takes lightness
      // before saturation.
      HLSToRGB(f0, f2, f1, &r, &g, &b);
      return OpaqueFromFloats(r, g, b);
    case 6:  // XYZ
      XYZToRGB(XYZColour{f0, f1, f2}, &r, &g, &b);
      return OpaqueFromFloats(r, g, b);
    default:
      // Black, for a colour space not listed above.
      return 0xFF000000u;
  }
}

// Maps the file's values 1 and 0xFFFF to 1 and 2, and everything else to 0. WriteTypeToolData
// applies the reverse mapping, so the two must change together.
int32_t TypeToolAlignment(uint16_t value) {
  if (value == 1) return 1;
  if (value == 0xFFFF) return 2;
  return 0;
}

// Creates the text data on first use and keeps what is there otherwise, so both the block reader
// and the descriptor walk may call it. The record owns the object and deletes it in its
// destructor.
ResultCode EnsureTextData(vCPsdIO::CLayerRecord& record) {
  if (record.text != nullptr) return kResultSuccess;
  record.text = new vCPsdIO::CTextLayerData();
  return record.text != nullptr ? kResultSuccess : kResultOutOfMemory;
}

// A reference: its elements are read and dropped. `stop` is set when the walk of
// the descriptor must end here.
ResultCode ReadReference(vCStream& stream, bool& stop) {
  uint32_t count = 0;
  ResultCode code = ReadU32(stream, count);
  if (code != kResultSuccess) return code;
  // An implausible count ends the walk without an error, so the layer is not rejected for a
  // reference whose content is dropped anyway.
  if (count > vCPsdIO::kMaxItems) {
    stop = true;
    return kResultSuccess;
  }
  vCString name;
  char text[256];
  uint32_t id = 0;
  for (uint32_t i = 0; i < count; ++i) {
    uint32_t form = 0;
    code = ReadU32(stream, form);
    if (code != kResultSuccess) return code;
    // Each element is a Unicode name followed by this many descriptor ids, and for one form a
    // 4-byte number after them.
    int32_t ids = 0;
    bool offset = false;
    if (form == PsdKey("prop")) {
      ids = 2;
    } else if (form == PsdKey("Clss")) {
      ids = 1;
    } else if (form == PsdKey("Enmr")) {
      ids = 3;
    } else if (form == PsdKey("rele")) {
      ids = 1;
      offset = true;
    } else {
      // The size of an unknown form cannot be told, so nothing behind it can be located. The walk
      // stops, but what was read before is kept.
      stop = true;
      return kResultSuccess;
    }
    code = vCPsdIO::ReadUnicodeString(stream, name, vCPsdIO::kMaxNameUnits);
    for (int32_t k = 0; k < ids && code == kResultSuccess; ++k) code = vCPsdIO::ReadDescriptorId(stream, id, text);
    if (code == kResultSuccess && offset) code = ReadU32(stream, id);
    if (code != kResultSuccess) return code;
  }
  return kResultSuccess;
}

// Declared ahead because ReadItemValue and WalkDescriptor call each other for nested descriptors.
ResultCode WalkDescriptor(vCStream& stream, vCPsdIO::CLayerRecord& record, uint32_t class_code, int32_t depth);

// One item's value by its type. `stop` is set for a type the walk does not know.
ResultCode ReadItemValue(vCStream& stream, vCPsdIO::CLayerRecord& record, uint32_t class_code, int32_t depth,
                         uint32_t type, bool& stop) {
  // These locals only receive values that are thrown away; the reads are needed to move the stream
  // to the next item. Only raw data items can leave something in the record.
  vCString string;
  char text[256];
  uint32_t id = 0;
  uint32_t word = 0;
  double number = 0;
  uint8_t byte = 0;
  ResultCode code = kResultSuccess;
  switch (type) {
    case PsdKey("obj "):
      return ReadReference(stream, stop);
    case PsdKey("Objc"):
    case PsdKey("GlbO"):
      // The class code of the outermost call is passed on unchanged, so engine data is also found
      // in nested descriptors. The depth grows by one for the limit in WalkDescriptor.
      return WalkDescriptor(stream, record, class_code, depth + 1);
    case PsdKey("type"):
    case PsdKey("GlbC"):
      code = vCPsdIO::ReadUnicodeString(stream, string, vCPsdIO::kMaxNameUnits);
      return code != kResultSuccess ? code : vCPsdIO::ReadDescriptorId(stream, id, text);
    case PsdKey("TEXT"):
      return vCPsdIO::ReadUnicodeString(stream, string, vCPsdIO::kMaxTextUnits);
    case PsdKey("UntF"):
      code = ReadU32(stream, word);
      return code != kResultSuccess ? code : ReadF64(stream, number);
    case PsdKey("doub"):
      return ReadF64(stream, number);
    case PsdKey("bool"):
      return ReadU8(stream, byte);
    case PsdKey("enum"):
      code = vCPsdIO::ReadDescriptorId(stream, id, text);
      return code != kResultSuccess ? code : vCPsdIO::ReadDescriptorId(stream, id, text);
    case PsdKey("long"):
      return ReadU32(stream, word);
    case PsdKey("tdta"): {
      uint32_t length = 0;
      code = ReadU32(stream, length);
      if (code != kResultSuccess) return code;
      // Engine data shorter than 10 bytes is an error when text is wanted; for other classes any
      // length that fits is skipped.
      if (class_code == kClassText && length < 10) return kResultFileReadWriteError;
      code = Claim(stream, length);
      if (code != kResultSuccess) return code;
      // Kept so that the walk resumes exactly behind the item, however far the parser read. Claim
      // has already shown that position + length lies inside the data.
      const int64_t position = stream.GetPosition();
      if (class_code == kClassText) {
        code = EnsureTextData(record);
        if (code != kResultSuccess) return code;
        // Parses straight into the rich text of the record, the same object ReadTextLayerBlock
        // cleared before the walk.
        CPsdEngineDataParser parser;
        code = parser.Parse(stream, record.text->richText, length);
        if (code != kResultSuccess) return code;
      }
      return stream.Seek(position + length);
    }
    default:
      stop = true;
      return kResultSuccess;
  }
}

ResultCode WalkDescriptor(vCStream& stream, vCPsdIO::CLayerRecord& record, uint32_t class_code, int32_t depth) {
  // Each level costs a few bytes of data but a frame of stack: a damaged file
  // could otherwise nest deep enough to overflow it.
  if (depth > vCPsdIO::kMaxDescriptorDepth) return kResultInvalidFile;
  // The name and class id in front of the items are read to get past them and are not checked;
  // class_code comes from the caller, not from the data.
  vCString name;
  char text[256];
  uint32_t id = 0;
  ResultCode code = vCPsdIO::ReadUnicodeString(stream, name, vCPsdIO::kMaxNameUnits);
  if (code == kResultSuccess) code = vCPsdIO::ReadDescriptorId(stream, id, text);
  uint32_t count = 0;
  if (code == kResultSuccess) code = ReadU32(stream, count);
  if (code != kResultSuccess) return code;
  // No items, or more than the limit, ends the walk with success and the stream just behind the
  // count.
  if (count == 0 || count > vCPsdIO::kMaxItems) return kResultSuccess;
  for (uint32_t i = 0; i < count; ++i) {
    uint32_t type = 0;
    code = vCPsdIO::ReadDescriptorId(stream, id, text);
    if (code == kResultSuccess) code = ReadU32(stream, type);
    if (code != kResultSuccess) return code;
    bool stop = false;
    code = ReadItemValue(stream, record, class_code, depth, type, stop);
    if (code != kResultSuccess) return code;
    // Ending here is not a failure: text parsed from an earlier item stays in the record.
    if (stop) return kResultSuccess;
  }
  return kResultSuccess;
}

// Fonts, styles, lines and colour of a type-tool block, the stream behind its
// font-information version.
ResultCode ReadTypeTool(vCStream& stream, CRichText& rich) {
  // -- fonts: mark 2, type 4, three Pascal strings, script 2, axis count 4
  uint16_t face_count = 0;
  ResultCode code = ReadU16(stream, face_count);
  if (code != kResultSuccess) return code;
  if (face_count == 0) return kResultOutOfMemory;
  // The smallest face takes 2 + 4 + 1 + 1 + 1 + 2 + 4 = 15 bytes, with three empty strings and no
  // axes. Checking this first keeps a damaged count from causing a large allocation: 1000 faces
  // need at least 15000 bytes of data.
  code = Claim(stream, static_cast<int64_t>(face_count) * 15);
  if (code != kResultSuccess) return code;
  vCArray<uint32_t> face_flags;
  if (face_flags.SetCount(face_count) != kResultSuccess) return kResultOutOfMemory;
  for (int32_t i = 0; i < face_count; ++i) {
    // One set of bits for each face, in file order: 1 bold, 2 italic, 4 underline. The styles
    // below pick them up through the face they name.
    face_flags.data[i] = 0;
    int16_t mark = 0;
    uint32_t font_type = 0;
    uint16_t script = 0;
    uint32_t axes = 0;
    vCString full_name;
    vCString style;
    CRichText::CFontProp font;
    code = ReadI16(stream, mark);
    if (code == kResultSuccess) code = ReadU32(stream, font_type);
    if (code == kResultSuccess) code = ReadPascalString(stream, full_name);
    // Of the three strings, the second becomes the face name and the third is searched for style
    // words. The first is dropped, as are the type and script.
    if (code == kResultSuccess) code = ReadPascalString(stream, font.faceName);
    if (code == kResultSuccess) code = ReadPascalString(stream, style);
    if (code == kResultSuccess) code = ReadU16(stream, script);
    if (code == kResultSuccess) code = ReadU32(stream, axes);
    // Each axis holds 4 bytes. The product is taken in 64 bits, since a count of 0x40000000 would
    // wrap to 0 in 32 bits and skip nothing.
    if (code == kResultSuccess) code = Skip(stream, static_cast<int64_t>(axes) * 4, kResultInvalidFile);
    if (code != kResultSuccess) return code;
    // The words searched for below are in lower case. A style of "BoldOblique" becomes
    // "boldoblique" and sets bits 1 and 2, giving 3.
    style.MakeLower();
    if (ContainsText(style, u"bold") || ContainsText(style, u"black") || ContainsText(style, u"heavy")) {
      face_flags.data[i] |= 1;
    }
    if (ContainsText(style, u"oblique") || ContainsText(style, u"italic")) face_flags.data[i] |= 2;
    if (ContainsText(style, u"under")) face_flags.data[i] |= 4;
    // The mark is the id by which styles refer to this face; it need not equal the position in the
    // list.
    font.id = mark;
    code = rich.AppendFontProp(font);
    if (code != kResultSuccess) return code;
  }

  // -- styles: mark 2, face mark 2, size 4, 18 bytes not used
  uint16_t style_count = 0;
  code = ReadU16(stream, style_count);
  if (code != kResultSuccess) return code;
  if (style_count == 0) return kResultOutOfMemory;
  // A style has a fixed size of 2 + 2 + 4 + 18 = 26 bytes, so the whole table can be checked
  // before the arrays are sized.
  code = Claim(stream, static_cast<int64_t>(style_count) * 26);
  if (code != kResultSuccess) return code;
  // Parallel arrays: entry i of both belongs to the same style. Characters name a style by its
  // mark, not by its index.
  vCArray<int16_t> style_marks;
  vCArray<CRichText::CCharProp> styles;
  if (style_marks.SetCount(style_count) != kResultSuccess || styles.SetCount(style_count) != kResultSuccess) {
    return kResultOutOfMemory;
  }
  for (int32_t i = 0; i < style_count; ++i) {
    int16_t face = 0;
    uint32_t size = 0;
    code = ReadI16(stream, style_marks.data[i]);
    if (code == kResultSuccess) code = ReadI16(stream, face);
    if (code == kResultSuccess) code = ReadU32(stream, size);
    if (code == kResultSuccess) code = Skip(stream, 18, kResultFileReadWriteError);
    if (code != kResultSuccess) return code;
    CRichText::CCharProp& run = styles.data[i];
    run = CRichText::CCharProp();
    run.size = 0.0f;
    // A style carries no colour. The single colour of the block comes at its end and is put into
    // the runs there.
    run.colour = 0;
    run.font = face;
    // Position f serves both the font list and the face flags. This relies on the rich text having
    // been empty before the faces were appended in file order. A style whose face is not found
    // keeps its default bold, italic and underline.
    for (int32_t f = 0; f < rich.fonts.count && f < face_count; ++f) {
      if (rich.fonts.data[f].id != face) continue;
      run.bold = (face_flags.data[f] & 1) != 0 ? 1 : 0;
      run.italic = (face_flags.data[f] & 2) != 0 ? 1 : 0;
      run.underline = (face_flags.data[f] & 4) != 0 ? 1 : 0;
      break;
    }
    // Sizes are 16.16 fixed point: 0x000C8000 is 819200, and divided by 65536 that is 12.5.
    run.size = static_cast<float>(size) / 65536.0f;
  }

  // -- text: type 2, scaling 4, character count 4, placements and selection 16
  code = Skip(stream, 26, kResultFileReadWriteError);
  uint16_t line_count = 0;
  if (code == kResultSuccess) code = ReadU16(stream, line_count);
  if (code != kResultSuccess) return code;
  int32_t line_start = 0;
  for (int32_t line = 0; line < line_count; ++line) {
    uint32_t characters = 0;
    uint16_t orientation = 0;
    uint16_t alignment = 0;
    code = ReadU32(stream, characters);
    if (code == kResultSuccess) code = ReadU16(stream, orientation);
    if (code == kResultSuccess) code = ReadU16(stream, alignment);
    // A character takes 4 bytes, 2 for its code and 2 for its style mark. The check comes before
    // Reserve and the loop, so both are bounded by the data that is really there.
    if (code == kResultSuccess) code = Claim(stream, static_cast<int64_t>(characters) * 4);
    if (code != kResultSuccess) return code;
    CRichText::CParaProp paragraph;
    paragraph.start = line_start;
    paragraph.alignment = TypeToolAlignment(alignment);
    code = rich.ApplyParaProps(paragraph, true);
    if (code != kResultSuccess) return code;
    rich.text.Reserve(rich.text.GetLength() + static_cast<int32_t>(characters));
    int16_t previous_mark = 0;
    for (uint32_t k = 0; k < characters; ++k) {
      uint16_t character = 0;
      int16_t mark = 0;
      code = ReadU16(stream, character);
      if (code == kResultSuccess) code = ReadI16(stream, mark);
      if (code != kResultSuccess) return code;
      // Properties are applied where the mark changes and at the start of each line. Marks 1, 1,
      // 2, 2, 1 apply them at k = 0, 2 and 4. A mark that matches no style applies nothing.
      if (k == 0 || mark != previous_mark) {
        for (int32_t s = 0; s < style_count; ++s) {
          if (style_marks.data[s] != mark) continue;
          // The current text length is the index of the character about to be added, so this has
          // to happen before AppendChar.
          styles.data[s].start = rich.text.GetLength();
          code = rich.ApplyCharProps(styles.data[s], true);
          if (code != kResultSuccess) return code;
          break;
        }
      }
      previous_mark = mark;
      code = rich.AppendChar(static_cast<char16_t>(character));
      if (code != kResultSuccess) return code;
    }
    // The next paragraph starts behind all characters of this line; a line break stored in the
    // data counts as one of them.
    line_start += static_cast<int32_t>(characters);
  }

  // -- colour: space 2, four components 2 each, anti-alias 1
  uint16_t space = 0;
  uint16_t c[4] = {0, 0, 0, 0};
  uint8_t anti_alias = 0;
  code = ReadU16(stream, space);
  for (int32_t i = 0; i < 4 && code == kResultSuccess; ++i) code = ReadU16(stream, c[i]);
  if (code == kResultSuccess) code = ReadU8(stream, anti_alias);
  if (code != kResultSuccess) return code;
  const uint32_t colour = TypeToolColour(space, c[0], c[1], c[2], c[3]);
  // Done after the text because only then do all runs exist; it replaces the 0 they were given
  // from the styles.
  for (int32_t i = 0; i < rich.runs.count; ++i) rich.runs.data[i].colour = colour;
  return rich.Compact();
}

}  // namespace

// ---- records ----

vCPsdIO::CTextLayerData::~CTextLayerData() {
  // The text data owns its raw block.
  delete rawBlock;
  rawBlock = nullptr;
}

vCPsdIO::CLayerRecord::~CLayerRecord() {
  // The record owns its text data, which EnsureTextData creates when needed.
  delete text;
  text = nullptr;
}

// ---- descriptor pieces ----

ResultCode vCPsdIO::ReadUnicodeString(vCStream& stream, vCString& target, int32_t maximum, int32_t whole) {
  // The count is in 16-bit units, not bytes. A count over the maximum, or a negative maximum, is
  // an error. A count of 0 succeeds and leaves the target as it was, so a caller that reuses a
  // string must not expect it to be emptied.
  uint32_t count = 0;
  ResultCode code = ReadU32(stream, count);
  if (code != kResultSuccess) return code;
  if (maximum < 0 || count > static_cast<uint32_t>(maximum)) return kResultFileReadWriteError;
  if (count == 0) return kResultSuccess;
  // More units than one read can take are more than any stream here holds.
  if (count > INT32_MAX / 2 - 1) return kResultInvalidFile;
  code = Claim(stream, static_cast<int64_t>(count) * 2);
  if (code != kResultSuccess) return code;
  // One unit more than the count, for the terminator set below. The limit above keeps this size
  // and the int32_t byte count of the read from overflowing.
  char16_t* units = static_cast<char16_t*>(MemAlloc((count + 1) * 2));
  if (units == nullptr) return kResultOutOfMemory;
  code = stream.ReadRaw(units, static_cast<int32_t>(count * 2));
  if (code == kResultSuccess) {
    // The units were read as raw bytes, so each is swapped in place: 0x4100 becomes 0x0041.
    for (uint32_t i = 0; i < count; ++i) units[i] = static_cast<char16_t>((units[i] >> 8) | (units[i] << 8));
    units[count] = 0;
    if (whole != 0) {
      // A 0 that ends the units is a terminator some writers count in.
      uint32_t kept = count;
      while (kept > 0 && units[kept - 1] == 0) --kept;
      // The explicit length keeps zeros inside the text. The units A, 0, B, 0 lose only the last
      // one and give three units.
      target.AssignRange(units, static_cast<int32_t>(kept));
    } else {
      // No length is passed here, so this call depends on the terminator written above.
      target.AssignWide(units);
    }
  }
  MemFree(units);
  return code;
}

// An id comes in two forms. Length 0 is followed by a 4-byte code, which goes to code_out and
// leaves text empty. Lengths 1 to 255 are followed by characters, which go to text and leave
// code_out 0. Longer ids are skipped and leave both empty, still with success.
ResultCode vCPsdIO::ReadDescriptorId(vCStream& stream, uint32_t& code_out, char text[256]) {
  code_out = 0;
  text[0] = 0;
  uint32_t length = 0;
  ResultCode code = ReadU32(stream, length);
  if (code != kResultSuccess) return code;
  if (length == 0) return ReadU32(stream, code_out);
  if (length >= 256) return Skip(stream, length, kResultInvalidFile);
  code = Claim(stream, length);
  if (code != kResultSuccess) return code;
  code = stream.ReadRaw(text, static_cast<int32_t>(length));
  // The string is terminated even after a failed read, in which case it is made empty.
  text[code == kResultSuccess ? length : 0] = 0;
  return code;
}

// Reads only up to the item count and leaves the items to the caller. Unlike WalkDescriptor it
// expects the type code in front and treats too many items as an error. item_count is set only on
// success.
ResultCode vCPsdIO::ReadDescriptorHeader(vCStream& stream, vCString& name, uint32_t expected_class,
                                         char text[256], int32_t& item_count) {
  uint32_t type = 0;
  ResultCode code = ReadU32(stream, type);
  if (code != kResultSuccess) return code;
  if (type != PsdKey("Objc")) return kResultInvalidFile;
  code = ReadUnicodeString(stream, name, kMaxNameUnits);
  if (code != kResultSuccess) return code;
  uint32_t class_id = 0;
  code = ReadDescriptorId(stream, class_id, text);
  if (code != kResultSuccess) return code;
  // An expected class of 0 accepts any class. A class given as a string yields class_id 0, so it
  // fails against any other expected code.
  if (expected_class != 0 && class_id != expected_class) return kResultInvalidFile;
  uint32_t count = 0;
  code = ReadU32(stream, count);
  if (code != kResultSuccess) return code;
  if (count > kMaxItems) return kResultInvalidFile;
  item_count = static_cast<int32_t>(count);
  return kResultSuccess;
}

// The stream must stand at the descriptor's name, with no type code in front. class_code is not
// compared with the class in the data; it only selects what happens to raw data items.
ResultCode vCPsdIO::ReadDescriptor(vCStream& stream, CLayerRecord& record, uint32_t class_code) {
  return WalkDescriptor(stream, record, class_code, 0);
}

// ---- the text-layer block ----

ResultCode vCPsdIO::ReadTextLayerBlock(vCStream& stream, CLayerRecord& record, uint32_t key) {
  uint16_t version = 0;
  ResultCode code = ReadU16(stream, version);
  if (code != kResultSuccess) return code;
  // Another version is accepted without an error and leaves the record untouched.
  if (version != 1) return kResultSuccess;

  double transform[6];
  for (double& value : transform) {
    code = ReadF64(stream, value);
    if (code != kResultSuccess) return code;
  }
  // References into the array, so the division by the scale below also changes what the rotation
  // is computed from.
  double& xx = transform[0];
  double& xy = transform[1];
  double& yx = transform[2];
  // Length of the vector (xx, yx). A quarter turn at double size has xx = 0 and yx = 2, which
  // gives a scale of 2 and leaves 0 and 1 after the division.
  const double scale = std::sqrt(xx * xx + yx * yx);
  // A scale of 0 or NaN fails the first test, which avoids dividing by it and leaves the font
  // sizes alone.
  const bool scaled = scale > 0 && scale != 1;
  if (scaled) {
    // Back to a pure rotation, kept inside the cosine's range whatever the
    // rounding (a rotated layer keeps its angle when it is also scaled).
    for (int32_t i = 0; i < 4; ++i) {
      const double v = transform[i] / scale;
      transform[i] = v < -1 ? -1 : (v > 1 ? 1 : v);
    }
  }

  uint16_t inner_version = 0;
  code = ReadU16(stream, inner_version);
  if (code != kResultSuccess) return code;
  code = EnsureTextData(record);
  if (code != kResultSuccess) return code;
  CRichText& rich = record.text->richText;
  // A second text block for the same record replaces the text instead of adding to it, and
  // ReadTypeTool needs an empty font list.
  rich.Clear();

  if (key != kKeyTypeTool) {
    uint32_t descriptor_version = 0;
    // An inner version that is not known returns success before the placement is set. The record
    // then has text data, but its rich text is empty.
    if (inner_version != 50) return kResultSuccess;
    code = ReadU32(stream, descriptor_version);
    if (code != kResultSuccess) return code;
    if (descriptor_version != 16) return kResultSuccess;
    code = ReadDescriptor(stream, record, kClassText);
    if (code != kResultSuccess) return code;
    uint16_t warp_version = 0;
    code = ReadU16(stream, warp_version);
    if (code != kResultSuccess) return code;
    if (warp_version != 1) return kResultSuccess;
    code = ReadU32(stream, descriptor_version);
    if (code != kResultSuccess) return code;
    if (descriptor_version != 16) return kResultSuccess;
    // Nothing from this descriptor is kept, because raw data is parsed only for the text class. An
    // error in it still fails the block.
    code = ReadDescriptor(stream, record, PsdKey("warp"));
    if (code != kResultSuccess) return code;
  } else {
    if (inner_version != 6) return kResultSuccess;
    code = ReadTypeTool(stream, rich);
    if (code != kResultSuccess) return code;
  }

  CTextLayerData& data = *record.text;
  data.x = PlacementValue(transform[4]);
  data.y = PlacementValue(transform[5]);
  // acos covers only half a turn, 0 to 0.5, and the sign of xy selects the half. With xx = 0, an
  // xy of -1 gives 0.25, while an xy of 1 gives 1 - 0.25 = 0.75.
  float rotation = static_cast<float>(std::acos(xx)) / kFullTurn;
  if (xy > 0) rotation = 1.0f - rotation;
  data.rotation = std::isfinite(rotation) ? rotation : 0.0f;
  // The size taken out of the matrix goes into the font sizes, which is possible only now that the
  // runs have been read.
  if (scaled) rich.ScaleFontSizes(static_cast<float>(scale));
  return kResultSuccess;
}

// ---- writing ----

ResultCode vCPsdIO::WriteTypeToolData(vCStream& stream, CRichText& text) {
  // A text without runs is written with the default run, so that the block always
  // has the face and style its readers require.
  const int32_t run_count = text.runs.count > 0 ? text.runs.count : 1;
  // The count and the marks, which run from 1 to the count, are 16-bit fields.
  if (run_count > 0xFFFF) return kResultBadParameter;
  const CRichText::CCharProp default_run;
  auto run_at = [&](int32_t i) -> const CRichText::CCharProp& {
    return i < text.runs.count ? text.runs.data[i] : default_run;
  };

  BigEndianWriter out(stream);
  // -- fonts
  out.U16(6);
  // Each run gets its own face and its own style, even where fonts repeat, so run i uses mark i +
  // 1 in both tables and in the text.
  out.U16(static_cast<uint32_t>(run_count));
  for (int32_t i = 0; i < run_count; ++i) {
    const CRichText::CCharProp& run = run_at(i);
    const CRichText::CFontProp* font = text.GetFontProp(run.font);
    const vCString family = font != nullptr ? font->faceName : vCString(u"Arial");
    // The style words are ones ReadTypeTool searches for, so the flags survive a round trip;
    // "Underline" is found through "under". A bold italic run in Arial gets the full name
    // "Arial-BoldOblique".
    vCString style;
    if (run.bold) style.Append(u"Bold");
    if (run.italic) style.Append(u"Oblique");
    if (run.underline) style.Append(u"Underline");
    const vCString full_name = style.IsEmpty() ? family : family + vCString(u"-") + style;
    out.U16(static_cast<uint32_t>(i + 1));
    out.U32(0);
    out.Pascal(full_name);
    out.Pascal(family);
    out.Pascal(style);
    out.U16(0);
    out.U32(0);
  }

  // -- styles
  out.U16(static_cast<uint32_t>(run_count));
  for (int32_t i = 0; i < run_count; ++i) {
    const double size = static_cast<double>(run_at(i).size) * 65536.0;
    // A negative size or NaN gives 0 and a size too large for 32 bits gives the maximum, so
    // llround only gets values it can convert. A size of 12.5 is written as 819200.
    const uint32_t fixed = size > 0 ? (size < 4294967295.0 ? static_cast<uint32_t>(std::llround(size)) : 0xFFFFFFFFu) : 0;
    out.U16(static_cast<uint32_t>(i + 1));
    out.U16(static_cast<uint32_t>(i + 1));
    out.U32(fixed);
    // Four zero words and the two bytes after them make up the 18 bytes that the reader skips.
    for (int32_t k = 0; k < 4; ++k) out.U32(0);
    out.U8(1);
    out.U8(0);
  }

  // -- text: one line from the start and after every CR or LF
  const int32_t length = text.text.GetLength();
  // A text that ends in a break gets a last line with no characters, and CR followed by LF counts
  // as two breaks. The loop that writes the lines splits in the same way, so the counts agree.
  int32_t line_count = 1;
  for (int32_t k = 0; k < length; ++k) {
    if (text.text[k] == 13 || text.text[k] == 10) ++line_count;
  }
  if (line_count > 0xFFFF) return kResultBadParameter;
  // The alignment of the first paragraph is used for all lines.
  const CRichText::CParaProp* paragraph = text.GetParagraphRecord(0);
  const int32_t alignment = paragraph != nullptr ? paragraph->alignment : 0;
  const uint32_t written_alignment = alignment == 2 ? 0xFFFFu : static_cast<uint32_t>(alignment);
  static const uint8_t kScaling[4] = {0x00, 0x00, 0xFF, 0xFF};
  // This field, the scaling, the character count and the four zero words are the 26 bytes that
  // ReadTypeTool skips.
  out.U16(0);
  out.Bytes(kScaling, 4);
  out.U32(static_cast<uint32_t>(length));
  for (int32_t k = 0; k < 4; ++k) out.U32(0);
  out.U16(static_cast<uint32_t>(line_count));
  // Kept across lines and only moved forward, which requires the runs to be sorted by their start.
  int32_t run = 0;
  int32_t start = 0;
  for (int32_t line = 0; line < line_count; ++line) {
    // For "ab", LF, "cd" the first line covers 0 to 3 and the second 3 to 5. Their counts, 3 and
    // 2, add up to the length of the text.
    int32_t end = start;
    while (end < length && text.text[end] != 13 && text.text[end] != 10) ++end;
    if (end < length) ++end;  // the break belongs to its line
    out.U32(static_cast<uint32_t>(end - start));
    out.U16(0);
    out.U16(written_alignment);
    for (int32_t k = start; k < end; ++k) {
      const char16_t character = text.text[k];
      while (run + 1 < run_count && run_at(run + 1).start <= k) ++run;
      // LF is written as CR, one character for one, so line counts and run starts stay valid.
      out.U16(character == 10 ? 13u : character);
      out.U16(static_cast<uint32_t>(run + 1));
    }
    start = end;
  }

  // -- colour: RGB from the first run
  const uint32_t colour = run_at(0).colour;
  out.U16(0);
  // Multiplying by 257 spreads a byte over 16 bits: 0x80 becomes 0x8080 and 255 becomes 65535. The
  // reader takes the high byte and gets the same value back.
  out.U16(((colour >> 16) & 0xFFu) * 257u);
  out.U16(((colour >> 8) & 0xFFu) * 257u);
  out.U16((colour & 0xFFu) * 257u);
  out.U16(0);
  out.U8(1);
  // The writes above do not report failures one by one; the first of them comes out here.
  return out.Code();
}

// A record without text writes nothing and succeeds. The payload is complete before the first byte
// goes to the stream, so a text that cannot be converted leaves no partial block behind.
ResultCode vCPsdIO::WriteTextLayerBlock(vCStream& stream, CLayerRecord& record) {
  if (record.text == nullptr) return kResultSuccess;
  const CTextLayerData& data = *record.text;
  // WriteTypeToolData takes a text it may modify, while the record's own text is held as const
  // here.
  CRichText copy;
  vCMemFile payload;
  ResultCode code = CopyRichText(copy, data.richText);
  if (code == kResultSuccess) code = WriteTypeToolData(payload, copy);
  // The layer goes without its text rather than with a damaged block.
  if (code != kResultSuccess || !payload.HasData() || payload.GetLength() == 0) return kResultSuccess;

  const float angle = data.rotation * kFullTurn;
  const float cosine = CosF(angle);
  const float sine = SinF(angle);
  BigEndianWriter out(stream);
  out.U32(PsdKey("8BIM"));
  out.U32(kKeyTypeTool);
  // The length is not known yet, so a 0 holds its place until the block is written.
  const int64_t length_position = stream.GetPosition();
  out.U32(0);
  out.U16(1);
  // The matrix in the order the reader expects: xx, xy, yx, yy, then the position. A rotation of
  // 0.25 writes an xy of -1, which the reader turns back into 0.25.
  out.F64(cosine);
  out.F64(-sine);
  out.F64(sine);
  out.F64(cosine);
  out.F64(data.x);
  out.F64(data.y);
  out.Bytes(payload.GetBlock()->data, static_cast<int32_t>(payload.GetLength()));
  if (out.Code() != kResultSuccess) return out.Code();
  const int64_t end = stream.GetPosition();
  code = stream.Seek(length_position);
  if (code != kResultSuccess) return code;
  BigEndianWriter length_out(stream);
  // The length does not count its own 4 bytes. With a payload of 100 bytes the block holds 2 + 48
  // + 100 = 150 after the length field, and 154 - 4 gives that number.
  length_out.U32(static_cast<uint32_t>(end - length_position - 4));
  if (length_out.Code() != kResultSuccess) return length_out.Code();
  // Returns to the end of the block, so that what is written next does not overwrite it.
  return stream.Seek(end);
}
