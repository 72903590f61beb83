// WritePainting: the painting-file bytes of a canvas. The chunks, in the order
// they are written, with the save flag that chooses each:
//
//   0xFF003002  description: UTF-16 name, NUL, int32 width, int32 height
//               (all of the low 16 flags, or kSaveDescription)
//   0xFF003081  thumbnail PNG fitted into 200 x 200      } full save, with a
//   0xFF003B00  preview PNG at full size                  } composite image
//   0xFF004285  int32 1 while a script recording is open  (full save)
//   0xFF003082  every tool's settings record, in list order          0x1
//   0xFF003B80  the document's sticker sheets (when it has any)      0x2
//   0xFF003003  primary colour ARGB, alpha 0xFF                      0x4
//   0xFF00308E  metallic float; 0xFF004000 int32 pigment mixing;
//   0xFF004240  primary HLS; 0xFF004241 secondary HLS (three floats)
//   0xFF003004  current tool id (when there is one)                  0x1
//   0xFF003083  zoom; 0xFF003084 rotation; 0xFF003085 view origin    0x8
//   0xFF003E00  the layer manager's record                           0x10
//   0xFF003101  resolution; 0xFF003400 unit; 0xFF004300 symmetry;
//               the grid, guide and perspective records and sets     0x20
//   layer records, bottom first; 0xFF00308B current layer index      0x40
//   0xFF00300F shown, 0xFF003010 auto trace, 0xFF003012 fit mode,
//   0xFF003090 strength, 0xFF003091 scale, 0xFF003092 reserved,
//   0xFF003093 offset, 0xFF003011 the image PNG (when loaded),
//   0xFF004581 its path                                              0x80
//   0xFF004780  selection mask as 8-bit grey PNG (when active)       0x400
//   0xFF003600  lighting switch                                      0x1000
//
//   0xFF004580  the toolbox's content, when a toolbox is registered   0x2000
//   0xFF00308F  the local swatches (a swatch body), when a keeper is
//               registered and holds any                           0x2000
//
// References, stencils and the chosen tool presets (0x100, 0x200,
// 0xFF004582) belong to the user interface, which hands none to the
// documents yet; their groups write nothing.
#include <algorithm>
#include <cmath>

#include "app/canvas/canvas.h"
#include "app/canvas/renderer.h"
#include "app/cells/paint_mixing.h"
#include "app/document/document.h"
#include "app/document/script_manager.h"
#include "app/document/painting_file.h"
#include "app/document/painting_generator.h"
#include "app/document/reference_record.h"
#include "app/document/sticker_manager.h"
#include "app/layers/layer_services.h"
#include "app/tools/base/tool_base.h"
#include "app/tools/stencils/stencil_manager.h"
#include "framework/core/mem_file.h"
#include "framework/core/progress.h"
#include "framework/core/stream.h"
#include "framework/core/string_table.h"
#include "framework/core/tagged_chunks.h"
#include "framework/imaging/image_codec.h"
#include "framework/imaging/image_depths.h"
#include "framework/imaging/image_format_dispatch.h"
#include "framework/imaging/image_scaling.h"
#include "framework/imaging/pixel_navigator.h"

using namespace painting_tag;

namespace {

constexpr int32_t kThumbnailSide = 200;
constexpr int32_t kStepsPerLayer = 8;
constexpr int32_t kMaxAnsweredCount = 0xFFFF;

// Keeps the file-operation flag set for the write and puts the earlier value
// back on every return.
class FileOperationScope {
 public:
  FileOperationScope() : saved_(IsPaintingLoading()) { SetPaintingLoading(1); }
  ~FileOperationScope() { SetPaintingLoading(saved_); }
  FileOperationScope(const FileOperationScope&) = delete;
  FileOperationScope& operator=(const FileOperationScope&) = delete;

