#include "platform/drops.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/events.h"

namespace {

TEST(Drops, LocalPathsOfAUriList) {
  struct Case {
    const char* list;
    std::vector<std::string> paths;
  };
  const Case cases[] = {
      {"file:///home/ann/Sketch.ptg\r\nfile:///tmp/a%20b.png\r\n", {"/home/ann/Sketch.ptg", "/tmp/a b.png"}},
      {"# a comment\r\nfile:///x\n", {"/x"}},
      {"file://localhost/srv/one\r\nfile://atelier/srv/two\r\nfile://elsewhere/srv/three\r\n",
       {"/srv/one", "/srv/two"}},
      {"FILE:/short/form", {"/short/form"}},
      {"file:///%C3%96l.ptg", {"/\xc3\x96l.ptg"}},
      // Not local files, or not paths at all.
      {"http://example.org/a.png\r\nfile:relative\r\nfile://atelier\r\n", {}},
      {"file:///broken%2\r\nfile:///nul%00byte\r\nfile:///bad%zzescape\r\n", {}},
      {"file:///a.png?query#part", {"/a.png"}},
      {"", {}},
  };
  for (const Case& c : cases) EXPECT_EQ(plat::LocalPathsOfUriList(c.list, "atelier"), c.paths) << c.list;
}

TEST(Drops, ADropIsTakenOnce) {
  plat::ResetMessageQueue();
  const plat::WindowHandle window = plat::CreateNativeWindow();
  ASSERT_TRUE(plat::PostDroppedFiles(window, {u"\\a", u"\\b"}));
  EXPECT_FALSE(plat::PostDroppedFiles(nullptr, {u"\\a"}));
  plat::Message message;
  ASSERT_TRUE(plat::PeekMessage(message, window, plat::kDropFilesMessage, plat::kDropFilesMessage, true));
  EXPECT_EQ(plat::TakeDroppedFiles(message.wparam), (std::vector<std::u16string>{u"\\a", u"\\b"}));
  EXPECT_TRUE(plat::TakeDroppedFiles(message.wparam).empty());
  EXPECT_TRUE(plat::TakeDroppedFiles(9999).empty());
  plat::DestroyNativeWindow(window);
  plat::ResetMessageQueue();
}

}  // namespace
