// The reader of the current painting-file layout: the head, the chunk loop
// and the handler of every chunk (ReadPaintingRecords), and the painting read
// into any canvas. What a handler sends goes to the backbone with the backbone
// as sender, which hands it to whichever part of the program keeps the value.
//
// Chunk sizes come from the file: a handler reads only within its chunk, and
// the loop takes the next chunk at 12 + size from this one's start, whatever
// the handler did.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "app/canvas/canvas.h"
#include "app/canvas/renderer.h"
#include "app/canvas/tracing_manager.h"
#include "app/cells/paint_cell_nav.h"
#include "app/cells/paint_mixing.h"
#include "app/cells/transform_records.h"
#include "app/document/document.h"
#include "app/document/script_manager.h"
#include "app/document/document_manager.h"
#include "app/document/gradient_manager.h"
#include "app/document/painting_contents.h"
#include "app/document/painting_file.h"
#include "app/document/painting_file_state.h"
#include "app/document/painting_generator.h"
#include "app/document/sticker_manager.h"
#include "app/layers/layer_manager.h"
#include "app/layers/layer_services.h"
#include "app/layers/paint_layer.h"
#include "app/tools/base/tool_base.h"
#include "framework/core/app_services.h"
#include "framework/core/error_report.h"
#include "framework/core/mem_file.h"
#include "framework/core/progress.h"
#include "framework/core/stream.h"
#include "framework/core/string_table.h"
#include "framework/core/tagged_chunks.h"
#include "framework/imaging/image.h"
#include "framework/imaging/image_depths.h"
#include "framework/imaging/image_format_dispatch.h"
#include "framework/imaging/pixel_navigator.h"

using namespace painting_tag;

