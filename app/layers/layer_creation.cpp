// Bringing layers into the list, naming them, and choosing the current one.
#include "app/layers/layer_manager.h"
#include "app/layers/layer_services.h"
#include "app/layers/sticker_layer.h"
#include "app/layers/text_layer.h"
#include "framework/core/string_array.h"
#include "framework/core/string_table.h"
#include "framework/imaging/image_depths.h"
#include "framework/imaging/image_resources.h"

namespace {

const char16_t kWhitespace[] = u"\t \n\r";

vCString AppString(uint32_t id) {
  vCString text;
  GetResourceString(text, id, 0);
  return text;
}

vCString Lowered(const vCString& text) {
  vCString lower = text;
  lower.MakeLower();
  return lower;
}

bool EqualsIgnoringCase(const vCString& a, const vCString& b) { return Lowered(a) == Lowered(b); }

CTextLayerEditing* TextEditingOf(CLayerBase* layer) {
  if (layer == nullptr || layer->layerType != kLayerTypeText) return nullptr;
  return dynamic_cast<CTextLayerEditing*>(layer);
}

}  // namespace

bool CLayerManager::CanMakeLayerOfType(LayerType type) {
  switch (type) {
    case kLayerTypePaint:
    case kLayerTypeGroupExpanded:
    case kLayerTypeGroupCollapsed:
    case kLayerTypeGroupEnd: return true;
    case kLayerTypeText: return true;
    case kLayerTypeSticker: return true;
    default: return false;
  }
}

CLayerBase* CLayerManager::NewLayerOfType(LayerType type) {
  if (!CanMakeLayerOfType(type)) return nullptr;
  switch (type) {
    case kLayerTypePaint: return new CLayer();
    case kLayerTypeText:
      return GetLayerKindFactory() != nullptr ? GetLayerKindFactory()->NewTextLayer() : new CTextLayer();
    case kLayerTypeSticker:
      return GetLayerKindFactory() != nullptr ? GetLayerKindFactory()->NewStickerLayer() : new CStickerLayer();
    default: return new CLayerBase();
  }
}

ResultCode CLayerManager::CreateLayer(int32_t index, LayerType type) {
  CLayerBase* made = nullptr;
  return CreateLayerAt(index, type, &made);
}

ResultCode CLayerManager::CreateLayerAt(int32_t index, LayerType type, CLayerBase** made) {
  *made = nullptr;
  CLayerBase* layer = NewLayerOfType(type);
  if (layer == nullptr) return kResultOutOfMemory;
  const int32_t w = canvas_ != nullptr ? canvas_->GetCanvasWidth() : 0;
  const int32_t h = canvas_ != nullptr ? canvas_->GetCanvasHeight() : 0;
  const ResultCode sized = layer->SetSize(w, h);
  if (sized != kResultSuccess) {
    layer->destroy(1);
    return sized;
  }
  layer->SetCanvas(canvas_);
  if (IsGroupOpening(type)) layer->blendMode = kLayerBlendPassThrough;
  if (type == kLayerTypeGroupEnd) layer->name = kGroupEndName;
  // Past the end appends: the list never gets slots in between.
  if (index > layers_.count) index = layers_.count;
  if (index < 0) index = 0;
  if (layers_.InsertAt(index, layer) != kResultSuccess) {
    layer->destroy(1);
    return kResultOutOfMemory;
  }
  layer->layerType = type;
  *made = layer;
  if (IsPaintingLoading() == 0) UpdateLayerGroups();
  return kResultSuccess;
}

