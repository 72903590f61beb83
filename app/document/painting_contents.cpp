// The parts of a painting stream and what a whole painting holds of them
// (painting_contents.h), and the check of a stream against them.
#include "app/document/painting_contents.h"

#include "app/canvas/canvas_grid.h"
#include "app/canvas/canvas_guides.h"
#include "app/tools/perspective/perspective_guides.h"
#include "app/layers/layer_base.h"
#include "app/layers/layer_manager.h"
#include "app/layers/paint_layer.h"
#include "framework/core/file_messages.h"

using namespace painting_tag;

namespace {

// The parts in writing order; the texts say what the painter lost with one.
enum PaintingPartIndex : int32_t {
  kPartDescription,
  kPartPreviews,
  kPartScriptMarker,
  kPartTools,
  kPartStickers,
  kPartColours,
  kPartView,
  kPartLayerManager,
  kPartDocument,
  // Written with the document's values by a painting that has a document.
  kPartDocumentAids,
  kPartLayers,
  kPartCurrentLayer,
  kPartTracing,
  kPartReferences,
  kPartStencils,
  kPartSelection,
  kPartLighting,
  kPartToolbox,
  kPartPresets,
  kPartScript,
  // Chunks older programs wrote, read wherever they stand.
  kPartAnywhere,
  kPartCount,
};

struct PaintingPart {
  uint32_t lossText;
  const char16_t* lossEnglish;
};

constexpr uint32_t kFirstPartText = 0xB2D06450u;

const PaintingPart kPaintingParts[kPartCount] = {
    {kFirstPartText + 0, u"the painting's name and size"},
    {kFirstPartText + 1, u"the previews"},
    {kFirstPartText + 2, u"the script being recorded"},
    {kFirstPartText + 3, u"the tool settings"},
    {kFirstPartText + 4, u"the sticker sheets"},
    {kFirstPartText + 5, u"the paint colours"},
    {kFirstPartText + 6, u"the view"},
    {kFirstPartText + 7, u"the paper"},
    {kFirstPartText + 8, u"the resolution and the unit"},
    {kFirstPartText + 20, u"the symmetry, grid, guides and perspective"},
    {kFirstPartText + 9, u"the layers"},
    {kFirstPartText + 10, u"which layer was current"},
    {kFirstPartText + 11, u"the tracing image and its settings"},
    {kFirstPartText + 12, u"the reference images"},
    {kFirstPartText + 13, u"the stencils"},
    {kFirstPartText + 14, u"the selection"},
    {kFirstPartText + 15, u"the lighting"},
    {kFirstPartText + 16, u"the toolbox"},
    {kFirstPartText + 17, u"the chosen tool presets"},
    {kFirstPartText + 18, u"the script being recorded"},
    {kFirstPartText + 19, u"the swatches, gradients or texture"},
};

struct PaintingChunk {
  uint32_t tag;
  int32_t part;
  PaintingNeed need;
};

// Every top-level chunk of the format, by the part it is written in.
const PaintingChunk kPaintingChunks[] = {
    {kTagPaintingDescription, kPartDescription, PaintingNeed::kAlways},
    {kTagThumbnail, kPartPreviews, PaintingNeed::kOptional},
    {kTagPreview, kPartPreviews, PaintingNeed::kOptional},
    {kTagScriptMarker, kPartScriptMarker, PaintingNeed::kOptional},
    {kTagToolSettings, kPartTools, PaintingNeed::kOptional},
    {kTagStickerSheets, kPartStickers, PaintingNeed::kOptional},
    {kTagPrimaryColour, kPartColours, PaintingNeed::kSaved},
    {kTagMetallic, kPartColours, PaintingNeed::kSaved},
    {kTagPigmentMixing, kPartColours, PaintingNeed::kSaved},
    {kTagPrimaryHLS, kPartColours, PaintingNeed::kSaved},
    {kTagSecondaryHLS, kPartColours, PaintingNeed::kSaved},
    // The current tool: written only while there is one.
    {kTagCurrentTool, kPartColours, PaintingNeed::kOptional},
    {kTagViewZoom, kPartView, PaintingNeed::kSaved},
    {kTagViewRotation, kPartView, PaintingNeed::kSaved},
    {kTagViewOrigin, kPartView, PaintingNeed::kSaved},
    {kTagLayerManager, kPartLayerManager, PaintingNeed::kAlways},
    {kTagResolution, kPartDocument, PaintingNeed::kSaved},
    {kTagUnit, kPartDocument, PaintingNeed::kSaved},
    {kTagSymmetry, kPartDocumentAids, PaintingNeed::kSaved},
    {kTagGridRecord, kPartDocumentAids, PaintingNeed::kSaved},
    {kTagGuideSet, kPartDocumentAids, PaintingNeed::kSaved},
    {kTagPerspectiveSet, kPartDocumentAids, PaintingNeed::kSaved},
    {kTagPaintLayerRecord, kPartLayers, PaintingNeed::kOptional},
    {kTagTextLayerRecord, kPartLayers, PaintingNeed::kOptional},
    {kTagStickerLayerRecord, kPartLayers, PaintingNeed::kOptional},
    {kTagGroupProperties, kPartLayers, PaintingNeed::kOptional},
    {kTagPaintProperties, kPartLayers, PaintingNeed::kOptional},
    {kTagExtraProperties, kPartLayers, PaintingNeed::kOptional},
    {kTagRasterCopyMarker, kPartLayers, PaintingNeed::kOptional},
    {kTagCurrentLayer, kPartCurrentLayer, PaintingNeed::kAlways},
    {kTagTracingShown, kPartTracing, PaintingNeed::kSaved},
    {kTagTracingAutoTrace, kPartTracing, PaintingNeed::kSaved},
    {kTagTracingFitMode, kPartTracing, PaintingNeed::kSaved},
    {kTagTracingStrength, kPartTracing, PaintingNeed::kSaved},
    {kTagTracingScale, kPartTracing, PaintingNeed::kSaved},
    {kTagTracingReserved, kPartTracing, PaintingNeed::kSaved},
    {kTagTracingOffset, kPartTracing, PaintingNeed::kSaved},
    {kTagTracingImage, kPartTracing, PaintingNeed::kOptional},
    {kTagTracingPath, kPartTracing, PaintingNeed::kSaved},
    {kTagReference, kPartReferences, PaintingNeed::kOptional},
    {kTagScrapReference, kPartReferences, PaintingNeed::kOptional},
    {kTagSubCanvasReference, kPartReferences, PaintingNeed::kOptional},
    {kTagStencil, kPartStencils, PaintingNeed::kOptional},
    {kTagSelectionMask, kPartSelection, PaintingNeed::kOptional},
    {kTagLighting, kPartLighting, PaintingNeed::kSaved},
    {kTagToolbox, kPartToolbox, PaintingNeed::kOptional},
    {kTagToolPresets, kPartPresets, PaintingNeed::kOptional},
    {kTagScriptRecording, kPartScript, PaintingNeed::kOptional},
    {kTagSwatches, kPartAnywhere, PaintingNeed::kOptional},
    {kTagGradientList, kPartAnywhere, PaintingNeed::kOptional},
    {kTagCurrentGradient, kPartAnywhere, PaintingNeed::kOptional},
    {0xFF004480, kPartAnywhere, PaintingNeed::kOptional},  // the texture fill
};
constexpr int32_t kChunkKinds = static_cast<int32_t>(sizeof(kPaintingChunks) / sizeof(kPaintingChunks[0]));

// The range every top-level tag of the format lies in.
constexpr uint32_t kFirstPaintingTag = 0xFF003002u;
constexpr uint32_t kLastPaintingTag = 0xFF004900u;

int32_t KindOf(uint32_t tag) {
  for (int32_t i = 0; i < kChunkKinds; ++i)
    if (kPaintingChunks[i].tag == tag) return i;
  return -1;
}

bool StandsInLayerSpan(int32_t part) {
  return part == kPartLayerManager || part == kPartDocument || part == kPartDocumentAids || part == kPartLayers ||
         part == kPartCurrentLayer;
}

bool IsLayerContent(uint32_t tag) {
  return tag == kTagPaintLayerRecord || tag == kTagTextLayerRecord || tag == kTagStickerLayerRecord ||
         tag == kTagGroupProperties;
}

}  // namespace

