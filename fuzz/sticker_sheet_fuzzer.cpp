// Sticker sheets and placed stickers from strangers. The first byte chooses
// what the rest is read as:
//   0  a sheet file: told apart from other files, summarised, and read whole;
//      a sheet read is written and read again, which must give the same bytes
//   1  the records of a placed sticker: read, written and read again (the same
//      records), and rendered on a small painting with a sheet of every plane
//   2  the sheets chunk of a painting, read into a document's list
//   3  a sticker layer's record on a small painting, its stickers drawn into
//      its cells: written and read again, which must give the same records
//   4  a sheet file laid out into the pictures of the sheet makers and cut
//      into a sheet again, along its grid or its stickers' own places
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "app/document/document.h"
#include "app/document/sticker_manager.h"
#include "app/layers/layer_manager.h"
#include "app/layers/placed_sticker.h"
#include "app/layers/sticker_layer.h"
#include "app/layers/sticker_sheet_planes.h"
#include "framework/core/file_types.h"
#include "framework/core/mem_file.h"
#include "framework/core/string_table.h"
#include "framework/imaging/image.h"
#include "framework/imaging/image_depths.h"
#include "framework/imaging/pixel_navigator.h"
#include "fuzz/fuzz_support.h"
#include "fuzz/picture_limit.h"
#include "fuzz/round_trip.h"

