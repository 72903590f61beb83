/*
 * Copies paint cells between a tiled map, another map and pixel images, either one to one, tiled,
 * sampled at fractional positions or scaled. Reads go through ReadCell in rectangle coordinates,
 * while the bulk copies write through WriteMapCell in map coordinates and so add rect_.left and
 * rect_.top. Scaled copies build one ResampleAxis per direction, then average blocks if either
 * axis shrinks by two or more and mix neighbours otherwise. The sequential writers share cursor_,
 * remaining_ and tileIndex_, so each call starts where the last one stopped.
 */
#include "app/cells/cell_resampling.h"

#include <algorithm>
#include <cmath>

#include "app/cells/paint_cell_nav.h"
#include "framework/imaging/bilinear_mix.h"

namespace {

constexpr CPaintCell kEmptyCell{0, 0, 0, 0};

}  // namespace

// Takes rectangle coordinates. A position outside, an invalid map and a missing tile all give the
// same empty cell, so samplers can ask for neighbours past an edge. With tiles of 128, map column
// 130 is column 2 of its tile.
CPaintCell CPaintCellNav::ReadCell(int32_t x, int32_t y) {
  if (x < 0 || y < 0 || x >= width_ || y >= height_ || valid_ == 0) return kEmptyCell;
  const int32_t mx = rect_.left + x;
  const int32_t my = rect_.top + y;
  const CPaintCellMap::CPaintCellTile* tile = map_->GetTile(TileIndexOf(mx, my, columns_), 1);
  if (tile == nullptr || tile->GetCells() == nullptr) return kEmptyCell;
  return tile->GetCells()[(my & kTileMask) * kTileSize + (mx & kTileMask)];
}

// Takes map coordinates and does not check them against the rectangle, so callers keep their loops
// inside it. GetTileLocked is told whether the cell is empty: an empty cell creates no tile, yet
// it still overwrites the cell of a tile that exists.
void CPaintCellNav::WriteMapCell(int32_t x, int32_t y, const CPaintCell& cell) {
  if (valid_ == 0) return;
  CPaintCellMap::CPaintCellTile* tile = map_->GetTileLocked(TileIndexOf(x, y, columns_), cell.IsEmpty());
  if (tile == nullptr || tile->GetCells() == nullptr) return;
  tile->GetCells()[(y & kTileMask) * kTileSize + (x & kTileMask)] = cell;
}

// Hands out the next cell of the row, or null where there is no tile and none is asked for. The
// position moves on either way, so a tile created by a later call is still entered at the right
// column.
CPaintCell* CPaintCellNav::NextWritable(bool create) {
  if (remaining_ < 0) {
    ++tileIndex_;
    remaining_ = kTileMask;
    Take(0);
  }
  if (cursor_ == nullptr && create && valid_ != 0) {
    CPaintCellMap::CPaintCellTile* tile = map_->GetTileLocked(tileIndex_, 0);
    void* pixels = nullptr;
    if (tile != nullptr && tile->LockPixels(&pixels, nullptr) == kResultSuccess && pixels != nullptr) {
      tile_ = tile;
      // The column is kTileMask - remaining_. With tiles of 128, one skipped cell leaves
      // remaining_ at 126, so writing starts at column 1.
      cursor_ = static_cast<CPaintCell*>(pixels) + rowOffset_ + (kTileMask - remaining_);
    }
  }
  --remaining_;
  return cursor_ != nullptr ? cursor_++ : nullptr;
}

// Unlike NextWritable, this asks for the tile unconditionally: the caller fills the run
// afterwards, so its values cannot be tested for emptiness here.
CPaintCell* CPaintCellNav::NextWritableRun(int32_t count) {
  if (cursor_ == nullptr && valid_ != 0) {
    CPaintCellMap::CPaintCellTile* tile = map_->GetTileLocked(tileIndex_, 0);
    void* pixels = nullptr;
    if (tile != nullptr && tile->LockPixels(&pixels, nullptr) == kResultSuccess && pixels != nullptr) {
      tile_ = tile;
      cursor_ = static_cast<CPaintCell*>(pixels) + rowOffset_ + (kTileMask - remaining_);
    }
  }
  return NextRun(count);
}

