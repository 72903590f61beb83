#pragma once
// Stickers and sticker sheets: the pictures that sticker layers place, that
// the sticker spray sprays and that the sticker panes show.
//
// A sticker (CSticker) is a stack of up to eight planes in two sets of four:
// planes 0 and 4 are 32-bit colour images, the three after each an 8-bit map
// (height, gloss and a second gloss value for the relief lighting). Every
// plane of a sticker has the sticker's size (plane 4's when it is set, else
// plane 0's): a plane of another size is resampled to it when it is set, and
// the other planes follow when the size changes. Each plane keeps a pyramid
// of halved copies for drawing small, built once by PreparePyramids and
// dropped whenever a plane changes.
//
// A sticker sheet (CStickerSheet) owns its stickers by index (slots may be
// empty), lays them out over an area of its own size, optionally in a grid,
// and is known by a 16-byte GUID wherever it is used: in the library, in a
// painting, in a placed sticker. Sheets are shared: each user holds a use of
// it (Retain) and gives it back (Release); the last release frees it, so no
// user is left pointing at a freed sheet whoever goes first.
//
// The sheet record, in the machine's byte order (a sheet file is the header
// text of string 279 as 8-bit text and one zero byte, then the record):
//   0xFF003C00  the sheet chunk, holding in this order:
//     0xFF003C04  the GUID, 16 bytes (a zero GUID gets a new one on writing)
//     0xFF003C06  the name as a text line
//     0xFF003C07  int32 1 when the spray casts shadows with the sheet, else 0
//     0xFF003C01  int32 columns, int32 rows (only for a sheet with a grid)
//     0xFF003C03  the preview as a PNG file (only for a sheet with one)
//     0xFF003C05  int32 width, int32 height of the sheet's area
//     0xFF003C02  int32 sticker index, directly before each usable sticker's
//     0xFF003C40  sticker record:
//       0xFF003C41 + p  plane p as a PNG file, for each plane set
//       0xFF003C49      the grid position, two floats; (-1, -1) when unset
// Readers skip records they do not know. Sheets come from strangers: every
// size and count is checked against the bytes that hold it, a plane's
// picture may declare no more pixels than its bytes can code, and a bad
// record inside the chunk is passed over.
//
// Built and changed on the main thread. Work items of the renders read a
// prepared sticker's planes and pyramids at once; nothing changes meanwhile.
#include <atomic>
#include <cstdint>

#include "framework/core/array.h"
#include "framework/core/cmd_target.h"
#include "framework/core/geometry.h"
#include "framework/core/path.h"
#include "framework/core/result_codes.h"
#include "framework/core/wide_string.h"
#include "framework/imaging/gaussian_pyramid.h"
#include "framework/imaging/pixel.h"

class CImage;
class CImageBase;
class vCStream;

inline constexpr int32_t kStickerPlaneCount = 8;
inline constexpr int32_t kStickerGuidBytes = 16;

namespace sticker_tag {
enum : uint32_t {
  kSticker = 0xFF003C40,
  kFirstPlane = 0xFF003C41,  // + the plane's index
  kGridPosition = 0xFF003C49,
  kSheet = 0xFF003C00,
  kSheetGrid = 0xFF003C01,
  kSheetStickerIndex = 0xFF003C02,
  kSheetPreview = 0xFF003C03,
  kSheetGuid = 0xFF003C04,
  kSheetSize = 0xFF003C05,
  kSheetName = 0xFF003C06,
  kSheetShadow = 0xFF003C07,
};
}  // namespace sticker_tag

// The sheet file's header text.
inline constexpr uint32_t kStickerSheetHeaderText = 279;
// The bounds of what a sheet record may say.
inline constexpr int32_t kMaxStickerIndex = 50000;
inline constexpr int32_t kMaxSheetSide = 50000;
inline constexpr int32_t kMaxSheetGridCells = 50;
// A PNG codes at most 8 one-bit pixels a byte before its deflate, which packs
// at most 1032 bytes into one: a plane's picture declaring more pixels than
// that many a byte of it is refused before anything is allocated.
inline constexpr int64_t kMostPicturePixelsPerByte = 8 * 1032;

// The picture in the bytes into the image (32 or 8 bits, which it keeps):
// 16 when no codec takes the bytes or they declare more pixels than they can
// hold, else the decoder's result.
ResultCode DecodeStickerPicture(const uint8_t* bytes, int64_t count, CImageBase* image);

class CSticker : public vCBaseObject {
 public:
  // No planes, size (0, 0), grid position (-1, -1), not prepared.
  CSticker();
  virtual ~CSticker();
  CSticker(const CSticker&) = delete;
  CSticker& operator=(const CSticker&) = delete;

