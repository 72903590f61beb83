#include <gtest/gtest.h>

#include "app/tools/painting/fill/fill_test_support.h"

namespace {

using FillSearchTest = fill_test::FillFixture;

struct MatchCase {
  const char* what;
  uint32_t seed;
  float tolerance;
  int32_t softEdge;
  uint32_t cell;
  uint32_t expected;
};

TEST_F(FillSearchTest, MatchCellCoverageFollowsTheSeed) {
  // 0.99 x 65535 rounds to t = 64880; a cell of alpha a is taken while a x 257 < t.
  const MatchCase cases[] = {
      {"transparent seed, empty cell", 0x00000000u, 0.99f, 1, 0x00123456u, 65535},
      {"transparent seed, alpha 252", 0x00000000u, 0.99f, 1, 0xFC000000u, 65535 - 64764u * 65535u / 64880u},
      {"transparent seed, alpha 253", 0x00000000u, 0.99f, 1, 0xFD000000u, 0},
      {"transparent seed, alpha 252, hard edge", 0x00000000u, 0.99f, 0, 0xFCFFFFFFu, 65535},
      {"opaque seed, empty cell", 0xFF808080u, 0.99f, 1, 0x00808080u, 0},
      {"opaque seed, same colour", 0xFF808080u, 0.5f, 1, 0xFF808080u, 65535},
      {"tolerance 0, same colour, half alpha", 0xFF808080u, 0.0f, 1, 0x80808080u, 65535u * 128u / 255u},
      {"tolerance 0, other colour", 0xFF808080u, 0.0f, 1, 0xFF808081u, 0},
      // Black against white differs by 1.0 in linear light.
      {"beyond the tolerance", 0xFFFFFFFFu, 0.5f, 1, 0xFF000000u, 0},
      {"hard edge inside the tolerance", 0xFFFFFFFFu, 1.0f, 0, 0xFF000000u, 65535},
      {"soft edge at the tolerance", 0xFFFFFFFFu, 1.0f, 1, 0xFF000000u, 0},
  };
  dab_test::Surface& s = Canvas(4, 1);
  for (const MatchCase& c : cases) {
    s.Fill(Rect{1, 0, 2, 1}, c.cell);
    tool.tolerance = c.tolerance;
    tool.softEdge = c.softEdge;
    tool.PrepareSearch(c.seed);
    EXPECT_EQ(c.expected, tool.MatchCell(1, 0, s.Map(), nullptr)) << c.what;
  }
  // A soft edge halfway to the tolerance: 65535 - round(0.5 x 65535).
  s.Fill(Rect{1, 0, 2, 1}, 0xFF000000u);
  tool.tolerance = 2.0f;
  tool.softEdge = 1;
  tool.PrepareSearch(0xFFFFFFFFu);
  EXPECT_EQ(32767, tool.MatchCell(1, 0, s.Map(), nullptr));
  // Outside the map nothing matches.
  EXPECT_EQ(0, tool.MatchCell(4, 0, s.Map(), nullptr));
  EXPECT_EQ(0, tool.MatchCell(-1, 0, s.Map(), nullptr));
}

TEST_F(FillSearchTest, MatchCellLeavesFullyProtectedCellsOut) {
  dab_test::Surface& s = Canvas(4, 1);
  CImage16 mask(4, 1);
  CImNav16 protection(&mask);
  protection.GetRow(0)[0] = 0x00FF;
  protection.GetRow(0)[1] = 0xFF00;
  protection.GetRow(0)[2] = 0x7F7F;
  tool.PrepareSearch(0);
  EXPECT_EQ(0, tool.MatchCell(0, 0, s.Map(), &protection));
  EXPECT_EQ(0, tool.MatchCell(1, 0, s.Map(), &protection));
  EXPECT_EQ(65535, tool.MatchCell(2, 0, s.Map(), &protection));
  EXPECT_EQ(65535, tool.MatchCell(3, 0, s.Map(), &protection));
}

TEST_F(FillSearchTest, AnIsolatedSeedTakesOnlyItsCell) {
  dab_test::Surface& s = Canvas(5, 5);
  Draw({"#####", "#####", "##.##", "#####", "#####"});
  (void)s;
  tool.softEdge = 0;
  Rect found;
  ASSERT_EQ(kResultHandled, FillAt(2.0f, 2.0f, &found));
  EXPECT_EQ((Rect{2, 2, 3, 3}), found);
  EXPECT_EQ((Rect{2, 2, 2, 2}), tool.fillBounds);
  EXPECT_EQ((std::vector<std::string>{".....", ".....", "..#..", ".....", "....."}), TakenRows());
}

TEST_F(FillSearchTest, SpansStopAtTakenCellsIncludingTheLeftOne) {
  dab_test::Surface& s = Canvas(8, 1);
  tool.PrepareSearch(0);
  TransitAccess transit(s.Map(), 0);
  transit.Write(1, 0, 100);
  transit.Write(6, 0, 100);
  tool.fillBounds = Rect{3, 0, 3, 0};
  tool.SearchRegion(Point{3, 0}, &s.target, s.Map(), nullptr);
  // The taken cell on the left is in the span, the one on the right is not.
  EXPECT_EQ(1, tool.fillBounds.left);
  EXPECT_EQ(5, tool.fillBounds.right);
  EXPECT_EQ(100u, CoverageAt(1, 0));
  EXPECT_EQ(65535u, CoverageAt(2, 0));
  EXPECT_EQ(65535u, CoverageAt(5, 0));
  EXPECT_EQ(0u, CoverageAt(7, 0));
}

TEST_F(FillSearchTest, TheNarrowPassageRuleStopsACorridorAtAnOpening) {
  // A corridor one cell high whose right end opens into a 2 x 2 block.
  const std::vector<std::string> picture = {
      "################",
      "################",
      "##...........###",
      "###########..###",
      "################",
  };
  for (int32_t level : {0, 1}) {
    Canvas(16, 5);
    Draw(picture, 0xFF000000u);
    tool.softEdge = 0;
    tool.gapLevel = level;
    ASSERT_EQ(kResultHandled, FillAt(2.0f, 2.0f));
    // Gap level 0 fills through; the rule stops at the corridor's last cell.
    const std::vector<std::string> expected =
        level == 0 ? std::vector<std::string>{"................", "................", "..###########...",
                                              "...........##...", "................"}
                   : std::vector<std::string>{"................", "................", "..#########.....",
                                              "................", "................"};
    EXPECT_EQ(expected, TakenRows()) << level;
  }
}

TEST_F(FillSearchTest, AnimatedSpansPauseByTheSquareOfTheRate) {
  // Three rows of an empty canvas: three spans at level 0, each shown after
  // its pause of rate^2 x 80 ms.
  for (const auto& [rate, pause] : {std::pair{0.5f, 20u}, std::pair{1.0f, 80u}}) {
    plat::ManualClock::Reset();
    CFillTool fresh;
    fresh.canvas = &Canvas(4, 3).canvas;
    fresh.animationRate = rate;
    fresh.softEdge = 0;
    fresh.currentState.point.x = 0.0f;
    fresh.currentState.point.y = 0.0f;
    ASSERT_EQ(kResultHandled, fresh.StrokeContinue(&surface->target, nullptr));
    EXPECT_EQ(3 * pause, plat::MillisecondClock()) << rate;
    EXPECT_EQ((Rect{0, 0, 3, 2}), fresh.fillBounds);
  }
}

TEST_F(FillSearchTest, EscapeStopsAnAnimatedFillAndTheScriptReplaysTheStop) {
  fill_test::FillTestApp app;
  // Escape goes down while the second span waits for its pause.
  app.hook = [](int32_t discards) {
    if (discards == 30) plat::SetAsyncKeyDownForTesting(kKeyEscape, true);
  };
  script.state = 1;
  Canvas(6, 6);
  tool.animationRate = 0.5f;
  tool.softEdge = 0;
  ASSERT_EQ(kResultHandled, FillAt(0.0f, 0.0f));
  ASSERT_EQ(1u, services.interruptions.size());
  EXPECT_EQ(3, services.interruptions[0].count);
  EXPECT_EQ(0.5f, services.interruptions[0].rate);
  const std::vector<std::string> stopped = TakenRows();
  EXPECT_EQ((std::vector<std::string>{"######", "######", "......", "......", "......", "......"}), stopped);

  // The script plays the fill back and stops it after as many seeds,
  // without waiting when playback does not replay the animation.
  plat::SetAsyncKeyDownForTesting(kKeyEscape, false);
  app.hook = nullptr;
  script.state = 3;
  services.playback = FillInterruption{3, 0.5f, 0};
  CFillTool replay;
  replay.canvas = &Canvas(6, 6).canvas;
  replay.softEdge = 0;
  replay.currentState.point = tool.currentState.point;
  const uint32_t before = plat::MillisecondClock();
  ASSERT_EQ(kResultHandled, replay.StrokeContinue(&surface->target, nullptr));
  EXPECT_EQ(stopped, TakenRows());
  EXPECT_EQ(before, plat::MillisecondClock());
  EXPECT_EQ(1u, services.interruptions.size());
}

TEST_F(FillSearchTest, EscapeWithoutAnimationWritesNoInterruption) {
  script.state = 1;
  plat::SetAsyncKeyDownForTesting(kKeyEscape, true);
  Canvas(6, 6);
  tool.softEdge = 0;
  ASSERT_EQ(kResultHandled, FillAt(2.0f, 2.0f));
  EXPECT_TRUE(services.interruptions.empty());
  EXPECT_EQ(0u, CoverageAt(2, 2));
}

TEST_F(FillSearchTest, WideTransitEntriesHoldTheColourWithTheCoverageAsAlpha) {
  dab_test::Surface& s = Canvas(6, 2);
  s.Map()->SetTransitFormat(1);
  s.Fill(Rect{3, 0, 4, 2}, 0x40000000u);  // taken with a soft coverage
  s.Fill(Rect{5, 0, 6, 2}, 0xFF000000u);  // not taken
  SetColour(0xFF2040A0u);
  tool.softEdge = 1;
  tool.PrepareSearch(0);
  tool.fillBounds = Rect{0, 0, 0, 0};
  tool.SearchRegion(Point{0, 0}, &s.target, s.Map(), nullptr);
  EXPECT_EQ((Rect{0, 0, 4, 1}), tool.fillBounds);
  CTransitTile* transit = s.Map()->GetTransitTileLocked(0, 1);
  ASSERT_NE(nullptr, transit);
  const auto* entries = reinterpret_cast<const uint32_t*>(transit->GetPixels());
  EXPECT_EQ(0xFF2040A0u, entries[kTileSize + 1]);
  const uint32_t soft = 65535u - 64u * 257u * 65535u / 64880u;
  EXPECT_EQ((((soft * 255u + 32767u) / 65535u) << 24) | 0x2040A0u, entries[3]);
  EXPECT_EQ(0u, entries[5]);

  // The colour application reads the same entries: full coverage paints the
  // current colour exactly.
  tool.ApplyFillColour(&s.target, Rect{0, 0, 6, 2});
  EXPECT_EQ(0xFF2040A0u, ColourAt(0, 1));
  EXPECT_EQ(0xFF000000u, ColourAt(5, 1));
}

}  // namespace