namespace {

CPaintingFileHost* registeredHost = nullptr;
CPaintingToolboxHost* registeredToolbox = nullptr;
CPaintingSwatchHost* registeredSwatches = nullptr;
PaintingReadState readState;

constexpr int32_t kFirstToolId = 4900;
constexpr int32_t kLastToolId = 4926;

// Sends a value to the backbone by address.
template <typename T>
ResultCode SendValue(uint32_t message, T* value) {
  vCCmdTarget* backbone = PaintingBackbone();
  if (backbone == nullptr) return kResultSuccess;
  const int64_t param = ParamFromPointer(value);
  return backbone->HandleMessage(message, backbone, ParamLow(param), ParamHigh(param), 1);
}

ResultCode SendByValue(uint32_t message, int32_t value) {
  vCCmdTarget* backbone = PaintingBackbone();
  if (backbone == nullptr) return kResultSuccess;
  return backbone->HandleMessage(message, backbone, value, value < 0 ? -1 : 0, 1);
}

// Typed reads that refuse a chunk too short for the field.
ResultCode ReadInt(vCStream* stream, int64_t size, int32_t* out) {
  if (size < 4) return kResultFileReadWriteError;
  return stream->ReadInt32(*out);
}

ResultCode ReadUnsigned(vCStream* stream, int64_t size, uint32_t* out) {
  if (size < 4) return kResultFileReadWriteError;
  return stream->ReadUInt32(*out);
}

ResultCode ReadFloatValue(vCStream* stream, int64_t size, float* out) {
  if (size < 4) return kResultFileReadWriteError;
  return stream->ReadFloat(*out);
}

ResultCode ReadFloats(vCStream* stream, int64_t size, float* out, int32_t n) {
  if (size < 4 * n) return kResultFileReadWriteError;
  for (int32_t i = 0; i < n; ++i) {
    const ResultCode code = stream->ReadFloat(out[i]);
    if (code != kResultSuccess) return code;
  }
  return kResultSuccess;
}

// The description chunk: a NUL-ended UTF-16 name, then width and height.
ResultCode ReadDescriptionChunk(vCStream* stream, int64_t size, int32_t* width, int32_t* height) {
  int64_t used = 0;
  for (;;) {
    if (size - used < 2) return kResultFileReadWriteError;
    uint16_t unit = 0;
    const ResultCode code = stream->ReadUInt16(unit);
    if (code != kResultSuccess) return code;
    used += 2;
    if (unit == 0) break;
  }
  if (size - used < 8) return kResultFileReadWriteError;
  ResultCode code = stream->ReadInt32(*width);
  if (code == kResultSuccess) code = stream->ReadInt32(*height);
  return code;
}

bool IsDocumentCanvas(const CCanvas* canvas) { return canvas != nullptr && canvas->document != nullptr; }

// The description read from a file becomes the painting: the canvas of a
// document is set up through the backbone, any other sets itself up. The
// program's renderer draws nothing meanwhile: a canvas being made or resized
// is not whole until the change is.
ResultCode ApplyDescription(CProjectInfo* description, CCanvas* canvas) {
  struct RendererHold {
    RendererHold() : renderer(GetProgramRenderer()) {
      if (renderer == nullptr) return;
      earlier = renderer->suspend;
      renderer->suspend = 1;
    }
    ~RendererHold() {
      if (renderer != nullptr) renderer->suspend = earlier;
    }
    CTN3Renderer* renderer;
    int32_t earlier = 0;
  } hold;
  if (canvas != nullptr && !IsDocumentCanvas(canvas)) {
    const int64_t param = ParamFromPointer(description);
    return canvas->HandleMessage(painting_msg::kMessageApplyPaintingSettings, nullptr, ParamLow(param), ParamHigh(param), 1);
  }
  vCAppServices* app = GetAppServices();
  if (app == nullptr || app->AreTicksOn() == 0) {
    if (vCCmdTarget* backbone = PaintingBackbone()) backbone->SendToUIManagerFlagged(painting_msg::kMessageEarlyOpen, backbone, 0, 0);
  }
  return SendValue(painting_msg::kMessageApplyPaintingSettings, description);
}

ResultCode ReadToolChunk(vCStream* stream, int64_t size) {
  int32_t id = 0;
  ResultCode code = ReadInt(stream, size, &id);
  if (code != kResultSuccess) return code;
  code = stream->Seek(stream->GetPosition() - 4);
  if (code != kResultSuccess) return code;
  CPaintingFileHost* host = GetPaintingFileHost();
  const vCArray<CToolBase*>* tools = host != nullptr ? host->GetPaintingTools() : nullptr;
  if (tools == nullptr || id < kFirstToolId || id > kLastToolId) return kResultSuccess;
  for (int32_t i = 0; i < tools->count; ++i) {
    CToolBase* tool = tools->data[i];
    if (tool != nullptr && tool->GetToolId() == id) return tool->ReadSettings(stream, 1);
  }
  return kResultSuccess;
}

// The layer at the cursor of the type, made when there is none or when the
// one there is of another kind. Null when it cannot be made, the layer at the
// cursor then left in place: a painting whose records are all of a kind that
// cannot be made would otherwise lose the layer it had and keep none.
CLayerBase* LayerForRecord(CCanvas* canvas, LayerType type) {
  CLayerManager& layers = canvas->layerManager;
  const int32_t cursor = ReadState().cursor;
  if (cursor < layers.GetLayerCount()) {
    CLayerBase* at = layers.GetLayer(cursor);
    const bool fits = at != nullptr && (IsGroupMarker(type) ? IsGroupMarker(at->layerType) : at->layerType == type);
    if (fits) return at;
    if (!CLayerManager::CanMakeLayerOfType(type)) return nullptr;
    CanvasDeleteLayer(canvas, cursor);
  }
  const int32_t index = cursor < layers.GetLayerCount() ? cursor : layers.GetLayerCount();
  if (CanvasAddLayer(canvas, 0, type, index) != kResultSuccess) return nullptr;
  return layers.GetLayer(index);
}

// Reads the record that starts at chunkStart into the layer.
ResultCode ReadLayerRecord(CLayerBase* layer, vCStream* stream, int64_t chunkStart, int64_t size,
                           vCProgress* progress) {
  ResultCode code = stream->Seek(chunkStart);
  if (code != kResultSuccess) return code;
  SetPaintingReadPosition(PaintingReadPosition{ReadState().cursor, ReadState().fileVersion});
  return layer->ReadProperties(stream, kChunkHeaderSize + size, progress);
}

// An older file's paint layer may carry the canvas's paper: the bottom layer
// hands it to the layer manager, a later one gets a layer of the paper below
// it. The four paper values are taken in the record's order: shine, depth,
// reflect, scale; the ground layer's cells keep the first two as gloss and
// metal, its grain the last two as depth and scale.
ResultCode ConvertOldPaper(CCanvas* canvas, CLayer* layer) {
  PaintingReadState& state = ReadState();
  const StoredPaper paper = layer->storedPaper;
  if (state.layerManagerRead != 0 || !(paper.opacity > 0.0f) || (paper.colour >> 24) == 0) return kResultSuccess;
  CLayerManager& layers = canvas->layerManager;
  if (state.cursor == 0) {
    layers.paperColour = paper.colour | 0xFF000000u;
    layers.paperOpacity = paper.opacity;
    layers.paperShine = paper.shine;
    layers.paperDepth = paper.depth;
    layers.paperReflect = paper.reflect;
    layers.paperScale = paper.scale;
    if (layer->grainImage != nullptr) (void)layers.SetDefaultPaperImage(layer->grainImage);
    (void)layer->SetGrainImage(nullptr);
    return kResultSuccess;
  }
  CImage8* grain = layer->grainImage;
  ResultCode code = CanvasAddLayer(canvas, 0, kLayerTypePaint, state.cursor);
  if (code != kResultSuccess) return code;
  CLayer* ground = AsPaintLayer(layers.GetLayer(state.cursor));
  if (ground == nullptr) return kResultOutOfMemory;
  ground->opacity = paper.opacity;
  CPaintCell cell{};
  cell.colour = paper.colour;
  cell.height = 0;
  cell.gloss = static_cast<uint8_t>(static_cast<int32_t>(std::rint(paper.shine * 255.0f)) & 0xFE);
  cell.metal = static_cast<uint8_t>(std::rint(paper.depth * 255.0f));
  {
    CPaintCellNav nav(ground->GetCells());
    if (nav.IsValid() == 0) return kResultOutOfMemory;
    nav.FillCells(&cell);
  }
  ground->grainDepth = paper.reflect;
  ground->grainScale = paper.scale;
  if (grain != nullptr) (void)ground->SetGrainImage(grain);
  ground->autoAdded = 0;
  ++state.cursor;
  return kResultSuccess;
}

// A layer narrower or shorter than the canvas gets the canvas's size back,
// keeping what was read: narrower, it would neither show nor come back whole
// from the painting saved again. True when it was smaller.
bool GiveCanvasSize(CLayerBase* layer, const CCanvas* canvas) {
  Point extent;
  layer->GetExtent(&extent);
  if (extent.x >= canvas->width && extent.y >= canvas->height) return false;
  CanvasResizeRecord whole;
  whole.newWidth = std::max(extent.x, canvas->width);
  whole.newHeight = std::max(extent.y, canvas->height);
  (void)layer->SetSizeFromPair(whole);
  return true;
}

ResultCode ReadPaintLayerChunk(vCStream* stream, int64_t chunkStart, int64_t size, CCanvas* canvas,
                               vCProgress* progress) {
  PaintingReadState& state = ReadState();
  if (state.skipPaintRecord != 0) {
    state.skipPaintRecord = 0;
    return kResultSuccess;
  }
  state.skipProperties = 0;
  CLayer* layer = AsPaintLayer(LayerForRecord(canvas, kLayerTypePaint));
  if (layer == nullptr) {
    state.skipProperties = 1;
    return kResultOutOfMemory;
  }
  if (state.fileVersion >= kPaintingFileVersion) (void)layer->SetGrainImage(nullptr);
  // Planes read over cells already there would keep values a fresh layer
  // drops (empty cells ahead of a tile's first paint), and the painting saved
  // from it would not read back the same.
  if (state.keptUntaken != 0) layer->GetCells()->Clear();
  state.keptUntaken = 0;
  ResultCode code = ReadLayerRecord(layer, stream, chunkStart, size, progress);
  // The record is not taken, but the layer it was read into stays in the
  // painting when no record follows, at the canvas's size.
  if (GiveCanvasSize(layer, canvas) && code == kResultSuccess) code = kResultHandled;
  if (code != kResultSuccess) {
    state.skipProperties = 1;
    state.keptUntaken = 1;
    return code;
  }
  state.seen = 1;
  if (state.fileVersion < kPaintingFileVersion) {
    code = ConvertOldPaper(canvas, layer);
    if (code != kResultSuccess) return code;
  }
  layer->GetCells()->ReleaseEmptyTiles();
  layer->autoAdded = 0;
  layer->effects.DropEffectMaps();
  ++state.cursor;
  return kResultSuccess;
}

ResultCode ReadEntryChunk(vCStream* stream, int64_t chunkStart, int64_t size, CCanvas* canvas, LayerType type,
                          vCProgress* progress) {
  PaintingReadState& state = ReadState();
  state.skipProperties = 0;
  state.keptUntaken = 0;
  CLayerBase* layer = LayerForRecord(canvas, type);
  if (layer == nullptr) {
    state.skipProperties = 1;
    return kResultOutOfMemory;
  }
  const ResultCode code = ReadLayerRecord(layer, stream, chunkStart, size, progress);
  if (code != kResultSuccess) {
    state.skipProperties = 1;
    return code;
  }
  state.seen = 1;
  layer->autoAdded = 0;
  ++state.cursor;
  return kResultSuccess;
}

ResultCode ReadPropertiesChunk(vCStream* stream, int64_t chunkStart, int64_t size, CCanvas* canvas) {
  PaintingReadState& state = ReadState();
  if (state.skipProperties != 0) {
    state.skipProperties = 0;
    return kResultSuccess;
  }
  if (state.cursor <= 0) return kResultSuccess;
  CLayerBase* layer = canvas->layerManager.GetLayer(state.cursor - 1);
  if (layer == nullptr) return kResultSuccess;
  layer->autoAdded = 0;
  ResultCode code = stream->Seek(chunkStart);
  if (code != kResultSuccess) return code;
  SetPaintingReadPosition(PaintingReadPosition{state.cursor - 1, state.fileVersion});
  code = layer->ReadProperties(stream, kChunkHeaderSize + size, nullptr);
  // The property record is read by the layer's own chunk walk, so planes
  // inside it resize the cells as they would in the layer record.
  if (layer->layerType == kLayerTypePaint) (void)GiveCanvasSize(layer, canvas);
  state.seen = 1;
  return code;
}

// The payload as a memory stream of its own, for the readers that want one.
ResultCode CopyPayload(vCStream* stream, int64_t size, vCMemFile* out) {
  if (size < 0 || size > INT32_MAX) return kResultFileReadWriteError;
  ResultCode code = out->CopyFrom(*stream, stream->GetPosition(), size);
  if (code == kResultSuccess) code = out->Rewind();
  return code;
}

ResultCode ReadSelectionMaskChunk(vCStream* stream, int64_t size, CCanvas* canvas) {
  vCMemFile png;
  ResultCode code = CopyPayload(stream, size, &png);
  if (code != kResultSuccess) return code;
  CImage8 grey;
  code = LoadImageFromStream(&png, &grey, nullptr);
  if (code != kResultSuccess) return code;
  CImage16* mask = canvas->selectionMask;
  if (mask == nullptr || grey.GetWidth() != mask->GetWidth() || grey.GetHeight() != mask->GetHeight()) {
    return kResultInvalidFile;
  }
  CImNav8 from(&grey);
  CImNav16 to(mask);
  if (from.IsValid() == 0 || to.IsValid() == 0) return kResultOutOfMemory;
  for (int32_t y = 0; y < to.GetHeight(); ++y) {
    const uint8_t* source = from.GetRow(y);
    uint16_t* target = to.GetRow(y);
    for (int32_t x = 0; x < to.GetWidth(); ++x) target[x] = static_cast<uint16_t>(source[x] * 0x101u);
  }
  canvas->SetSelectionFlag(1);
  return kResultSuccess;
}

ResultCode ReadTracingImageChunk(vCStream* stream, int64_t size) {
  vCMemFile png;
  ResultCode code = CopyPayload(stream, size, &png);
  if (code != kResultSuccess) return code;
  auto* image = new CImage();
  if (image == nullptr) return kResultOutOfMemory;
  code = LoadImageFromStream(&png, image, nullptr);
  if (code != kResultSuccess || image->HasPixels() == 0) {
    image->destroy(1);
    return code != kResultSuccess ? code : kResultFileReadWriteError;
  }
  // The tracing manager of the front canvas takes the image; one that nobody
  // takes is freed.
  return HandOverTracingImage(PaintingBackbone(), image, nullptr);
}

}  // namespace

