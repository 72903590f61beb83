// The custom guide events: their lines byte for byte, and a played event
// changing the guide set it names on the painting played on.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "app/canvas/canvas.h"
#include "app/canvas/canvas_guides.h"
#include "app/document/document.h"
#include "app/document/document_test_support.h"
#include "app/document/script_manager.h"
#include "app/document/script_test_support.h"
#include "framework/core/path.h"
#include "platform/clock.h"
#include "platform/testing/scoped_environment.h"
#include "platform/testing/temp_folder.h"

namespace {

namespace fs = std::filesystem;

std::vector<std::u16string> GuideLines(const CScriptManager& manager) {
  const vCString program = manager.GetRecordingPath()->GetPath();
  std::string native;
  for (const char16_t* c = program.c_str(); *c != 0; ++c) native.push_back(*c == u'\\' ? '/' : static_cast<char>(*c));
  const std::u16string units = script_test::FileUnits(native);
  std::vector<std::u16string> lines;
  bool events = false;
  size_t start = 0;
  for (size_t end = units.find(u"\r\n"); end != std::u16string::npos; end = units.find(u"\r\n", start)) {
    const std::u16string line = units.substr(start, end - start);
    if (events) lines.push_back(line);
    if (line == u"<Events>") events = true;
    start = end + 2;
  }
  return lines;
}

class GuideEventsTest : public document_test::ReceiverFixture {
 protected:
  void SetUp() override {
    ReceiverFixture::SetUp();
    plat::ManualClock::Reset();
    CurrentPlaybackScale = PlaybackScale();
    fs::create_directories(folder_.root() / "tmp");
    environment_.Set("TMPDIR", (folder_.root() / "tmp").string().c_str());
    backbone.answer = [this](uint32_t message, vCCmdTarget*, int64_t param, int32_t set) {
      void* record = reinterpret_cast<void*>(static_cast<intptr_t>(param));
      if (set == 0 && record != nullptr && message == script_msg::kCurrentCanvas)
        *static_cast<CCanvas**>(record) = canvas_;
      return kResultSuccess;
    };
  }
  void TearDown() override {
    CurrentPlaybackScale = PlaybackScale();
    ReceiverFixture::TearDown();
  }
  static ResultCode Play(CScriptManager& manager, const std::u16string& line) {
    manager.line.text = vCString(line.c_str());
    manager.line.copy = manager.line.text;
    return manager.ReadCommandEvent();
  }

  tintora_test::TempFolder folder_{"guide-events"};
  tintora_test::ScopedEnvironment environment_;
  CCanvas* canvas_ = nullptr;
};

TEST_F(GuideEventsTest, EachGuideChangeIsWrittenAsItsLine) {
  CScriptManager manager;
  ASSERT_EQ(manager.StartRecording(0), kResultSuccess);
  ASSERT_EQ(manager.WriteGuideEvent(0, 1, 300, 0, 7), kResultSuccess);
  ASSERT_EQ(manager.WriteGuideEvent(2, 0, -4, 1, -1), kResultSuccess);
  ASSERT_EQ(manager.WriteGuideEvent(1, 1, 300, 2, 7), kResultSuccess);
  const std::u16string prefix = u"Wait: 0.000s\tEvType: Command\tCommandID: ";
  EXPECT_EQ(GuideLines(manager), (std::vector<std::u16string>{
                                     prefix + u"CustomGuideAdd\tIdx: 0\tHoriz: YES\tPos: 300\tSetID: 7",
                                     prefix + u"CustomGuideMove\tIdx: 2\tHoriz: NO\tPos: -4\tSetID: 4294967295",
                                     prefix + u"CustomGuideDelete\tIdx: 1\tHoriz: YES\tSetID: 7",
                                 }));
  EXPECT_EQ(manager.ResetSession(), kResultSuccess);
}

TEST_F(GuideEventsTest, APlayedGuideLandsInItsSetScaledToThePainting) {
  CDocument document;
  ASSERT_EQ(kResultSuccess, document.CreateCanvas());
  ASSERT_EQ(kResultSuccess, document.canvas->SetUp(CProjectInfo(2000, 1000, vCString(), vCString(), nullptr)));
  CScriptManager* manager = document.scriptManager;
  const std::string id = std::to_string(static_cast<uint32_t>(document.guides.id));
  const std::u16string set(id.begin(), id.end());
  EXPECT_EQ(Play(*manager, u"CommandID: CustomGuideAdd\tIdx: 0\tHoriz: YES\tPos: 300\tSetID: " + set), kResultCancelled)
      << "no painting open";
  canvas_ = document.canvas;
  // Recorded on 1000 x 1000.
  CurrentPlaybackScale.width = 2.0f;
  CurrentPlaybackScale.height = 1.0f;
  EXPECT_EQ(Play(*manager, u"CommandID: CustomGuideAdd\tIdx: 0\tHoriz: NO\tPos: 300\tSetID: " + set), kResultSuccess);
  EXPECT_EQ(Play(*manager, u"CommandID: CustomGuideAdd\tIdx: 0\tHoriz: YES\tPos: 300\tSetID: " + set), kResultSuccess);
  ASSERT_EQ(document.guides.vertical.count, 1);
  ASSERT_EQ(document.guides.horizontal.count, 1);
  EXPECT_EQ(document.guides.PositionAt(kGuideVertical, 0), 600) << "a width, twice as wide";
  EXPECT_EQ(document.guides.PositionAt(kGuideHorizontal, 0), 300) << "a height, as high";
  EXPECT_EQ(Play(*manager, u"CommandID: CustomGuideMove\tIdx: 0\tHoriz: NO\tPos: 100\tSetID: " + set), kResultSuccess);
  EXPECT_EQ(document.guides.PositionAt(kGuideVertical, 0), 200);
  EXPECT_EQ(Play(*manager, u"CommandID: CustomGuideMove\tIdx: 0\tHoriz: NO\tPos: 50\tSetID: 123456"), kResultSuccess);
  EXPECT_EQ(document.guides.PositionAt(kGuideVertical, 0), 200) << "no such set: nothing moves";
  EXPECT_EQ(Play(*manager, u"CommandID: CustomGuideDelete\tIdx: 0\tHoriz: YES\tSetID: " + set), kResultSuccess);
  EXPECT_EQ(document.guides.horizontal.count, 0);
  EXPECT_EQ(document.guides.vertical.count, 1);
  canvas_ = nullptr;
}

}  // namespace