ResultCode CLayerManager::AddLayer(int32_t makeCurrent, int32_t recordUndo, LayerType type, int32_t index,
                                   int32_t sprayForm) {
  if (index < 0) index = 0;
  if (index > layers_.count) index = layers_.count;
  CLayerBase* added = nullptr;
  const ResultCode created = CreateLayerAt(index, type == kLayerTypeNewBlank ? kLayerTypePaint : type, &added);
  if (created != kResultSuccess) return created;
  // The group pass may have dropped empty entries below the new layer.
  index = IndexOfLayer(added);

  if (type == kLayerTypePaint || type == kLayerTypeText || type == kLayerTypeSticker || type == kLayerTypeNewBlank) {
    CLayer* layer = AsPaintLayer(added);
    if (layer != nullptr) {
      layer->name = autoNames != 0 ? MakeUniqueLayerName(AppString(kStringNewLayerName) + vCString(u" 1"), 0)
                                   : vCString();
      // The grain of the nearest paint-bearing layer below, else the paper's.
      CLayer* below = nullptr;
      for (int32_t i = index - 1; i >= 0 && below == nullptr; --i) below = AsPaintLayer(layers_.data[i]);
      if (below != nullptr && below->grainImage != nullptr) {
        layer->SetGrainImage(below->grainImage);
        layer->grainDepth = below->grainDepth;
        layer->grainScale = below->grainScale;
      } else {
        layer->SetGrainImage(paperGrain);
        layer->grainDepth = paperDepth;
        layer->grainScale = paperScale;
      }
      Point extent;
      layer->RenderPreview(*layer->GetExtent(&extent));
      if (type == kLayerTypeNewBlank) layer->autoAdded = 1;
    }
  } else if (IsGroupOpening(type) && added != nullptr) {
    added->name = MakeUniqueLayerName(AppString(kStringNewGroupName), 0);
  }

  if (recordUndo != 0 && layers_.count > 1) {
    if (CLayerUndoRecorder* undo = GetFrontUndoRecorder()) {
      if (sprayForm != 0) {
        undo->RecordSprayLayerInsert(index, type);
      } else {
        undo->RecordLayerInsert(index, type);
      }
    }
  }

  if (makeCurrent != 0) {
    CLayerBase* previous =
        currentIndex_ >= 0 && currentIndex_ < layers_.count ? layers_.data[currentIndex_] : nullptr;
    currentIndex_ = index;
    if (CTextLayerEditing* text = TextEditingOf(previous)) text->RedrawTextFrame(1);
  }
  return kResultSuccess;
}

vCString CLayerManager::MakeUniqueLayerName(const vCString& base, int32_t copyForm) const {
  const vCString whitespace(kWhitespace);
  vCString stem = base.Trimmed(whitespace);
  if (stem.IsEmpty()) return stem;

  vCArray<vCString> words;
  stem.SplitByChar(words, u' ');
  const int32_t count = words.count;
  auto cutLastWord = [&] {
    stem = stem.Left(stem.GetLength() - words.data[count - 1].GetLength());
    stem.TrimRightSet(whitespace);
  };
  int32_t number = 1;
  if (copyForm == 0) {
    if (count >= 1 && words.data[count - 1].IsInteger()) {
      number = words.data[count - 1].ToInt() + 1;
      cutLastWord();
    }
  } else {
    number = 0;
    const vCString copyWord = AppString(kStringCopyWord);
    const vCString spacedCopy = vCString(u" ") + copyWord;
    if (count <= 1) {
      if (!(stem == copyWord)) stem.Append(spacedCopy);
    } else if (EqualsIgnoringCase(words.data[count - 1], copyWord)) {
      number = 1;
    } else if (EqualsIgnoringCase(words.data[count - 2], copyWord) && words.data[count - 1].IsInteger()) {
      number = words.data[count - 1].ToInt() + 1;
      cutLastWord();
    } else {
      stem.Append(spacedCopy);
    }
  }

  for (;;) {
    vCString candidate = stem;
    if (number != 0) {
      // A base that was only a number is numbered alone.
      if (!candidate.IsEmpty()) candidate.Append(vCString(u" "));
      candidate.Append(vCString(number));
    }
    const vCString lowered = Lowered(candidate);
    bool taken = false;
    for (int32_t i = 0; i < layers_.count && !taken; ++i) {
      const CLayerBase* layer = layers_.data[i];
      if (layer == nullptr) continue;
      const vCString other = layer->name.Trimmed(whitespace);
      if (other.IsEmpty()) {
        taken = candidate.IsEmpty();
      } else {
        taken = Lowered(other) == lowered;
      }
    }
    if (!taken) return candidate;
    ++number;
  }
}

void CLayerManager::SetCurrentLayer(int32_t index) {
  if (currentIndex_ >= 0 && currentIndex_ < layers_.count) {
    if (CTextLayerEditing* text = TextEditingOf(layers_.data[currentIndex_])) text->RedrawTextFrame(0);
  }
  if (layers_.count <= 0) {
    currentIndex_ = -1;
    return;
  }
  currentIndex_ = index < 0 ? 0 : (index >= layers_.count ? layers_.count - 1 : index);
  if (CTextLayerEditing* text = TextEditingOf(layers_.data[currentIndex_])) {
    text->CollapseSelection(1);
    text->SetEditing(0);
  }
}

