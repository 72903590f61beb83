/*
 * Checks the text tool's style, settings block, font choice and style messages against a recording
 * backbone. The fixture registers that backbone and five fixed fonts; the tests then drive the
 * tool directly and read the backbone's log to see what went out. A message sent has a nonzero set
 * flag and a question has zero, and the helpers filter on that. Where a test gives the backbone a
 * tool, property messages travel back into it, which closes the loop that the style sync flag must
 * keep from echoing.
 */
#include "app/tools/painting/text/text_tool.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "app/layers/layer_services.h"
#include "app/tools/base/dab_test_support.h"
#include "app/tools/base/tool_test_support.h"
#include "framework/core/mem_file.h"
#include "framework/core/resource_pool.h"
#include "framework/core/text_list.h"
#include "framework/text/font_list.h"
#include "platform/fonts.h"

namespace {

// The backbone as the program's: a property message sets the tool's
// property, as the settings pane's would.
class PropertyBackbone : public tool_test::Receiver {
 public:
  // The base receiver runs first, so a message is in the log ahead of whatever the tool sends
  // while it takes the property.
  ResultCode HandleMessage(uint32_t message, vCCmdTarget* sender, int32_t low, int32_t high, int32_t set) override {
    const ResultCode answer = Receiver::HandleMessage(message, sender, low, high, set);
    if (message == kMessageToolProperty && tool != nullptr) tool->HandleMessage(message, sender, low, high, 1);
    // The question carries the address of a CCanvas pointer split over low and high. It is filled
    // with null while a test has set no canvas.
    if (message == kMessageTextAskCanvas && set == 0) *PointerFromParam<CCanvas*>(low, high) = canvas;
    return answer;
  }
  // While this is null, property messages are recorded and go no further.
  CToolBase* tool = nullptr;
  CCanvas* canvas = nullptr;
};

class TextToolTest : public tool_test::ToolFixture {
 protected:
  void SetUp() override {
    ToolFixture::SetUp();
    // Comes after the base's set-up, so that this backbone is the one left registered.
    SetGlobalBackbone(&textBackbone);
    plat::HeadlessFonts::SetInstalled({{u"Arial", plat::kFontStyleRegular, u"\\a.ttf", 0},
                                       {u"Carlito", plat::kFontStyleRegular, u"\\c.ttf", 0},
                                       {u"DejaVu Sans", plat::kFontStyleRegular, u"\\d.ttf", 0},
                                       {u"Liberation Sans", plat::kFontStyleRegular, u"\\l.ttf", 0},
                                       {u"Noto Serif", plat::kFontStyleRegular, u"\\n.ttf", 0}});
    fonts.Refresh();
    SetTextToolFontList(&fonts);
  }
  void TearDown() override {
    // The registration is a bare pointer to a fixture member, so it is withdrawn while the list
    // still exists.
    SetTextToolFontList(nullptr);
    plat::HeadlessFonts::Reset();
    // The scale is global and one test halves it. Resetting it here also covers a test that stops
    // early at a failed ASSERT.
    SetPaintingLoadScale(1.0f);
    ToolFixture::TearDown();
  }
  // The chunks of the settings block: tag and payload.
  struct Chunk {
    uint32_t tag;
    std::vector<uint8_t> payload;
  };
  // Walks the written block: a 4-byte tag, an 8-byte payload size, then the payload, so each step
  // is 12 bytes plus the size. The fields are copied out with memcpy because they need not be
  // aligned.
  std::vector<Chunk> Chunks() {
    vCMemFile out;
    EXPECT_EQ(kResultSuccess, tool.WriteToolSettings(&out));
    const uint8_t* p = out.GetBlock()->data;
    const int64_t length = out.GetLength();
    std::vector<Chunk> chunks;
    for (int64_t at = 0; at + 12 <= length;) {
      uint32_t tag;
      int64_t size;
      std::memcpy(&tag, p + at, 4);
      std::memcpy(&size, p + at + 4, 8);
      chunks.push_back({tag, std::vector<uint8_t>(p + at + 12, p + at + 12 + size)});
      at += 12 + size;
    }
    return chunks;
  }
  // What the tool sent (flagged) rather than asked.
  std::vector<tool_test::Sent> Sends(uint32_t message) {
    std::vector<tool_test::Sent> out;
    for (const tool_test::Sent& s : textBackbone.log)
      if (s.message == message && s.set != 0) out.push_back(s);
    return out;
  }
  // Counts flagged messages of every kind, so a zero means the tool told nothing, even if it asked
  // something.
  size_t SendCount() {
    size_t n = 0;
    for (const tool_test::Sent& s : textBackbone.log) n += s.set != 0 ? 1 : 0;
    return n;
  }
  // Keeps the order of sending, so comparing with a list checks the order and rules out extra
  // messages.
  std::vector<uint32_t> SentIds() {
    std::vector<uint32_t> ids;
    for (const tool_test::Sent& s : textBackbone.log)
      if (s.set != 0) ids.push_back(s.message);
    return ids;
  }