  // Every plane and pyramid goes; size (0, 0), grid position (-1, -1).
  void Clear();
  // Puts the image into the plane's slot, converted to the slot's depth
  // (32 bits for planes 0 and 4, 8 for the others) and to the sticker's size.
  // 0 when the sticker took the image (it keeps it or frees it after copying
  // it); 6 for a null image, one without pixels or an index above 7; 5 when a
  // copy cannot be made, or the copy's error: the caller then keeps the image.
  ResultCode SetPlane(uint32_t index, CImageBase* image);
  // Builds each plane's pyramid and the average colour once; 5 when a plane's
  // pixels cannot be read.
  ResultCode PreparePyramids();
  // Plane 0 or plane 4 has pixels and is at least 2 x 2.
  int32_t IsUsable() const;

  // The sticker record (tag 0xFF003C40) at the stream's position.
  ResultCode Write(vCStream* stream) const;
  // The sticker record of length bytes (its 12-byte header included) at the
  // stream's position; the stream is left at its end. 16 for a record that
  // does not fit the stream, carries another tag or size, or holds a
  // sub-record running past its end (the sticker is cleared first unless
  // the header is wrong). A plane that does not decode is left out.
  ResultCode Read(vCStream* stream, int64_t length);

  CImageBase* GetPlane(int32_t index) const {
    return index >= 0 && index < kStickerPlaneCount ? planes_[index] : nullptr;
  }
  const CGaussianPyramid* GetPyramid(int32_t index) const {
    return index >= 0 && index < kStickerPlaneCount ? &pyramids_[index] : nullptr;
  }
  Point GetSize() const { return size_; }
  // The centre of the sticker's cell as fractions of its sheet, (-1, -1) unset.
  Vec2 GetGridPosition() const { return grid_position_; }
  void SetGridPosition(Vec2 position) { grid_position_ = position; }
  int32_t IsPrepared() const { return prepared_; }
  // The alpha-weighted mean colour of plane 4, else of plane 0, with the
  // mean alpha; known once prepared.
  CPixel GetAverageColour() const { return average_colour_; }

 private:
  // A resampled copy of the plane at the size into *fitted, or null when the
  // plane is missing, already of that size or the size is not known yet.
  static ResultCode FittedCopy(uint32_t index, const CImageBase* plane, Point size, CImageBase** fitted);
  void DropPyramids();

  CImageBase* planes_[kStickerPlaneCount] = {};
  Point size_;
  Vec2 grid_position_{-1.0f, -1.0f};
  int32_t prepared_ = 0;
  CGaussianPyramid pyramids_[kStickerPlaneCount];
  CPixel average_colour_ = 0;
};

// What the summary read of a sheet file gives: the caller zeroes it and
// frees the preview unless it hands it on.
struct StickerSheetSummary {
  uint8_t guid[kStickerGuidBytes] = {};
  int32_t width = 0;
  int32_t height = 0;
  CImage* preview = nullptr;
};

class CStickerSheet : public vCBaseObject {
 public:
  // An empty sheet with one use, its maker's.
  CStickerSheet();
  CStickerSheet(const CStickerSheet&) = delete;
  CStickerSheet& operator=(const CStickerSheet&) = delete;

  void Retain() { uses_.fetch_add(1, std::memory_order_relaxed); }
  // The sheet goes with its last use.
  void Release();
  int32_t GetUseCount() const { return uses_.load(std::memory_order_relaxed); }

  // Every sticker and the preview go, the grid, the size and the largest
  // sticker size are reset, and the sheet counts as not loaded. GUID and
  // texts stay.
  void Clear();

  // Null for an index outside the slots or an empty slot.
  CSticker* GetStickerAt(int32_t index) const {
    return index >= 0 && index < stickers_.count ? stickers_.data[index] : nullptr;
  }
  // The slots, empty ones included.
  int32_t GetStickerCount() const { return stickers_.count; }
  Point GetMaxStickerSize() const { return max_sticker_size_; }
  bool HasGrid() const { return grid_.x > 0 && grid_.y > 0; }
  // Columns and rows; -1 and -1 without a grid.
  Point GetGrid() const { return grid_; }
  void SetGrid(int32_t columns, int32_t rows) { grid_ = {columns, rows}; }
  // The area sticker positions are given in.
  Point GetSize() const { return size_; }
  void SetSize(int32_t width, int32_t height) { size_ = {width, height}; }

  const uint8_t* GetGuid() const { return guid_; }
  void SetGuid(const uint8_t* guid);
  bool HasGuid() const;
  bool SameGuid(const uint8_t* guid) const;

  void SetName(const vCString& text) { name_ = text; }
  void SetDisplayName(const vCString& text) { display_name_ = text; }
  void SetCategoryName(const vCString& text) { category_name_ = text; }
  const vCString& GetName() const { return name_; }
  const vCString& GetDisplayName() const { return display_name_; }
  const vCString& GetCategoryName() const { return category_name_; }
  // What the user sees: the display name, else the name.
  const vCString& GetShownName() const { return display_name_.IsEmpty() ? name_ : display_name_; }

