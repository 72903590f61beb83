/*
 * Checks how a text layer's type data passes through PSD import and export, and tests the
 * arithmetic of PsdTextAnchor by itself. The fixture registers a factory whose text layers are
 * fakes that note what the import gives them; one test clears the factory and gets a CTextLayer
 * instead. ImportTextRecord builds a record by hand and imports it, and the export tests search
 * the written bytes for the type data's marker. The factory pointer is shared program state, so it
 * is set after the base set-up and cleared before the base tear-down.
 */
#include "app/document/psd_text_layers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "app/document/psd_document_test_support.h"
#include "app/document/psd_export.h"
#include "app/document/psd_import.h"
#include "app/layers/layer_services.h"
#include "app/layers/text_layer.h"
#include "framework/core/mem_file.h"
#include "framework/text/rich_text.h"

namespace {

using psd_document_test::PsdDocumentTest;

// A text layer as the PSD code sees one.
class FakeTextLayer : public CLayer, public CPsdTextLayer {
 public:
  // ImportTextRecord deletes the record before a test looks at the layer, so the text and the raw
  // bytes are copied here and no pointer to them is kept.
  ResultCode SetFromImportedText(vCPsdIO::CTextLayerData& text) override {
    ++taken;
    takenText = text.richText.GetText();
    if (text.rawBlock != nullptr) {
      kept.Reset();
      kept.WriteRaw(text.rawBlock->OwnedBlockData(), static_cast<int32_t>(text.rawBlock->GetLength()));
    }
    return kResultSuccess;
  }
  // Never null, but empty when nothing was imported; the export has to treat an empty file as no
  // kept data.
  vCMemFile* GetKeptPsdTypeData() override { return &kept; }
  const CRichText& GetPsdRichText() override { return rich; }
  PsdTextGeometry GetPsdTextGeometry() override { return geometry; }

