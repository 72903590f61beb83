// The sticker spray's settings: presets, the weights, the sheet choice (a
// sheet of the sticker manager's library or a one-off sheet of one picture),
// the properties the tool-settings pane shows, the messages of the variant
// panel and the shadow editor, and the settings record.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "app/canvas/canvas_stroke_loop.h"
#include "app/layers/sticker_sheet.h"
#include "app/tools/base/tool_properties.h"
#include "app/tools/painting/sticker/sticker_gun.h"
#include "framework/core/stream.h"
#include "framework/core/tagged_chunks.h"
#include "framework/core/text_list.h"
#include "framework/imaging/image.h"
#include "framework/imaging/pixel_navigator.h"

namespace {

namespace tag {
// These values are written into settings records, so changing one makes the reader pass over that
// chunk in records already stored.
enum : uint32_t {
  kSheetGuid = 0xFF003D01,
  kVariantCount = 0xFF003D02,
  kWeightCount = 0xFF003D03,
  kWeights = 0xFF003D40,
  // A base, not a single tag: the variant number is added, giving 0xFF003D41 to 0xFF003D4A for ten
  // variants.
  kFirstBlock = 0xFF003D41,
  // Also a base, for the inputs: 0xFF003D81 to 0xFF003D90. Both ranges end before the next tag in
  // use.
  kFirstItem = 0xFF003D81,
  kDensity = 0xFF003DC1,
  kNoFlow = 0xFF003DC2,
  kShadowOn = 0xFF003DC3,
  kPaintLayerMode = 0xFF003DC4,
  kShadowOffset = 0xFF003DC5,
  kShadowColour = 0xFF003DC6,
  kShadowOpacity = 0xFF003DC7,
  kShadowRadius = 0xFF003DC8,
  kSymmetricCopies = 0xFF003DC9,
};
}  // namespace tag

// A stored count below 0 or above this is taken as 0, and the weights are then not read.
constexpr int32_t kMostStoredCount = 1000;
// Four bytes of tag and eight of size.
constexpr int64_t kChunkHeaderBytes = 12;
constexpr int64_t kBlockBytes = 4 + kSprayInputCount * 8;

// Lower bound first, so that not a number takes it.
float ClampFloat(float value, float low, float high) {
  if (!(value >= low)) return low;
  return value > high ? high : value;
}

// The count has to be at least 1. With ten variants, -3 becomes 0 and 12 becomes 9.
int32_t ClampIndex(int32_t value, int32_t count) { return std::clamp(value, 0, count - 1); }

// The start position from BeginChunk must reach EndChunk unchanged. Each step runs only when the
// one before succeeded, so the first error is the one returned.
ResultCode WriteWordChunk(vCStream* stream, uint32_t tagValue, uint32_t word) {
  int64_t start = 0;
  ResultCode code = BeginChunk(stream, tagValue, &start);
  if (code == kResultSuccess) code = stream->WriteUInt32(word);
  if (code == kResultSuccess) code = EndChunk(stream, start);
  return code;
}

ResultCode WriteFloatChunk(vCStream* stream, uint32_t tagValue, float value) {
  int64_t start = 0;
  ResultCode code = BeginChunk(stream, tagValue, &start);
  if (code == kResultSuccess) code = stream->WriteFloat(value);
  if (code == kResultSuccess) code = EndChunk(stream, start);
  return code;
}

// Tells a GUID that was never set, or was cleared by RebuildSheetList, from one worth looking up.
bool IsZero(const uint8_t* guid) {
  for (int32_t i = 0; i < kStickerGuidBytes; ++i)
    if (guid[i] != 0) return false;
  return true;
}

}  // namespace

// Brings a record from outside into the ranges the placing expects. Not a number in opacity or
// radius becomes 0 through ClampFloat. The alpha byte is forced to full because the strength is
// kept in opacity, which ChoosePlacement puts in that byte's place.
void ShadowSettings::Clamp() {
  on = on != 0 ? 1 : 0;
  colour |= 0xFF000000u;
  opacity = ClampFloat(opacity, 0.0f, 1.0f);
  radius = ClampFloat(radius, 0.0f, kStickerShadowMaxRadius);
  offsetX = std::clamp(offsetX, -kStickerShadowMaxOffset, kStickerShadowMaxOffset);
  offsetY = std::clamp(offsetY, -kStickerShadowMaxOffset, kStickerShadowMaxOffset);
}

// ---- presets and weights ----

