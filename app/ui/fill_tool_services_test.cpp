#include "app/ui/fill_tool_services.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/core/texture_fill.h"
#include "app/document/gradient_manager.h"
#include "app/ui/panes/pane.h"
#include "framework/core/colour_record.h"
#include "framework/core/mem_file.h"
#include "framework/imaging/image.h"

namespace {

// A menu's target as the fill tool is one: it notes what each choice carried.
class ChoiceTarget : public vCCmdTarget {
 public:
  ResultCode HandleMessage(uint32_t message, vCCmdTarget* sender, int32_t low, int32_t high, int32_t set) override {
    choices.push_back({message, sender, low, high, set});
    return answer;
  }
  struct Choice {
    uint32_t message;
    vCCmdTarget* sender;
    int32_t low;
    int32_t high;
    int32_t set;
  };
  std::vector<Choice> choices;
  ResultCode answer = kResultHandled;
};

TEST(FillToolServicesTest, RegisteredWhileItLives) {
  CFillToolServices* before = GetFillToolServices();
  {
    CTextureFillManager textures;
    CTN3FillToolServices services(&textures);
    EXPECT_EQ(&services, GetFillToolServices());
  }
  EXPECT_EQ(before, GetFillToolServices());
  EXPECT_NE(nullptr, GetFillToolServices());
}

// The menu manager's choice (list as sender, item as parameter) reaches the
// tool as (menu id, item), and the tool's answer goes back.
TEST(FillToolServicesTest, AMenuChoiceReachesTheToolAsMenuAndItem) {
  CTextureFillManager textures;
  CTN3FillToolServices services(&textures);
  ChoiceTarget tool;
  CTN3FillToolServices::MenuRelay& relay = services.GetMenuRelay();
  relay.target = &tool;
  relay.menuId = 150210;
  const int64_t item = static_cast<int32_t>(0xB2D060E8u);
  EXPECT_EQ(kResultHandled, relay.HandleMessage(pane_msg::kMenuChoice, reinterpret_cast<vCCmdTarget*>(150210),
                                                ParamLow(item), ParamHigh(item), 1));
  ASSERT_EQ(1u, tool.choices.size());
  EXPECT_EQ(pane_msg::kMenuChoice, tool.choices[0].message);
  EXPECT_EQ(150210, tool.choices[0].low);
  EXPECT_EQ(static_cast<int32_t>(0xB2D060E8u), tool.choices[0].high);
  EXPECT_EQ(1, tool.choices[0].set);
  // Other messages are not the tool's.
  EXPECT_EQ(kResultSuccess, relay.HandleMessage(0xFF001136u, nullptr, 0, 0, 1));
  EXPECT_EQ(1u, tool.choices.size());
}

TEST(FillToolServicesTest, TheTextureIsTheManagersOnlyWhenItHasPixels) {
  CTextureFillManager textures;
  CTN3FillToolServices services(&textures);
  EXPECT_EQ(nullptr, services.GetFillTexture());
  EXPECT_EQ(nullptr, services.GetFillTextureLevel(0.25));
  // Without a texture the settings carry no chunk.
  vCMemFile stream;
  EXPECT_EQ(kResultSuccess, services.WriteFillTextureChunk(&stream));
  EXPECT_EQ(0, stream.GetLength());

  textures.GetTexture().image = new CImage();  // what a picture that did not decode leaves
  EXPECT_EQ(nullptr, services.GetFillTexture());
  textures.GetTexture().Destroy();
  auto* image = new CImage(8, 8);
  textures.GetTexture().image = image;
  ASSERT_EQ(kResultSuccess, textures.GetPyramid().Build(image));
  EXPECT_EQ(image, services.GetFillTexture());
  EXPECT_NE(nullptr, services.GetFillTextureLevel(0.25));
  EXPECT_EQ(nullptr, services.GetFillTextureLevel(1.0));
}

// A stream that holds no picture leaves the texture as it was.
TEST(FillToolServicesTest, AnUnreadablePictureIsNotTaken) {
  CTextureFillManager textures;
  CTN3FillToolServices services(&textures);
  vCMemFile file;
  const char junk[] = "not a picture";
  file.WriteRaw(junk, static_cast<int32_t>(sizeof junk));
  file.Seek(0);
  EXPECT_NE(kResultSuccess, services.LoadFillTexture(&file, vCString(u"junk")));
  EXPECT_EQ(nullptr, textures.GetTexture().image);
  EXPECT_TRUE(textures.GetTexture().name.IsEmpty());
}

}  // namespace

// The fill tool paints with the manager's current gradient: its colours,
// its smoothness as the tool's parameter, its chunk in the tool's settings.
TEST(FillToolServicesTest, TheGradientIsTheGradientManagersCurrentOne) {
  CTextureFillManager textures;
  CGradientManager gradients;
  CTN3FillToolServices services(&textures, &gradients);
  CTNGradient ramp;
  ramp.SetName(vCString(u"Ramp"));
  ramp.SetSmoothness(0.0f);
  for (const float at : {0.0f, 1.0f}) {
    CTNGradientPoint stop;
    stop.location = at;
    stop.kind = kStopOwnColour;
    SetStopColour(stop, at, 0.0f, 1.0f - at);
    ramp.AddColourStop(stop);
  }
  CTNGradient* chosen = &ramp;
  const int64_t param = ParamFromPointer(&chosen);
  ASSERT_EQ(kResultSuccess, gradients.HandleMessage(gradient_msg::kCurrentGradient, nullptr, ParamLow(param),
                                                    ParamHigh(param), 1));
  EXPECT_EQ(services.GetCurrentGradient(), &gradients.GetCurrentGradient());

  ColourRecord colour;
  ASSERT_EQ(1, services.GradientColourAt(0.25f, 0, &colour));
  EXPECT_FLOAT_EQ(colour.red, 0.25f);
  EXPECT_FLOAT_EQ(colour.blue, 0.75f);
  EXPECT_FLOAT_EQ(colour.alpha, 1.0f);
  ASSERT_EQ(1, services.GradientColourAt(0.25f, 1, &colour));
  EXPECT_FLOAT_EQ(colour.red, 0.75f);
  EXPECT_EQ(0.0f, services.GetGradientParameter());
  services.SetGradientParameter(3.0f);
  EXPECT_EQ(1.0f, gradients.GetCurrentGradient().GetSmoothness());

  // The chunk the tool's settings carry reads back as the current gradient.
  vCMemFile chunk;
  ASSERT_EQ(kResultSuccess, services.WriteCurrentGradientChunk(&chunk));
  chunk.Rewind();
  uint32_t tag = 0;
  int64_t size = 0;
  ASSERT_EQ(kResultSuccess, chunk.ReadUInt32(tag));
  ASSERT_EQ(kResultSuccess, chunk.ReadInt64(size));
  EXPECT_EQ(tag, static_cast<uint32_t>(kTagCurrentGradientChunk));
  services.ResetCurrentGradient();
  EXPECT_EQ(gradients.GetCurrentGradient().GetColourStopCount(), 0) << "a new, empty gradient";
  EXPECT_EQ(gradients.GetCurrentGradient().GetName().GetLength(), 0);
  ASSERT_EQ(kResultSuccess, services.ReadCurrentGradient(&chunk, size));
  EXPECT_EQ(std::u16string(gradients.GetCurrentGradient().GetName().c_str()), u"Ramp");
  EXPECT_EQ(gradients.GetCurrentGradient().GetColourStopCount(), 2);
}
