#pragma once
// The common base of every entry of a canvas's layer list: paint layers (and
// the text and sticker layers derived from them) and the three kinds of group
// marker, which are plain CLayerBase objects.
//
// The list is flat, ordered from the bottom (index 0) to the top. A group is a
// run of entries: its closing marker at the lowest index, its members above,
// its opening marker at the highest index. The base holds the display
// properties every entry has, the values the layer manager's group pass
// derives from the entry's place in that run, the property record of the
// painting file, and the work rows through which a group composites its
// members during a merge.
#include <atomic>
#include <cstdint>

#include "app/layers/layer_blend_modes.h"
#include "app/layers/layer_residency.h"
#include "framework/core/array.h"
#include "framework/core/cmd_target.h"
#include "framework/core/geometry.h"
#include "framework/core/mem_block.h"
#include "framework/core/result_codes.h"
#include "framework/core/wide_string.h"
#include "framework/imaging/pixel.h"
#include "platform/locks.h"

class vCStream;
class vCProgress;
class CImage16;
class CLayerManagerCanvas;
struct CanvasResizeRecord;

// The kind of a layer.
using LayerType = int32_t;
enum : LayerType {
  kLayerTypeNewBlank = -1,       // in requests only: a paint layer marked as added automatically
  kLayerTypePaint = 0,           // CLayer
  kLayerTypeGroupExpanded = 1,   // opening marker of a group shown open in the layer list
  kLayerTypeGroupCollapsed = 2,  // opening marker of a group shown closed
  kLayerTypeGroupEnd = 3,        // closing marker
  kLayerTypeText = 4,            // text layer (derived from CLayer)
  kLayerTypeSticker = 5,         // sticker layer (derived from CLayer)
};

inline bool IsGroupOpening(LayerType type) { return type == kLayerTypeGroupExpanded || type == kLayerTypeGroupCollapsed; }
inline bool IsGroupMarker(LayerType type) { return type >= kLayerTypeGroupExpanded && type <= kLayerTypeGroupEnd; }
// Types with paint cells.
inline bool IsPaintBearing(LayerType type) {
  return type == kLayerTypePaint || type == kLayerTypeText || type == kLayerTypeSticker;
}

// The name a closing marker gets when it is created.
inline constexpr const char16_t* kGroupEndName = u"</Layer group>";
// Names longer than this are cut when the layer is written.
inline constexpr int32_t kMaxLayerNameLength = 250;

// Tags of the layer property record.
enum : uint32_t {
  kTagPaintProperties = 0xFF003302,  // outer tag of a paint layer's property record
  kTagGroupProperties = 0xFF003301,  // outer tag of a group marker's
  kTagExtraProperties = 0xFF003481,  // outer tag of a text or sticker layer's
  kTagLayerName = 0xFF003300,
  kTagNamePadding = 0xFF003309,
  kTagBlendMode = 0xFF003201,
  kTagBumpBlendMode = 0xFF003304,
  kTagVisible = 0xFF003307,
  kTagOpacity = 0xFF003308,
  kTagLayerType = 0xFF003303,
  kTagPreserveTransparency = 0xFF00330B,
  kTagExtraFlag = 0xFF00330C,
  kTagPreservePixels = 0xFF00330E,
  kTagPreservePosition = 0xFF00330F,
  kTagLockAll = 0xFF003310,
  // Containers whose children the property reader walks as if they were its own.
  kTagPaintLayerRecord = 0xFF003086,
  kTagStickerLayerRecord = 0xFF003C80,
  kTagTextLayerRecord = 0xFF003380,
};

// A group opening marker's work row for one worker slot: a row of pixels and
// the row its members would otherwise have been composited into.
struct GroupRowBuffer {
  CMemBlockT<CPixel> pixels;
  CPixel* savedRow = nullptr;
};

// What GetHierarchyInfo fills; the first word is the caller's.
struct LayerHierarchyInfo {
  int32_t callerWord = 0;
  int32_t layerType = 0;
  int32_t groupDepth = 0;
  int32_t groupIndex = 0;
  float effectiveOpacity = 0.0f;
  int32_t listed = 0;
  int32_t effectiveVisible = 0;
};

