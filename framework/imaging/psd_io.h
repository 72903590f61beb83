#pragma once
// Photoshop documents (version 1, big-endian): the reader of whole files and
// the record operations the document import and export build layers from.
//
// A file is a header (signature "8BPS", version, channel count, height, width,
// depth, colour mode), then four sections each led by a 4-byte length: colour
// mode data, image resources, layer and mask information, and the merged image
// (compression, then the channels' rows, raw or PackBits). Only greyscale and
// RGB files of 8 or 16 bits a channel, at most 30000 pixels a side and 24
// channels are read; a 16-bit sample keeps its high byte.
//
// A PSD layer record may carry its text in one additional-information block:
//   "TySh"  the newer form: a transform, an action descriptor of class "TxLr"
//           whose raw-data item (the engine data) holds the text and its styles,
//           and a warp descriptor;
//   "tySh"  the older type-tool form: a transform, fonts, styles, the lines of
//           characters and one colour.
// Both read into a CRichText with a placement; text layers are always written
// back in the older form.
//
// Every number is big-endian: reads go through the stream's big-endian reads,
// writes through the machine-order writes of the byte-reversed value. Doubles are
// IEEE 754, 8 bytes. Four-character codes are handled as the 32-bit value they
// read as (first character in the top byte); PsdKey makes one from its text.
//
// The data comes from outside: no count or length it holds is trusted, and
// nothing is allocated from one before it is checked against the limits and
// the bytes the stream still holds. One that reaches past those bytes is
// refused with 17, a fixed field that runs past the end with 16.
#include <cstdint>

#include "framework/core/array.h"
#include "framework/core/cmd_target.h"
#include "framework/core/result_codes.h"
#include "framework/core/wide_string.h"
#include "framework/text/rich_text.h"

class vCStream;
class vCMemFile;
class CImageBase;
class CMemBlock;
class CImNav;

constexpr uint32_t PsdKey(const char (&code)[5]) {
  return (static_cast<uint32_t>(static_cast<uint8_t>(code[0])) << 24) |
         (static_cast<uint32_t>(static_cast<uint8_t>(code[1])) << 16) |
         (static_cast<uint32_t>(static_cast<uint8_t>(code[2])) << 8) |
         static_cast<uint32_t>(static_cast<uint8_t>(code[3]));
}

// The resolution information of image resource 1005: 16.16 fixed-point pixels
// per inch and the units they are shown in.
struct PsdResolutionRecord {
  uint32_t hRes = 75u << 16;
  uint16_t hResUnit = 1;
  uint16_t widthUnit = 5;
  uint32_t vRes = 75u << 16;
  uint16_t vResUnit = 1;
  uint16_t heightUnit = 5;
};

// One record for the whole program, shared by the reader (which overwrites it
// from resource 1005) and the writer. Main thread only.
extern PsdResolutionRecord PsdResolutionInfo;

// The PSD reader and writer and the record operations. The class has no fields; callers
// make one on the stack for Read, and the record operations need no object
// (vCPsdIO::Name(...)).
class vCPsdIO : public vCBaseObject {
 public:
  // The text of one layer record, owned by the record.
  class CTextLayerData : public vCBaseObject {
   public:
    CRichText richText;
    float x = 0.0f;         // horizontal placement: the transform's translation x
    float y = 0.0f;         // vertical placement: the transform's translation y
    float rotation = 0.0f;  // a fraction of a full turn, 0..1
    // The block exactly as it stood in the file ("8BIM", key, length, payload);
    // owned, may be null.
    vCMemFile* rawBlock = nullptr;

    CTextLayerData() = default;
    CTextLayerData(const CTextLayerData&) = delete;
    CTextLayerData& operator=(const CTextLayerData&) = delete;
    virtual ~CTextLayerData();
  };

  // One channel of a layer record.
  struct CChannelEntry {
    uint16_t id = 0;          // as in the file: 0..2 colour, 0xFFFF transparency, 0xFFFE/0xFFFD masks
    uint32_t dataLength = 0;  // length of the channel's data in the file
    int64_t position = 0;     // stream position of that data, for the writer
  };

  // A layer mask as its record describes it: the rectangle its channel's
  // rows cover (document pixels, right and bottom exclusive), the value
  // everywhere outside it, and the flags (2: the mask is off).
  struct CMaskArea {
    int32_t present = 0;
    int32_t left = 0;
    int32_t top = 0;
    int32_t right = 0;
    int32_t bottom = 0;
    uint8_t defaultValue = 255;
    uint8_t flags = 0;
  };

  // One layer record of a PSD file.
  class CLayerRecord : public vCBaseObject {
   public:
    int32_t left = 0;
    int32_t top = 0;
    int32_t right = 0;
    int32_t bottom = 0;
    vCArray<CChannelEntry> channels;
    uint32_t blendKey = PsdKey("norm");
    int32_t sectionType = 0;  // the type of an "lsct" block as read
    uint8_t opacity = 255;
    uint8_t flags = 0;
    vCString name;
    CTextLayerData* text = nullptr;  // owned; present for text layers
    // The mask of channel 0xFFFE and, where that one was rendered from a
    // vector mask, the user's own mask of channel 0xFFFD.
    CMaskArea mask;
    CMaskArea userMask;