  PropertyBackbone textBackbone;
  CRichTextFontList fonts;
  // Built before SetUp runs, so nothing its constructor sends lands in this backbone's log.
  CTextTool tool;
};

TEST_F(TextToolTest, ANewOrResetToolHasTheDefaultStyle) {
  // Pass 0 looks at the tool as constructed, pass 1 at one whose style was changed and then reset;
  // both must end at the same defaults.
  for (int32_t reset = 0; reset < 2; ++reset) {
    SCOPED_TRACE(reset);
    if (reset != 0) {
      tool.style.bold = 1;
      tool.style.size = 99.0f;
      tool.style.fontName = vCString(u"Arial");
      tool.style.fontWords[0] = 3;
      tool.style.alignment = 2;
      tool.style.colour = 0xFF123456u;
      tool.ResetDefaults();
      const auto applied = textBackbone.Of(kMessageTextApplyStyle);
      ASSERT_EQ(1u, applied.size());
      // The message carries the address of the tool's own record, not of a copy.
      EXPECT_EQ(&tool.style, PointerFromParam<TextStyleRecord>(applied[0].low, applied[0].high));
    }
    EXPECT_EQ(vCString(u"Calibri"), tool.style.fontName);
    EXPECT_FLOAT_EQ(24.0f, tool.style.size);
    EXPECT_EQ(0, tool.style.bold + tool.style.italic + tool.style.underline + tool.style.alignment);
    EXPECT_EQ(0xFF000000u, tool.style.colour);
    EXPECT_EQ(-1, tool.style.fontWords[0]);
    EXPECT_EQ(-1, tool.style.fontWords[1]);
    EXPECT_EQ(0, tool.IsEnabled());
  }
}

TEST_F(TextToolTest, PropertiesAreClampedAndToldToTheTextBeingEdited) {
  struct Case {
    uint32_t id;
    float value;
    float stored;
    uint32_t message;
  } cases[] = {
      {kPropertyTextSize, 2.0f, 4.0f, kMessageTextSize},       {kPropertyTextSize, 5000.0f, 1000.0f, kMessageTextSize},
      {kPropertyTextSize, NAN, 4.0f, kMessageTextSize},        {kPropertyTextSize, 36.5f, 36.5f, kMessageTextSize},
      {kPropertyTextAlignment, 1.7f, 1.0f, kMessageTextAlignment},
      {kPropertyTextAlignment, 9.0f, 2.0f, kMessageTextAlignment},
      {kPropertyTextAlignment, -3.0f, 0.0f, kMessageTextAlignment},
      {kPropertyTextBold, 0.25f, 1.0f, kMessageTextBold},      {kPropertyTextItalic, 1.0f, 1.0f, kMessageTextItalic},
      {kPropertyTextUnderline, 1.0f, 1.0f, kMessageTextUnderline},
  };
  // NaN ends at the minimum 4, an alignment loses its fraction (1.7 gives 1) and is held to 0..2,
  // and any nonzero bold, here 0.25, is stored as 1.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    SCOPED_TRACE(c.value);
    textBackbone.log.clear();
    EXPECT_EQ(kResultSuccess, tool.SetProperty(c.id, c.value));
    // The whole list is compared: one style message for the change and no other flagged message.
    EXPECT_EQ(std::vector<uint32_t>{c.message}, SentIds());
    // GetProperty asks the edited text first; no text answers here, so the stored value comes
    // back.
    EXPECT_FLOAT_EQ(c.stored, tool.GetProperty(c.id));
  }
  // A symmetry copy and a tool taking a style only store.
  for (int32_t copy = 0; copy < 2; ++copy) {
    // The conditional picks which of two int32_t fields is assigned: pass 0 raises styleSync, pass
    // 1 symmetryIndex. A fresh tool in each pass keeps the two conditions apart.
    CTextTool other;
    (copy != 0 ? other.symmetryIndex : other.styleSync) = 1;
    textBackbone.log.clear();
    other.SetProperty(kPropertyTextSize, 50.0f);
    other.SetProperty(kPropertyTextBold, 1.0f);
    EXPECT_TRUE(textBackbone.Of(kMessageTextSize).empty());
    EXPECT_TRUE(textBackbone.Of(kMessageTextBold).empty());
    EXPECT_FLOAT_EQ(50.0f, other.style.size);
    EXPECT_EQ(1, other.style.bold);
  }
}