// The perspective block a layer record may carry: four corner points and a
// 16-byte rectangle, 48 bytes.
struct PerspectiveBlock {
  Vec2 corners[4];
  int32_t rect[4] = {0, 0, 0, 0};
};
static_assert(sizeof(PerspectiveBlock) == 48);

class CLayerBase : public vCCmdTarget, public CLayerResidency {
 public:
  // The defaults of a fresh layer (type -1 until the creator sets it) and the
  // next unique id.
  CLayerBase();
  ~CLayerBase() override;
  CLayerBase(const CLayerBase&) = delete;
  CLayerBase& operator=(const CLayerBase&) = delete;

  // 1 for types 0, 4 and 5 (null gives 0).
  static int32_t IsPaintLayer(const CLayerBase* layer);

  // ---- the layer's slots; the base behaviour is that of a group marker ----
  virtual ResultCode SetSizeFromPair(const CanvasResizeRecord& record);
  virtual ResultCode Rotate90(int32_t clockwise);
  virtual ResultCode Flip();
  virtual int32_t IsEmpty();
  virtual int32_t GetWidth() const;
  virtual int32_t GetHeight() const;
  virtual Point* GetExtent(Point* out) const;
  virtual ResultCode SetSize(int32_t width, int32_t height);
  virtual ResultCode ResizeImage(int32_t width, int32_t height);
  // 6 for a layer of another type; else the size and display properties
  // (not the name, type, hierarchy values or id).
  virtual ResultCode CopyFrom(CLayerBase* other);
  virtual ResultCode BeginTransformAt(Vec2 point);
  virtual ResultCode HitTest(Vec2 point);
  virtual void AdjustForCanvasResize(const CanvasResizeRecord& record, Point oldSize);
  // The layer's record in a painting file or on the clipboard. The base
  // writes the property record alone; skipLockFlags leaves the lock flags out.
  virtual ResultCode Write(vCStream* stream, int32_t ignored, int32_t withDocumentPaper, CImage16* mask16,
                           int32_t skipLockFlags, vCProgress* progress);
  // Reads a record's chunks from the stream's position on, over payloadSize
  // bytes; see the implementation for what is refused.
  virtual ResultCode ReadProperties(vCStream* stream, int64_t payloadSize, vCProgress* progress);
  // The in-memory form the undo records keep.
  virtual ResultCode WriteVariant(vCStream* stream);
  virtual ResultCode WriteRasterCopy(vCStream* stream, int32_t ignored, int32_t withDocumentPaper,
                                     vCProgress* progress);
  virtual ResultCode BeginTransform();
  virtual void CapturePerspectivePlane();
  ResultCode PageOut() override;
  ResultCode PageIn() override;
  int32_t IsResident() override;
  virtual ResultCode UpdateEffects(const Rect& rect, CLayerManagerCanvas* canvas);
  virtual void SetCanvas(CLayerManagerCanvas* canvas);
  // One chunk of a record; *size may be enlarged by a handler that reads
  // chunks following its own.
  virtual ResultCode ReadChunk(vCStream* stream, uint32_t tag, int64_t* size, vCProgress* progress);

  // ---- the property record ----
  // pad gives the name the room of 250 characters; skipLocks leaves the lock
  // flags out. A name above 250 characters is cut in place first.
  ResultCode WriteProperties(vCStream* stream, int32_t pad, int32_t skipLocks);

  vCString GetName() const { return name; }
  void GetHierarchyInfo(LayerHierarchyInfo* out) const;

