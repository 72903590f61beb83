// The layer effect event: the lines of the changed effects byte for byte,
// the bevel's texture carried as PNG, and the list played into the layer's
// effects on a painting of another size.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/canvas/canvas.h"
#include "app/document/script_event_test_support.h"
#include "app/document/script_manager.h"
#include "app/document/script_test_support.h"
#include "app/layers/layer_effect_manager.h"
#include "app/layers/layer_manager.h"
#include "app/layers/paint_layer.h"
#include "framework/imaging/image_depths.h"
#include "framework/core/file_types.h"
#include "framework/imaging/image_format_dispatch.h"
#include "framework/imaging/pixel_navigator.h"

namespace {

using script_test::kFirstEventPrefix;

// Each pixel is x * 16 + y, so pixels differ from one another as long as both sides are at most
// 16; a 12 by 10 texture tops out at 11 * 16 + 9 = 185. The caller owns the image until SetTexture
// takes it.
CImage8* EffectTexture(int32_t w, int32_t h) {
  auto* image = new CImage8(w, h);
  CImNav8 nav(image);
  for (int32_t y = 0; y < h; ++y)
    for (int32_t x = 0; x < w; ++x) nav.GetRow(y)[x] = static_cast<uint8_t>(x * 16 + y);
  return image;
}

// Rebuilds the codec lists before every test, since writing and playing a texture needs the PNG
// codec to be found, and supplies the names the recorded lines show in parentheses.
class LayerEffectEventsTest : public script_test::CommandEventFixture {
 protected:
  LayerEffectEventsTest() : CommandEventFixture("layer-effect-events") {}
  void SetUp() override {
    CommandEventFixture::SetUp();
    ClearCodecTypeLists();
    ASSERT_EQ(BuildCodecTypeLists(), kResultSuccess);
  }