static_assert(sizeof(kPaintingChunks) / sizeof(kPaintingChunks[0]) <= 64, "the check keeps 64 kinds");

vCString CPaintingContentsCheck::PartText(int32_t part) {
  if (part < 0 || part >= kPartCount) return vCString();
  return StringOrEnglish(kPaintingParts[part].lossText, kPaintingParts[part].lossEnglish);
}

bool CPaintingContentsCheck::Current() const { return version_ >= kPaintingFileVersion; }

void CPaintingContentsCheck::Begin(int32_t version, int32_t savedWhole) {
  *this = CPaintingContentsCheck();
  version_ = version;
  savedWhole_ = savedWhole;
}

void CPaintingContentsCheck::Lose(PaintingLoss kind, int32_t layer, int32_t part) { found_.Add(kind, layer, part); }

void CPaintingContentsCheck::CutShort() { cut_ = true; }

// A chunk of no part where it stands: in the layer list a layer's record
// whose tag was lost (which one the next chunk tells), elsewhere a chunk that
// cannot be named.
void CPaintingContentsCheck::MeetForeign(bool known) {
  foreignLast_ = true;
  if (!Current()) {
    if (!known) unnamed_ = true;
    return;
  }
  const bool inList = layers_ != LayerState::kBefore && layers_ != LayerState::kClosed;
  if (inLayerSpan_ && inList) {
    if (layers_ == LayerState::kPaintProperties || layers_ == LayerState::kExtraProperties ||
        layers_ == LayerState::kCopyProperties) {
      Lose(PaintingLoss::kLayerProperties, entries_);
      layers_ = LayerState::kEntry;
    } else {
      lostEntry_ = true;
    }
    return;
  }
  // Ahead of the layers, within the span, only the document's chunks stand;
  // elsewhere a tag of the format's range may be a later program's chunk.
  if (inLayerSpan_ || !known) unnamed_ = true;
}