// Moves on by one cell per call, even when nothing is stored. Writing a second field of the same
// cell therefore needs the row to be begun again.
void CPaintCellNav::WriteCellField(uint32_t value, CellFieldKind kind) {
  // Decides whether a missing tile is worth creating. For a colour only alpha counts: 0x00FFFFFF
  // creates nothing, 0x01000000 does. An existing tile receives the value regardless.
  const bool hasValue = kind == kCellFieldColour ? (value >> 24) != 0 : value != 0;
  CPaintCell* target = NextWritable(hasValue);
  if (target == nullptr) return;
  CPaintCell& cell = *target;
  switch (kind) {
    case kCellFieldColour: cell.colour = value; break;
    case kCellFieldHeight: cell.height = static_cast<uint16_t>(value); break;
    case kCellFieldFlag: cell.SetFlag(value & 1); break;
    case kCellFieldGloss: cell.gloss = static_cast<uint8_t>((cell.gloss & 1) | (value & 0xFE)); break;
    case kCellFieldMetal: cell.metal = static_cast<uint8_t>(value); break;
  }
}

void CPaintCellNav::FillCells(const CPaintCell* cell) {
  const CPaintCell value = cell != nullptr ? *cell : kEmptyCell;
  for (int32_t y = 0; y < height_; ++y) {
    for (int32_t x = 0; x < width_; ++x) WriteMapCell(rect_.left + x, rect_.top + y, value);
  }
}

// Raises alpha to 255 and keeps the other bits and fields. It asks for each tile as if for a
// non-empty cell, because a tile left missing would go on reading as transparent.
void CPaintCellNav::MakeOpaque() {
  if (valid_ == 0) return;
  for (int32_t y = 0; y < height_; ++y) {
    const int32_t my = rect_.top + y;
    for (int32_t x = 0; x < width_; ++x) {
      const int32_t mx = rect_.left + x;
      // A new tile's cells are all zero: they become opaque black.
      CPaintCellMap::CPaintCellTile* tile = map_->GetTileLocked(TileIndexOf(mx, my, columns_), 0);
      if (tile == nullptr || tile->GetCells() == nullptr) continue;
      tile->GetCells()[(my & kTileMask) * kTileSize + (mx & kTileMask)].colour |= 0xFF000000u;
    }
  }
}

ResultCode CPaintCellNav::CopyFromImage(CImNav* image) {
  // A walk over a map that could not be made resident neither reads nor
  // writes: its blank cells must not pass for the layer's paint.
  if (valid_ == 0) return kResultInvalidObject;
  if (image->GetWidth() <= 0 || image->GetHeight() <= 0 || image->IsValid() == 0) return kResultSuccess;
  const int32_t rows = std::min(image->GetHeight(), height_);
  const int32_t columns = std::min(image->GetWidth(), width_);
  for (int32_t y = 0; y < rows; ++y) {
    const CPixel* pixels = image->GetRow(y);
    for (int32_t x = 0; x < columns; ++x) {
      // Replaces the whole cell, so any height, gloss and metal there drop to zero.
      WriteMapCell(rect_.left + x, rect_.top + y, CPaintCell{pixels[x], 0, 0, 0});
    }
  }
  return kResultSuccess;
}

ResultCode CPaintCellNav::CopyToImage(CImNav* image) {
  if (valid_ == 0) return kResultInvalidObject;
  if (image->GetWidth() <= 0 || image->GetHeight() <= 0 || image->IsValid() == 0) return kResultSuccess;
  const int32_t rows = std::min(image->GetHeight(), height_);
  const int32_t columns = std::min(image->GetWidth(), width_);
  for (int32_t y = 0; y < rows; ++y) {
    CPixel* pixels = image->GetRow(y);
    for (int32_t x = 0; x < columns; ++x) pixels[x] = ReadCell(x, y).colour;
  }
  return kResultSuccess;
}

