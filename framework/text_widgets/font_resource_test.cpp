/*
 * Checks font lookup, loading, sizing and kerning against real FreeType faces. The FontTest base
 * publishes a fresh pool set, starts FreeType and installs one Liberation Sans file in the
 * headless backend, so a test begins with nothing loaded. Tests of resources build a file in
 * memory and either publish it as the main file for FindOrLoad or pass the stream straight to a
 * loader. InstalledFontResource switches to the X11 backend for the system's fonts, and the last
 * test reads the shipped resource file.
 */
#include "framework/text_widgets/font_resource.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

#include "framework/text_widgets/font_test_support.h"
#include "framework/text_widgets/glyph_cache.h"
#include "platform/backend.h"

namespace {

using font_test::FontResourceData;
using font_test::TestFontBytes;
using test_resources::ResourceFileBuilder;

class FontResource : public font_test::FontTest {
 protected:
  // Publishes a main resource file holding the entries.
  void PublishMainFile(const ResourceFileBuilder& builder) {
    builder.WriteTo(main_);
    SetAppResourceFiles({&main_, nullptr, nullptr, nullptr});
  }

  // The family named inside the open face, which can differ from the name the font was requested
  // under. Bytes are widened one by one, which is right for ASCII names.
  std::u16string FamilyOf(vCFont* font) {
    const FT_Face face = font->GetFace();
    return face != nullptr ? std::u16string(face->family_name, face->family_name + std::strlen(face->family_name))
                           : std::u16string();
  }

