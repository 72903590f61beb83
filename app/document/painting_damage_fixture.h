#pragma once
// For the tests of damaged paintings and the damage survey: a painting of
// several paint layers, each with its own paint, name, opacity and blend mode,
// with the document's values set apart from a new painting's, so that
// whatever a damaged copy loses shows in the painting written back.
#include <string>
#include <vector>

#include "app/document/painting_damage_test_support.h"
#include "app/document/painting_file_test_support.h"
#include "framework/core/file_stream.h"
#include "platform/dialogs.h"
#include "platform/testing/temp_folder.h"

namespace painting_damage {

class DamagedPaintingTest : public painting_test::PaintingFileTest {
 protected:
  void SetUp() override {
    PaintingFileTest::SetUp();
    backbone.keepLog = false;
    tool.Touch();
    ASSERT_EQ(kResultSuccess, host.tools.Add(&tool));
    host.current = &tool;
  }

  // The front painting made into one of layers paint layers.
  void MakePainting(int32_t layers) {
    NewPainting(160, 120);
    for (int32_t i = 0; i < layers; ++i) {
      if (i > 0) {
        ASSERT_EQ(kResultSuccess, CanvasAddLayer(Canvas(), 1, kLayerTypePaint, i));
      }
      PaintRect(i, Rect{8 * i, 6 * i, 40 + 16 * i, 30 + 12 * i}, 0xFF102030u + 0x00110000u * static_cast<uint32_t>(i));
      const std::u16string name = std::u16string(u"Layer ") + static_cast<char16_t>(u'A' + i);
      Paint(i)->name = vCString(name.c_str());
      Paint(i)->opacity = 1.0f - 0.1f * static_cast<float>(i);
      Paint(i)->blendMode = i % 3;
    }
    CanvasSetCurrentLayer(Canvas(), layers > 1 ? 1 : 0);
    Layers().paperColour = 0xFFE0D0C0u;
    Layers().paperOpacity = 0.75f;
    SetColourFromARGB(host.colours.primary, 0xFF336699u);
    host.colours.metallic = 0.25f;
    tool.alpha = 0.75f;
    Description().resolution = 150.0f;
    Description().unit = 1;
    Canvas()->tracingManager.definition.strength = 0.4f;
    Canvas()->tracingManager.definition.path = u"model.png";
    Front()->guides.AddGuide(0, 33, 0);
    Front()->symmetry.segments = 6;
    Canvas()->reliefSwitch = 0;
  }

  // Puts back what the program keeps beside the painting, as a new start has it.
  void ForgetProgramState() {
    host.colours = ColourState{};
    tool.alpha = 0.1f;
    tool.beta = 0;
  }

  // The front painting as a file's bytes.
  std::vector<uint8_t> SavedBytes(const std::string& name) {
    {
      vCFRef ref(vCString(folder.Path(name).c_str()));
      vCFile file;
      EXPECT_EQ(kResultSuccess, file.Open(&ref, kFileAccessWrite));
      EXPECT_EQ(kResultSuccess, WritePainting(Canvas(), &Description(), &file, kSaveFull));
    }
    const std::string content = folder.Content(name);
    return std::vector<uint8_t>(content.begin(), content.end());
  }

  struct Opened {
    ResultCode code = kResultSuccess;
    size_t messages = 0;
    std::vector<std::u16string> texts;
    std::u16string name;         // the painting's name as it opened
    bool namesTheFile = false;   // the document opened under the file's name
    std::vector<uint8_t> written;  // the opened painting written again
  };

  // Opens the bytes as a file into a new document list, as the program does.
  Opened Open(const std::vector<uint8_t>& bytes, const std::string& name) {
    folder.Make(name, std::string(bytes.begin(), bytes.end()));
    EXPECT_EQ(kResultSuccess, documents.Reset());
    ForgetProgramState();
    plat::HeadlessDialogs::Reset();
    ui.log.clear();
    CProjectInfo request;
    const std::u16string path = folder.Path(name);
    request.file.SetPath(vCString(path.c_str()));
    request.name = u"Survey";
    Opened opened;
    opened.code = LoadPainting(&request);
    for (const plat::MessageBoxRecord& box : plat::HeadlessDialogs::MessageBoxes()) {
      opened.texts.push_back(box.text);
    }
    opened.messages = opened.texts.size();
    if (opened.code == kResultSuccess) {
      opened.namesTheFile = std::u16string(Description().file.GetPath().c_str()) == path;
      opened.name = Description().name.c_str();
      Description().name = u"Survey";
      opened.written = WithoutPreviews(Written(kSaveFull));
    }
    return opened;
  }

  // The previews are made again from the canvas at every save.
  static std::vector<uint8_t> WithoutPreviews(const std::vector<uint8_t>& bytes) {
    const size_t head = painting_test::HeadLength(true);
    std::vector<uint8_t> out(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(head));
    for (const Span& span : ChunkList(bytes, head, bytes.size(), 0, 0)) {
      if (span.tag == painting_tag::kTagThumbnail || span.tag == painting_tag::kTagPreview) continue;
      out.insert(out.end(), bytes.begin() + static_cast<std::ptrdiff_t>(span.header),
                 bytes.begin() + static_cast<std::ptrdiff_t>(span.end));
    }
    return out;
  }

  tool_test::TestTool tool;
  tintora_test::TempFolder folder{"ptgdamage"};
};

}  // namespace painting_damage
