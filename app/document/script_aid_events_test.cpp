// The tracing, reference and clone source events: their lines byte for
// byte, the pictures they carry played back whole, and what the played
// lines hand the tracing image, the reference panes and the clone brush.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/canvas/canvas.h"
#include "app/document/script_event_test_support.h"
#include "app/document/script_manager.h"
#include "app/tools/base/tool_base.h"
#include "app/tools/painting/clone/clone_brush.h"
#include "framework/core/file_types.h"
#include "framework/core/mem_file.h"
#include "framework/imaging/image.h"
#include "framework/imaging/image_format_dispatch.h"

namespace {

using script_test::kFirstEventPrefix;

// Reference panes as the services show them: `count` panes, pane i the
// address of panes[i], its picture pictures[i].
class ReferenceServices : public CScriptManagerServices {
 public:
  // The bound is count, which is 2, and not the four slots of the array, so index 2 already gives
  // null. The deletion and placement cases below count on that for their indexes past the end.
  void* ReferenceAtForScript(int32_t index) override {
    return index >= 0 && index < count ? &panes[index] : nullptr;
  }
  // Pictures are told apart by address, not by content. A picture outside the first count slots
  // gives -1, which is how the unlisted image in the first test gets its RefID of -1.
  int32_t IndexOfReferenceImageForScript(const void* image) override {
    for (int32_t i = 0; i < count; ++i)
      if (image == &pictures[i]) return i;
    return -1;
  }
  CImage* ReferenceImageForScript(void* reference) override {
    // Subtracting panes turns the pane's address back into its index, so &panes[1] gives
    // pictures[1]. This holds just for pointers into panes; null must not be passed in.
    return &pictures[static_cast<int32_t*>(reference) - panes];
  }
  ResultCode ShowReferenceForScript(int32_t index, int32_t visible) override {
    // The index is kept as it comes, with no range check, so that a test can see an Idx of -1
    // arrive unchanged.
    shown.emplace_back(index, visible);
    return kResultSuccess;
  }
  ResultCode TransformReferenceForScript(void* reference, Vec2 size, float zoom, float rotation, Vec2 offset) override {
    placed.push_back({static_cast<int32_t>(static_cast<int32_t*>(reference) - panes), size, zoom, rotation, offset});
    return kResultSuccess;
  }
  // The fields stand in the order of the braces in TransformReferenceForScript, which fills them
  // by position. Moving one here means moving it there too.
  struct Placement {
    int32_t pane;
    Vec2 size;
    float zoom, rotation;
    Vec2 offset;
  };
  int32_t count = 2;
  // The values are never read. Just the addresses matter, as handles that lead back to an index.
  int32_t panes[4] = {};
  CImage pictures[4];
  std::vector<std::pair<int32_t, int32_t>> shown;
  std::vector<Placement> placed;
};

// Takes the place of the steps that would apply an aid and notes their arguments instead. The
// lines still go through the manager's own playback, so the lists hold what that playback made of
// the text.
class AidHandingManager : public CScriptManager {
 public:
  ResultCode LoadTracingForScript(vCStream* picture) override {
    tracing.push_back(picture->GetLength());
    return kResultSuccess;
  }
  ResultCode PlaceTracingForScript(CCanvas*, float scale, Point offset) override {
    tracingPlaced.emplace_back(scale, offset);
    return kResultSuccess;
  }
  ResultCode AddReferenceForScript(vCStream* picture) override {
    // The buffer takes the stream's whole length, and the read starts wherever the stream stands.
    // An empty picture skips the read but is still noted, as an empty entry.
    std::vector<uint8_t> bytes(static_cast<size_t>(picture->GetLength()));
    if (!bytes.empty()) (void)picture->ReadRaw(bytes.data(), static_cast<int32_t>(bytes.size()));
    references.push_back(bytes);
    return kResultSuccess;
  }
  ResultCode CloseReferenceForScript(void* reference) override {
    // A null reference is a call of its own kind, the one that asks for every reference to be
    // closed, so it is stored like any other.
    closed.push_back(reference);
    return kResultSuccess;
  }
  ResultCode SetCloneSourceForScript(CToolBase*, CImage* reference, Vec2 source, Point destination) override {
    // The tool is dropped. A null reference stands for the painting itself as the source.
    cloneSources.push_back({reference, source, destination});
    return kResultSuccess;
  }
  struct CloneSource {
    CImage* reference;
    Vec2 source;
    Point destination;
  };
  std::vector<int64_t> tracing;
  std::vector<std::pair<float, Point>> tracingPlaced;
  std::vector<std::vector<uint8_t>> references;
  std::vector<void*> closed;
  std::vector<CloneSource> cloneSources;
};

class AidEventsTest : public script_test::CommandEventFixture {
 protected:
  AidEventsTest() : CommandEventFixture("aid-events") {}
  void SetUp() override {
    CommandEventFixture::SetUp();
    // The manager is given the address of a member of this fixture, so TearDown has to take it
    // back before the fixture is destroyed.
    SetScriptManagerServices(&services_);
    // Cleared before building so that the lists start fresh whatever ran earlier. The picture test
    // needs them to write a PNG and to read it back.
    ClearCodecTypeLists();
    ASSERT_EQ(BuildCodecTypeLists(), kResultSuccess);
  }
  void TearDown() override {
    SetScriptManagerServices(nullptr);
    ClearCodecTypeLists();
    CommandEventFixture::TearDown();
  }
  ReferenceServices services_;
};

std::vector<uint8_t> Bytes(int32_t count) {
  std::vector<uint8_t> bytes;
  // The cast wraps at 256: the values run 1, 14, 27 and on to 248, then 5. As 13 is odd, 256 bytes
  // pass before the sequence repeats, so a lost or shifted byte shows up in a comparison.
  for (int32_t i = 0; i < count; ++i) bytes.push_back(static_cast<uint8_t>(i * 13 + 1));
  return bytes;
}

TEST_F(AidEventsTest, EachAidIsWrittenAsItsLine) {
  CScriptManager recorder;
  ASSERT_EQ(recorder.StartRecording(0), kResultSuccess);
  // One scale goes in and the line carries it twice, as (1.5, 1.5). Playback takes such a pair
  // apart again in the last test.
  ASSERT_EQ(recorder.WriteTracingXForm(1.5f, Point{-12, 30}), kResultSuccess);
  ASSERT_EQ(recorder.WriteDeleteReferenceImage(-1), kResultSuccess);
  ASSERT_EQ(recorder.WriteShowReferenceImage(1, 0), kResultSuccess);
  // The numbers are exact in binary, so the expected text needs no tolerance. A whole float is
  // written without its fraction: -3.0f becomes -3.
  ASSERT_EQ(recorder.WriteReferenceImageXForm(0, Vec2{-0.25f, 1.5f}, Point{340, 260}, 2.5f, 0.125f,
                                              Vec2{10.5f, -3.0f}),
            kResultSuccess);
  // The clone brush's source: a reference's picture and the painting.
  ASSERT_EQ(recorder.WriteCloneSourceChange(nullptr, Point{5, 6}, Point{-1000000, -1000000}, &services_.pictures[1], 1),
            kResultSuccess);
  // The same picture as above, but with a last argument of 0. The line then says RefID: -1 for the
  // painting, although the picture given is pane 1's.
  ASSERT_EQ(recorder.WriteCloneSourceChange(nullptr, Point{5, 6}, Point{70, 80}, &services_.pictures[1], 0),
            kResultSuccess);
  CImage unlisted;
  // The picture is in no pane, so even with a last argument of 1 its RefID is -1, the same as for
  // the painting.
  ASSERT_EQ(recorder.WriteCloneSourceChange(nullptr, Point{0, 0}, Point{0, 0}, &unlisted, 1), kResultSuccess);
  // With neither a picture nor a file the call is refused. The comparison of all lines below also
  // shows that the refusal left no line behind.
  EXPECT_EQ(recorder.WriteLoadReferenceImage(3, nullptr, nullptr), kResultBadParameter) << "nothing to write";

  const std::u16string prefix = kFirstEventPrefix;
  EXPECT_EQ(script_test::RecordedEventLines(recorder),
            (std::vector<std::u16string>{
                prefix + u"TracingXForm\tScale: (1.5, 1.5)\tOff: (-12, 30)",
                prefix + u"DeleteReferenceImage\tIdx: -1",
                prefix + u"ShowReferenceImage\tIdx: 1\tVisible: NO",
                prefix + u"ReferenceImageXForm\tIdx: 0\tLoc: (-0.25, 1.5)\tSize: (340, 260)\tScale: 2.5\tRot: 0.125"
                         u"\tOff: (10.5, -3)",
                prefix + u"CloneSourceChange\tSrcLoc: (5, 6)\tDstLoc: (-1000000, -1000000)\tRefID: 1",
                prefix + u"CloneSourceChange\tSrcLoc: (5, 6)\tDstLoc: (70, 80)\tRefID: -1",
                prefix + u"CloneSourceChange\tSrcLoc: (0, 0)\tDstLoc: (0, 0)\tRefID: -1",
            }));
  EXPECT_EQ(recorder.ResetSession(), kResultSuccess);
}

TEST_F(AidEventsTest, PicturesGoInByteForByteAndComeBackWhole) {
  // A tracing image's file and a reference's are written as they are; a
  // reference that was never a file as PNG.
  const std::vector<uint8_t> file = Bytes(450);
  vCMemFile tracingFile;
  // The write leaves the position at 450, the end. The recorder is handed the file in that state
  // and must still take it from its first byte.
  ASSERT_EQ(tracingFile.WriteRaw(file.data(), static_cast<int32_t>(file.size())), kResultSuccess);
  vCMemFile referenceFile;
  // Seven bytes fit on one data line, which fixes this event at three lines: its head, the data
  // and the closing line.
  ASSERT_EQ(referenceFile.WriteRaw(file.data(), 7), kResultSuccess);
  CImage made;
  ASSERT_EQ(made.Allocate(3, 2), kResultSuccess);

  CScriptManager recorder;
  ASSERT_EQ(recorder.StartRecording(0), kResultSuccess);
  ASSERT_EQ(recorder.RecordLoadTraceImage(&tracingFile), kResultSuccess);
  EXPECT_EQ(tracingFile.GetPosition(), 450) << "the file's position is put back";
  // Both a picture and a file are given, and the file wins: the seven bytes come back below, not a
  // PNG of the picture.
  ASSERT_EQ(recorder.WriteLoadReferenceImage(1, &made, &referenceFile), kResultSuccess);
  ASSERT_EQ(recorder.WriteLoadReferenceImage(2, &made, nullptr), kResultSuccess);
  const std::vector<std::u16string> lines = script_test::RecordedEventLines(recorder);
  EXPECT_EQ(recorder.ResetSession(), kResultSuccess);
  ASSERT_GE(lines.size(), 9u);
  EXPECT_EQ(lines[0], std::u16string(kFirstEventPrefix) + u"LoadTraceImage\tTracing Image: {");
  EXPECT_EQ(lines[4], u"    }    // End of tracing image binary data.");
  // Compared from CommandID on, because the known prefix belongs to the first event and this is a
  // later one.
  EXPECT_EQ(lines[5].substr(lines[5].find(u"CommandID:")), u"CommandID: LoadReferenceImage\tIdx: 1\tReference Image: {");
  EXPECT_EQ(lines[7], u"    }    // End of reference image binary data.");
  EXPECT_EQ(lines.back(), u"    }    // End of reference image binary data.");

  AidHandingManager player;
  // Six results come back for at least nine lines, so not every line is played as an event of its
  // own.
  EXPECT_EQ(PlayScriptLines(player, lines), std::vector<ResultCode>(6, kResultSuccess));
  EXPECT_EQ(player.tracing, (std::vector<int64_t>{450}));
  ASSERT_EQ(player.references.size(), 2u);
  EXPECT_EQ(player.references[0], std::vector<uint8_t>(file.begin(), file.begin() + 7));
  // The PNG reads back as the picture.
  vCMemFile png;
  // Writing leaves the position at the end, so the stream is rewound before it is decoded.
  ASSERT_EQ(png.WriteRaw(player.references[1].data(), static_cast<int32_t>(player.references[1].size())),
            kResultSuccess);
  (void)png.Rewind();
  CImage decoded;
  ASSERT_EQ(LoadImageFromStream(&png, &decoded, nullptr), kResultSuccess);
  // Just the size is compared, since nothing was drawn into the 3 by 2 picture.
  EXPECT_EQ(decoded.GetWidth(), 3);
  EXPECT_EQ(decoded.GetHeight(), 2);

  // A field that is there but does not open with a brace is an error, while a missing field is a
  // success that does nothing. Neither reaches the player, whose count of tracing images stays at
  // 1.
  EXPECT_EQ(PlayEvent(player, u"CommandID: LoadTraceImage\tTracing Image: x"), kResultBadParameter);
  EXPECT_EQ(PlayEvent(player, u"CommandID: LoadReferenceImage\tIdx: 0\tReference Image: ("), kResultBadParameter);
  EXPECT_EQ(PlayEvent(player, u"CommandID: LoadTraceImage"), kResultSuccess) << "no picture, nothing to load";
  EXPECT_EQ(player.tracing.size(), 1u);
}

TEST_F(AidEventsTest, OnlyMinusOneDeletesEveryReference) {
  struct Case {
    int32_t index;
    // An empty list means that no close was asked for, and a list with one null that all were to
    // be closed. The two must not be mixed up.
    std::vector<void*> closed;
  };
  const Case cases[] = {
      {-1, {nullptr}},             // every one
      {1, {&services_.panes[1]}},  // the second
      {0, {&services_.panes[0]}},
      {2, {}},  // one past the end: none
      {7, {}},
      {-3, {}},
  };
  for (const Case& c : cases) {
    // A new player for each case, so that closed starts empty and holds the calls of this case
    // alone.
    AidHandingManager player;
    EXPECT_EQ(PlayEvent(player, u"CommandID: DeleteReferenceImage\tIdx: " + std::u16string(vCString(c.index).c_str())),
              kResultSuccess);
    EXPECT_EQ(player.closed, c.closed) << c.index;
  }
  AidHandingManager player;
  EXPECT_EQ(PlayEvent(player, u"CommandID: DeleteReferenceImage"), kResultSuccess);
  EXPECT_TRUE(player.closed.empty()) << "no index, nothing deleted";

  // Shown and placed panes; a placement's location is not applied.
  ASSERT_EQ(PlayEvent(player, u"CommandID: ShowReferenceImage\tIdx: 1"), kResultSuccess);
  ASSERT_EQ(PlayEvent(player, u"CommandID: ShowReferenceImage\tIdx: -1\tVisible: YES"), kResultSuccess);
  // The first line has no Visible and leaves no entry. The second passes its -1 on unchanged, with
  // YES turned into 1.
  EXPECT_EQ(services_.shown, (std::vector<std::pair<int32_t, int32_t>>{{-1, 1}})) << "no Visible, nothing shown";
  ASSERT_EQ(PlayEvent(player, u"CommandID: ReferenceImageXForm\tIdx: 1\tLoc: (0.5, 0.5)\tSize: (300, 200)"
                              u"\tScale: 2\tRot: 0.25\tOff: (4, 5)"),
            kResultSuccess);
  // Pane 5 is past the count of 2, and the next line names no pane at all. Both still succeed, and
  // neither is placed, so a single placement is expected.
  ASSERT_EQ(PlayEvent(player, u"CommandID: ReferenceImageXForm\tIdx: 5\tScale: 2"), kResultSuccess);
  ASSERT_EQ(PlayEvent(player, u"CommandID: ReferenceImageXForm\tScale: 2"), kResultSuccess);
  ASSERT_EQ(services_.placed.size(), 1u);
  EXPECT_EQ(services_.placed[0].pane, 1);
  EXPECT_FLOAT_EQ(services_.placed[0].size.x, 300.0f);
  EXPECT_FLOAT_EQ(services_.placed[0].zoom, 2.0f);
  EXPECT_FLOAT_EQ(services_.placed[0].rotation, 0.25f);
  EXPECT_FLOAT_EQ(services_.placed[0].offset.y, 5.0f);
}

TEST_F(AidEventsTest, TheTracingPlacementAndTheCloneSourceFollowThePaintingPlayedOn) {
  AidHandingManager player;
  EXPECT_EQ(PlayEvent(player, u"CommandID: TracingXForm\tScale: (2, 4)\tOff: (10.5, 3.4)"), kResultCancelled)
      << "no painting";
  CCanvas painting;
  currentCanvas = &painting;
  // The pair (2, 4) is handed on as one scale, 3, its mean. The offset is rounded to whole pixels:
  // 10.5 to 10 and 3.4 to 3.
  ASSERT_EQ(PlayEvent(player, u"CommandID: TracingXForm\tScale: (2, 4)\tOff: (10.5, 3.4)"), kResultSuccess);
  CurrentPlaybackScale = PlaybackScale{2.0f, 2.0f};
  // Playing at double size turns a scale of 600 into 1200, which is held at 1000. The offset is
  // scaled before it is rounded: -2.5 gives -5, where rounding first would give -4.
  ASSERT_EQ(PlayEvent(player, u"CommandID: TracingXForm\tScale: (600, 600)\tOff: (-2.5, 1)"), kResultSuccess);
  // A single number where a pair is expected is an error, and it adds no placement to the two
  // before it.
  EXPECT_EQ(PlayEvent(player, u"CommandID: TracingXForm\tScale: 2"), kResultFileReadWriteError);
  ASSERT_EQ(player.tracingPlaced.size(), 2u);
  EXPECT_FLOAT_EQ(player.tracingPlaced[0].first, 3.0f);
  EXPECT_EQ(player.tracingPlaced[0].second, (Point{10, 3})) << "a half goes to the even neighbour";
  EXPECT_FLOAT_EQ(player.tracingPlaced[1].first, 1000.0f);
  EXPECT_EQ(player.tracingPlaced[1].second, (Point{-5, 2}));
  // Back to the default, so that the clone lines below are placed at their own size.
  CurrentPlaybackScale = PlaybackScale();

  // The clone source only while the clone brush is the tool.
  CCloneBrush brush;
  ASSERT_EQ(brush.toolId, kToolCloneBrush);
  CToolBase* current = nullptr;
  // Stands in for the application's answer to the question which tool is current: with set at 0,
  // param is the address the tool is written to. current is captured by reference, so changing it
  // later changes the answer.
  backbone.answer = [&](uint32_t message, vCCmdTarget*, int64_t param, int32_t set) {
    void* record = reinterpret_cast<void*>(static_cast<intptr_t>(param));
    if (set == 0 && record != nullptr && message == script_msg::kCurrentTool) *static_cast<CToolBase**>(record) = current;
    return kResultSuccess;
  };
  // Ends right before the index, so that each case just adds its own.
  const std::u16string line = u"CommandID: CloneSourceChange\tSrcLoc: (5, 6)\tDstLoc: (7.5, 8.4)\tRefID: ";
  ASSERT_EQ(PlayEvent(player, line + u"1"), kResultSuccess);
  EXPECT_TRUE(player.cloneSources.empty()) << "no tool";
  current = &brush;
  ASSERT_EQ(PlayEvent(player, line + u"1"), kResultSuccess);
  ASSERT_EQ(PlayEvent(player, line + u"-1"), kResultSuccess);
  ASSERT_EQ(PlayEvent(player, line + u"9"), kResultSuccess);
  // With no fields at all, source and destination both fall back to -1000000. The event is still
  // handed over, with a null reference or not, as the fourth entry.
  ASSERT_EQ(PlayEvent(player, u"CommandID: CloneSourceChange"), kResultSuccess);
  ASSERT_EQ(player.cloneSources.size(), 4u);
  EXPECT_EQ(player.cloneSources[0].reference, &services_.pictures[1]);
  EXPECT_FLOAT_EQ(player.cloneSources[0].source.x, 5.0f);
  EXPECT_EQ(player.cloneSources[0].destination, (Point{8, 8}));
  EXPECT_EQ(player.cloneSources[1].reference, nullptr) << "-1: the painting";
  EXPECT_EQ(player.cloneSources[2].reference, nullptr) << "a reference that is not there";
  EXPECT_EQ(player.cloneSources[3].destination, (Point{-1000000, -1000000}));
  EXPECT_FLOAT_EQ(player.cloneSources[3].source.x, -1000000.0f);
  // The painting is a local of this test, so the global pointer to it is cleared before it goes
  // away.
  currentCanvas = nullptr;
}

}  // namespace
