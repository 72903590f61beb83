// The stencil events: their lines byte for byte, what the played lines hand
// the stencils on a painting of another size, and a loaded stencil's
// picture taken through a recording into the program's stencil manager.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/document/script_event_test_support.h"
#include "app/document/script_manager.h"
#include "app/document/script_test_support.h"
#include "app/tools/stencils/stencil_test_support.h"
#include "framework/core/mem_file.h"
#include "framework/imaging/image_format_dispatch.h"

namespace {

using script_test::kFirstEventPrefix;

// What the readers handed the stencils.
class StencilHandingManager : public CScriptManager {
 public:
  // Keeps a copy of the state and the image's length. A length of -1 marks a call without an
  // image, which differs from an empty image of length 0.
  ResultCode AddStencilForScript(const ScriptStencilState& stencil, vCStream* image) override {
    added.push_back(stencil);
    // Measured during the call because UseStencilImage passes a stream that lives only that long.
    imageBytes.push_back(image != nullptr ? image->GetLength() : -1);
    return addAnswer;
  }
  // Notes each id asked for and finds only knownId, so id 7 stands for an existing stencil and
  // other ids for missing ones.
  CFrisketWidget* FindStencilForScript(int32_t id) override {
    looked.push_back(id);
    return id == knownId ? &stencil : nullptr;
  }
  ResultCode ShowStencilForScript(CFrisketWidget*, int32_t visible) override {
    shown.push_back(visible);
    return kResultSuccess;
  }
  ResultCode TransformStencilForScript(CFrisketWidget*, const ScriptStencilState& state) override {
    transformed.push_back(state);
    return kResultSuccess;
  }
  // The size is noted before the answer is given, so a refused request is listed too.
  ResultCode EnsureEdgeMapForScript(int32_t width, int32_t height) override {
    edgeMaps.push_back({width, height});
    return edgeAnswer;
  }
  std::vector<ScriptStencilState> added;
  // Filled together with added, so the same index in both describes the same call.
  std::vector<int64_t> imageBytes;
  std::vector<int32_t> looked;
  std::vector<int32_t> shown;
  std::vector<ScriptStencilState> transformed;
  std::vector<std::pair<int32_t, int32_t>> edgeMaps;
  // The stencil the lookup returns; the delete test compares its address with the one sent to the
  // backbone.
  CFrisketWidget stencil;
  // Tests that need a stencil to be found use Idx: 7 in their lines.
  int32_t knownId = 7;
  ResultCode addAnswer = kResultSuccess;
  ResultCode edgeAnswer = kResultSuccess;
};

class StencilEventsTest : public script_test::CommandEventFixture {
 protected:
  StencilEventsTest() : CommandEventFixture("stencil-events") {}

