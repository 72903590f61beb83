#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/script/script_language_test_support.h"

namespace files_test {

using script_language_test::Boxes;
using script_language_test::PlayedScript;
using script_language_test::Scopes;

const std::u16string kHold = u"Wait: 1:0.000s";
constexpr uint32_t kHoldMs = 60000;

class ScriptFiles : public PlayedScript {
 protected:
  std::vector<std::string> Play(const std::vector<std::u16string>& lines, int32_t answer = 0) {
    plat::HeadlessDialogs::Reset();
    if (answer != 0) plat::HeadlessDialogs::QueueMessageBoxAnswer(answer);
    std::vector<std::u16string> all = lines;
    all.push_back(kHold);
    Load(all);
    PlayToWait(kHoldMs, 2000);
    return Boxes();
  }
};

TEST_F(ScriptFiles, AFileOfTheScriptsFolderIsWrittenAndReadBack) {
  const std::vector<std::string> boxes = Play({
      u"file f;",
      u"flag opened = f.Open(\"data.bin\");",
      u"flag w1 = f.WriteUint16(0x1234); flag w2 = f.WriteInt32(-2); flag w3 = f.WriteInt8(200);",
      u"flag w4 = f.WriteAsciiString(\"abc\");",
      u"int len = f.Length(); string pos = f.Pos();",
      u"f.SetPos(0);",
      u"int a = f.ReadUint16(); int b = f.ReadInt32(); int c = f.ReadInt8(); string line = f.ReadAsciiString();",
      u"int past = f.ReadUint32();",
      u"flag closed = f.Close(); int shut = f.ReadUint8();",
      u"string nm = f.Name();",
      u"file g;",
      u"flag again = g.Open(\"data.bin\", true); f.SetLength(1); int first = g.ReadUint8(); g.Close();",
      u"file h; flag ho = h.Open(\"text.bin\"); string p0 = h.Pos();",
      u"h.WriteString(\"xy\"); h.WriteUint16(0); h.WriteUint16(0x41); h.SetPos(0);",
      u"string back = h.ReadString(); int hl = h.Length(); int after = h.ReadUint16();",
  });
  EXPECT_TRUE(boxes.empty()) << testing::PrintToString(boxes);
  const std::vector<std::pair<const char16_t*, const char*>> values = {
      {u"opened", "flag 1"}, {u"w1", "flag 1"},   {u"w4", "flag 1"},   {u"len", "int 12"},
      {u"pos", "string 12"}, {u"a", "int 4660"},  {u"b", "int -2"},    {u"c", "int -56"},
      {u"past", "int 0"},    {u"closed", "flag 1"}, {u"shut", "int 0"}, {u"nm", "string data"},
      {u"again", "flag 1"},  {u"first", "int 52"}, {u"line", "string abc"},
      {u"ho", "flag 1"},     {u"p0", "string 0"},  {u"back", "string xy\r\n"}, {u"hl", "int 12"},
      {u"after", "int 65"},
  };
  for (const auto& [name, value] : values) EXPECT_EQ(Value(name), value) << Scopes::Narrow(name);
}

TEST_F(ScriptFiles, AFileOutsideTheScriptsFoldersIsTheUsersToAllow) {
  // The user says No: nothing is opened; the question names the file.
  std::vector<std::string> boxes = Play({u"file f;", u"flag opened = f.Open(\"/etc/passwd\", true);"},
                                        plat::kMessageBoxAnswerNo);
  ASSERT_EQ(boxes.size(), 1u) << testing::PrintToString(boxes);
  EXPECT_NE(boxes[0].find("\\etc\\passwd"), std::string::npos) << boxes[0];
  EXPECT_EQ(Value(u"opened"), "flag 0");
  (void)manager.Stop();
  // A path that climbs out of the folder asks too.
  boxes = Play({u"file f;", u"flag opened = f.Open(\"..\\\\x.bin\");"}, plat::kMessageBoxAnswerNo);
  EXPECT_EQ(boxes.size(), 1u) << testing::PrintToString(boxes);
  EXPECT_EQ(Value(u"opened"), "flag 0");
  (void)manager.Stop();
  // A file variable takes no initial value.
  boxes = Play({u"file f = 3;"});
  EXPECT_NE(manager.GetState(), kScriptPlaying);
  bool reported = false;
  for (const std::string& box : boxes) reported = reported || box.find("Cannot copy a file variable") != std::string::npos;
  EXPECT_TRUE(reported) << testing::PrintToString(boxes);
}

}  // namespace files_test
