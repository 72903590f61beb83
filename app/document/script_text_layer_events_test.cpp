// The text layer events: the RTF block a text layer's event carries, read
// back up to its own closing brace whatever braces and backslashes the text
// holds, its font sizes scaled to the painting played on, and the text put
// into the painting's text layers.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "app/canvas/canvas.h"
#include "app/document/script_event_test_support.h"
#include "app/document/script_manager.h"
#include "app/document/script_test_support.h"
#include "app/layers/layer_manager.h"
#include "app/layers/text_layer.h"
#include "framework/core/mem_file.h"
#include "framework/text/rich_text.h"
#include "framework/text/rtf_parser.h"

namespace {

using script_test::kFirstEventPrefix;
using script_test::Text;

// What the reader handed the text layers.
class TextHandingManager : public CScriptManager {
 public:
  // Takes the place of the step that would need a painting, so a test sees the values as
  // ReadTextLayer hands them on, already mapped, turned and scaled. Each call adds one entry to
  // each vector, so the same subscript in them belongs to the same event.
  ResultCode ApplyTextLayerForScript(int32_t index, const CRichText& text, Vec2 location, float rotation) override {
    indexes.push_back(index);
    texts.push_back(Text(text.text));
    // Read after the font sizes were scaled. The -1 marks a text without runs, which no real size
    // could be taken for.
    sizes.push_back(text.runs.count > 0 ? text.runs.data[0].size : -1.0f);
    locations.push_back(location);
    rotations.push_back(rotation);
    // By now ReadTextLayer has cut the line behind the closing brace. It is copied here because
    // the line belongs to the manager and changes as the script is read on.
    rests.push_back(Text(line.text));
    return kResultSuccess;
  }
  std::vector<int32_t> indexes;
  std::vector<std::u16string> texts;
  std::vector<float> sizes;
  std::vector<Vec2> locations;
  std::vector<float> rotations;
  std::vector<std::u16string> rests;  // of the closing line
};

// The text as the text layer writes it: 8-bit RTF with its terminating zero.
std::string LayerRtf(const std::u16string& text, float size) {
  // The checks in here are EXPECT and not ASSERT: gtest's ASSERT returns without a value, which a
  // function returning a string cannot do.
  CRichText model;
  EXPECT_EQ(model.InsertPlainText(text.c_str(), 0), kResultSuccess);
  EXPECT_EQ(model.SetSize(size, 0, static_cast<int32_t>(text.size())), kResultSuccess);
  vCMemFile out;
  CRTFParser writer;
  EXPECT_EQ(writer.Write(out, model, 0, 0xFFFFFF), kResultSuccess);
  const CMemBlock* block = out.GetBlock();
  // The length comes from the file and not from a search for a zero, so the terminating zero stays
  // in the string.
  return block != nullptr ? std::string(reinterpret_cast<const char*>(block->data), static_cast<size_t>(out.GetLength()))
                          : std::string();
}

class TextLayerEventsTest : public script_test::CommandEventFixture {
 protected:
  TextLayerEventsTest() : CommandEventFixture("text-layer-events") {}
  // A quarter, 3 and -4.5 are exact in binary, so they are written without rounding digits and can
  // be doubled and compared. The size passed on counts the terminating zero, which WriteTextLayer
  // takes off.
  static ResultCode Record(CScriptManager& manager, int32_t index, const std::string& rtf) {
    return manager.RecordTextLayer(index, 0.25f, Vec2{3.0f, -4.5f}, reinterpret_cast<const uint8_t*>(rtf.data()),
                                   static_cast<int32_t>(rtf.size()));
  }
};

TEST_F(TextLayerEventsTest, ATextLayersEventCarriesItsRtfLinesAsTheyStand) {
  CScriptManager manager;
  ASSERT_EQ(manager.StartRecording(0), kResultSuccess);
  ASSERT_EQ(manager.WriteTextLayerAutoAdded(2), kResultSuccess);
  // The layer's pending notice is its own event: not sent on.
  manager.MarkPendingTextLayerEvent(1);
  // With the zero taken off, the RTF ends in CR LF. That pair ends the line "}" and leaves nothing
  // behind it, so no empty line comes before the closing one.
  const std::string rtf = std::string("{\\rtf1\\ansi\\ansicpg1252\r\n{\\fonttbl{\\f0 Arial;}}\r\n\\f0 a\\{b\\}\r\n}\r\n") +
                          std::string(1, '\0');
  ASSERT_EQ(Record(manager, 1, rtf), kResultSuccess);
  // The other case: nine characters and no line end. The last character makes the writer put out
  // the line still open, and the block's closing line stands on its own again.
  ASSERT_EQ(Record(manager, 0, std::string("{\\rtf1 x}") + std::string(1, '\0')), kResultSuccess);
  const std::u16string prefix = kFirstEventPrefix;
  // Only the two kinds of event header carry the prefix. The RTF lines and the closing line are
  // written bare, since playback takes them as the block's content.
  EXPECT_EQ(script_test::RecordedEventLines(manager),
            (std::vector<std::u16string>{
                prefix + u"TextLayerAutoAdded\tIdx: 2",
                prefix + u"TextLayer\tIdx: 1\tLoc: (3, -4.5)\tRot: 0.25\tText: {",
                u"{\\rtf1\\ansi\\ansicpg1252",
                u"{\\fonttbl{\\f0 Arial;}}",
                u"\\f0 a\\{b\\}",
                u"}",
                u"    }    // End of text layer text.",
                prefix + u"TextLayer\tIdx: 0\tLoc: (3, -4.5)\tRot: 0.25\tText: {",
                u"{\\rtf1 x}",
                u"    }    // End of text layer text.",
            }));
  // MarkPendingTextLayerEvent set a notice before the first text was recorded; WriteTextLayer
  // clears it before it writes its header.
  EXPECT_TRUE(FlaggedToBackbone().empty()) << "no pending notice sent";
  EXPECT_EQ(manager.ResetSession(), kResultSuccess);
}

TEST_F(TextLayerEventsTest, ThePlayedTextEndsAtItsOwnBraceAndGrowsWithThePainting) {
  // Literal braces and a backslash at the text's end: RTF writes "\{", "\}"
  // and "\\" before its closing brace.
  const std::u16string written = u"one {two} three\\";
  CScriptManager recorder;
  ASSERT_EQ(recorder.StartRecording(0), kResultSuccess);
  ASSERT_EQ(Record(recorder, 2, LayerRtf(written, 12.0f)), kResultSuccess);
  std::vector<std::u16string> lines = script_test::RecordedEventLines(recorder);
  // A header, at least one line of RTF and the closing line; fewer would mean the block was not
  // written.
  ASSERT_GE(lines.size(), 3u);
  EXPECT_EQ(recorder.ResetSession(), kResultSuccess);
  lines.push_back(kFirstEventPrefix + std::u16string(u"TextLayer\tIdx: 0\tText: {"));
  // The depth goes 1, 2, 1, 0 over the RTF's own braces, and the next "}" takes it to -1, which
  // ends the block in the middle of the line. This event has no Loc: or Rot:, so the reader's
  // zeros stand.
  lines.push_back(u"{\\rtf1 {\\b bold}\\par}    }    // on one line");

  TextHandingManager player;
  // Two results for many lines: ReadTextLayer fetches the lines of its block itself, so they are
  // not played as events.
  EXPECT_EQ(PlayScriptLines(player, lines, PlaybackScale{2.0f, 2.0f}), (std::vector<ResultCode>{kResultSuccess, kResultSuccess}));
  ASSERT_EQ(player.texts.size(), 2u);
  // The text's last backslash is written as two. The second one clears the mark the first one set,
  // so the group's "}" right behind them still counts as a brace.
  EXPECT_EQ(player.texts[0], written);
  EXPECT_FLOAT_EQ(player.sizes[0], 24.0f) << "12 points on a painting twice the size";
  EXPECT_EQ(player.indexes[0], 2);
  EXPECT_FLOAT_EQ(player.locations[0].x, 6.0f);
  EXPECT_FLOAT_EQ(player.locations[0].y, -9.0f);
  // The scale moves the place from (3, -4.5) to (6, -9) but adds no angle, so the turn stays as
  // recorded.
  EXPECT_FLOAT_EQ(player.rotations[0], 0.25f);
  // Only the first four characters are compared, as the \par behind them may leave a paragraph end
  // in the text.
  EXPECT_EQ(player.texts[1].substr(0, 4), u"bold");
  EXPECT_EQ(player.rests[0], u"    // End of text layer text.") << "the rest of the closing line stays";
  EXPECT_EQ(player.rests[1], u"    // on one line");
}

TEST_F(TextLayerEventsTest, ATextBlockWithoutItsEndOrItsBraceFails) {
  TextHandingManager player;
  // Text: is there, but what follows it is not "{", so the event is refused before a line of the
  // block is read.
  EXPECT_EQ(PlayEvent(player, u"CommandID: TextLayer\tIdx: 0\tText: x"), kResultBadParameter);
  EXPECT_EQ(PlayEvent(player, u"CommandID: TextLayer\tIdx: 0"), kResultSuccess) << "no text: nothing";
  // The script ends inside the block: the line reader's end.
  const std::vector<ResultCode> results =
      PlayScriptLines(player, {u"CommandID: TextLayer\tIdx: 0\tText: {", u"{\\rtf1 a \\}", u"more"});
  // The "\}" is an escaped brace and leaves the depth at 1, so the reader asks for more lines
  // until there are none, and hands on the line reader's result as its own.
  ASSERT_EQ(results.size(), 1u);
  EXPECT_EQ(results[0], kResultCancelled);
  EXPECT_TRUE(player.texts.empty());
}

TEST_F(TextLayerEventsTest, AnAutoAddedTextLayerGoesAboveTheLayerBelowIt) {
  // Three paint layers, the lowest current; the painting's layers take the
  // messages the reader sends the backbone.
  CCanvas painting;
  ASSERT_EQ(painting.SetUp(CProjectInfo(64, 32, vCString(), vCString(), nullptr)), kResultSuccess);
  CLayerManager* layers = painting.GetLayerManager();
  while (layers->GetLayerCount() < 3) ASSERT_EQ(layers->AddLayer(1, 0, kLayerTypePaint, layers->GetLayerCount(), 0), kResultSuccess);
  // The lowest layer is made current so that the new layer can come out at 2 only if the reader
  // first selects layer 1.
  layers->SetCurrentLayer(0);
  currentCanvas = &painting;
  // Kept so that the new answer can pass on what it does not handle, such as the reader's request
  // for the current canvas.
  const auto canvas_answer = backbone.answer;
  backbone.answer = [&](uint32_t message, vCCmdTarget* sender, int64_t param, int32_t set) {
    if (set != 0 && (message == 0xFF001004u || message == 0xFF001035u))
      return layers->HandleMessage(message, sender, ParamLow(param), ParamHigh(param), 1);
    return canvas_answer(message, sender, param, set);
  };
  CScriptManager player;
  ASSERT_EQ(PlayEvent(player, u"CommandID: TextLayerAutoAdded\tIdx: 2"), kResultSuccess);
  // Layer 2 is a paint layer no click added, so the reader goes one down to layer 1 and has a text
  // layer put above it. The new layer is 2 and the paint layer that was there moves up to 3.
  ASSERT_EQ(layers->GetLayerCount(), 4);
  EXPECT_EQ(layers->GetCurrentIndex(), 2);
  EXPECT_EQ(layers->GetLayer(1)->layerType, kLayerTypePaint);
  EXPECT_EQ(layers->GetLayer(2)->layerType, kLayerTypeText);
  // The painting ends with the test body, before the fixture does, so the fixture must not keep
  // its address.
  currentCanvas = nullptr;
}

TEST_F(TextLayerEventsTest, TheLayerAClickTookBecomesTheTextLayerAgain) {
  CCanvas painting;
  ASSERT_EQ(painting.SetUp(CProjectInfo(64, 32, vCString(), vCString(), nullptr)), kResultSuccess);
  currentCanvas = &painting;
  CLayerManager* layers = painting.GetLayerManager();
  const int32_t index = layers->GetCurrentIndex();
  const int32_t count = layers->GetLayerCount();
  // This mark on a layer that is not yet a text layer is what sends the reader into its replacing
  // branch.
  layers->GetLayer(index)->autoAdded = 1;
  CScriptManager player;
  // One digit is enough for the index of a painting just set up; this way of writing it holds for
  // 0 to 9.
  ASSERT_EQ(PlayEvent(player, u"CommandID: TextLayerAutoAdded\tIdx: " +
                                  std::u16string(1, static_cast<char16_t>(u'0' + index))),
            kResultSuccess);
  EXPECT_EQ(layers->GetLayerCount(), count) << "taken, not added beside";
  ASSERT_NE(layers->GetLayer(index), nullptr);
  EXPECT_EQ(layers->GetLayer(index)->layerType, kLayerTypeText);
  const std::vector<uint32_t> sent = FlaggedToBackbone();
  EXPECT_EQ(std::count(sent.begin(), sent.end(), 0xFF001035u), 0) << "no layer added beside it";
  currentCanvas = nullptr;
}

TEST_F(TextLayerEventsTest, ATextPastTheLayersGoesIntoANewTextLayerAtTheTop) {
  CCanvas painting;
  ASSERT_EQ(painting.SetUp(CProjectInfo(64, 32, vCString(), vCString(), nullptr)), kResultSuccess);
  currentCanvas = &painting;
  CLayerManager* layers = painting.GetLayerManager();
  const int32_t before = layers->GetLayerCount();
  CRichText text;
  ASSERT_EQ(text.InsertPlainText(u"Hello", 0), kResultSuccess);
  CScriptManager player;
  // The index is four past the top, yet a single layer is added: the gap is not filled. With one
  // layer before, index 5 ends up as layer 1.
  EXPECT_EQ(player.ApplyTextLayerForScript(before + 4, text, Vec2{1.0f, 2.0f}, 0.5f), kResultSuccess);
  ASSERT_EQ(layers->GetLayerCount(), before + 1);
  auto* made = dynamic_cast<CTextLayer*>(layers->GetLayer(before));
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(Text(made->widget.GetRichText().text), u"Hello");
  EXPECT_FLOAT_EQ(made->widget.rotation, 0.5f);
  // Layer 0 exists but is not a text layer, and it is refused and not replaced.
  EXPECT_EQ(player.ApplyTextLayerForScript(0, text, Vec2{}, 0.0f), kResultBadParameter) << "not a text layer";
  // Cleared before the last call on purpose: with no canvas answered, the same call has to end as
  // cancelled.
  currentCanvas = nullptr;
  EXPECT_EQ(player.ApplyTextLayerForScript(0, text, Vec2{}, 0.0f), kResultCancelled) << "no painting";
}

}  // namespace
