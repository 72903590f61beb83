// CStickerManager: putting stickers on the front painting (one of a sheet,
// or a whole picture as a new one-sticker sheet), the menu of a placed
// sticker and the answers of the prompt it opens.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "app/canvas/canvas.h"
#include "app/document/document.h"
#include "app/document/document_manager.h"
#include "app/document/script_manager.h"
#include "app/document/sticker_manager.h"
#include "app/layers/layer_manager.h"
#include "app/layers/sticker_layer.h"
#include "framework/core/random_gen.h"
#include "framework/core/string_table.h"
#include "framework/core/text_list.h"
#include "framework/imaging/image.h"
#include "framework/imaging/image_format_dispatch.h"
#include "platform/clock.h"

namespace {

// Sent by EnsureStickerLayer when the current layer cannot take a sticker.
constexpr uint32_t kMessageAddLayerOfType = 0xFF001011u;
constexpr int32_t kStickerLayerType = 5;
// A query whose x equals this value exactly asks for a random spot; its y, scale and rotation are
// then not read.
constexpr float kRandomSpot = -10000.0f;
// The top byte is the alpha, as the shadow entry of the menu reads it: 0x80 is 128 of 255, a black
// shadow of about half strength.
constexpr uint32_t kPlacedStickerShadow = 0x80000000u;
constexpr uint32_t kCommandDeleteSpecificLayer = 0xB2DFA1A2u;

// The menu's entries, by their string ids.
constexpr int32_t kEntryDelete = static_cast<int32_t>(0xB2D0602Au);
// The ids lie above INT32_MAX, so they become negative as menu values. None of them equals 0,
// which stands for a separator in the menu, or -1, which stands for "not given" among the indices.
constexpr int32_t kEntryEdit = static_cast<int32_t>(0xB2D0602Bu);
constexpr int32_t kEntryColour = static_cast<int32_t>(0xB2D0602Cu);
constexpr int32_t kEntryShadow = static_cast<int32_t>(0xB2D0602Du);
constexpr int32_t kEntryOpacity = static_cast<int32_t>(0xB2D0602Eu);
constexpr int32_t kEntryToFront = static_cast<int32_t>(0xB2D0602Fu);
constexpr int32_t kEntryToBack = static_cast<int32_t>(0xB2D06030u);
constexpr int32_t kEntryForward = static_cast<int32_t>(0xB2D06031u);
constexpr int32_t kEntryBackward = static_cast<int32_t>(0xB2D06032u);
constexpr uint32_t kSeparatorText = 0xB2D05E19u;

vCString TextOf(uint32_t id) {
  vCString text;
  GetResourceString(text, id, 0);
  return text;
}

// The negated test sends NaN to 0 together with the negative values, since a comparison with NaN
// is false. Unit(-0.2) gives 0 and Unit(1.7) gives 1.
float Unit(float v) { return !(v > 0.0f) ? 0.0f : v >= 1.0f ? 1.0f : v; }

// A colour of hue, saturation and value, each kept to 0..1; the hue stays
// the record's also where the colour is grey.
ColourRecord ColourOfHSV(float hue, float saturation, float value) {
  hue = Unit(hue);
  saturation = Unit(saturation);
  value = Unit(value);
  // A hue of 1 is the same red as 0 and is taken as 0, which keeps the sector within 0..5. A hue
  // of 0.5 with full saturation and value gives h = 3, f = 0, p = 0 and q = 1, so sector 3 yields
  // (0, 1, 1).
  const float h = (hue >= 1.0f ? 0.0f : hue) * 6.0f;
  const auto sector = static_cast<int32_t>(h);
  const float f = h - static_cast<float>(sector);
  const float p = value * (1.0f - saturation);
  const float q = value * (1.0f - saturation * f);
  const float t = value * (1.0f - saturation * (1.0f - f));
  // These are the values of sector 0; the switch replaces them for the sectors 1 to 5.
  float r = value, g = t, b = p;
  switch (sector) {
    case 1: r = q, g = value, b = p; break;
    case 2: r = p, g = value, b = t; break;
    case 3: r = p, g = q, b = value; break;
    case 4: r = t, g = p, b = value; break;
    case 5: r = value, g = p, b = q; break;
    default: break;
  }
  ColourRecord record;
  record.hue = hue;
  SetColourRGB(record, r, g, b);
  // The hue is written again because SetColourRGB works from red, green and blue, and a grey has
  // no hue there to find. This last write makes the record end with the hue that was asked for.
  record.hue = hue;
  record.alpha = 1.0f;
  return record;
}

RandomGen ClockSeeded() {
  RandomGen random;
  // Two calls within the same millisecond start from the same seed. The | 1 keeps the first seed
  // word from being zero, and the product of the second wraps in unsigned arithmetic.
  const uint32_t now = plat::MillisecondClock();
  random.Seed(now | 1u, now * 2654435761u + 7u);
  return random;
}

CStickerLayer* CurrentStickerLayer(CCanvas* canvas) {
  if (canvas == nullptr) return nullptr;
  CLayerBase* layer = canvas->GetCurrentLayer();
  // The type tag is tested before the cast, so a null result covers a missing layer and a layer of
  // another kind alike.
  if (layer == nullptr || layer->layerType != kLayerTypeSticker) return nullptr;
  return dynamic_cast<CStickerLayer*>(layer);
}

}  // namespace