PaintingReadState& ReadState() { return readState; }

CPaintingFileHost* GetPaintingFileHost() { return registeredHost; }
void SetPaintingFileHost(CPaintingFileHost* host) { registeredHost = host; }
CPaintingToolboxHost* GetPaintingToolboxHost() { return registeredToolbox; }
void SetPaintingToolboxHost(CPaintingToolboxHost* host) { registeredToolbox = host; }
CPaintingSwatchHost* GetPaintingSwatchHost() { return registeredSwatches; }
void SetPaintingSwatchHost(CPaintingSwatchHost* host) { registeredSwatches = host; }

CDocument* FrontPaintingDocument() {
  CPaintingFileHost* host = GetPaintingFileHost();
  CDocumentManager* documents = host != nullptr ? host->GetPaintingDocuments() : nullptr;
  return documents != nullptr ? documents->GetFrontDocument() : nullptr;
}

CCanvas* FrontPaintingCanvas() {
  CDocument* document = FrontPaintingDocument();
  return document != nullptr ? document->canvas : nullptr;
}

vCCmdTarget* PaintingBackbone() { return GetGlobalBackbone(); }

CProjectInfo* GetFrontProjectInfo() {
  CDocument* document = FrontPaintingDocument();
  return document != nullptr ? &document->projectInfo : nullptr;
}