ResultCode CPaintCellNav::TileFromImage(CImNav* image) {
  if (valid_ == 0) return kResultInvalidObject;
  const int32_t w = image->GetWidth();
  const int32_t h = image->GetHeight();
  if (w <= 0 || h <= 0 || image->IsValid() == 0) return kResultSuccess;
  // The inner remainder has the sign of width_ - w and is smaller than w in size, so the sum never
  // goes negative. An image 30 wide over 10 cells: (10 - 30) / 2 = -10, then (30 + 10 - 1) % 30 =
  // 9. One 4 wide over 4 cells starts at column 3.
  const int32_t c0 = (w - (((width_ - w) / 2) % w) - 1) % w;
  const int32_t r0 = (h - (((height_ - h) / 2) % h) - 1) % h;
  for (int32_t y = 0; y < height_; ++y) {
    const CPixel* pixels = image->GetRow((r0 + y) % h);
    for (int32_t x = 0; x < width_; ++x) {
      WriteMapCell(rect_.left + x, rect_.top + y, CPaintCell{pixels[(c0 + x) % w], 0, 0, 0});
    }
  }
  return kResultSuccess;
}

ResultCode CPaintCellNav::CopyFromNav(CPaintCellNav* source) {
  if (valid_ == 0 || source->valid_ == 0) return kResultInvalidObject;
  if (source->width_ <= 0 || source->height_ <= 0) return kResultSuccess;
  const int32_t rows = std::min(source->height_, height_);
  const int32_t columns = std::min(source->width_, width_);
  for (int32_t y = 0; y < rows; ++y) {
    for (int32_t x = 0; x < columns; ++x) WriteMapCell(rect_.left + x, rect_.top + y, source->ReadCell(x, y));
  }
  return kResultSuccess;
}

CPixel CPaintCellNav::SampleColour(int32_t x, int32_t y) {
  // Four neighbours inside the rectangle and in one tile come from the tile's
  // rows, the tile looked up once.
  const int32_t cx = x >> 16;
  const int32_t cy = y >> 16;
  // The path below reads raw tile memory, so the right and lower neighbours must lie inside the
  // rectangle as well. Elsewhere the cell-by-cell version supplies empty cells for what is
  // outside.
  if (valid_ == 0 || cx < 0 || cy < 0 || cx + 1 >= width_ || cy + 1 >= height_) return SampleColourByCells(x, y);
  const int32_t mx = rect_.left + cx;
  const int32_t my = rect_.top + cy;
  // In a tile's last column or row the next neighbour belongs to another tile, out of reach of
  // this pointer.
  if ((mx & kTileMask) == kTileMask || (my & kTileMask) == kTileMask) return SampleColourByCells(x, y);
  const CPaintCellMap::CPaintCellTile* tile = map_->GetTile(TileIndexOf(mx, my, columns_), 1);
  if (tile == nullptr || tile->GetCells() == nullptr) return 0;  // four empty cells
  const CPaintCell* top = tile->GetCells() + (my & kTileMask) * kTileSize + (mx & kTileMask);
  const CPaintCell* bottom = top + kTileSize;
  return BilinearARGB(top[0].colour, top[1].colour, bottom[0].colour, bottom[1].colour,
                      static_cast<uint32_t>((x >> 8) & 0xFF), static_cast<uint32_t>((y >> 8) & 0xFF));
}

// Looks up each neighbour separately, which works across tile seams and past the edges.
// SampleColour has to return the same colour for the same position.
CPixel CPaintCellNav::SampleColourByCells(int32_t x, int32_t y) {
  if (x < -65536 || y < -65536 || (x >> 16) >= width_ || (y >> 16) >= height_) return 0;
  const int32_t cx = x >> 16;
  const int32_t cy = y >> 16;
  return BilinearARGB(ReadCell(cx, cy).colour, ReadCell(cx + 1, cy).colour, ReadCell(cx, cy + 1).colour,
                      ReadCell(cx + 1, cy + 1).colour, static_cast<uint32_t>((x >> 8) & 0xFF),
                      static_cast<uint32_t>((y >> 8) & 0xFF));
}