TEST_F(TextToolTest, TheFontChoiceIsAnIndexIntoTheInstalledFonts) {
  // The default face is not installed: its stand-in is the choice shown.
  EXPECT_FLOAT_EQ(1.0f, tool.GetProperty(kPropertyTextFont));
  EXPECT_EQ(vCString(u"Calibri"), tool.style.fontName);

  tool.SetProperty(kPropertyTextFont, 7.0f);
  EXPECT_EQ(vCString(u"Noto Serif"), tool.style.fontName) << "clamped to the last font";
  const auto sent = Sends(kMessageTextFont);
  ASSERT_EQ(1u, sent.size());
  // A fractional index goes to entry 2, not to an error.
  tool.SetProperty(kPropertyTextFont, 2.4f);
  EXPECT_EQ(vCString(u"DejaVu Sans"), tool.style.fontName);
  EXPECT_FLOAT_EQ(2.0f, tool.GetProperty(kPropertyTextFont));

  CTextTool copy;
  copy.symmetryIndex = 1;
  copy.SetProperty(kPropertyTextFont, 0.0f);
  EXPECT_EQ(vCString(u"Calibri"), copy.style.fontName) << "a copy ignores the choice";
  CRichTextFontList empty;
  SetTextToolFontList(&empty);
  // Without fonts an index names nothing, so the earlier name stays and the choice reads as 0.
  tool.SetProperty(kPropertyTextFont, 0.0f);
  EXPECT_EQ(vCString(u"DejaVu Sans"), tool.style.fontName);
  EXPECT_FLOAT_EQ(0.0f, tool.GetProperty(kPropertyTextFont));
}

TEST_F(TextToolTest, TheSettingsChunksPadTheFontName) {
  struct Case {
    int32_t length;
    size_t stored;
    size_t padding;
  } cases[] = {{300, 255, 10}, {255, 255, 10}, {10, 10, 500}, {0, 0, 520}};
  // Name units and padding together fill 520 bytes: 255 units give 510 + 10, 10 units 20 + 500, an
  // empty name 0 + 520. A name of 300 units is cut to 255 and so writes the same sizes as the
  // second row.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.length);
    tool.style.fontName = vCString(std::u16string(static_cast<size_t>(c.length), u'n').c_str());
    const std::vector<Chunk> chunks = Chunks();
    ASSERT_EQ(8u, chunks.size());
    // The tags are consecutive and written in order, so a chunk's index tells its kind: 4 is the
    // name, 5 its padding, 6 the font words.
    for (uint32_t k = 0; k < 8; ++k) EXPECT_EQ(0xFF003F01u + k, chunks[k].tag);
    // The name as a text line: its units, CR LF and the memory stream's NUL.
    EXPECT_EQ(2 * c.stored + 6, chunks[4].payload.size());
    EXPECT_EQ(std::vector<uint8_t>(c.padding, 0), chunks[5].payload);
  }
  // Two 32-bit words, each stored low byte first: 7 becomes 7, 0, 0, 0 and -1 four bytes of 0xFF.
  tool.style.fontWords[0] = 7;
  tool.style.fontWords[1] = -1;
  const std::vector<Chunk> chunks = Chunks();
  EXPECT_EQ((std::vector<uint8_t>{7, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF}), chunks[6].payload) << "the first word low";
}