void CStickerGun::SetPresetValues(int32_t number) {
  // Every weight is cleared first, so the lines below need to name only those that are not zero.
  for (SprayMix& mix : variants) std::fill(std::begin(mix.weights), std::end(mix.weights), 0.0f);
  symmetricCopies = 1;
  selectedVariant = 0;
  selectedInput = 0;
  // Other numbers stop here and leave density, flow, layer mode and shadow as they were.
  if (number != 0 && number != 1) return;
  variants[kSprayRowChoice].weights[kSprayRandom] = 1.0f;
  variants[kSprayColumnChoice].weights[kSprayRandom] = 1.0f;
  variants[kSprayScale].weights[kSprayPressure] = 0.5f;
  // Preset 0 turns stickers at random, while preset 1 lets them follow the pen's rotation.
  if (number == 0)
    variants[kSprayRotation].weights[kSprayRandom] = 0.25f;
  else
    variants[kSprayRotation].weights[kSprayPenRotation] = 1.0f;
  variants[kSprayHueShift].weights[kSprayColourHue] = 1.0f;
  variants[kSprayLightnessShift].weights[kSprayColourLightness] = 0.5f;
  variants[kSpraySaturationShift].weights[kSprayColourSaturation] = 1.0f;
  variants[kSprayOpacity].weights[kSprayColourAlpha] = 1.0f;
  variants[kSprayScatter].weights[kSprayRandom] = number == 0 ? 0.5f : 0.0f;
  // At size 100 and scale 1, StrokeContinue gets a spacing of 50 pixels from 0.5 and about 5 from
  // 0.95.
  density = number == 0 ? 0.5f : 0.95f;
  // The number itself serves as the flag here and on the next line. That works because only 0 and
  // 1 get past the return above; a third preset would need its own values.
  noFlow = number;
  paintLayerMode = number;
  // The defaults switch the shadow on, so the preset's own choice has to follow them.
  shadow.SetDefaults();
  shadow.on = number == 0 ? 1 : 0;
}

// The spray's values go in before the base's reset runs. The constructor uses SetPresetValues
// alone.
void CStickerGun::ApplyPreset(int32_t number) {
  SetPresetValues(number);
  CToolBase::ResetDefaults();
}

void CStickerGun::ResetDefaults() { ApplyPreset(0); }

// An index out of range reads the nearest valid weight, so variant 12 answers for variant 9.
float CStickerGun::GetWeight(int32_t variant, int32_t input) const {
  return variants[ClampIndex(variant, kSprayVariantCount)].weights[ClampIndex(input, kSprayInputCount)];
}

// The clamped input goes back to the caller, because OnMessage has to compare the weight really
// changed with the selected one.
int32_t CStickerGun::SetWeight(int32_t variant, int32_t input, float value) {
  const int32_t v = ClampIndex(variant, kSprayVariantCount);
  const int32_t i = ClampIndex(input, kSprayInputCount);
  variants[v].weights[i] = ClampFloat(value, -1.0f, 1.0f);
  return i;
}

// Takes a property id and not a variant number; ids outside the ten variant properties are
// ignored.
void CStickerGun::AnnounceWeight(uint32_t variantPropertyId) {
  if (variantPropertyId < kPropertySprayVariantFirst ||
      variantPropertyId >= kPropertySprayVariantFirst + static_cast<uint32_t>(kSprayVariantCount))
    return;
  const auto v = static_cast<int32_t>(variantPropertyId - kPropertySprayVariantFirst);
  // The pair lives on the stack and is sent by address, so the receiver can use it only until the
  // send returns.
  ToolPropertyPair pair{kPropertySprayWeight, GetWeight(v, selectedInput)};
  const int64_t param = ParamFromPointer(&pair);
  (void)SendToBackboneFlagged(kMessageToolProperty, this, ParamLow(param), ParamHigh(param));
}

// Not a number becomes 0, the widest spacing.
void CStickerGun::SetDensity(float value) { density = ClampFloat(value, 0.0f, 1.0f); }

void CStickerGun::SetShadow(const ShadowSettings& settings) {
  shadow = settings;
  // The whole record is copied and then clamped, so a field added to ShadowSettings needs its
  // range in Clamp.
  shadow.Clamp();
}

// ---- the sheet ----

CStickerSheet* CStickerGun::LookUpSheet(int32_t index, const uint8_t* guid, uint8_t* guidOut) {
  // The query carries the question out and the answer back: the manager's sheet is read from
  // query.sheet after the send.
  StickerSheetQuery query;
  query.sheetIndex = index;
  if (guid != nullptr) std::memcpy(query.guid, guid, kStickerGuidBytes);
  const int64_t param = ParamFromPointer(&query);
  (void)SendToBackbone(sticker_gun_msg::kGetSheet, this, ParamLow(param), ParamHigh(param));
  // Written only when a sheet was found, so a caller's zeroed buffer stays zero after a miss. The
  // sheet itself is only lent: callers that keep it do so through currentSheet.
  if (query.sheet != nullptr && guidOut != nullptr) std::memcpy(guidOut, query.sheet->GetGuid(), kStickerGuidBytes);
  return query.sheet;
}

