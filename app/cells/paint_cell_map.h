#pragma once
// The paint of one layer: a width x height grid of paint cells kept in tiles
// of 128 x 128 cells that exist only where something was written. A missing
// tile reads as 128 x 128 empty cells, so an untouched area costs one null
// entry of the tile table.
//
// Beside the paint tiles the map keeps a parallel table of transit tiles:
// per-stroke scratch tiles of 16-bit coverage or 32-bit ARGB colour that the
// airbrush family paints into and that the end of the stroke merges into the
// cells and frees.
//
// Threads. A stroke's work items run on workers and ask for tiles at once.
// Tiles are created on first write under the map's lock with a second look
// under it, so two workers asking for one missing tile get the same tile, and
// a new entry is published (release) only once its tile is fully built;
// entries are read without the lock (acquire). Two work items never write the
// same cell. Everything else (Resize, Clear, moving and swapping tiles, the
// whole-map operations, file reading and writing) runs on the main thread
// while no stroke paints into the map, without the lock.
//
// Paging. A map can be moved out to a temporary file while its layer is idle
// (PageOut) and brought back (PageIn); its entries then hold file positions
// instead of tiles and the page-file reference is set. Navigators bring a
// paged-out map in for their lifetime; the whole-map readers read the page
// file tile by tile and leave the map paged out, and the whole-map rebuilds
// bring it in and send it out again. Operations that only move entries keep
// to the paged-out form (positions are zeroed, never deleted, and move with
// the page file).
#include <atomic>
#include <cstdint>

#include "app/cells/paint_cell.h"
#include "app/cells/tile_image.h"
#include "framework/core/cmd_target.h"
#include "framework/core/geometry.h"
#include "framework/core/mem_block.h"
#include "framework/core/result_codes.h"
#include "framework/imaging/gamma_tables.h"
#include "framework/imaging/pixel.h"
#include "framework/imaging/pixel_navigator.h"
#include "platform/locks.h"

class vCFRef;
class vCStream;
class CCloneBrushSource;
class CImage16;
struct CanvasResizeRecord;
struct TransformRecord;
struct PlaneBufferRequest;

// A transit tile: 16-bit coverage, or 32-bit ARGB colour (alpha the coverage)
// when made with a non-zero format.
class CTransitTile : public CTileImage {
 public:
  explicit CTransitTile(int32_t format);
  ~CTransitTile() override;

  // Tiles are not kept in the resource files: both answer 10.
  ResultCode GetFromRes(const vCString& name, vCStream* stream, ResourceFileIndex* index) override;
  ResultCode GetFromRes(int32_t id, vCStream* stream, ResourceFileIndex* index) override;
};

// Mixes a paint colour into a cell colour: (out, cell colour, paint colour,
// gamma tables) -> out.
using CellColourMixer = CPixel* (*)(CPixel* out, CPixel cell, CPixel paint, const GammaTable* tables);

// How the transit commit reshapes coverage when the curve is on.
struct TransitCurve {
  float threshold = 0.0f;
  float riseFraction = 0.0f;
  float plateauFraction = 0.0f;
  float fallFraction = 0.0f;
  float floorLevel = 0.0f;
};

// The weight (0 for none; 256 x strength at full coverage) with which the
// commit lays a cell's 16-bit transit coverage, through the curve when it
// is on. The layer effects read pending strokes by the same weight.
uint32_t TransitCoverageWeight(uint32_t coverage, float strength, int32_t curveOn, const TransitCurve& curve);

class CPaintCellMap : public vCBaseObject {
 public:
  // 128 x 128 cells, 64 bits a pixel, allocated at construction.
  class CPaintCellTile : public CTileImage {
   public:
    CPaintCellTile();
    ~CPaintCellTile() override;

    // Tiles are not kept in the resource files: both answer 10.
    ResultCode GetFromRes(const vCString& name, vCStream* stream, ResourceFileIndex* index) override;
    ResultCode GetFromRes(int32_t id, vCStream* stream, ResourceFileIndex* index) override;

    // Cell (x, y) of the tile is element y x 128 + x; null without pixels.
    CPaintCell* GetCells() const { return reinterpret_cast<CPaintCell*>(pixels_); }

