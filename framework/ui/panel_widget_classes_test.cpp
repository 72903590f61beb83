/*
 * Writes three panel entries and a form naming them into a memory stream, registers the panel
 * classes, then builds the form by name and checks its children's types, order and values.
 */
#include "framework/ui/panel_widget_classes.h"

#include <gtest/gtest.h>

#include "framework/core/mem_file.h"
#include "framework/ui/rounded_rect_widget.h"
#include "framework/ui/widget.h"
#include "framework/ui/widget_resource.h"
#include "framework/ui/widget_resource_test_support.h"
#include "platform/dialogs.h"

namespace {

using tintora_test::Chunks;

TEST(PanelWidgetClasses, HierarchiesBuildRoundedFrameAndShadowPanels) {
  // Clears message boxes left by earlier tests, since the check near the end expects none.
  plat::HeadlessDialogs::Reset();
  test_resources::ResourceFileBuilder file;
  auto add = [&file](const char* type, int32_t id, std::u16string_view name, const Chunks& chunks) {
    file.Entry(Chunks::TagOf(type), id, name, chunks.Block());
  };
  add("rrwg", 1, u"Back", Chunks().Real("rrad", 4.0f).Int("rctl", 0));
  add("fmwg", 2, u"Grid", Chunks().Int("vsbl", 1));
  add("shwg", 3, u"Shade", Chunks().Int("vsbl", 1));
  add("wdgt", 4, u"Form", Chunks().Children({{"rrwg", u"Back"}, {"fmwg", u"Grid"}, {"shwg", u"Shade"}}));
  vCMemFile stream;
  file.WriteTo(stream);

  ASSERT_EQ(RegisterPanelWidgetClasses(), kResultSuccess);
  CWidget form;
  ASSERT_EQ(CreateFromResourceName(form, vCString(u"Form"), &stream, nullptr), kResultSuccess);
  ASSERT_EQ(form.GetChildCount(), 3);
  // Children come out in reverse of the listed order: Back, listed first, is at index 2, and
  // Shade, listed last, at 0.
  EXPECT_EQ(form.GetChild(0)->GetTypeTag(), WidgetTypeTag::kShadWidget);
  EXPECT_EQ(form.GetChild(1)->GetTypeTag(), WidgetTypeTag::kFrameWidget);
  // The tag must match before the cast below, so a mismatch ends the test here.
  ASSERT_EQ(form.GetChild(2)->GetTypeTag(), WidgetTypeTag::kRoRectWidget);
  auto* back = static_cast<CRoRectWidget*>(form.GetChild(2));
  EXPECT_EQ(back->GetRadius(), 4.0f);
  // The entry's rctl of 0 reads back as 14, not as the stored number.
  EXPECT_EQ(back->GetCorners(), 14u);
  EXPECT_TRUE(plat::HeadlessDialogs::MessageBoxes().empty());
  plat::HeadlessDialogs::Reset();
}

}  // namespace