// Does nothing without a one-off sheet, so callers need not test for one. The current reference is
// cleared first when it points to the same sheet; otherwise the tool would go on spraying a sheet
// it has given up.
void CStickerGun::DropOneOffSheet() {
  if (oneOffSheet == nullptr) return;
  if (currentSheet.Get() == oneOffSheet) currentSheet.Reset(nullptr);
  oneOffSheet->Release();
  oneOffSheet = nullptr;
}

// The quiet counterpart of ResolveStrokeSheet: a missing sheet leaves the reference empty without
// an error, and nothing is sent to the painting.
void CStickerGun::ResolveSheetFromGuid() {
  if (oneOffSheet != nullptr && oneOffSheet->SameGuid(sheetGuid)) {
    currentSheet.Reset(oneOffSheet);
    return;
  }
  currentSheet.Reset(nullptr);
  if (!IsZero(sheetGuid)) currentSheet.Reset(LookUpSheet(0, sheetGuid, nullptr));
}

ResultCode CStickerGun::RebuildSheetList() {
  StickerSheetQuery count;
  int64_t param = ParamFromPointer(&count);
  (void)SendToBackbone(sticker_gun_msg::kSheetCount, this, ParamLow(param), ParamHigh(param));
  // A negative answer counts as no sheets.
  const int32_t sheets = std::max(count.sheetIndex, 0);
  CTextList* list = LoadTextList(kStickerSheetTextList, nullptr, nullptr, nullptr);
  if (list == nullptr) return kResultOutOfMemory;
  // Only the number of entries is compared. When it matches, the list, the one-off sheet and the
  // current sheet are all left as they are.
  if (list->GetCount() == sheets) return kResultSuccess;
  list->Clear();
  for (int32_t i = 0; i < sheets; ++i) {
    StickerSheetQuery info;
    info.sheetIndex = i;
    param = ParamFromPointer(&info);
    (void)SendToBackbone(sticker_gun_msg::kSheetInfo, this, ParamLow(param), ParamHigh(param));
    vCString text = info.categoryName;
    // The label reads "category - name", or just the name when there is no category.
    if (!text.IsEmpty()) text += vCString(u" - ");
    text += info.displayName;
    // Entry ids start at 1, while the sheet index sent to the manager starts at 0.
    if (list->AddEntry(text, i + 1) != kResultSuccess) return kResultOutOfMemory;
  }
  if (sheets > 0) {
    // Refilling the list from a library that has sheets gives up the one-off sheet, and its GUID
    // is then looked up like any other.
    DropOneOffSheet();
    uint8_t found[kStickerGuidBytes] = {};
    // Keeps the chosen sheet when the library still has it. Otherwise the GUID is cleared and the
    // sheet at index 0 takes over; if that is missing too, the GUID stays zero and the reference
    // empty.
    CStickerSheet* sheet = IsZero(sheetGuid) ? nullptr : LookUpSheet(0, sheetGuid, found);
    if (sheet == nullptr) {
      std::memset(sheetGuid, 0, sizeof(sheetGuid));
      sheet = LookUpSheet(0, nullptr, found);
    }
    currentSheet.Reset(sheet);
    if (sheet != nullptr) std::memcpy(sheetGuid, found, kStickerGuidBytes);
  } else {
    // An empty library leaves nothing to choose, so the GUID goes along with the reference.
    std::memset(sheetGuid, 0, sizeof(sheetGuid));
    currentSheet.Reset(nullptr);
  }
  return kResultSuccess;
}