CCanvas* CStickerManager::FrontCanvas() const {
  // Null is the answer without a backbone, a document manager or a front document; callers must
  // test it before they use the canvas.
  if (GetGlobalBackbone() == nullptr || documents_ == nullptr) return nullptr;
  CDocument* front = documents_->GetFrontDocument();
  return front != nullptr ? front->canvas : nullptr;
}

CStickerLayer* CStickerManager::EnsureStickerLayer(CCanvas* canvas) {
  if (CStickerLayer* layer = CurrentStickerLayer(canvas)) return layer;
  // The answer of the message is not used. The current layer is looked up again instead, so this
  // relies on the new layer having become the current one; otherwise the result is null.
  SendToBackboneFlagged(kMessageAddLayerOfType, this, kStickerLayerType, 0);
  return CurrentStickerLayer(canvas);
}

ResultCode CStickerManager::AddPlacement(CCanvas* canvas, CStickerLayer* layer, const StickerPlacement& placement) {
  Rect changed;
  // PlaceSticker and PlaceImage both end here. When the layer refuses the sticker, nothing is
  // rendered or announced.
  const ResultCode code = layer->AddSticker(placement, &changed);
  if (code != kResultSuccess) return code;
  // The right and bottom of the rectangle are exclusive, while the render takes the last column
  // and row, hence the - 1 below: a change of {10, 20, 30, 40} is rendered as {10, 20, 29, 39}.
  if (!changed.IsEmpty()) {
    // The render takes the rows it is told of; the sticker layer marks
    // only the spans of its cells.
    canvas->AddDirtyRect(changed);
    (void)canvas->RenderRect(Rect{changed.left, changed.top, changed.right - 1, changed.bottom - 1}, 0);
  }
  // The message goes out even if the sticker touched no cells, as the layer's list of stickers has
  // changed all the same.
  SendToBackboneFlagged(kMessageLayerCellsChanged, canvas, canvas->GetCurrentLayerIndex(), 0);
  return kResultSuccess;
}