  // The file the sheet loads from; empty for a sheet of memory or a painting.
  const vCFRef& GetFile() const { return file_; }
  void SetFile(const vCBasePath& file) { file_.Assign(file); }
  // The 32-bit preview, owned; a new one replaces (and frees) the old.
  CImage* GetPreview() const { return preview_; }
  void SetPreview(CImage* preview);
  int32_t IsLoaded() const { return loaded_; }
  // Whether the spray casts shadows with the sheet.
  uint32_t GetShadowDefault() const { return shadow_default_; }
  void SetShadowDefault(uint32_t on) { shadow_default_ = on != 0 ? 1 : 0; }

  // Grows the slots to hold the sticker index (0 or more), makes the sticker
  // when its slot is empty (5 when it cannot be made), then hands the image
  // to its plane setter (ownership as CSticker::SetPlane); the largest
  // sticker size takes the sticker's in.
  ResultCode SetStickerPlane(int32_t sticker, uint32_t plane, CImageBase* image);

  // The sheet record, after the header with withHeader set. A zero GUID gets
  // a new one, which the sheet keeps. Only usable stickers are written; a
  // preview that cannot be coded is left out.
  ResultCode Write(vCStream* stream, int32_t withHeader);
  // A sheet from the stream's position, with or without the header; nothing
  // (0) for a loaded sheet. 16 for a chunk that is not a sheet's or does not
  // fit, a record running past it, or a sheet without a size; the sheet is
  // then cleared of its stickers and not loaded.
  ResultCode Read(vCStream* stream);
  // Reads the sheet's file when it is not loaded: the open's error, or the
  // read's. A sheet without a file is whole as it is (0).
  ResultCode EnsureLoaded();

  // The sticker whose grid position is nearest to the point (fractions of
  // the sheet), the lower index of equals; -1 without stickers.
  int32_t FindNearestSticker(Vec2 point) const;
  // The same for a pixel of the sheet's area.
  int32_t FindStickerAtPixel(Vec2 point) const;
  // The sheet becomes one sticker with the image as its plane 4 (the sheet
  // takes it on success), in a 1 x 1 grid of the image's size, with a new
  // GUID. It counts as loaded: it has no file to load from.
  ResultCode SetFromImage(CImageBase* image);
  // A new sheet of the same record (its GUID too), or null.
  CStickerSheet* Clone();

  // ---- pictures (sticker_sheet_pictures.cpp) ----
  // The preview anew: every sticker rendered as a placed sticker without a
  // shadow at its place on the sheet, the sheet fitted into 400 x 400. A
  // sheet without stickers or without an area gets none (0); 5 when the
  // picture cannot be made.
  ResultCode BuildPreview();
  // The preview (index -1, built when missing), the first sticker (-2) or
  // the sticker at the index fitted into the image, which is cleared first;
  // rendered draws the sticker as it shows on the canvas, else its colour
  // plane as it is. 6 for an image without pixels; a missing sticker leaves
  // the image cleared (0).
  ResultCode DrawInto(CImageBase* image, int32_t index, int32_t rendered);

 private:
  ~CStickerSheet();
  // One record of the sheet chunk at the stream's position.
  ResultCode ReadRecord(vCStream* stream, uint32_t tag, int64_t size);
  void PlaceUnplacedInGrid();

  std::atomic<int32_t> uses_{1};
  vCArray<CSticker*> stickers_;
  uint8_t guid_[kStickerGuidBytes] = {};
  Point size_;
  vCString category_name_;
  vCString name_;
  vCString display_name_;
  vCFRef file_;
  CImage* preview_ = nullptr;
  int32_t loaded_ = 0;
  Point max_sticker_size_;
  int32_t current_index_ = -1;
  Point grid_{-1, -1};
  uint32_t shadow_default_ = 1;
};

// A use of a sheet held for as long as the holder lives: copies hold a use
// each. Placed stickers and their records keep their sheets so.
class StickerSheetRef {
 public:
  StickerSheetRef() = default;
  // Takes a use of the sheet (none for null).
  explicit StickerSheetRef(CStickerSheet* sheet) : sheet_(sheet) {
    if (sheet_ != nullptr) sheet_->Retain();
  }
  StickerSheetRef(const StickerSheetRef& other) : StickerSheetRef(other.sheet_) {}
  StickerSheetRef& operator=(const StickerSheetRef& other) {
    Reset(other.sheet_);
    return *this;
  }
  ~StickerSheetRef() { Reset(nullptr); }

