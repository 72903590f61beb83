/*
 * Moves pixels both ways between a sticker sheet and up to eight full-size pictures, and writes a
 * sheet to disk. LoadSheet pastes the stickers into planes_ and, for a sheet without a grid,
 * records their rectangles in kept_. SliceIntoSheet goes by those records while they last and by
 * grid_ otherwise; both ways cut through CutInto, then set the sheet's size and build its preview
 * last. SetGrid and FreePlanes drop the records, whereas replacing a single picture keeps them.
 * The set owns its pictures, while the pieces cut from them pass to the sheet.
 */
#include "app/layers/sticker_sheet_planes.h"

#include <algorithm>
#include <cmath>

#include "app/layers/sticker_sheet.h"
#include "framework/core/file_stream.h"
#include "framework/core/file_utils.h"
#include "framework/core/mem_file.h"
#include "framework/imaging/image.h"
#include "framework/imaging/image_copy.h"
#include "framework/imaging/image_depths.h"
#include "framework/imaging/image_format_dispatch.h"
#include "framework/imaging/pixel_navigator.h"

namespace {

constexpr int32_t kRowOrder[kStickerPlaneCount] = {0, 4, 1, 5, 2, 6, 3, 7};

bool IsColourPlaneIndex(int32_t plane) { return plane == 0 || plane == 4; }

// The caller owns the result and has to test it for null and for HasPixels(), since a picture can
// exist without its pixel memory.
CImageBase* MakePlanePicture(int32_t plane, int32_t width, int32_t height) {
  if (IsColourPlaneIndex(plane)) return new CImage(width, height);
  return new CImage8(width, height);
}

// A 4 x 3 grid needs a picture of at least 8 x 6 pixels.
bool IsGridSource(const CImageBase* image, Point grid) {
  return image != nullptr && image->HasPixels() != 0 && image->GetWidth() >= 2 * grid.x &&
         image->GetHeight() >= 2 * grid.y;
}

// A rectangle wholly outside comes out with its edges crossed, so the result has to pass IsEmpty()
// before its width or height is used.
Rect Clipped(const Rect& rect, int32_t width, int32_t height) {
  return {std::max(rect.left, 0), std::max(rect.top, 0), std::min(rect.right, width), std::min(rect.bottom, height)};
}

// The part of the sticker's plane that falls inside the picture, at its place.
ResultCode CopyPlaneInto(CImageBase* picture, CImageBase* plane, const Rect& place) {
  const Rect into = Clipped(place, picture->GetWidth(), picture->GetHeight());
  if (into.IsEmpty()) return kResultSuccess;
  const Rect from{into.left - place.left, into.top - place.top, into.right - place.left, into.bottom - place.top};
  // The plane may be smaller than the place, so the source is clipped a second time and the target
  // shrunk to match. With a place from -10 to 40 and a plane 50 wide, source columns 10 to 49 go
  // to picture columns 0 to 39.
  const Rect within = Clipped(from, plane->GetWidth(), plane->GetHeight());
  if (within.IsEmpty()) return kResultSuccess;
  const Rect target{into.left, into.top, into.left + within.Width(), into.top + within.Height()};
  const bool was_compressed = plane->IsCompressed() != 0;
  if (was_compressed && plane->Decompress() != kResultSuccess) return kResultOutOfMemory;
  ResultCode code = kResultOutOfMemory;
  {
    CImNavBase source(plane, &within);
    CImNavBase destination(picture, &target);
    if (source.IsValid() != 0 && destination.IsValid() != 0) code = CopyNavigatorPixels(&destination, &source);
  }
  // The plane belongs to the sticker, so it is compressed again if it was before. The block above
  // ends the navigators first, so none is still open on the pixels at this point.
  if (was_compressed) (void)plane->Compress();
  return code;
}

}  // namespace

CStickerPlaneSet::CStickerPlaneSet(int32_t most_cells) : most_cells_(std::max(most_cells, 1)) {}

CStickerPlaneSet::~CStickerPlaneSet() { FreePlanes(); }

CImageBase* CStickerPlaneSet::GetPlane(int32_t plane) const {
  return plane >= 0 && plane < kStickerPlaneCount ? planes_[plane] : nullptr;
}

