// The layer manager's message table: what panes, pods, commands, scripts and
// tools ask of a canvas's layers. Each row checks its arguments and the
// layer's locks, records undo, calls the operation and sends the
// notifications that listeners (the script recorder, the undo display, the
// navigator) rely on, in their order: announce before, done after.
#include <algorithm>

#include "app/layers/layer_manager.h"
#include "app/layers/layer_render_services.h"
#include "app/layers/layer_services.h"
#include "app/layers/layer_transform_services.h"
#include "app/layers/paint_layer.h"
#include "framework/core/progress.h"
#include "framework/imaging/image.h"
#include "framework/text/rich_text.h"

namespace {

// Both ends belong to the range. HandleMessage gives these, and three single ids, to the current
// layer when that is a text layer, so a text message inside the range never reaches the switch.
constexpr uint32_t kMessageTextFirst = 0xFF0010E8;
constexpr uint32_t kMessageTextLast = 0xFF0010F2;
constexpr uint32_t kMessageEffectFirst = 0xFF001213;
constexpr uint32_t kMessageEffectLast = 0xFF001249;
// To the backbone: choose the tool of the id.
constexpr uint32_t kMessageSelectTool = 0xFF000039;
constexpr int32_t kTextToolId = 4919;

// The pair -1, -1 means every layer. Both words count: -1 with a high word of 0 is not "all", and
// as a plain index it would be clamped to layer 0.
bool IsAll(int32_t low, int32_t high) { return low == -1 && high == -1; }
bool IsNone(int32_t low, int32_t high) { return low == 0 && high == 0; }

// Either flag stops changes to the content. preserveTransparency is not tested, so a layer with
// only that flag set still takes a new opacity or blend mode.
bool PaintLocked(const CLayerBase* layer) { return layer->lockAll != 0 || layer->preservePixels != 0; }
bool PositionLocked(const CLayerBase* layer) { return layer->lockAll != 0 || layer->preservePosition != 0; }

float FlagValue(int32_t on) { return on != 0 ? 1.0f : 0.0f; }

CTextLayerEditing* TextEditingOf(CLayerBase* layer) {
  if (layer == nullptr || layer->layerType != kLayerTypeText) return nullptr;
  return dynamic_cast<CTextLayerEditing*>(layer);
}

CLayerScriptRecorder* FrontRecorder() {
  CFrontDocumentLayerServices* services = GetFrontDocumentLayerServices();
  return services != nullptr ? services->GetFrontScriptRecorder() : nullptr;
}

bool Recording(CLayerScriptRecorder* recorder) { return recorder != nullptr && recorder->IsRecording() != 0; }

}  // namespace

// Any nonzero value is stored as 1, and the layer is paged in or out to match. Groups, redraw and
// notices are not touched here; VisibilityMessage sees to them after its calls.
void SetLayerVisible(CLayerBase* layer, int32_t on) {
  if (layer == nullptr) return;
  layer->visible = on != 0 ? 1 : 0;
  if (on != 0) {
    layer->PageIn();
  } else {
    layer->PageOut();
  }
}

// -1 comes back only for an empty list; any other index is pulled to the nearest end. With three
// layers, 7 becomes 2 and -4 becomes 0. The slot found may still hold null, so the pointer needs
// its own test.
int32_t CLayerManager::Clamped(int32_t index) const {
  if (layers_.count <= 0) return -1;
  return std::clamp(index, 0, layers_.count - 1);
}

CLayerBase* CLayerManager::FindLayerById(int32_t id) const {
  const int32_t index = IndexOfLayerById(id);
  return index >= 0 ? layers_.data[index] : nullptr;
}

// Takes the first match in list order and skips empty slots. -1 means no match, which
// FindLayerById turns into null.
int32_t CLayerManager::IndexOfLayerById(int32_t id) const {
  for (int32_t i = 0; i < layers_.count; ++i) {
    if (layers_.data[i] != nullptr && layers_.data[i]->uniqueId == id) return i;
  }
  return -1;
}