    CLayerRecord() = default;
    CLayerRecord(const CLayerRecord&) = delete;
    CLayerRecord& operator=(const CLayerRecord&) = delete;
    virtual ~CLayerRecord();
  };

  // The most units a descriptor name and a "TEXT" value may have.
  static constexpr int32_t kMaxNameUnits = 255;
  static constexpr int32_t kMaxTextUnits = 32000;
  // The most items of a descriptor and elements of a reference.
  static constexpr uint32_t kMaxItems = 32000;
  // Descriptors nested deeper than this are refused (17).
  static constexpr int32_t kMaxDescriptorDepth = 64;

  // Limits of the files read.
  static constexpr int32_t kMaxSide = 30000;
  static constexpr int32_t kMaxChannels = 24;
  static constexpr int32_t kMaxLayerChannels = 1000;

  virtual ~vCPsdIO() = default;

  // A whole file, the stream positioned at its start, into the target: resized
  // to the file's width and height (keeping its depth) and filled from the
  // merged image; its transparency comes from the merged image's extra channel
  // when the layer count is negative. A target of 4 bytes a pixel gets
  // 0xAARRGGBB pixels; any other gets one byte a pixel, the grey value or the
  // running mean of red, green and blue. 6 for a null target; 17 for a file
  // that is not a PSD file or breaks its limits, 10 for one of another colour
  // mode or depth or an empty size or a merged image compressed with ZIP, 16
  // for one that ends early. The target is sized only once the file is known
  // to hold the merged rows its header promises in a compression the reader
  // unpacks; after a failure it holds whatever had been stored.
  virtual ResultCode Read(vCStream& stream, CImageBase* target);

  // One image as a file (8 bits a channel): a 4-byte-a-pixel image as RGB, a
  // 1-byte one as greyscale. A colour image with any pixel not fully opaque
  // also gets one layer "Background " holding the pixels with their
  // transparency, and its merged image a fourth channel. A null image or one
  // without pixels writes nothing and answers 0; a side above kMaxSide (which
  // no reader takes) answers 6 and writes nothing; other depths answer 10. A
  // failed write, or a thumbnail that cannot be made, ends it with that code,
  // leaving a partial file.
  virtual ResultCode Write(vCStream& stream, CImageBase* image, const PsdResolutionRecord& resolution);

  // One image-resource block ("8BIM", id, empty name, length, payload, a pad
  // byte after an odd payload). 1005 holds the resolution record; 1011, 1034,
  // 1037, 1044 and 10000 their fixed payloads; any other id is left empty.
  // 1036 is the thumbnail: a 28-byte header (format 1, width, height, 24-bit
  // row bytes, their total, JPEG size, 24 bits, 1 plane) and the JPEG of the
  // image scaled to fit 112 pixels, encoded with the writable codec type "JPG"
  // names and the default save options, so the codec type lists must be built;
  // empty for an image without pixels. A failed look-up, scaled copy or
  // encoding answers its code and writes nothing.
  static ResultCode WriteImageResource(vCStream& stream, uint32_t id, CImageBase* image,
                                       const PsdResolutionRecord& resolution);

  // The record of one layer covering the whole image with channels -1, 0, 1, 2
  // and the name "Background "; the channels' length fields are written as 0
  // and their positions kept in the record for WriteFlatLayerChannels.
  static ResultCode WriteFlatLayerRecord(vCStream& stream, CImageBase* image, CLayerRecord& record);
  // The four channels of that layer, each packed when that is smaller, with
  // their lengths patched into the record written before.
  static ResultCode WriteFlatLayerChannels(vCStream& stream, CImageBase* image, CLayerRecord& record);

  // The rows of one channel (0 alpha, 1 red, 2 green, 3 blue): packed, all the
  // rows' packed sizes first; raw, width bytes a row.
  static ResultCode WriteChannelRows(vCStream& stream, CImNav& nav, int32_t channel, int32_t packed);
  // The packed sizes of the channel's rows (each modulo 65536) plus 2 a row.
  static int64_t PackedChannelSize(CImNav& nav, int32_t channel);

  // PackBits over one row of count bytes (or of the bytes (pixel >> shift) &
  // 255): runs and literals of at most 127. The packers answer the bytes
  // produced and stop early when capacity is too small; the size operations
  // answer exactly what the packers produce.
  static int32_t PackRow(const uint8_t* bytes, int32_t count, uint8_t* output, int32_t capacity);
  static int32_t PackChannelRow(const uint32_t* pixels, int32_t count, int32_t shift, uint8_t* output,
                                int32_t capacity);
  static int32_t PackedRowSize(const uint8_t* bytes, int32_t count);
  // The most the packers make of a row of count bytes: room for any row.
  static int32_t PackCapacity(int32_t count);
  static int32_t PackedChannelRowSize(const uint32_t* pixels, int32_t count, int32_t shift);