TEST_F(TextToolTest, SettingsReadBackClampedAndScaled) {
  tool.style.bold = 1;
  tool.style.underline = 1;
  tool.style.size = 40.0f;
  tool.style.fontName = vCString(u"Arial");
  tool.style.fontWords[0] = 5;
  tool.style.alignment = 2;
  vCMemFile out;
  ASSERT_EQ(kResultSuccess, tool.WriteToolSettings(&out));
  // Taken before the extra integer is written, so the reader is given the block alone and must
  // stop in front of 0x55555555.
  const int64_t length = out.GetLength();
  ASSERT_EQ(kResultSuccess, out.WriteInt32(0x55555555));  // what follows the block
  CTextTool read;
  // Set after the block was written, so the block holds 40 and the scale applies on reading: 40 *
  // 0.5 = 20.
  SetPaintingLoadScale(0.5f);
  ASSERT_EQ(kResultSuccess, out.Rewind());
  ASSERT_EQ(kResultSuccess, read.ReadToolSettings(&out, length));
  EXPECT_EQ(length, out.GetPosition());
  EXPECT_EQ(1, read.style.bold);
  EXPECT_EQ(1, read.style.underline);
  EXPECT_EQ(0, read.style.italic);
  EXPECT_FLOAT_EQ(20.0f, read.style.size);
  EXPECT_EQ(vCString(u"Arial"), read.style.fontName);
  EXPECT_EQ(5, read.style.fontWords[0]);
  EXPECT_EQ(2, read.style.alignment);
  ASSERT_FALSE(textBackbone.Of(kMessageTextApplyStyle).empty());

  // Values of a file or preset are held to what the properties allow.
  SetPaintingLoadScale(1.0f);
  struct Case {
    uint32_t tag;
    int32_t bits;
    float size;
    int32_t alignment;
  } cases[] = {{kTagTextSize, 0, 2.0f, 2}, {kTagTextSize, 0, 5000.0f, 2}, {kTagTextAlignment, 9, 5000.0f, 2},
               {kTagTextAlignment, -4, 1000.0f, 0}};
  // The rows build on one another because the same tool reads them all. The alignment 2 of the
  // first rows is left from the block above, and the last two rows write an alignment alone, so
  // they expect the size 1000 that the second row left.
  for (const Case& c : cases) {
    vCMemFile chunk;
    if (c.tag == kTagTextSize) {
      ASSERT_EQ(kResultSuccess, chunk.WriteFloat(c.size));
    } else {
      ASSERT_EQ(kResultSuccess, chunk.WriteInt32(c.bits));
    }
    ASSERT_EQ(kResultSuccess, chunk.Rewind());
    // Gets the payload alone; tag and size, which stand in front of it in a full block, are passed
    // as arguments.
    ASSERT_EQ(kResultSuccess, read.ReadSettingsChunk(&chunk, c.tag, 4));
    EXPECT_FLOAT_EQ(std::fmin(std::fmax(c.size, 4.0f), 1000.0f), read.style.size);
    EXPECT_EQ(c.alignment, read.style.alignment);
  }

  // A chunk that claims more than the stream holds ends the read at the
  // block's end.
  vCMemFile bad;
  ASSERT_EQ(kResultSuccess, bad.WriteUInt32(kTagTextBold));
  // The stream is 4 + 8 + 4 = 16 bytes long, so this chunk claims 1000 where 4 are left.
  ASSERT_EQ(kResultSuccess, bad.WriteInt64(1000));
  ASSERT_EQ(kResultSuccess, bad.WriteInt32(1));
  ASSERT_EQ(kResultSuccess, bad.Rewind());
  EXPECT_EQ(kResultFileReadWriteError, read.ReadToolSettings(&bad, 16));
  EXPECT_EQ(16, bad.GetPosition());
  ASSERT_EQ(kResultSuccess, bad.Rewind());
  EXPECT_EQ(kResultFileReadWriteError, read.ReadToolSettings(&bad, 17)) << "a block longer than the stream";
}