    // Blends each cell toward the same cell of the other tile by the weight
    // 255 - (255 - hi)(255 - lo) / 255 of the mask value at that position
    // (hi and lo its two bytes), over min(128, mask size). 0 without effect
    // for a null or invalid mask or a null other tile; 5 when either tile has
    // no pixels.
    ResultCode BlendThroughMask(CPaintCellTile* other, CImNav16* mask);
  };

  // A navigator over a paint tile or a rectangle of one.
  class CPaintCellTileNav : public CImNavBase {
   public:
    explicit CPaintCellTileNav(CPaintCellTile* tile, const Rect* rect = nullptr) : CImNavBase(tile, rect) {}
    ~CPaintCellTileNav() override;

    CPaintCell* GetCells() const { return static_cast<CPaintCell*>(row_); }
    CPaintCell* GetRow(int32_t y) const { return GetCells() + static_cast<intptr_t>(y) * stride_; }

    void Fill(const CPaintCell& cell);
    // Bilinear colour at a 16.16 position of the area, every cell outside the
    // area taken as colour 0; 0 unless -1 <= x >> 16 < width and
    // -1 <= y >> 16 < height. Writes *out and answers out.
    CPixel* SampleColour(CPixel* out, int32_t x, int32_t y) const;
  };

  // Entries of the two tables. While the map is paged out a tile entry holds
  // the file position of its tile instead (never dereferenced).
  using TileEntry = std::atomic<CPaintCellTile*>;
  using TransitEntry = std::atomic<CTransitTile*>;
  static_assert(TileEntry::is_always_lock_free && TransitEntry::is_always_lock_free);

  // Empty and unsized.
  CPaintCellMap();
  // Sized at once; a failed sizing leaves it unsized (tested with IsSized).
  CPaintCellMap(int32_t width, int32_t height);
  virtual ~CPaintCellMap();
  // Runs the destructors; bit 0 of flags also frees the object's block.
  virtual void destroy(int32_t flags);

  CPaintCellMap(const CPaintCellMap&) = delete;
  CPaintCellMap& operator=(const CPaintCellMap&) = delete;

  // 0 at once when sized and already of this size (the paint stays).
  // Otherwise drops all paint and transit tiles and sizes both tables for the
  // new size: 6 for a negative size, 5 when a table cannot be grown (the map
  // is then unsized).
  ResultCode Resize(int32_t width, int32_t height);
  // {0, 0, width, height}.
  Rect GetBounds() const { return bounds_; }
  int32_t IsSized() const { return sized_; }
  // Removes all paint; size and transit tiles stay.
  void Clear();

  // Tile positions: count, columns and rows of the table.
  int32_t GetTileCount() const { return tiles_.size; }
  int32_t GetTileColumns() const { return TileColumns(bounds_.right); }
  int32_t GetTileRows() const { return TileRows(bounds_.bottom); }

  // The tile at a position, created when missing unless noCreate is set
  // (null when it cannot be made, or for a position outside the table).
  // Several workers may call this at once on one map.
  CPaintCellTile* GetTileLocked(int32_t index, int32_t noCreate);
  // The same without the lock, for code that creates tiles where no other
  // thread creates tiles in this map at the same time.
  CPaintCellTile* GetTile(int32_t index, int32_t noCreate);
  // The tile of a position taken out of the table, now the caller's (null
  // when there is none, or while the map is paged out); and an owned tile put
  // at a position that holds none (false, the tile still the caller's,
  // otherwise). For code that alone changes this map's tiles.
  CPaintCellTile* TakeTile(int32_t index);
  bool PlaceTile(int32_t index, CPaintCellTile* tile);
  // As GetTileLocked on the transit table; a new tile takes the map's transit
  // format, and creating one marks transit paint present.
  CTransitTile* GetTransitTileLocked(int32_t index, int32_t noCreate);
  // Deletes every transit tile and clears the transit format and the present flag.
  void FreeTransitTiles();
  // The end of a stroke: lays the coverage gathered in the transit tiles into
  // the cells with one paint colour (0xAARRGGBB) and moves gloss and metal toward
  // their targets, then frees the transit tiles. With keepTransparency the
  // cells keep their alpha. A failure (the page-in's) leaves the transit tiles.
  ResultCode CommitTransitTiles(uint32_t paint, uint32_t glossTarget, uint32_t metalTarget, int32_t keepTransparency);
  // The clone brush's form: each covered cell takes the source cell at the
  // clone offset by the coverage. 6 for 32-bit transit; 5 when the row
  // buffers cannot be had; the page-in's and the source composite's errors
  // are answered and leave the transit tiles.
  ResultCode CommitCloneTransit(CCloneBrushSource* tool, int32_t keepTransparency);