// What the parameters mean depends on message: low and high together may carry a pointer, or low
// alone a layer index, while sender may be a record or an output address. set is 0 for a query and
// nonzero for a change. Effect and text messages are handed on before the switch, and an unknown
// message returns success without effect.
ResultCode CLayerManager::HandleMessage(uint32_t message, vCCmdTarget* sender, int32_t low, int32_t high,
                                        int32_t set) {
  // Formed for every message, even where the words hold plain numbers, so it must not be
  // dereferenced outside the rows whose message carries a LayerPropertyParam.
  auto* param = PointerFromParam<LayerPropertyParam>(low, high);
  const int32_t plain = low;  // an index in the low word
  auto announce = [&] { SendToBackboneFlagged(kMessageBeforeLayerChange, this, 0, 0); };
  auto preStructure = [&] { SendToUIManagerFlagged(kMessageBeforeLayerOperation, this, 0, 0); };
  auto done = [&](int32_t parameter) {
    SendToBackboneFlagged(kMessageLayersChanged, this, parameter, 0);
    return kResultSuccess;
  };
  // What the notice returns becomes the result of the refused message; the layer itself is left
  // unchanged.
  auto locked = [&] { return SendToUIManagerFlagged(kMessageLayerLocked, this, 0, 0); };
  // The layer a property record names; null without one.
  auto named = [&]() -> CLayerBase* {
    if (param == nullptr) return nullptr;
    const int32_t index = Clamped(param->index);
    return index >= 0 ? layers_.data[index] : nullptr;
  };
  // Unlike named, this reads param without a null test, so call it only after named has returned a
  // layer.
  auto namedIndex = [&] { return Clamped(param->index); };

  if (message >= kMessageEffectFirst && message <= kMessageEffectLast) {
    return HandleLayerEffectMessage(message, low, high, set);
  }
  if ((message >= kMessageTextFirst && message <= kMessageTextLast) || message == 0xFF000039 ||
      message == 0xFF0010F4 || message == 0xFF00117B) {
    // The target is the current layer; no index is read. Without a text layer there, a set in the
    // main range becomes the text tool's default, while a query returns success and leaves the
    // caller's buffer as it was.
    CLayerBase* current = GetCurrentLayer();
    if (current != nullptr && current->layerType == kLayerTypeText) {
      return current->HandleMessage(message, sender, low, high, set);
    }
    if (set != 0 && message >= kMessageTextFirst && message <= kMessageTextLast) {
      if (CFrontDocumentLayerServices* services = GetFrontDocumentLayerServices()) {
        return services->SetTextToolDefault(message, low, high);
      }
    }
    return kResultSuccess;
  }

  switch (message) {
    case kMessageLayerCount:
    case kMessageLayerCountAlias:
      if (auto* out = PointerFromParam<int32_t>(low, high)) *out = layers_.count;
      return kResultSuccess;
    case kMessageCountLayers:
      if (auto* request = PointerFromParam<LayerCountRequest>(low, high)) CountLayers(request);
      return kResultSuccess;
    case kMessageCurrentLayerIndex: {
      auto* index = PointerFromParam<int32_t>(low, high);
      if (index == nullptr) return kResultSuccess;
      if (set == 0) {
        *index = GetCurrentIndex();
        return kResultSuccess;
      }
      // The wish is compared before it is clamped: asking for 9 in a list of three while 2 is
      // current still runs the full change and ends at 2 again. An equal index sends nothing.
      if (*index == currentIndex_ || layers_.count <= 0) return kResultSuccess;
      preStructure();
      // The frame is redrawn for the layer being left and then for the one arrived at. The first
      // call must come before currentIndex_ changes, since the same lookup then finds the new
      // layer.
      if (CTextLayerEditing* text = TextEditingOf(GetCurrentLayer())) text->RedrawTextFrame(0);
      currentIndex_ = Clamped(*index);
      if (CTextLayerEditing* text = TextEditingOf(GetCurrentLayer())) text->RedrawTextFrame(0);
      SendToUIManagerFlagged(kMessageCurrentLayerChanged, this, currentIndex_, 0);
      return kResultSuccess;
    }
    case kMessagePaperSettings:
      return PaperSettingsMessage(reinterpret_cast<PaperSettings*>(sender), low, high, set);
    case kMessageClearCellFlags:
    case kMessageFlagPaintedCells: {
      announce();
      preStructure();
      const bool all = IsAll(low, high);
      const int32_t only = Clamped(plain);
      for (int32_t i = 0; i < layers_.count; ++i) {
        if (!all && i != only) continue;
        CLayerBase* layer = layers_.data[i];
        if (layer == nullptr || layer->layerType != kLayerTypePaint) continue;
        CLayer* paint = AsPaintLayer(layer);
        if (paint == nullptr) continue;
        if (message == kMessageClearCellFlags) {
          paint->ClearCellFlags();
        } else {
          paint->FlagPaintedCells();
        }
      }
      return kResultSuccess;
    }
    case kMessageLayerGrainImage: {
      // A negative high word asks for the current layer, so the index in low is used only when
      // high is 0 or more. The address handed out is that of the layer's own image, not of a copy.
      const int32_t index = high < 0 ? GetCurrentIndex() : Clamped(plain);
      CLayer* paint = index >= 0 ? AsPaintLayer(layers_.data[index]) : nullptr;
      if (paint != nullptr && sender != nullptr) *reinterpret_cast<CImage8**>(sender) = paint->grainImage;
      return kResultSuccess;
    }
    case kMessageHierarchyInfo: {
      auto* info = PointerFromParam<LayerHierarchyInfo>(low, high);
      if (info == nullptr || layers_.count <= 0) return kResultSuccess;
      const int32_t index = Clamped(info->callerWord);
      if (layers_.data[index] != nullptr) layers_.data[index]->GetHierarchyInfo(info);
      return kResultSuccess;
    }
    case kMessageLayerOpacity: {
      CLayerBase* layer = named();
      if (layer == nullptr) return kResultSuccess;
      if (set == 0) {
        param->SetFloat(layer->opacity);
        return kResultSuccess;
      }
      // The lock test comes before the undo record, so a refused change leaves no empty undo step.
      // The record must be taken while the layer still holds its old opacity, and the groups are
      // updated before the tiles are redrawn.
      if (PaintLocked(layer)) return locked();
      RecordLayersDataUndo(namedIndex(), layers_);
      announce();
      layer->opacity = param->Float();
      UpdateLayerGroups();
      if (IsPaintBearing(layer->layerType) && canvas_ != nullptr) canvas_->RedrawLayerTiles(layer);
      return done(0);
    }
    case kMessageLayerVisibility:
      return VisibilityMessage(param, set);
    case kMessageEffectiveVisibility:
      if (CLayerBase* layer = named()) param->SetFloat(FlagValue(layer->effectiveVisible));
      return kResultSuccess;
    case kMessageAddLayer:
    case kMessageAddSprayLayer:
      return AddLayerMessage(low, high, message == kMessageAddSprayLayer ? 1 : 0);
    case kMessageDeleteLayer:
      // The last remaining layer cannot be deleted, and a refused deletion is not announced.
      if (layers_.count < 2 || CanDeleteLayer(plain) == 0) return kResultSuccess;
      announce();
      return DeleteLayerCommand(plain);
    case kMessageClearLayer:
      announce();
      return ClearLayer(plain);
    case kMessageMergeDown:
    case kMessageMoveLayer:
    case kMessageDuplicateLayer: {
      auto* pair = PointerFromParam<LayerPairRecord>(low, high);
      if (pair == nullptr) return kResultBadParameter;
      announce();
      if (message == kMessageMergeDown) {
        MergeDown(pair, 1);
      } else if (message == kMessageDuplicateLayer) {
        DuplicateLayer(pair, 1);
      } else {
        // Of the three, only the move is followed by a layers-changed notice from this row.
        MoveLayer(pair, 1);
        return done(1);
      }
      return kResultSuccess;
    }
    case kMessageFlattenAll:
      announce();
      FlattenAll(1);
      return kResultSuccess;
    case kMessageMergeGroup:
      announce();
      MergeGroup(plain, 1);
      return kResultSuccess;
    case kMessageBlendMode:
    case kMessageBumpBlendMode: {
      CLayerBase* layer = named();
      if (layer == nullptr) return kResultSuccess;
      const bool bump = message == kMessageBumpBlendMode;
      if (set == 0) {
        if (bump) {
          // Modes travel as name ids, looked up by the stored mode. The clamp keeps a mode outside
          // 0 to 2 from indexing past the table.
          param->value = kBumpBlendModeNameIds[std::clamp(layer->bumpBlendMode, 0, 2)];
        } else {
          const int32_t mode = std::clamp<int32_t>(layer->blendMode, 0, kLayerBlendModeCount - 1);
          param->value = kLayerBlendModeNameIds[mode];
        }
        return kResultSuccess;
      }
      if (PaintLocked(layer)) return locked();
      RecordLayersDataUndo(namedIndex(), layers_);
      announce();
      if (bump) {
        // An id that matches none of the three entries leaves 0, so an unknown value still sets a
        // valid bump mode.
        int32_t mode = 0;
        for (int32_t i = 0; i < 3; ++i) {
          if (kBumpBlendModeNameIds[i] == param->value) mode = i;
        }
        layer->bumpBlendMode = mode;
      } else {
        layer->blendMode = LayerBlendModeForNameId(param->value);
      }
      if (IsPaintBearing(layer->layerType) && canvas_ != nullptr) canvas_->RedrawLayerTiles(layer);
      return done(0);
    }
    case kMessageLayerName: {
      CLayerBase* layer = named();
      auto* text = param != nullptr ? static_cast<vCString*>(param->object) : nullptr;
      if (layer == nullptr || text == nullptr) return kResultSuccess;
      if (set == 0) {
        *text = layer->name;
        return kResultSuccess;
      }
      RecordLayersDataUndo(namedIndex(), layers_);
      announce();
      layer->name = *text;
      CLayerScriptRecorder* recorder = FrontRecorder();
      // The script gets the clamped index, not the caller's, so it names the layer that was really
      // changed.
      if (Recording(recorder)) recorder->ScriptLayerName(namedIndex(), *text);
      return kResultSuccess;
    }
    case kMessageBeginTransform:
      return BeginTransformMessage(plain, IsAll(low, high));
    case kMessageFinishTransform:
      return FinishTransformMessage(low, high);
    case kMessageGroupType: {
      CLayerBase* layer = named();
      if (layer == nullptr || !IsGroupOpening(layer->layerType)) return kResultSuccess;
      if (set == 0) {
        param->SetInteger(layer->layerType);
        return kResultSuccess;
      }
      // Only the value 1 expands; anything else collapses. UpdateLayerGroups has to run
      // afterwards, because a group marker has changed its type.
      layer->layerType = param->Integer() == 1 ? kLayerTypeGroupExpanded : kLayerTypeGroupCollapsed;
      UpdateLayerGroups();
      return kResultSuccess;
    }
    case kMessageCanDeleteLayer:
      if (param != nullptr) param->SetInteger(CanDeleteLayer(param->index));
      return kResultSuccess;
    case kMessageRevealLayer: {
      const int32_t index = Clamped(plain);
      if (index < 0 || layers_.data[index] == nullptr) return kResultSuccess;
      int32_t at = layers_.data[index]->groupIndex;
      // Climbs from the layer through the markers of its enclosing groups and opens each. The step
      // count ends the climb even if the groupIndex links form a ring, and a link that leaves the
      // list or meets another kind of layer stops it.
      for (int32_t steps = 0; steps <= layers_.count && at >= 0 && at < layers_.count; ++steps) {
        CLayerBase* marker = layers_.data[at];
        if (marker == nullptr || !IsGroupOpening(marker->layerType)) break;
        marker->layerType = kLayerTypeGroupExpanded;
        at = marker->groupIndex;
      }
      UpdateLayerGroups();
      return kResultSuccess;
    }
    case kMessageAddToResourcePool:
      if (auto* object = PointerFromParam<vCResourceObject>(low, high)) return pool_.Add(object);
      return kResultSuccess;
    case kMessageIsLiveGrainImage: {
      auto* answer = PointerFromParam<int32_t>(low, high);
      if (answer == nullptr) return kResultSuccess;
      // The address is only compared: it may be of an image long gone.
      const int64_t address = ParamFromPointer(sender);
      CFrontDocumentLayerServices* services = GetFrontDocumentLayerServices();
      *answer = IsLiveGrainImage(address) != 0 ||
                        (services != nullptr && services->IsSharedImage(reinterpret_cast<CImageBase*>(sender)) != 0)
                    ? 1
                    : 0;
      return kResultSuccess;
    }
    case kMessagePreserveTransparency:
    case kMessagePreservePixels:
    case kMessagePreservePosition:
    case kMessageLockAll: {
      CLayerBase* layer = named();
      if (layer == nullptr) return kResultSuccess;
      int32_t* flag = message == kMessagePreserveTransparency ? &layer->preserveTransparency
                      : message == kMessagePreservePixels     ? &layer->preservePixels
                      : message == kMessagePreservePosition   ? &layer->preservePosition
                                                              : &layer->lockAll;
      if (set == 0) {
        param->SetFloat(FlagValue(*flag));
        return kResultSuccess;
      }
      // No lock is tested in this row: lockAll is itself one of these flags and could not be
      // cleared otherwise. The undo record comes before the write, so it holds the old flag.
      announce();
      RecordLayersDataUndo(namedIndex(), layers_);
      *flag = param->Float() != 0.0f ? 1 : 0;
      return kResultSuccess;
    }
    case kMessageAnyLock:
      if (CLayerBase* layer = named()) {
        param->SetFloat(FlagValue(layer->preserveTransparency | layer->preservePixels | layer->preservePosition |
                                  layer->lockAll));
      }
      return kResultSuccess;
    case kMessageRasteriseLayer: {
      // The undo recorder has to see the layer before RasteriseLayer changes it.
      if (CLayerUndoRecorder* undo = GetFrontUndoRecorder()) undo->RecordRasterise(plain);
      announce();
      return RasteriseLayer(plain);
    }
    case kMessageTextEditing: {
      CTextLayerEditing* text = TextEditingOf(GetCurrentLayer());
      auto* state = PointerFromParam<int32_t>(low, high);
      if (text == nullptr || state == nullptr) return kResultSuccess;
      if (set == 0) {
        *state = text->IsEditing();
        return kResultSuccess;
      }
      if (PaintLocked(GetCurrentLayer())) return locked();
      text->SetEditing(*state);
      return kResultSuccess;
    }
    case kMessageLayerIsEmpty:
      if (CLayerBase* layer = named()) param->SetInteger(layer->IsEmpty());
      return kResultSuccess;
    case kMessageLayerHasContent:
      if (CLayerBase* layer = named()) {
        // Text and sticker layers count as having content without IsEmpty being asked. A layer
        // locked against painting answers 0 even when full, so 1 means content that may also be
        // changed.
        const bool content =
            layer->layerType == kLayerTypeText || layer->layerType == kLayerTypeSticker || layer->IsEmpty() == 0;
        param->SetInteger(content && !PaintLocked(layer) ? 1 : 0);
      }
      return kResultSuccess;
    case kMessageLayerById:
      if (param != nullptr) {
        // A nonzero second is an id and wins over the index. The index is not clamped here: 5 in a
        // list of three gives null, where named would give layer 2.
        param->object = param->second != 0 ? FindLayerById(param->second)
                        : (param->index >= 0 && param->index < layers_.count) ? layers_.data[param->index]
                                                                               : nullptr;
      }
      return kResultSuccess;
    case kMessageIndexOfLayerById:
      if (param != nullptr) param->SetInteger(IndexOfLayerById(param->second));
      return kResultSuccess;
    case kMessageLayerUniqueId:
      if (param != nullptr) {
        const CLayerBase* layer = param->index >= 0 && param->index < layers_.count ? layers_.data[param->index] : nullptr;
        param->second = layer != nullptr ? layer->uniqueId : 0;
      }
      return kResultSuccess;
    case kMessageSelectLayer:
      SetCurrentLayer(plain);
      return kResultSuccess;
    case kMessageApplyTransformRecord:
      if (param == nullptr) return kResultBadParameter;
      return ApplyTransformRecord(param->index, static_cast<const TransformRecord*>(param->object));
    case kMessageThumbnailSize:
    case kMessageDrawThumbnail:
    case kMessageThumbnailImage:
      return ThumbnailMessage(message, sender, low, high, set);
    case kMessageTextEditingStarts:
      return RecordLayersDataUndo(plain, layers_);
    case kMessageBeginPlugIn:
      return BeginPlugInMessage(PointerFromParam<PlugInExchangeRecord>(low, high));
    case kMessagePlugInPlanes:
      return ExchangePlugInPlanes(PointerFromParam<PlaneBufferRequest>(low, high), set);
    case kMessageEndPlugIn:
      return EndPlugInMessage(PointerFromParam<PlugInExchangeRecord>(low, high));
    case kMessageLayerNameAndType: {
      auto* out = PointerFromParam<LayerNameTypeParam>(low, high);
      if (out == nullptr || layers_.count <= 0) return kResultSuccess;
      const CLayerBase* layer = layers_.data[Clamped(out->index)];
      if (layer == nullptr) return kResultSuccess;
      out->name = layer->name;
      out->type = layer->layerType;
      return kResultSuccess;
    }
    case 0xFF001102:
    case 0xFF001103:
    case 0xFF001109:
      // Offered to each sticker layer in turn, whichever layer is current. The first failure ends
      // the round, and the sticker layers after it do not get the message.
      for (int32_t i = 0; i < layers_.count; ++i) {
        CLayerBase* layer = layers_.data[i];
        if (layer == nullptr || layer->layerType != kLayerTypeSticker) continue;
        const ResultCode code = layer->HandleMessage(message, sender, low, high, set);
        if (code != kResultSuccess) return code;
      }
      return kResultSuccess;
    case kMessageRenderStickers: {
      bool any = false;
      for (int32_t i = 0; i < layers_.count; ++i) {
        CLayerBase* layer = layers_.data[i];
        if (layer == nullptr || layer->layerType != kLayerTypeSticker) continue;
        auto* stickers = dynamic_cast<CStickerLayerOperations*>(layer);
        if (stickers == nullptr) continue;
        any = true;
        vCProgress progress(100, vCString(), vCProgress::kModeProgress);
        const ResultCode code = stickers->RenderStickersAgain(&progress);
        if (code != kResultSuccess) return code;
      }
      return any ? done(1) : kResultSuccess;
    }
    case kMessageTransformAnswer:
      return AnswerTransformQuestion(plain);
    case kMessageCanvasColour: {
      auto* colour = PointerFromParam<uint32_t>(low, high);
      if (colour == nullptr) return kResultSuccess;
      if (set == 0) {
        *colour = canvasColour;
      } else {
        // The colour is kept opaque: 0x00102030 is stored as 0xFF102030, so a query can return
        // another top byte than the one that was set.
        canvasColour = *colour | 0xFF000000u;
      }
      return kResultSuccess;
    }
    case kMessageClearPaperName:
      paperName = vCString();
      return kResultSuccess;
    case kMessageSurfaceSettings:
    case kMessageSurfaceImage:
    case kMessageSurfaceScale:
    case kMessageSurfaceOffset:
    case kMessageSurfaceOpacity:
    case kMessageApplySurfaceSettings:
      return SurfaceMessage(message, sender, low, high, set);
    // ---- pictures and the clipboard ----
    case kMessagePlaceImage:
      announce();
      return PlaceImageInCurrentLayer(PointerFromParam<CImage>(low, high), kPlacementStretch, 1);
    case kMessageCopyLayer:
    case kMessageCutLayer:
    case kMessageDeleteSelectionContent:
    case kMessagePasteLayer:
    case kMessageCanPaste:
      return ClipboardMessage(message, sender, low, high, set);
    default: return kResultSuccess;
  }
}