ResultCode CStickerManager::PlaceSticker(StickerSheetQuery* query) {
  if (query == nullptr) return kResultSuccess;
  CStickerSheet* sheet = nullptr;
  // The query names its sheet by GUID, or by its index in the library when it has no GUID. Only
  // the index needs a range check; an unknown GUID comes back as a null sheet below.
  if (query->IsGuidZero()) {
    if (query->sheetIndex < 0 || query->sheetIndex >= library_.count) return kResultBadParameter;
    sheet = library_.data[query->sheetIndex];
  } else {
    sheet = FindSheet(query->guid);
  }
  if (sheet == nullptr) return kResultBadParameter;
  // Loading comes before a layer is made, so a sheet that fails to load leaves no empty sticker
  // layer in the painting.
  ResultCode code = sheet->EnsureLoaded();
  if (code != kResultSuccess) return code;
  CCanvas* canvas = FrontCanvas();
  if (canvas == nullptr) return kResultSuccess;
  CStickerLayer* layer = EnsureStickerLayer(canvas);
  if (layer == nullptr) return kResultOutOfMemory;

  StickerPlacement placement;
  placement.sheet.Reset(sheet);
  placement.stickerIndex = query->stickerIndex;
  // An exact comparison is right here: the marker is a value that is passed on, not the result of
  // a calculation.
  if (query->x != kRandomSpot) {
    placement.positionX = query->x;
    placement.positionY = query->y;
    placement.scale = query->scale;
    placement.angle = query->rotation;
  } else {
    RandomGen random = ClockSeeded();
    const float r1 = random.NextFloat();
    const float r2 = random.NextFloat();
    // Draws from 0 to 1 land the sticker between 0.7 and 0.95 of the width and between 0.2 and
    // 0.45 of the height. With r1 = 0.5 and a width of 1000, x is 0.825 * 1000 = 825.
    placement.positionX = (r1 * 0.25f + 0.7f) * static_cast<float>(canvas->GetCanvasWidth());
    placement.positionY = (r2 * 0.25f + 0.2f) * static_cast<float>(canvas->GetCanvasHeight());
    placement.scale = 1.0f;
    placement.angle = 0.0f;
    // A script records the spot the sticker landed on.
    query->x = placement.positionX;
    query->y = placement.positionY;
  }
  const Point largest = sheet->GetMaxStickerSize();
  // The longer side of the sheet's largest sticker, at most 300: a largest size of 200 x 450 gives
  // 300, one of 120 x 80 gives 120. All stickers of a sheet thus share one base size.
  placement.baseSize = static_cast<float>(std::min(300, std::max(largest.x, largest.y)));
  if (query->shadow != 0) {
    placement.shadowColour = kPlacedStickerShadow;
    placement.shadowRadius = 4.0f;
    placement.shadowOffsetX = 2;
    placement.shadowOffsetY = 2;
  } else {
    placement.shadowColour = 0;
    placement.shadowRadius = 0.0f;
    placement.shadowOffsetX = 0;
    placement.shadowOffsetY = 0;
  }
  // Not tested for null, because FrontCanvas above has already found both the manager and the
  // front document.
  CDocument* front = documents_->GetFrontDocument();
  // The document lists the sheet before a sticker refers to it. If that fails, the layer is still
  // unchanged.
  code = front->AddStickerSheet(sheet);
  if (code != kResultSuccess) return code;
  code = AddPlacement(canvas, layer, placement);
  if (code != kResultSuccess) return code;
  CScriptManager* script = front->scriptManager;
  if (script != nullptr && script->IsRecording() != 0) {
    // What the sticker got: a random spot sets its own scale and turn.
    return script->RecordStickerAdded(sheet->GetGuid(), query->stickerIndex,
                                      Vec2{placement.positionX, placement.positionY}, placement.scale,
                                      placement.angle, query->shadow);
  }
  return kResultSuccess;
}

ResultCode CStickerManager::PlaceImageStream(vCStream* stream, CDocument* document) {
  if (stream == nullptr || document == nullptr) return kResultBadParameter;
  // Decoding starts at the beginning of the stream, wherever the caller left its position.
  if (stream->Rewind() != kResultSuccess) return kResultFileReadWriteError;
  auto* image = new CImage();
  if (image == nullptr) return kResultOutOfMemory;
  ResultCode code = LoadImageFromStream(stream, image, nullptr);
  // An image that decodes without an error but holds no pixels counts as a read error.
  if (code == kResultSuccess && image->HasPixels() == 0) code = kResultFileReadWriteError;
  // PlaceImage takes the image over, whether it succeeds or fails, so it must not be touched after
  // this call. Only the failures before it destroy the image here.
  if (code == kResultSuccess) return PlaceImage(image, document);
  image->destroy(1);
  return code;
}