  // Moves every tile (or file position, with the page file) into the same
  // position of the target and leaves this map empty. The target is cleared
  // when it has this map's size, else resized to it (that error is answered).
  // 6 for a null or unsized target, or this map itself.
  ResultCode MoveTilesTo(CPaintCellMap* target);
  // Exchanges all tile entries and page files with a sized map of the same
  // size; 6 otherwise, with nothing changed. Transit tiles stay.
  ResultCode SwapTiles(CPaintCellMap* other);

  // The union of the squares of all positions holding a tile (or a file
  // position), clipped to the bounds; {0, 0, 0, 0} when there is none.
  Rect GetTileBounds() const;
  // The same for the transit tiles: where a commit changes cells.
  Rect GetTransitTileBounds() const;
  // Adds the square {col x 128, row x 128, + 128, + 128} of every position
  // holding a tile (or a file position) to a region, unclipped: appended
  // without merging when the region is empty at the start, merged otherwise.
  // Answers the region's first failure, where it stops.
  template <typename Region>
  ResultCode AddTileRectsToRegion(Region& region) const;

  // The transit tiles' kind: 0 16-bit coverage, else 32-bit colour. Set
  // before a stroke's workers start.
  int32_t GetTransitFormat() const { return transitFormat_; }
  void SetTransitFormat(int32_t format) { transitFormat_ = format; }
  // Set once a transit tile has been created since the last FreeTransitTiles:
  // the end of the stroke has a commit to do.
  int32_t IsTransitPresent() const { return transitPresent_.load(std::memory_order_acquire); }
  int32_t GetTransitTileCount() const { return transitTiles_.size; }

  // The mixer of the transit commits: GammaMixPixel unless set otherwise.
  CellColourMixer GetColourMixer() const { return colourMixer_; }
  void SetColourMixer(CellColourMixer mixer) { colourMixer_ = mixer; }
  // Scale of the transit coverage at commit; 1.0 at first.
  float GetTransitStrength() const { return transitStrength_; }
  void SetTransitStrength(float strength) { transitStrength_ = strength; }
  int32_t IsTransitCurveOn() const { return transitCurveOn_; }
  void SetTransitCurveOn(int32_t on) { transitCurveOn_ = on; }
  const TransitCurve& GetTransitCurve() const { return transitCurve_; }
  void SetTransitCurve(const TransitCurve& curve) { transitCurve_ = curve; }

  // Whole-map cell operations (main thread, no stroke painting). On a map
  // whose tiles are out in a page file, the readers read the file tile by tile
  // and leave it paged out; the rebuilds bring it in and send it out again.

  // 1 when every cell of every tile is empty, else 0.
  int32_t IsEmpty() const;
  // Deletes every all-empty tile; 1 when no painted cell is left, else 0.
  int32_t ReleaseEmptyTiles();
  // 1 when the position holds no tile afterwards (out of range, missing, or
  // all empty and released; also a tile whose pixels cannot be locked, which
  // stays), 0 when its tile holds paint.
  int32_t ReleaseTileIfEmpty(uint32_t index);
  // 1 when no cell of any tile has a non-zero second word, else 0.
  int32_t HasOnlyColour() const;

  // Bounding boxes, right and bottom exclusive, {-1, -1, -1, -1} when nothing
  // is found. Painted: non-empty cells, leaving out those whose value in a
  // 16-bit mask of exactly the map's size has the high byte 0xFF (a mask of
  // another size is ignored). Opaque: colour words above 0x7EFFFFFF.
  // Transit: non-zero coverage, or colours with alpha.
  void GetPaintedBounds(Rect* out, CImageBase* mask = nullptr) const;
  void GetOpaqueBounds(Rect* out) const;
  void GetTransitBounds(Rect* out) const;

