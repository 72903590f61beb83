// The gradient and fill texture events: their lines byte for byte, a
// gradient and a texture played back to what was recorded, a stop list
// that does not match its counts left unused, and the interrupted fill's
// line inside its stroke.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/document/script_event_test_support.h"
#include "app/document/script_manager.h"
#include "app/tools/gradient/gradient.h"
#include "framework/core/file_types.h"
#include "framework/core/mem_file.h"
#include "framework/imaging/image.h"
#include "framework/imaging/image_format_dispatch.h"

namespace {

using script_test::kFirstEventPrefix;

// The fill textures played, with their pictures decoded (-1 x -1: none).
class TextureServices : public CScriptManagerServices {
 public:
  // Playback reaches this in two ways: an event without an Image field passes a null picture
  // straight from ReadCurrentFillTextureEvent, and one with a block passes the block's bytes from
  // UseFillTextureImage once it is read.
  ResultCode SetFillTextureForScript(const vCString& name, vCStream* picture) override {
    Point size{-1, -1};
    if (picture != nullptr) {
      // A stream that fails to decode also leaves the size at -1 x -1, so a test that expects real
      // dimensions proves both that a picture arrived and that it could be read.
      CImage image;
      if (LoadImageFromStream(picture, &image, nullptr) == kResultSuccess)
        size = Point{image.GetWidth(), image.GetHeight()};
    }
    // Entries are appended in the order they are played, so a test can check the sequence, and a
    // count that stays the same shows that the service was not called.
    textures.emplace_back(std::u16string(name.c_str()), size);
    return kResultSuccess;
  }
  std::vector<std::pair<std::u16string, Point>> textures;
};

class GradientEventsTest : public script_test::CommandEventFixture {
 protected:
  GradientEventsTest() : CommandEventFixture("gradient-events") {}
  // The base fixture is set up first. The codec lists are cleared before they are built, so that
  // nothing left by an earlier test is counted; without a successful build the test stops here.
  void SetUp() override {
    CommandEventFixture::SetUp();
    SetScriptManagerServices(&services_);
    ClearCodecTypeLists();
    ASSERT_EQ(BuildCodecTypeLists(), kResultSuccess);
    // The gradients made current, copied.
    backbone.answer = [this](uint32_t message, vCCmdTarget*, int64_t param, int32_t set) {
      // The parameter carries the address of a pointer to the gradient, hence the double
      // dereference. A copy is stored because the player deletes its pending gradient when the
      // next gradient event begins, while the tests look at the gradients after playback. Messages
      // with a set flag of 0 are ignored.
      if (message == 0xFF001193u && set != 0) played_.push_back(**reinterpret_cast<CTNGradient**>(param));
      return kResultSuccess;
    };
  }
  void TearDown() override {
    // The registered pointer refers to a member of this fixture, so it has to be withdrawn before
    // the fixture is destroyed. The base is torn down last, the reverse of SetUp.
    SetScriptManagerServices(nullptr);
    ClearCodecTypeLists();
    CommandEventFixture::TearDown();
  }
  TextureServices services_;
  std::vector<CTNGradient> played_;
};

// Green and blue are fixed at 0.5 and 0.25, which a float holds exactly, so the expected text
// stays short. The kind is the index into the writer's names: 0 User, 1 Fore, 2 Back.
CTNGradientPoint ColourStop(int32_t kind, float red, float location, float midpoint) {
  CTNGradientPoint stop;
  stop.kind = kind;
  stop.red = red;
  stop.green = 0.5f;
  stop.blue = 0.25f;
  stop.location = location;
  stop.midpoint = midpoint;
  return stop;
}

// The midpoint is left as the type constructs it; the expected lines show it as 0.5.
CTNAlphaPoint OpacityStop(float opacity, float location) {
  CTNAlphaPoint stop;
  stop.opacity = opacity;
  stop.location = location;
  return stop;
}

// Three gradients cover the shapes a point list can take: colour stops alone, opacity stops alone,
// and one of each, where the comma between the two kinds matters.
TEST_F(GradientEventsTest, AGradientIsWrittenWithItsStopsAndPlayedBackAsRecorded) {
  CTNGradient colours;
  colours.SetName(vCString(u"Dusk"));
  colours.SetSmoothness(0.75f);
  ASSERT_EQ(colours.AddColourStop(ColourStop(0, 1.0f, 0.0f, 0.5f)), kResultSuccess);
  ASSERT_EQ(colours.AddColourStop(ColourStop(2, 0.0f, 1.0f, 0.25f)), kResultSuccess);
  CTNGradient opacities;
  opacities.SetName(vCString(u"Fade"));
  // Three stops make an odd count on purpose. The writer puts two opacity stops on a line, so the
  // first two are flushed together with a trailing comma, and the third is left in the pair line
  // and written after the loop.
  for (const float at : {0.0f, 0.5f, 1.0f}) ASSERT_EQ(opacities.AddOpacityStop(OpacityStop(at, at)), kResultSuccess);
  CTNGradient both;
  // No name or smoothness is set here, so this gradient also pins what the defaults look like in
  // the text: an empty quoted name and a smoothness of 1.
  ASSERT_EQ(both.AddColourStop(ColourStop(1, 0.5f, 0.5f, 0.5f)), kResultSuccess);
  // With an opacity stop to follow, the last colour stop ends in a comma; in the first gradient,
  // which has none, it does not.
  ASSERT_EQ(both.AddOpacityStop(OpacityStop(1.0f, 0.0f)), kResultSuccess);

  CScriptManager recorder;
  ASSERT_EQ(recorder.StartRecording(0), kResultSuccess);
  ASSERT_EQ(recorder.WriteCurrentGradientEvent(colours), kResultSuccess);
  ASSERT_EQ(recorder.WriteCurrentGradientEvent(opacities), kResultSuccess);
  ASSERT_EQ(recorder.WriteCurrentGradientEvent(both), kResultSuccess);
  const std::vector<std::u16string> lines = script_test::RecordedEventLines(recorder);
  EXPECT_EQ(recorder.ResetSession(), kResultSuccess);
  const std::u16string prefix = kFirstEventPrefix;
  const std::u16string end = u"    }    // End of Gradient point list.";
  // A stop line starts with two tabs, one from the line and one from the stop's own text. The
  // second opacity stop of a pair has only its own, which gives the single tab between them.
  EXPECT_EQ(lines,
            (std::vector<std::u16string>{
                prefix + u"CurrentGradient\tName: \"Dusk\"\tSmooth: 0.75\tColourPointCount: 2\tAlphaPointCount: 0"
                         u"\tPoints: {",
                u"\t\t(Type: 0 (User)\tRGB: (1, 0.5, 0.25)\tPos: 0\tMid: 0.5),",
                u"\t\t(Type: 2 (Back)\tRGB: (0, 0.5, 0.25)\tPos: 1\tMid: 0.25)",
                end,
                prefix + u"CurrentGradient\tName: \"Fade\"\tSmooth: 1\tColourPointCount: 0\tAlphaPointCount: 3"
                         u"\tPoints: {",
                u"\t\t(Alpha: 0\tPos: 0\tMid: 0.5),\t(Alpha: 0.5\tPos: 0.5\tMid: 0.5),",
                u"\t\t(Alpha: 1\tPos: 1\tMid: 0.5)",
                end,
                prefix + u"CurrentGradient\tName: \"\"\tSmooth: 1\tColourPointCount: 1\tAlphaPointCount: 1"
                         u"\tPoints: {",
                u"\t\t(Type: 1 (Fore)\tRGB: (0.5, 0.5, 0.25)\tPos: 0.5\tMid: 0.5),",
                u"\t\t(Alpha: 1\tPos: 0\tMid: 0.5)",
                end,
            }));

  CScriptManager player;
  // Twelve lines give six results, two for each gradient: one for the event line and one for its
  // point list as a whole. The stop lines in between add no result of their own.
  EXPECT_EQ(PlayScriptLines(player, lines), std::vector<ResultCode>(6, kResultSuccess));
  ASSERT_EQ(played_.size(), 3u);
  const CTNGradient* recorded[3] = {&colours, &opacities, &both};
  for (size_t g = 0; g < 3; ++g) {
    const CTNGradient& got = played_[g];
    const CTNGradient& want = *recorded[g];
    EXPECT_EQ(std::u16string(got.GetName().c_str()), std::u16string(want.GetName().c_str()));
    EXPECT_FLOAT_EQ(got.GetSmoothness(), want.GetSmoothness());
    // The counts are asserted rather than expected because the loops below index the played
    // gradient by the recorded one's counts and dereference what they get; a stop that is not
    // there would be a bad pointer.
    ASSERT_EQ(got.GetColourStopCount(), want.GetColourStopCount());
    ASSERT_EQ(got.GetOpacityStopCount(), want.GetOpacityStopCount());
    for (int32_t i = 0; i < want.GetColourStopCount(); ++i) {
      EXPECT_EQ(got.GetColourStopAt(i)->kind, want.GetColourStopAt(i)->kind) << g << " " << i;
      EXPECT_FLOAT_EQ(got.GetColourStopAt(i)->red, want.GetColourStopAt(i)->red) << g << " " << i;
      EXPECT_FLOAT_EQ(got.GetColourStopAt(i)->location, want.GetColourStopAt(i)->location) << g << " " << i;
      EXPECT_FLOAT_EQ(got.GetColourStopAt(i)->midpoint, want.GetColourStopAt(i)->midpoint) << g << " " << i;
    }
    for (int32_t i = 0; i < want.GetOpacityStopCount(); ++i)
      EXPECT_FLOAT_EQ(got.GetOpacityStopAt(i)->opacity, want.GetOpacityStopAt(i)->opacity) << g << " " << i;
  }
}

// Values out of range are pulled to the nearest limit and the gradient is still used, whereas a
// stop count that disagrees with the event line rejects the whole gradient.
TEST_F(GradientEventsTest, APlayedGradientIsHeldToItsRangesAndToItsCounts) {
  const std::u16string end = u"    }    // End of Gradient point list.";
  CScriptManager player;
  std::vector<ResultCode> results = PlayScriptLines(
      player, {u"Wait: 0\tEvType: Command\tCommandID: CurrentGradient\tName: \"Hot\"\tSmooth: 1.5\tColourPointCount: 1"
               u"\tAlphaPointCount: 0\tPoints: {",
               u"\t\t(Type: 1 (Fore)\tRGB: (1.5, -1, 0.25)\tPos: 2\tMid: 2)", end});
  EXPECT_EQ(results, (std::vector<ResultCode>{kResultSuccess, kResultSuccess}));
  ASSERT_EQ(played_.size(), 1u);
  // The event gave 1.5, which ReadCurrentGradientEvent limits to 1 before any stop is read.
  EXPECT_FLOAT_EQ(played_[0].GetSmoothness(), 1.0f);
  const CTNGradientPoint* stop = played_[0].GetColourStopAt(0);
  // Red 1.5 comes down to 1, green -1 goes up to 0, and blue 0.25 is within range and stays.
  // Position and midpoint, both given as 2, end at 1.
  EXPECT_FLOAT_EQ(stop->red, 1.0f);
  EXPECT_FLOAT_EQ(stop->green, 0.0f);
  EXPECT_FLOAT_EQ(stop->blue, 0.25f);
  EXPECT_FLOAT_EQ(stop->location, 1.0f);
  EXPECT_FLOAT_EQ(stop->midpoint, 1.0f);

  // Fewer stops than announced, and more: the current gradient stays.
  results = PlayScriptLines(
      player, {u"Wait: 0\tEvType: Command\tCommandID: CurrentGradient\tColourPointCount: 2\tAlphaPointCount: 0"
               u"\tPoints: {",
               u"\t\t(Type: 1 (Fore)\tRGB: (1, 1, 1)\tPos: 0\tMid: 0.5)", end});
  // Too few stops can only be known when the list closes, so the error is looked for in the last
  // result.
  EXPECT_EQ(results.back(), kResultBadParameter);
  EXPECT_EQ(played_.size(), 1u);
  results = PlayScriptLines(
      player, {u"Wait: 0\tEvType: Command\tCommandID: CurrentGradient\tColourPointCount: 0\tAlphaPointCount: 1"
               u"\tPoints: {",
               u"\t\t(Alpha: 1\tPos: 0\tMid: 0.5),\t(Alpha: 1\tPos: 1\tMid: 0.5)", end});
  // Both stops stand on one line, so this also shows that the count is checked for each stop and
  // not for each line.
  EXPECT_EQ(results[1], kResultBadParameter) << "a stop past the announced count";
  // A Points field that opens with something other than a brace is refused by the event line
  // itself, before a block is opened.
  EXPECT_EQ(PlayEvent(player, u"CommandID: CurrentGradient\tColourPointCount: 0\tPoints: ("), kResultBadParameter);
}

TEST_F(GradientEventsTest, AFillTextureIsWrittenWithItsPictureAndPlayedBackByName) {
  CImage picture;
  // The sides differ so that a swapped width and height would show. The allocated pixels are what
  // make the writer add an Image block.
  ASSERT_EQ(picture.Allocate(5, 4), kResultSuccess);
  CScriptManager recorder;
  ASSERT_EQ(recorder.StartRecording(0), kResultSuccess);
  ASSERT_EQ(recorder.WriteCurrentFillTextureEvent(vCString(u"Canvas"), nullptr), kResultSuccess);
  ASSERT_EQ(recorder.WriteCurrentFillTextureEvent(vCString(u"Bricks"), &picture), kResultSuccess);
  const std::vector<std::u16string> lines = script_test::RecordedEventLines(recorder);
  EXPECT_EQ(recorder.ResetSession(), kResultSuccess);
  // The least possible is the Canvas line, the Bricks line, one line of picture data and the
  // closing line. The checks below index the list, so a shorter one must stop the test.
  ASSERT_GE(lines.size(), 4u);
  const std::u16string prefix = kFirstEventPrefix;
  EXPECT_EQ(lines[0], prefix + u"CurrentFillTexture\tName: \"Canvas\"") << "without a picture one line";
  // The comparison starts at the command, which leaves the wait and event type in front of it out
  // of the check.
  EXPECT_EQ(lines[1].substr(lines[1].find(u"CommandID:")), u"CommandID: CurrentFillTexture\tName: \"Bricks\"\tImage: {");
  EXPECT_EQ(lines.back(), u"    }    // End of fill texture image binary data.");

  CScriptManager player;
  // One result comes from Canvas, which has no block, and two from Bricks: its event line and its
  // picture block.
  EXPECT_EQ(PlayScriptLines(player, lines), std::vector<ResultCode>(3, kResultSuccess));
  EXPECT_EQ(services_.textures, (std::vector<std::pair<std::u16string, Point>>{{u"Canvas", Point{-1, -1}},
                                                                                 {u"Bricks", Point{5, 4}}}));
  // An empty picture block (one that would not encode) leaves the texture.
  EXPECT_EQ(PlayScriptLines(player, {u"Wait: 0\tEvType: Command\tCommandID: CurrentFillTexture\tName: \"X\"\tImage: {",
                                     u"    }    // End of fill texture image binary data."}),
            std::vector<ResultCode>(2, kResultSuccess));
  // The empty block is accepted, but UseFillTextureImage returns before it calls the service, so
  // no third entry appears.
  EXPECT_EQ(services_.textures.size(), 2u);
  EXPECT_EQ(PlayEvent(player, u"CommandID: CurrentFillTexture\tName: \"X\"\tImage: ("), kResultBadParameter);
}

TEST_F(GradientEventsTest, AnInterruptedFillIsWrittenInsideItsStrokeOnly) {
  CScriptManager recorder;
  ASSERT_EQ(recorder.StartRecording(0), kResultSuccess);
  // The call succeeds although nothing is written, so a caller need not know whether a stroke is
  // open.
  ASSERT_EQ(recorder.WriteFillInterruptLine(1234, 0.5f), kResultSuccess);
  EXPECT_TRUE(script_test::RecordedEventLines(recorder).empty()) << "outside a stroke no reader takes it";
  recorder.MarkStrokeBlockOpen();
  // The count is above 2147483647, the largest signed 32-bit value, so it would come out negative
  // if it were written as a signed number.
  ASSERT_EQ(recorder.WriteFillInterruptLine(4000000000u, 0.25f), kResultSuccess);
  recorder.MarkStrokeBlockClosed();
  // The line has no wait or event type in front because it is a plain script line within the
  // stroke, not an event of its own.
  EXPECT_EQ(script_test::RecordedEventLines(recorder),
            (std::vector<std::u16string>{u"\tFill Interrupted Count: 4000000000\tRate: 0.25"}));
  EXPECT_EQ(recorder.ResetSession(), kResultSuccess);
}

}  // namespace