  // Published by address; the base TearDown withdraws it before this member is destroyed.
  vCMemFile main_;
};

TEST_F(FontResource, SecondRequestIsAnsweredFromThePool) {
  vCFont* first = nullptr;
  vCFont* second = nullptr;
  ASSERT_EQ(vCFont::FindOrLoad(&first, u"Liberation Sans"), kResultSuccess);
  ASSERT_EQ(vCFont::FindOrLoad(&second, u"Liberation Sans"), kResultSuccess);
  EXPECT_EQ(first, second);
  EXPECT_EQ(FontPool().GetCount(), 1);
  EXPECT_EQ(first->IsPooled(), 1);
  EXPECT_EQ(first->GetFontBytes().size, 0);  // an installed font is read from its file
}

TEST_F(FontResource, AResourceWinsOverAnInstalledFontOfTheSameName) {
  ResourceFileBuilder file;
  file.Entry(vCFont::kResourceType, 7, u"Liberation Sans", FontResourceData(TestFontBytes()));
  PublishMainFile(file);
  vCFont* font = nullptr;
  ASSERT_EQ(vCFont::FindOrLoad(&font, u"Liberation Sans"), kResultSuccess);
  // Both sources hold the same typeface, so the family cannot tell them apart. Id 7 can, since
  // FindOrLoad passes 0 for an installed font, and so can the kept bytes.
  EXPECT_EQ(font->GetResourceId(), 7);
  EXPECT_EQ(font->GetFontBytes().size, static_cast<int32_t>(TestFontBytes().size()));
  EXPECT_EQ(FamilyOf(font), u"Liberation Sans");
}

TEST_F(FontResource, UnknownStyledNameIsServedByTheFallbackUnderThatName) {
  vCFont* font = nullptr;
  ASSERT_EQ(vCFont::FindOrLoad(&font, u"Nowhere Bold Italic"), kResultSuccess);
  EXPECT_EQ(font->GetName(), u"Nowhere Bold Italic");
  EXPECT_EQ(FamilyOf(font), u"Liberation Sans");
  vCFont* again = nullptr;
  ASSERT_EQ(vCFont::FindOrLoad(&again, u"Nowhere Bold Italic"), kResultSuccess);
  EXPECT_EQ(again, font);
}

TEST_F(FontResource, NothingToServeAndNoFreeType) {
  // Three failures in turn: no installed font, an installed font whose file is missing, and no
  // FreeType.
  plat::HeadlessFonts::Reset();
  vCFont* font = nullptr;
  EXPECT_EQ(vCFont::FindOrLoad(&font, u"Liberation Sans"), kResultResourceNotFound);
  plat::HeadlessFonts::SetInstalled({{u"Liberation Sans", 0, u"\\no\\such\\file.ttf", 0}});
  EXPECT_EQ(vCFont::FindOrLoad(&font, u"Liberation Sans"), kResultCreateFailed);
  // TearDown stops FreeType again, which does nothing once the library cell is null.
  StopFreeType();
  EXPECT_EQ(vCFont::FindOrLoad(&font, u"Liberation Sans"), kResultCreateFailed);
  EXPECT_EQ(LoadSystemFont(u"Liberation Sans", 0), kResultCreateFailed);
  EXPECT_EQ(FontPool().GetCount(), 0);
  EXPECT_EQ(font, nullptr);
}

TEST_F(FontResource, DamagedResourcesAreReportedAndLeaveNoFace) {
  // The rows fail at the byte count, then at the data behind it, then in FreeType. The empty font
  // in the last row has a count of 0, so it skips the read and is refused as a face.
  struct Case {
    std::string data;
    ResultCode code;
    const char16_t* detail;
  } cases[] = {
      {"", kResultResourceReadError, u"Font load size failed."},
      {"\x02", kResultResourceReadError, u"Font failed to load from resources."},
      {test_resources::U32(5000) + "short", kResultResourceReadError, u"Font failed to load from resources."},
      {FontResourceData("not a font at all"), kResultCreateFailed, u"Font failed to create from loaded resources."},
      {FontResourceData(""), kResultCreateFailed, u"Font failed to create from loaded resources."},
  };
  for (const Case& c : cases) {
    ResourceFileBuilder file;
    file.Entry(vCFont::kResourceType, 1, u"Broken", c.data);
    vCMemFile stream;
    file.WriteTo(stream);
    plat::HeadlessDialogs::Reset();
    vCFont font;
    const ResultCode code = font.LoadByName(u"Broken", &stream, nullptr);
    EXPECT_NE(code, kResultSuccess);
    // The read failures may answer the stream's own error, so only the create failure is compared
    // exactly.
    if (c.code == kResultCreateFailed) {
      EXPECT_EQ(code, kResultCreateFailed);
    }
    EXPECT_EQ(font.GetFaceCell(), nullptr);
    EXPECT_EQ(font.GetFontBytes().size, 0);
    const std::vector<plat::MessageBoxRecord> boxes = plat::HeadlessDialogs::MessageBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    const std::u16string& text = boxes[0].text;
    EXPECT_EQ(text.substr(text.size() - std::u16string(c.detail).size()), c.detail);
  }
  // A failed load into the pool leaves nothing behind.
  ResourceFileBuilder file;
  // The count of 4 matches its data here, so the failure comes from FreeType and LoadFontIntoPool
  // deletes the font.
  file.Entry(vCFont::kResourceType, 1, u"Broken", FontResourceData("junk"));
  vCMemFile stream;
  file.WriteTo(stream);
  EXPECT_EQ(LoadFontIntoPool(u"Broken", &stream, nullptr), kResultCreateFailed);
  EXPECT_EQ(LoadFontIntoPool(u"Absent", &stream, nullptr), kResultResourceNotFound);
  EXPECT_EQ(FontPool().GetCount(), 0);
}

TEST_F(FontResource, LoadsByIdWithAnIndex) {
  ResourceFileBuilder file;
  // Another type shares id 3, so a lookup by id alone could return the wrong entry.
  file.Entry(ResourceTag('t', 'e', 'x', 't'), 3, u"Other", "xx");
  file.Entry(vCFont::kResourceType, 3, u"Face", FontResourceData(TestFontBytes()));
  vCMemFile stream;
  file.WriteTo(stream);
  ResourceFileIndex index;
  ASSERT_EQ(index.Read(&stream), kResultSuccess);
  vCFont font;
  ASSERT_EQ(font.LoadById(3, &stream, &index), kResultSuccess);
  EXPECT_EQ(font.GetName(), u"Face");
  EXPECT_NE(font.GetFace(), nullptr);
}

TEST_F(FontResource, OnlyADifferentSizeDropsTheGlyphCache) {
  vCFont* font = nullptr;
  ASSERT_EQ(vCFont::FindOrLoad(&font, u"Liberation Sans"), kResultSuccess);
  EXPECT_EQ(font->SetPixelSize(0, 1.0f), kResultCreateFailed);  // no such size
  ASSERT_EQ(font->SetPixelSize(16, 1.0f), kResultSuccess);
  const FT_Face face = font->GetFace();
  ASSERT_NE(GetOrCreateGlyphCache(face), nullptr);
  font->GetCapitalMetrics().inked_height = 9;

  EXPECT_EQ(font->SetPixelSize(16, 1.0f), kResultSuccess);
  EXPECT_NE(GetGlyphCache(face), nullptr);
  EXPECT_EQ(font->GetCapitalMetrics().inked_height, 9);

  // point_size_ is still -1 after SetPixelSize, so 16.0 counts as a new size and the cache goes.
  EXPECT_EQ(font->SetCharSize(16.0f, 1.0f), kResultSuccess);  // the same pixels, stored otherwise
  EXPECT_EQ(GetGlyphCache(face), nullptr);
  EXPECT_EQ(font->GetCapitalMetrics().inked_height, 0);
  EXPECT_EQ(font->GetPixelSize(), -1);
  EXPECT_EQ(font->GetPointSize(), 16.0f);

  ASSERT_NE(GetOrCreateGlyphCache(face), nullptr);
  // The points are unchanged and the factor alone differs; 16 * 1.5 gives the 24 pixels of width.
  EXPECT_EQ(font->SetCharSize(16.0f, 1.5f), kResultSuccess);
  EXPECT_EQ(GetGlyphCache(face), nullptr);
  EXPECT_EQ(face->size->metrics.x_ppem, 24);
  EXPECT_EQ(face->size->metrics.y_ppem, 16);

  // The font stays in the pool without a face, and both setters then refuse.
  font->ReleaseFace();
  EXPECT_EQ(font->GetFaceCell(), nullptr);
  EXPECT_EQ(font->SetPixelSize(16, 1.0f), kResultCreateFailed);
  EXPECT_EQ(font->SetCharSize(16.0f, 1.0f), kResultCreateFailed);
}

TEST_F(FontResource, KerningPairsComeFromTheDictionaryOnly) {
  vCFont* font = nullptr;
  ASSERT_EQ(vCFont::FindOrLoad(&font, u"Liberation Sans"), kResultSuccess);
  ASSERT_EQ(font->SetPixelSize(32, 1.0f), kResultSuccess);
  FT_Face* cell = font->GetFaceCell();
  // A marker value that shows a miss leaves the output alone.
  FT_Pos value = 12345;
  // The dictionary is still empty, and LookupKerning does not consult the font file's own kerning.
  EXPECT_EQ(font->LookupKerning(cell, 'A', 'V', &value), 1);
  EXPECT_EQ(value, 12345);
  // 2048 units an em at 32 pixels: -152 units is -2.375 pixels, snapped to -2.
  ASSERT_EQ(font->GetKerningPairs().AddKey(new vCFont::CKerning('A', 'V', -152)), kResultSuccess);
  // Added after V although T sorts first, so finding a pair also relies on the dictionary's
  // ordering. The font deletes both pairs.
  ASSERT_EQ(font->GetKerningPairs().AddKey(new vCFont::CKerning('A', 'T', -300)), kResultSuccess);
  EXPECT_EQ(font->LookupKerning(cell, 'A', 'V', &value), 0);
  // -152 + 32 is -120, and clearing the low six bits gives -128, which is -2 pixels.
  EXPECT_EQ(value, -128);
  EXPECT_EQ(font->LookupKerning(cell, 'V', 'A', &value), 1);
}

}  // namespace