  // The colour at a fractional position, bilinear between the four cells
  // around it (outside cells and missing tiles transparent); 0 unless
  // -1 <= floor(x) < width and -1 <= floor(y) < height. Writes *out.
  void SampleColour(CPixel* out, float x, float y) const;

  // Takes the source's size and a copy of every source tile holding paint;
  // all old paint is dropped. 5 when a tile cannot be made, 6 for a null or
  // unsized source or this map itself.
  ResultCode CopyFrom(const CPaintCellMap* source);
  // The canvas resize of the record: 6 for a negative size, 0 at once for
  // the same size; otherwise the old cells are placed at the record's offset
  // (cells pushed outside are lost) or stretched to the new size, and the map
  // takes the new size. 5 when the scratch map or the new tables cannot be had.
  ResultCode ResizeContent(const CanvasResizeRecord& record);
  // Quarter turn: clockwise non-zero sends (x, y) to (height - 1 - y, x),
  // zero to (y, width - 1 - x); the map becomes height x width. Source tiles
  // go as soon as their row of tiles is done.
  ResultCode Rotate90(int32_t clockwise);
  // Half turn: (x, y) to (width - 1 - x, height - 1 - y).
  ResultCode Rotate180();

  // Whether the tiles are out in a page file.
  int32_t IsPagedOut() const { return pageFile_.load(std::memory_order_acquire) != nullptr ? 1 : 0; }

  // ---- paging: the whole map out to a temporary file and back ----

  ResultCode PageOut();
  ResultCode PageIn();
  // Puts one tile's cells at a position, resident or paged out.
  ResultCode StoreTile(int32_t index, CPaintCellTile* tile);

  // ---- plane encoding: one cell field of the map as a stored plane ----

  // The plane's size in bytes, header included, and whether the run-length
  // form is chosen (*runLength 1) or the raw one (0).
  uint64_t EstimatePlaneSize(CImNav16* mask, int32_t kind, int32_t* runLength);
  // The estimates of kinds 0 to count - 1 (at most the five) in one walk over
  // the cells, each equal to EstimatePlaneSize's.
  void EstimatePlaneSizes(CImNav16* mask, int32_t count, uint64_t* sizes, int32_t* runLength);
  // raw is 1 exactly when the estimate chose the raw form; the bytes written
  // equal the estimate.
  ResultCode WritePlane(vCStream* stream, CImNav16* mask, int32_t kind, int32_t raw);
  // The planes of kinds 0 to count - 1, one after another, each behind the
  // 32-bit tag and its 64-bit size (the estimates, with their forms): the
  // bytes of each WritePlane behind WriteUInt32(tag) and WriteUInt64(size).
  // All planes are made in one walk over the cells, each written at its own
  // place in the stream, which is left behind the last one.
  ResultCode WritePlanes(vCStream* stream, CImNav16* mask, int32_t count, const uint64_t* sizes,
                         const int32_t* runLength, uint32_t tag);
  ResultCode ReadPlane(vCStream* stream, int32_t expectedKind);
  // Planes of kinds first to first + count - 1, whose headers start at
  // starts[], read in one walk over the cells: the cells ReadPlane of each in
  // turn leaves. ends[] receive where each plane's rows end and *together 1;
  // with *together 0 nothing was read (a plane of another size than the map's,
  // or the cell-by-cell reference form): the caller reads them in turn.
  ResultCode ReadPlanesTogether(vCStream* stream, int32_t first, int32_t count, const int64_t* starts, int64_t* ends,
                                int32_t* together);
  // A filter plug-in's plane buffer filled from the request's area of cells
  // (toCells 0), or its samples written back into the cells' colours. A
  // buffer of another size than the area is a scaled view: it can only be
  // read (writing answers 6). The area is clipped to the map and the
  // buffer's window moved with it.
  ResultCode ExchangePlaneBuffer(const PlaneBufferRequest& request, int32_t toCells);

  // ---- transform: the paint carried through a transform record ----

  // Renders the map into a new map of the given size through the record
  // (only cells where the 16-bit mask lets paint go move, when one is given)
  // and takes over its tiles.
  ResultCode Transform(const TransformRecord& record, int32_t width, int32_t height, CImage16* mask);

 private:
  // Creates the entry's object under the lock unless another thread did.
  template <typename Tile, typename Make>
  static Tile* CreateOnce(std::atomic<Tile*>& entry, plat::SrwLock& lock, Make make);