// The old picture is destroyed, so pointers got earlier from GetPlane for this plane are no longer
// valid. Kept sticker places stay, and the new picture will be cut by them.
CImageBase* CStickerPlaneSet::NewPlane(int32_t plane) {
  if (plane < 0 || plane >= kStickerPlaneCount) return nullptr;
  ClearPlane(plane);
  planes_[plane] = IsColourPlaneIndex(plane) ? static_cast<CImageBase*>(new CImage())
                                             : static_cast<CImageBase*>(new CImage8());
  return planes_[plane];
}

void CStickerPlaneSet::ClearPlane(int32_t plane) {
  if (plane < 0 || plane >= kStickerPlaneCount || planes_[plane] == nullptr) return;
  planes_[plane]->destroy(1);
  planes_[plane] = nullptr;
}

void CStickerPlaneSet::FreePlanes() {
  // The kept places go together with the pictures, since they describe rectangles in them;
  // ClearPlane on its own leaves them.
  for (int32_t plane = 0; plane < kStickerPlaneCount; ++plane) ClearPlane(plane);
  (void)kept_.SetCount(0);
}

ResultCode CStickerPlaneSet::LoadPlaneFile(int32_t plane, const vCFPath& file) {
  if (plane < 0 || plane >= kStickerPlaneCount) return kResultBadParameter;
  vCFile stream;
  const ResultCode opened = stream.Open(&file, 0);
  if (opened != kResultSuccess) return opened;
  ResultCode code = kResultInvalidFile;
  // The format is tested before NewPlane, because NewPlane destroys the picture now in the plane.
  // The test reads from the stream, hence the rewind before decoding.
  if (IsSupportedImage(&stream) != 0) {
    CImageBase* image = NewPlane(plane);
    code = image == nullptr ? kResultOutOfMemory : stream.Rewind();
    if (code == kResultSuccess) code = LoadImageFromStream(&stream, image, nullptr);
    if (code != kResultSuccess) ClearPlane(plane);
  }
  (void)stream.Close();
  return code;
}

int32_t CStickerPlaneSet::FirstFilledPlane() const {
  // With planes 1 and 4 filled the answer is 4.
  for (const int32_t plane : kRowOrder)
    if (planes_[plane] != nullptr) return plane;
  return -1;
}

int32_t CStickerPlaneSet::ClampCells(int32_t count) const { return std::clamp(count, 1, most_cells_); }

void CStickerPlaneSet::SetGrid(int32_t columns, int32_t rows) {
  grid_ = {ClampCells(columns), ClampCells(rows)};
  // The comparison uses the clamped grid, so asking for 0 x 0 on a gridless sheet gives 1 x 1 and
  // keeps the places. Once dropped they do not come back by setting 1 x 1 again; only LoadSheet
  // records them.
  if (!(grid_ == kept_grid_)) (void)kept_.SetCount(0);
}

ResultCode CStickerPlaneSet::CutInto(CStickerSheet* sheet, CImageBase* image, const Rect& cell, int32_t sticker,
                                     uint32_t plane) {
  if (cell.IsEmpty()) return kResultSuccess;
  CImageBase* piece = MakePlanePicture(static_cast<int32_t>(plane), cell.Width(), cell.Height());
  if (piece == nullptr) return kResultOutOfMemory;
  if (piece->HasPixels() == 0) {
    piece->destroy(1);
    return kResultOutOfMemory;
  }
  ResultCode code = kResultOutOfMemory;
  {
    // The navigators live in a block of their own so that they are finished before the piece is
    // handed over or destroyed.
    CImNavBase source(image, &cell);
    CImNavBase target(piece);
    if (source.IsValid() != 0 && target.IsValid() != 0) code = CopyNavigatorPixels(&target, &source);
  }
  // On success the piece belongs to the sheet. On failure it is still ours and is destroyed here.
  if (code == kResultSuccess) code = sheet->SetStickerPlane(sticker, plane, piece);
  if (code != kResultSuccess) piece->destroy(1);
  return code;
}