// Replaces the private sheet by one made from the picture. The caller gives the picture up: it
// goes to the new sheet, or is deleted once its converted copy exists, unless it is pooled. The
// earlier one-off sheet goes first, even when no picture follows.
ResultCode CStickerGun::MakeOneOffSheet(CImageBase* image, const vCString& name) {
  DropOneOffSheet();
  if (image == nullptr || image->HasPixels() == 0) return kResultSuccess;
  CImageBase* picture = image;
  // The 8-bit picture holds coverage and no colour, so a 32-bit copy is built for the sheet.
  if (image->GetBitsPerPixel() == 8) {
    // Coverage becomes red paint of that alpha.
    auto* colour = new CImage(image->GetWidth(), image->GetHeight());
    if (colour == nullptr || colour->HasPixels() == 0) {
      delete colour;
      return kResultOutOfMemory;
    }
    {
      // The navigators let go of both images before one of them goes.
      CImNav8 in(image);
      CImNav out(colour);
      if (in.IsValid() == 0 || out.IsValid() == 0) {
        delete colour;
        return kResultOutOfMemory;
      }
      for (int32_t y = 0; y < image->GetHeight(); ++y) {
        const uint8_t* from = in.GetRow(y);
        CPixel* to = out.GetRow(y);
        // The coverage byte moves to the alpha position over pure red: 128 becomes 0x80FF0000.
        for (int32_t x = 0; x < image->GetWidth(); ++x) to[x] = (static_cast<uint32_t>(from[x]) << 24) | 0x00FF0000u;
      }
    }
    // The copy has taken its place. A pooled image is shared and therefore not deleted.
    if (image->IsPooled() == 0) delete image;
    picture = colour;
  }
  auto* sheet = new CStickerSheet();
  if (sheet == nullptr) {
    delete picture;
    return kResultOutOfMemory;
  }
  sheet->SetName(name);
  // A sheet that accepts the picture keeps it. When this fails the picture is still held here,
  // which is why it is deleted separately from the sheet.
  const ResultCode code = sheet->SetFromImage(picture);
  if (code != kResultSuccess) {
    delete picture;
    sheet->Release();
    return code;
  }
  // The use that came with the new sheet becomes the tool's own, given back in DropOneOffSheet;
  // currentSheet is reset to the same sheet beside it.
  oneOffSheet = sheet;
  currentSheet.Reset(sheet);
  // With the GUID copied, ResolveStrokeSheet matches the one-off sheet at the next stroke and does
  // not ask the library.
  std::memcpy(sheetGuid, sheet->GetGuid(), kStickerGuidBytes);
  return kResultSuccess;
}

// The result of the rebuild is dropped, so a missing text list does not keep the tool from being
// activated.
ResultCode CStickerGun::Activate() {
  (void)RebuildSheetList();
  return CToolBase::Activate();
}

// ---- properties ----

ResultCode CStickerGun::ListProperties(ToolPropertyList* list) {
  struct Row {
    uint32_t id;
    int32_t kind;
  };
  // The rows are added in this order. Variant, input and weight have no row here, though
  // SetProperty and GetProperty answer for them.
  static constexpr Row kRows[] = {
      {kPropertyStickerSheet, kToolPropertyStickerSheet},
      {kPropertySeparator, kToolPropertySeparator},
      {kPropertyStickerDensity, kToolPropertySlider},
      {kPropertyStickerFlow, kToolPropertyToggle},
      {kPropertySeparator, kToolPropertySeparator},
      {kPropertyStickerShadow, kToolPropertyToggle},
      {kPropertyStickerShadowButton, kToolPropertyPushButton},
      {kPropertySeparator, kToolPropertySeparator},
      {kPropertyStickerPaintLayer, kToolPropertyToggle},
      {kPropertyStickerSymmetry, kToolPropertyToggle},
      {kPropertySeparator, kToolPropertySeparator},
      {kPropertySprayVariantButton, kToolPropertyPushButton},
      {kPropertyToolSize, kToolPropertySize},
  };
  // The first row that cannot be added ends the listing with its error.
  for (const Row& row : kRows) {
    const ResultCode code = AddToolProperty(list, row.id, row.kind);
    if (code != kResultSuccess) return code;
  }
  return kResultSuccess;
}

