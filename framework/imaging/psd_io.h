#pragma once
// Photoshop text layers and the action descriptors they are stored in.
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
// The data comes from outside: no count or length it holds is trusted. One that
// reaches past the bytes the stream still holds is refused with 17, a fixed field
// that runs past the end with 16.
#include <cstdint>

#include "framework/core/array.h"
#include "framework/core/cmd_target.h"
#include "framework/core/result_codes.h"
#include "framework/core/wide_string.h"
#include "framework/text/rich_text.h"

class vCStream;
class vCMemFile;

constexpr uint32_t PsdKey(const char (&code)[5]) {
  return (static_cast<uint32_t>(static_cast<uint8_t>(code[0])) << 24) |
         (static_cast<uint32_t>(static_cast<uint8_t>(code[1])) << 16) |
         (static_cast<uint32_t>(static_cast<uint8_t>(code[2])) << 8) |
         static_cast<uint32_t>(static_cast<uint8_t>(code[3]));
}

// The PSD record operations. The class has no fields; its operations need no
// object and are called as vCPsdIO::Name(...).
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

  virtual ~vCPsdIO() = default;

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
  // the units up to the first 0 unit.
  static ResultCode ReadUnicodeString(vCStream& stream, vCString& target, int32_t maximum);

  // The whole "tySh" block of a text layer ("8BIM", key, length, payload); a
  // record without text-layer data writes nothing. When the payload cannot be
  // built the block is left out and the answer is still 0.
  static ResultCode WriteTextLayerBlock(vCStream& stream, CLayerRecord& record);

  // The "tySh" payload from its fonts section to the end. Works on a copy of the
  // layer's rich text: looking up a missing run or font adds the default one.
  static ResultCode WriteTypeToolData(vCStream& stream, CRichText& text);
};