int32_t IsLoadingPainting() { return readState.loading; }

// ---- layer helpers ----

void CanvasSetCurrentLayer(CCanvas* canvas, int32_t index) {
  if (canvas != nullptr) canvas->layerManager.SetCurrentLayer(index);
}

ResultCode CanvasAddLayer(CCanvas* canvas, int32_t makeCurrent, int32_t type, int32_t index) {
  if (canvas == nullptr) return kResultBadParameter;
  return canvas->layerManager.AddLayer(makeCurrent, 0, type, index, 0);
}

void CanvasDeleteLayer(CCanvas* canvas, int32_t index) {
  if (canvas != nullptr) canvas->layerManager.DeleteLayer(index);
}

void SetLayerName(CLayerBase* layer, const vCString& name) {
  if (layer != nullptr) layer->name = name;
}

// ---- the chunks ----

ResultCode ReadPaintingRecords(vCStream* stream, uint32_t tag, int64_t size, CProjectInfo* description,
                               CCanvas* canvas, vCProgress* progress) {
  if (stream == nullptr || description == nullptr) return kResultBadParameter;
  PaintingReadState& state = ReadState();
  const int64_t chunkStart = stream->GetPosition() - kChunkHeaderSize;
  CPaintingFileHost* host = GetPaintingFileHost();
  ColourState* colours = host != nullptr ? host->GetPaintingColours() : nullptr;
  CDocument* document = canvas != nullptr ? canvas->document : nullptr;
  int32_t word = 0;
  uint32_t unsignedWord = 0;
  float value = 0.0f;
  float three[3] = {0.0f, 0.0f, 0.0f};
  ResultCode code = kResultSuccess;

  // Finding the size of a painting without its description: nothing but
  // the layers is read, and nothing leaves the reader's own canvas.
  if (state.layersOnly != 0) {
    const bool layerRecord = tag == kTagPaintLayerRecord || tag == kTagPaintProperties ||
                             tag == kTagRasterCopyMarker;
    if (!layerRecord || canvas == nullptr) return kResultSuccess;
  }

  // An embedded painting: its own chunks only. Nothing reaches the front
  // document's managers, and a scrap inside it is passed over, so that
  // scraps never nest.
  if (state.embeddedOnly != 0) {
    const bool own = tag == kTagPaintingDescription || tag == kTagLayerManager || tag == kTagPaintLayerRecord ||
                     tag == kTagPaintProperties || tag == kTagExtraProperties || tag == kTagRasterCopyMarker ||
                     tag == kTagCurrentLayer;
    if (!own || canvas == nullptr) return kResultSuccess;
  }

  // Layer records and the chunks that need a canvas.
  if (canvas != nullptr) {
    switch (tag) {
      case kTagPaintLayerRecord:
        return ReadPaintLayerChunk(stream, chunkStart, size, canvas, progress);
      case kTagGroupProperties:
        return ReadEntryChunk(stream, chunkStart, size, canvas, kLayerTypeGroupExpanded, progress);
      case kTagTextLayerRecord:
        return ReadEntryChunk(stream, chunkStart, size, canvas, kLayerTypeText, progress);
      case kTagStickerLayerRecord:
        return ReadEntryChunk(stream, chunkStart, size, canvas, kLayerTypeSticker, progress);
      case kTagPaintProperties:
      case kTagExtraProperties:
        return ReadPropertiesChunk(stream, chunkStart, size, canvas);
      case kTagRasterCopyMarker:
        state.skipPaintRecord = 1;
        return kResultSuccess;
      case kTagCurrentLayer:
        code = ReadInt(stream, size, &word);
        if (code != kResultSuccess) return code;
        CanvasSetCurrentLayer(canvas, word);
        state.seen = 1;
        state.currentIndex = word;
        return kResultSuccess;
      case kTagLayerManager:
        code = stream->Seek(chunkStart);
        if (code == kResultSuccess) code = canvas->layerManager.ReadChunks(stream);
        state.seen = 1;
        state.layerManagerRead = 1;
        return code;
      case kTagSelectionMask:
        return ReadSelectionMaskChunk(stream, size, canvas);
      case kTagLighting:
        code = ReadInt(stream, size, &word);
        if (code == kResultSuccess) canvas->reliefSwitch = word != 0 ? 1 : 0;
        return code;
      default:
        break;
    }
  }

  switch (tag) {
    case kTagPaintingDescription: {
      SetPaintingLoadScale(1.0f);
      int32_t width = 0;
      int32_t height = 0;
      code = ReadDescriptionChunk(stream, size, &width, &height);
      if (code != kResultSuccess) return code;
      if (width < kMinPaintingSide || width > kMaxPaintingSide || height < kMinPaintingSide ||
          height > kMaxPaintingSide) {
        return kResultInvalidFile;
      }
      description->width = width;
      description->height = height;
      code = ApplyDescription(description, canvas);
      state.seen = 1;
      return code;
    }
    case kTagScriptMarker:
      return ReadInt(stream, size, &word);
    case kTagToolSettings:
      return ReadToolChunk(stream, size);
    case kTagPrimaryColour:
      code = ReadUnsigned(stream, size, &unsignedWord);
      if (code == kResultSuccess && colours != nullptr) SetColourFromARGB(colours->primary, unsignedWord | 0xFF000000u);
      return code;
    case kTagMetallic:
      code = ReadFloatValue(stream, size, &value);
      return code != kResultSuccess ? code : SendValue(painting_msg::kMessageMetallic, &value);
    case kTagPigmentMixing:
      code = ReadInt(stream, size, &word);
      return code != kResultSuccess ? code : SendValue(painting_msg::kMessagePigmentMixingSwitch, &word);
    case kTagPrimaryHLS:
    case kTagSecondaryHLS:
      code = ReadFloats(stream, size, three, 3);
      if (code == kResultSuccess && colours != nullptr) {
        SetColourHLS(tag == kTagPrimaryHLS ? colours->primary : colours->secondary, three[0], three[1], three[2]);
      }
      return code;
    case kTagCurrentTool:
      code = ReadInt(stream, size, &word);
      return code != kResultSuccess ? code : SendByValue(painting_msg::kMessageSelectToolById, word);
    case kTagViewZoom:
    case kTagViewRotation:
      return ReadFloatValue(stream, size, &value);
    case kTagViewOrigin:
      return ReadFloats(stream, size, three, 2);
    case kTagResolution:
      code = ReadFloatValue(stream, size, &value);
      return code != kResultSuccess ? code : SendValue(painting_msg::kMessageResolutionValue, &value);
    case kTagUnit:
      code = ReadInt(stream, size, &word);
      return code != kResultSuccess ? code : SendValue(painting_msg::kMessageUnitValue, &word);
    case kTagSymmetry:
      if (document != nullptr) (void)document->symmetry.Read(stream, size);
      return kResultSuccess;
    case 0xFF004680:  // the grid
    case 0xFF004900:  // guides
    case 0xFF004800:  // perspective
      if (document == nullptr) return kResultSuccess;
      code = stream->Seek(chunkStart);
      return code != kResultSuccess ? code : document->ReadAidChunk(stream, tag);
    case kTagTracingShown:
      code = ReadInt(stream, size, &word);
      return code != kResultSuccess ? code : SendByValue(painting_msg::kMessageTracingShown, word != 0 ? 1 : 0);
    case kTagTracingAutoTrace:
      code = ReadInt(stream, size, &word);
      return code != kResultSuccess ? code : SendValue(painting_msg::kMessageTracingAutoTrace, &word);
    case kTagTracingFitMode:
      code = ReadInt(stream, size, &word);
      state.seen = 1;
      return code != kResultSuccess ? code : SendValue(painting_msg::kMessageTracingFitMode, &word);
    case kTagTracingStrength:
    case kTagTracingScale:
    case kTagTracingReserved: {
      code = ReadFloatValue(stream, size, &value);
      if (code != kResultSuccess) return code;
      state.seen = 1;
      if (tag == kTagTracingScale && state.fileVersion < kPaintingFileVersion) {
        value = QuadraticScaleCurve(value) * GetPaintingLoadScale();
      }
      const uint32_t message = tag == kTagTracingStrength ? painting_msg::kMessageTracingStrength
                               : tag == kTagTracingScale  ? painting_msg::kMessageTracingScale
                                                          : painting_msg::kMessageTracingReserved;
      return SendValue(message, &value);
    }
    case kTagTracingOffset: {
      int32_t pair[2] = {0, 0};
      if (size < 8) return kResultFileReadWriteError;
      code = stream->ReadInt32(pair[0]);
      if (code == kResultSuccess) code = stream->ReadInt32(pair[1]);
      state.seen = 1;
      return code != kResultSuccess ? code : SendValue(painting_msg::kMessageTracingOffset, pair);
    }
    case kTagTracingImage:
      return ReadTracingImageChunk(stream, size);
    case kTagTracingPath: {
      vCString path;
      code = stream->ReadLine(path);
      if (code != kResultSuccess) return code;
      if (path.GetLength() > size / 2) path = path.Left(static_cast<int32_t>(size / 2));
      path.TrimRightSet(vCString(u"\r\n"));
      return SendValue(painting_msg::kMessageTracingPath, &path);
    }
    case kTagReference:
    case kTagScrapReference:
    case kTagSubCanvasReference:
    case kTagStencil: {
      const uint32_t message = tag == kTagReference        ? painting_msg::kMessageLoadReference
                               : tag == kTagScrapReference ? painting_msg::kMessageLoadScrapReference
                               : tag == kTagStencil        ? painting_msg::kMessageLoadStencil
                                                           : painting_msg::kMessageLoadSubCanvasReference;
      vCCmdTarget* backbone = PaintingBackbone();
      if (backbone == nullptr) return kResultSuccess;
      // The reference and stencil readers take the stream as the sender.
      return backbone->SendToUIManagerFlagged(message, reinterpret_cast<vCCmdTarget*>(stream), ParamLow(size),
                                              ParamHigh(size));
    }
    case kTagStickerSheets:
      // The sheets a painting's stickers use: the document's list takes them.
      if (document == nullptr) return kResultSuccess;
      return ReadDocumentStickerSheets(stream, size, document);
    case kTagScriptRecording:
      state.scriptRead = 1;
      // Only a painting opened as a document goes on recording.
      if (document == nullptr || document->scriptManager == nullptr || document->canvas != canvas)
        return kResultSuccess;
      return document->scriptManager->ReadFromPainting(stream, size);
    case 0xFF004480:  // the texture fill
      if (host != nullptr) host->ReadTextureFillChunk(stream, size);
      return kResultSuccess;
    case kTagGradientList: {
      CGradientManager* gradients = host != nullptr ? host->GetPaintingGradients() : nullptr;
      return gradients != nullptr ? gradients->ReadGradientList(stream, size, 0) : kResultSuccess;
    }
    case kTagCurrentGradient: {
      CGradientManager* gradients = host != nullptr ? host->GetPaintingGradients() : nullptr;
      return gradients != nullptr ? gradients->ReadCurrentGradient(stream, size) : kResultSuccess;
    }
    case kTagToolbox: {
      CPaintingToolboxHost* toolbox = GetPaintingToolboxHost();
      if (toolbox == nullptr) return kResultSuccess;
      vCMemFile content;
      if (size > 0) {
        code = content.CopyFrom(*stream, stream->GetPosition(), size);
        if (code != kResultSuccess) return code;
      }
      content.Rewind();
      return toolbox->ReadPaintingToolbox(&content);
    }
    case kTagSwatches: {
      // The painting's local swatches: a swatch body, which the keeper reads
      // from a copy of its own (the walk has bounded the size by the list).
      CPaintingSwatchHost* swatches = GetPaintingSwatchHost();
      if (swatches == nullptr) return kResultSuccess;
      vCMemFile body;
      if (size > 0) {
        code = body.CopyFrom(*stream, stream->GetPosition(), size);
        if (code != kResultSuccess) return code;
      }
      body.Rewind();
      return swatches->ReadPaintingSwatches(&body);
    }
    default:
      // Tool presets have no reader the documents can reach yet; everything
      // else is unknown.
      return kResultSuccess;
  }
}