ResultCode CStickerManager::PlaceImage(CImage* image, CDocument* document) {
  // The image belongs to this method from the call on, so it is destroyed even when the document
  // is the missing part.
  if (image == nullptr || image->HasPixels() == 0 || document == nullptr) {
    if (image != nullptr) image->destroy(1);
    return kResultOutOfMemory;
  }
  // The size is read now, since the sheet owns the image once SetFromImage has succeeded.
  const Point size{image->GetWidth(), image->GetHeight()};
  auto* sheet = new CStickerSheet();
  if (sheet == nullptr) {
    image->destroy(1);
    return kResultOutOfMemory;
  }
  ResultCode code = sheet->SetFromImage(image);
  // A failed SetFromImage leaves the image with this method; after a success the sheet has it, and
  // destroying it here would free it twice.
  if (code != kResultSuccess) image->destroy(1);
  if (code == kResultSuccess) code = document->AddStickerSheet(sheet);
  if (code != kResultSuccess) {
    // Gives up the reference that came with new; the document keeps its own if it listed the
    // sheet.
    sheet->Release();
    return code;
  }
  CCanvas* canvas = document->canvas;
  CStickerLayer* layer = canvas != nullptr ? EnsureStickerLayer(canvas) : nullptr;
  // Sent before the layer is tested, so the user interface hears of it even where no sticker layer
  // could be had.
  SendToUIManagerFlagged(0xFF000024u, this, 6, 0);
  if (layer == nullptr) {
    sheet->Release();
    return kResultOutOfMemory;
  }
  StickerPlacement placement;
  placement.sheet.Reset(sheet);
  // The placement has taken its own reference in the line before, so the one from new can go. From
  // here on the sheet lives by the references of the placement and the document.
  sheet->Release();
  RandomGen random = ClockSeeded();
  const float r1 = random.NextFloat();
  const float r2 = random.NextFloat();
  placement.stickerIndex = 0;
  // Draws from 0 to 1 land the picture between 0.2 and 0.4 of the width and between 0.4 and 0.6 of
  // the height: r1 = 0.5 on a width of 1000 gives 300. Scale and angle keep the placement's
  // defaults.
  placement.positionX = (r1 / 5.0f + 0.2f) * static_cast<float>(canvas->GetCanvasWidth());
  placement.positionY = (r2 / 5.0f + 0.4f) * static_cast<float>(canvas->GetCanvasHeight());
  placement.baseSize = static_cast<float>(std::min(300, std::max(size.x, size.y)));
  placement.shadowColour = kPlacedStickerShadow;
  placement.shadowRadius = 4.0f;
  placement.shadowOffsetX = 2;
  placement.shadowOffsetY = 2;
  return AddPlacement(canvas, layer, placement);
}

ResultCode CStickerManager::OpenPaneOnLastSticker() {
  CStickerLayer* layer = CurrentStickerLayer(FrontCanvas());
  if (layer == nullptr) return kResultOutOfMemory;
  // The highest index is the frontmost sticker, the same order by which ShowStickerMenu disables
  // its entries.
  return layer->OpenTransformPane(layer->GetPlacedCount() - 1);
}

// ---- the menu of a placed sticker ----

ResultCode CStickerManager::ReadEdit(int32_t layerIndex, int32_t stickerIndex, StickerEditRecord* record) {
  record->layerIndex = layerIndex;
  record->stickerIndex = stickerIndex;
  // The record travels as plain words whose address is split over the two message parameters. The
  // receiver fills the words in place before the send returns, so a local variable is enough. The
  // record is overwritten with them even when the code reports a failure.
  StickerPlacementRecord words;
  record->ToWords(&words);
  const int64_t param = ParamFromPointer(&words);
  const ResultCode code = SendToBackbone(kMessageStickerEdit, this, ParamLow(param), ParamHigh(param));
  *record = StickerEditRecord::FromWords(words);
  return code;
}