CPaintCell CPaintCellNav::SampleCell(int32_t x, int32_t y) {
  if (x < -65536 || y < -65536 || (x >> 16) >= width_ || (y >> 16) >= height_) return kEmptyCell;
  const int32_t cx = x >> 16;
  const int32_t cy = y >> 16;
  const CPaintCell c00 = ReadCell(cx, cy);
  const CPaintCell c10 = ReadCell(cx + 1, cy);
  const CPaintCell c01 = ReadCell(cx, cy + 1);
  const CPaintCell c11 = ReadCell(cx + 1, cy + 1);
  // Returns a plain zero cell, dropping colour bits that empty cells may carry under zero alpha.
  if (c00.IsEmpty() != 0 && c10.IsEmpty() != 0 && c01.IsEmpty() != 0 && c11.IsEmpty() != 0) return kEmptyCell;
  CPaintCell out = kEmptyCell;
  out.Interpolate(c00, c10, c01, c11, static_cast<uint32_t>((x >> 8) & 0xFF), static_cast<uint32_t>((y >> 8) & 0xFF));
  return out;
}

CPaintCell CPaintCellNav::SampleCellAt(float x, float y) {
  // A cast would round -0.25 up to 0; floor gives cell -1 and leaves a fraction of 0.75.
  const float fx = std::floor(x);
  const float fy = std::floor(y);
  // Compared as floats so that huge or non-finite positions never reach an
  // integer conversion.
  if (!(fx >= -1.0f && fy >= -1.0f && fx < static_cast<float>(width_) && fy < static_cast<float>(height_))) {
    return kEmptyCell;
  }
  const int32_t cx = static_cast<int32_t>(fx);
  const int32_t cy = static_cast<int32_t>(fy);
  const CPaintCell c00 = ReadCell(cx, cy);
  const CPaintCell c10 = ReadCell(cx + 1, cy);
  const CPaintCell c01 = ReadCell(cx, cy + 1);
  const CPaintCell c11 = ReadCell(cx + 1, cy + 1);
  if (c00.IsEmpty() != 0 && c10.IsEmpty() != 0 && c01.IsEmpty() != 0 && c11.IsEmpty() != 0) return kEmptyCell;
  CPaintCell out = kEmptyCell;
  // Scaled by 255 and rounded, 0.25 becomes 63.75 and then 64, the weight SampleCell takes from
  // 0x4000.
  out.Interpolate(c00, c10, c01, c11, static_cast<uint32_t>(std::nearbyint((x - fx) * 255.0f)),
                  static_cast<uint32_t>(std::nearbyint((y - fy) * 255.0f)));
  return out;
}

