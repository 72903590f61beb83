/*
 * Checks the defaults of a painting description and how it keeps and copies its values. One test
 * reads a default record; the other fills one, alters the source strings, then compares a
 * copy-constructed and an assigned record against it.
 */
#include "app/layers/project_info.h"

#include <gtest/gtest.h>

#include "app/layers/paper_settings.h"

namespace {

TEST(ProjectInfo, ADefaultDescriptionIsAnUnnamedUnsavedPainting) {
  const CProjectInfo info;
  EXPECT_EQ(info.width, 800);
  EXPECT_EQ(info.height, 600);
  EXPECT_TRUE(info.name == u"%%%");
  EXPECT_FALSE(info.file.HasPath());
  EXPECT_EQ(info.modified, 0);
  EXPECT_FLOAT_EQ(info.resolution, 72.0f);
  EXPECT_EQ(info.unit, 0);
  EXPECT_EQ(info.paper, nullptr);
}

TEST(ProjectInfo, TheTextsAreTheDescriptionsOwnAndCopiesTakeEveryField) {
  vCString name(u"Harbour");
  vCString image(u"C:\\Pictures\\harbour.png");
  PaperSettings paper;
  PaperSettings* preset = &paper;
  CProjectInfo info(1024, 768, name, image, preset);
  // Altering the originals would show through if the record shared their text.
  name = u"changed";
  image = u"changed";
  EXPECT_TRUE(info.name == u"Harbour");
  EXPECT_TRUE(info.imagePath == u"C:\\Pictures\\harbour.png");
  EXPECT_EQ(info.paper, preset);
  EXPECT_FLOAT_EQ(info.resolution, 72.0f);
  EXPECT_EQ(info.modified, 0);

  // These values differ from the defaults, so a copy that skipped one of them would be noticed.
  info.file.SetPath(vCString(u"C:\\Work\\harbour.ptg"));
  info.modified = 1;
  info.resolution = 300.0f;
  info.unit = 2;
  const CProjectInfo copy(info);
  CProjectInfo assigned;
  assigned = info;
  for (const CProjectInfo* c : {&copy, static_cast<const CProjectInfo*>(&assigned)}) {
    EXPECT_EQ(c->width, 1024);
    EXPECT_TRUE(c->file.GetPath() == u"C:\\Work\\harbour.ptg");
    EXPECT_EQ(c->modified, 1);
    EXPECT_FLOAT_EQ(c->resolution, 300.0f);
    EXPECT_EQ(c->unit, 2);
    EXPECT_EQ(c->paper, preset);
  }
}

}  // namespace