ResultCode CStickerManager::WriteEdit(const StickerEditRecord& record) {
  StickerPlacementRecord words;
  record.ToWords(&words);
  const int64_t param = ParamFromPointer(&words);
  // The same message as in ReadEdit; the flagged send is what makes it a change and not a
  // question.
  return SendToBackboneFlagged(kMessageStickerEdit, this, ParamLow(param), ParamHigh(param));
}

CStickerLayer* CStickerManager::StickerLayerAt(int32_t layerIndex) const {
  // Finds the layer by its index, so it need not be the current one, unlike CurrentStickerLayer.
  CCanvas* canvas = FrontCanvas();
  CLayerBase* layer = canvas != nullptr ? canvas->layerManager.GetLayer(layerIndex) : nullptr;
  if (layer == nullptr || layer->layerType != kLayerTypeSticker) return nullptr;
  return dynamic_cast<CStickerLayer*>(layer);
}

void CStickerManager::ShowStickerMenu(const StickerEditRecord& record) {
  // The manager owns one menu at a time; the earlier one goes before its pointer is replaced.
  if (stickerMenu_ != nullptr) stickerMenu_->destroy(1);
  stickerMenu_ = CTextList::New(kPlacedStickerMenu, nullptr, nullptr, nullptr);
  // The entries are all made here: a list the resources lack starts empty.
  if (stickerMenu_ == nullptr) stickerMenu_ = new CTextList();
  if (stickerMenu_ == nullptr) return;
  stickerMenu_->Clear();
  const vCString separator = TextOf(kSeparatorText);
  // An id of 0 adds a separator; the other ids double as the string id of the entry and the value
  // its choice returns.
  const auto add = [&](int32_t id) {
    (void)stickerMenu_->AddEntry(id == 0 ? separator : TextOf(static_cast<uint32_t>(id)), id);
  };
  for (const int32_t id : {kEntryEdit, 0, kEntryColour, kEntryShadow, kEntryOpacity, 0, kEntryDelete}) add(id);
  vCArray<int32_t> disabled;
  CStickerLayer* layer = StickerLayerAt(record.layerIndex);
  // The order entries make sense only among two or more stickers.
  if (layer != nullptr && layer->GetPlacedCount() > 1) {
    for (const int32_t id : {0, kEntryToFront, kEntryForward, 0, kEntryToBack, kEntryBackward}) add(id);
    // newIndex holds the sticker's present place here. Among three stickers, place 0 disables the
    // two backward entries, place 2 the two forward ones, and place 1 none.
    if (record.newIndex <= 0) {
      (void)disabled.Add(kEntryToBack);
      (void)disabled.Add(kEntryBackward);
    }
    if (record.newIndex >= layer->GetPlacedCount() - 1) {
      (void)disabled.Add(kEntryToFront);
      (void)disabled.Add(kEntryForward);
    }
  }
  // Remembered before the menu is shown, so that a choice which carries -1 for either index still
  // finds its sticker in OnStickerMenuChoice.
  menuLayer_ = record.layerIndex;
  menuSticker_ = record.stickerIndex;
  if (GetStickerManagerServices() != nullptr) (void)GetStickerManagerServices()->ShowStickerMenu(stickerMenu_, disabled, this);
}

