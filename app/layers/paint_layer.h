#pragma once
// The layer that holds paint: a paint-cell map with the layer's own paper
// grain, its thumbnail and its effects. Text and sticker layers derive from it
// and replace some of its slots.
//
// Paging: a hidden layer gives up its memory (PageOut sends the map to its
// page file and drops the effect maps); PageIn brings it back under the
// layer's paging lock, so two threads that find it out do not both read the
// page file. Lock order: the paging lock, then the map's lock.
#include <cstdint>

#include "app/cells/paint_cell_map.h"
#include "app/layers/layer_base.h"
#include "app/layers/layer_effect_manager.h"
#include "app/layers/paper_settings.h"
#include "framework/imaging/image.h"
#include "platform/locks.h"

class CImage8;
class CImage16;
class CImNav16;
class CRegion;
struct TransformRecord;
struct PlaneBufferRequest;
struct TransformState;
struct PreviewDrawRequest;

// Tags of the paint layer record.
enum : uint32_t {
  kTagPaintPropertyRecord = 0xFF003087,
  kTagDocumentGrain = 0xFF003088,  // the document's grain, or the layer's in records without the document paper
  kTagLayerGrain = 0xFF003E09,
  kTagPlaneCount = 0xFF003089,
  kTagPlane = 0xFF00308A,
  kTagPerspectiveBlock = 0xFF004803,
  kTagLayerOffset = 0xFF00330D,
  kTagNegativeDepth = 0xFF003200,
  kTagGrainAddress = 0xFF00330A,
  kTagRasterCopyMarker = 0xFF003480,
};

// The paper values a layer's property record carried.
struct StoredPaper {
  float opacity = 0.0f;
  float shine = 0.0f;
  float reflect = 0.0f;
  float depth = 0.0f;
  float scale = 0.0f;
  uint32_t colour = 0;
};

class CLayer : public CLayerBase {
 public:
  // An empty, unsized paint layer: visible, blend mode 0, type 0.
  CLayer();
  ~CLayer() override;

  // Id 0xFF001006: the paper settings of the layer, read (set 0) or applied
  // (set 1) through the PaperSettings record passed as the second argument.
  ResultCode HandleMessage(uint32_t message, vCCmdTarget* sender, int32_t low, int32_t high, int32_t set) override;

  // ---- slots of the base ----
  ResultCode SetSizeFromPair(const CanvasResizeRecord& record) override;
  ResultCode Rotate90(int32_t clockwise) override;
  ResultCode Flip() override;
  int32_t IsEmpty() override;
  int32_t GetWidth() const override;
  int32_t GetHeight() const override;
  Point* GetExtent(Point* out) const override;
  ResultCode SetSize(int32_t width, int32_t height) override;
  ResultCode ResizeImage(int32_t width, int32_t height) override;
  // 6 unless both layers are plain paint layers.
  ResultCode CopyFrom(CLayerBase* other) override;
  ResultCode BeginTransformAt(Vec2 point) override;
  // 0 when the cell under the point holds paint, else 2.
  ResultCode HitTest(Vec2 point) override;
  void AdjustForCanvasResize(const CanvasResizeRecord& record, Point oldSize) override;
  // Hands the layer's content to the transform overlay as its client.
  ResultCode BeginTransform() override;
  // While perspective mode is on: the layer's plane on the front document's
  // perspective, for the dynamic renderer's second quadrilateral.
  void CapturePerspectivePlane() override;
  // The overlay's client callback of BeginTransform.
  static ResultCode TransformSessionCallback(void* layer, int32_t index, int32_t ignored, TransformState* state,
                                             int32_t phase);
  ResultCode Write(vCStream* stream, int32_t ignored, int32_t withDocumentPaper, CImage16* mask16,
                   int32_t skipLockFlags, vCProgress* progress) override;
  ResultCode WriteVariant(vCStream* stream) override;
  ResultCode WriteRasterCopy(vCStream* stream, int32_t ignored, int32_t withDocumentPaper,
                             vCProgress* progress) override;
  ResultCode PageOut() override;
  ResultCode PageIn() override;
  int32_t IsResident() override;
  ResultCode UpdateEffects(const Rect& rect, CLayerManagerCanvas* canvas) override;
  // A filter plug-in's plane buffer exchanged with the layer's cells.
  ResultCode ExchangePlaneBuffer(const PlaneBufferRequest& request, int32_t toCells) {
    return cells.ExchangePlaneBuffer(request, toCells);
  }
  void SetCanvas(CLayerManagerCanvas* canvas) override;
  ResultCode ReadChunk(vCStream* stream, uint32_t tag, int64_t* size, vCProgress* progress) override;