// An id not handled here is answered with success and changes nothing.
ResultCode CStickerGun::SetProperty(uint32_t id, float value) {
  switch (id) {
    case kPropertyStickerSheet: {
      // Choosing from the library ends the one-off sheet even when the index then finds nothing;
      // the stored GUID changes only on a hit.
      DropOneOffSheet();
      // Clamped before rounding, so that a huge value or not a number cannot overflow the
      // conversion; the latter becomes -1.
      const auto index = static_cast<int32_t>(std::lround(ClampFloat(value, -1.0f, 1e6f)));
      uint8_t found[kStickerGuidBytes] = {};
      if (CStickerSheet* sheet = LookUpSheet(index, nullptr, found)) {
        currentSheet.Reset(sheet);
        std::memcpy(sheetGuid, found, kStickerGuidBytes);
      }
      return kResultSuccess;
    }
    case kPropertyStickerDensity:
      SetDensity(value);
      return kResultSuccess;
    case kPropertyStickerFlow:
      // The property says "timed flow on" while the field says "off", so the sense is reversed.
      // Only exactly 1 switches the flow on, whereas the other toggles take any value but 0 as on.
      noFlow = value != 1.0f ? 1 : 0;
      return kResultSuccess;
    case kPropertyStickerShadow:
      shadow.on = value != 0.0f ? 1 : 0;
      return kResultSuccess;
    case kPropertyStickerPaintLayer:
      paintLayerMode = value != 0.0f ? 1 : 0;
      return kResultSuccess;
    case kPropertyStickerSymmetry:
      symmetricCopies = value != 0.0f ? 1 : 0;
      return kResultSuccess;
    case kPropertyToolSize:
      return SetSize(value);
    case kPropertySprayVariant:
      // Clamped twice: to 100 as a float so that rounding stays in range, then to the ten
      // variants, so 57 selects variant 9.
      selectedVariant = ClampIndex(static_cast<int32_t>(std::lround(ClampFloat(value, 0.0f, 100.0f))), kSprayVariantCount);
      // The weight on show belongs to the selected pair, so a new selection has to send out the
      // weight found there. The input case below does the same.
      AnnounceWeight(kPropertySprayVariantFirst + static_cast<uint32_t>(selectedVariant));
      return kResultSuccess;
    case kPropertySprayInput:
      selectedInput = ClampIndex(static_cast<int32_t>(std::lround(ClampFloat(value, 0.0f, 100.0f))), kSprayInputCount);
      AnnounceWeight(kPropertySprayVariantFirst + static_cast<uint32_t>(selectedVariant));
      return kResultSuccess;
    case kPropertySprayWeight: {
      (void)SetWeight(selectedVariant, selectedInput, value);
      // The weight is read back and not passed on, so the panel sees the clamped value: 1.7
      // arrives as 1.
      SprayWeightRecord record{selectedVariant, selectedInput, GetWeight(selectedVariant, selectedInput), 1};
      const int64_t param = ParamFromPointer(&record);
      (void)SendToUIManagerFlagged(sticker_gun_msg::kSprayWeight, this, ParamLow(param), ParamHigh(param));
      return kResultSuccess;
    }
    default:
      return kResultSuccess;
  }
}

float CStickerGun::GetProperty(uint32_t id) {
  switch (id) {
    case kPropertyStickerSheet: {
      // A one-off sheet has no place in the library's list, so it answers -1.
      if (oneOffSheet != nullptr) return -1.0f;
      StickerSheetQuery info;
      // Preset to -1, so a query that nobody fills in reads as "not in the list".
      info.sheetIndex = -1;
      std::memcpy(info.guid, sheetGuid, kStickerGuidBytes);
      if (IsZero(sheetGuid)) return -1.0f;
      const int64_t param = ParamFromPointer(&info);
      (void)SendToBackbone(sticker_gun_msg::kSheetInfo, this, ParamLow(param), ParamHigh(param));
      return static_cast<float>(info.sheetIndex);
    }
    case kPropertyStickerDensity:
      return density;
    case kPropertyStickerFlow:
      // Turned round like the setter, so that reading gives back what was set.
      return noFlow == 0 ? 1.0f : 0.0f;
    case kPropertyStickerShadow:
      return static_cast<float>(shadow.on);
    case kPropertyStickerPaintLayer:
      return static_cast<float>(paintLayerMode);
    case kPropertyStickerSymmetry:
      return static_cast<float>(symmetricCopies);
    case kPropertyToolSize:
      return GetSize();
    case kPropertySprayVariant:
      return static_cast<float>(selectedVariant);
    case kPropertySprayInput:
      return static_cast<float>(selectedInput);
    case kPropertySprayWeight:
      return GetWeight(selectedVariant, selectedInput);
    default:
      return 0.0f;
  }
}

// ---- messages ----