ResultCode CStickerManager::OnStickerMenuChoice(int32_t value, int32_t layerIndex, int32_t stickerIndex) {
  // -1 means the caller does not know the index, and the one the menu was opened for is used. If
  // that is unset too, the choice is dropped.
  if (layerIndex == -1) layerIndex = menuLayer_;
  if (stickerIndex == -1) stickerIndex = menuSticker_;
  if (layerIndex == -1 || stickerIndex == -1) return kResultSuccess;
  CStickerLayer* layer = StickerLayerAt(layerIndex);
  StickerEditRecord record;
  switch (value) {
    case kEntryDelete: {
      if (layer == nullptr) return kResultSuccess;
      // The last sticker takes its layer with it: the command deletes the whole layer, so no empty
      // sticker layer stays behind.
      if (layer->GetPlacedCount() == 1) {
        if (GetStickerManagerServices() != nullptr) {
          (void)GetStickerManagerServices()->ExecuteCommandWith(kCommandDeleteSpecificLayer, layerIndex);
        }
        return kResultHandled;
      }
      // Deleting needs only the two indices; the other fields keep their defaults.
      record.layerIndex = layerIndex;
      record.stickerIndex = stickerIndex;
      StickerPlacementRecord words;
      record.ToWords(&words);
      const int64_t param = ParamFromPointer(&words);
      (void)SendToBackboneFlagged(kMessageStickerDelete, this, ParamLow(param), ParamHigh(param));
      return kResultHandled;
    }
    case kEntryEdit: {
      if (layer == nullptr || GetGlobalBackbone() == nullptr) return kResultHandled;
      CStickerLayer* current = CurrentStickerLayer(FrontCanvas());
      if (current == nullptr) return kResultOutOfMemory;
      (void)current->OpenTransformPane(stickerIndex);
      return kResultHandled;
    }
    case kEntryOpacity: {
      (void)ReadEdit(layerIndex, stickerIndex, &record);
      // AnswerOpacityPrompt works on this pair, so it is set before the prompt opens.
      editLayer_ = layerIndex;
      editIndex_ = stickerIndex;
      // Rounded and not cut off, so that a product just below a whole percent is not shown one
      // lower.
      const auto percent = static_cast<int32_t>(std::lrint(record.opacity * 100.0f));
      if (GetStickerManagerServices() != nullptr) {
        (void)GetStickerManagerServices()->ShowStickerOpacityPrompt(percent, layerIndex, stickerIndex, this);
      }
      return kResultHandled;
    }
    case kEntryToFront:
    case kEntryToBack:
    case kEntryForward:
    case kEntryBackward: {
      (void)ReadEdit(layerIndex, stickerIndex, &record);
      // The two ends are asked for by places outside the list, 10000000 and -1, so the number of
      // stickers is not needed here. Forward and backward step from the place just read: from 2 to
      // 3 or to 1.
      record.newIndex = value == kEntryToFront  ? 10000000
                        : value == kEntryToBack ? -1
                        : value == kEntryForward ? record.newIndex + 1
                                                 : record.newIndex - 1;
      (void)WriteEdit(record);
      return kResultHandled;
    }
    case kEntryColour: {
      (void)ReadEdit(layerIndex, stickerIndex, &record);
      // lightnessShift serves as the saturation and saturationShift as the value, each moved up by
      // 0.5, and AnswerColourDialog stores them the same way round. Shifts of 0 with hue 0 give
      // (0.5, 0.25, 0.25).
      const ColourRecord colour =
          ColourOfHSV(record.hueShift, record.lightnessShift + 0.5f, record.saturationShift + 0.5f);
      editLayer_ = layerIndex;
      editIndex_ = stickerIndex;
      if (GetStickerManagerServices() != nullptr) (void)GetStickerManagerServices()->ShowStickerColourDialog(colour, this);
      return kResultHandled;
    }
    case kEntryShadow: {
      (void)ReadEdit(layerIndex, stickerIndex, &record);
      ShadowSettings settings;
      settings.SetDefaults();
      const uint32_t alpha = record.shadowColour >> 24;
      // An alpha of zero is how a placement says it has no shadow; the editor then opens with its
      // default settings, switched off.
      settings.on = alpha != 0 ? 1 : 0;
      if (alpha != 0) {
        // The editor takes colour and opacity apart: 0x80000000 becomes the opaque colour
        // 0xFF000000 and an opacity of 128 / 255, about 0.5.
        settings.colour = record.shadowColour | 0xFF000000u;
        settings.opacity = static_cast<float>(alpha) / 255.0f;
        settings.radius = record.shadowRadius;
        settings.offsetX = record.shadowOffsetX;
        settings.offsetY = record.shadowOffsetY;
      }
      editLayer_ = layerIndex;
      editIndex_ = stickerIndex;
      if (GetStickerManagerServices() != nullptr) (void)GetStickerManagerServices()->ShowStickerShadowEditor(settings, this);
      return kResultHandled;
    }
    default:
      return kResultSuccess;
  }
}

