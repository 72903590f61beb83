// The panel and text widget classes' chunks written by the compiler, read back
// by the program's own widgets, and printed back by the dumper.
#include <gtest/gtest.h>

#include <string>

#include "framework/core/mem_file.h"
#include "framework/core/resource_file.h"
#include "framework/text_widgets/mask_widget.h"
#include "framework/ui/frame_widget.h"
#include "framework/ui/rounded_rect_widget.h"
#include "framework/ui/shadow_panel.h"
#include "platform/dialogs.h"
#include "tools/resource_compiler/resource_dumper.h"
#include "tools/resource_compiler/resource_tool_test_support.h"

namespace {

// In the dumper's own form, so that it prints exactly this back.
const char kPanels[] =
    "widget rrwg 1 \"Rounded\"\n"
    "  xsiz 40.0\n"
    "  ysiz 30.0\n"
    "  rrad 6.5\n"
    "  rbwd 1.5\n"
    "  rtbh 8.0\n"
    "  rbcl 0xFF102030\n"
    "  rctl 1\n"
    "  rctr 0\n"
    "  rcbl 1\n"
    "  rcbr 0\n"
    "end\n"
    "widget fmwg 2 \"Frame\"\n"
    "  xsiz 20.0\n"
    "  frcl 0x80FF0000\n"
    "end\n"
    "widget shwg 3 \"Shadow\"\n"
    "  swrd 12.0\n"
    "  swst 1\n"
    "  swsb 0\n"
    "  swsl 1\n"
    "  swsr 0\n"
    "end\n"
    "widget mkwg 4 \"Mask\"\n"
    "  colr 0xFF00FF00\n"
    "  imsh 0\n"
    "end\n"
    "widget txwg 5 \"Caption\"\n"
    "  font \"Helvetica\"\n"
    "  fsiz 12.0\n"
    "  fjst \"centre\"\n"
    "  fbld 1\n"
    "  txwr 1\n"
    "  tex+ 1010 3\n"
    "  text \"Hello\"\n"
    "end\n"
    "widget tewg 6 \"Edit\"\n"
    "  txcl 0xFF000000\n"
    "  fpsz 9.0\n"
    "  text \"Type\"\n"
    "end\n";

// Covers the first four widgets of the source through their own getters. The two text widgets are
// checked only by the dumper's test below.
TEST(PanelRoundTrip, PanelChunksReachTheWidgets) {
  plat::HeadlessDialogs::Reset();
  vCMemFile stream;
  rc_test::Fill(stream, rc_test::Compile(kPanels));
  ResourceFileIndex index;
  ASSERT_EQ(index.Read(&stream), kResultSuccess);

  // Every lookup starts from a rewound stream, since reading the index and loading a widget both
  // move it.
  stream.Rewind();
  CRoRectWidget* rounded = CRoRectWidget::NewByName(vCString(u"Rounded"), &stream, &index);
  ASSERT_NE(rounded, nullptr);
  EXPECT_EQ(rounded->GetRadius(), 6.5f);
  EXPECT_EQ(rounded->GetBorderWidth(), 1.5f);
  EXPECT_EQ(rounded->GetHeaderHeight(), 8.0f);
  // The variable is shared by three colour checks. Each expects a different value, so a getter
  // that wrote nothing would be noticed.
  uint32_t colour = 0;
  rounded->GetBorderColour(&colour);
  EXPECT_EQ(colour, 0xFF102030u);
  // Of the four corner chunks rctl and rcbl are 1, which leaves just the two left corner bits.
  EXPECT_EQ(rounded->GetCorners(), CRoRectWidget::kCornerTopLeft | CRoRectWidget::kCornerBottomLeft);
  delete rounded;

  stream.Rewind();
  CFrameWidget* frame = CFrameWidget::NewByName(vCString(u"Frame"), &stream, &index);
  ASSERT_NE(frame, nullptr);
  frame->GetFrameColour(&colour);
  EXPECT_EQ(colour, 0x80FF0000u);
  delete frame;

  stream.Rewind();
  CShadWidget* shadow = CShadWidget::NewByName(vCString(u"Shadow"), &stream, &index);
  ASSERT_NE(shadow, nullptr);
  EXPECT_EQ(shadow->GetFadeRadius(), 12.0f);
  // swst and swsl are 1 and the other two 0, hence the top and left bits.
  EXPECT_EQ(shadow->GetSides(), CShadWidget::kSideTop | CShadWidget::kSideLeft);
  delete shadow;

  stream.Rewind();
  CMaskWidget* mask = CMaskWidget::NewByName(vCString(u"Mask"), &stream, &index);
  ASSERT_NE(mask, nullptr);
  mask->GetColour(&colour);
  EXPECT_EQ(colour, 0xFF00FF00u);
  delete mask;
  // Checked once after all four loads, so a message box from any of them fails the test.
  EXPECT_TRUE(plat::HeadlessDialogs::MessageBoxes().empty());
}

TEST(PanelRoundTrip, DumperPrintsEveryClassBack) {
  std::string text, error;
  ASSERT_TRUE(rc::DumpResources(rc_test::Compile(kPanels), nullptr, text, error)) << error;
  // The whole text is compared, so a change in the order of chunks, the indentation or the way
  // numbers are printed fails here, even if it would compile to the same bytes.
  EXPECT_EQ(text, kPanels);
  // A pair chunk needs both numbers. The error names the second line, as lines are counted from 1.
  EXPECT_EQ(rc_test::CompileError("widget txwg 1 \"T\"\n  tex+ 1010\nend\n"),
            "test.vrc:2: expected: tex+ <id> <entry>");
  // The expected form is built from the chunk's own keyword, so it reads "frcl <value>".
  EXPECT_EQ(rc_test::CompileError("widget fmwg 1 \"F\"\n  frcl\nend\n"), "test.vrc:2: expected: frcl <value>");
}

}  // namespace