 private:
  int32_t saved_;
};

// A count the user interface answers; out of range counts as none.
int32_t AskCount(uint32_t message, vCCmdTarget* sender) {
  int32_t count = 0;
  const int64_t param = ParamFromPointer(&count);
  if (sender != nullptr) sender->SendToUIManager(message, GetGlobalBackbone(), ParamLow(param), ParamHigh(param));
  return count < 0 || count > kMaxAnsweredCount ? 0 : count;
}

ResultCode WriteDescription(vCStream* stream, const CProjectInfo& description) {
  vCMemFile record;
  ResultCode code = kResultSuccess;
  const vCString& name = description.name;
  for (int32_t i = 0; i < name.GetLength() && code == kResultSuccess; ++i) code = record.WriteUInt16(name[i]);
  if (code == kResultSuccess) code = record.WriteUInt16(0);
  if (code == kResultSuccess) code = record.WriteInt32(description.width);
  if (code == kResultSuccess) code = record.WriteInt32(description.height);
  if (code != kResultSuccess) return code;
  const CMemBlock* block = record.GetBlock();
  return WriteChunkBytes(stream, kTagPaintingDescription, block != nullptr ? block->data : nullptr,
                         static_cast<int32_t>(record.GetLength()));
}

// An image as a PNG chunk, encoded in memory first so that a failed encoding
// leaves no chunk behind. With optional set an image that cannot be encoded
// is left out (0); a failed write to the stream always fails, since the
// chunks after a broken one could not be found again.
ResultCode WritePngChunk(vCStream* stream, uint32_t tag, CImageBase* image, int32_t resolution, bool optional) {
  vCMemFile png;
  ImageSaveOptions options = DefaultImageSaveOptions;
  options.horizontalResolution = resolution;
  options.verticalResolution = resolution;
  ResultCode code = SaveImageToStream(&png, image, vCString(u"PNG"), &options);
  const CMemBlock* block = png.GetBlock();
  if (code == kResultSuccess && (block == nullptr || png.GetLength() > INT32_MAX)) code = kResultOutOfMemory;
  if (code != kResultSuccess) return optional ? kResultSuccess : code;
  return WriteChunkBytes(stream, tag, block->data, static_cast<int32_t>(png.GetLength()));
}

int32_t FrontResolution() {
  const CProjectInfo* front = GetFrontProjectInfo();
  return front != nullptr ? static_cast<int32_t>(std::lround(front->resolution)) : 72;
}

// The two previews; a picture that cannot be made or encoded is left out.
ResultCode WritePreviews(vCStream* stream, CCanvas* canvas, vCProgress* progress) {
  CImage* composite = canvas->displayImage;
  const bool rerender = canvas->layerManager.paperOpacity < 0.99f;
  if (rerender) (void)canvas->RenderLayerRect(kSelectionAllLayers, nullptr, nullptr);
  const int32_t resolution = FrontResolution();
  const int32_t w = composite->GetWidth();
  const int32_t h = composite->GetHeight();
  double s = std::max(static_cast<double>(w) / kThumbnailSide, static_cast<double>(h) / kThumbnailSide);
  if (s < 1.0) s = 1.0;
  // A very long painting's short side keeps a pixel: rounded to none, the
  // thumbnail would have no pixels and the file none.
  CImage thumbnail(std::max(1, static_cast<int32_t>(std::rint(w / s))), std::max(1, static_cast<int32_t>(std::rint(h / s))));
  ResultCode code = kResultSuccess;
  if (thumbnail.HasPixels() != 0 && CopyImageInto(&thumbnail, composite, 1) == kResultSuccess) {
    code = WritePngChunk(stream, kTagThumbnail, &thumbnail, resolution, true);
  }
  progress->Advance(1);
  if (code == kResultSuccess) code = WritePngChunk(stream, kTagPreview, composite, resolution, true);
  progress->Advance(1);
  if (rerender) (void)canvas->RenderLayerRect(kSelectionWithCheckerboard, nullptr, nullptr);
  return code;
}

int32_t RecordingOpen(const CDocument* document) {
  if (document == nullptr || document->scriptManager == nullptr) return 0;
  const ScriptState state = document->scriptManager->GetState();
  return state == kScriptRecording || state == kScriptRecordingPaused ? 1 : 0;
}

ResultCode WriteToolSettings(vCStream* stream, CToolBase* tool) {
  int64_t start = 0;
  ResultCode code = BeginChunk(stream, kTagToolSettings, &start);
  if (code == kResultSuccess) code = tool->WriteSettings(stream);
  if (code == kResultSuccess) code = EndChunk(stream, start);
  return code;
}

ResultCode WriteColours(vCStream* stream, const ColourState& colours) {
  const ColourRecord& primary = colours.primary;
  ResultCode code = WriteChunkUInt32(stream, kTagPrimaryColour, ColourToARGB(primary) | 0xFF000000u);
  if (code == kResultSuccess) code = WriteChunkFloat(stream, kTagMetallic, colours.metallic);
  if (code == kResultSuccess) code = WriteChunkInt32(stream, kTagPigmentMixing, PigmentMixing);
  if (code == kResultSuccess) {
    code = WriteChunkFloat3(stream, kTagPrimaryHLS, primary.hue, primary.lightness, primary.saturation);
  }
  if (code == kResultSuccess) {
    const ColourRecord& secondary = colours.secondary;
    code = WriteChunkFloat3(stream, kTagSecondaryHLS, secondary.hue, secondary.lightness, secondary.saturation);
  }
  return code;
}

ResultCode WriteTracing(vCStream* stream, const CTracingManager& manager) {
  const CTracingImageDef& tracing = manager.definition;
  ResultCode code = WriteChunkInt32(stream, kTagTracingShown, tracing.shown);
  if (code == kResultSuccess) code = WriteChunkInt32(stream, kTagTracingAutoTrace, tracing.autoTrace);
  if (code == kResultSuccess) code = WriteChunkInt32(stream, kTagTracingFitMode, tracing.fitMode);
  if (code == kResultSuccess) code = WriteChunkFloat(stream, kTagTracingStrength, tracing.strength);
  if (code == kResultSuccess) code = WriteChunkFloat(stream, kTagTracingScale, tracing.scale);
  if (code == kResultSuccess) code = WriteChunkFloat(stream, kTagTracingReserved, tracing.reserved);
  if (code == kResultSuccess) {
    code = WriteChunkUInt32Pair(stream, kTagTracingOffset, static_cast<uint32_t>(tracing.offset.x),
                                static_cast<uint32_t>(tracing.offset.y));
  }
  if (code == kResultSuccess && manager.image != nullptr && manager.image->HasPixels() != 0) {
    code = WritePngChunk(stream, kTagTracingImage, manager.image, FrontResolution(), false);
  }
  if (code == kResultSuccess) code = WriteChunkString(stream, kTagTracingPath, tracing.path);
  return code;
}

// The high byte of every mask value as an 8-bit grey picture; left out when
// it cannot be made.
ResultCode WriteSelectionMask(vCStream* stream, CImage16* mask) {
  CImage8 grey(mask->GetWidth(), mask->GetHeight());
  if (grey.HasPixels() == 0) return kResultSuccess;
  CImNav16 from(mask);
  CImNav8 to(&grey);
  if (from.IsValid() == 0 || to.IsValid() == 0) return kResultSuccess;
  for (int32_t y = 0; y < from.GetHeight(); ++y) {
    const uint16_t* source = from.GetRow(y);
    uint8_t* target = to.GetRow(y);
    for (int32_t x = 0; x < from.GetWidth(); ++x) target[x] = static_cast<uint8_t>(source[x] >> 8);
  }
  return WritePngChunk(stream, kTagSelectionMask, &grey, FrontResolution(), true);
}

ResultCode WriteLayers(vCStream* stream, CCanvas* canvas, uint32_t flags, vCProgress* progress) {
  CLayerManager& layers = canvas->layerManager;
  const bool full = flags == kSaveFull;
  for (int32_t i = 0; i < layers.GetLayerCount(); ++i) {
    CLayerBase* layer = layers.GetLayer(i);
    if (layer == nullptr) continue;
    const int32_t wasEmpty = layer->IsEmpty();
    ResultCode code = layer->Write(stream, 0, full && i == 0 ? 1 : 0, nullptr, 0, progress);
    if (code == kResultSuccess && full) code = layer->WriteRasterCopy(stream, 0, 0, progress);
    // A layer that held paint lets go of the effect images the write made.
    if (wasEmpty == 0) {
      if (CLayer* paint = AsPaintLayer(layer)) paint->effects.DropEffectMaps();
    }
    if (code != kResultSuccess) return code;
  }
  return WriteChunkInt32(stream, kTagCurrentLayer, layers.GetCurrentIndex());
}

}  // namespace