namespace {

// The two lines and the version of the current layout. 1 a line that cannot
// be read, 17 a wrong line, 16 a version cut off, 10 a version this reader
// does not know.
ResultCode ReadCurrentHead(vCStream* stream, int64_t limit, int32_t* version) {
  vCString line;
  if (stream->ReadLine8(line) != kResultSuccess) return kResultGenericFailure;
  if (line.GetLength() > 0) line.Delete(line.GetLength() - 1, 1);
  if (!(line == vCString(kPaintingBanner))) return kResultInvalidFile;
  if (stream->ReadLine8(line) != kResultSuccess) return kResultGenericFailure;
  if (line.GetLength() > 0) line.Delete(line.GetLength() - 1, 1);
  if (!(line == vCString(kPaintingGenerator))) return kResultInvalidFile;
  // A stream's reads come back whole at its end with what was there: the
  // bytes are counted first.
  if (limit - stream->GetPosition() < 4) return kResultFileReadWriteError;
  const ResultCode code = stream->ReadInt32(*version);
  if (code != kResultSuccess) return code;
  return IsKnownPaintingVersion(*version) ? kResultSuccess : kResultNotImplemented;
}

int64_t StreamLimit(vCStream* stream, int64_t start, int64_t length) {
  const int64_t streamLength = stream->GetLength();
  return start + length < streamLength ? start + length : streamLength;
}

}  // namespace