// Scales all cell fields from the source rectangle onto this one. One axis shrinking by two or
// more switches both to block averages, where linear has no effect; otherwise it chooses between
// linear and smoothstep weights.
ResultCode CPaintCellNav::StretchFromNav(CPaintCellNav* source, int32_t linear) {
  if (valid_ == 0 || source->valid_ == 0) return kResultInvalidObject;
  const int32_t sw = source->width_;
  const int32_t sh = source->height_;
  // ResampleAxis divides by the destination size, so empty rectangles have to leave before the
  // axes are built.
  if (sw <= 0 || sh <= 0 || width_ <= 0 || height_ <= 0) return kResultSuccess;
  const ResampleAxis ax(sw, width_);
  const ResampleAxis ay(sh, height_);
  if (ax.Shrinks() || ay.Shrinks()) {
    for (int32_t i = 0; i < height_; ++i) {
      const int32_t y0 = ay.BlockFirst(i);
      const int32_t y1 = ay.BlockEnd(i);
      for (int32_t j = 0; j < width_; ++j) {
        const int32_t x0 = ax.BlockFirst(j);
        const int32_t x1 = ax.BlockEnd(j);
        // One cell adds up to 255 * 255 = 65025 to a colour sum, so 32 bits would overflow after
        // about 66000 opaque cells.
        uint64_t alpha = 0, red = 0, green = 0, blue = 0, relief = 0, flags = 0, gloss = 0, metal = 0;
        const uint64_t n = static_cast<uint64_t>(x1 - x0) * static_cast<uint64_t>(y1 - y0);
        for (int32_t y = y0; y < y1; ++y) {
          for (int32_t x = x0; x < x1; ++x) {
            const CPaintCell c = source->ReadCell(x, y);
            const uint32_t a = c.colour >> 24;
            alpha += a;
            red += a * ((c.colour >> 16) & 0xFF);
            green += a * ((c.colour >> 8) & 0xFF);
            blue += a * (c.colour & 0xFF);
            relief += c.height;
            flags += c.gloss & 1;
            gloss += c.gloss & 0xFE;
            metal += c.metal;
          }
        }
        CPaintCell out = kEmptyCell;
        if (alpha != 0) {
          // Alpha is averaged over all n cells, colour over the alpha sum. Two opaque and two
          // empty cells give alpha 510 / 4 = 127, with the colour still the mean of the painted
          // two.
          out.colour = static_cast<uint32_t>(((alpha / n) << 24) | ((red / alpha) << 16) | ((green / alpha) << 8) |
                                             (blue / alpha));
        }
        out.height = static_cast<uint16_t>(relief / n);
        // The flag needs a strict majority: 2 of 4 leaves it off, 3 of 4 sets it. Masking the
        // gloss average keeps its bit 0 from setting the flag.
        out.gloss = static_cast<uint8_t>((flags > n / 2 ? 1 : 0) | ((gloss / n) & 0xFE));
        out.metal = static_cast<uint8_t>(metal / n);
        WriteMapCell(rect_.left + j, rect_.top + i, out);
      }
    }
    return kResultSuccess;
  }
  auto weight = [linear](const ResampleAxis& axis, int32_t index) -> uint32_t {
    if (linear != 0) return axis.Fraction(index);
    // The smooth curve pulls the mix towards the nearer cell: a quarter, 0x4000, weighs 40 here
    // but 64 in the linear case.
    return SmoothWeight(static_cast<uint32_t>(axis.Position(index) & 0xFFFF));
  };
  for (int32_t i = 0; i < height_; ++i) {
    int32_t y0, y1;
    // Past either end both indices are equal, so border cells are repeated instead of fading into
    // the empty cells outside.
    ay.Neighbours(i, &y0, &y1);
    const uint32_t wy = weight(ay, i);
    for (int32_t j = 0; j < width_; ++j) {
      int32_t x0, x1;
      ax.Neighbours(j, &x0, &x1);
      const CPaintCell c00 = source->ReadCell(x0, y0);
      const CPaintCell c10 = source->ReadCell(x1, y0);
      const CPaintCell c01 = source->ReadCell(x0, y1);
      const CPaintCell c11 = source->ReadCell(x1, y1);
      CPaintCell out = kEmptyCell;
      if (c00.IsEmpty() == 0 || c10.IsEmpty() == 0 || c01.IsEmpty() == 0 || c11.IsEmpty() == 0) {
        out.Interpolate(c00, c10, c01, c11, weight(ax, j), wy);
      }
      WriteMapCell(rect_.left + j, rect_.top + i, out);
    }
  }
  return kResultSuccess;
}

namespace {

// Two pixels of one image column mixed vertically by the fraction fy.
CPixel EdgeColourMix(CPixel upper, CPixel lower, uint32_t fy) {
  // A transparent pixel takes the other's colour so that only alpha fades.
  if ((upper >> 24) == 0) upper = (lower & 0x00FFFFFFu) | (upper & 0xFF000000u);
  if ((lower >> 24) == 0) lower = (upper & 0x00FFFFFFu) | (lower & 0xFF000000u);
  // Widens 0..255 to 0..256 so that the shift by 8 can reach the lower pixel in full: 128 becomes
  // 129 and 255 becomes 256.
  const uint32_t m = (fy * 8454401u) >> 23;
  // The values are unsigned, so the size of the difference is scaled, then added or subtracted.
  // From 255 to 0 with m = 129 and round = 127: (32895 + 127) >> 8 = 128, leaving 127.
  auto step = [m](uint32_t a, uint32_t b, uint32_t round) -> uint32_t {
    const uint32_t amount = ((b > a ? b - a : a - b) * m + round) >> 8;
    return b > a ? a + amount : a - amount;
  };
  if ((upper & 0x00FFFFFFu) == (lower & 0x00FFFFFFu)) {
    return (step(upper >> 24, lower >> 24, 127) << 24) | (upper & 0x00FFFFFFu);
  }
  CPixel out = 0;
  for (int32_t shift = 0; shift < 32; shift += 8) {
    out |= step((upper >> shift) & 0xFF, (lower >> shift) & 0xFF, 0) << shift;
  }
  return out;
}

// Alpha-weighted average colour of sums over n pixels; 0 without alpha.
CPixel AverageColour(uint64_t alpha, uint64_t red, uint64_t green, uint64_t blue, uint64_t n) {
  if (alpha == 0 || n == 0) return 0;
  return static_cast<CPixel>(((alpha / n) << 24) | ((red / alpha) << 16) | ((green / alpha) << 8) | (blue / alpha));
}

void AddColour(CPixel colour, uint64_t* alpha, uint64_t* red, uint64_t* green, uint64_t* blue) {
  const uint32_t a = colour >> 24;
  *alpha += a;
  *red += a * ((colour >> 16) & 0xFF);
  *green += a * ((colour >> 8) & 0xFF);
  *blue += a * (colour & 0xFF);
}

}  // namespace