// When setting, the float asks for one of three things: -1 for the show-only switch, 0 to hide,
// anything else to show. Undo is recorded before a flag changes, with -1 for the switch and the
// index for a single layer.
ResultCode CLayerManager::VisibilityMessage(LayerPropertyParam* param, int32_t set) {
  if (param == nullptr || layers_.count <= 0) return kResultSuccess;
  const int32_t index = Clamped(param->index);
  CLayerBase* layer = layers_.data[index];
  if (layer == nullptr) return kResultSuccess;
  if (set == 0) {
    param->SetFloat(FlagValue(layer->visible));
    return kResultSuccess;
  }
  SendToBackboneFlagged(kMessageBeforeLayerChange, this, 0, 0);
  CLayerUndoRecorder* undo = GetFrontUndoRecorder();
  if (param->Float() == -1.0f) {
    // Show only this layer; the same message again shows every layer.
    if (undo != nullptr) undo->RecordLayerVisibility(-1, layers_);
    // show drops to 0 if another paint-bearing layer is visible. With three visible paint layers
    // and index 1, layers 0 and 2 are hidden; sent again, no other one is visible, so show stays 1
    // and both come back.
    int32_t show = 1;
    for (int32_t i = 0; i < layers_.count; ++i) {
      const CLayerBase* other = layers_.data[i];
      if (i != index && other != nullptr && IsPaintBearing(other->layerType) && other->visible != 0) show = 0;
    }
    for (int32_t i = 0; i < layers_.count; ++i) {
      CLayerBase* other = layers_.data[i];
      if (i == index || other == nullptr) continue;
      // Hiding leaves layers that bear no paint alone. Showing turns on every layer but the named
      // one, whatever its type, so a layer that was already hidden before the switch appears too.
      if (show != 0 || IsPaintBearing(other->layerType)) SetLayerVisible(other, show);
    }
    UpdateLayerGroups();
  } else {
    if (undo != nullptr) undo->RecordLayerVisibility(index, layers_);
    SetLayerVisible(layer, param->Float() != 0.0f ? 1 : 0);
    UpdateLayerGroups();
    if (IsPaintBearing(layer->layerType) && canvas_ != nullptr) canvas_->RedrawLayerTiles(layer);
  }
  SendToBackboneFlagged(kMessageLayersChanged, this, 0, 0);
  return kResultSuccess;
}