TEST_F(TextToolTest, AReportedStyleComesInThroughTheBackboneWithoutAnEcho) {
  // Closes the loop: each property the tool sends comes straight back to it as a set, while
  // styleSync is still raised.
  textBackbone.tool = &tool;
  TextStyleRecord reported;
  reported.Assign(tool.style);
  // Holds the address of the record, so the edits below are seen by the next message without
  // building a new parameter.
  const int64_t param = ParamFromPointer(&reported);
  // The same style: nothing to say.
  ASSERT_EQ(kResultSuccess, tool.HandleMessage(kMessageTextStyleExchange, nullptr, ParamLow(param), ParamHigh(param), 1));
  EXPECT_EQ(0u, SendCount());

  reported.bold = 1;
  reported.size = 30.0f;
  reported.fontName = vCString(u"Wingdings");  // not installed
  reported.colour = 0xFF336699u;
  reported.alignment = 1;
  ASSERT_EQ(kResultSuccess, tool.HandleMessage(kMessageTextStyleExchange, nullptr, ParamLow(param), ParamHigh(param), 1));
  // Italic and underline did not change and Wingdings has no index, so none of them appears; the
  // colour goes out by its own message.
  std::vector<uint32_t> properties;
  for (const tool_test::Sent& s : Sends(kMessageToolProperty)) properties.push_back(s.pair.id);
  EXPECT_EQ((std::vector<uint32_t>{kPropertyTextBold, kPropertyTextSize, kPropertyTextAlignment}), properties);
  EXPECT_EQ(1u, Sends(kMessageTextSetColour).size());
  EXPECT_TRUE(Sends(kMessageTextBold).empty()) << "the property change sends no style message back";
  EXPECT_TRUE(Sends(kMessageTextSize).empty());
  EXPECT_EQ(1, tool.style.bold);
  EXPECT_FLOAT_EQ(30.0f, tool.style.size);
  EXPECT_EQ(vCString(u"Calibri"), tool.style.fontName);
  // The flag has to be down again, or later property changes would no longer reach the edited
  // text.
  EXPECT_EQ(0, tool.styleSync);

  // A font the list has is chosen by its index.
  reported.fontName = vCString(u"Arial");
  textBackbone.log.clear();
  tool.HandleMessage(kMessageTextStyleExchange, nullptr, ParamLow(param), ParamHigh(param), 1);
  EXPECT_EQ(vCString(u"Arial"), tool.style.fontName);
  EXPECT_TRUE(Sends(kMessageTextFont).empty());

  // A layer that asks gets the style with the backbone's colour.
  textBackbone.colour.red = 1.0f;
  textBackbone.colour.green = 0.0f;
  textBackbone.colour.blue = 0.0f;
  textBackbone.colour.alpha = 1.0f;
  textBackbone.paintParameter = 0.5f;
  TextStyleRecord asked;
  const int64_t askParam = ParamFromPointer(&asked);
  // With set 0 the tool fills the record it is pointed to. Bold and Arial are left from the
  // reports above, while colour and paint parameter come from the backbone, 0.5 arriving as 128.
  tool.HandleMessage(kMessageTextStyleExchange, nullptr, ParamLow(askParam), ParamHigh(askParam), 0);
  EXPECT_EQ(0xFFFF0000u, asked.colour);
  EXPECT_EQ(128, asked.paintParameter);
  EXPECT_EQ(vCString(u"Arial"), asked.fontName);
  EXPECT_EQ(1, asked.bold);
}