  // Whether the next 4 bytes are "8BPS"; the position does not move.
  static int32_t IsPsdStream(vCStream& stream);

  // The payload of one image-resource block, the stream positioned at it. Id
  // 1005 with at least 16 bytes sets PsdResolutionInfo; others are dropped.
  static ResultCode ReadImageResource(vCStream& stream, uint32_t id, uint32_t length);

  // The layer records, the stream positioned at the layer count: appends one
  // new record per layer, bottom layer first, and sets merged_alpha to 1 when
  // the count is negative (the merged image then has a transparency plane).
  // Reads up to the last record's additional information, not the channel
  // data. The caller owns the records, also those left after a failure.
  static ResultCode ReadLayerRecords(vCStream& stream, vCArray<CLayerRecord*>& records, int32_t colour_mode,
                                     int32_t& merged_alpha);

  // The merged image, the stream positioned at its compression field, over the
  // target's whole area. colour_mode is 1 (grey) or 3 (RGB); the planes read
  // are the colour planes and, with merged_alpha, one of transparency; 17 when
  // the file has fewer channels than that. A compression other than raw (0) or
  // PackBits (1) reads nothing and answers 10 (ZIP, 2 and 3) or 17. 5 for a
  // target without pixels.
  static ResultCode ReadMergedImage(vCStream& stream, CImageBase* target, int32_t colour_mode,
                                    int32_t bytes_per_channel, int32_t file_channels, int32_t merged_alpha);

  // One PackBits row of packed_bytes bytes into the block from its first byte.
  // The packing counts bytes whatever the depth (bytes_per_channel changes
  // nothing). 5 for a count of 0; 16 when the row overflows the block or a run
  // needs more bytes than the row holds. Bytes past those the row produces are
  // left as they are.
  static ResultCode UnpackRleRow(vCStream& stream, CMemBlock& row, int32_t bytes_per_channel,
                                 uint32_t packed_bytes);

  // The layer model's blend mode of a PSD blend key (0 for keys not known),
  // and the key a layer blend mode is written as ("norm" for numbers not known).
  static int32_t LayerBlendModeFromKey(uint32_t key);
  static uint32_t KeyFromLayerBlendMode(int32_t mode);

  // A "TySh" (any key but "tySh") or "tySh" block, the stream positioned at its
  // payload, into the record's text-layer data (created when absent). A block of
  // another version is left alone (0).
  static ResultCode ReadTextLayerBlock(vCStream& stream, CLayerRecord& record, uint32_t key);

  // Walks one action descriptor, its name first. The class code ("TxLr" for the
  // text, "warp" for the warp) is the caller's and passes on to nested
  // descriptors; the raw-data item of a "TxLr" walk is the engine data, parsed
  // into the record's rich text. An item the walk does not know ends it with 0,
  // the stream left where it stands.
  static ResultCode ReadDescriptor(vCStream& stream, CLayerRecord& record, uint32_t class_code);

  // A key or class id: a 4-byte length, then a 4-byte code when it is 0, else that
  // many bytes of text (kept, 0-terminated, up to 255 bytes; longer ones are
  // skipped). The code is 0 for a text id, the text empty for a code.
  static ResultCode ReadDescriptorId(vCStream& stream, uint32_t& code, char text[256]);

  // The start of a descriptor item of type "Objc": the type, which must be "Objc",
  // the Unicode name, the class id, which must be expected_class unless that is 0
  // (a class given as text has code 0), and the item count (at most 32000).
  // Refusals answer 17.
  static ResultCode ReadDescriptorHeader(vCStream& stream, vCString& name, uint32_t expected_class,
                                         char text[256], int32_t& item_count);

  // A 4-byte count, then that many big-endian UTF-16 units. A count above the
  // maximum answers 16; a count of 0 leaves the target as it is. The target gets
  // the units up to the first 0 unit, or with whole every unit but the 0s
  // that end them (a layer's name, which may hold a 0 as its Pascal form
  // does; some writers count a terminator in).
  static ResultCode ReadUnicodeString(vCStream& stream, vCString& target, int32_t maximum, int32_t whole = 0);

  // The whole "tySh" block of a text layer ("8BIM", key, length, payload); a
  // record without text-layer data writes nothing. When the payload cannot be
  // built the block is left out and the answer is still 0.
  static ResultCode WriteTextLayerBlock(vCStream& stream, CLayerRecord& record);

  // The "tySh" payload from its fonts section to the end. Works on a copy of the
  // layer's rich text: looking up a missing run or font adds the default one.
  static ResultCode WriteTypeToolData(vCStream& stream, CRichText& text);
};
