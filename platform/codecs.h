#pragma once
// Image codecs: the registry of picture decoders and encoders the program reads
// and writes common image files with (BMP, JPEG, GIF, TIFF, PNG, JPEG 2000),
// and the bitmaps they decode into and encode from.
//
// The codecs never see the program's streams. They read and write a
// CodecStream, a reference-counted byte stream with a seek position that the
// caller implements (the imaging code adapts its own streams to it); position 0
// of that stream is where the picture starts.
//
// The registry lists its codecs in a fixed order, the same in every run, and
// callers number file types after it: BMP, JPEG, GIF, TIFF, PNG, JP2, for the
// decoders and the encoders alike.
//
// Every picture is hostile until decoded: sizes in headers are checked against
// the data and against fixed bounds, and broken or truncated data gives a
// failure status, never a crash or a picture made up of what was not there.
//
// Bitmaps and streams are used by one thread at a time; the registry itself is
// constant.
#include <cstdint>

namespace plat {

// A 16-byte class, format or interface id in the usual GUID layout: a 32-bit,
// two 16-bit fields (machine order) and 8 bytes as written.
struct CodecGuid {
  uint8_t bytes[16] = {};
};
constexpr CodecGuid MakeCodecGuid(uint32_t data1, uint16_t data2, uint16_t data3, uint64_t data4) {
  CodecGuid guid;
  for (int i = 0; i < 4; ++i) guid.bytes[i] = static_cast<uint8_t>(data1 >> (8 * i));
  for (int i = 0; i < 2; ++i) guid.bytes[4 + i] = static_cast<uint8_t>(data2 >> (8 * i));
  for (int i = 0; i < 2; ++i) guid.bytes[6 + i] = static_cast<uint8_t>(data3 >> (8 * i));
  for (int i = 0; i < 8; ++i) guid.bytes[8 + i] = static_cast<uint8_t>(data4 >> (8 * (7 - i)));
  return guid;
}
bool operator==(const CodecGuid& a, const CodecGuid& b);

// ---------------------------------------------------------------------------
// The byte stream

// Answers of the stream operations: 0 and other non-negative values are
// success, negative values failures.
using StreamResult = int32_t;
inline constexpr StreamResult kStreamOk = 0;
inline constexpr StreamResult kStreamNotImplemented = static_cast<int32_t>(0x80004001u);
inline constexpr StreamResult kStreamNoInterface = static_cast<int32_t>(0x80004002u);
inline constexpr StreamResult kStreamInvalidPointer = static_cast<int32_t>(0x80030009u);
inline constexpr StreamResult kStreamInvalidFunction = static_cast<int32_t>(0x80030001u);

enum StreamSeekOrigin : uint32_t {
  kStreamSeekSet = 0,      // from position 0
  kStreamSeekCurrent = 1,  // from the current position
  kStreamSeekEnd = 2,      // from the end
};

// What a stream says about itself. Times are 100-ns intervals since
// 1601-01-01 UTC.
struct StreamStatistics {
  const char16_t* name = nullptr;  // never given
  uint32_t type = 0;               // 2: a stream
  uint64_t size = 0;
  uint64_t modificationTime = 0;
  uint64_t creationTime = 0;
  uint64_t accessTime = 0;
  uint32_t mode = 0;  // 0x40: others may read and write it too
  uint32_t locksSupported = 0;
  CodecGuid classId;
  uint32_t stateBits = 0;
  uint32_t reserved = 0;
};
inline constexpr uint32_t kStreamStatisticsTypeStream = 2;
inline constexpr uint32_t kStreamShareDenyNone = 0x40;

// Now, in the unit of StreamStatistics (from CalendarSeconds, so the headless
// clock drives it).
uint64_t StreamTimeNow();

// The three layers of the stream: identity and references, sequential reads
// and writes, positioned access. Objects are released through Release, never
// deleted by their users.
class CodecObject {
 public:
  // Sets *out to this object with a new reference for the ids it answers to,
  // else to null with kStreamNoInterface.
  virtual StreamResult QueryInterface(const CodecGuid& id, void** out) = 0;
  virtual uint32_t AddRef() = 0;
  virtual uint32_t Release() = 0;

