#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "app/layers/layer_blend_modes.h"
#include "app/layers/layer_services.h"
#include "app/layers/paint_layer.h"
#include "app/tools/painting/fill/fill_test_support.h"
#include "framework/core/mem_file.h"
#include "framework/core/resource_pool.h"
#include "framework/core/string_table.h"
#include "framework/core/tagged_chunks.h"
#include "framework/core/text_list.h"
#include "framework/core/file_types.h"
#include "framework/imaging/image_format_dispatch.h"
#include "platform/testing/temp_folder.h"

namespace {

using FillToolTest = fill_test::FillFixture;

std::vector<uint32_t> Ids(CFillTool& tool) { return tool_test::ListedPropertyIds(tool); }

TEST_F(FillToolTest, ThePropertiesFollowTheFillMode) {
  const std::vector<uint32_t> head = {kPropertyFillMode, kPropertyBlendMode, kPropertyFillOpacity, kPropertySeparator};
  // Each expected list is the common head plus the part that belongs to the mode. The head takes
  // indices 0 to 3, so the mode's own properties start at index 4.
  const auto with = [&](std::vector<uint32_t> tail) {
    std::vector<uint32_t> all = head;
    all.insert(all.end(), tail.begin(), tail.end());
    return all;
  };
  EXPECT_EQ(with({kPropertyBoundaryMode, kPropertyFillTolerance, kPropertyFillCurrentLayerOnly, kPropertySeparator,
                  kPropertySoftEdge, kPropertySeparator, kPropertyGapLevel, kPropertyFillAnimationRate}),
            Ids(tool));
  tool.boundaryMode = 1;
  // Boundary mode sits at index 4, so index 5 means the colour is inserted directly after it and
  // pushes the tolerance back. The colour is listed only while the boundary mode is on.
  EXPECT_EQ(kPropertyBoundaryColour, Ids(tool)[5]);
  tool.fillMode = 1;
  EXPECT_EQ(with({kPropertyGradientPicker, kPropertyGradientType, kPropertyGradientReverse, kPropertySeparator,
                  kPropertyGradientParameter}),
            Ids(tool));
  tool.fillMode = 2;
  EXPECT_EQ(with({kPropertyTextureButton, kPropertySeparator, kPropertyTextureScaleOn, kPropertyTextureScale,
                  kPropertySeparator, kPropertyTextureFlipHorizontal, kPropertyTextureFlipVertical}),
            Ids(tool));
  // A mode outside 0 to 2 is not an error: the listing just stops after the common head. A null
  // list is likewise answered with success.
  tool.fillMode = 3;
  EXPECT_EQ(head, Ids(tool));
  EXPECT_EQ(kResultSuccess, tool.ListProperties(nullptr));

  ToolPropertyList list;
  tool.fillMode = 0;
  ASSERT_EQ(kResultSuccess, tool.ListProperties(&list));
  EXPECT_EQ(kToolPropertyListedChoice, list.data[0]->kind);
  EXPECT_EQ(3, list.data[0]->count);
  EXPECT_EQ(150100, list.data[0]->listResource);
  EXPECT_EQ(23, list.data[1]->count);
  EXPECT_EQ(50145, list.data[1]->secondResource);
  EXPECT_EQ(50199, list.data[4]->listResource);
  // The listing fills in property records that the caller has to release, and this is done after
  // the last look at them.
  FreeToolProperties(&list);
}

TEST_F(FillToolTest, PropertiesSetAndAnswerTheirValues) {
  struct Case {
    uint32_t id;
    float set;
    float get;
  };
  // Each row sets a value and reads it back, which shows the rule for its kind. Scales and the
  // gradient parameter are clamped to 0..1, switches turn any of the tested nonzero values into 1
  // (0.3 reads back as 1), and the gradient type drops its fraction (3.4 reads back as 3). The
  // last id is not one of the fill's own: setting it succeeds and it reads as 0.
  const Case cases[] = {
      {kPropertyGapLevel, 0.02f, 0.02f},        {kPropertyGapLevel, 0.5f, 0.5f},
      {kPropertyTextureScale, 1.7f, 1.0f},      {kPropertyTextureScale, -1.0f, 0.0f},
      {kPropertyFillTolerance, 0.25f, 0.25f},   {kPropertySoftEdge, 0.3f, 1.0f},
      {kPropertyFillCurrentLayerOnly, 2.0f, 1.0f}, {kPropertyFillAnimationRate, 0.5f, 0.5f},
      {kPropertyGradientType, 3.4f, 3.0f},      {kPropertyTextureScaleOn, 0.0f, 0.0f},
      {kPropertyTextureFlipHorizontal, 1.0f, 1.0f}, {kPropertyTextureFlipVertical, 7.0f, 1.0f},
      {kPropertyFillOpacity, 0.75f, 0.75f},     {kPropertyGradientParameter, 3.0f, 1.0f},
      {kPropertyGradientParameter, 0.4f, 0.4f}, {0xB2D05E34u, 5.0f, 0.0f},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(kResultSuccess, tool.SetProperty(c.id, c.set));
    EXPECT_FLOAT_EQ(c.get, tool.GetProperty(c.id)) << std::hex << c.id << " " << c.set;
  }
  // The gap level is stored as a whole number but exchanged as a fraction, at 50 levels per 1.0.
  // The last gap row set 0.5, giving 0.5 * 50 = 25, and 0.02 gives 1.
  EXPECT_EQ(25, tool.gapLevel);
  tool.SetProperty(kPropertyGapLevel, 0.02f);
  EXPECT_EQ(1, tool.gapLevel);
  // Each gradient change is told to the backbone with the current gradient.
  const std::vector<tool_test::Sent> told = backbone.Of(kMessageGradientChanged);
  ASSERT_EQ(2u, told.size());
  // The message carries a pointer split into its low and high halves. Putting them together must
  // give the address of the services' own gradient parameter, not that of a copy.
  EXPECT_EQ(&services.gradientParameter, (PointerFromParam<void>(told[0].low, told[0].high)));
  EXPECT_EQ(1, told[0].set);
}

TEST_F(FillToolTest, ChoosingAModeChangesThePropertyListAndMarksTheChoice) {
  tool.SetProperty(kPropertyFillMode, 1.0f);
  EXPECT_EQ(1, tool.gradientChosen);
  // The marks are separate per mode, so choosing the gradient must not mark a texture. They matter
  // later, when the settings writer uses them to decide which of the two chunks to store.
  EXPECT_EQ(0, tool.textureChosen);
  tool.SetProperty(kPropertyFillMode, 2.0f);
  EXPECT_EQ(1, tool.textureChosen);
  tool.SetProperty(kPropertyBoundaryMode, 1.0f);
  const std::vector<tool_test::Sent> notices = ui.Of(kMessageToolPropertiesChanged);
  // Two mode changes and one boundary mode change give three notices, each with the id of the
  // changed property in its low parameter. Both properties alter which entries are listed, so the
  // settings pane has to hear about them.
  ASSERT_EQ(3u, notices.size());
  EXPECT_EQ(static_cast<int32_t>(kPropertyFillMode), notices[0].low);
  EXPECT_EQ(static_cast<int32_t>(kPropertyBoundaryMode), notices[2].low);
  EXPECT_EQ(1, notices[2].set);
}

// The global string table with the blend modes' names, for one test.
class BlendModeStrings {
 public:
  // Each entry is written as an id, a zero and two text lines, the second being the name that is
  // looked up. Only modes 0, 1 and 2 get names here, which is enough to tell a mode's number from
  // its place in the list.
  BlendModeStrings() {
    previous_ = GetGlobalStringTable();
    vCMemFile file;
    const char16_t* names[] = {u"Normal", u"Multiply", u"Screen"};
    for (int32_t m = 0; m < 3; ++m) {
      file.WriteUInt32(kLayerBlendModeNameIds[m]);
      file.WriteUInt32(0);
      Line(file, u"name");
      Line(file, names[m]);
    }
    file.Rewind();
    EXPECT_EQ(kResultSuccess, table_.LoadFromStream(&file, 0));
    SetGlobalStringTable(&table_);
  }
  // The table is a member of this object, so the global pointer must go back to the previous table
  // before the members are destroyed.
  ~BlendModeStrings() { SetGlobalStringTable(previous_); }
  BlendModeStrings(const BlendModeStrings&) = delete;
  BlendModeStrings& operator=(const BlendModeStrings&) = delete;