void CPaintingContentsCheck::MeetLayerChunk(uint32_t tag) {
  // A record lost just before: a layer, whose properties may be this.
  if (lostEntry_) {
    lostEntry_ = false;
    ++entries_;
    Lose(PaintingLoss::kLayer, entries_);
    layers_ = LayerState::kAfterLost;
  }
  const bool wantsProperties = layers_ == LayerState::kPaintProperties || layers_ == LayerState::kExtraProperties;
  if (tag == kTagCurrentLayer) {
    if (wantsProperties || layers_ == LayerState::kCopyProperties) Lose(PaintingLoss::kLayerProperties, entries_);
    if (layers_ == LayerState::kCopyPaint) Lose(PaintingLoss::kLayer, entries_);
    layers_ = LayerState::kClosed;
    return;
  }
  if (layers_ == LayerState::kClosed) {
    // Layer records after the list closed: the index stood where it did not belong.
    Lose(PaintingLoss::kCurrentLayer);
    layers_ = LayerState::kEntry;
  }
  switch (tag) {
    case kTagRasterCopyMarker:
      if (layers_ == LayerState::kMayCopy) {
        layers_ = LayerState::kCopyPaint;
      } else {
        // The reader skips the paint record after it: that layer is lost.
        Lose(PaintingLoss::kLayer, entries_ + 1);
        layers_ = LayerState::kCopyPaint;
      }
      return;
    case kTagPaintProperties:
    case kTagExtraProperties: {
      const bool fits = tag == kTagPaintProperties
                            ? layers_ == LayerState::kPaintProperties
                            : layers_ == LayerState::kExtraProperties || layers_ == LayerState::kCopyProperties;
      if (fits || layers_ == LayerState::kAfterLost) {
        layers_ = layers_ == LayerState::kExtraProperties ? LayerState::kMayCopy : LayerState::kEntry;
        return;
      }
      // Properties with no layer record before them: that layer's content is lost.
      if (wantsProperties) Lose(PaintingLoss::kLayerProperties, entries_);
      ++entries_;
      Lose(PaintingLoss::kLayer, entries_);
      layers_ = LayerState::kEntry;
      return;
    }
    default:
      break;
  }
  // A layer's content record (or a group marker, which is its own properties).
  if (tag == kTagPaintLayerRecord && layers_ == LayerState::kCopyPaint) {
    layers_ = LayerState::kCopyProperties;
    return;
  }
  if (wantsProperties || layers_ == LayerState::kCopyProperties) Lose(PaintingLoss::kLayerProperties, entries_);
  if (layers_ == LayerState::kCopyPaint) Lose(PaintingLoss::kLayer, entries_);
  ++entries_;
  layers_ = tag == kTagPaintLayerRecord   ? LayerState::kPaintProperties
            : tag == kTagGroupProperties ? LayerState::kEntry
                                         : LayerState::kExtraProperties;
}