  // ---- the paint layer's own slots ----
  virtual uint32_t GetRecordTag() const;
  virtual ResultCode AddTileRects(CRegion& region);
  virtual void GetContentBounds(Rect* out, CImage16* mask16);
  virtual ResultCode Clear();
  virtual void ClearCellFlags();
  virtual void FlagPaintedCells();
  // On a fully opaque layer (every tile present, every alpha at least 253)
  // raises every cell's relief to the level, shaped by the layer's grain, and
  // sets its gloss to 251 and metal to 0. A layer with any transparency is
  // left as it is.
  virtual ResultCode ApplySurfaceHeight(int32_t level);
  // The alpha of the painted cells as a new 8-bit image with a margin, and
  // its canvas position; null when nothing is painted. The caller owns it.
  virtual CImage8* GetAlphaMask(int32_t margin, Point* origin);
  virtual ResultCode TransformContent(const TransformRecord& transform, Point newSize, int32_t ignoreSelection);
  // Makes the target (of any paint-layer class) carry this layer's content;
  // this layer is left without cells.
  virtual ResultCode ConvertInto(CLayer* target);
  virtual void AddPreviewDirty(const Rect& rect);
  virtual ResultCode RenderPreview(Point size);
  virtual ResultCode WritePaintProperties(vCStream* stream, int32_t absoluteDepth, int32_t withDocumentPaper);
  // Subclasses write their own chunks into the layer record.
  virtual ResultCode WriteExtraChunks(vCStream* stream, CImNav16* maskNav);
  virtual ResultCode ApplyPaperSettings(const PaperSettings& settings);
  // The thumbnail pixels of rect (preview coordinates) from the cells, over
  // the checkerboard; with a mask of the layer's size, other's cells show
  // through by the mask's weight. 5 when the preview has no pixels.
  virtual ResultCode RenderPreviewRect(const Rect& rect, Point size, CImage16* mask16, CLayer* other);
  // Renders what is stale and copies the thumbnail into the widget's image.
  virtual ResultCode DrawPreview(PreviewDrawRequest* request, Point size);
  // The whole thumbnail again, the layer fitted into it by a scaled copy.
  ResultCode RenderPreviewFull();
  // Fills the record from the layer (apply 0) or applies it (apply non-zero).
  virtual ResultCode PaperSettingsForLayer(PaperSettings* settings, int32_t apply);

  // ---- flattening ----
  // Replaces this layer's cells by the composite of layers a..b of the list
  // (this layer may be one of them): 0, 1 when the groups above b do not
  // hold together, 5 out of memory, or the locked notice's answer.
  ResultCode FlattenRange(const vCArray<CLayerBase*>& layers, int32_t a, int32_t b, vCProgress* progress);
  // Lays row `row` of this layer onto the pixels (the backdrop of a merge).
  void CompositeRowInto(int32_t layerIndex, int32_t rowWidth, int32_t row, CPixel* pixels, float factor);

  // ---- the grain ----
  // Takes a copy of the image (null removes the grain). Refused for a layer
  // with lockAll set. A failed copy leaves no grain.
  ResultCode SetGrainImage(CImage8* image);
  // Centres the grain on the front canvas.
  void UpdateGrainOffset();
  Vec2 GetGrainOffset() const { return grainOffset; }

  CPaintCellMap* GetCells() { return &cells; }
  CLayerManagerCanvas* GetCanvas() const { return canvas_; }

  // ---- fields ----
  CPaintCellMap cells;
  float grainDepth = 0.5f;  // negative: the separate depth flag is set
  float grainScale = 0.5f;
  CImage8* grainImage = nullptr;
  Vec2 grainOffset;
  CImage preview;
  Rect previewDirty;
  StoredPaper storedPaper;
  CLayerEffectManager effects;

 protected:
  // The grain, layer offset, depth flag, effects and subclass chunks a record
  // writer puts after its planes; see Write.
  ResultCode WriteRecord(vCStream* stream, int32_t withDocumentPaper, CImage16* mask16, vCProgress* progress,
                         int32_t rasterCopy);

 private:
  ResultCode ReadPropertyRecord(vCStream* stream, int64_t size);
  ResultCode ReadGrainChunk(vCStream* stream, int64_t size);
  ResultCode ReadPlanes(vCStream* stream, int64_t* size, vCProgress* progress);

  CLayerManagerCanvas* canvas_ = nullptr;
  plat::SrwLock pagingLock_;
};

// The layer as a CLayer when it bears paint (types 0, 4, 5), else null.
CLayer* AsPaintLayer(CLayerBase* layer);