ResultCode CStickerManager::AnswerOpacityPrompt(const vCString& text) {
  if (editLayer_ == -1 || editIndex_ == -1) return kResultSuccess;
  StickerEditRecord record;
  // The record is read afresh, so that only the opacity changes and edits made while the prompt
  // was open are kept.
  ResultCode code = ReadEdit(editLayer_, editIndex_, &record);
  if (code != kResultSuccess) return code;
  // Typed numbers are brought into 0..100: "140" is stored as 1.0 and "-5" as 0.
  const int32_t percent = std::clamp(text.ToInt(), 0, 100);
  record.opacity = static_cast<float>(percent) / 100.0f;
  return WriteEdit(record);
}

ResultCode CStickerManager::AnswerShadowEditor(const ShadowSettings& settings) {
  if (editLayer_ == -1 || editIndex_ == -1) return kResultSuccess;
  StickerEditRecord record;
  const ResultCode code = ReadEdit(editLayer_, editIndex_, &record);
  if (code != kResultSuccess) return code;
  // std::clamp would let NaN through, so a value that is not finite becomes full opacity first.
  const float opacity = std::isfinite(settings.opacity) ? std::clamp(settings.opacity, 0.0f, 1.0f) : 1.0f;
  const auto alpha = static_cast<uint32_t>(std::lround(opacity * 255.0f));
  // Off and fully transparent are both stored as 0, the form the menu reads back as no shadow. An
  // opacity of 0.5 gives lround(127.5) = 128, so black is stored as 0x80000000.
  record.shadowColour = settings.on != 0 && alpha != 0 ? (settings.colour & 0x00FFFFFFu) | (alpha << 24) : 0u;
  // A radius that is not finite falls back to 4, the radius a newly placed sticker gets.
  record.shadowRadius = std::isfinite(settings.radius) ? std::clamp(settings.radius, 0.5f, 50.0f) : 4.0f;
  record.shadowOffsetX = std::clamp(settings.offsetX, -20, 20);
  record.shadowOffsetY = std::clamp(settings.offsetY, -20, 20);
  return WriteEdit(record);
}

ResultCode CStickerManager::AnswerColourDialog(const ColourRecord& colour) {
  if (editLayer_ == -1 || editIndex_ == -1) return kResultSuccess;
  StickerEditRecord record;
  const ResultCode code = ReadEdit(editLayer_, editIndex_, &record);
  if (code != kResultSuccess) return code;
  const float highest = std::max({colour.red, colour.green, colour.blue});
  const float lowest = std::min({colour.red, colour.green, colour.blue});
  // Black has a highest component of 0 and would divide by zero; its saturation is taken as 0.
  const float saturation = highest > 0.0f ? (highest - lowest) / highest : 0.0f;
  // The hue comes from the record itself, because red, green and blue of a grey no longer tell it.
  record.hueShift = colour.hue;
  // The reverse of the crossing made when the dialog opened: (0.5, 0.25, 0.25) has saturation 0.5
  // and highest component 0.5, so both shifts return to 0.
  record.lightnessShift = saturation - 0.5f;
  record.saturationShift = highest - 0.5f;
  return WriteEdit(record);
}