ResultCode CStickerGun::OnMessage(uint32_t message, vCCmdTarget* sender, int32_t low, int32_t high, int32_t set) {
  // Rebuilt from the two halves for every message, also for those that carry no pointer: for
  // kApplyPreset, low is a plain number. Use it only in the cases whose message brings a record.
  void* record = PointerFromParam<void>(low, high);
  // The tool's own changes go out under the same message numbers, with the tool as sender.
  // Ignoring those keeps SetProperty's announcement from being applied a second time.
  const bool fromOthers = set != 0 && sender != this;
  switch (message) {
    case sticker_gun_msg::kRebuildSheets:
      (void)RebuildSheetList();
      (void)SendToUIManagerFlagged(kMessageToolPropertiesChanged, this, 0, 0);
      return kResultSuccess;
    case sticker_gun_msg::kApplyPreset:
      ApplyPreset(low);
      (void)SendToBackboneFlagged(kMessageToolSettingsApplied, this, 0, 0);
      (void)SendToBackboneFlagged(kMessageToolSettingsChanged, this, 0, 0);
      return kResultSuccess;
    case sticker_gun_msg::kOneOffSheet:
      // The caller's variable is left alone when there is no one-off sheet, so it has to be set
      // beforehand. The pointer is handed out without adding a use.
      if (record != nullptr && oneOffSheet != nullptr) *static_cast<CStickerSheet**>(record) = oneOffSheet;
      return kResultSuccess;
    case sticker_gun_msg::kSprayWeight: {
      auto* weight = static_cast<SprayWeightRecord*>(record);
      if (weight == nullptr) return kResultSuccess;
      // With set at 0 the message is a question: the weight is filled into the caller's record,
      // with its indices clamped only for the look-up.
      if (set == 0) {
        weight->weight = GetWeight(weight->variant, weight->input);
        return kResultSuccess;
      }
      if (!fromOthers) return kResultSuccess;
      const int32_t input = SetWeight(weight->variant, weight->input, weight->weight);
      const int32_t variant = ClampIndex(weight->variant, kSprayVariantCount);
      // The pane shows a single weight, so only a change to the selected pair is announced.
      // Clamped indices are compared, because the record may hold values out of range.
      if (variant == selectedVariant && input == selectedInput)
        AnnounceWeight(kPropertySprayVariantFirst + static_cast<uint32_t>(variant));
      // The sender decides through this field whether the change is reported as a change of
      // settings.
      if (weight->notify != 0) return SendToBackboneFlagged(kMessageToolSettingsChanged, this, 0, 0);
      return kResultSuccess;
    }
    case sticker_gun_msg::kShadowSettings: {
      auto* settings = static_cast<ShadowSettings*>(record);
      if (settings == nullptr) return kResultSuccess;
      // The same pattern as for the weights: 0 reads the shadow out, anything else stores it after
      // clamping.
      if (set == 0) {
        *settings = shadow;
        return kResultSuccess;
      }
      if (!fromOthers) return kResultSuccess;
      SetShadow(*settings);
      return SendToBackboneFlagged(kMessageToolSettingsChanged, this, 0, 0);
    }
    default:
      return kResultSuccess;
  }
}

// ---- the settings record ----

ResultCode CStickerGun::WriteToolSettings(vCStream* stream) {
  // Reused by one chunk after another, which works because each is ended before the next begins.
  // Every step is skipped once one has failed, and that first error is returned.
  int64_t start = 0;
  ResultCode code = BeginChunk(stream, tag::kSheetGuid, &start);
  if (code == kResultSuccess) code = stream->WriteRaw(sheetGuid, kStickerGuidBytes);
  if (code == kResultSuccess) code = EndChunk(stream, start);
  // Must follow the GUID chunk: on reading, the GUID chunk drops any one-off sheet, so a sheet
  // stored ahead of it would be lost again.
  if (code == kResultSuccess && oneOffSheet != nullptr) code = oneOffSheet->Write(stream, 0);
  // Both counts have to come before the weights, since the reader starts with counts of 0 and
  // would take no weights without them.
  if (code == kResultSuccess) code = WriteWordChunk(stream, tag::kVariantCount, kSprayVariantCount);
  if (code == kResultSuccess) code = WriteWordChunk(stream, tag::kWeightCount, kSprayInputCount);
  if (code == kResultSuccess) code = BeginChunk(stream, tag::kWeights, &start);
  // A variant takes 4 + 16 x 8 = 132 bytes, and ten of them the 1320 of the payload.
  for (int32_t v = 0; v < kSprayVariantCount && code == kResultSuccess; ++v) {
    code = stream->WriteUInt32(tag::kFirstBlock + static_cast<uint32_t>(v));
    for (int32_t i = 0; i < kSprayInputCount && code == kResultSuccess; ++i) {
      code = stream->WriteUInt32(tag::kFirstItem + static_cast<uint32_t>(i));
      if (code == kResultSuccess) code = stream->WriteFloat(variants[v].weights[i]);
    }
  }
  if (code == kResultSuccess) code = EndChunk(stream, start);
  if (code == kResultSuccess) code = WriteFloatChunk(stream, tag::kDensity, density);
  if (code == kResultSuccess) code = WriteWordChunk(stream, tag::kNoFlow, static_cast<uint32_t>(noFlow));
  if (code == kResultSuccess) code = WriteWordChunk(stream, tag::kPaintLayerMode, static_cast<uint32_t>(paintLayerMode));
  if (code == kResultSuccess) code = WriteWordChunk(stream, tag::kSymmetricCopies, static_cast<uint32_t>(symmetricCopies));
  if (code == kResultSuccess) code = WriteWordChunk(stream, tag::kShadowOn, static_cast<uint32_t>(shadow.on));
  // Both offsets share one chunk of eight bytes, x first.
  if (code == kResultSuccess) code = BeginChunk(stream, tag::kShadowOffset, &start);
  if (code == kResultSuccess) code = stream->WriteInt32(shadow.offsetX);
  if (code == kResultSuccess) code = stream->WriteInt32(shadow.offsetY);
  if (code == kResultSuccess) code = EndChunk(stream, start);
  if (code == kResultSuccess) code = WriteWordChunk(stream, tag::kShadowColour, shadow.colour);
  if (code == kResultSuccess) code = WriteFloatChunk(stream, tag::kShadowOpacity, shadow.opacity);
  if (code == kResultSuccess) code = WriteFloatChunk(stream, tag::kShadowRadius, shadow.radius);
  return code;
}

