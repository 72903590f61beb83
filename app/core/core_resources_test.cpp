#include <gtest/gtest.h>

#include "app/core/app_core_test_support.h"
#include "framework/core/string_table.h"
#include "framework/core/resource_pool.h"
#include "framework/core/text_list.h"
#include "framework/text_widgets/font_resource.h"

namespace {

using core_test::CoreFolderTest;
using core_test::TestApp;

TEST(LanguageTable, IndexesGiveTheirFolderCodes) {
  const char16_t* expected[16] = {u"EN", u"FR", u"DE", u"IT", u"ES", u"NL", u"RU", u"SCN",
                                  u"CN", u"JA", u"ES", u"TR", u"PT", u"PB", u"ESLA", u"KO"};
  for (int32_t i = 0; i < 16; ++i) EXPECT_TRUE(LanguageCodeForIndex(i) == expected[i]) << i;
  EXPECT_TRUE(LanguageCodeForIndex(-1).IsEmpty());
  EXPECT_TRUE(LanguageCodeForIndex(16).IsEmpty());
}

class LanguageChoiceTest : public CoreFolderTest {};

TEST_F(LanguageChoiceTest, TheChoiceFileTheSystemLanguageAndTheFallbackDecide) {
  struct Case {
    std::vector<std::string> folders;
    std::u16string choice;  // empty: no choice file
    int32_t system_index;
    std::u16string language;
  };
  const Case cases[] = {
      {{"EN", "DE"}, u"", 2, u"DE"},           // a German system
      {{"EN", "FR"}, u"", 2, u"EN"},           // ... without its folder
      {{"NL", "IT"}, u"", -1, u"IT"},          // unknown system language, no EN: the first folder, sorted
      {{"EN", "ES"}, u"", 10, u"ES"},          // a Greek system
      {{"EN", "FR"}, u"??", 1, u"FR"},         // the automatic choice
      {{"EN", "FR"}, u"FR", 0, u"FR"},         // a stored choice beats the system
      {{"EN", "DE"}, u"de", 0, u"DE"},         // the folder's own spelling is used
      {{"EN", "DE"}, u"XX", 2, u"EN"},         // a stored folder that is gone
      {{"de", "fr"}, u"", -1, u"de"},          // the fallback names the real folder
  };
  for (const Case& c : cases) {
    std::filesystem::remove_all(root_ / "program");
    std::filesystem::remove_all(root_ / "data");
    MakeLanguages(c.folders);
    if (!c.choice.empty()) Make("data/Vantrel Design/TintoraTest/language.lng", core_test::Utf16Bytes(c.choice));
    TestApp app;
    app.language_index = c.system_index;
    ASSERT_EQ(app.LoadCoreResources(), kResultSuccess);
    EXPECT_TRUE(app.GetLanguageName() == c.language.c_str()) << std::string(c.choice.begin(), c.choice.end());
    EXPECT_TRUE(app.GetLanguageStringFilePath() ==
                (u"Languages:" + c.language + u":system.vsf").c_str());
    // The language's own string file was loaded.
    vCString caption;
    GetResourceString(caption, 1010024, 0);
    EXPECT_TRUE(caption == u"Creation failed");
  }
  EXPECT_TRUE(plat::HeadlessDialogs::MessageBoxes().empty());
}

TEST_F(LanguageChoiceTest, MissingFilesAndFoldersAreReported) {
  {
    TestApp app;  // no ImmutableStrings
    EXPECT_EQ(app.LoadCoreResources(), kResultCreateFailed);
  }
  MakeStrings("Languages/ImmutableStrings.vsf", core_test::ImmutableStrings());
  {
    TestApp app;  // no language folder: reported, start-up goes on, then no version file
    EXPECT_EQ(app.LoadCoreResources(), kResultCreateFailed);
    EXPECT_TRUE(app.GetLanguageName().IsEmpty());
  }
  const auto boxes = plat::HeadlessDialogs::MessageBoxes();
  ASSERT_EQ(boxes.size(), 3u);
  EXPECT_NE(boxes[0].text.find(u"ImmutableStrings resource file"), std::u16string::npos);
  EXPECT_NE(boxes[1].text.find(u"couldn't find any languages"), std::u16string::npos);
  EXPECT_NE(boxes[2].text.find(u"Version resource file"), std::u16string::npos);
}

TEST_F(LanguageChoiceTest, SwitchingStoresTheChoiceAndShowsTheNotice) {
  MakeLanguages({"EN", "FR"});
  MakeStrings("Languages/FR/system.vsf", {{5, "TN3_LanguageChangeNotification", u"Redemarrez"}});
  TestApp app;
  ASSERT_EQ(app.LoadCoreResources(), kResultSuccess);
  ASSERT_EQ(app.GetLanguageFolders().count, 2);

  EXPECT_EQ(app.SwitchLanguage(1), kResultSuccess);  // FR, sorted after EN
  EXPECT_EQ(UserFile("language.lng"), core_test::Utf16Bytes(u"FR"));
  EXPECT_EQ(app.SwitchLanguage(0), kResultSuccess);  // EN has no notice entry
  EXPECT_EQ(app.SwitchLanguage(kdw::kAutomaticLanguageValue), kResultSuccess);
  EXPECT_EQ(UserFile("language.lng"), core_test::Utf16Bytes(u"??"));
  EXPECT_EQ(app.SwitchLanguage(7), static_cast<ResultCode>(kdw::kUnknownLanguageText));
  EXPECT_TRUE(app.GetLanguageName() == u"??");

  const auto boxes = plat::HeadlessDialogs::MessageBoxes();
  ASSERT_EQ(boxes.size(), 3u);
  EXPECT_EQ(boxes[0].text, u"Redemarrez");
  EXPECT_EQ(boxes[0].caption, u"Message");
  EXPECT_EQ(boxes[1].text, u"Please restart Tintora for changes to take effect.");
  EXPECT_EQ(boxes[2].text, u"Please restart Tintora for changes to take effect.");  // 0xB2D05E01 missing
}

TEST_F(LanguageChoiceTest, TheMenuListsNamedLanguagesAfterTheAutomaticEntry) {
  MakeLanguages({"EN", "FR"});
  MakeStrings("Languages/ZZ/system.vsf", {{7, "Other", u"x"}});  // names no language
  core_test::FakeLink link;  // outlives the application
  TestApp app;
  ASSERT_EQ(app.LoadCoreResources(), kResultSuccess);
  CTextList list;
  ASSERT_EQ(app.BuildLanguageMenu(&list), kResultSuccess);  // no UI manager: no automatic entry
  EXPECT_EQ(list.GetCount(), 2);
  link.ui_strings = {{kdw::kCommandAutoDetectLanguage, u"Automatic"}, {kdw::kCommandMenuSeparator, u"-"}};
  app.UseLink(link);
  ASSERT_EQ(app.BuildLanguageMenu(&list), kResultSuccess);
  ASSERT_EQ(list.GetCount(), 4);
  std::vector<int32_t> values;
  for (int32_t i = 0; i < list.GetCount(); ++i) values.push_back(list.GetValue(i));
  EXPECT_EQ(values, (std::vector<int32_t>{static_cast<int32_t>(kdw::kCommandAutoDetectLanguage),
                                           static_cast<int32_t>(kdw::kCommandMenuSeparator), 0, 1}));
}

TEST_F(LanguageChoiceTest, ProviderOverridesReplaceTextsUnlessEitherIsMissing) {
  MakeLanguages({"EN"});
  MakeStrings("Languages/EN/system.vsf",
              {{kdw::kWebLinkText, "Link", u"https://old"}, {kdw::kPlaceholderText, "P", u"See @@ and @@"},
               {kdw::kPlaceholderValueText, "V", u"here"}, {kdw::kDownloadUpdateText, "D", u"Download"}});
  MakeStrings("Languages/provider.vsf", {{1, "OEM_WebLink", u"https://provider"},
                                         {2, "TN3_DownloadUpdate", u"%%missing"},
                                         {3, "OEM_GeneralSupportSite", u"https://support"},
                                         {4, "OEM_StartupFailure", u"Call us"}});
  TestApp app;
  ASSERT_EQ(app.LoadCoreResources(), kResultSuccess);
  vCString text;
  EXPECT_TRUE(GetResourceString(text, kdw::kWebLinkText, 0) == u"https://provider");
  EXPECT_TRUE(GetResourceString(text, kdw::kDownloadUpdateText, 0) == u"Download");
  EXPECT_TRUE(IsMissingString(GetResourceString(text, kdw::kSupportSiteText, 0)));  // no text to replace
  EXPECT_TRUE(GetResourceString(text, kdw::kPlaceholderText, 0) == u"See here and here");
  EXPECT_TRUE(app.GetStartupFailureText() == u"Call us");
}


class BaseFontTest : public CoreFolderTest {
 protected:
  void SetUp() override {
    CoreFolderTest::SetUp();
    ASSERT_EQ(StartFreeType(), kResultSuccess);
    MakeLanguages({"EN"});
    std::vector<core_test::StringEntry> strings = core_test::ImmutableStrings();
    strings.emplace_back(202, "BaseFont", u"base.ttf");
    MakeStrings("Languages/ImmutableStrings.vsf", strings);
  }
  void TearDown() override {
    StopFreeType();
    CoreFolderTest::TearDown();
  }
  static std::string FontBytes() {
    return tintora_test::ContentBelow(std::filesystem::path(TINTORA_FONTS_DIR),
                                      "liberation_sans_regular.ttf");
  }
};

TEST_F(BaseFontTest, TheLanguagesFontComesFirstThenTheResources) {
  const std::string font = FontBytes();
  ASSERT_GT(font.size(), 1000u);
  const char* const places[] = {"program/Resources/Languages/EN/base.ttf", "program/Resources/base.ttf"};
  for (const char* place : places) {
    Make(place, font);
    {
      TestApp app;
      ASSERT_EQ(app.LoadCoreResources(), kResultSuccess) << place;
      vCFont* base = FindPooledByName<vCFont>(kResourcePoolFonts, vCString(u"TN3_BaseFont"));
      ASSERT_NE(base, nullptr) << place;
      EXPECT_NE(base->GetFace(), nullptr);
    }
    std::filesystem::remove(root_ / place);
  }
  // The language's own file wins over a broken one in the resources.
  Make("program/Resources/Languages/EN/base.ttf", font);
  Make("program/Resources/base.ttf", "not a font");
  {
    TestApp app;
    EXPECT_EQ(app.LoadCoreResources(), kResultSuccess);
  }
  EXPECT_TRUE(plat::HeadlessDialogs::MessageBoxes().empty());
}

TEST_F(BaseFontTest, AMissingFileIsNoFailureAFileThatIsNoFontIs) {
  {
    TestApp app;
    EXPECT_EQ(app.LoadCoreResources(), kResultSuccess);
    EXPECT_EQ(FindPooledByName<vCFont>(kResourcePoolFonts, vCString(u"TN3_BaseFont")), nullptr);
  }
  Make("program/Resources/base.ttf", "not a font");
  {
    TestApp app;
    EXPECT_EQ(app.LoadCoreResources(), kResultCreateFailed);
    EXPECT_EQ(FindPooledByName<vCFont>(kResourcePoolFonts, vCString(u"TN3_BaseFont")), nullptr);
  }
  EXPECT_TRUE(plat::HeadlessDialogs::MessageBoxes().empty()) << "the caller reports, not the font";
}

}  // namespace