ResultCode CLayerManager::AddLayerMessage(int32_t low, int32_t high, int32_t spray) {
  // Held by address, because adding a layer can shift indexes and change the current one. It may
  // be gone by the end, so IndexOfLayer looks the address up before it is used.
  CLayerBase* remembered = GetCurrentLayer();
  SendToBackboneFlagged(kMessageBeforeLayerChange, this, 0, 0);
  SendToUIManagerFlagged(kMessageBeforeLayerOperation, this, 0, 0);
  // -2 stays for words that name neither a blank, plain, text nor sticker layer; then nothing is
  // added unless they name a group.
  LayerType type = -2;
  if (IsAll(low, high)) {
    type = kLayerTypeNewBlank;
  } else if (high == 0 && (low == 0 || low == kLayerTypeText || low == kLayerTypeSticker)) {
    type = low;
  }
  if (type != -2) {
    const ResultCode code = AddLayer(1, 1, type, GetCurrentIndex() + 1, spray);
    if (code != kResultSuccess) return code;
    if (type == kLayerTypeNewBlank) {
      // The flag marks a layer that a paste may replace; the UI's answer to
      // the notice must not clear it.
      if (CLayerBase* made = GetCurrentLayer()) made->autoAdded = 1;
      SendToUIManagerFlagged(kMessageLayersChanged, this, 1, 0);
      if (CLayerBase* made = GetCurrentLayer()) made->autoAdded = 1;
    }
    UpdateLayerGroups();
  } else if (high == 0 && (low == kLayerTypeGroupExpanded || low == kLayerTypeGroupCollapsed)) {
    // A group is two markers, the end at the lower index and the opening above it. If the current
    // index is 4 and the first call leaves it there, the end goes in at 5 and the opening at 6.
    ResultCode code = AddLayer(0, 0, kLayerTypeGroupEnd, GetCurrentIndex() + 1, 0);
    if (code != kResultSuccess) return code;
    code = AddLayer(1, 1, low, GetCurrentIndex() + 2, 0);
    if (code != kResultSuccess) return code;
    SendToUIManagerFlagged(kMessageLayersChanged, this, 1, 0);
    UpdateLayerGroups();
  }
  if (IndexOfLayer(remembered) >= 0) {
    if (CTextLayerEditing* text = TextEditingOf(remembered)) {
      text->SetEditing(0);
      text->RedrawTextFrame(0);
    }
  }
  return kResultSuccess;
}