bool IsKnownPaintingVersion(int32_t version) {
  return version == kPaintingFileVersion || version == 0x20000 || version == 0x10000;
}

bool FindSizeWithoutDescription(vCStream* stream, int64_t length, int32_t* width, int32_t* height) {
  *width = 0;
  *height = 0;
  if (stream == nullptr) return false;
  const int64_t start = stream->GetPosition();
  const int64_t limit = StreamLimit(stream, start, length);
  int32_t version = 0;
  bool described = false;
  if (ReadCurrentHead(stream, limit, &version) == kResultSuccess && limit - stream->GetPosition() >= kChunkHeaderSize) {
    uint32_t tag = 0;
    int64_t size = 0;
    int32_t w = 0;
    int32_t h = 0;
    if (stream->ReadUInt32(tag) == kResultSuccess && stream->ReadInt64(size) == kResultSuccess &&
        tag == kTagPaintingDescription && size >= 0 && size <= limit - stream->GetPosition() &&
        ReadDescriptionChunk(stream, size, &w, &h) == kResultSuccess) {
      described = w >= kMinPaintingSide && w <= kMaxPaintingSide && h >= kMinPaintingSide && h <= kMaxPaintingSide;
    }
  }
  if (!described && stream->Seek(start) == kResultSuccess) {
    PaintingReadState& state = ReadState();
    state.layersOnly = 1;
    CCanvas own;
    CProjectInfo ownDescription;
    PaintingDamage ignored;
    (void)ReadPaintingStream(stream, vCString(), length, &ownDescription, &own, &ignored);
    state.layersOnly = 0;
    for (int32_t i = 0; i < own.layerManager.GetLayerCount(); ++i) {
      CLayer* layer = AsPaintLayer(own.layerManager.GetLayer(i));
      if (layer == nullptr || layer->autoAdded != 0) continue;
      Point extent;
      layer->GetExtent(&extent);
      *width = std::max(*width, extent.x);
      *height = std::max(*height, extent.y);
    }
    if (*width < kMinPaintingSide || *height < kMinPaintingSide || *width > kMaxPaintingSide ||
        *height > kMaxPaintingSide) {
      *width = 0;
      *height = 0;
    }
  }
  (void)stream->Seek(start);
  return *width > 0;
}