  void DeleteTiles();
  void DeleteTransitTiles();
  // Sends every cell of this map to map(x, y) in a scratch map of the given
  // size and takes over its tiles.
  template <typename Mapping>
  ResultCode TurnInto(int32_t width, int32_t height, Mapping mapping);
  // The tile at a position without creating it, for const readers.
  CPaintCellTile* PeekTile(int32_t index) const;
  // Drops the page file with its reference; the entries are left as they are.
  void DiscardPageFile();

  // -- private to the paging code --

  // A page file addresses its blocks with signed 32-bit offsets: at most this
  // many 131,072-byte blocks after the 4-byte header.
  static constexpr int32_t kMaxPagedTiles = 16384;

  // PageIn that says whether this call brought the tiles in (*pagedIn 1) or
  // found the map resident (0), for the navigator that must page out again
  // only what it paged in.
  ResultCode PageInReporting(int32_t* pagedIn);
  friend class CPaintCellNav;

  // Runs a rebuild of the whole map (work() -> result) on its tiles in
  // memory: a paged-out map is paged in first (that error answered, nothing
  // done) and out again afterwards, whose error is answered when the work
  // succeeded. A map too large to page out stays in memory; that is no error.
  template <typename Work>
  ResultCode WithTilesResident(Work work) {
    const int32_t wasPagedOut = IsPagedOut();
    if (wasPagedOut != 0) {
      const ResultCode in = PageIn();
      if (in != kResultSuccess) return in;
    }
    ResultCode result = work();
    if (wasPagedOut != 0) {
      const ResultCode out = PageOut();
      if (result == kResultSuccess && out != kResultHandled) result = out;
    }
    return result;
  }

  // Reads tile blocks of the page file, one at a time, into a scratch tile of
  // its own, for the readers that leave a paged-out map paged out.
  class PageFileReader {
   public:
    explicit PageFileReader(const CPaintCellMap& map);
    ~PageFileReader();
    PageFileReader(const PageFileReader&) = delete;
    PageFileReader& operator=(const PageFileReader&) = delete;

    // 0 when blocks can be read; else why not: 24 when the file object or
    // the scratch tile cannot be made, 5 when the scratch tile has no cells,
    // or the open error of the file.
    ResultCode GetStatus() const { return status_; }
    // The cells of position index in the scratch tile (valid until the next
    // Read); null for a position without a tile and for a block that cannot
    // be read, *result (when given) then 0 or the read error.
    CPaintCellTile* Read(int32_t index, ResultCode* result = nullptr);

   private:
    const CPaintCellMap& map_;
    class vCFile* file_ = nullptr;
    CPaintCellTile* scratch_ = nullptr;
    ResultCode status_ = kResultSuccess;
  };

  // -- private to the plane encoding --

  // -- private to the transform --

  // -- end of the sections --

  CMemBlockT<TileEntry> tiles_;
  CMemBlockT<TransitEntry> transitTiles_;
  int32_t transitFormat_ = 0;
  std::atomic<int32_t> transitPresent_{0};
  CellColourMixer colourMixer_;
  float transitStrength_ = 1.0f;
  int32_t transitCurveOn_ = 0;
  TransitCurve transitCurve_;
  int32_t sized_ = 0;
  Rect bounds_;
  plat::SrwLock lock_;
  // Read without the lock by the first look of paging and by workers asking
  // for tiles; set and cleared under the lock (or where nothing else runs).
  std::atomic<vCFRef*> pageFile_{nullptr};
};

template <typename Region>
ResultCode CPaintCellMap::AddTileRectsToRegion(Region& region) const {
  const bool append = region.IsEmpty();
  const int32_t columns = GetTileColumns();
  for (int32_t i = 0; i < tiles_.size; ++i) {
    if (tiles_.data[i].load(std::memory_order_acquire) == nullptr) continue;
    const int32_t left = (i % columns) * kTileSize;
    const int32_t top = (i / columns) * kTileSize;
    const Rect square{left, top, left + kTileSize, top + kTileSize};
    const ResultCode result = append ? region.AppendRect(square) : region.AddRect(square);
    if (result != kResultSuccess) return result;
  }
  return kResultSuccess;
}