  // ---- group steps of a merge ----
  // The step of a closing or opening marker for one row, on worker slot 0:
  // a closing marker starts its group (buffered or passed through), an
  // opening marker ends it. Other layer types do nothing. 5 when the group's
  // work row cannot be had: the caller must not composite that band.
  ResultCode CompositeGroupRow(const vCArray<CLayerBase*>& layers, int32_t index, int32_t rowWidth, int32_t rowY,
                               CPixel** destination, float* opacityFactor);
  // The same for one pixel on a worker slot, with the caller's function.
  ResultCode CompositeGroupPixel(int32_t slot, const vCArray<CLayerBase*>& layers, int32_t index,
                                 CPixel** pixel, float* opacityFactor, LayerBlendFunction* function);

  // Work rows of a group opening marker, one per worker slot, each of at
  // least the layer's width. Slots are never shared: a slot that cannot be
  // had answers 5 (or null) instead of another slot's row.
  ResultCode EnsureGroupRowBuffers(int32_t slot);
  ResultCode SetSavedRow(CPixel* row, int32_t slot);
  CPixel* GetSavedRow(int32_t slot);
  CPixel* GetRowBuffer(int32_t slot);
  void FreeGroupRowBuffers();
  int32_t GetRowBufferCount() const { return rowBuffers.count; }
  // The pixels every work row holds: the layer's width, at least 1.
  int32_t GetRowBufferPixels() const { return width > 0 ? width : 1; }

  // The program-wide counter the unique ids come from; for tests.
  static int32_t PeekNextUniqueId();

  // ---- fields ----
  float opacity = 1.0f;
  int32_t visible = 1;
  LayerBlendModeId blendMode = kLayerBlendNormal;
  int32_t bumpBlendMode = 0;
  vCString name;
  LayerType layerType = -1;
  int32_t preserveTransparency = 0;
  int32_t preservePixels = 0;
  int32_t preservePosition = 0;
  int32_t lockAll = 0;
  int32_t extraFlag = 0;
  Vec2 storedOffset;
  int32_t storedOffsetPresent = 0;
  int32_t groupDepth = 0;
  int32_t groupIndex = -1;
  float effectiveOpacity = 1.0f;
  int32_t listed = 1;
  int32_t effectiveVisible = 1;
  int32_t autoAdded = 0;
  int32_t height = 0;
  int32_t width = 0;
  // A pass-through group's opacity factor between its two markers' steps. Bands
  // of one pass reach it at once; they all store the same value (it depends
  // only on the enclosing groups), so a relaxed atomic word is all it needs.
  std::atomic<float> savedOpacityFactor{1.0f};
  int32_t uniqueId = 0;
  PerspectiveBlock storedBlock;
  int32_t storedBlockPresent = 0;

 protected:
  // Locked for paint: lockAll or preservePixels; for position: lockAll or
  // preservePosition.
  bool IsPaintLocked() const { return lockAll != 0 || preservePixels != 0; }
  bool IsPositionLocked() const { return lockAll != 0 || preservePosition != 0; }
  // The notice of a refused change of a locked layer, answered as the result.
  ResultCode SendLockedNotice();

 private:
  // The entry of a slot with at least width pixels, under the lock; null
  // when it cannot be had.
  GroupRowBuffer* SlotEntryLocked(int32_t slot);

  vCArray<GroupRowBuffer> rowBuffers;
  plat::SrwLock lock;
};

// Messages the layers send.
enum : uint32_t {
  kMessageLayerLocked = 0xFF0010D8,       // to the UI manager: a change of a locked layer was refused
  kMessagePaperSettings = 0xFF001006,     // fill or apply a PaperSettings record
  kMessageLayersChanged = 0xFF001001,     // a layer's paper or content changed; with 1 the list changed
  kMessageIsLiveGrainImage = 0xFF001028,  // to the backbone: is the sender address a live grain image
  kMessageSetCurrentLayer = 0xFF001004,   // to the backbone: make the layer at *(int32_t*)param current
  kMessageBeforeLayerChange = 0xFF00000D, // to the backbone, before the list changes
  kMessageLayerRemoved = 0xFF001012,      // to the UI manager: an entry was dropped (its index)
  kMessageLayerCellsChanged = 0xFF000011, // to the backbone: one layer's cells changed (its index)
};
