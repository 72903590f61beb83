// The sticker events: their lines byte for byte, and what the lines played
// back hand the sticker manager and the sticker layers.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "app/document/painting_file_test_support.h"
#include "app/document/script_event_test_support.h"
#include "app/document/sticker_manager.h"
#include "app/document/script_manager.h"
#include "app/layers/sticker_layer.h"
#include "app/layers/sticker_sheet.h"
#include "app/layers/sticker_test_support.h"

namespace {

using script_test::kFirstEventPrefix;

// What the readers handed on; an edit asked for is answered with `filled`.
class StickerHandingManager : public CScriptManager {
 public:
  ResultCode PlaceStickerForScript(StickerSheetQuery* query) override {
    // Copied, since the pointer leads to a local of the reader that is gone once the event has
    // been played.
    placed.push_back(*query);
    return placeAnswer;
  }
  ResultCode EditStickerForScript(StickerPlacementRecord* record, int32_t apply) override {
    if (apply == 0) {
      asked.push_back(StickerEditRecord::FromWords(*record));
      // Answers with the prepared values but echoes the indices asked for, so the reader goes on
      // addressing the sticker its line named. Writing into the caller's record is how
      // ReplayStickerParam receives the present values.
      StickerEditRecord answer = filled;
      answer.layerIndex = asked.back().layerIndex;
      answer.stickerIndex = asked.back().stickerIndex;
      answer.ToWords(record);
    } else {
      // The record as it would be applied: the answer to the asking call with the line's values
      // laid over it.
      applied.push_back(StickerEditRecord::FromWords(*record));
    }
    return kResultSuccess;
  }
  ResultCode DeleteStickerForScript(StickerPlacementRecord* record) override {
    deleted.push_back(StickerEditRecord::FromWords(*record));
    return kResultSuccess;
  }
  // Reached only when the reader found a canvas, so an empty list also shows that a cancelled
  // event stopped before this step. The values are copied because the reader destroys its own
  // state afterwards.
  ResultCode TransformStickerForScript(CCanvas*, int32_t sticker, const TransformState& values) override {
    transformed.emplace_back(sticker, values);
    return kResultSuccess;
  }
  std::vector<StickerSheetQuery> placed;
  std::vector<StickerEditRecord> asked;
  std::vector<StickerEditRecord> applied;
  std::vector<StickerEditRecord> deleted;
  std::vector<std::pair<int32_t, TransformState>> transformed;
  // Left at its defaults unless a test sets it; values set here show up in `applied` wherever the
  // line has no key for them.
  StickerEditRecord filled;
  // Returned from each placing, so a test can check that a failure there becomes the event's
  // result.
  ResultCode placeAnswer = kResultSuccess;
};

class StickerEventsTest : public script_test::CommandEventFixture {
 protected:
  StickerEventsTest() : CommandEventFixture("sticker-events") {}
};

// Starts with 0x00 and ends with 0xFF, so a dropped leading zero or swapped half bytes would show
// in the text, which begins 001FA23B.
constexpr uint8_t kSheet[kStickerGuidBytes] = {0x00, 0x1F, 0xA2, 0x3B, 0x4C, 0x5D, 0x6E, 0x7F,
                                               0x80, 0x91, 0xA2, 0xB3, 0xC4, 0xD5, 0xE6, 0xFF};

// Records one event of each kind, compares the lines in full, then feeds those same lines to a
// second manager and checks what its readers hand on. Writer and reader are thus held to one
// format.
TEST_F(StickerEventsTest, EachStickerChangeIsWrittenAsItsLineAndPlayedBack) {
  CScriptManager recorder;
  ASSERT_EQ(recorder.StartRecording(0), kResultSuccess);
  // The fractions here and below are exact in binary, such as 120.5 and 0.125, so their text is
  // short and nothing is lost on the way back.
  ASSERT_EQ(recorder.RecordStickerAdded(kSheet, 3, Vec2{120.5f, -4.0f}, 1.5f, 0.25f, 1), kResultSuccess);
  StickerEditRecord edit;
  edit.layerIndex = 2;
  edit.stickerIndex = 5;
  edit.positionX = 10.0f;
  edit.positionY = 20.0f;
  edit.scale = 2.0f;
  edit.angle = 0.125f;
  edit.hueShift = 0.5f;
  edit.lightnessShift = -0.25f;
  edit.saturationShift = 0.75f;
  edit.opacity = 0.5f;
  // The top bit is set, so a reader that treated the colour as a signed number would not bring it
  // back.
  edit.shadowColour = 0x80FF0010u;
  edit.shadowRadius = 6.0f;
  edit.shadowOffsetX = -3;
  edit.shadowOffsetY = 4;
  StickerPlacementRecord words;
  InitPlacementRecord(&words);
  edit.ToWords(&words);
  ASSERT_EQ(recorder.RecordStickerParam(words), kResultSuccess);
  TransformState values;
  InitTransformState(&values);
  values.scaleX = 2.0f;
  values.scaleY = 3.0f;
  values.rotation = -0.5f;
  values.translation = Vec2{40.0f, 50.0f};
  // Only one mirror is set, so exchanging MirH and MirV in the writer or the reader would fail the
  // test.
  values.mirrorY = 1;
  ASSERT_EQ(recorder.RecordStickerXForm(4, values), kResultSuccess);
  ASSERT_EQ(recorder.RecordStickerDelete(2, 5), kResultSuccess);

  const std::u16string prefix = kFirstEventPrefix;
  const std::vector<std::u16string> lines = script_test::RecordedEventLines(recorder);
  // The scale is a pair in StickerAdded and StickerXForm but a single number in StickerParam. The
  // colour's text has a zero ahead of its eight digits: 0x080FF0010.
  EXPECT_EQ(lines, (std::vector<std::u16string>{
                       prefix + u"StickerAdded\tSheet ID: { 001FA23B4C5D6E7F8091A2B3C4D5E6FF }\tIdx: 3"
                                u"\tLoc: (120.5, -4)\tScale: (1.5, 1.5)\tRot: 0.25\tShadow: YES",
                       prefix + u"StickerParam\tLayerIdx: 2\tStickerIdx: 5\tLoc: (10, 20)\tScale: 2\tRot: 0.125"
                                u"\tVarH: 0.5\tVarL: -0.25\tVarS: 0.75\tVarA: 0.5\tShadowColour: 0x080FF0010"
                                u"\tShadowRad: 6\tShadowOff: (-3, 4)",
                       prefix + u"StickerXForm\tIdx: 4\tScale: (2, 3)\tRot: -0.5\tOff: (40, 50)\tMirH: NO\tMirV: YES",
                       prefix + u"StickerDelete\tLayerIdx: 2\tStickerIdx: 5",
                   }));
  // The lines have already been taken out, so the recording can be dropped before playback.
  EXPECT_EQ(recorder.ResetSession(), kResultSuccess);
  DestroyTransformState(&values);

  StickerHandingManager player;
  CCanvas painting;
  // The painting that playback finds as current. Without it the StickerXForm line would be
  // cancelled and not succeed like the other three.
  currentCanvas = &painting;
  EXPECT_EQ(PlayScriptLines(player, lines), std::vector<ResultCode>(4, kResultSuccess));
  ASSERT_EQ(player.placed.size(), 1u);
  const StickerSheetQuery& query = player.placed[0];
  EXPECT_TRUE(std::equal(std::begin(kSheet), std::end(kSheet), query.guid));
  EXPECT_EQ(query.stickerIndex, 3);
  // Equal to the recorded position because this test sets no playback scale.
  EXPECT_FLOAT_EQ(query.x, 120.5f);
  EXPECT_FLOAT_EQ(query.y, -4.0f);
  EXPECT_FLOAT_EQ(query.scale, 1.5f);
  EXPECT_FLOAT_EQ(query.rotation, 0.25f);
  EXPECT_EQ(query.shadow, 1);
  std::vector<uint32_t> flagged = FlaggedToBackbone();
  EXPECT_EQ(std::count(flagged.begin(), flagged.end(), 0xFF001035u), 0) << "the sticker layer is the manager's choice";
  // One StickerParam line makes two edit calls: the first asks, naming only the sticker, and the
  // second applies.
  ASSERT_EQ(player.asked.size(), 1u);
  EXPECT_EQ(player.asked[0].layerIndex, 2);
  EXPECT_EQ(player.asked[0].stickerIndex, 5);
  ASSERT_EQ(player.applied.size(), 1u);
  const StickerEditRecord& applied = player.applied[0];
  EXPECT_EQ(applied.layerIndex, 2);
  EXPECT_EQ(applied.stickerIndex, 5);
  // The line has no key for this index; the reader copies the sticker's own index into it.
  EXPECT_EQ(applied.newIndex, 5) << "the sticker keeps its place in the order";
  EXPECT_FLOAT_EQ(applied.positionX, 10.0f);
  EXPECT_FLOAT_EQ(applied.scale, 2.0f);
  EXPECT_FLOAT_EQ(applied.angle, 0.125f);
  EXPECT_FLOAT_EQ(applied.lightnessShift, -0.25f);
  EXPECT_FLOAT_EQ(applied.opacity, 0.5f);
  EXPECT_EQ(applied.shadowColour, 0x80FF0010u);
  EXPECT_FLOAT_EQ(applied.shadowRadius, 6.0f);
  EXPECT_EQ(applied.shadowOffsetX, -3);
  EXPECT_EQ(applied.shadowOffsetY, 4);
  ASSERT_EQ(player.transformed.size(), 1u);
  EXPECT_EQ(player.transformed[0].first, 4);
  const TransformState& moved = player.transformed[0].second;
  EXPECT_FLOAT_EQ(moved.scaleX, 2.0f);
  EXPECT_FLOAT_EQ(moved.scaleY, 3.0f);
  EXPECT_FLOAT_EQ(moved.rotation, -0.5f);
  EXPECT_FLOAT_EQ(moved.translation.x, 40.0f);
  // The line says NO for this one and YES for the other, so both words are seen to be read.
  EXPECT_EQ(moved.mirrorX, 0);
  EXPECT_EQ(moved.mirrorY, 1);
  ASSERT_EQ(player.deleted.size(), 1u);
  EXPECT_EQ(player.deleted[0].layerIndex, 2);
  EXPECT_EQ(player.deleted[0].stickerIndex, 5);
  // The painting is a local of this test, so the shared pointer is cleared before it goes away.
  currentCanvas = nullptr;
}

TEST_F(StickerEventsTest, APlayedSheetIdMustBeThirtyTwoHexadecimalDigits) {
  struct Case {
    const char* what;
    std::u16string id;
    ResultCode result;
  };
  // The 31 and 33 digit ids both get past the early length test and fail the exact one. The inner
  // blank also makes 33 characters, since only the ends are trimmed. G is the first letter past
  // the accepted range, and the two brace cases run the search to the end of the line.
  const Case cases[] = {
      {"lower-case digits", u"{ 001fa23b4c5d6e7f8091a2b3c4d5e6ff }", kResultSuccess},
      {"no blanks", u"{001FA23B4C5D6E7F8091A2B3C4D5E6FF}", kResultSuccess},
      {"a G", u"{ 001FA23B4C5D6E7F8091A2B3C4D5E6FG }", kResultBadParameter},
      {"31 digits", u"{ 001FA23B4C5D6E7F8091A2B3C4D5E6F }", kResultBadParameter},
      {"33 digits", u"{ 001FA23B4C5D6E7F8091A2B3C4D5E6FF0 }", kResultBadParameter},
      {"no closing brace", u"{ 001FA23B4C5D6E7F8091A2B3C4D5E6FF", kResultBadParameter},
      {"no braces", u"001FA23B4C5D6E7F8091A2B3C4D5E6FF", kResultBadParameter},
      {"a blank inside", u"{ 001FA23B4C5D6E7F 8091A2B3C4D5E6FF }", kResultBadParameter},
  };
  for (const Case& c : cases) {
    // A new player for each case, so the count of placings belongs to that case alone.
    StickerHandingManager player;
    EXPECT_EQ(PlayEvent(player, u"CommandID: StickerAdded\tSheet ID: " + c.id + u"\tIdx: 1"), c.result) << c.what;
    // A refused id must stop the event before anything is placed. As an ASSERT it also guards the
    // access to placed[0] below.
    ASSERT_EQ(player.placed.size(), c.result == kResultSuccess ? 1u : 0u) << c.what;
    if (c.result == kResultSuccess) {
      EXPECT_TRUE(std::equal(std::begin(kSheet), std::end(kSheet), player.placed[0].guid)) << c.what;
    }
  }
  StickerHandingManager player;
  // Here the key itself is missing, which fails before any search for braces.
  EXPECT_EQ(PlayEvent(player, u"CommandID: StickerAdded\tIdx: 1"), kResultBadParameter) << "no sheet id";
}

TEST_F(StickerEventsTest, PlayedStickerValuesFollowThePaintingAndTheirRanges) {
  // Recorded on a painting half as wide and high as the one played on.
  StickerHandingManager player;
  // Doubles each mapped position for the rest of this test: (10, 20) below arrives as (20, 40).
  CurrentPlaybackScale = PlaybackScale{2.0f, 2.0f};
  const char16_t* zeros = u"{ 00000000000000000000000000000000 }";
  ASSERT_EQ(PlayEvent(player, std::u16string(u"CommandID: StickerAdded\tSheet ID: ") + zeros +
                                  u"\tLoc: (10, 20)\tScale: (2, 7)\tShadow: NO"),
            kResultSuccess);
  ASSERT_EQ(player.placed.size(), 1u);
  EXPECT_EQ(player.placed[0].sheetIndex, 0) << "an id of zeros names the first sheet";
  // The line has no Idx, so this is the reader's default.
  EXPECT_EQ(player.placed[0].stickerIndex, 0);
  EXPECT_FLOAT_EQ(player.placed[0].x, 20.0f);
  EXPECT_FLOAT_EQ(player.placed[0].y, 40.0f);
  EXPECT_FLOAT_EQ(player.placed[0].scale, 2.0f) << "the second of the pair is not used";
  EXPECT_EQ(player.placed[0].shadow, 0);
  ASSERT_EQ(PlayEvent(player, std::u16string(u"CommandID: StickerAdded\tSheet ID: ") + zeros + u"\tScale: (0, 1)"),
            kResultSuccess);
  // The scale 0 is raised to the lowest one allowed; the event still succeeds.
  EXPECT_FLOAT_EQ(player.placed[1].scale, 0.001f);
  // The key is present, so the default of 1 does not step in: a lone number where a pair belongs
  // is an error.
  EXPECT_EQ(PlayEvent(player, std::u16string(u"CommandID: StickerAdded\tSheet ID: ") + zeros + u"\tScale: 2"),
            kResultFileReadWriteError)
      << "a scale that is no pair is the event's failure";
  // Holds for later placings by this player too; the events after the next one do not place
  // stickers.
  player.placeAnswer = kResultBadParameter;
  EXPECT_EQ(PlayEvent(player, std::u16string(u"CommandID: StickerAdded\tSheet ID: ") + zeros), kResultBadParameter)
      << "a sheet the manager does not have";

  // A parameter change over what the sticker has: the turn modulo 1, its
  // sign kept; Loc as written.
  player.filled.scale = 3.0f;
  // No line below has a VarH key, so this value has to come through the asking call each time. The
  // scale of 3 is expected back only from the first line, the one without a Scale key.
  player.filled.hueShift = 0.125f;
  struct Turn {
    std::u16string line;
    float angle;
    float scale;
  };
  // The angles lose whole turns toward zero: 1.25 gives 0.25, -0.25 stays, -1.75 gives -0.75. The
  // scales 5000 and 0 are brought to the ends of the range, 1000 and 0.001.
  const Turn turns[] = {{u"\tRot: 1.25\tLoc: (5, 6)", 0.25f, 3.0f},
                        {u"\tRot: -0.25\tScale: 5000", -0.25f, 1000.0f},
                        {u"\tRot: -1.75\tScale: 0", -0.75f, 0.001f}};
  for (const Turn& t : turns) {
    ASSERT_EQ(PlayEvent(player, u"CommandID: StickerParam\tLayerIdx: 1\tStickerIdx: 0" + t.line), kResultSuccess);
    EXPECT_FLOAT_EQ(player.applied.back().angle, t.angle);
    EXPECT_FLOAT_EQ(player.applied.back().scale, t.scale);
    EXPECT_FLOAT_EQ(player.applied.back().hueShift, 0.125f) << "a field the line lacks stays the sticker's";
  }
  // The playback scale is still 2 here, so a mapped Loc would have given 10.
  EXPECT_FLOAT_EQ(player.applied[0].positionX, 5.0f) << "not mapped";

  // The transform needs a painting; it keeps scales in range.
  EXPECT_EQ(PlayEvent(player, u"CommandID: StickerXForm\tIdx: 1\tScale: (2, 2)"), kResultCancelled);
  // Made only now, because the event before it needed currentCanvas to be null to be cancelled.
  CCanvas painting;
  currentCanvas = &painting;
  ASSERT_EQ(PlayEvent(player, u"CommandID: StickerXForm\tIdx: 1\tScale: (0, 2000)\tOff: (1, 2)"), kResultSuccess);
  // Just one: the cancelled event never reached the transform step.
  ASSERT_EQ(player.transformed.size(), 1u);
  // Each axis is held on its own: 0 rises to 0.001 while 2000 falls to 1000.
  EXPECT_FLOAT_EQ(player.transformed[0].second.scaleX, 0.001f);
  EXPECT_FLOAT_EQ(player.transformed[0].second.scaleY, 1000.0f);
  EXPECT_FLOAT_EQ(player.transformed[0].second.translation.x, 2.0f) << "the offset is a position, mapped";
  EXPECT_FLOAT_EQ(player.transformed[0].second.translation.y, 4.0f);
  // A plain manager runs the real TransformStickerForScript, whose layer check the recording
  // subclass skips.
  CScriptManager plain;
  EXPECT_EQ(PlayEvent(plain, u"CommandID: StickerXForm\tIdx: 0"), kResultBadParameter)
      << "a painting without a current sticker layer";
  currentCanvas = nullptr;
}

// A sticker placed at a random spot on a painting that records, played
// back by the sticker manager onto another: it lands where the first did.
class StickerPlayingManager : public CScriptManager {
 public:
  // Hands the query straight to the sticker manager instead of sending the message, so the result
  // is that of a real placing.
  ResultCode PlaceStickerForScript(StickerSheetQuery* query) override { return stickers->PlaceSticker(query); }
  // Not owned, and used without a null check, so it has to be set before an event is played.
  CStickerManager* stickers = nullptr;
};

class StickerRoundTripTest : public painting_test::PaintingFileTest {};

// The line must hold where the sticker came to rest and not the request for a random spot;
// otherwise playback would choose a new spot and the two placements would differ.
TEST_F(StickerRoundTripTest, ARandomSpotIsRecordedWhereTheStickerLandedAndPlayedThere) {
  // Ended with destroy(1) at the foot of the test, not with delete. The same manager places both
  // the recorded and the played sticker.
  auto* stickers = new CStickerManager(&documents);
  CStickerSheet* sheet = sticker_test::MakeSheet({{8, 8}}, 7);
  ASSERT_EQ(Front()->AddStickerSheet(sheet), kResultSuccess);
  sheet->Release();  // the painting's list holds it
  CScriptManager* script = Front()->scriptManager;
  ASSERT_NE(script, nullptr);
  // Begun after the sheet is in the painting; the single line expected below is the sticker's.
  ASSERT_EQ(script->StartRecording(0), kResultSuccess);
  StickerSheetQuery query;
  // The sheet is named by its id, which is also what the recorded line carries, so playback can
  // find the same sheet again.
  std::copy(sheet->GetGuid(), sheet->GetGuid() + kStickerGuidBytes, query.guid);
  query.stickerIndex = 0;
  query.x = -10000.0f;  // a random spot
  query.scale = 1.5f;
  ASSERT_EQ(stickers->PlaceSticker(&query), kResultSuccess);
  auto* layer = dynamic_cast<CStickerLayer*>(Layers().GetCurrentLayer());
  ASSERT_NE(layer, nullptr);
  // A copy, because playing adds a second sticker to this layer before the two are compared.
  const StickerPlacement placed = layer->GetPlacedSticker(0)->placement;
  const std::vector<std::u16string> lines = script_test::RecordedEventLines(*script);
  ASSERT_EQ(lines.size(), 1u);
  // Only the part up to the position is compared, as the numbers after it depend on the random
  // spot.
  EXPECT_NE(lines[0].find(u"\tSheet ID: { 07010203000000000000000000000000 }\tIdx: 0\tLoc: ("), std::u16string::npos)
      << std::string(lines[0].begin(), lines[0].end());
  // Recording ends before playback, so the played sticker is not written into the same session.
  EXPECT_EQ(script->ResetSession(), kResultSuccess);

  StickerPlayingManager player;
  player.stickers = stickers;
  // Cuts off the event's prefix, so that the reader is given the text from CommandID on.
  player.line.text = vCString(lines[0].substr(lines[0].find(u"CommandID:")).c_str());
  ASSERT_EQ(player.ReadCommandEvent(), kResultSuccess);
  ASSERT_EQ(layer, dynamic_cast<CStickerLayer*>(Layers().GetCurrentLayer())) << "the same sticker layer";
  // The recorded sticker at index 0 and the played one at index 1, both on the one layer.
  ASSERT_EQ(layer->GetPlacedCount(), 2);
  const StickerPlacement& played = layer->GetPlacedSticker(1)->placement;
  // The line's reals carry six digits.
  EXPECT_NEAR(played.positionX, placed.positionX, 0.01f);
  // Six digits leave two decimals on a position in the thousands: 1234.567 is written as 1234.57,
  // off by 0.003 and within the tolerance.
  EXPECT_NEAR(played.positionY, placed.positionY, 0.01f);
  EXPECT_FLOAT_EQ(played.scale, placed.scale) << "a random spot's own scale, not the one asked for";
  EXPECT_FLOAT_EQ(played.angle, placed.angle);
  // The line holds only YES or NO for the shadow, so the equal colour comes from the placing
  // itself.
  EXPECT_EQ(played.shadowColour, placed.shadowColour);
  stickers->destroy(1);
}

}  // namespace