ResultCode ReadPaintingStream(vCStream* stream, const vCString& name, int64_t length, CProjectInfo* description,
                              CCanvas* canvas, PaintingDamage* damage) {
  if (stream == nullptr || description == nullptr) return kResultBadParameter;
  PaintingReadState& state = ReadState();
  vCString title;
  GetResourceString(title, kStringLoadingPainting, 0);
  vCProgress progress(100, title, vCProgress::kModeProgress);
  state.seen = 0;
  const int64_t start = stream->GetPosition();
  const int64_t end = StreamLimit(stream, start, length);
  const int32_t givenWidth = state.givenWidth;
  const int32_t givenHeight = state.givenHeight;
  state.givenWidth = 0;
  state.givenHeight = 0;

  int32_t version = 0;
  ResultCode code = ReadCurrentHead(stream, end, &version);
  // Only a head that is no painting's, or cannot be read, comes before the
  // painting is touched.
  if (code == kResultInvalidFile || code == kResultGenericFailure) return code;
  if (canvas != nullptr) canvas->tracingManager.Clear();
  description->width = 0;
  description->height = 0;
  description->name = name;
  state.layerManagerRead = 0;
  state.scriptRead = 0;
  if (code != kResultSuccess) return code;
  state.fileVersion = version;
  state.cursor = 0;
  state.skipPaintRecord = 0;
  state.skipProperties = 0;
  state.keptUntaken = 0;
  state.currentIndex = -1;
  // The first aid of each kind goes into the document's current one again.
  if (canvas != nullptr && canvas->document != nullptr) {
    canvas->document->guidesRead = 0;
    canvas->document->gridRead = 0;
    canvas->document->perspectiveRead = 0;
  }
  CPaintingContentsCheck contents;
  contents.Begin(version, damage != nullptr ? damage->savedWhole : 1);
  // A painting whose description is lost takes the size its layers have.
  if (givenWidth > 0 && givenHeight > 0) {
    description->width = givenWidth;
    description->height = givenHeight;
    if (ApplyDescription(description, canvas) == kResultSuccess) state.seen = 1;
  }

  const auto report = [&] {
    if (damage != nullptr) return;
    vCString detail = vCString(u"File = ") + name + vCString(u"     Layer = ") + vCString(state.cursor);
    ReportError(kResultFileReadWriteError, detail);
  };
  while (stream->GetPosition() < end) {
    const int64_t chunkStart = stream->GetPosition();
    // A header cut off, or a chunk that claims more than the stream holds,
    // ends the painting: the file was cut short (a copy or a save that did
    // not finish). The painter hears of it as of any damaged chunk, or the
    // painting would open as if whole, part of it missing, and a save would
    // put that over the file.
    uint32_t tag = 0;
    int64_t size = 0;
    if (end - chunkStart < kChunkHeaderSize || stream->ReadUInt32(tag) != kResultSuccess ||
        stream->ReadInt64(size) != kResultSuccess || size < 0 || size > length) {
      contents.CutShort();
      report();
      break;
    }
    const int64_t next = chunkStart + kChunkHeaderSize + size;
    const bool cut = next > end;
    contents.Meet(tag);
    ResultCode read = ReadPaintingRecords(stream, tag, size, description, canvas, &progress);
    // What a chunk cut off held is not all there, whatever its reader took.
    if (cut && read == kResultSuccess) read = kResultFileReadWriteError;
    contents.Handled(tag, read);
    if (read != kResultSuccess) report();
    if (cut) contents.CutShort();
    // A memory stream would grow to meet the seek.
    if (cut || stream->Seek(next) != kResultSuccess) break;
    (void)progress.Report(length > 0 ? static_cast<float>(static_cast<double>(next - start) / length) : 1.0f);
  }
  contents.End(state.cursor, state.currentIndex, damage);
  return kResultSuccess;
}