// The record arrives in the message's sender slot and is passed on to the layer in the same way.
// -1, -1 addresses the manager's own paper, any other pair one layer, whose settings are handled
// by the layer itself.
ResultCode CLayerManager::PaperSettingsMessage(PaperSettings* record, int32_t low, int32_t high, int32_t set) {
  if (record == nullptr) return kResultBadParameter;
  const bool all = IsAll(low, high);
  const int32_t index = all ? -1 : Clamped(low);
  CLayerBase* layer = index >= 0 ? layers_.data[index] : nullptr;
  if (!all && layer == nullptr) return kResultSuccess;
  if (set != 0) {
    CLayerScriptRecorder* recorder = FrontRecorder();
    // A script being played back is not recorded again. The last argument says whether the grain
    // differs, found by comparing image addresses, so this has to run before the new settings
    // replace the old grain.
    if (Recording(recorder) && recorder->IsPlaying() == 0) {
      if (all) {
        recorder->ScriptPaperChange(-1, *record, record->grainImage != paperGrain ? 1 : 0);
      } else {
        if (PaintLocked(layer)) return SendToUIManagerFlagged(kMessageLayerLocked, this, 0, 0);
        CLayer* paint = AsPaintLayer(layer);
        recorder->ScriptPaperChange(index, *record,
                                    paint != nullptr && paint->grainImage != record->grainImage ? 1 : 0);
      }
    }
  }
  ResultCode code;
  if (all) {
    code = PaperSettingsIO(record, set);
    if (code == kResultSuccess && set != 0) code = SendToBackboneFlagged(kMessageLayersChanged, this, 0, 0);
  } else {
    if (set != 0) RecordLayersDataUndo(index, layers_);
    code = layer->HandleMessage(kMessagePaperSettings, reinterpret_cast<vCCmdTarget*>(record), low, high, set);
  }
  if (code != kResultSuccess) return code;
  if (set != 0) SendToBackboneFlagged(kMessageBeforeLayerChange, nullptr, 0, 0);
  return kResultSuccess;
}