  // Names for modes 0 and 1 only. Mode 2 is left without one so that its empty brackets can be
  // checked.
  script_test::ScriptStrings strings_{{{0xB2D05F5Eu, u"Stencil"}, {0xB2D05F5Du, u"Stencil and Edge"}}};
};

TEST_F(StencilEventsTest, EachStencilChangeIsWrittenAsItsLine) {
  CScriptManager manager;
  ASSERT_EQ(manager.StartRecording(0), kResultSuccess);
  // Every field that the lines carry is given a value of its own where it matters, and only one of
  // the two mirrors is on, so a mix-up of fields shows in the text.
  CFrisketWidget ruler;
  ruler.kind = kStencilRuler;
  ruler.Mode = kStencilMaskAndEdge;
  ruler.Idx = 12;
  ruler.Loc = Vec2{-3.5f, 40.0f};
  ruler.Scale = 1.25f;
  ruler.Rot = 0.125f;
  ruler.Pin = Vec2{2.0f, -1.0f};
  ruler.Aspect = 0.5f;
  ruler.MirV = 1;
  ruler.Len = 300.0f;
  ruler.UnitA = 2;
  ruler.UnitB = 3;
  // A ruler without a stream takes one line, with no image block and no end line.
  ASSERT_EQ(manager.RecordFrisketLoaded(&ruler, nullptr), kResultSuccess);
  ASSERT_EQ(manager.WriteShowStencilEvent(12, 0), kResultSuccess);
  ASSERT_EQ(manager.WriteStencilXFormEvent(&ruler), kResultSuccess);
  // The writer reads the stencil at the moment of the call, so the second transform line differs
  // from the first only in its mode.
  ruler.Mode = kStencilEdge;
  ASSERT_EQ(manager.WriteStencilXFormEvent(&ruler), kResultSuccess);
  ASSERT_EQ(manager.WriteDeleteFrisketEvent(12), kResultSuccess);
  CFrisketWidget unset;
  // The refused call must leave nothing in the recording: the list below has exactly the five
  // lines of the calls that succeeded.
  EXPECT_EQ(manager.RecordFrisketLoaded(&unset, nullptr), kResultBadParameter) << "a stencil without a kind";

  const std::u16string prefix = kFirstEventPrefix;
  const std::u16string xform = u"FrisketXForm\tIdx: 12\tMode: 1 (Stencil and Edge)\tLoc: (-3.5, 40)\tScale: 1.25"
                               u"\tRot: 0.125\tAspect: 0.5\tMirH: NO\tMirV: YES\tInvert: NO\tLen: 300\tUnitA: 2"
                               u"\tUnitB: 3\tPin: (2, -1)";
  std::u16string edgeOnly = xform;
  // The replaced text "1 (Stencil and Edge)" is 20 characters long; mode 2 has no name here and
  // becomes "2 ()".
  edgeOnly.replace(edgeOnly.find(u"1 (Stencil and Edge)"), 20, u"2 ()");
  EXPECT_EQ(script_test::RecordedEventLines(manager),
            (std::vector<std::u16string>{
                prefix + u"FrisketLoaded\tIdx: 12\tType: 1 (Ruler)\tMode: 1 (Stencil and Edge)\tLoc: (-3.5, 40)"
                         u"\tScale: 1.25\tRot: 0.125\tPin: (2, -1)",
                prefix + u"ShowFrisket\tIdx: 12\tVisible: NO",
                prefix + xform,
                prefix + edgeOnly,
                prefix + u"DeleteFrisket\tIdx: 12",
            }));
  EXPECT_EQ(manager.ResetSession(), kResultSuccess);
}

TEST_F(StencilEventsTest, ABitmapStencilCarriesItsPicturesBytes) {
  CScriptManager manager;
  ASSERT_EQ(manager.StartRecording(0), kResultSuccess);
  CFrisketWidget bitmap;
  bitmap.kind = kStencilBitmap;
  bitmap.Idx = 3;
  vCMemFile picture;
  // The cast keeps the low byte, so 37 x 7 = 259 becomes 3. As 7 is odd, each run of 256 steps
  // passes through every byte value, including zero and the control characters.
  for (int32_t i = 0; i < 10000; ++i) picture.WriteUInt8(static_cast<uint8_t>(i * 7));
  ASSERT_EQ(manager.RecordFrisketLoaded(&bitmap, &picture), kResultSuccess);
  const std::vector<std::u16string> lines = script_test::RecordedEventLines(manager);
  // 10000 bytes at 200 a line make 50 lines, plus the heading and the end.
  ASSERT_EQ(lines.size(), 52u);
  // The tab, the key, the blank and the brace are 17 characters, so this checks that the heading
  // ends with the open brace.
  EXPECT_EQ(lines[0].substr(lines[0].size() - 17), u"\tFrisket Image: {");
  // 204 characters for 200 bytes means that each byte takes one character, whatever its value.
  for (size_t i = 1; i <= 50; ++i) EXPECT_EQ(lines[i].size(), 204u) << "four tabs and 200 bytes, line " << i;
  EXPECT_EQ(lines[51], u"    }    // End of frisket image binary data.");

  // The lines played back hand the stencils those bytes.
  StencilHandingManager player;
  ASSERT_EQ(PlayEvent(player, lines[0]), kResultSuccess);
  EXPECT_TRUE(player.added.empty()) << "added at the picture's end";
  // The heading was played above and the end line is left out of the range, so only the 50 data
  // lines are passed.
  ASSERT_EQ(PlayDataBlock(player, {lines.begin() + 1, lines.end() - 1}), kResultSuccess);
  ASSERT_EQ(player.added.size(), 1u);
  EXPECT_EQ(player.added[0].id, 3u);
  EXPECT_EQ(player.added[0].type, kStencilBitmap);
  // The length that arrives equals the length recorded, so neither the four tabs nor the line ends
  // were counted as data.
  EXPECT_EQ(player.imageBytes[0], 10000);
  EXPECT_EQ(manager.ResetSession(), kResultSuccess);
}

TEST_F(StencilEventsTest, PlayedStencilsFollowThePaintingPlayedOn) {
  // Recorded on 1000 x 1000, played on 2000 x 1000: sizes by 1.5.
  CurrentPlaybackScale = PlaybackScale{2.0f, 1.0f};
  StencilHandingManager player;
  // The edge map's recorded size is taken from the script's header, not from the event, so the
  // test has to set it before playing.
  player.header.edgeMapWidth = 800;
  player.header.edgeMapHeight = 600;
  // The location is scaled by axis, (100, 100) to (200, 100), while scale and pin take the single
  // factor: 1 to 1.5 and (10, 4) to (15, 6).
  ASSERT_EQ(PlayEvent(player, u"CommandID: FrisketLoaded\tIdx: 9\tType: 1 (Ruler)\tMode: 0 ()\tLoc: (100, 100)"
                              u"\tScale: 1\tRot: 0.5\tPin: (10, 4)"),
            kResultSuccess);
  ASSERT_EQ(player.added.size(), 1u);
  const ScriptStencilState& added = player.added[0];
  EXPECT_EQ(added.id, 9u);
  EXPECT_EQ(added.type, kStencilRuler);
  EXPECT_EQ(player.imageBytes[0], -1) << "a ruler comes without a picture";
  EXPECT_FLOAT_EQ(added.location.x, 200.0f);
  EXPECT_FLOAT_EQ(added.location.y, 100.0f);
  EXPECT_FLOAT_EQ(added.scale, 1.5f);
  EXPECT_FLOAT_EQ(added.pin.x, 15.0f);
  EXPECT_FLOAT_EQ(added.pin.y, 6.0f);
  EXPECT_FLOAT_EQ(added.rotation, 0.5f);
  EXPECT_TRUE(player.edgeMaps.empty()) << "mode 0 slides along no edge";
  // Changed only now, so the first stencil was loaded without a turn and kept its 0.5; the second
  // gets 0.5 + 0.25.
  player.transform.angle = 0.25f;
  ASSERT_EQ(PlayEvent(player, u"CommandID: FrisketLoaded\tIdx: 9\tType: 1\tRot: 0.5"), kResultSuccess);
  ASSERT_EQ(player.added.size(), 2u);
  EXPECT_FLOAT_EQ(player.added[1].rotation, 0.75f) << "a loaded stencil turns with the placement";

  // Id 7 is the one the lookup knows, so the event reaches the stencil. Mode 2 also needs an edge
  // map, unlike the loads before it.
  ASSERT_EQ(PlayEvent(player, u"CommandID: FrisketXForm\tIdx: 7\tMode: 2\tScale: 2\tRot: 0.5\tLen: 300"
                              u"\tMirH: yes\tInvert: 1\tAspect: 0.5\tUnitA: 1\tUnitB: 2\tPin: (2, 2)"),
            kResultSuccess);
  ASSERT_EQ(player.transformed.size(), 1u);
  const ScriptStencilState& moved = player.transformed[0];
  // The recorded scale 2 times the factor 1.5.
  EXPECT_FLOAT_EQ(moved.scale, 3.0f);
  EXPECT_FLOAT_EQ(moved.rotation, 0.5f) << "a transform's turn is taken as it is";
  EXPECT_FLOAT_EQ(moved.length, 300.0f) << "the ruler's length is never scaled";
  EXPECT_FLOAT_EQ(moved.pin.x, 3.0f);
  // The switches accept words as well as numbers: "yes" and "1" both give 1, and MirV, missing
  // from the line, stays 0.
  EXPECT_EQ(moved.mirrorH, 1);
  EXPECT_EQ(moved.mirrorV, 0);
  EXPECT_EQ(moved.invert, 1);
  EXPECT_FLOAT_EQ(moved.aspect, 0.5f);
  EXPECT_EQ(moved.unitB, 2);
  // The edge map: 800 x 2 + 1 by 600 x 1 + 1.
  ASSERT_EQ(player.edgeMaps.size(), 1u);
  // One entry only, from the single event so far with an edge mode. Each side follows its own
  // axis, not the common factor.
  EXPECT_EQ(player.edgeMaps[0], (std::pair<int32_t, int32_t>{1601, 601}));

  // From here the edge map cannot be made. Both readers must return that code before they change
  // or add a stencil.
  player.edgeAnswer = kResultCreateFailed;
  EXPECT_EQ(PlayEvent(player, u"CommandID: FrisketXForm\tIdx: 7\tMode: 1"), kResultCreateFailed);
  EXPECT_EQ(player.transformed.size(), 1u) << "no edge map, the stencil untouched";
  EXPECT_EQ(PlayEvent(player, u"CommandID: FrisketLoaded\tIdx: 1\tType: 1\tMode: 2"), kResultCreateFailed);
  // Still the two stencils loaded earlier; the refused third was not added.
  EXPECT_EQ(player.added.size(), 2u);
}

TEST_F(StencilEventsTest, PlayedEventsWithoutTheirStencilOrFields) {
  StencilHandingManager player;
  struct Case {
    std::u16string line;
    ResultCode result;
  };
  // A transform without an id is an error, yet one for an unknown id is not. The image field with
  // a round bracket is refused because only a brace opens the block.
  const Case cases[] = {
      {u"CommandID: FrisketXForm\tMode: 0\tScale: 2", kResultBadParameter},  // no id
      {u"CommandID: FrisketXForm\tIdx: 8\tScale: 2", kResultSuccess},        // no such stencil
      {u"CommandID: FrisketLoaded\tIdx: 1\tType: 0\tFrisket Image: (", kResultBadParameter},
      {u"CommandID: ShowFrisket\tIdx: 7", kResultSuccess},  // no "Visible:": nothing
      {u"CommandID: ShowFrisket\tVisible: NO", kResultSuccess},
      {u"CommandID: DeleteFrisket", kResultSuccess},
  };
  // The lines go through one manager in turn, and the checks after the loop show that together
  // they changed nothing. The narrowing in the message works because the lines are plain ASCII.
  for (const Case& c : cases) EXPECT_EQ(PlayEvent(player, c.line), c.result) << std::string(c.line.begin(), c.line.end());
  EXPECT_TRUE(player.transformed.empty());
  EXPECT_TRUE(player.shown.empty());
  EXPECT_TRUE(player.added.empty());
  // A delete line without an id must send no message, since a message with a null stencil removes
  // all of them.
  EXPECT_TRUE(FlaggedToBackbone().empty()) << "nothing removed";

  // A stencil manager's own answer reaches the playback.
  player.addAnswer = kResultBadParameter;
  EXPECT_EQ(PlayEvent(player, u"CommandID: FrisketLoaded\tIdx: 1\tType: 0"), kResultBadParameter);
  // Without a stencil manager nothing is added.
  CScriptManager plain;
  // The base class runs its own AddStencilForScript here, which finds no stencil manager and
  // refuses.
  EXPECT_EQ(PlayEvent(plain, u"CommandID: FrisketLoaded\tIdx: 1\tType: 1"), kResultBadParameter);
}

TEST_F(StencilEventsTest, ShownHiddenAndRemovedByTheirIds) {
  StencilHandingManager player;
  // Three spellings of false in differing case; each must arrive as 0, while the YES after the
  // loop arrives as 1.
  for (const char16_t* hidden : {u"no", u"FALSE", u"0"}) {
    ASSERT_EQ(PlayEvent(player, std::u16string(u"CommandID: ShowFrisket\tIdx: 7\tVisible: ") + hidden),
              kResultSuccess);
  }
  ASSERT_EQ(PlayEvent(player, u"CommandID: ShowFrisket\tIdx: 7\tVisible: YES"), kResultSuccess);
  EXPECT_EQ(player.shown, (std::vector<int32_t>{0, 0, 0, 1}));

  ASSERT_EQ(PlayEvent(player, u"CommandID: DeleteFrisket\tIdx: 0"), kResultSuccess);
  // The lookup finds nothing for 0, and the reader has to stop there: the null it got back would
  // otherwise ask for every stencil to be removed.
  EXPECT_TRUE(FlaggedToBackbone().empty()) << "no stencil has id 0";
  ASSERT_EQ(PlayEvent(player, u"CommandID: DeleteFrisket\tIdx: 7"), kResultSuccess);
  ASSERT_EQ(PlayEvent(player, u"CommandID: DeleteFrisket\tIdx: -1"), kResultSuccess);
  std::vector<int64_t> removed;
  // Picks out the flagged delete messages, so other traffic in the log does not disturb the count.
  for (const document_test::Received& r : backbone.log)
    if (r.set != 0 && r.message == 0xFF0010A3u) removed.push_back(r.param);
  ASSERT_EQ(removed.size(), 2u);
  // The pointer found for id 7 travels in the parameter; the -1 event sends null instead, seen as
  // 0 in the next check.
  EXPECT_EQ(removed[0], ParamFromPointer(&player.stencil));
  EXPECT_EQ(removed[1], 0) << "-1: every stencil";
}

// A recorded bitmap stencil played into the program's stencil manager: the
// stencil made again from the picture's bytes, under its recorded id.
TEST(StencilEventsRoundTrip, ARecordedBitmapStencilIsMadeAgainFromItsPicture) {
  // Provides the stencil manager that the player's AddStencilForScript reaches, so it has to exist
  // before the lines are played.
  stencil_test::Bench bench;
  CImage8* picture = stencil_test::Solid(24, 16, 200);
  vCMemFile png;
  // The stream gets encoded PNG bytes, not pixels, so the stencil can only be made again if those
  // bytes survive the script text and decode.
  ASSERT_EQ(SaveImageToStream(&png, picture, vCString(u"PNG"), nullptr), kResultSuccess);
  // Not needed once it is encoded; what follows works from the stream alone.
  picture->destroy(1);
  // A ruler already in the stencil manager, so the played stencil has to be found by its id rather
  // than by being the only one.
  CFrisketWidget* original = bench.manager.AddStencil(nullptr, kStencilRuler, kStencilMask, vCString(),
                                                      &bench.canvas, 10, 10);
  ASSERT_NE(original, nullptr);
  // A loose stencil that is only described to the recorder and not added to the stencil manager.
  // Finding id 4321 later can therefore only come from the playback.
  CFrisketWidget recorded;
  recorded.kind = kStencilBitmap;
  recorded.Idx = 4321;
  recorded.Loc = Vec2{5.0f, -6.0f};

  CScriptManager manager;
  ASSERT_EQ(manager.StartRecording(0), kResultSuccess);
  ASSERT_EQ(manager.RecordFrisketLoaded(&recorded, &png), kResultSuccess);
  const std::vector<std::u16string> lines = script_test::RecordedEventLines(manager);
  // The number of data lines depends on the PNG's size, so only the minimum is fixed: heading, one
  // line of data and end.
  ASSERT_GE(lines.size(), 3u);
  // The plain class without overrides, so the last step goes to the stencil manager itself.
  CScriptManager player;
  // Cuts off the wait and the event type, as ReadCommandEvent is given the line from its command
  // on.
  player.line.text = vCString(lines[0].substr(lines[0].find(u"CommandID:")).c_str());
  ASSERT_EQ(player.ReadCommandEvent(), kResultSuccess);
  // Starts after the heading and stops before the last line, whose part EndBinaryData plays below.
  for (size_t i = 1; i + 1 < lines.size(); ++i) {
    player.line.text = vCString(lines[i].c_str());
    ASSERT_EQ(player.ReadBinaryDataLine(), kResultHandled);
  }
  // The stencil is added at this point, when the bytes are complete; reading the heading only
  // parked its state.
  ASSERT_EQ(player.EndBinaryData(), kResultSuccess);
  CFrisketWidget* made = bench.manager.FindStencilById(4321);
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(made->kind, kStencilBitmap);
  ASSERT_NE(made->GetBitmap(), nullptr);
  // The width of the picture made at the start, which shows that the image was decoded and not
  // merely stored.
  EXPECT_EQ(made->GetBitmap()->GetWidth(), 24);
  EXPECT_FLOAT_EQ(made->Loc.x, 5.0f);
  EXPECT_EQ(manager.ResetSession(), kResultSuccess);
}

}  // namespace