 private:
  // Writes raw UTF-16 units, two bytes each, ended by a carriage return and line feed, with no
  // length and no terminating zero.
  static void Line(vCMemFile& file, const std::u16string& text) {
    const std::u16string line = text + u"\r\n";
    file.WriteRaw(line.data(), static_cast<int32_t>(line.size() * 2));
  }
  vCStringTable table_;
  vCStringTable* previous_ = nullptr;
};

TEST_F(FillToolTest, TheBlendModeGoesThroughTheListByName) {
  // Without the list nothing changes and 0 is answered.
  tool.blendMode = 2;
  tool.SetProperty(kPropertyBlendMode, 1.0f);
  EXPECT_EQ(2, tool.blendMode);
  EXPECT_EQ(0.0f, tool.GetProperty(kPropertyBlendMode));

  BlendModeStrings strings;
  CResourcePoolSet pools;
  SetAppResourcePools(&pools);
  auto* list = new CTextList;
  list->SetResourceId(kTextListBlendModes);
  // The order differs from the mode numbers on purpose of the check: the list has Screen, Normal,
  // Other, Multiply at 0 to 3, while the modes are Normal 0, Multiply 1, Screen 2. Passing an
  // index through as a mode would therefore show up at once.
  for (const char16_t* text : {u"Screen", u"Normal", u"Other", u"Multiply"}) list->AddEntry(vCString(text), 0);
  ASSERT_EQ(kResultSuccess, AddToResourcePool(kResourcePoolLists, list));

  tool.SetProperty(kPropertyBlendMode, 3.0f);
  EXPECT_EQ(1, tool.blendMode);  // "Multiply"
  EXPECT_EQ(3.0f, tool.GetProperty(kPropertyBlendMode));
  tool.SetProperty(kPropertyBlendMode, 2.0f);  // no mode of that name
  EXPECT_EQ(1, tool.blendMode);
  tool.SetProperty(kPropertyBlendMode, 4.0f);  // past the list
  EXPECT_EQ(1, tool.blendMode);
  tool.SetProperty(kPropertyBlendMode, 0.0f);
  // List index 0 is "Screen", which is mode 2. Reading it back gives 0 again, the same answer as
  // for a missing list or an unnamed mode, so a 0 alone does not tell these cases apart.
  EXPECT_EQ(2, tool.blendMode);
  EXPECT_EQ(0.0f, tool.GetProperty(kPropertyBlendMode));
  tool.blendMode = 7;  // a mode the list does not name
  EXPECT_EQ(0.0f, tool.GetProperty(kPropertyBlendMode));
  // The pool set is a local of this test, so the global pointer must not outlive it.
  SetAppResourcePools(nullptr);
}

// The fill's own block as a settings record carries it.
std::vector<uint8_t> OwnBlock(CFillTool& tool) {
  vCMemFile stream;
  EXPECT_EQ(kResultSuccess, tool.WriteToolSettings(&stream));
  const CMemBlock* block = stream.GetBlock();
  // The byte count is taken from the stream's length rather than from the block, so only bytes
  // that were really written are compared.
  return std::vector<uint8_t>(block->data, block->data + stream.GetLength());
}

ResultCode ReadBlock(CFillTool& tool, const std::vector<uint8_t>& bytes, int64_t length) {
  vCMemFile stream;
  stream.WriteRaw(bytes.data(), static_cast<int32_t>(bytes.size()));
  stream.Rewind();
  const ResultCode code = tool.ReadToolSettings(&stream, length);
  // After a successful read the stream must stand exactly at the end of the block, whatever was
  // skipped inside it, because a settings record continues there. After a failure the position is
  // compared with itself, so no place is demanded.
  EXPECT_EQ(code == kResultSuccess ? length : stream.GetPosition(), stream.GetPosition());
  return code;
}

TEST_F(FillToolTest, TheSettingsBlockRoundTrips) {
  tool.tolerance = 0.3f;
  tool.softEdge = 0;
  tool.currentLayerOnly = 1;
  tool.blendMode = 5;
  tool.blendOpacity = 0.6f;
  tool.fillMode = 2;
  tool.gradientType = 4;
  tool.gradientReverse = 1;
  tool.textureScaleOn = 0;
  tool.textureScale = 0.7f;
  tool.textureFlipHorizontal = 1;
  tool.textureFlipVertical = 0;
  tool.gapLevel = 37;
  tool.boundaryColour = 0x80102030u;
  tool.boundaryMode = 1;
  tool.gradientChosen = 1;
  tool.textureChosen = 1;
  const std::vector<uint8_t> block = OwnBlock(tool);
  // 12 values, the gradient and texture chunks, three chunks of 4 bytes.
  EXPECT_EQ(48u + 2 * 16 + 3 * 16, block.size());

  CFillTool back;
  ASSERT_EQ(kResultSuccess, ReadBlock(back, block, static_cast<int64_t>(block.size())));
  EXPECT_EQ(0.3f, back.tolerance);
  EXPECT_EQ(0, back.softEdge);
  EXPECT_EQ(1, back.currentLayerOnly);
  EXPECT_EQ(5, back.blendMode);
  EXPECT_EQ(0.6f, back.blendOpacity);
  EXPECT_EQ(2, back.fillMode);
  EXPECT_EQ(4, back.gradientType);
  EXPECT_EQ(1, back.gradientReverse);
  EXPECT_EQ(0, back.textureScaleOn);
  EXPECT_EQ(0.7f, back.textureScale);
  EXPECT_EQ(1, back.textureFlipHorizontal);
  EXPECT_EQ(37, back.gapLevel);
  EXPECT_EQ(0x80102030u, back.boundaryColour);
  EXPECT_EQ(1, back.boundaryMode);
  EXPECT_EQ(1, back.gradientChosen);
  EXPECT_EQ(1, back.textureChosen);
  // The services are handed the payload size, 4, and not the 16 bytes of the whole chunk. One
  // entry in each list also shows that each chunk was read once.
  EXPECT_EQ((std::vector<int64_t>{4}), services.gradientReads);
  EXPECT_EQ((std::vector<int64_t>{4}), services.textureReads);

  // Without the choices neither chunk is written.
  CFillTool plain;
  EXPECT_EQ(48u + 3 * 16, OwnBlock(plain).size());
}

TEST_F(FillToolTest, ShortBlocksLeaveTheLaterFieldsAlone) {
  CFillTool source;
  source.tolerance = 0.4f;
  source.fillMode = 1;
  source.gradientType = 2;
  source.textureScale = 0.9f;
  const std::vector<uint8_t> block = OwnBlock(source);

  CFillTool five;
  five.gradientType = 3;
  five.textureScale = 0.1f;
  // 20 bytes cover the first five values, up to the opacity. The fill mode is the sixth, so it and
  // everything behind it keep what the tool had before the read.
  ASSERT_EQ(kResultSuccess, ReadBlock(five, block, 20));
  EXPECT_EQ(0.4f, five.tolerance);
  EXPECT_EQ(0, five.fillMode);
  EXPECT_EQ(3, five.gradientType);
  EXPECT_EQ(0, five.gradientChosen);

  CFillTool eight;
  eight.textureScale = 0.1f;
  // 32 bytes reach the eighth value, the gradient's reverse switch. The source never set its
  // gradient mark and no chunk lies within this length, so the mark seen here follows from the
  // fill mode 1 that was read. The texture scale is the tenth value and stays at 0.1.
  ASSERT_EQ(kResultSuccess, ReadBlock(eight, block, 32));
  EXPECT_EQ(1, eight.fillMode);
  EXPECT_EQ(1, eight.gradientChosen);
  EXPECT_EQ(2, eight.gradientType);
  EXPECT_EQ(0.1f, eight.textureScale);
  EXPECT_EQ(1, eight.gapLevel);

  // A block that claims more than the stream holds.
  CFillTool longer;
  EXPECT_EQ(kResultFileReadWriteError, ReadBlock(longer, block, static_cast<int64_t>(block.size()) + 1));
}

TEST_F(FillToolTest, ReadValuesAreClampedAndForeignChunksSkipped) {
  vCMemFile stream;
  stream.WriteFloat(1.5f);       // tolerance
  stream.WriteInt32(9);          // soft edge
  stream.WriteInt32(0);          // current layer only
  stream.WriteUInt32(28);        // blend mode
  stream.WriteFloat(-2.0f);      // opacity
  stream.WriteInt32(5);          // fill mode
  stream.WriteInt32(-1);         // gradient type
  stream.WriteInt32(3);          // reverse
  stream.WriteInt32(1);          // scale on
  stream.WriteFloat(4.0f);       // scale
  stream.WriteInt32(0);
  stream.WriteInt32(0);
  WriteChunkUInt32(&stream, 0xFF00AAAAu, 77);
  WriteChunkInt32(&stream, kTagFillGapLevel, 250);
  WriteChunkInt32(&stream, kTagFillBoundaryMode, 4);
  // A chunk that would run past the block ends the list.
  WriteChunkInt32(&stream, kTagFillBoundaryColour, 5);
  // Leaves the last chunk two bytes short. The reader must drop that chunk whole, keep the default
  // boundary colour and still end at the given length.
  const int64_t length = stream.GetLength() - 2;
  stream.Rewind();
  ASSERT_EQ(kResultSuccess, tool.ReadToolSettings(&stream, length));
  EXPECT_EQ(length, stream.GetPosition());
  EXPECT_EQ(1.0f, tool.tolerance);
  EXPECT_EQ(1, tool.softEdge);
  // Blend mode 28 falls back to 0 instead of to the nearest mode, unlike the fill mode, where 5
  // becomes 2, and the gradient type, where -1 becomes 0.
  EXPECT_EQ(0, tool.blendMode);
  EXPECT_EQ(0.0f, tool.blendOpacity);
  EXPECT_EQ(2, tool.fillMode);
  EXPECT_EQ(0, tool.gradientType);
  EXPECT_EQ(1, tool.gradientReverse);
  EXPECT_EQ(1.0f, tool.textureScale);
  EXPECT_EQ(100, tool.gapLevel);
  EXPECT_EQ(1, tool.boundaryMode);
  EXPECT_EQ(0xFF000000u, tool.boundaryColour);

  vCMemFile negative;
  WriteChunkInt32(&negative, kTagFillGapLevel, -3);
  tool.gapLevel = 50;
  std::vector<uint8_t> block = OwnBlock(tool);
  // Cuts the block back to its twelve values, so that the chunk with -3 is the only one the reader
  // meets and the level of 50 can only be changed by it.
  block.resize(48);
  const CMemBlock* chunk = negative.GetBlock();
  block.insert(block.end(), chunk->data, chunk->data + negative.GetLength());
  ASSERT_EQ(kResultSuccess, ReadBlock(tool, block, static_cast<int64_t>(block.size())));
  EXPECT_EQ(0, tool.gapLevel);
}

TEST_F(FillToolTest, ResetDefaultsRestoresEverySettingAndTheGradient) {
  tool.tolerance = 0.1f;
  tool.softEdge = 0;
  tool.gapLevel = 30;
  tool.fillMode = 2;
  tool.textureScale = 0.9f;
  tool.textureChosen = 1;
  tool.gradientChosen = 1;
  tool.blendOpacity = 0.2f;
  tool.animationRate = 0.7f;
  tool.ResetDefaults();
  EXPECT_EQ(0.99f, tool.tolerance);
  EXPECT_EQ(1, tool.softEdge);
  EXPECT_EQ(1, tool.gapLevel);
  EXPECT_EQ(0, tool.fillMode);
  EXPECT_EQ(4.0f / 19.0f, tool.textureScale);
  EXPECT_EQ(0, tool.textureChosen);
  EXPECT_EQ(0, tool.gradientChosen);
  EXPECT_EQ(1.0f, tool.blendOpacity);
  EXPECT_EQ(0.0f, tool.animationRate);
  EXPECT_EQ(1, services.gradientResets);
  // The default scale is the fraction that means a factor of 1 in this formula: 3.8 * 4 / 19 is
  // 0.8, and 0.2 more makes 1.
  EXPECT_NEAR(1.0f, 0.2f + 3.8f * tool.textureScale, 1e-6f);
}

// Stands in for the global command dispatcher and keeps each command with both parameters, so that
// a test can check which pane a menu choice opens.
class CommandLog : public tool_test::Receiver, public CUICommandDispatch {
 public:
  ResultCode ExecuteCommand(uint32_t commandId, int64_t parameter, int64_t parameter2, vCCmdTarget*) override {
    commands.push_back({commandId, parameter, parameter2});
    return kResultSuccess;
  }
  struct Command {
    uint32_t id;
    int64_t first;
    int64_t second;
  };
  std::vector<Command> commands;
};

TEST_F(FillToolTest, TheTextureMenuAndItsChoices) {
  CommandLog commands;
  SetGlobalUIManager(&commands);
  CResourcePoolSet pools;
  SetAppResourcePools(&pools);
  auto* items = new CTextList;
  items->SetResourceId(kTextureMenuList);
  items->AddEntry(vCString(u"Load"), kTextureMenuLoadFile);
  ASSERT_EQ(kResultSuccess, AddToResourcePool(kResourcePoolLists, items));

  tool.SetProperty(kPropertyTextureButton, 1.0f);
  EXPECT_TRUE(services.menus.empty());
  // This is kTextureButtonPressed as a float. Its magnitude lies below 2 to the 24th, so the float
  // holds it exactly and comparing it after the conversion works. The plain 1 sent before it opens
  // no menu.
  tool.SetProperty(kPropertyTextureButton, -16773048.0f);
  ASSERT_EQ(1u, services.menus.size());
  EXPECT_EQ(items, services.menus[0].first);
  EXPECT_EQ(kTextureMenuList, services.menus[0].second);

  EXPECT_EQ(kResultHandled, tool.OnMessage(kMessageMenuChoice, nullptr, kTextureMenuList, kTextureMenuCanvasGrain, 1));
  EXPECT_EQ(kResultHandled, tool.OnMessage(kMessageMenuChoice, nullptr, kTextureMenuList, kTextureMenuPatterns, 1));
  // An unknown item of the texture menu is still taken as handled but runs no command. A choice
  // from another menu id is answered with plain success instead, which leaves it unclaimed. That
  // is why only two commands are counted below.
  EXPECT_EQ(kResultHandled, tool.OnMessage(kMessageMenuChoice, nullptr, kTextureMenuList, 5, 1));
  EXPECT_EQ(kResultSuccess, tool.OnMessage(kMessageMenuChoice, nullptr, 150211, kTextureMenuPatterns, 1));
  ASSERT_EQ(2u, commands.commands.size());
  EXPECT_EQ(kCommandShowCanvasGrainPicker, commands.commands[0].id);
  EXPECT_EQ(-1, commands.commands[0].first);
  EXPECT_EQ(-1, commands.commands[0].second);
  EXPECT_EQ(kCommandShowPatternPane, commands.commands[1].id);
  EXPECT_EQ(0, commands.commands[1].first);

  // A symmetry copy shows no menu and takes no choice.
  CFillTool copy;
  copy.symmetryIndex = 1;
  copy.SetProperty(kPropertyTextureButton, -16773048.0f);
  EXPECT_EQ(1u, services.menus.size());
  EXPECT_EQ(kResultSuccess, copy.OnMessage(kMessageMenuChoice, nullptr, kTextureMenuList, kTextureMenuPatterns, 1));
  EXPECT_EQ(2u, commands.commands.size());
  SetAppResourcePools(nullptr);
  // The command log is a local, so the fixture's own receiver has to be put back before it goes
  // out of scope.
  SetGlobalUIManager(&ui);
}

TEST_F(FillToolTest, TheBoundaryColourIsExchangedByItsProperty) {
  // The pair is passed by address and serves both directions: with set 1 the tool takes the colour
  // from it, with set 0 it writes its colour into it. A pair with another property's id leaves the
  // boundary colour alone.
  ToolColourPair pair{kPropertyBoundaryColour, 0xFF336699u};
  const int64_t param = ParamFromPointer(&pair);
  EXPECT_EQ(kResultSuccess, tool.OnMessage(kMessageFillColourProperty, nullptr, ParamLow(param), ParamHigh(param), 1));
  EXPECT_EQ(0xFF336699u, tool.boundaryColour);
  ToolColourPair other{kPropertyFillTolerance, 0xFF000001u};
  const int64_t otherParam = ParamFromPointer(&other);
  tool.OnMessage(kMessageFillColourProperty, nullptr, ParamLow(otherParam), ParamHigh(otherParam), 1);
  EXPECT_EQ(0xFF336699u, tool.boundaryColour);
  pair.colour = 0;
  tool.OnMessage(kMessageFillColourProperty, nullptr, ParamLow(param), ParamHigh(param), 0);
  EXPECT_EQ(0xFF336699u, pair.colour);
}

class FillTextureTest : public fill_test::FillFixture {
 protected:
  void SetUp() override {
    FillFixture::SetUp();
    // Both saving the test pictures and loading them as textures need the codec lists, so they are
    // built before any test body runs.
    ASSERT_EQ(kResultSuccess, BuildCodecTypeLists());
  }
  void TearDown() override {
    ClearCodecTypeLists();
    FillFixture::TearDown();
  }
  // A PNG file of the size below the folder.
  std::u16string Picture(const char* name, int32_t width, int32_t height) {
    CImage image(width, height);
    CImNav(&image).Fill(0xFF204060u);
    vCMemFile stream;
    EXPECT_EQ(kResultSuccess, SaveImageToStream(&stream, &image, vCString(u"PNG"), nullptr));
    const CMemBlock* block = stream.GetBlock();
    folder.Make(name, std::string(reinterpret_cast<const char*>(block->data), static_cast<size_t>(stream.GetLength())));
    return folder.Path(name);
  }
  std::vector<std::u16string> Reports() {
    std::vector<std::u16string> texts;
    for (const plat::MessageBoxRecord& box : plat::HeadlessDialogs::MessageBoxes()) texts.push_back(box.text);
    return texts;
  }
  tintora_test::TempFolder folder{"fill-texture"};
};

TEST_F(FillTextureTest, AChosenPictureBecomesTheTextureUnderItsName) {
  services.chosenFile = Picture("Brick wall.png", 8, 6);
  services.locationAnswer = kResultSuccess;
  EXPECT_EQ(kResultHandled, tool.OnMessage(kMessageMenuChoice, nullptr, kTextureMenuList, kTextureMenuLoadFile, 1));
  ASSERT_EQ(1u, services.loadedNames.size());
  // The texture is named after the file without its folder and extension, and the blank inside the
  // name is kept.
  EXPECT_TRUE(services.loadedNames[0] == u"Brick wall");
  EXPECT_EQ((std::pair<uint32_t, int32_t>{kFileLocationFillTexture, 1}), services.locations[0]);

  // From a path the answer is 0.
  vCFRef path(vCString(Picture("stone.png", 4, 4).c_str()));
  const int64_t param = ParamFromPointer(&path);
  EXPECT_EQ(kResultSuccess, tool.OnMessage(kMessageFillTextureFromPath, nullptr, ParamLow(param), ParamHigh(param), 1));
  ASSERT_EQ(2u, services.loadedNames.size());
  EXPECT_TRUE(services.loadedNames[1] == u"stone");
  EXPECT_TRUE(Reports().empty());
}

TEST_F(FillTextureTest, UnusablePicturesAreReportedAndLeaveTheTexture) {
  // Cancelled: nothing at all.
  EXPECT_EQ(kResultSuccess, tool.LoadTextureFile(nullptr));
  EXPECT_TRUE(Reports().empty());
  // A location that cannot be resolved: reported with 16.
  services.locationAnswer = kResultFileNotFound;
  EXPECT_EQ(kResultSuccess, tool.LoadTextureFile(nullptr));
  // Not a picture, and a picture one pixel high: reported with 6.
  folder.Make("notes.txt", "plain words, no picture");
  vCFRef text(vCString(folder.Path("notes.txt").c_str()));
  EXPECT_EQ(kResultSuccess, tool.LoadTextureFile(&text));
  vCFRef line(vCString(Picture("line.png", 16, 1).c_str()));
  EXPECT_EQ(kResultSuccess, tool.LoadTextureFile(&line));
  const std::vector<std::u16string> reports = Reports();
  // Three reports come from four calls, because the cancelled one adds none. All four still answer
  // success, since a shown report counts as dealt with.
  ASSERT_EQ(3u, reports.size());
  EXPECT_EQ(0u, reports[0].find(u"An error occurred on attempting to read/write"));
  EXPECT_EQ(0u, reports[1].find(u"Bad parameter"));
  EXPECT_EQ(0u, reports[2].find(u"Bad parameter"));
  EXPECT_TRUE(services.loadedNames.empty());
  // A missing file answers the open's failure.
  vCFRef missing(vCString(folder.Path("missing.png").c_str()));
  EXPECT_NE(kResultSuccess, tool.LoadTextureFile(&missing));
}

TEST_F(FillToolTest, APressOutsideOrOnAFullyProtectedCellFillsNothing) {
  dab_test::Surface& s = Canvas(8, 8);
  EXPECT_EQ(kResultSuccess, FillAt(-1.0f, 3.0f));
  EXPECT_EQ(kResultSuccess, FillAt(3.0f, 8.0f));
  CImage16 mask(8, 8);
  CImNav16 protection(&mask);
  protection.Fill(0);
  // The high byte of the mask entry is the protection, and 0xFF there shields the cell fully. The
  // fill step then still answers that it was handled, but neither a colour nor a transit tile may
  // appear.
  protection.GetRow(3)[3] = 0xFF00;
  s.target.selection = &protection;
  EXPECT_EQ(kResultHandled, FillAt(3.0f, 3.0f));
  EXPECT_EQ(0u, ColourAt(3, 3));
  EXPECT_EQ(0, s.Map()->IsTransitPresent());
  // Without lifting the mask, the protected cell would stay empty anyway and the symmetry check
  // below would prove nothing.
  s.target.selection = nullptr;

  // A symmetry copy does nothing.
  tool.symmetryIndex = 1;
  EXPECT_EQ(kResultSuccess, FillAt(3.0f, 3.0f));
  EXPECT_EQ(kResultSuccess, tool.StrokeEnd(&s.target, nullptr));
  EXPECT_EQ(0u, ColourAt(3, 3));
}

TEST_F(FillToolTest, AllLayersOrTheCurrentOneBoundTheFill) {
  // The outline lies on the bottom layer; the fill paints the empty current layer.
  dab_test::Surface& s = Canvas(10, 6);
  Draw({"..........", "..........", "#####.....", "....#.....", "....#.....", "....#....."});
  ASSERT_EQ(kResultSuccess, s.canvas.layerManager.CreateLayer(1, kLayerTypePaint));
  s.canvas.layerManager.SetCurrentLayer(1);
  CLayer* top = AsPaintLayer(s.canvas.GetCurrentLayer());
  ASSERT_NE(nullptr, top);
  CPaintCellNav topCells(top->GetCells());
  s.target.layer = top;
  s.target.cells = &topCells;
  tool.softEdge = 0;
  Rect found;
  ASSERT_EQ(kResultHandled, FillAt(1.0f, 4.0f, &found));
  // The outline closes off columns 0 to 3 of rows 3 to 5 at the lower left. Right and bottom are
  // exclusive, which gives 4 and 6.
  EXPECT_EQ((Rect{0, 3, 4, 6}), found);
  // Without soft edge the coverage stays in the transit tiles until a stroke ends, and no stroke
  // ends here. It is discarded so that the second search starts from an empty map.
  top->GetCells()->FreeTransitTiles();

  tool.currentLayerOnly = 1;
  ASSERT_EQ(kResultHandled, FillAt(1.0f, 4.0f, &found));
  EXPECT_EQ((Rect{0, 0, 10, 6}), found);
  // The target still points to the upper layer and to a navigator local to this test, so both go
  // back to the surface's own.
  s.target.layer = s.layer;
  s.target.cells = s.cells;
}

TEST_F(FillToolTest, TheBoundaryColourSetsTheTolerance) {
  Canvas(4, 1);
  tool.boundaryMode = 1;
  tool.tolerance = 0.2f;
  tool.boundaryColour = 0x00FFFFFFu;  // transparent: tolerance mode
  tool.PrepareSearch(0xFF000000u);
  EXPECT_EQ(0.2f, tool.effectiveTolerance);
  tool.boundaryColour = 0x66FFFFFFu;
  tool.PrepareSearch(0);  // a transparent seed takes the boundary's alpha
  EXPECT_FLOAT_EQ(0x66 / 255.0f, tool.effectiveTolerance);
  tool.boundaryColour = 0xFF00FF00u;
  tool.PrepareSearch(0xFF000000u);  // the largest linear difference
  EXPECT_FLOAT_EQ(1.0f, tool.effectiveTolerance);
  // Only the lowest channel differs from the black seed, so the tolerance is that channel's linear
  // value out of 4095. The plain 170 / 255 would be wrong, because the comparison is made in
  // linear light.
  tool.boundaryColour = 0xFF000000u | 170u;
  tool.PrepareSearch(0xFF000000u);
  EXPECT_FLOAT_EQ(Gamma8To12[170] / 4095.0f, tool.effectiveTolerance);
  tool.boundaryMode = 0;
  tool.PrepareSearch(0xFF000000u);
  EXPECT_EQ(0.2f, tool.effectiveTolerance);
}

// A pen stroke as the canvas view drives it: the fill of a closed box at the
// tap, recorded once from pen down to the pen-up point.
TEST_F(FillToolTest, ATapFillsTheBoxAndRecordsOneStrokeBlock) {
  const std::vector<std::string> box = {"#######", "#.....#", "#.....#", "#######"};
  // With soft edge the cells are painted during the stroke, without it the coverage waits for the
  // commit at its end. Both ways must leave the same cells and no transit tiles.
  for (const int32_t soft : {1, 0}) {
    SCOPED_TRACE(soft);
    script.recorded.clear();
    script.state = 1;
    dab_test::Surface& s = Canvas(9, 6);
    Draw(box);
    tool.softEdge = soft;
    // A map left 32-bit by another user takes the fill's 16-bit coverage.
    s.Map()->SetTransitFormat(1);
    const dab_test::StrokeRun run =
        dab_test::DrawStroke(tool, s, {dab_test::At(2.0f, 1.0f), dab_test::At(3.0f, 2.0f)});
    ASSERT_EQ(kResultSuccess, run.result);
    EXPECT_EQ(0, s.Map()->IsTransitPresent());
    for (int32_t y = 0; y < 6; ++y)
      for (int32_t x = 0; x < 9; ++x) {
        // The box encloses columns 1 to 5 of rows 1 and 2. Both pen points lie inside it, so the
        // further fill at the end of the stroke must not spill over the outline or beyond it.
        const bool inside = x >= 1 && x <= 5 && y >= 1 && y <= 2;
        const bool outline = !inside && x <= 6 && y <= 3;
        EXPECT_EQ(inside ? 0xFFFF0000u : outline ? 0xFF000000u : 0u, ColourAt(x, y))
            << x << "," << y;
      }
    EXPECT_LE(run.changed.left, 1);
    EXPECT_GE(run.changed.right, 6);
    const std::string kinds = script.Kinds();
    ASSERT_FALSE(kinds.empty());
    EXPECT_EQ('S', kinds.front());
    // The tool fills more than once per stroke, yet the script may close its block only once, and
    // with the last pen point (3, 2) in that closing entry.
    EXPECT_EQ(1, std::count(kinds.begin(), kinds.end(), 'E'));
    EXPECT_EQ('E', kinds.back());
    EXPECT_EQ(3.0f, script.recorded.back().point.x);
    EXPECT_EQ(2.0f, script.recorded.back().point.y);
    EXPECT_EQ(&tool, script.recorded.back().tool);
  }
  // Nothing is recorded while the script only plays.
  script.recorded.clear();
  script.state = 3;
  dab_test::Surface& s = Canvas(9, 6);
  ASSERT_EQ(kResultSuccess, dab_test::DrawStroke(tool, s, {dab_test::At(2.0f, 1.0f)}).result);
  EXPECT_TRUE(script.recorded.empty());
}

// A drag in gradient mode lays the gradient along the line from pen down to
// pen up: dark where the pen went down, light where it came up.
TEST_F(FillToolTest, ADragPlacesTheGradientFromPenDownToPenUp) {
  dab_test::Surface& s = Canvas(40, 4);
  ASSERT_EQ(kResultSuccess, tool.SetProperty(kPropertyFillMode, 1.0f));
  // The drag runs from right to left, so a fill that ignored the direction would swap the two end
  // colours. At column 20 the position along the line is (30 - 20) / 20 = 0.5, hence a value
  // strictly between black and white.
  const dab_test::StrokeRun run = dab_test::DrawStroke(tool, s, dab_test::Line(30.0f, 2.0f, 10.0f, 2.0f));
  ASSERT_EQ(kResultSuccess, run.result);
  EXPECT_EQ(30.0f, tool.startSample.x);
  EXPECT_EQ(10.0f, tool.endSample.x);
  EXPECT_EQ(0xFFFFFFFFu, ColourAt(2, 1));   // before the pen-up end: the gradient's end colour
  EXPECT_EQ(0xFF000000u, ColourAt(37, 1));  // past the pen-down end: its start colour
  const uint32_t middle = ColourAt(20, 1) & 0xFFu;
  EXPECT_GT(middle, 0u);
  EXPECT_LT(middle, 255u);
}

}  // namespace
