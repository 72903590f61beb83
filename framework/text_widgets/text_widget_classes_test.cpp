#include "framework/text_widgets/text_widget_classes.h"

#include <gtest/gtest.h>

#include "framework/core/mem_file.h"
#include "framework/text_widgets/caption_widget.h"
#include "framework/text_widgets/mask_widget.h"
#include "framework/text_widgets/text_edit_widget.h"
#include "framework/ui/widget.h"
#include "framework/ui/widget_resource.h"
#include "framework/ui/widget_resource_test_support.h"
#include "platform/dialogs.h"

namespace {

using tintora_test::Chunks;

TEST(TextWidgetClasses, HierarchiesBuildMasksCaptionsAndEdits) {
  plat::HeadlessDialogs::Reset();
  test_resources::ResourceFileBuilder file;
  auto add = [&file](const char* type, int32_t id, std::u16string_view name, const Chunks& chunks) {
    file.Entry(Chunks::TagOf(type), id, name, chunks.Block());
  };
  add("mkwg", 1, u"Mask", Chunks().Int("vsbl", 1));
  add("txwg", 2, u"Label", Chunks().Int("vsbl", 1));
  add("tewg", 3, u"Field", Chunks().Int("vsbl", 1));
  add("wdgt", 4, u"Form", Chunks().Children({{"mkwg", u"Mask"}, {"txwg", u"Label"}, {"tewg", u"Field"}}));
  vCMemFile stream;
  file.WriteTo(stream);

  ASSERT_EQ(RegisterTextWidgetClasses(), kResultSuccess);
  CWidget form;
  ASSERT_EQ(CreateFromResourceName(form, vCString(u"Form"), &stream, nullptr), kResultSuccess)
      << (plat::HeadlessDialogs::MessageBoxes().empty()
              ? std::string()
              : vCString(plat::HeadlessDialogs::MessageBoxes().back().text.c_str()).ToNarrow());
  ASSERT_EQ(form.GetChildCount(), 3);
  // The last one named ends in front.
  EXPECT_EQ(form.GetChild(0)->GetTypeTag(), WidgetTypeTag::kTxEdWidget);
  EXPECT_EQ(form.GetChild(1)->GetTypeTag(), WidgetTypeTag::kTxWidget);
  EXPECT_EQ(form.GetChild(2)->GetTypeTag(), WidgetTypeTag::kMaskWidget);
  plat::HeadlessDialogs::Reset();
}

}  // namespace