ResultCode WritePainting(CCanvas* canvas, CProjectInfo* description, vCStream* stream, uint32_t flags) {
  if (canvas == nullptr || description == nullptr || stream == nullptr) return kResultBadParameter;
  FileOperationScope fileOperation;
  CPaintingFileHost* host = GetPaintingFileHost();
  CDocument* document = canvas->document;
  CLayerManager& layers = canvas->layerManager;

  const int32_t references = AskCount(painting_msg::kMessageReferenceCount, canvas);
  const int32_t stencils = AskCount(painting_msg::kMessageStencilCount, canvas);
  CImage16* selection = canvas->GetActiveSelectionMask();
  const bool full = flags == kSaveFull;
  int32_t total = 0;
  if ((flags & kSaveLayers) != 0) total += kStepsPerLayer * layers.GetLayerCount();
  if ((flags & kSaveTracing) != 0 && canvas->tracingManager.image != nullptr) total += 1;
  if ((flags & kSaveTools) != 0) total += 2;
  if ((flags & kSaveReferences) != 0) total += references;
  if ((flags & kSaveStencils) != 0) total += stencils;
  if ((flags & kSaveSelection) != 0 && selection != nullptr) total += 3;
  if (full) total += 1;
  if ((flags & kSaveStickers) != 0) total += 1;
  if ((flags & kSaveToolbox) != 0) total += 1;
  vCString title;
  GetResourceString(title, kStringSavingPainting, 0);
  vCProgress progress(total > 0 ? total : 1, title, vCProgress::kModeProgress);

  ResultCode code = stream->WriteLine8(vCString(kPaintingBanner), 1);
  if (code == kResultSuccess) code = stream->WriteLine8(vCString(kPaintingGenerator), 1);
  if (code == kResultSuccess) code = stream->WriteInt32(kPaintingFileVersion);
  if (code != kResultSuccess) return code;

  if ((flags & 0xFFFFu) == 0xFFFFu || (flags & kSaveDescription) != 0) {
    code = WriteDescription(stream, *description);
    if (code != kResultSuccess) return code;
  }
  if (full) {
    if (canvas->displayImage != nullptr && canvas->displayImage->HasPixels() != 0) {
      code = WritePreviews(stream, canvas, &progress);
      if (code != kResultSuccess) return code;
    }
    if (RecordingOpen(document) != 0) {
      code = WriteChunkInt32(stream, kTagScriptMarker, 1);
      if (code != kResultSuccess) return code;
    }
  }

  const vCArray<CToolBase*>* tools = host != nullptr ? host->GetPaintingTools() : nullptr;
  if ((flags & kSaveTools) != 0 && tools != nullptr) {
    for (int32_t i = 0; i < tools->count; ++i) {
      if (tools->data[i] == nullptr) continue;
      code = WriteToolSettings(stream, tools->data[i]);
      if (code != kResultSuccess) return code;
    }
    progress.Advance(1);
  }
  if ((flags & kSaveStickers) != 0) {
    if (document != nullptr) {
      code = WriteDocumentStickerSheets(stream, document);
      if (code != kResultSuccess) return code;
    }
    progress.Advance(1);
  }
  const ColourState* colours = host != nullptr ? host->GetPaintingColours() : nullptr;
  if ((flags & kSaveColours) != 0 && colours != nullptr) {
    code = WriteColours(stream, *colours);
    if (code != kResultSuccess) return code;
  }
  CToolBase* current = host != nullptr ? host->GetPaintingCurrentTool() : nullptr;
  if ((flags & kSaveTools) != 0 && current != nullptr) {
    code = WriteChunkInt32(stream, kTagCurrentTool, current->GetToolId());
    if (code != kResultSuccess) return code;
  }
  if ((flags & kSaveView) != 0) {
    code = WriteChunkFloat(stream, kTagViewZoom, canvas->zoom);
    if (code == kResultSuccess) code = WriteChunkFloat(stream, kTagViewRotation, canvas->rotation);
    if (code == kResultSuccess) {
      code = WriteChunkUInt32Pair(stream, kTagViewOrigin, static_cast<uint32_t>(canvas->viewRect.left),
                                  static_cast<uint32_t>(canvas->viewRect.top));
    }
    if (code != kResultSuccess) return code;
  }
  if ((flags & kSaveLayerManager) != 0) {
    code = layers.WriteChunks(stream, 0);
    if (code != kResultSuccess) return code;
  }
  if ((flags & kSaveDocument) != 0) {
    code = WriteChunkFloat(stream, kTagResolution, description->resolution);
    if (code == kResultSuccess) code = WriteChunkInt32(stream, kTagUnit, description->unit);
    if (code == kResultSuccess && document != nullptr) code = document->symmetry.Write(stream, 0);
    if (code == kResultSuccess && document != nullptr) code = document->WriteAids(stream);
    if (code != kResultSuccess) return code;
    progress.Advance(1);
  }
  if ((flags & kSaveLayers) != 0) {
    code = WriteLayers(stream, canvas, flags, &progress);
    if (code != kResultSuccess) return code;
  }
  if ((flags & kSaveTracing) != 0) {
    code = WriteTracing(stream, canvas->tracingManager);
    if (code != kResultSuccess) return code;
    progress.Advance(1);
  }
  if ((flags & kSaveReferences) != 0) {
    // The reference images of this painting's document, in the list's order.
    for (int32_t i = 0; i < references; ++i) {
      ReferenceLookup lookup{i, nullptr};
      const int64_t param = ParamFromPointer(&lookup);
      canvas->SendToUIManager(painting_msg::kMessageReferenceAt, GetGlobalBackbone(), ParamLow(param),
                              ParamHigh(param));
      if (lookup.reference != nullptr && document != nullptr && lookup.reference->GetPaintingOwner() == document) {
        code = lookup.reference->WritePaintingRecord(stream);
        if (code != kResultSuccess) return code;
      }
      progress.Advance(1);
    }
  }
  if ((flags & kSaveStencils) != 0) {
    // The stencils of this painting's document, each with its bitmap.
    for (int32_t i = 0; i < stencils; ++i) {
      StencilLookup lookup{i, nullptr};
      const int64_t param = ParamFromPointer(&lookup);
      canvas->SendToUIManager(painting_msg::kMessageStencilAt, GetGlobalBackbone(), ParamLow(param), ParamHigh(param));
      if (lookup.widget != nullptr && lookup.widget->canvas == canvas) {
        code = lookup.widget->WriteRecord(stream, 1);
        if (code != kResultSuccess) return code;
      }
      progress.Advance(1);
    }
  }
  if ((flags & kSaveSelection) != 0 && selection != nullptr) {
    code = WriteSelectionMask(stream, selection);
    if (code != kResultSuccess) return code;
    progress.Advance(3);
  }
  if ((flags & kSaveLighting) != 0) {
    code = WriteChunkInt32(stream, kTagLighting, canvas->reliefSwitch);
    if (code != kResultSuccess) return code;
  }
  if ((flags & kSaveToolbox) != 0) {
    if (CPaintingToolboxHost* toolbox = GetPaintingToolboxHost()) {
      code = toolbox->WritePaintingToolbox(stream);
      if (code != kResultSuccess) return code;
    }
    if (CPaintingSwatchHost* swatches = GetPaintingSwatchHost()) {
      code = swatches->WritePaintingSwatches(stream);
      if (code != kResultSuccess) return code;
    }
    progress.Advance(1);
  }
  if ((flags & kSaveTools) != 0) progress.Advance(1);
  // A recording in progress goes with its painting and goes on after it.
  if (full && document != nullptr && document->scriptManager != nullptr) {
    code = document->scriptManager->WriteToPainting(stream);
    if (code != kResultSuccess) return code;
  }
  return kResultSuccess;
}