namespace {

// On this machine's fontconfig (the build installs fonts-liberation2 and
// fonts-crosextra-carlito): the faces rich text asks for by default.
class InstalledFontResource : public font_test::FontTest {
 protected:
  void SetUp() override {
    FontTest::SetUp();
    plat::SelectBackend(plat::Backend::kX11);
  }
  void TearDown() override {
    // The backend is chosen for the whole program, so it is put back for the tests that follow.
    plat::SelectBackend(plat::Backend::kHeadless);
    FontTest::TearDown();
  }
};

TEST_F(InstalledFontResource, DefaultFacesResolveToMetricCompatibleFonts) {
  struct Case {
    const char16_t* name;
    const char* family;
    const char* style;
  } cases[] = {
      {u"Arial", "Liberation Sans", "Regular"},
      {u"Arial Bold", "Liberation Sans", "Bold"},
      {u"Calibri", "Carlito", "Regular"},
      {u"Unheard Of Italic", "Liberation Sans", "Italic"},
  };
  for (const Case& c : cases) {
    vCFont* font = nullptr;
    ASSERT_EQ(vCFont::FindOrLoad(&font, c.name), kResultSuccess);
    // The font answers to the requested name; the face shows which family and style served it.
    EXPECT_EQ(font->GetName(), c.name);
    ASSERT_NE(font->GetFace(), nullptr);
    EXPECT_STREQ(font->GetFace()->family_name, c.family);
    EXPECT_STREQ(font->GetFace()->style_name, c.style);
  }
}

}  // namespace