 protected:
  ~CodecObject() = default;
};

class SequentialStream : public CodecObject {
 public:
  // Reads up to n bytes; *count (when given) receives how many came. Fewer
  // than n at the end of the data.
  virtual StreamResult Read(void* buffer, uint32_t n, uint32_t* count) = 0;
  // *count (when given) receives how many bytes were written.
  virtual StreamResult Write(const void* data, uint32_t n, uint32_t* count) = 0;

 protected:
  ~SequentialStream() = default;
};

class CodecStream : public SequentialStream {
 public:
  virtual StreamResult Seek(int64_t offset, uint32_t origin, uint64_t* new_position) = 0;
  virtual StreamResult SetSize(uint64_t size) = 0;
  virtual StreamResult CopyTo(CodecStream* target, uint64_t n, uint64_t* read, uint64_t* written) = 0;
  virtual StreamResult Commit(uint32_t flags) = 0;
  virtual StreamResult Revert() = 0;
  virtual StreamResult LockRegion(uint64_t offset, uint64_t n, uint32_t lock_type) = 0;
  virtual StreamResult UnlockRegion(uint64_t offset, uint64_t n, uint32_t lock_type) = 0;
  virtual StreamResult Stat(StreamStatistics* out, uint32_t flag) = 0;
  virtual StreamResult Clone(CodecStream** out) = 0;