namespace {

vCStringTable* strings = nullptr;
CStickerManager* manager = nullptr;
CStickerSheet* planes = nullptr;  // the sheet placed stickers are found in

// A sheet of one 24 x 16 sticker with all eight planes, GUID 5 1 2 3.
CStickerSheet* MakePlaneSheet() {
  auto* sheet = new CStickerSheet();
  for (uint32_t plane = 0; plane < 8; ++plane) {
    CImageBase* image = plane % 4 == 0 ? static_cast<CImageBase*>(new CImage(24, 16))
                                       : static_cast<CImageBase*>(new CImage8(24, 16));
    if (plane % 4 == 0) {
      CImNav nav(image);
      for (int32_t y = 0; y < 16; ++y)
        for (int32_t x = 0; x < 24; ++x) nav.GetRow(y)[x] = 0x80000000u | static_cast<CPixel>(x * 10 << 16 | y * 15);
    } else {
      CImNav8 nav(image);
      for (int32_t y = 0; y < 16; ++y)
        for (int32_t x = 0; x < 24; ++x) nav.GetRow(y)[x] = static_cast<uint8_t>((x * plane * 7 + y * 11) & 0xFF);
    }
    if (sheet->SetStickerPlane(0, plane, image) != kResultSuccess) std::abort();
  }
  const uint8_t guid[kStickerGuidBytes] = {5, 1, 2, 3};
  sheet->SetGuid(guid);
  sheet->SetGrid(1, 1);
  sheet->SetSize(24, 16);
  return sheet;
}

// Whether a picture anywhere in the chunks of the bytes (at any depth)
// declares more pixels than a run should spend its time decoding.
bool HoldsHugePicture(vCMemFile& stream, int64_t from, int64_t to, int32_t depth) {
  if (depth > 8) return false;
  for (int64_t at = from; at + kChunkHeaderSize <= to;) {
    uint32_t tag = 0;
    int64_t size = 0;
    if (stream.Seek(at) != kResultSuccess || stream.ReadUInt32(tag) != kResultSuccess ||
        stream.ReadInt64(size) != kResultSuccess || size < 0 || size > to - at - kChunkHeaderSize) {
      return false;
    }
    if (fuzz::HugePicture(stream) || HoldsHugePicture(stream, at + kChunkHeaderSize, at + kChunkHeaderSize + size,
                                                      depth + 1)) {
      return true;
    }
    at += kChunkHeaderSize + size;
  }
  return false;
}

void ReadSheetFile(vCMemFile& stream) {
  (void)IsStickerSheetStream(&stream);
  (void)stream.Rewind();
  StickerSheetSummary summary;
  (void)ReadStickerSheetSummary(&stream, &summary);
  if (summary.preview != nullptr) summary.preview->destroy(1);
  (void)stream.Rewind();
  auto* sheet = new CStickerSheet();
  if (sheet->Read(&stream) == kResultSuccess) {
    vCMemFile first;
    vCMemFile second;
    auto* again = new CStickerSheet();
    if (sheet->Write(&first, 1) != kResultSuccess) fuzz::RoundTripBroken("sticker sheet", "its writing");
    first.Rewind();
    if (again->Read(&first) != kResultSuccess) fuzz::RoundTripBroken("sticker sheet", "its result");
    if (again->Write(&second, 1) != kResultSuccess) fuzz::RoundTripBroken("sticker sheet", "its second writing");
    if (!fuzz::SameBytes(first, second)) fuzz::RoundTripBroken("sticker sheet", "its bytes");
    again->Release();
  }
  sheet->Release();
}

void ReadPlacedSticker(vCMemFile& stream) {
  DocumentSheetList reading;
  PlacedSticker sticker;
  (void)sticker.Read(&stream, stream.GetLength(), &reading);
  vCMemFile first;
  if (sticker.Write(&first) != kResultSuccess) fuzz::RoundTripBroken("placed sticker", "its writing");
  first.Rewind();
  PlacedSticker again;
  if (again.Read(&first, first.GetLength(), &reading) != kResultSuccess) {
    fuzz::RoundTripBroken("placed sticker", "its result");
  }
  vCMemFile second;
  if (again.Write(&second) != kResultSuccess) fuzz::RoundTripBroken("placed sticker", "its second writing");
  if (!fuzz::SameBytes(first, second)) fuzz::RoundTripBroken("placed sticker", "its records");
  (void)sticker.Render(1, Point{64, 48});
  (void)sticker.HitTest(Point{20, 20});
}

// A painting of a fixed size whose sheets are a list of its own.
class StickerPaintingCanvas : public CLayerManagerCanvas {
 public:
  int32_t GetCanvasWidth() override { return 96; }
  int32_t GetCanvasHeight() override { return 64; }
  int32_t GetCanvasFlag() override { return 0; }
  void SetCanvasFlag(int32_t) override {}
  CImage16* GetActiveSelectionMask() override { return nullptr; }
  CLayerManager* GetLayerManager() override { return &manager; }
  DocumentSheetList* GetStickerSheetList() override { return &sheets; }
  CLayerManager manager;
  DocumentSheetList sheets;
};

void ReadStickerLayer(vCMemFile& stream) {
  StickerPaintingCanvas canvas;
  canvas.manager.SetCanvas(&canvas);
  CStickerLayer layer;
  layer.SetCanvas(&canvas);
  if (layer.SetSize(canvas.GetCanvasWidth(), canvas.GetCanvasHeight()) != kResultSuccess) return;
  if (layer.ReadProperties(&stream, stream.GetLength(), nullptr) != kResultSuccess) return;
  vCMemFile first;
  if (layer.Write(&first, 0, 0, nullptr, 0, nullptr) != kResultSuccess) fuzz::RoundTripBroken("sticker layer", "its writing");
  first.Rewind();
  CStickerLayer again;
  again.SetCanvas(&canvas);
  if (again.SetSize(canvas.GetCanvasWidth(), canvas.GetCanvasHeight()) != kResultSuccess) return;
  if (again.ReadProperties(&first, first.GetLength(), nullptr) != kResultSuccess) {
    fuzz::RoundTripBroken("sticker layer", "its result");
  }
  vCMemFile second;
  if (again.Write(&second, 0, 0, nullptr, 0, nullptr) != kResultSuccess) {
    fuzz::RoundTripBroken("sticker layer", "its second writing");
  }
  if (!fuzz::SameBytes(first, second)) fuzz::RoundTripBroken("sticker layer", "its records");
  Rect changed;
  (void)layer.EraseStickersAt(Vec2{48.0f, 32.0f}, 8.0f, 1.0f, &changed);
}

void LayOutSheetFile(vCMemFile& stream) {
  auto* sheet = new CStickerSheet();
  if (sheet->Read(&stream) == kResultSuccess) {
    CStickerPlaneSet planes(30);
    if (planes.LoadSheet(sheet) == kResultSuccess) {
      auto* again = new CStickerSheet();
      (void)planes.SliceIntoSheet(again);
      vCMemFile bytes;
      (void)again->Write(&bytes, 1);
      again->Release();
    }
  }
  sheet->Release();
}

void ReadPaintingSheets(vCMemFile& stream) {
  CDocument document;
  (void)ReadDocumentStickerSheets(&stream, stream.GetLength(), &document);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::StartHeadless();
  if (BuildCodecTypeLists() != kResultSuccess) std::abort();
  strings = new vCStringTable();
  vCMemFile file;
  const char16_t lines[] = u"name\r\nTintora Sticker Sheet\r\n";
  (void)file.WriteUInt32(kStickerSheetHeaderText);
  (void)file.WriteUInt32(0);
  (void)file.WriteRaw(lines, static_cast<int32_t>(sizeof(lines) - sizeof(char16_t)));
  (void)file.Rewind();
  if (strings->LoadFromStream(&file, 0) != kResultSuccess) std::abort();
  SetGlobalStringTable(strings);
  // Without documents and without a user folder: the library is empty, and
  // placed stickers find the sheet of the painting's own list.
  manager = new CStickerManager(nullptr);
  planes = MakePlaneSheet();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  fuzz::InputStream input(data + 1, size - 1);
  vCMemFile& stream = input.stream();
  if (HoldsHugePicture(stream, 0, stream.GetLength(), 0)) return 0;
  (void)stream.Rewind();
  switch (data[0] % 5) {
    case 0:
      ReadSheetFile(stream);
      break;
    case 1: {
      // The painting's list holds the sheet of every plane, found by its GUID.
      CStickerSheetFinder* finder = GetStickerSheetFinder();
      struct OwnList : CStickerSheetFinder {
        CStickerSheet* FindSheetForPainting(const uint8_t* guid, DocumentSheetList* reading) override {
          if (!planes->SameGuid(guid)) return nullptr;
          if (reading != nullptr) (void)reading->Add(planes);
          return planes;
        }
      } own;
      SetStickerSheetFinder(&own);
      ReadPlacedSticker(stream);
      SetStickerSheetFinder(finder);
      break;
    }
    case 2:
      ReadPaintingSheets(stream);
      break;
    case 4:
      LayOutSheetFile(stream);
      break;
    default: {
      CStickerSheetFinder* finder = GetStickerSheetFinder();
      struct OwnList : CStickerSheetFinder {
        CStickerSheet* FindSheetForPainting(const uint8_t* guid, DocumentSheetList* reading) override {
          if (!planes->SameGuid(guid)) return nullptr;
          if (reading != nullptr) (void)reading->Add(planes);
          return planes;
        }
      } own;
      SetStickerSheetFinder(&own);
      ReadStickerLayer(stream);
      SetStickerSheetFinder(finder);
      break;
    }
  }
  fuzz::ForgetReports();
  return 0;
}