  int32_t taken = 0;
  vCString takenText;
  vCMemFile kept;
  CRichText rich;
  PsdTextGeometry geometry;
};

class TextFactory : public CLayerKindFactory {
 public:
  CLayer* NewTextLayer() override { return new FakeTextLayer(); }
  CLayer* NewStickerLayer() override { return nullptr; }
};

class PsdTextLayerTest : public PsdDocumentTest {
 protected:
  void SetUp() override {
    PsdDocumentTest::SetUp();
    SetLayerKindFactory(&factory_);
  }
  void TearDown() override {
    // The registered pointer leads into this fixture, so it must be cleared before the fixture and
    // its factory_ are destroyed.
    SetLayerKindFactory(nullptr);
    PsdDocumentTest::TearDown();
  }
  // One record of the painting's size with text, opaque red, imported.
  ResultCode ImportTextRecord(bool withFactory) {
    if (!withFactory) SetLayerKindFactory(nullptr);
    NewPainting(4, 2);
    vCArray<vCPsdIO::CLayerRecord*> records;
    auto* record = new vCPsdIO::CLayerRecord();
    record->right = 4;
    record->bottom = 2;
    record->name = u"Title";
    record->text = new vCPsdIO::CTextLayerData();
    record->text->richText.AppendText(vCString(u"Hello"));
    record->text->rawBlock = new vCMemFile();
    // The length is passed because the block holds zero bytes, at which a plain string would end.
    record->text->rawBlock->WriteRaw("8BIMtySh\0\0\0\0", 12);
    record->channels.SetCount(1);
    record->channels.data[0].id = 0;
    record->channels.data[0].dataLength = 2 + 8;
    records.Add(record);
    vCMemFile data;
    // Two bytes of compression code 0 (raw), then one sample of 255 for each of the 4 x 2 pixels,
    // which makes the dataLength of 2 + 8. Red is the sole channel, so a pixel comes out as
    // 0xFFFF0000: red full, green and blue 0, opaque.
    const uint8_t channel[10] = {0, 0, 255, 255, 255, 255, 255, 255, 255, 255};
    data.WriteRaw(channel, 10);
    data.Seek(0);
    const ResultCode code = ImportPsdLayers(data, &canvas, 1, records, nullptr);
    // The array holds plain pointers, so the record is deleted by hand before the array is freed.
    delete record;
    records.Free();
    return code;
  }
  TextFactory factory_;
};

TEST_F(PsdTextLayerTest, ARecordWithTextBecomesATextLayerThatKeepsItsTypeData) {
  ASSERT_EQ(kResultSuccess, ImportTextRecord(true));
  ASSERT_EQ(1, Layers().GetLayerCount());
  auto* text = dynamic_cast<FakeTextLayer*>(Layers().GetLayer(0));
  ASSERT_NE(nullptr, text);
  EXPECT_EQ(kLayerTypeText, text->layerType);
  EXPECT_EQ(1, text->taken);
  EXPECT_TRUE(text->takenText == u"Hello");
  EXPECT_EQ(12, text->kept.GetLength());
  EXPECT_EQ(0xFFFF0000u, CellAt(0, 3, 1).colour);

  // The kept block goes back out unchanged.
  vCMemFile file;
  ASSERT_EQ(kResultSuccess, ExportPaintingAsPsd(file, &canvas));
  // Built with an explicit length, as is the 12-byte text searched for, so that zero bytes do not
  // cut either short.
  const std::string bytes(reinterpret_cast<const char*>(file.OwnedBlockData()), static_cast<size_t>(file.GetLength()));
  EXPECT_NE(std::string::npos, bytes.find(std::string("8BIMtySh\0\0\0\0", 12)));
}

TEST_F(PsdTextLayerTest, TheProgramsOwnTextLayerTakesTheTextAndKeepsTheImportedPixels) {
  ASSERT_EQ(kResultSuccess, ImportTextRecord(false));
  ASSERT_EQ(1, Layers().GetLayerCount());
  auto* text = dynamic_cast<CTextLayer*>(Layers().GetLayer(0));
  ASSERT_NE(nullptr, text);
  EXPECT_TRUE(text->widget.GetRichText().text == u"Hello");
  ASSERT_NE(nullptr, text->GetKeptPsdTypeData());
  EXPECT_EQ(12, text->GetKeptPsdTypeData()->GetLength());
  // Taking the text must not draw over the red pixels that came with the record.
  EXPECT_EQ(0xFFFF0000u, CellAt(0, 0, 0).colour);
}

TEST_F(PsdTextLayerTest, ATextWithoutKeptDataIsWrittenAsNewTypeDataAndAnEmptyOneAsNone) {
  NewPainting(60, 50);
  ASSERT_EQ(kResultSuccess, Layers().AddLayer(0, 0, kLayerTypeText, 1, 0));
  auto* text = dynamic_cast<FakeTextLayer*>(Layers().GetLayer(1));
  ASSERT_NE(nullptr, text);
  vCMemFile empty;
  ASSERT_EQ(kResultSuccess, ExportPaintingAsPsd(empty, &canvas));
  const std::string none(reinterpret_cast<const char*>(empty.OwnedBlockData()), static_cast<size_t>(empty.GetLength()));
  EXPECT_EQ(std::string::npos, none.find("8BIMtySh"));

  // The same layer is exported a second time with only its text changed, so the type data found
  // now can come from nothing but the words.
  text->rich.AppendText(vCString(u"Words"));
  vCMemFile file;
  ASSERT_EQ(kResultSuccess, ExportPaintingAsPsd(file, &canvas));
  const std::string bytes(reinterpret_cast<const char*>(file.OwnedBlockData()), static_cast<size_t>(file.GetLength()));
  EXPECT_NE(std::string::npos, bytes.find("8BIMtySh"));
}

TEST(PsdTextAnchor, TheBoxIsPlacedByAlignmentOffsetAndRotation) {
  struct Row {
    int32_t alignment;
    // In turns, not radians: 0.25 is a quarter turn.
    float rotation;
    float x;
    float y;
  };
  // Box 100 x 40, vertical offset 6, point (200, 100), layer 60 x 50.
  const Row rows[] = {
      {0, 0.0f, 200.0f - 50.0f + 30.0f, 100.0f - 20.0f + 6.0f + 25.0f},
      {1, 0.0f, 200.0f + 30.0f, 100.0f - 14.0f + 25.0f},
      {2, 0.0f, 200.0f + 50.0f + 30.0f, 100.0f - 14.0f + 25.0f},
      // A quarter turn: a = -pi/2, (x, y) -> (y, -x).
      {0, 0.25f, 200.0f - 14.0f + 30.0f, 100.0f + 50.0f + 25.0f},
  };
  // In the first row the box's centre lies (-50, -20 + 6) = (-50, -14) from the point, and half
  // the layer adds (30, 25), which gives (180, 111). In the last row the same offset turns to
  // (-14, 50) before the halves are added, which gives (216, 175): the layer's extent is not
  // turned with the box.
  for (const Row& row : rows) {
    PsdTextGeometry geometry;
    geometry.boxWidth = 100.0f;
    geometry.boxHeight = 40.0f;
    geometry.alignment = row.alignment;
    geometry.verticalOffset = 6.0f;
    geometry.point = Vec2{200.0f, 100.0f};
    geometry.rotation = row.rotation;
    const Vec2 anchor = PsdTextAnchor(geometry, Point{60, 50});
    // The turn goes through floating-point sine and cosine, so the results are compared within a
    // tolerance.
    EXPECT_NEAR(row.x, anchor.x, 1e-3f) << row.alignment << " " << row.rotation;
    EXPECT_NEAR(row.y, anchor.y, 1e-3f) << row.alignment << " " << row.rotation;
  }
}

}  // namespace