 protected:
  ~CodecStream() = default;
};

// The ids QueryInterface is asked for.
extern const CodecGuid kCodecObjectId;
extern const CodecGuid kSequentialStreamId;
extern const CodecGuid kCodecStreamId;

// ---------------------------------------------------------------------------
// The registry

// Flags of a codec record.
inline constexpr uint32_t kCodecEncoder = 0x1;
inline constexpr uint32_t kCodecDecoder = 0x2;
inline constexpr uint32_t kCodecSupportsBitmap = 0x4;

struct ImageCodecInfo {
  CodecGuid classId;   // names the codec
  CodecGuid formatId;  // the picture format, as GetCodecImageFormat reports it
  const char16_t* codecName;
  const char16_t* formatDescription;  // "BMP", "JPEG", "GIF", "TIFF", "PNG", "JP2"
  const char16_t* filenameExtension;  // patterns separated by ';', e.g. "*.TIF;*.TIFF"
  const char16_t* mimeType;
  uint32_t flags;
  uint32_t version;
  // The byte patterns a picture of the format begins with, each signatureSize
  // bytes, with their masks.
  uint32_t signatureCount;
  uint32_t signatureSize;
  const uint8_t* signaturePatterns;
  const uint8_t* signatureMasks;
};

// The decoder and encoder records in registry order; count receives how many.
const ImageCodecInfo* ImageDecoders(int32_t& count);
const ImageCodecInfo* ImageEncoders(int32_t& count);

extern const CodecGuid kImageFormatBmp;
extern const CodecGuid kImageFormatJpeg;
extern const CodecGuid kImageFormatGif;
extern const CodecGuid kImageFormatTiff;
extern const CodecGuid kImageFormatPng;
extern const CodecGuid kImageFormatJp2;

// ---------------------------------------------------------------------------
// Bitmaps

enum class CodecStatus : int32_t {
  kOk = 0,
  kGenericError = 1,
  kInvalidParameter = 2,
  kOutOfMemory = 3,
  kWrongState = 4,         // a lock over a lock, an unlock without one
  kNotSupported = 5,       // a pixel format, lock or save this bitmap cannot do
  kUnknownImageFormat = 6, // no decoder recognises the data, or its header is broken
  kDecodeFailed = 7,       // the pixel data is broken or ends early
  kEncodeFailed = 8,       // the encoder failed or the stream took fewer bytes than written
  kUnknownEncoder = 9,
};

// Pixel formats of bitmaps and locks. 32 bits ARGB: one 0xAARRGGBB word a
// pixel (bytes blue, green, red, alpha), straight alpha. 16 bits grey: one
// 16-bit level a pixel, machine order. 8 bits indexed: one palette index a pixel.
enum PixelFormat : int32_t {
  kPixelFormat8bppIndexed = 0x30803,
  kPixelFormat16bppGrayScale = 0x101004,
  kPixelFormat32bppARGB = 0x26200A,
};

struct BitmapRect {
  int32_t x = 0;
  int32_t y = 0;
  int32_t width = 0;
  int32_t height = 0;
};

enum BitmapLockMode : uint32_t {
  kLockRead = 1,
  kLockWrite = 2,
};

// A locked rectangle: row y of it starts at scan0 + y x stride bytes. The
// stride of the locks here is always positive.
struct LockedBits {
  int32_t width = 0;
  int32_t height = 0;
  int32_t stride = 0;
  PixelFormat format = kPixelFormat32bppARGB;
  void* scan0 = nullptr;
};

inline constexpr uint32_t kPaletteHasAlpha = 0x1;
inline constexpr uint32_t kPaletteGrayScale = 0x2;
inline constexpr uint32_t kPaletteHalftone = 0x4;

struct ImagePalette {
  uint32_t flags = 0;
  uint32_t count = 0;  // at most 256
  uint32_t entries[256] = {};  // 0xAARRGGBB
};

// Encoder settings: each one value of type kEncoderValueLong.
struct EncoderParameter {
  CodecGuid category;
  uint32_t valueType = 0;
  uint32_t value = 0;
};
inline constexpr uint32_t kEncoderValueLong = 4;
// 0..100: JPEG and JPEG 2000 (100 is lossless for JPEG 2000).
extern const CodecGuid kEncoderQuality;
// Bits a pixel to write where the format offers a choice (8 writes a 16-bit
// grey bitmap as 8-bit grey).
extern const CodecGuid kEncoderColorDepth;

class CodecBitmap;

// Recognises the picture at position 0 of the stream and reads its header;
// the pixels are decoded as they are locked, so the stream must stay alive (it
// is referenced) until the bitmap is disposed. kUnknownImageFormat when no
// decoder takes the data.
CodecStatus LoadCodecImage(CodecStream* stream, CodecBitmap** out);
// The format id of a loaded picture.
CodecStatus GetCodecImageFormat(const CodecBitmap* bitmap, CodecGuid* format);
CodecStatus GetCodecImageSize(const CodecBitmap* bitmap, int32_t* width, int32_t* height);
// Pixels per inch; 0 when the picture does not say.
CodecStatus GetCodecImageResolution(const CodecBitmap* bitmap, float* horizontal, float* vertical);

// A bitmap of cleared pixels in memory of its own.
CodecStatus CreateCodecBitmap(int32_t width, int32_t height, PixelFormat format, CodecBitmap** out);
// A bitmap over the caller's pixels, which must outlive it; nothing is copied.
CodecStatus CreateCodecBitmapOver(int32_t width, int32_t height, int32_t stride, PixelFormat format, void* scan0,
                                  CodecBitmap** out);
// The palette of an 8-bit indexed bitmap.
CodecStatus SetCodecBitmapPalette(CodecBitmap* bitmap, const ImagePalette& palette);
CodecStatus SetCodecBitmapResolution(CodecBitmap* bitmap, float horizontal, float vertical);

// One lock at a time. A loaded picture locks for reading in 32 bits ARGB or 16
// bits grey (any source converts: grey levels expand to ARGB, colour averages
// to grey, 16-bit samples round to 8 bits); a bitmap in memory locks in its own
// format, for reading or writing. kDecodeFailed when the picture's data for
// the rectangle is broken.
CodecStatus LockCodecBitmap(CodecBitmap* bitmap, const BitmapRect& rect, uint32_t mode, PixelFormat format,
                            LockedBits* out);
CodecStatus UnlockCodecBitmap(CodecBitmap* bitmap, LockedBits* locked);

// Writes a bitmap in memory with the encoder of that class id at the stream's
// position. kEncodeFailed when the encoder or the stream fails.
CodecStatus SaveCodecBitmap(CodecBitmap* bitmap, CodecStream* stream, const CodecGuid& encoder,
                            const EncoderParameter* parameters, int32_t parameter_count);

// Null does nothing.
void DisposeCodecBitmap(CodecBitmap* bitmap);

}  // namespace plat