  void Reset(CStickerSheet* sheet) {
    if (sheet == sheet_) return;
    if (sheet != nullptr) sheet->Retain();
    if (sheet_ != nullptr) sheet_->Release();
    sheet_ = sheet;
  }
  CStickerSheet* Get() const { return sheet_; }
  CStickerSheet* operator->() const { return sheet_; }
  explicit operator bool() const { return sheet_ != nullptr; }

 private:
  CStickerSheet* sheet_ = nullptr;
};

// The sheets a painting uses, in order, each held while listed; it never
// lists two sheets of one GUID. Every document keeps one.
class DocumentSheetList {
 public:
  DocumentSheetList() = default;
  ~DocumentSheetList() { Clear(); }
  DocumentSheetList(const DocumentSheetList&) = delete;
  DocumentSheetList& operator=(const DocumentSheetList&) = delete;

  int32_t GetCount() const { return sheets_.count; }
  // Null outside the list.
  CStickerSheet* GetAt(int32_t index) const {
    return index >= 0 && index < sheets_.count ? sheets_.data[index] : nullptr;
  }
  // 1 when that very sheet is listed (0 for null).
  int32_t Holds(const CStickerSheet* sheet) const;
  CStickerSheet* FindByGuid(const uint8_t* guid) const;
  // 6 for null; 0 with nothing changed when a sheet of the GUID is listed;
  // else the sheet is loaded (its error answered) and appended (5 when the
  // list cannot grow).
  ResultCode Add(CStickerSheet* sheet);
  // The entry goes (its use given back); nothing outside the list.
  void RemoveAt(int32_t index);
  // The entry's sheet becomes the other one (a use taken of it).
  void ReplaceAt(int32_t index, CStickerSheet* sheet);
  void Clear();

 private:
  vCArray<CStickerSheet*> sheets_;
};

// The record the sticker spray, the panes and the script player exchange
// with the sticker manager. A sheet is named by its GUID, or by its index in
// the library while the GUID is zero; the rest belongs to one message or
// another.
struct StickerSheetQuery {
  int32_t sheetIndex = 0;
  uint8_t guid[kStickerGuidBytes] = {};
  // 0xFF0010FA, the sheet's texts.
  vCString categoryName;
  vCString displayName;
  // 0xFF0010FC, the drawing of a sheet picture: the sticker (-1 the sheet's
  // preview, -2 the first sticker), whether it was drawn, the target, the
  // background (alpha 0: none).
  int32_t stickerIndex = -1;
  int32_t rendered = 0;
  CImageBase* target = nullptr;
  uint32_t background = 0;
  // 0xFF0010FD, the sheet asked for.
  CStickerSheet* sheet = nullptr;
  // 0xFF001100, a sticker to place (x = -10000 asks for a random spot).
  float x = 0.0f;
  float y = 0.0f;
  float scale = 1.0f;
  float rotation = 0.0f;
  int32_t shadow = 0;

  bool IsGuidZero() const {
    for (const uint8_t byte : guid)
      if (byte != 0) return false;
    return true;
  }
};

// What 0xFF001109 carries: the sheet that was replaced in the documents'
// lists by a library sheet of the same GUID; placed stickers move to it.
struct StickerSheetReplacement {
  CStickerSheet* from = nullptr;
  CStickerSheet* to = nullptr;
};

// Every pixel of the image laid over the background colour (nothing when
// its alpha is 0): transparent pixels take it, opaque ones stay.
void FlattenOntoBackground(CImageBase* image, uint32_t background);

// The header check of a sheet stream at its start: 1 when the stream is
// longer than the header text and begins with it (the stream is then just
// past its zero byte), 0 when it begins otherwise (the stream back at the
// start), 2 when it is too short to hold one (left at the start); a read
// failure's code as a negative number.
int32_t ReadStickerSheetHeader(vCStream* stream);

// The GUID, size and preview of a sheet file from the stream's position
// without its stickers: 16 without the header, or when the sheet chunk is
// missing or does not fit; a failing preview's code.
ResultCode ReadStickerSheetSummary(vCStream* stream, StickerSheetSummary* summary);
// 1 when the stream (rewound) holds a sheet, with or without the header, 0
// when it does not, otherwise the read's error.
int32_t IsStickerSheetStream(vCStream* stream);

// What a placed sticker's read asks of the sticker manager above the layers:
// the sheet of the GUID, looked for in every open document's list and then
// in the library; the reading painting's list takes it (unless it lists it
// already). Null when none has it. The manager registers itself while it
// lives; without one no sheet is found.
class CStickerSheetFinder {
 public:
  virtual CStickerSheet* FindSheetForPainting(const uint8_t* guid, DocumentSheetList* reading) = 0;

 protected:
  ~CStickerSheetFinder() = default;
};
CStickerSheetFinder* GetStickerSheetFinder();
void SetStickerSheetFinder(CStickerSheetFinder* finder);