namespace {

// The program's resource file ships the faces the interface names.
TEST_F(FontResource, TheProgramsResourceFileHoldsTheHelveticaFaces) {
  std::ifstream in(std::string(TINTORA_RESOURCES_DIR) + "/system.vrf", std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  ASSERT_FALSE(bytes.empty());
  main_.Reset();
  main_.WriteRaw(bytes.data(), static_cast<int32_t>(bytes.size()));
  // Writing leaves the position at the end, and the index is read from the start.
  main_.Rewind();
  ResourceFileIndex index;
  ASSERT_EQ(index.Read(&main_), kResultSuccess);
  SetAppResourceFiles({&main_, &index, nullptr, nullptr});
  plat::HeadlessFonts::Reset();  // nothing installed: the resources must serve
  struct Case {
    const char16_t* name;
    const char* style;
  } cases[] = {{u"Helvetica", "Regular"},
               {u"Helvetica Bold", "Bold"},
               {u"Helvetica Italic", "Italic"},
               {u"Helvetica Bold Italic", "Bold Italic"}};
  for (const Case& c : cases) {
    vCFont* font = nullptr;
    ASSERT_EQ(vCFont::FindOrLoad(&font, c.name), kResultSuccess);
    // Bytes are kept only for fonts loaded from a resource or stream, so the size also shows that
    // no installed font was used.
    EXPECT_GT(font->GetFontBytes().size, 100000);
    EXPECT_EQ(FamilyOf(font), u"Liberation Sans");
    EXPECT_STREQ(font->GetFace()->style_name, c.style);
  }
  // The renderer's default font and its styles come from there.
  CTextRenderer renderer;
  renderer.pixel_size = 16;
  renderer.bold = 1;
  EXPECT_GT(renderer.MeasureWidth(u"Hello"), 39);
  // The bold flag makes the renderer add the style word to its default font name.
  EXPECT_EQ(renderer.font->GetName(), u"Helvetica Bold");
  // The index is local to this test, so it is withdrawn before it goes out of scope.
  SetAppResourceFiles({});
}

}  // namespace