CLayerBase* CLayerManager::EnsurePaintLayerCurrent(int32_t index) {
  if (layers_.count <= 0) return nullptr;
  if (index < 0) index = 0;
  if (index >= layers_.count) index = layers_.count - 1;
  CLayerBase* here = layers_.data[index];
  if (CLayerBase::IsPaintLayer(here) != 0) return here;
  int32_t found = -1;
  for (int32_t i = index - 1; i >= 0 && found < 0; --i) {
    if (CLayerBase::IsPaintLayer(layers_.data[i]) != 0) found = i;
  }
  for (int32_t i = index + 1; i < layers_.count && found < 0; ++i) {
    if (CLayerBase::IsPaintLayer(layers_.data[i]) != 0) found = i;
  }
  if (found < 0) return nullptr;
  CLayerBase* layer = layers_.data[found];
  const int64_t param = ParamFromPointer(&found);
  SendToBackboneFlagged(kMessageSetCurrentLayer, this, ParamLow(param), ParamHigh(param));
  return layer;
}

ResultCode CLayerManager::ReplaceLayerWithType(int32_t index, LayerType type) {
  if (layers_.count <= 0) return kResultHandled;
  if (index < 0 || index >= layers_.count) return kResultBadParameter;
  CLayerBase* old = layers_.data[index];
  if (old == nullptr) return kResultHandled;
  if (old->layerType == type || IsGroupMarker(old->layerType)) return kResultSuccess;
  const ResultCode created = CreateLayer(index + 1, type);
  if (created != kResultSuccess) return created;
  // The group pass may have dropped empty entries below the old layer; it is
  // found again by its pointer.
  const int32_t at = IndexOfLayer(old);
  if (at >= 0) layers_.RemoveAt(at);
  old->destroy(1);
  UpdateLayerGroups();
  return kResultSuccess;
}

ResultCode CLayerManager::ResetForNewPainting(const CProjectInfo& description) {
  PaperSettings* paper = description.paper != nullptr ? description.paper : &DefaultPaperSettings();
  SurfaceSettings* surface = paper->surface != nullptr ? paper->surface : &DefaultSurfaceSettings();

  DestroyAllLayers();
  if (paperGrain != nullptr && pool_.IndexOf(paperGrain) >= 0) paperGrain = nullptr;
  pool_.Clear();
  SurfaceSettingsIO(surface, 1, 1);

  // The first layer is sized before it joins the list, so a layer that cannot
  // be made leaves an empty list rather than an entry without a layer.
  auto* layer = new CLayer();
  if (layer == nullptr) return kResultOutOfMemory;
  layer->SetCanvas(canvas_);
  ResultCode code = layer->SetSize(description.width, description.height);
  if (code == kResultSuccess && layers_.Add(layer) != kResultSuccess) code = kResultOutOfMemory;
  if (code != kResultSuccess) {
    layer->destroy(1);
    return code;
  }
  layer->name = autoNames != 0 ? AppString(kStringNewLayerName) + vCString(u" 1") : vCString();
  layer->layerType = kLayerTypePaint;
  currentIndex_ = 0;

  if (compositeCache_ != nullptr) compositeCache_->destroy(1);
  compositeCache_ = new CLayer();
  if (compositeCache_ == nullptr) return kResultOutOfMemory;
  compositeCache_->SetCanvas(canvas_);
  code = compositeCache_->SetSize(description.width, description.height);
  if (code != kResultSuccess) return code;

  paperName = paper->name;
  paperColour = paper->colour | 0xFF000000u;
  paperShine = paper->shine;
  paperReflect = paper->reflect;
  paperDepth = paper->depth;
  paperScale = paper->scale;
  paperOpacity = static_cast<float>(paper->opacity) / 255.0f;
  if (paper->grainImage != nullptr) {
    SetDefaultPaperImage(paper->grainImage);
  } else if (CImage8* grain = NewImage8FromResource(kDefaultGrainResource, nullptr, nullptr)) {
    DropPaperGrain();
    paperGrain = grain;
  }

  layer->grainDepth = paperDepth;
  layer->grainScale = paperScale;
  Point extent;
  layer->RenderPreview(*layer->GetExtent(&extent));
  layer->autoAdded = 1;
  return kResultSuccess;
}

ResultCode CLayerManager::EnsureCompositeCache(int32_t w, int32_t h) {
  if (compositeCache_ != nullptr && compositeCache_->GetWidth() == w && compositeCache_->GetHeight() == h) {
    compositeCache_->cells.Clear();
    return kResultSuccess;
  }
  if (compositeCache_ != nullptr) compositeCache_->destroy(1);
  compositeCache_ = new CLayer();
  if (compositeCache_ == nullptr) return kResultOutOfMemory;
  compositeCache_->SetCanvas(canvas_);
  return compositeCache_->SetSize(w, h);
}