// "All" and group openings go to BeginLayerTransform, a single layer to its own BeginTransform.
// The position lock is tested here only for single paint-bearing layers, as the group path hands
// over before that test. Other kinds of layer are passed over with success.
ResultCode CLayerManager::BeginTransformMessage(int32_t index, bool all) {
  if (all) return BeginLayerTransform(-1);
  const int32_t at = Clamped(index);
  CLayerBase* layer = at >= 0 ? layers_.data[at] : nullptr;
  if (layer == nullptr) return kResultSuccess;
  if (IsGroupOpening(layer->layerType)) return BeginLayerTransform(at);
  if (!IsPaintBearing(layer->layerType)) return kResultSuccess;
  if (PositionLocked(layer)) return SendToUIManagerFlagged(kMessageLayerLocked, this, 0, 0);
  if (layer->layerType == kLayerTypeSticker) {
    auto* stickers = dynamic_cast<CStickerLayerOperations*>(layer);
    // On a layer with just one sticker the transform starts on that sticker, index 0, rather than
    // on the layer.
    if (stickers != nullptr && stickers->GetStickerCount() == 1) return stickers->BeginStickerTransform(0);
  }
  return layer->BeginTransform();
}

// The pair 0, 0 calls the transform off and removes what it had put up; any other pair carries it
// out. Without an overlay neither happens, and transformIndex keeps its value.
ResultCode CLayerManager::FinishTransformMessage(int32_t low, int32_t high) {
  CFrontDocumentLayerServices* services = GetFrontDocumentLayerServices();
  CXFormOverlayServices* overlay = services != nullptr ? services->GetTransformOverlay() : nullptr;
  if (overlay == nullptr) return kResultSuccess;
  CPendingLayerTransform* pending = GetPendingLayerTransform();

  if (IsNone(low, high)) {
    const int32_t copy = overlay->GetCopyIndex();
    // A copy index of 0 means there is no temporary layer to take out. The paint layers then have
    // their whole area marked for the preview: one of 100 by 80 gets 0, 0, 100, 80.
    if (copy == 0) {
      for (int32_t i = 0; i < layers_.count; ++i) {
        CLayerBase* layer = layers_.data[i];
        if (layer == nullptr || layer->layerType != kLayerTypePaint) continue;
        if (CLayer* paint = AsPaintLayer(layer)) paint->AddPreviewDirty(Rect{0, 0, paint->GetWidth(), paint->GetHeight()});
      }
    } else {
      const int32_t saved = transformIndex;
      CLayerBase* temporary = GetLayer(copy);
      if (temporary != nullptr && IsPaintBearing(temporary->layerType)) {
        // The slot goes before the object is destroyed, so the list never holds a dead pointer,
        // and the groups are worked out again on the shortened list. The pending script entry and
        // one undo record are taken back along with the layer.
        layers_.RemoveAt(copy);
        temporary->destroy(1);
        UpdateLayerGroups();
        if (CLayerScriptRecorder* recorder = FrontRecorder(); Recording(recorder)) recorder->DropPendingEntry();
        if (CLayerUndoRecorder* undo = GetFrontUndoRecorder()) undo->PopRecord();
      }
      if (saved >= 0 && saved < layers_.count) {
        currentIndex_ = saved;
        SendToUIManagerFlagged(kMessageCurrentLayerChanged, this, saved, 0);
      }
    }
    overlay->EndRendererSession();
    SendToBackboneFlagged(kMessageLayersChanged, this, 1, 0);
    if (canvas_ != nullptr) canvas_->RefreshView();
    transformIndex = -1;
    return kResultSuccess;
  }

  // Nothing is pending without a renderer or a transformed layer.
  if (pending == nullptr || pending->layerIndex == -2) {
    transformIndex = -1;
    return kResultSuccess;
  }
  vCProgress progress(100, vCString(), vCProgress::kModeProgress);
  TransformRecord record;
  // Record and target are taken out of pending first: both are used after ApplyPendingTransform
  // has run, and so do not depend on what that call leaves behind.
  CopyTransformRecord(&record, pending->record);
  const int32_t target = pending->layerIndex;
  ResultCode code = kResultSuccess;
  // With a fresh copy no undo record of the old cells is made in this branch. The target becomes
  // the current layer only if it is a real index, which -1 for all layers is not.
  if (overlay->MadeFreshCopy() != 0) {
    code = ApplyPendingTransform();
    if (CLayerScriptRecorder* recorder = FrontRecorder(); Recording(recorder)) {
      recorder->RecordLayerTransform(target, record);
    }
    if (target >= 0 && target < layers_.count) currentIndex_ = target;
  } else if (pastedLayer != nullptr && target >= 0 && GetLayer(target) == pastedLayer) {
    // A paste lands as one step: its undo takes the layer away, so the
    // cells before the transform need no record of their own. A recording
    // keeps where it landed, as it does for any transform.
    code = ApplyPendingTransform();
    if (CLayerScriptRecorder* recorder = FrontRecorder(); code == kResultSuccess && Recording(recorder)) {
      recorder->RecordLayerTransform(target, record);
    }
    if (code == kResultSuccess) RecordPasteLanded(target);
  } else {
    CLayerBase* layer = GetLayer(target);
    // The kind of undo record follows the target: all layers, a paint layer's cells, a group or a
    // sticker layer. It has to be complete before RasteriseFrom and ApplyPendingTransform below
    // alter the content.
    if (target == -1) {
      RecordAllLayersUndo(layers_, record, &progress);
    } else if (layer != nullptr && layer->layerType == kLayerTypePaint) {
      // The cells before the transform, as a snapshot of the target.
      const int32_t current = currentIndex_;
      // The snapshot calls name no layer, so the target is made current for them. The old index is
      // put back afterwards whether or not a snapshot was taken, and no notice is sent for this
      // brief change.
      currentIndex_ = target;
      // A snapshot refused (a stroke's is open) is neither staged into nor
      // committed: that would end the stroke's record early.
      if (canvas_ != nullptr && GetFrontUndoRecorder() != nullptr &&
          canvas_->BeginLayerSnapshot(0) == kResultSuccess) {
        canvas_->SnapshotRegion(Rect{0, 0, layer->GetWidth(), layer->GetHeight()});
        canvas_->CommitLayerSnapshot();
      }
      currentIndex_ = current;
    } else if (layer != nullptr && IsGroupOpening(layer->layerType)) {
      if (CLayerUndoRecorder* undo = GetFrontUndoRecorder()) undo->RecordLayerGroup(target, layers_);
    } else if (layer != nullptr && layer->layerType == kLayerTypeSticker) {
      RecordLayerRangeUndo(target, record, &progress);
    }
    if (record.rasterise != 0) {
      // Rasterising comes after the undo record and before the transform. If it fails, the
      // transform is abandoned: pending is reset and ApplyPendingTransform is not reached.
      code = RasteriseFrom(target);
      if (code != kResultSuccess) {
        pending->Reset();
        transformIndex = -1;
        return code;
      }
    }
    code = ApplyPendingTransform();
  }
  // A transform of anything else ends the wait of a paste that never landed.
  pastedLayer = nullptr;
  transformIndex = -1;
  return code;
}