ResultCode ReadEmbeddedPainting(vCStream* stream, int64_t length, CProjectInfo* description, CCanvas* canvas) {
  if (stream == nullptr || description == nullptr || canvas == nullptr || IsDocumentCanvas(canvas))
    return kResultBadParameter;
  // The painting being read around it goes on where it was.
  const PaintingReadState outer = ReadState();
  const float outerScale = GetPaintingLoadScale();
  ReadState().embeddedOnly = 1;
  const ResultCode code = LoadPaintingIntoCanvas(stream, description, 1.0f, length, canvas);
  ReadState() = outer;
  SetPaintingLoadScale(outerScale);
  return code;
}

ResultCode LoadPaintingIntoCanvas(vCStream* stream, CProjectInfo* description, float scale, int64_t length,
                                  CCanvas* canvas) {
  if (canvas == nullptr || description == nullptr) return kResultBadParameter;
  const int32_t wasOperation = IsPaintingLoading();
  SetPaintingLoading(1);
  SetPaintingLoadScale(scale);
  ResultCode code = ReadPaintingStream(stream, vCString(), length, description, canvas);
  SetPaintingLoadScale(1.0f);
  SetPaintingLoading(wasOperation);
  if (code != kResultSuccess) return code;
  if (description->width == 0) description->width = canvas->width;
  if (description->height == 0) description->height = canvas->height;
  if (ReadState().seen != 0) {
    canvas->layerManager.UpdateLayerGroups();
    if (!IsDocumentCanvas(canvas)) {
      (void)canvas->HandleMessage(kMessageCanvasRedraw, nullptr, 1, 0, 1);
    } else if (vCCmdTarget* backbone = PaintingBackbone()) {
      (void)backbone->HandleMessage(kMessageCanvasRedraw, backbone, 1, 0, 1);
    }
  }
  return kResultSuccess;
}