ResultCode CStickerPlaneSet::SliceCell(CStickerSheet* sheet, CImageBase* image, int32_t column, int32_t row,
                                       uint32_t plane) const {
  if (sheet == nullptr || plane >= kStickerPlaneCount) return kResultBadParameter;
  if (image == nullptr || image->HasPixels() == 0) return kResultOutOfMemory;
  const int64_t w = image->GetWidth();
  const int64_t h = image->GetHeight();
  // Both edges come from the same formula, so neighbouring cells meet without a gap or overlap and
  // the last one ends at the picture's edge: 100 pixels in 3 columns are cut at 0, 33, 66 and 100.
  // The products are 64-bit so that they cannot overflow. Column and row must lie within the grid.
  const Rect cell{static_cast<int32_t>(w * column / grid_.x), static_cast<int32_t>(h * row / grid_.y),
                  static_cast<int32_t>(w * (column + 1) / grid_.x), static_cast<int32_t>(h * (row + 1) / grid_.y)};
  const int32_t index = grid_.x * row + column;
  const ResultCode code = CutInto(sheet, image, cell, index, plane);
  if (code != kResultSuccess) return code;
  if (CSticker* sticker = sheet->GetStickerAt(index)) {
    const Vec2 at = sticker->GetGridPosition();
    // Two negative coordinates mean that no position is set. The first plane cut for a sticker
    // sets it, and later planes or a position given earlier leave it alone. Column 1, row 0 of a 4
    // x 2 grid gives (0.375, 0.25).
    if (at.x < 0.0f && at.y < 0.0f) {
      sticker->SetGridPosition({std::clamp((static_cast<float>(column) + 0.5f) / static_cast<float>(grid_.x), 0.0f, 1.0f),
                                std::clamp((static_cast<float>(row) + 0.5f) / static_cast<float>(grid_.y), 0.0f, 1.0f)});
    }
  }
  return kResultSuccess;
}

ResultCode CStickerPlaneSet::SliceKeptPlaces(CStickerSheet* sheet) const {
  for (int32_t i = 0; i < kept_.count; ++i) {
    const KeptPlace& place = kept_.data[i];
    for (uint32_t plane = 0; plane < kStickerPlaneCount; ++plane) {
      CImageBase* image = planes_[plane];
      if (image == nullptr) continue;
      if (image->HasPixels() == 0) return kResultOutOfMemory;
      // A picture put in after the sheet was laid out is cut in its own
      // proportions.
      const int64_t w = image->GetWidth();
      const int64_t h = image->GetHeight();
      // For a laid-out area 400 wide and a picture 800 wide, a rectangle from 100 to 150 is cut
      // from 200 to 300. The division is safe from zero because LoadSheet records no places for an
      // area with a zero side.
      const Rect scaled{static_cast<int32_t>(place.rect.left * w / kept_area_.x),
                        static_cast<int32_t>(place.rect.top * h / kept_area_.y),
                        static_cast<int32_t>(place.rect.right * w / kept_area_.x),
                        static_cast<int32_t>(place.rect.bottom * h / kept_area_.y)};
      const ResultCode code = CutInto(sheet, image, Clipped(scaled, image->GetWidth(), image->GetHeight()),
                                      place.index, plane);
      if (code != kResultSuccess) return code;
    }
    // The recorded position is put back as it was. The centre of the rectangle would not do, as
    // clipping at the sheet's edge shifts it.
    if (CSticker* sticker = sheet->GetStickerAt(place.index)) sticker->SetGridPosition({place.x, place.y});
  }
  sheet->SetSize(kept_area_.x, kept_area_.y);
  return sheet->BuildPreview();
}

ResultCode CStickerPlaneSet::SliceIntoSheet(CStickerSheet* sheet) const {
  if (sheet == nullptr) return kResultBadParameter;
  if (kept_.count > 0) return SliceKeptPlaces(sheet);
  if (!IsGridSource(planes_[0], grid_) && !IsGridSource(planes_[4], grid_)) return kResultHandled;
  sheet->SetGrid(grid_.x, grid_.y);
  for (int32_t row = 0; row < grid_.y; ++row) {
    for (int32_t column = 0; column < grid_.x; ++column) {
      for (uint32_t plane = 0; plane < kStickerPlaneCount; ++plane) {
        if (planes_[plane] == nullptr) continue;
        const ResultCode code = SliceCell(sheet, planes_[plane], column, row, plane);
        if (code != kResultSuccess) return code;
      }
    }
  }
  // Read only after the cutting, since cells can differ by a pixel: 100 pixels in 3 columns give
  // pieces of 33, 33 and 34, so the sheet becomes 102 wide.
  const Point largest = sheet->GetMaxStickerSize();
  sheet->SetSize(largest.x * grid_.x, largest.y * grid_.y);
  return sheet->BuildPreview();
}