ResultCode CLayerManager::SurfaceMessage(uint32_t message, vCCmdTarget* sender, int32_t low, int32_t high,
                                         int32_t set) {
  // The recorder is fetched only for a change, so a query cannot add an undo step. The rows below
  // pass it 1 where the image may be replaced and 0 where only numbers change.
  CLayerUndoRecorder* undo = set != 0 ? GetFrontUndoRecorder() : nullptr;
  auto done = [&] {
    SendToBackboneFlagged(kMessageLayersChanged, this, 0, 0);
    return kResultSuccess;
  };
  switch (message) {
    case kMessageSurfaceSettings: {
      auto* record = PointerFromParam<SurfaceSettings>(low, high);
      if (record == nullptr) return kResultSuccess;
      if (set == 0) return SurfaceSettingsIO(record, 0, 1);
      if (undo != nullptr) undo->RecordSurfaceSettings(surface_, 1);
      const ResultCode code = SurfaceSettingsIO(record, 1, 1);
      if (code != kResultSuccess) return code;
      return done();
    }
    case kMessageSurfaceImage: {
      auto* image = PointerFromParam<CImage*>(low, high);
      if (image == nullptr) return kResultSuccess;
      if (set == 0) {
        *image = surface_.image;
        return kResultSuccess;
      }
      if (undo != nullptr) undo->RecordSurfaceSettings(surface_, 1);
      // The copy is made before the old image goes: they may be the same.
      CImage* copy = nullptr;
      // Null from the caller means no surface image, and a copy that ends up without pixels is
      // treated the same way. After this row surface_.image is either null or has pixels.
      if (*image != nullptr) {
        copy = new CImage(static_cast<const CImageBase*>(*image));
        if (copy == nullptr) return kResultCreateFailed;
        if (copy->HasPixels() == 0) {
          copy->destroy(1);
          copy = nullptr;
        }
      }
      DropSurfaceImage();
      surface_.image = copy;
      BuildReducedSurface();
      return done();
    }
    case kMessageSurfaceScale: {
      auto* scale = PointerFromParam<float>(low, high);
      if (scale == nullptr) return kResultSuccess;
      if (set == 0) {
        *scale = surface_.scale;
        return kResultSuccess;
      }
      if (undo != nullptr) undo->RecordSurfaceSettings(surface_, 0);
      surface_.scale = *scale;
      // The reduced surface depends on the scale as well as on the image, so it is built again
      // here. The offset and opacity rows leave it alone.
      BuildReducedSurface();
      return done();
    }
    case kMessageSurfaceOffset: {
      auto* offset = PointerFromParam<Vec2>(low, high);
      if (offset == nullptr) return kResultSuccess;
      if (set == 0) {
        *offset = Vec2{surface_.offsetX, surface_.offsetY};
        return kResultSuccess;
      }
      if (undo != nullptr) undo->RecordSurfaceSettings(surface_, 0);
      surface_.offsetX = offset->x;
      surface_.offsetY = offset->y;
      return done();
    }
    case kMessageSurfaceOpacity: {
      auto* opacity = PointerFromParam<float>(low, high);
      if (opacity == nullptr) return kResultSuccess;
      if (set == 0) {
        *opacity = surface_.opacity;
        return kResultSuccess;
      }
      if (undo != nullptr) undo->RecordSurfaceSettings(surface_, 0);
      surface_.opacity = *opacity;
      return done();
    }
    case kMessageApplySurfaceSettings: {
      if (set == 0) return kResultSuccess;
      const ResultCode code = SurfaceSettingsIO(reinterpret_cast<SurfaceSettings*>(sender), 1, low);
      if (code != kResultSuccess) return code;
      return done();
    }
    default: return kResultSuccess;
  }
}