// Walks the chunks by their sizes and hands each payload to ReadSettingsChunk. Settings without a
// chunk in the record keep their present values. A chunk whose content cannot be used is passed
// over, while a failing header read or seek ends the call with its error.
ResultCode CStickerGun::ReadToolSettings(vCStream* stream, int64_t length) {
  // Cleared so that counts from an earlier record cannot steer this one's weights.
  storedVariantCount = 0;
  storedWeightCount = 0;
  const int64_t start = stream->GetPosition();
  // Compared with what is left in the stream, by subtraction, so that start + length is formed
  // only once it is known to fit.
  if (length < 0 || length > stream->GetLength() - start) return kResultFileReadWriteError;
  const int64_t end = start + length;
  int64_t at = start;
  // Fewer than 12 bytes at the end cannot hold a header and are ignored.
  while (end - at >= kChunkHeaderBytes) {
    uint32_t chunkTag = 0;
    int64_t chunkSize = 0;
    ResultCode code = stream->ReadUInt32(chunkTag);
    if (code == kResultSuccess) code = stream->ReadInt64(chunkSize);
    if (code != kResultSuccess) return code;
    const int64_t payload = at + kChunkHeaderBytes;
    // The size comes from the record and may be anything up to 64 bits. Testing it against the
    // rest avoids an overflow in payload + chunkSize. What was read up to here stays in force.
    if (chunkSize < 0 || chunkSize > end - payload) break;
    (void)ReadSettingsChunk(stream, chunkTag, chunkSize);
    // Worked out from the header and not from how far the payload was read, so unknown or
    // half-read chunks do not shift the next one. A chunk at 100 with size 16 has its payload at
    // 112 and the next header at 128.
    at = payload + chunkSize;
    code = stream->Seek(at);
    if (code != kResultSuccess) return code;
  }
  // Leaves the stream behind the record even when the walk broke off early.
  const ResultCode code = stream->Seek(end);
  if (code != kResultSuccess) return code;
  // Done after the last chunk, because the GUID and the one-off sheet come in separate chunks and
  // both must be known.
  ResolveSheetFromGuid();
  return kResultSuccess;
}