  // Only the names that the byte for byte comparison expects need an entry here. Playback goes by
  // the numbers and would work without them.
  script_test::ScriptStrings strings_{{{0xB2D06188u, u"Drop Shadow"},
                                       {0xB2D0618Au, u"Outer Glow"},
                                       {0xB2D0618Cu, u"Bevel"},
                                       {0xB2D06190u, u"Outer"},
                                       {0xB2D05EB0u, u"Multiply"},
                                       {0xB2D05EB1u, u"Screen"}}};
};

TEST_F(LayerEffectEventsTest, TheChangedEffectsAreWrittenAsTheirItems) {
  CScriptManager manager;
  ASSERT_EQ(manager.StartRecording(0), kResultSuccess);
  CLayerEffectManager effects;
  EXPECT_EQ(manager.WriteLayerEffectEvent(&effects, 3, 0), kResultSuccess) << "nothing changed: nothing";
  ASSERT_EQ(effects.SetOpacity(2, 0.5f), kResultSuccess);
  ASSERT_EQ(manager.WriteLayerEffectEvent(&effects, 3, 0), kResultSuccess);
  // Writing an event does not clear the flags. Left set, the outer glow would appear again in the
  // second event.
  for (int32_t& flag : effects.changed) flag = 0;
  // The bevel is changed before the drop shadow on purpose of order: the expected lines still have
  // type 0 ahead of type 4.
  ASSERT_EQ(effects.SetBevelStyle(kBevelOuter), kResultSuccess);
  ASSERT_EQ(effects.SetDistance(0, 9), kResultSuccess);
  ASSERT_EQ(manager.WriteLayerEffectEvent(&effects, 0, 1), kResultSuccess);

  const std::u16string prefix = kFirstEventPrefix;
  const std::u16string close = u"    }    // End of changed layer effects list.";
  // The first event has no light, as its last argument is 0, and the glow has neither Dist nor
  // Dir. The second shows the bevel's extra line and, with no texture set, NoTex in place of the
  // image block.
  EXPECT_EQ(script_test::RecordedEventLines(manager),
            (std::vector<std::u16string>{
                prefix + u"LayerEffect\tLayerIdx: 3\tEffects: {",
                u"\t\tType: 2 (Outer Glow)\tVisible: NO\tOpac: 0.5\tRadius: 5\tColour: 0x0FFFFFFEB\tBlend: 8 (Screen)",
                close,
                prefix + u"LayerEffect\tGlobal Light Dir: 0.375\tLayerIdx: 0\tEffects: {",
                u"\t\tType: 0 (Drop Shadow)\tVisible: NO\tOpac: 0.75\tRadius: 5\tDist: 9\tDir: 0.375"
                u"\tColour: 0x0FF000000\tBlend: 7 (Multiply)\tGlobal Dir: NO",
                u"\t\tType: 4 (Bevel)\tVisible: NO\tOpac: 0.75\tRadius: 20\tDir: 0.375\tColour: 0x0FF000000"
                u"\tBlend: 7 (Multiply)\tGlobal Dir: YES",
                u"\t\t\t\tStyle: 1 (Outer)\tContour: 0\tDepth: 0.5\tSoft: 0\tColour2: 0x0FFFFFFFF\tBlend2: 8 (Screen)",
                u"\t\t\t\tNoTex: YES",
                close,
            }));
  EXPECT_EQ(manager.ResetSession(), kResultSuccess);
}

TEST_F(LayerEffectEventsTest, TheTexturesScaleIsWrittenAsTheBevelShowsIt) {
  struct Case {
    float slider;
    std::u16string written;
  };
  // One value for each part of the conversion: 1 + 18 * 0.25 = 5.5 in the upper half, the floor of
  // 0.01 at zero, 2 * 0.25 = 0.5 in the lower half, and the top end, 1 + 18 * 0.5 = 10.
  const Case cases[] = {{0.75f, u"5.5"}, {0.0f, u"0.01"}, {0.25f, u"0.5"}, {1.0f, u"10"}};
  for (const Case& c : cases) {
    CScriptManager manager;
    ASSERT_EQ(manager.StartRecording(0), kResultSuccess);
    CLayerEffectManager effects;
    ASSERT_EQ(effects.SetTexture(EffectTexture(8, 8)), kResultSuccess);
    ASSERT_EQ(effects.SetTextureScale(c.slider), kResultSuccess);
    ASSERT_EQ(manager.WriteLayerEffectEvent(&effects, 0, 0), kResultSuccess);
    const std::vector<std::u16string> lines = script_test::RecordedEventLines(manager);
    // Six lines stand even without image data: the opening, the type, the style, the texture's
    // settings, the block's end and the list's end. That makes index 3 the texture line.
    ASSERT_GE(lines.size(), 6u);
    // Four tabs and "TexScale: " are 14 characters. The one extra character takes in the tab after
    // the number, so "0.5" cannot pass for the start of a longer number.
    EXPECT_EQ(lines[3].substr(0, 14 + c.written.size() + 1), u"\t\t\t\tTexScale: " + c.written + u"\t");
    EXPECT_EQ(lines[3].substr(lines[3].size() - 13), u"\tTex Image: {");
    EXPECT_EQ(lines[lines.size() - 2], u"\t\t\t    }    // End of emboss texture image binary data.");
    EXPECT_EQ(manager.ResetSession(), kResultSuccess);
  }
}

TEST_F(LayerEffectEventsTest, ATextureThatWillNotEncodeLeavesAnEmptyBlockClosed) {
  CScriptManager manager;
  ASSERT_EQ(manager.StartRecording(0), kResultSuccess);
  CLayerEffectManager effects;
  // The field and the flag are set directly, without SetTexture, to get an image with no pixels in
  // front of the encoder.
  effects.texture = new CImage8();  // no pixels: no PNG
  effects.changed[kEffectBevel] = 1;
  EXPECT_NE(manager.WriteLayerEffectEvent(&effects, 0, 0), kResultSuccess) << "the encoder's failure";
  std::vector<std::u16string> lines = script_test::RecordedEventLines(manager);
  EXPECT_EQ(manager.ResetSession(), kResultSuccess);
  // Exactly six lines means no data line was written: the block's end at index 4 follows straight
  // after the line that opened it.
  ASSERT_EQ(lines.size(), 6u);
  EXPECT_EQ(lines[4], u"\t\t\t    }    // End of emboss texture image binary data.");
  EXPECT_EQ(lines[5], u"    }    // End of changed layer effects list.");

  // Played, the script goes on past it and the layer keeps its texture.
  CCanvas painting;
  ASSERT_EQ(painting.SetUp(CProjectInfo(32, 32, vCString(), vCString(), nullptr)), kResultSuccess);
  currentCanvas = &painting;
  auto* layer = dynamic_cast<CLayer*>(painting.GetLayerManager()->GetCurrentLayer());
  ASSERT_NE(layer, nullptr);
  // The layer gets a texture of its own, 4 pixels wide, so that the empty block can be seen to
  // leave it alone.
  ASSERT_EQ(layer->effects.SetTexture(EffectTexture(4, 4)), kResultSuccess);
  // A second event, without LayerIdx and so for the current layer, shows that the reader left the
  // empty block and the list properly. If it had not, the opacity of effect 3 would not arrive.
  lines.push_back(kFirstEventPrefix + std::u16string(u"LayerEffect\tEffects: {"));
  lines.push_back(u"\t\tType: 3\tOpac: 0.5");
  lines.push_back(u"    }    // End of changed layer effects list.");
  CScriptManager player;
  const std::vector<ResultCode> results = PlayScriptLines(player, lines);
  for (size_t i = 0; i < results.size(); ++i)
    EXPECT_TRUE(results[i] == kResultSuccess || results[i] == kResultHandled) << i << ": " << results[i];
  ASSERT_NE(layer->effects.texture, nullptr);
  EXPECT_EQ(layer->effects.texture->GetWidth(), 4);
  EXPECT_FLOAT_EQ(layer->effects.GetEntry(3).opacity, 0.5f) << "the event after it was read";
  // The painting is a local, so the fixture must not go on pointing to it after the test returns.
  currentCanvas = nullptr;
}

TEST_F(LayerEffectEventsTest, APlayedListGivesTheLayerItsEffectsScaledToThePainting) {
  CCanvas painting;
  ASSERT_EQ(painting.SetUp(CProjectInfo(64, 48, vCString(), vCString(), nullptr)), kResultSuccess);
  currentCanvas = &painting;
  auto* layer = dynamic_cast<CLayer*>(painting.GetLayerManager()->GetCurrentLayer());
  ASSERT_NE(layer, nullptr);

  // What a recording of a textured bevel holds.
  CScriptManager recorder;
  ASSERT_EQ(recorder.StartRecording(0), kResultSuccess);
  CLayerEffectManager recorded;
  ASSERT_EQ(recorded.SetTexture(EffectTexture(12, 10)), kResultSuccess);
  ASSERT_EQ(recorded.SetTextureScale(0.75f), kResultSuccess);
  recorded.SetTextureOffset(3, -4);
  // An index of -1 is played into the current layer, the same one the hand-written list below
  // reaches as layer 0.
  ASSERT_EQ(recorder.WriteLayerEffectEvent(&recorded, -1, 0), kResultSuccess);
  std::vector<std::u16string> lines = script_test::RecordedEventLines(recorder);
  EXPECT_EQ(recorder.ResetSession(), kResultSuccess);
  // Hand-written lines: a radius past the limit, one without "Type:" that
  // goes on with the effect before it.
  lines.push_back(kFirstEventPrefix + std::u16string(u"LayerEffect\tLayerIdx: 0\tEffects: {"));
  // Each value tests a limit or a conversion: a radius over 1000, a distance to be halved, a
  // colour with zero alpha and a blend mode past the last one.
  lines.push_back(u"\t\tType: 0\tVisible: YES\tRadius: 1500\tDist: 40\tColour: 0x000102030\tBlend: 99");
  lines.push_back(u"\t\tOpac: 0.25");
  lines.push_back(u"    }    // End of changed layer effects list.");

  CScriptManager player;
  // The recorded list and the hand-written one play in one run at half size. The second has no
  // texture line, so the texture checked below is the one the first list set.
  const std::vector<ResultCode> results = PlayScriptLines(player, lines, PlaybackScale{0.5f, 0.5f});
  for (size_t i = 0; i < results.size(); ++i)
    EXPECT_TRUE(results[i] == kResultSuccess || results[i] == kResultHandled) << i << ": " << results[i];
  const CLayerEffectManager& effects = layer->effects;
  ASSERT_NE(effects.texture, nullptr);
  EXPECT_EQ(effects.texture->GetWidth(), 12);
  // The slider goes out as 5.5 and comes back as 0.5 + 4.5 / 18 = 0.75, by way of text and float
  // arithmetic, hence the tolerance.
  EXPECT_NEAR(effects.textureScale, 0.75f, 1e-5f);
  // The offset stays at 3 and -4 although the playback is at half size; only the radius and the
  // distance follow the scale.
  EXPECT_EQ(effects.textureOffsetX, 3);
  EXPECT_EQ(effects.textureOffsetY, -4);
  const LayerEffectEntry& shadow = effects.GetEntry(0);
  EXPECT_EQ(shadow.enabled, 1);
  EXPECT_EQ(shadow.size, 500) << "1500 held to 1000, then halved";
  EXPECT_EQ(shadow.distance, 20);
  EXPECT_EQ(shadow.colour, 0xFF102030u) << "made opaque";
  EXPECT_EQ(shadow.blendMode, kLayerBlendModeCount - 1);
  EXPECT_FLOAT_EQ(shadow.opacity, 0.25f) << "a line without a type goes on with its effect";
  currentCanvas = nullptr;
}

TEST_F(LayerEffectEventsTest, AKeyItsEffectDoesNotHaveFailsTheEvent) {
  CCanvas painting;
  ASSERT_EQ(painting.SetUp(CProjectInfo(32, 32, vCString(), vCString(), nullptr)), kResultSuccess);
  CScriptManager player;
  // The missing canvas is noticed before the layer is asked for, which is why this is a cancelled
  // event and not a bad parameter.
  EXPECT_EQ(PlayEvent(player, u"CommandID: LayerEffect\tLayerIdx: 0\tEffects: {"), kResultCancelled)
      << "no painting";
  currentCanvas = &painting;
  // With a painting there, the line now fails on its bracket: the list has to open with a brace.
  EXPECT_EQ(PlayEvent(player, u"CommandID: LayerEffect\tLayerIdx: 0\tEffects: ("), kResultBadParameter);
  // Each line pairs an effect with one key it lacks: Soft and NoTex are for the bevel, Dist and
  // Dir are not for types 2 and 3, and Global Dir is not for type 1.
  const std::vector<std::u16string> items = {u"\t\tType: 1\tSoft: 3", u"\t\tType: 2\tDist: 3", u"\t\tType: 3\tDir: 0.5",
                                             u"\t\tType: 1\tGlobal Dir: YES", u"\t\tType: 0\tNoTex: YES"};
  for (const std::u16string& item : items) {
    // Each item gets a newly opened list, which also replaces the copy left by the refused item
    // before it, so no case depends on the last.
    ASSERT_EQ(PlayEvent(player, u"CommandID: LayerEffect\tLayerIdx: 0\tEffects: {"), kResultSuccess);
    // The item's text is put into the player's current line by hand, so that ReadListItem's own
    // result can be checked for that one line.
    player.line.text = vCString(item.c_str());
    EXPECT_EQ(player.ReadListItem(1), kResultBadParameter) << std::string(item.begin(), item.end());
  }
  currentCanvas = nullptr;
}

}  // namespace