void CPaintingContentsCheck::Meet(uint32_t tag) {
  const bool inRange = tag >= kFirstPaintingTag && tag <= kLastPaintingTag;
  const int32_t kind = KindOf(tag);
  if (kind < 0) {
    MeetForeign(inRange);
    return;
  }
  const int32_t part = kPaintingChunks[kind].part;
  if (Current() && part != kPartAnywhere) {
    // A part the writer puts after the layers ends the layer list, which its
    // index did not close: whatever was lost last was that index or layers.
    if (inLayerSpan_ && part > kPartCurrentLayer) {
      inLayerSpan_ = false;
      lostEntry_ = false;
    }
    // A chunk before a part the writer puts ahead of its own stands where
    // another one's tag was damaged.
    if (part < lastPart_ || (inLayerSpan_ && !StandsInLayerSpan(part))) {
      MeetForeign(false);
      return;
    }
    lastPart_ = part;
    foreignLast_ = false;
  }
  seen_[kind] = true;
  if (part == kPartLayerManager || part == kPartLayers) inLayerSpan_ = true;
  if (part == kPartLayers || part == kPartCurrentLayer) MeetLayerChunk(tag);
  if (part == kPartCurrentLayer) inLayerSpan_ = false;
}

void CPaintingContentsCheck::Handled(uint32_t tag, ResultCode code) {
  if (code == kResultSuccess) return;
  const int32_t kind = KindOf(tag);
  if (kind < 0) return;
  const int32_t part = kPaintingChunks[kind].part;
  if (tag == kTagPaintingDescription) {
    Lose(PaintingLoss::kDescription);
  } else if (tag == kTagLayerManager) {
    Lose(PaintingLoss::kPaper);
  } else if (IsLayerContent(tag)) {
    Lose(PaintingLoss::kLayer, entries_);
  } else if (tag == kTagPaintProperties || tag == kTagExtraProperties) {
    Lose(PaintingLoss::kLayerProperties, entries_);
  } else if (tag == kTagCurrentLayer) {
    Lose(PaintingLoss::kCurrentLayer);
  } else {
    Lose(PaintingLoss::kPart, 0, part);
  }
}

void CPaintingContentsCheck::End(int32_t layersRead, int32_t currentIndex, PaintingDamage* damage) {
  if (damage == nullptr) return;
  const int32_t savedWhole = damage->savedWhole;
  // Parts that do not come whole: those met on the way are damaged, those
  // after the last one met were cut off with the end of the painting.
  bool endLost = cut_;
  // The previews are written by a save to the painting's file only, which
  // then holds every part a save writes. Other streams hold the parts their
  // writer chose, each whole or not at all.
  bool partSeen[kPartCount] = {};
  for (int32_t i = 0; i < kChunkKinds; ++i) partSeen[kPaintingChunks[i].part] |= seen_[i];
  const bool saved = partSeen[kPartPreviews] && savedWhole_ != 0 && Current();
  bool partMissing[kPartCount] = {};
  for (int32_t i = 0; i < kChunkKinds; ++i) {
    const PaintingChunk& chunk = kPaintingChunks[i];
    const bool needed = chunk.need == PaintingNeed::kAlways
                            ? (Current() || chunk.part != kPartLayerManager)
                            : chunk.need == PaintingNeed::kSaved && Current() && (saved || partSeen[chunk.part]);
    if (needed && !seen_[i]) partMissing[chunk.part] = true;
  }
  if (partMissing[kPartDescription]) Lose(PaintingLoss::kDescription);
  if (partMissing[kPartLayerManager]) Lose(PaintingLoss::kPaper);
  // The index names one of the layers the painting had.
  if (layers_ == LayerState::kClosed && (currentIndex < 0 || currentIndex >= entries_)) {
    Lose(PaintingLoss::kCurrentLayer);
  }
  if (layers_ != LayerState::kClosed) {
    if (layers_ == LayerState::kPaintProperties || layers_ == LayerState::kExtraProperties ||
        layers_ == LayerState::kCopyProperties) {
      Lose(PaintingLoss::kLayerProperties, entries_);
    }
    Lose(PaintingLoss::kLayersAbove, entries_);
  }
  for (int32_t part = 0; part < kPartCount; ++part) {
    if (!partMissing[part] || part == kPartDescription || part == kPartLayerManager || part == kPartCurrentLayer) {
      continue;
    }
    // Parts after the last one met went with the end, unless a chunk that
    // could be theirs stood there.
    if (Current() && part > lastPart_ && !foreignLast_) {
      endLost = true;
    } else {
      Lose(PaintingLoss::kPart, 0, part);
    }
  }
  if (endLost) Lose(PaintingLoss::kCutShort);
  if (unnamed_ && found_.IsWhole()) Lose(PaintingLoss::kUnnamed);
  damage->Clear();
  damage->savedWhole = savedWhole;
  for (int32_t i = 0; i < found_.count; ++i) {
    const PaintingLossEntry& entry = found_.losses[i];
    // A layer lost whole takes its properties with it.
    bool implied = false;
    for (int32_t j = 0; j < found_.count && entry.kind == PaintingLoss::kLayerProperties; ++j) {
      implied = implied || (found_.losses[j].kind == PaintingLoss::kLayer && found_.losses[j].layer == entry.layer);
    }
    if (!implied) damage->Add(entry.kind, entry.layer, entry.part);
  }
  if (found_.more != 0) damage->more = 1;
  damage->layersRead = layersRead;
}

