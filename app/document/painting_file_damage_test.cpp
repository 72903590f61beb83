// Damaged painting files: cut short, a tag or the version damaged. None opens
// as if it were whole: it is refused, or what could be read opens untitled,
// naming no file, with a message that names the file and what was lost.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/document/painting_damage_fixture.h"

namespace {

using painting_damage::DamagedPaintingTest;
using painting_damage::kFileHead;
using painting_damage::Span;
using namespace painting_tag;

class PaintingDamageTest : public DamagedPaintingTest {
 protected:
  void SetUp() override {
    DamagedPaintingTest::SetUp();
    MakePainting(3);
    original = SavedBytes("original.ptg");
    whole = Open(original, "original.ptg");
    ASSERT_EQ(whole.code, kResultSuccess);
    ASSERT_EQ(whole.messages, 0u);
    ASSERT_TRUE(whole.namesTheFile);
    top = painting_damage::ChunkList(original, kFileHead, original.size(), 0, 0);
    ASSERT_GT(top.size(), 20u);
  }
  // The chunk of a tag (the n-th of its tag).
  const Span& ChunkOf(uint32_t tag, int n = 0) {
    for (const Span& span : top)
      if (span.tag == tag && n-- == 0) return span;
    ADD_FAILURE() << std::hex << tag;
    return top.front();
  }
  std::vector<uint8_t> CutAt(size_t length) const {
    return std::vector<uint8_t>(original.begin(), original.begin() + static_cast<std::ptrdiff_t>(length));
  }
  std::vector<uint8_t> TagFlipped(const Span& span) const {
    std::vector<uint8_t> bytes = original;
    bytes[span.header] ^= 0xFF;  // stays a tag of the format's range
    return bytes;
  }
  static bool Says(const Opened& opened, const std::u16string& part) {
    return opened.messages == 1 && opened.texts[0].find(part) != std::u16string::npos;
  }

  std::vector<uint8_t> original;
  Opened whole;
  std::vector<Span> top;
};

TEST_F(PaintingDamageTest, EachDamagedFormIsRefusedOrOpensRecoveredSayingWhatWasLost) {
  struct Case {
    const char* what;
    std::vector<uint8_t> bytes;
    ResultCode code;           // 0: opens as a recovered copy
    std::u16string lost;       // a part of the message (recovered only)
  };
  const Span& layer2 = ChunkOf(kTagPaintLayerRecord, 1);
  const Span& properties2 = ChunkOf(kTagPaintProperties, 1);
  std::vector<uint8_t> version = original;
  version[kFileHead - 2] = 0x04;  // 0x40000
  const Case cases[] = {
      {"cut at the second layer", CutAt(layer2.header), kResultSuccess, u"any layers above layer 1 from the bottom"},
      {"cut inside the second layer", CutAt(layer2.payload + 40), kResultSuccess, u"layer 2 from the bottom"},
      {"cut inside a header", CutAt(properties2.header + 5), kResultSuccess, u"the end of the painting"},
      {"cut before the lighting", CutAt(ChunkOf(kTagLighting).header), kResultSuccess, u"the end of the painting"},
      {"cut before the layers", CutAt(ChunkOf(kTagPaintLayerRecord).header), kResultDamagedObject, u""},
      {"cut in the version", CutAt(kFileHead - 1), kResultFileReadWriteError, u""},
      {"cut after the head", CutAt(kFileHead), kResultDamagedObject, u""},
      {"a layer's tag", TagFlipped(layer2), kResultSuccess, u"layer 2 from the bottom"},
      {"its properties' tag", TagFlipped(properties2), kResultSuccess,
       u"the name, blend mode and opacity of layer 2 from the bottom"},
      {"the current layer's tag", TagFlipped(ChunkOf(kTagCurrentLayer)), kResultSuccess,
       u"any layers above layer 3 from the bottom"},
      {"the layer manager's tag", TagFlipped(ChunkOf(kTagLayerManager)), kResultSuccess, u"the paper"},
      {"the resolution's tag", TagFlipped(ChunkOf(kTagResolution)), kResultSuccess, u"the resolution"},
      {"a colour's tag", TagFlipped(ChunkOf(kTagMetallic)), kResultSuccess, u"the paint colours"},
      {"the lighting's tag", TagFlipped(ChunkOf(kTagLighting)), kResultSuccess, u"the lighting"},
      // Without its description the painting takes its layers' size.
      {"the description's tag", TagFlipped(ChunkOf(kTagPaintingDescription)), kResultSuccess,
       u"the painting's name and size"},
      {"an unknown version", version, kResultNotImplemented, u""},
  };
  for (const Case& c : cases) {
    const Opened opened = Open(c.bytes, "copy.ptg");
    ASSERT_EQ(opened.code, c.code) << c.what;
    if (c.code != kResultSuccess) {
      // The refusal is the user interface's to tell.
      EXPECT_EQ(opened.messages, 0u) << c.what;
      continue;
    }
    EXPECT_TRUE(Says(opened, u"\"copy.ptg\"")) << c.what;
    EXPECT_TRUE(Says(opened, c.lost)) << c.what;
    EXPECT_FALSE(opened.namesTheFile) << c.what;
    EXPECT_EQ(opened.name, u"Survey (recovered)") << c.what;
    EXPECT_EQ(Canvas()->width, 160) << c.what;
    EXPECT_EQ(Canvas()->height, 120) << c.what;
  }
}

// Every cut at a chunk's start or inside it, and every tag damaged, over the
// whole painting: nothing opens under the file's name unless it is the
// painting that was saved.
TEST_F(PaintingDamageTest, NoDamagedFormOpensAsIfWhole) {
  struct Form {
    std::string what;
    uint32_t tag;  // of the chunk damaged; 0 for the head
    std::vector<uint8_t> bytes;
  };
  std::vector<Form> forms;
  for (size_t length = 43; length <= 58; ++length) forms.push_back({"cut at " + std::to_string(length), 0, CutAt(length)});
  for (const Span& span : top) {
    const std::string at = std::to_string(span.header);
    forms.push_back({"cut at the chunk at " + at, span.tag, CutAt(span.header)});
    forms.push_back({"cut inside the chunk at " + at, span.tag, CutAt(span.payload + (span.end - span.payload) / 2)});
    forms.push_back({"tag of the chunk at " + at, span.tag, TagFlipped(span)});
  }
  for (const Form& form : forms) {
    const Opened opened = Open(form.bytes, "copy.ptg");
    if (opened.code != kResultSuccess) continue;
    if (opened.messages == 0) {
      // A damaged chunk of what is written only sometimes is not told from
      // a painting without it: a preview, made again at every save, or a
      // tool's settings, which are the program's rather than the painting's.
      EXPECT_TRUE(opened.namesTheFile) << form.what;
      EXPECT_TRUE(opened.written == whole.written || form.tag == kTagToolSettings) << form.what;
      continue;
    }
    EXPECT_FALSE(opened.namesTheFile) << form.what;
    EXPECT_TRUE(Says(opened, u"This painting is damaged: \"copy.ptg\"")) << form.what;
  }
}

}  // namespace
