/*
 * Plays short scripts that use file variables and file functions, then checks what they left
 * behind: the message boxes shown, the script variables as "kind value" text, and the files on
 * disk. Answers to questions are queued before playing and used up in order, so the number and
 * order of questions matter as much as the results. Relative names in the scripts land in folder_,
 * where the tests also place and look for files directly.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/script/script_language_test_support.h"

namespace files_test {

using script_language_test::Boxes;
using script_language_test::PlayedScript;
using script_language_test::Scopes;

using script_language_test::kHold;
using script_language_test::kHoldMs;

class ScriptFiles : public PlayedScript {
 protected:
  // An answer of 0 means that no question is expected and queues nothing.
  std::vector<std::string> Play(const std::vector<std::u16string>& lines, int32_t answer = 0) {
    return Play(lines, answer != 0 ? std::vector<int32_t>{answer} : std::vector<int32_t>{});
  }
  std::vector<std::string> Play(const std::vector<std::u16string>& lines, const std::vector<int32_t>& answers) {
    return PlayToHold(lines, answers);
  }
};

// Bytes are written and read back in the same order, with the values chosen to show width, sign
// and line ends. The second half reopens the file through another variable and repeats the round
// trip with UTF-16 text.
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
  // An empty list shows both that the script's own folder raises no question and that no script
  // error was reported.
  EXPECT_TRUE(boxes.empty()) << testing::PrintToString(boxes);
  // Length 12 is 2 + 4 + 1 bytes for the numbers and 5 for "abc" with its line end. The second
  // file is also 12: "xy" and its line end take 8 bytes, the two 16-bit numbers 4. The first byte
  // of 0x1234 is 0x34, hence 52, and Name leaves out the extension.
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
  // Asserted, not just expected, because the next check indexes the first box.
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
  // The refused declaration must also keep the script from playing on, beyond showing its message.
  EXPECT_NE(manager.GetState(), kScriptPlaying);
  bool reported = false;
  // The message may come among other boxes, so it is looked for in each of them.
  for (const std::string& box : boxes) reported = reported || box.find("Cannot copy a file variable") != std::string::npos;
  EXPECT_TRUE(reported) << testing::PrintToString(boxes);
}

// The calls build on each other: b.txt is copied, renamed to c.txt, moved to d.txt and deleted. A
// refused or failed step in that chain would change the questions after it.
TEST_F(ScriptFiles, TheFileFunctionsCopyFreelyAndDeleteRenameAndMoveOnlyWhenTheUserSaysYes) {
  {
    // The inner block closes the stream, so the bytes are on disk before the script plays.
    std::ofstream out(folder_ / "a.txt", std::ios::binary);
    out << "abc";
  }
  const std::vector<std::string> boxes =
      Play({u"flag has = FileExists(\"a.txt\"); flag none = FileExists(\"b.txt\");",
            u"flag copied = FileCopy(\"a.txt\", \"b.txt\"); flag over = FileCopy(\"a.txt\", \"b.txt\");",
            u"flag nothing = FileDelete(\"missing.txt\"); flag lost = FileRename(\"missing.txt\", \"m.txt\");",
            u"flag renamed = FileRename(\"b.txt\", \"c.txt\");",
            u"flag kept = FileDelete(\"a.txt\");",
            u"flag moved = FileMove(\"c.txt\", \"d.txt\");",
            u"FileDelete(\"d.txt\");"},
           {plat::kMessageBoxAnswerYes, plat::kMessageBoxAnswerNo, plat::kMessageBoxAnswerYes, plat::kMessageBoxAnswerYes});
  // Each change asked, naming its files; a missing file asked nothing.
  ASSERT_EQ(boxes.size(), 4u) << testing::PrintToString(boxes);
  // In the order of the four answers: Yes to the rename, No to deleting a.txt, Yes to the move and
  // Yes to the last delete. The move is recognised by its target, which shows that the question
  // names that too.
  const std::vector<std::pair<const char*, const char*>> asked = {
      {"rename", "b.txt"}, {"delete", "a.txt"}, {"move", "d.txt"}, {"delete", "d.txt"}};
  for (size_t i = 0; i < asked.size(); ++i) {
    EXPECT_NE(boxes[i].find(asked[i].first), std::string::npos) << boxes[i];
    EXPECT_NE(boxes[i].find(asked[i].second), std::string::npos) << boxes[i];
  }
  // The second copy gives 0 because b.txt exists by then and is not overwritten. Deleting a
  // missing file counts as done and gives 1, while renaming one gives 0.
  const std::vector<std::pair<const char16_t*, const char*>> values = {
      {u"has", "flag 1"},     {u"none", "flag 0"}, {u"copied", "flag 1"}, {u"over", "flag 0"},
      {u"nothing", "flag 1"}, {u"lost", "flag 0"}, {u"renamed", "flag 1"}, {u"kept", "flag 0"},
      {u"moved", "flag 1"},
  };
  for (const auto& [name, value] : values) EXPECT_EQ(Value(name), value) << Scopes::Narrow(name);
  // Only a.txt is left, kept by the No. That d.txt is gone shows that FileDelete also works as a
  // statement.
  EXPECT_TRUE(std::filesystem::exists(folder_ / "a.txt"));
  EXPECT_FALSE(std::filesystem::exists(folder_ / "b.txt"));
  EXPECT_FALSE(std::filesystem::exists(folder_ / "c.txt"));
  EXPECT_FALSE(std::filesystem::exists(folder_ / "d.txt"));
}

TEST_F(ScriptFiles, TheFileFunctionsAskBeforeLookingOrCopyingOutsideTheScriptsFolders) {
  {
    std::ofstream out(folder_ / "a.txt", std::ios::binary);
    out << "abc";
  }
  // FileExists asks only about a file that is there, so the first question depends on the machine
  // having /etc/hostname. In the copy, a.txt lies in the script's folder and passes unasked; the
  // one question is about the target.
  const std::vector<std::string> boxes =
      Play({u"flag seen = FileExists(\"/etc/hostname\"); flag out = FileCopy(\"a.txt\", \"/var/a.txt\");"},
           {plat::kMessageBoxAnswerNo, plat::kMessageBoxAnswerNo});
  ASSERT_EQ(boxes.size(), 2u) << testing::PrintToString(boxes);
  EXPECT_NE(boxes[0].find("\\etc\\hostname"), std::string::npos) << boxes[0];
  EXPECT_NE(boxes[1].find("\\var\\a.txt"), std::string::npos) << boxes[1];
  EXPECT_EQ(Value(u"seen"), "flag 0");
  EXPECT_EQ(Value(u"out"), "flag 0");
  EXPECT_FALSE(std::filesystem::exists("/var/a.txt"));
}

// Choosing in a dialog is permission enough, so no message box may appear.
TEST_F(ScriptFiles, TheFileDialogsOpenTheFileTheUserChooses) {
  const std::u16string chosen = tintora_test::PathBelow(folder_, "chosen.bin");
  plat::FileDialogAnswer answer;
  answer.outcome = plat::FileDialogOutcome::kChosen;
  answer.path = chosen;
  // Dialog answers outlive a test, so leftovers are cleared before two are queued for four
  // dialogs; the last two find none and count as cancelled.
  plat::HeadlessDialogs::Reset();
  plat::HeadlessDialogs::QueueFileDialogAnswer(answer);  // the save dialog
  plat::HeadlessDialogs::QueueFileDialogAnswer(answer);  // the open dialog
  Load({u"file f; flag saved = f.SaveDialog(\"out.bin\"); f.WriteUint8(7); f.Close();",
        u"file g; flag loaded = g.LoadDialog(); int b = g.ReadUint8(); flag readOnly = g.WriteUint8(1);",
        u"file h; flag cancelled = h.SaveDialog(\"other.bin\"); string named = h.FullPath();",
        u"flag none = h.LoadDialog();", kHold});
  PlayToWait(kHoldMs, 100);
  EXPECT_TRUE(Boxes().empty()) << testing::PrintToString(Boxes());
  // The fourth dialog appears because the cancelled save cleared the path of h; had the suggested
  // name stayed, LoadDialog would have opened that without asking.
  EXPECT_EQ(plat::HeadlessDialogs::FileDialogs().size(), 4u);
  const std::vector<std::pair<const char16_t*, const char*>> values = {
      {u"saved", "flag 1"},     {u"loaded", "flag 1"}, {u"b", "int 7"},       {u"readOnly", "flag 0"},
      {u"cancelled", "flag 0"}, {u"named", "string "}, {u"none", "flag 0"},
  };
  for (const auto& [name, value] : values) EXPECT_EQ(Value(name), value) << Scopes::Narrow(name);
  // One byte: the 7 was written, and the write through the file opened for reading added nothing.
  EXPECT_EQ(std::filesystem::file_size(folder_ / "chosen.bin"), 1u);
}

}  // namespace files_test