TEST_F(TextToolTest, TheFontChoiceListFollowsTheInstalledFonts) {
  CResourcePoolSet pools;
  SetAppResourcePools(&pools);
  EXPECT_EQ(kResultOutOfMemory, tool.RefreshFontList()) << "no list to fill";
  auto* entries = new CTextList;
  entries->SetResourceId(kTextListFonts);
  entries->AddEntry(vCString(u"Old"), 0);
  ASSERT_EQ(kResultSuccess, AddToResourcePool(kResourcePoolLists, entries));
  ASSERT_EQ(kResultSuccess, tool.RefreshFontList());
  // Five and not six: the old entry is dropped before the fonts go in. Entry i carries the base
  // value plus i, so the last one has base + 4.
  ASSERT_EQ(5, entries->GetCount());
  vCString text;
  entries->GetTextCopy(text, 1);
  EXPECT_EQ(vCString(u"Carlito"), text);
  EXPECT_EQ(kFontEntryValueBase + 4, entries->GetValue(4));
  plat::HeadlessFonts::SetInstalled({{u"Arial", plat::kFontStyleRegular, u"\\a.ttf", 0}});
  // The font list is not refreshed by the test, so RefreshFontList must itself pick up the changed
  // installation.
  ASSERT_EQ(kResultSuccess, tool.RefreshFontList());
  EXPECT_EQ(1, entries->GetCount());
  SetAppResourcePools(nullptr);
  SetTextToolFontList(nullptr);
  // The pools are gone as well by now, and the answer for the absent font list takes precedence
  // over the one for the absent text list.
  EXPECT_EQ(kResultInvalidObject, tool.RefreshFontList());
}

TEST_F(TextToolTest, StyleMessagesWithoutATextLayerReachTheCurrentTextTool) {
  dab_test::Surface surface(16, 16);
  // The backbone's tool stays null in this test: the property message is recorded but not carried
  // out, so the routing alone is checked.
  textBackbone.canvas = &surface.canvas;
  textBackbone.log.clear();
  int32_t on = 1;
  const int64_t param = ParamFromPointer(&on);
  // Another tool is current: nothing happens.
  EXPECT_EQ(kResultSuccess, CTextTool::ApplyStyleMessage(kMessageTextBold, ParamLow(param), ParamHigh(param)));
  EXPECT_EQ(0u, SendCount());

  surface.canvas.currentTool = &tool;
  EXPECT_EQ(kResultSuccess, CTextTool::ApplyStyleMessage(kMessageTextBold, ParamLow(param), ParamHigh(param)));
  const auto sent = Sends(kMessageToolProperty);
  ASSERT_EQ(1u, sent.size());
  EXPECT_EQ(kPropertyTextBold, sent[0].pair.id);
  EXPECT_FLOAT_EQ(1.0f, sent[0].pair.value);
  EXPECT_EQ(0, tool.styleSync);

  // A value the tool has already, or no value, changes nothing.
  textBackbone.log.clear();
  // 0 is already the tool's alignment, so there is no difference to send. The call after it passes
  // two zero halves, which make a null pointer and so no value.
  int32_t left = 0;
  const int64_t leftParam = ParamFromPointer(&left);
  CTextTool::ApplyStyleMessage(kMessageTextAlignment, ParamLow(leftParam), ParamHigh(leftParam));
  CTextTool::ApplyStyleMessage(kMessageTextBold, 0, 0);
  EXPECT_EQ(0u, SendCount());
  // The tool belongs to the fixture, so the canvas gives up its pointer before the surface goes.
  surface.canvas.currentTool = nullptr;
}

}  // namespace