ResultCode CPaintCellNav::StretchFromImage(CImNav* image) {
  if (valid_ == 0) return kResultInvalidObject;
  const int32_t sw = image->GetWidth();
  const int32_t sh = image->GetHeight();
  if (sw <= 0 || sh <= 0 || image->IsValid() == 0 || width_ <= 0 || height_ <= 0) return kResultSuccess;
  const ResampleAxis ax(sw, width_);
  const ResampleAxis ay(sh, height_);
  if (ax.Shrinks() || ay.Shrinks()) {
    for (int32_t i = 0; i < height_; ++i) {
      const int32_t y0 = ay.BlockFirst(i);
      // Pixels are read through plain row pointers, without the range test of ReadCell, so block
      // ends are held to the image size.
      const int32_t y1 = std::min(ay.BlockEnd(i), sh);
      for (int32_t j = 0; j < width_; ++j) {
        const int32_t x0 = ax.BlockFirst(j);
        const int32_t x1 = std::min(ax.BlockEnd(j), sw);
        uint64_t alpha = 0, red = 0, green = 0, blue = 0;
        for (int32_t y = y0; y < y1; ++y) {
          const CPixel* row = image->GetRow(y);
          for (int32_t x = x0; x < x1; ++x) AddColour(row[x], &alpha, &red, &green, &blue);
        }
        const uint64_t n = static_cast<uint64_t>(std::max(0, x1 - x0)) * static_cast<uint64_t>(std::max(0, y1 - y0));
        WriteMapCell(rect_.left + j, rect_.top + i, CPaintCell{AverageColour(alpha, red, green, blue, n), 0, 0, 0});
      }
    }
    return kResultSuccess;
  }
  for (int32_t i = 0; i < height_; ++i) {
    int32_t y0, y1;
    ay.Neighbours(i, &y0, &y1);
    const uint32_t fy = ay.Fraction(i);
    const CPixel* upper = image->GetRow(y0);
    const CPixel* lower = image->GetRow(y1);
    for (int32_t j = 0; j < width_; ++j) {
      const int64_t position = ax.Position(j);
      const int64_t whole = position >> 16;
      CPixel colour;
      // The four-pixel mix needs a real right neighbour. Enlarging 10 columns to 40, j = 0 and 1
      // lie before column 0 and j = 38 and 39 at 9 or beyond; there x0 equals x1 and only the
      // vertical mix remains.
      if (position >= 0 && whole < sw - 1) {
        const int32_t x = static_cast<int32_t>(whole);
        colour = BilinearARGB(upper[x], upper[x + 1], lower[x], lower[x + 1], ax.Fraction(j), fy);
      } else {
        int32_t x0, x1;
        ax.Neighbours(j, &x0, &x1);
        colour = EdgeColourMix(upper[x0], lower[x0], fy);
      }
      WriteMapCell(rect_.left + j, rect_.top + i, CPaintCell{colour, 0, 0, 0});
    }
  }
  return kResultSuccess;
}