ResultCode CLayerManager::ThumbnailMessage(uint32_t message, vCCmdTarget* sender, int32_t low, int32_t high,
                                           int32_t set) {
  switch (message) {
    case kMessageThumbnailSize: {
      auto* size = PointerFromParam<Point>(low, high);
      if (size == nullptr) return kResultSuccess;
      if (set == 0) {
        *size = GetLayerThumbnailSize();
        return kResultSuccess;
      }
      SetLayerThumbnailSize(*size);
      for (int32_t i = 0; i < layers_.count; ++i) {
        CLayer* paint = AsPaintLayer(layers_.data[i]);
        if (paint == nullptr) continue;
        // autoAdded marks a layer that a paste may replace, and drawing a thumbnail is no edit
        // that should end that. It is put back before the result is tested, so an error return
        // does not lose it either.
        const int32_t autoAdded = paint->autoAdded;
        ResultCode code = paint->ResizeImage(size->x, size->y);
        Point extent;
        if (code == kResultSuccess) code = paint->RenderPreview(*paint->GetExtent(&extent));
        paint->autoAdded = autoAdded;
        if (code != kResultSuccess) return code;
      }
      return kResultSuccess;
    }
    case kMessageDrawThumbnail: {
      auto* request = PointerFromParam<PreviewDrawRequest>(low, high);
      if (request == nullptr) return kResultSuccess;
      // -1 means the current layer. Only then are the active selection mask and the composite
      // cache put into the request; a layer named by its index is drawn without them.
      const bool current = request->layerIndex == -1;
      CLayer* paint = AsPaintLayer(current ? GetCurrentLayer() : GetLayer(request->layerIndex));
      if (paint == nullptr) return kResultSuccess;
      if (current && canvas_ != nullptr) {
        if (CImage16* mask = canvas_->GetActiveSelectionMask()) {
          request->mask16 = mask;
          request->other = compositeCache_;
        }
      }
      const int32_t autoAdded = paint->autoAdded;
      Point extent;
      const ResultCode code = paint->DrawPreview(request, *paint->GetExtent(&extent));
      paint->autoAdded = autoAdded;
      return code;
    }
    case kMessageThumbnailImage: {
      if (sender == nullptr) return kResultSuccess;
      // The caller gets the address of the image inside the layer, so it lasts no longer than the
      // layer and is not the caller's to destroy. A layer that is not a paint layer yields null.
      CLayer* paint = AsPaintLayer(GetLayer(low));
      *reinterpret_cast<CImage**>(sender) = paint != nullptr ? &paint->preview : nullptr;
      return kResultSuccess;
    }
    default: return kResultSuccess;
  }
}

// The two paste messages are answered before low is read as an index. Of the rest, copying is
// allowed on a locked layer, because the lock test comes after it; cutting and deleting are
// refused there.
ResultCode CLayerManager::ClipboardMessage(uint32_t message, vCCmdTarget* sender, int32_t low, int32_t high,
                                           int32_t set) {
  if (message == kMessageCanPaste) {
    if (auto* out = PointerFromParam<int32_t>(low, high)) *out = CanPaste();
    return kResultSuccess;
  }
  if (message == kMessagePasteLayer) {
    if (CanPasteText()) {
      // A text layer being edited takes text itself; any other layer gets a
      // new text layer with it.
      CLayerBase* current = GetCurrentLayer();
      if (current != nullptr && PaintLocked(current)) return SendToUIManagerFlagged(kMessageLayerLocked, this, 0, 0);
      CTextLayerEditing* text = TextEditingOf(current);
      if (text != nullptr && text->IsEditing() != 0) return current->HandleMessage(message, sender, low, high, set);
      return PasteTextAsLayer(sender, low, high, set);
    }
    return CanPaste() != 0 ? PasteFromClipboard() : kResultSuccess;
  }
  const int32_t index = Clamped(low);
  CLayerBase* layer = index >= 0 ? layers_.data[index] : nullptr;
  if (layer == nullptr) return kResultSuccess;
  CTextLayerEditing* text = TextEditingOf(layer);
  const bool editing = text != nullptr && text->IsEditing() != 0;
  if (message == kMessageCopyLayer) {
    // While its text is being edited, the layer gets the message itself instead of being copied as
    // a whole.
    return editing ? layer->HandleMessage(message, sender, low, high, set) : CopyLayerToClipboard(low);
  }
  if (PaintLocked(layer)) return SendToUIManagerFlagged(kMessageLayerLocked, this, 0, 0);
  if (message == kMessageCutLayer) {
    if (editing) return layer->HandleMessage(message, sender, low, high, set);
    // The content is cleared only once the copy has succeeded; a failed copy would otherwise lose
    // it.
    const ResultCode copied = CopyLayerToClipboard(low);
    return copied != kResultSuccess ? copied : ClearLayerContent(low);
  }
  // Deleting the selection's content.
  if (layer->layerType == kLayerTypeText || canvas_ == nullptr || canvas_->GetActiveSelectionMask() == nullptr) {
    // Deleting needs an active selection, and a text layer is not cleared this way; neither case
    // counts as an error.
    return kResultSuccess;
  }
  return ClearLayerContent(low);
}

ResultCode CLayerManager::PasteTextAsLayer(vCCmdTarget* sender, int32_t low, int32_t high, int32_t set) {
  CLayerBase* current = GetCurrentLayer();
  // The text goes above the current layer: index 1 gives 2, and an empty list gives 0, since
  // Clamped returns -1. A current layer with autoAdded set is replaced instead, so the text takes
  // index 1 itself.
  int32_t index = Clamped(currentIndex_) + 1;
  if (current != nullptr && current->autoAdded != 0) {
    index = Clamped(currentIndex_);
    if (canvas_ != nullptr) {
      // The undo record is made while the layer to be replaced still exists, and a refusal returns
      // before anything has been deleted.
      const ResultCode recorded = canvas_->RecordLayerAddedUndo(index, kLayerTypeText);
      if (recorded != kResultSuccess) return recorded;
    }
    DeleteLayer(index);
  }
  ResultCode code = AddLayer(1, 0, kLayerTypeText, index, 0);
  if (code != kResultSuccess) return code;
  CLayerBase* made = GetCurrentLayer();
  if (made == nullptr || made->layerType != kLayerTypeText) return kResultOutOfMemory;
  // Cleared so that the next paste adds a layer instead of replacing this one.
  made->autoAdded = 0;
  if (CTextLayerEditing* text = TextEditingOf(made)) text->SetEditing(1);
  // The message goes to the new layer itself, not back through the manager. Editing is already on
  // by then, the same state in which ClipboardMessage hands a text layer its paste.
  code = made->HandleMessage(kMessagePasteLayer, sender, low, high, set);
  if (code != kResultSuccess) return code;
  SendToUIManagerFlagged(kMessageLayersChanged, this, 1, 0);
  // The text tool is chosen last, once the text has landed; a failed paste returns earlier and
  // does not ask for the tool.
  return SendToBackboneFlagged(kMessageSelectTool, this, kTextToolId, 0);
}