ResultCode CStickerPlaneSet::LoadSheet(CStickerSheet* sheet) {
  if (sheet == nullptr) return kResultBadParameter;
  const Point area = sheet->GetSize();
  // Tested before FreePlanes, so a refused sheet leaves the set untouched. 4096 x 4096 just
  // passes; the 64-bit product keeps huge sides from wrapping into the allowed range.
  if (area.x < 0 || area.y < 0 || static_cast<int64_t>(area.x) * area.y > kMaxSheetPlanePixels) {
    return kResultFileReadWriteError;
  }
  FreePlanes();
  const bool gridless = !sheet->HasGrid();
  grid_ = gridless ? Point{1, 1} : Point{ClampCells(sheet->GetGrid().x), ClampCells(sheet->GetGrid().y)};
  // No clamped grid equals -1 x -1, so a sheet with a grid never matches in SetGrid.
  kept_grid_ = gridless ? grid_ : Point{-1, -1};
  kept_area_ = area;
  if (area.x == 0 || area.y == 0) return kResultSuccess;

  for (int32_t index = 0; index < sheet->GetStickerCount(); ++index) {
    CSticker* sticker = sheet->GetStickerAt(index);
    if (sticker == nullptr) continue;
    const Vec2 at = sticker->GetGridPosition();
    const Point size = sticker->GetSize();
    const int32_t cx = static_cast<int32_t>(std::lround(static_cast<double>(at.x) * area.x));
    const int32_t cy = static_cast<int32_t>(std::lround(static_cast<double>(at.y) * area.y));
    // The position is the sticker's centre: at 0.25 of a 400 wide area, a 51 wide sticker covers
    // 75 to 126.
    const Rect place{cx - size.x / 2, cy - size.y / 2, cx - size.x / 2 + size.x, cy - size.y / 2 + size.y};
    bool placed = false;
    for (int32_t plane = 0; plane < kStickerPlaneCount; ++plane) {
      CImageBase* source = sticker->GetPlane(plane);
      if (source == nullptr) continue;
      // A picture is made only when the first sticker with this plane turns up, so planes that no
      // sticker uses stay null and are skipped when cutting.
      if (planes_[plane] == nullptr) {
        planes_[plane] = MakePlanePicture(plane, area.x, area.y);
        if (planes_[plane] == nullptr || planes_[plane]->HasPixels() == 0) {
          ClearPlane(plane);
          return kResultOutOfMemory;
        }
      }
      const ResultCode code = CopyPlaneInto(planes_[plane], source, place);
      if (code != kResultSuccess) return code;
      placed = true;
    }
    // Stickers without a plane or wholly outside the area have no pixels to cut and get no record.
    // The sticker's own index is stored, so gaps in the numbering survive the next cut.
    if (gridless && placed && !Clipped(place, area.x, area.y).IsEmpty()) {
      KeptPlace kept;
      kept.index = index;
      kept.rect = Clipped(place, area.x, area.y);
      kept.x = at.x;
      kept.y = at.y;
      if (kept_.Add(kept) != kResultSuccess) return kResultOutOfMemory;
    }
  }
  return kResultSuccess;
}

// The sheet is first written into memory, so a failure in Write() returns before the target is
// touched. One usable sticker is enough to go ahead.
ResultCode WriteStickerSheetFile(CStickerSheet* sheet, const vCFPath& target) {
  if (sheet == nullptr) return kResultBadParameter;
  bool any = false;
  for (int32_t i = 0; i < sheet->GetStickerCount() && !any; ++i) {
    const CSticker* sticker = sheet->GetStickerAt(i);
    any = sticker != nullptr && sticker->IsUsable() != 0;
  }
  if (!any) return kResultHandled;
  vCMemFile bytes;
  const ResultCode code = sheet->Write(&bytes, 1);
  if (code != kResultSuccess) return code;
  if (bytes.Rewind() != kResultSuccess) return kResultFileReadWriteError;
  return WriteFileReplacing(target, bytes);
}