ResultCode CPaintCellNav::StretchToImage(CImNav* image) {
  if (valid_ == 0) return kResultInvalidObject;
  const int32_t dw = image->GetWidth();
  const int32_t dh = image->GetHeight();
  if (dw <= 0 || dh <= 0 || image->IsValid() == 0 || width_ <= 0 || height_ <= 0) return kResultSuccess;
  const ResampleAxis ax(width_, dw);
  const ResampleAxis ay(height_, dh);
  if (!ax.Shrinks() && !ay.Shrinks()) {
    for (int32_t i = 0; i < dh; ++i) {
      int32_t y0, y1;
      ay.Neighbours(i, &y0, &y1);
      const uint32_t fy = ay.Fraction(i);
      CPixel* out = image->GetRow(i);
      for (int32_t j = 0; j < dw; ++j) {
        int32_t x0, x1;
        ax.Neighbours(j, &x0, &x1);
        // Neighbours has clamped the indices, so no empty cell from outside the rectangle is mixed
        // in to fade the border.
        out[j] = BilinearARGB(ReadCell(x0, y0).colour, ReadCell(x1, y0).colour, ReadCell(x0, y1).colour,
                              ReadCell(x1, y1).colour, ax.Fraction(j), fy);
      }
    }
    return kResultSuccess;
  }
  for (int32_t i = 0; i < dh; ++i) {
    const int32_t y0 = ay.BlockFirst(i);
    const int32_t y1 = std::min(ay.BlockEnd(i), height_);
    CPixel* out = image->GetRow(i);
    for (int32_t j = 0; j < dw; ++j) {
      const int32_t x0 = ax.BlockFirst(j);
      const int32_t x1 = std::min(ax.BlockEnd(j), width_);
      uint64_t alpha = 0, red = 0, green = 0, blue = 0;
      for (int32_t y = y0; y < y1; ++y) {
        for (int32_t x = x0; x < x1; ++x) AddColour(ReadCell(x, y).colour, &alpha, &red, &green, &blue);
      }
      const uint64_t n = static_cast<uint64_t>(std::max(0, x1 - x0)) * static_cast<uint64_t>(std::max(0, y1 - y0));
      out[j] = AverageColour(alpha, red, green, blue, n);
    }
  }
  return kResultSuccess;
}

// Builds the new content in a scratch map and touches this map's size and tiles only once that has
// succeeded. An unchanged size returns early, whatever offset or stretch the record holds.
ResultCode CPaintCellMap::ResizeContent(const CanvasResizeRecord& record) {
  const int32_t width = record.newWidth;
  const int32_t height = record.newHeight;
  if (width < 0 || height < 0) return kResultBadParameter;
  if (sized_ != 0 && bounds_.right == width && bounds_.bottom == height) return kResultSuccess;
  return WithTilesResident([&]() -> ResultCode {
    CPaintCellMap scratch(width, height);
    if (scratch.IsSized() == 0) return kResultOutOfMemory;
    ResultCode result = kResultSuccess;
    if (record.stretch == 0) {
      // This is the new canvas in old coordinates, cut to the old bounds. Offset -10 with a new
      // width of 200 covers old columns 10 to 210. Offset 20 begins at -20, is cut to 0, and the
      // copy lands at new column 20.
      const Rect from = ClipRectToRect(
          Rect{-record.offsetX, -record.offsetY, width - record.offsetX, height - record.offsetY}, bounds_);
      if (from.right > from.left && from.bottom > from.top) {
        const Rect to{from.left + record.offsetX, from.top + record.offsetY, from.right + record.offsetX,
                      from.bottom + record.offsetY};
        // Both navigators end with this block, before Resize and MoveTilesTo change the maps.
        CPaintCellNav in(this, &from);
        CPaintCellNav out(&scratch, &to);
        result = out.CopyFromNav(&in);
      }
    } else {
      CPaintCellNav in(this);
      CPaintCellNav out(&scratch);
      result = out.StretchFromNav(&in, record.smoothing == 1 ? 1 : 0);
    }
    if (result != kResultSuccess) return result;
    // Resizing comes before the move, so this map has the scratch map's dimensions when it
    // receives the tiles.
    result = Resize(width, height);
    if (result != kResultSuccess) return kResultOutOfMemory;
    return scratch.MoveTilesTo(this);
  });
}