// ---- the damage report ----

bool PaintingDamage::Lost(PaintingLoss kind) const {
  for (int32_t i = 0; i < count; ++i)
    if (losses[i].kind == kind) return true;
  return false;
}

void PaintingDamage::Add(PaintingLoss kind, int32_t layer, int32_t part) {
  for (int32_t i = 0; i < count; ++i) {
    const PaintingLossEntry& entry = losses[i];
    if (entry.kind == kind && entry.layer == layer && entry.part == part) return;
  }
  if (count == kMaxLosses) {
    more = 1;
    return;
  }
  losses[count++] = PaintingLossEntry{kind, layer, part};
}

void PaintingDamage::Clear() {
  const int32_t saved = savedWhole;
  *this = PaintingDamage();
  savedWhole = saved;
}

namespace {

constexpr uint32_t kStringLostLayer = 0xB2D06444u;
constexpr uint32_t kStringLostLayerProperties = 0xB2D06445u;
constexpr uint32_t kStringLostLayersAbove = 0xB2D06446u;
constexpr uint32_t kStringLostEveryLayer = 0xB2D06447u;
constexpr uint32_t kStringLostEnd = 0xB2D06448u;
constexpr uint32_t kStringLostUnnamed = 0xB2D06449u;
constexpr uint32_t kStringLostMore = 0xB2D0644Au;

// The text with its "%d" replaced by the number.
vCString WithNumber(const vCString& text, int32_t n) {
  vCString out = text;
  (void)out.Replace(vCString(u"%d"), vCString(static_cast<int>(n)));
  return out;
}

vCString LossText(const PaintingLossEntry& entry) {
  switch (entry.kind) {
    case PaintingLoss::kDescription: return CPaintingContentsCheck::PartText(kPartDescription);
    case PaintingLoss::kPaper: return CPaintingContentsCheck::PartText(kPartLayerManager);
    case PaintingLoss::kLayer:
      return WithNumber(StringOrEnglish(kStringLostLayer, u"layer %d from the bottom"), entry.layer);
    case PaintingLoss::kLayerProperties:
      return WithNumber(
          StringOrEnglish(kStringLostLayerProperties, u"the name, blend mode and opacity of layer %d from the bottom"),
          entry.layer);
    case PaintingLoss::kLayersAbove:
      if (entry.layer <= 0) return StringOrEnglish(kStringLostEveryLayer, u"the layers");
      return WithNumber(StringOrEnglish(kStringLostLayersAbove, u"any layers above layer %d from the bottom"),
                        entry.layer);
    case PaintingLoss::kPart: return CPaintingContentsCheck::PartText(entry.part);
    case PaintingLoss::kCutShort: return StringOrEnglish(kStringLostEnd, u"the end of the painting");
    case PaintingLoss::kCurrentLayer: return CPaintingContentsCheck::PartText(kPartCurrentLayer);
    case PaintingLoss::kUnnamed: break;
  }
  return StringOrEnglish(kStringLostUnnamed, u"a part Tintora cannot name");
}

}  // namespace

vCString DescribePaintingDamage(const PaintingDamage& damage) {
  vCString text;
  for (int32_t i = 0; i < damage.count; ++i) {
    if (i > 0) text.Append(vCString(u"; "));
    text.Append(LossText(damage.losses[i]));
  }
  if (damage.more != 0) {
    if (!text.IsEmpty()) text.Append(vCString(u"; "));
    text.Append(StringOrEnglish(kStringLostMore, u"and more"));
  }
  return text;
}