ResultCode CStickerGun::ReadSettingsChunk(vCStream* stream, uint32_t chunkTag, int64_t chunkSize) {
  uint32_t word = 0;
  float value = 0.0f;
  // A payload of under four bytes is refused, since reading on would take bytes of the next chunk
  // for a value. The float reader below keeps the same rule.
  const auto readWord = [&]() { return chunkSize >= 4 ? stream->ReadUInt32(word) : kResultFileReadWriteError; };
  const auto readFloat = [&]() { return chunkSize >= 4 ? stream->ReadFloat(value) : kResultFileReadWriteError; };
  ResultCode code = kResultSuccess;
  switch (chunkTag) {
    case tag::kSheetGuid:
      // A new GUID makes the old private sheet obsolete, even when the payload then proves too
      // short.
      DropOneOffSheet();
      if (chunkSize < kStickerGuidBytes) return kResultFileReadWriteError;
      return stream->ReadRaw(sheetGuid, kStickerGuidBytes);
    case sticker_tag::kSheet: {
      DropOneOffSheet();
      // The sheet reads its record from the header on, which the caller has already consumed, so
      // the stream steps back 12 bytes.
      code = stream->Seek(stream->GetPosition() - kChunkHeaderBytes);
      if (code != kResultSuccess) return code;
      auto* sheet = new CStickerSheet();
      if (sheet == nullptr) return kResultOutOfMemory;
      code = sheet->Read(stream);
      if (code != kResultSuccess) {
        sheet->Release();
        return code;
      }
      // The new sheet's first use becomes the tool's. Its own GUID then replaces the one read
      // before, so ResolveSheetFromGuid finds this sheet.
      oneOffSheet = sheet;
      std::memcpy(sheetGuid, sheet->GetGuid(), kStickerGuidBytes);
      return kResultSuccess;
    }
    case tag::kVariantCount:
    case tag::kWeightCount: {
      code = readWord();
      if (code != kResultSuccess) return code;
      const auto count = static_cast<int32_t>(word);
      // Read as signed: 0xFFFFFFFF becomes -1 and is stored as 0.
      const int32_t stored = count >= 0 && count <= kMostStoredCount ? count : 0;
      (chunkTag == tag::kVariantCount ? storedVariantCount : storedWeightCount) = stored;
      return kResultSuccess;
    }
    case tag::kWeights: {
      // The stored counts say how much was written; the arrays and the
      // payload say how much can be taken.
      int64_t left = chunkSize;
      // The stored count and the bytes left both limit the loop, so a large count over a short
      // payload ends with the payload.
      for (int32_t v = 0; v < storedVariantCount && left >= 4; ++v) {
        code = stream->ReadUInt32(word);
        if (code != kResultSuccess) return code;
        left -= 4;
        // A tag outside the ten variants ends the weights without an error; what was stored up to
        // there is kept.
        if (word < tag::kFirstBlock || word >= tag::kFirstBlock + static_cast<uint32_t>(kSprayVariantCount))
          return kResultSuccess;
        const auto block = static_cast<int32_t>(word - tag::kFirstBlock);
        // Blocks past the tenth are still read to move the stream along, but their weights are
        // dropped.
        const bool kept = v < kSprayVariantCount;
        for (int32_t i = 0; i < storedWeightCount && left >= 8; ++i) {
          uint32_t item = 0;
          code = stream->ReadUInt32(item);
          if (code == kResultSuccess) code = stream->ReadFloat(value);
          if (code != kResultSuccess) return code;
          left -= 8;
          // An input this tool does not know is skipped after its eight bytes are consumed, so a
          // record with 20 inputs still lines up.
          if (!kept || item < tag::kFirstItem || item >= tag::kFirstItem + static_cast<uint32_t>(kSprayInputCount))
            continue;
          // The tags decide where a weight goes, not its position in the payload. A weight that is
          // not in the record keeps its present value.
          variants[block].weights[item - tag::kFirstItem] = ClampFloat(value, -1.0f, 1.0f);
        }
      }
      return kResultSuccess;
    }
    case tag::kDensity:
      code = readFloat();
      if (code == kResultSuccess) SetDensity(value);
      return code;
    case tag::kNoFlow:
    case tag::kPaintLayerMode:
    case tag::kSymmetricCopies:
    case tag::kShadowOn: {
      code = readWord();
      if (code != kResultSuccess) return code;
      // Any word but 0 counts as on, so the flags hold only 0 or 1, as the comparisons and
      // GetProperty expect.
      const int32_t on = word != 0 ? 1 : 0;
      if (chunkTag == tag::kNoFlow) noFlow = on;
      if (chunkTag == tag::kPaintLayerMode) paintLayerMode = on;
      if (chunkTag == tag::kSymmetricCopies) symmetricCopies = on;
      if (chunkTag == tag::kShadowOn) shadow.on = on;
      return kResultSuccess;
    }
    case tag::kShadowOffset: {
      // Both values must be there; nothing is changed when only one fits.
      if (chunkSize < 8) return kResultFileReadWriteError;
      int32_t x = 0;
      int32_t y = 0;
      code = stream->ReadInt32(x);
      if (code == kResultSuccess) code = stream->ReadInt32(y);
      if (code != kResultSuccess) return code;
      // Assigned after both reads succeeded, so a failure cannot leave a new x beside an old y.
      shadow.offsetX = std::clamp(x, -kStickerShadowMaxOffset, kStickerShadowMaxOffset);
      shadow.offsetY = std::clamp(y, -kStickerShadowMaxOffset, kStickerShadowMaxOffset);
      return kResultSuccess;
    }
    case tag::kShadowColour:
      code = readWord();
      // Kept opaque as in Clamp, whatever alpha the record holds.
      if (code == kResultSuccess) shadow.colour = word | 0xFF000000u;
      return code;
    case tag::kShadowOpacity:
      code = readFloat();
      if (code == kResultSuccess) shadow.opacity = ClampFloat(value, 0.0f, 1.0f);
      return code;
    case tag::kShadowRadius:
      code = readFloat();
      if (code == kResultSuccess) shadow.radius = ClampFloat(value, 0.0f, kStickerShadowMaxRadius);
      return code;
    default:
      // An unknown tag is no error: ReadToolSettings seeks past it by its size.
      return kResultSuccess;
  }
}
