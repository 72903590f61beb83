// Resource packages: the bytes the writer puts out, what the reader takes and
// refuses, the tool numbering of older packages, and installation into the
// user's folders (clashes, exclusions, reinstalling, records) with no file
// ever written outside them, whatever names a package carries.
#include "app/ui/resource_packages.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "app/ui/command_table.h"
#include "app/ui/command_test_support.h"
#include "app/ui/package_test_support.h"
#include "app/ui/panes/pane.h"
#include "app/ui/panes/pane_factory.h"
#include "app/ui/ui_setup_records.h"
#include "framework/core/file_stream.h"
#include "framework/core/mem_file.h"
#include "platform/dialogs.h"
#include "platform/testing/scoped_environment.h"
#include "platform/testing/temp_folder.h"

namespace resource_packages_test {
namespace {

using package_test::RawFile;
using package_test::RawGroup;
using package_test::RawPackage;

// Above INT32_MAX, so where a tool is held as int32_t the tests cast it and it turns negative. In
// a version 1 package the same number stands for another tool, which is why
// ToolPresetGroupsReadTheirToolByTheVersion uses it both as a result and as an input.
constexpr uint32_t kOilBrush = 0xB2DFA072u;

// A file that can't be opened reads as an empty string, so comparing with non-empty contents also
// checks that the file exists.
std::string ReadAll(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Creates missing parent folders and replaces an existing file whole. The stream is a temporary,
// closed at the end of the statement, so the bytes are on disk before the next line reads them.
void WriteAll(const std::filesystem::path& path, const std::string& bytes) {
  std::filesystem::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << bytes;
}

// Every regular file below the folder, relative to it, sorted.
std::vector<std::string> FilesBelow(const std::filesystem::path& folder) {
  std::vector<std::string> files;
  // A folder that was never created counts as empty. Tests rely on this to say that nothing was
  // installed.
  if (!std::filesystem::exists(folder)) return files;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
    // is_regular_file() follows links, so links need their own check. The iterator doesn't descend
    // into linked folders by default either, so a file reached through a link is listed only at
    // its real place.
    if (entry.is_regular_file() && !entry.is_symlink()) {
      files.push_back(std::filesystem::relative(entry.path(), folder).generic_string());
    }
  }
  std::sort(files.begin(), files.end());
  return files;
}

// Keeps the low byte of each character, which is exact for the ASCII names and paths used here and
// lossy for anything above U+00FF.
std::string Narrow(const vCString& text) {
  std::string out;
  for (int32_t i = 0; i < text.GetLength(); ++i) out.push_back(static_cast<char>(text[i]));
  return out;
}

// The little-endian pieces of the expected bytes.
std::string U32(uint32_t v) {
  std::string out;
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
  return out;
}
// Shifts an unsigned copy, so a negative value gives its two's complement bytes. 66 becomes 0x42
// followed by seven zero bytes.
std::string I64(int64_t v) {
  std::string out;
  for (int i = 0; i < 8; ++i) out.push_back(static_cast<char>((static_cast<uint64_t>(v) >> (8 * i)) & 0xFF));
  return out;
}
// UTF-16 little-endian with a closing line break, and a NUL after it if asked for. The explicit
// length 3 is needed because the string constructor would otherwise stop before the NUL. "Set"
// without the NUL is 5 units, so 10 bytes.
std::string Text(const std::u16string& text, bool nul) {
  std::string out;
  for (char16_t c : text + (nul ? std::u16string(u"\r\n\0", 3) : std::u16string(u"\r\n"))) {
    out.push_back(static_cast<char>(c & 0xFF));
    out.push_back(static_cast<char>(c >> 8));
  }
  return out;
}
// A chunk is a 4-byte tag, an 8-byte payload size that leaves out these 12 bytes, then the
// payload. Chunks nest by passing joined chunks as the payload: Chunk(1, "xyz") takes 15 bytes.
std::string Chunk(uint32_t tag, const std::string& payload) {
  return U32(tag) + I64(static_cast<int64_t>(payload.size())) + payload;
}

// The messages a package sends to its notification target.
class NoteKeeper : public vCCmdTarget {
 public:
  // Keeps messages in order of arrival with their first parameter; the sender and the other two
  // parameters are dropped. Notes pile up over several installations until a test clears them.
  ResultCode HandleMessage(uint32_t message, vCCmdTarget*, int32_t low, int32_t, int32_t) override {
    notes.push_back({message, low});
    return kResultSuccess;
  }
  int32_t Count(uint32_t message) const {
    return static_cast<int32_t>(std::count_if(notes.begin(), notes.end(), [&](const auto& n) { return n.first == message; }));
  }
  std::vector<std::pair<uint32_t, int32_t>> notes;
};

// The reinstall question, as the yes/no dialog answers it.
class QuestionPane : public CTN5Pane {
 public:
  // The tests pass this pane as the sender of kYesNoAnswer. The title id is what marks the answer
  // as belonging to the reinstall question.
  QuestionPane() { titleStringId = package_file::kReinstallQuestion; }
};

// Stands in for the program's UI manager and records what an installation asks of it: collections
// to rescan and yes/no prompts. Other commands go on to the scripted base.
class PackageUIManager : public ui_test::ScriptedUIManager {
 public:
  void RescanCollections(const vCArray<CollectionRescan>& entries) override {
    // Calls and entries are counted apart, so a test can tell one call with one entry from several
    // calls or a repeated kind.
    ++rescans;
    for (int32_t i = 0; i < entries.count; ++i) rescanned.push_back({entries.data[i].kind, entries.data[i].value});
  }
  ResultCode RunToolCommand(CommandId id, int32_t low, int32_t high, vCCmdTarget* sender) override {
    if (id == 0xB2DFA1CAu) {
      // The setup's address travels split over the two 32-bit parameters. The text is copied at
      // once, and no answer is given here: a test that wants one sends kYesNoAnswer to the package
      // itself.
      const auto* setup = PointerFromParam<CTN3YesNoDialogSetup>(low, high);
      questions.push_back(Narrow(setup->message_text));
      return kResultSuccess;
    }
    return ScriptedUIManager::RunToolCommand(id, low, high, sender);
  }
  int32_t rescans = 0;
  std::vector<std::pair<int32_t, int64_t>> rescanned;
  std::vector<std::string> questions;
};

// Gives each test its own folder tree with the user's home, data and documents folders redirected
// into it, so an installation runs on real files without touching the real user's. Install() is
// the usual way in; Entries() and ExpectNothingOutside() check what it left behind.
class PackageFileTest : public ui_test::CommandTestOf<PackageUIManager> {
 protected:
  void SetUp() override {
    CommandTestOf::SetUp();
    root_ = tintora_test::MakeTempFolder("package");
    // With an empty root the paths below would be relative, and the tests would write into the
    // working directory.
    ASSERT_FALSE(root_.empty());
    environment_.Set("HOME", (root_ / "home").string().c_str());
    environment_.Set("XDG_DATA_HOME", (root_ / "data").string().c_str());
    environment_.Set("XDG_DOCUMENTS_DIR", (root_ / "home/Documents").string().c_str());
    std::filesystem::create_directories(root_ / "outside");
    // A file an escaping package could overwrite; ExpectNothingOutside() compares its text later.
    WriteAll(root_ / "outside/keep.txt", "mine");
    // The road of a package without the installer pane, which these tests
    // have no layouts for.
    installer_ = GetPaneClass(kInstallerPaneId);
    (void)RegisterPaneClass(kInstallerPaneId, nullptr);
  }
  void TearDown() override {
    (void)RegisterPaneClass(kInstallerPaneId, installer_);
    CommandTestOf::TearDown();
    // Runs even when SetUp stopped at its assertion, hence the check for an empty root.
    if (!root_.empty()) std::filesystem::remove_all(root_);
  }
  // Lies below the XDG_DATA_HOME set in SetUp, so it must change together with that line.
  std::filesystem::path Resources() const { return root_ / "data/Vantrel Design/T/Resources"; }
  // The full path as a program string. Expected record entries are built from it too, because
  // records hold full paths.
  vCString Program(const std::string& relative) const {
    return vCString(tintora_test::PathBelow(root_, relative).c_str());
  }
  vCFRef Put(const RawPackage& raw, const std::string& relative = "in/pack.tpk") {
    // Overwrites an earlier package at the same path. The default name also decides the record's
    // name: pack.tpk is recorded as "pack".
    WriteAll(root_ / relative, package_test::Bytes(raw));
    return vCFRef(Program(relative));
  }
  // Reads the package from its file and installs it, the keeper listening.
  ResultCode Install(CTN3PackageFile& package, const RawPackage& raw, const PackageFileExclusionList* excluded = nullptr,
                     const std::string& relative = "in/pack.tpk") {
    const vCFRef file = Put(raw, relative);
    const ResultCode read = package.ReadPackageFile(file);
    // A package that can't be read and one that can't be installed both end up in the returned
    // result, so a caller that needs to know which must call the two steps itself.
    if (read != kResultSuccess) return read;
    package.SetNotificationTarget(&keeper_);
    // Success doesn't prove that files were written: if a record with the same identifier exists,
    // the call returns success with only the question asked. Tests that install several different
    // packages therefore give each its own id.
    return package.InstallPackage(excluded, CTN3PackageFile::kInstallFresh);
  }
  std::vector<std::string> Entries(const std::string& record) const {
    vCFile file;
    const vCFRef ref(Program("data/Vantrel Design/T/Resources/Extras/" + record));
    std::vector<std::string> out;
    // A marker entry instead of an empty list, so that a missing record can't pass for a record
    // without entries.
    if (file.Open(&ref, kFileAccessRead) != kResultSuccess) return {"(no record)"};
    vCArray<vCString> entries;
    vCString name;
    // A fatal assertion can't be used in a function that returns a value, so a failure is noted
    // and the entries read so far are still returned.
    EXPECT_EQ(CTN3PackageFile::ReadInstalledRecord(&file, &name, nullptr, nullptr, nullptr, &entries), kResultSuccess);
    for (int32_t i = 0; i < entries.count; ++i) out.push_back(Narrow(entries.data[i]));
    entries.Free();
    return out;
  }
  std::string InStencils(const std::string& name) const {
    return Narrow(Program("data/Vantrel Design/T/Resources/Stencils/Shapes/" + name));
  }
  // Nothing changed outside the user's resources and the package's folder.
  void ExpectNothingOutside() const {
    // Walks the whole temporary root, so a stray file in the home folder or beside the resources
    // is caught too. The path test alone can't show that keep.txt was overwritten, so its text is
    // compared afterwards.
    for (const std::string& file : FilesBelow(root_)) {
      const bool allowed = file.rfind("in/", 0) == 0 || file.rfind("data/Vantrel Design/T/Resources/", 0) == 0 ||
                           file == "outside/keep.txt";
      EXPECT_TRUE(allowed) << file;
    }
    EXPECT_EQ(ReadAll(root_ / "outside/keep.txt"), "mine");
  }

  std::filesystem::path root_;
  tintora_test::ScopedEnvironment environment_;
  // The texts the package code looks up by id. The "@" in the reinstall question comes out as a
  // line break in the prompt, as the tests' expected "Installed before.\nAgain?" shows.
  ui_test::AppStrings strings_{{{150167, u"T"},
                                {150175, u"Resources:Default Resources|Resources"},
                                {231, u"Resources:Stencils|Stencils"},
                                {233, u"Resources:Stickers|Stickers"},
                                {234, u"Resources:Tool Presets|Tool Presets"},
                                {288, u"Resources:Extras|Extras"},
                                {109020, u"Stencils"},
                                {109023, u"Presets"},
                                {0xB2D0605Fu, u"Language Files"},
                                {0xB2D06039u, u"Installed before.@Again?"}}};
  NoteKeeper keeper_;
  static constexpr int32_t kInstallerPaneId = 129000;
  // The pane constructor found in SetUp, kept so that TearDown can put it back for tests that run
  // later in the same process.
  PaneConstructor installer_ = nullptr;
};

// The default group name puts the files into Stencils/Shapes, the folder InStencils() builds its
// paths from.
RawGroup Stencils(std::vector<RawFile> files, std::u16string name = u"Shapes") {
  RawGroup group;
  group.kind = kPackageStencils;
  group.name = name;
  group.files = std::move(files);
  return group;
}

TEST_F(PackageFileTest, TheWriterPutsOutTheChunksByteForByte) {
  WriteAll(root_ / "src/a.png", "xyz");
  CTN3PackageFile package;
  uint8_t id[16];
  // Sixteen different bytes, so a shortened or reordered copy of the identifier would show.
  for (int i = 0; i < 16; ++i) id[i] = static_cast<uint8_t>(i + 1);
  package.SetIdentifier(id);
  package.SetName(u"Set");
  // Never deleted by the test: the package takes the group over in AddGroup().
  auto* group = new CTN3PackageFileGroup(kPackageStencils, vCString(u"Shapes"), -1);
  ASSERT_EQ(group->AddFile(Program("src/a.png")), kResultSuccess);
  // A missing file is refused when it is added, and the refusal leaves the group usable: the
  // expected bytes below hold a.png alone.
  EXPECT_EQ(group->AddFile(Program("src/gone.png")), kResultBadParameter);
  ASSERT_EQ(package.AddGroup(group), kResultSuccess);
  // A smaller package replaces a larger file whole.
  WriteAll(root_ / "out/set.tpk", std::string(5000, 'x'));
  ASSERT_EQ(package.WritePackageFile(vCFRef(Program("out/set.tpk"))), kResultSuccess);

  // The package stores the full source path. The reader cuts it down to the last component, which
  // is why "a.png" is expected when it is read back.
  const std::u16string source = tintora_test::PathBelow(root_, "src/a.png");
  // The order of the chunks is part of the check: the identifier, tag 7, comes right after the
  // header and before the version, tag 1. Texts inside a group end with a NUL and those of the
  // package itself don't. The group's tool, -1, is stored as 0xFFFFFFFF.
  const std::string expected =
      Chunk(0, Text(u"TINTORA 4 RESOURCE PACKAGE FILE", false)) + Chunk(7, std::string(reinterpret_cast<char*>(id), 16)) +
      Chunk(1, U32(2)) + Chunk(2, Text(u"Set", false)) + Chunk(3, Text(u"", false)) + Chunk(4, Text(u"", false)) +
      Chunk(6, Chunk(0, U32(3)) + Chunk(1, Text(u"Shapes", true)) + Chunk(2, U32(0xFFFFFFFFu)) +
                   Chunk(3, Chunk(0, Text(source, true)) + Chunk(1, "xyz")));
  const std::string written = ReadAll(root_ / "out/set.tpk");
  EXPECT_EQ(written, expected);
  // The header text has 31 characters; with the line break that is 33 units, or 66 bytes. The size
  // starts at offset 4, behind the tag.
  EXPECT_EQ(written.substr(4, 8), I64(66)) << "the header's size";
  EXPECT_EQ(FilesBelow(root_ / "out"), std::vector<std::string>{"set.tpk"}) << "nothing left beside it";

  // Read back, with the identifier it was written with.
  CTN3PackageFile read;
  ASSERT_EQ(read.ReadPackageFile(vCFRef(Program("out/set.tpk"))), kResultSuccess);
  EXPECT_EQ(Narrow(read.GetName()), "Set");
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(read.GetIdentifier()), 16),
            std::string(reinterpret_cast<char*>(id), 16));
  ASSERT_EQ(read.GetGroupCount(), 1);
  EXPECT_EQ(read.GetGroup(0)->GetKind(), kPackageStencils);
  EXPECT_EQ(Narrow(read.GetGroup(0)->GetName()), "Shapes");
  ASSERT_EQ(read.GetGroup(0)->GetFileCount(), 1);
  EXPECT_EQ(Narrow(read.GetGroup(0)->GetFileData(0)->GetFileName()), "a.png");
}

TEST_F(PackageFileTest, ANewPackageGetsAnIdentifierOnceAndOneWithoutGroupsIsNotWritten) {
  CTN3PackageFile package;
  // The refusal comes before the target is created, so no empty file is left at the path.
  EXPECT_EQ(package.WritePackageFile(vCFRef(Program("out/empty.tpk"))), kResultBadParameter);
  EXPECT_FALSE(std::filesystem::exists(root_ / "out/empty.tpk"));
  WriteAll(root_ / "src/a.png", "xyz");
  auto* group = new CTN3PackageFileGroup(kPackageStencils, vCString(u"Shapes"), -1);
  ASSERT_EQ(group->AddFile(Program("src/a.png")), kResultSuccess);
  ASSERT_EQ(package.AddGroup(group), kResultSuccess);
  // Nothing has made this folder yet, since the refused write above left nothing behind.
  std::filesystem::create_directories(root_ / "out");
  ASSERT_EQ(package.WritePackageFile(vCFRef(Program("out/one.tpk"))), kResultSuccess);
  const std::string first(reinterpret_cast<const char*>(package.GetIdentifier()), 16);
  // The package was given no identifier, so this one was made during the write and stays readable
  // from the object afterwards.
  EXPECT_NE(first, std::string(16, '\0'));
  ASSERT_EQ(package.WritePackageFile(vCFRef(Program("out/two.tpk"))), kResultSuccess);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(package.GetIdentifier()), 16), first);
  // Equal bytes show that the second write kept the identifier and that nothing else in the file
  // varies from one write to the next.
  EXPECT_EQ(ReadAll(root_ / "out/one.tpk"), ReadAll(root_ / "out/two.tpk"));
}

TEST_F(PackageFileTest, TheReaderFindsTheHeaderEarlyAndRefusesWhatIsDamaged) {
  struct Case {
    const char* what;
    std::string bytes;
    ResultCode expected;
  };
  RawPackage good;
  good.groups = {Stencils({{u"C:\\Work\\a.png", "xyz"}})};
  const std::string body = package_test::Bytes(good);
  std::string filler;
  // Each filler chunk is 12 + 4 = 16 bytes, so the first 16 bytes are exactly one chunk and the
  // header after them is the second. All eight put it ninth, which is too late. Tag 9 itself is
  // passed over without an error.
  for (int i = 0; i < 8; ++i) filler += Chunk(9, U32(static_cast<uint32_t>(i)));
  RawPackage no_id = good;
  no_id.id = 0;
  RawPackage older = good;
  // Letter case and blanks around the text don't matter, and the 3 is accepted as well as the 4.
  older.header = u"  tintora 3 resource package file\t";
  // Two kinds of refusal: kResultBadParameter when no header is found in time, kResultCreateFailed
  // when the header is there but a required or known part is bad. The bad identifier and icon are
  // appended to a good package, so a faulty chunk fails the read even after everything before it
  // was fine.
  const Case cases[] = {
      {"whole", body, kResultSuccess},
      {"header second", filler.substr(0, 16) + body, kResultSuccess},
      {"header ninth", filler + body, kResultBadParameter},
      {"older header", package_test::Bytes(older), kResultSuccess},
      {"no identifier", package_test::Bytes(no_id), kResultCreateFailed},
      {"identifier of 8", body + Chunk(7, std::string(8, '\1')), kResultCreateFailed},
      {"icon that decodes to nothing", body + Chunk(5, "not a picture"), kResultCreateFailed},
      // A size past the end stops the walk; what came before stands.
      {"cut short", body + U32(6) + I64(1 << 30) + "abc", kResultSuccess},
  };
  for (const Case& c : cases) {
    WriteAll(root_ / "in/case.tpk", c.bytes);
    // A new object for each case, so nothing read from the case before can hide a missing part.
    CTN3PackageFile package;
    EXPECT_EQ(package.ReadPackageFile(vCFRef(Program("in/case.tpk"))), c.expected) << c.what;
  }

  // A text is read up to its first line break.
  RawPackage described = good;
  described.description = u"First line\r\nsecond";
  CTN3PackageFile package;
  ASSERT_EQ(package.ReadPackageFile(Put(described)), kResultSuccess);
  EXPECT_EQ(Narrow(package.GetDescription()), "First line");
}

TEST_F(PackageFileTest, ToolPresetGroupsReadTheirToolByTheVersion) {
  struct Case {
    int32_t version;
    int32_t kind;
    uint32_t stored;
    int64_t expected;  // -100: the group is dropped
  };
  // Version 1 stores command ids of an older numbering, where the oil brush is 0xB2DFA069. Version
  // 2 stores tool ids: 4900 becomes the oil brush, and 4927, which has no command, becomes -1.
  // Size presets of version 2 keep their number, as 4905 shows, and version 3 numbers are taken as
  // they stand.
  const Case cases[] = {
      {1, kPackageToolPresets, 0xB2DFA069u, static_cast<int32_t>(kOilBrush)},
      {1, kPackageToolPresets, 0xB2DFA072u, -100},  // the chalk of the older numbering
      {2, kPackageToolPresets, 4900, static_cast<int32_t>(kOilBrush)},
      {2, kPackageToolPresets, 4927, -1},
      {2, kPackageSizePresets, 4905, 4905},
      {3, kPackageToolPresets, 1234, 1234},
  };
  for (const Case& c : cases) {
    RawPackage raw;
    raw.version = c.version;
    RawGroup presets;
    presets.kind = c.kind;
    presets.name = u"Mine";
    presets.tool = static_cast<int32_t>(c.stored);
    presets.files = {{u"x.prs", "p"}};
    // The stencil group behind the presets shows that dropping one group doesn't end the reading.
    raw.groups = {presets, Stencils({{u"a.png", "a"}})};
    CTN3PackageFile package;
    ASSERT_EQ(package.ReadPackageFile(Put(raw)), kResultSuccess) << c.stored;
    // -1 can't be the marker for a dropped group, because it is a valid result meaning no tool.
    if (c.expected == -100) {
      ASSERT_EQ(package.GetGroupCount(), 1) << "dropped, the rest read";
      EXPECT_EQ(package.GetGroup(0)->GetKind(), kPackageStencils);
    } else {
      ASSERT_EQ(package.GetGroupCount(), 2);
      EXPECT_EQ(package.GetGroup(0)->GetToolCommand(), c.expected) << c.stored;
    }
  }

  // The writer stores a tool as its tool id, and no tool as -1.
  WriteAll(root_ / "src/x.prs", "p");
  for (const auto& [tool, stored] : {std::pair<int32_t, uint32_t>{-1, 0xFFFFFFFFu},
                                     {static_cast<int32_t>(kOilBrush), 4900u}}) {
    // This group lives on the stack and must not be handed to a package, which would take it over.
    CTN3PackageFileGroup group(kPackageToolPresets, vCString(u"Mine"), tool);
    ASSERT_EQ(group.AddFile(Program("src/x.prs")), kResultSuccess);
    vCMemFile record;
    ASSERT_EQ(group.WriteGroup(&record), kResultSuccess);
    // Kind (16 bytes), name (12 + 4 x 2 + 6), then the tool's chunk.
    const std::string bytes(reinterpret_cast<const char*>(record.OwnedBlockData()), 60);
    // 16 + 26 = 42 is where the tool's chunk begins with its tag. Its value follows the 12 bytes
    // of tag and size, at 54.
    EXPECT_EQ(bytes.substr(42, 4), U32(2));
    EXPECT_EQ(bytes.substr(54, 4), U32(stored)) << tool;
  }
}

TEST_F(PackageFileTest, ClashingNamesGetTheNextFreeNumberAndTheRecordSaysWhere) {
  WriteAll(Resources() / "Stencils/Shapes/a.png", "user's");
  WriteAll(Resources() / "Stencils/Shapes/a_2.png", "user's too");
  RawPackage raw;
  // One path in each style: backslashes and slashes both separate folders, and just the last
  // component is used as the file name.
  raw.groups = {Stencils({{u"C:\\Work\\a.png", "new a"}, {u"/home/x/b.png", "new b"}})};
  CTN3PackageFile package;
  ASSERT_EQ(Install(package, raw), kResultSuccess);
  EXPECT_EQ(ReadAll(Resources() / "Stencils/Shapes/a.png"), "user's");
  // Numbers start at 2, so with a.png and a_2.png taken the new file becomes a_3.png, and the
  // user's two files stay as they were.
  EXPECT_EQ(ReadAll(Resources() / "Stencils/Shapes/a_3.png"), "new a");
  EXPECT_EQ(ReadAll(Resources() / "Stencils/Shapes/b.png"), "new b");
  EXPECT_EQ(keeper_.notes, (std::vector<std::pair<uint32_t, int32_t>>{{package_file::kGroupStarts, 0},
                                                                    {package_file::kFileInstalled, 2},
                                                                    {package_file::kFileInstalled, 1},
                                                                    {package_file::kInstallEnded, 3}}));
  // A record holds a caption line starting with ">" and then one "planned|written" pair per file.
  // The pair is kept even when both halves are equal, as for b.png.
  EXPECT_EQ(Entries("pack"), (std::vector<std::string>{">Stencils - Shapes", InStencils("a.png") + "|" + InStencils("a_3.png"),
                                                       InStencils("b.png") + "|" + InStencils("b.png")}));
  EXPECT_EQ(manager_.rescanned, (std::vector<std::pair<int32_t, int64_t>>{{kPackageStencils, -1}}));

  // With the name and every number up to 48 taken, nothing is written.
  for (int n = 2; n <= 48; ++n) WriteAll(Resources() / ("Stencils/Shapes/c_" + std::to_string(n) + ".png"), "u");
  WriteAll(Resources() / "Stencils/Shapes/c.png", "u");
  RawPackage full;
  // Another identifier than the package above, or this installation would stop at the reinstall
  // question.
  full.id = 2;
  full.groups = {Stencils({{u"c.png", "new c"}})};
  CTN3PackageFile second;
  EXPECT_EQ(Install(second, full, nullptr, "in/full.tpk"), kResultCreateFailed);
  // 52 files: a, a_2, a_3 and b from the first part, and 48 named c, which are c.png and c_2 to
  // c_48. One more would mean the refused file was written.
  EXPECT_EQ(FilesBelow(Resources() / "Stencils/Shapes").size(), 3u + 49u);
}

TEST_F(PackageFileTest, ExcludedFilesAreLeftOutAndTheInstallationIsStillRecorded) {
  RawPackage raw;
  raw.groups = {Stencils({{u"a.png", "a"}, {u"b.png", "b"}})};
  PackageFileExclusionList excluded;
  // The list says "A.PNG" and "shapes" where the package says "a.png" and "Shapes", so exclusions
  // have to match without regard to case.
  for (const char16_t* name : {u"A.PNG", u"b.png"}) {
    PackageFileExclusion x;
    x.kind = kPackageStencils;
    x.group_name = u"shapes";
    x.file_name = name;
    ASSERT_EQ(excluded.Add(x), kResultSuccess);
  }
  CTN3PackageFile package;
  ASSERT_EQ(Install(package, raw, &excluded), kResultSuccess);
  excluded.Free();
  EXPECT_TRUE(FilesBelow(Resources() / "Stencils").empty());
  // A group with nothing left to install isn't announced, but the end is still reported.
  EXPECT_EQ(keeper_.notes, (std::vector<std::pair<uint32_t, int32_t>>{{package_file::kInstallEnded, 3}}));
  // The record exists without even the group's caption. Had it been missing, Entries() would have
  // returned its marker and this would fail.
  EXPECT_TRUE(Entries("pack").empty());
  EXPECT_EQ(manager_.rescans, 1);
}

TEST_F(PackageFileTest, GroupsOfOneKindRefreshOnceAndAFailingGroupStopsTheRest) {
  RawPackage raw;
  raw.groups = {Stencils({{u"a.png", "a"}}), Stencils({{u"b.png", "b"}}, u"Arrows")};
  CTN3PackageFile package;
  ASSERT_EQ(Install(package, raw), kResultSuccess);
  // The two groups go to different folders but share a kind, so the collections are refreshed in
  // one call with one entry.
  EXPECT_EQ(manager_.rescans, 1);
  EXPECT_EQ(manager_.rescanned, (std::vector<std::pair<int32_t, int64_t>>{{kPackageStencils, -1}}));

  // A second group of a kind that does not exist fails the installation:
  // the first group's file stays, and it is recorded.
  manager_.rescans = 0;
  RawPackage broken;
  broken.id = 3;
  RawGroup unknown = Stencils({{u"z.png", "z"}}, u"Odd");
  unknown.kind = 13;
  broken.groups = {Stencils({{u"c.png", "c"}}), unknown};
  CTN3PackageFile second;
  EXPECT_EQ(Install(second, broken, nullptr, "in/broken.tpk"), kResultCreateFailed);
  EXPECT_EQ(ReadAll(Resources() / "Stencils/Shapes/c.png"), "c");
  // A failed installation doesn't refresh the collections, even though c.png is already in its
  // folder.
  EXPECT_EQ(manager_.rescans, 0);
  // Files that got in before the failure are recorded like any others, so a later installation of
  // the same package can find them.
  EXPECT_EQ(Entries("broken"), (std::vector<std::string>{">Stencils - Shapes", InStencils("c.png") + "|" + InStencils("c.png")}));
}

TEST_F(PackageFileTest, AReinstallAsksFirstAndReplacesOnlyWhatTheEarlierOneWrote) {
  WriteAll(Resources() / "Stencils/Shapes/a.png", "user's a");
  RawPackage raw;
  raw.groups = {Stencils({{u"a.png", "package a"}})};
  {
    CTN3PackageFile first;
    ASSERT_EQ(Install(first, raw), kResultSuccess);
  }
  ASSERT_EQ(ReadAll(Resources() / "Stencils/Shapes/a_2.png"), "package a");
  // Changes the installed copy, so that it can be told whether the reinstall really rewrites it.
  WriteAll(Resources() / "Stencils/Shapes/a_2.png", "edited");
  // The second version brings c.png, where the user keeps a file of that name.
  WriteAll(Resources() / "Stencils/Shapes/c.png", "user's c");
  raw.groups = {Stencils({{u"a.png", "package a"}, {u"c.png", "package c"}})};
  keeper_.notes.clear();

  CTN3PackageFile again;
  // Success here means just that the question was put. The rest of the installation waits in this
  // object, which must stay alive until the answer arrives.
  ASSERT_EQ(Install(again, raw), kResultSuccess);
  EXPECT_EQ(manager_.questions, std::vector<std::string>{"Installed before.\nAgain?"});
  EXPECT_TRUE(keeper_.notes.empty()) << "nothing until the answer";
  EXPECT_EQ(ReadAll(Resources() / "Stencils/Shapes/a_2.png"), "edited");

  QuestionPane question;
  // The first parameter is the answer: 0 declines, and the installation ends with code 5 instead
  // of 3. The package keeps its state, so the same object can take a second answer below.
  EXPECT_EQ(again.HandleMessage(package_file::kYesNoAnswer, &question, 0, 0, 1), kResultSuccess);
  EXPECT_EQ(keeper_.notes, (std::vector<std::pair<uint32_t, int32_t>>{{package_file::kInstallEnded, 5}}));
  EXPECT_EQ(ReadAll(Resources() / "Stencils/Shapes/a_2.png"), "edited") << "declined";

  keeper_.notes.clear();
  EXPECT_EQ(again.HandleMessage(package_file::kYesNoAnswer, &question, 1, 0, 1), kResultSuccess);
  EXPECT_EQ(ReadAll(Resources() / "Stencils/Shapes/a_2.png"), "package a") << "replaced where it was written";
  EXPECT_EQ(ReadAll(Resources() / "Stencils/Shapes/a.png"), "user's a");
  EXPECT_EQ(ReadAll(Resources() / "Stencils/Shapes/c.png"), "user's c") << "not the earlier installation's";
  // The earlier record doesn't name c.png, so this file is treated as an ordinary clash and gets
  // the next free number.
  EXPECT_EQ(ReadAll(Resources() / "Stencils/Shapes/c_2.png"), "package c");
  EXPECT_EQ(FilesBelow(Resources() / "Extras"), std::vector<std::string>{"pack"}) << "the same record";
  // The planned path is still a.png although a_2.png was written. The next reinstall looks files
  // up by the planned path, so the pair must survive each round.
  EXPECT_EQ(Entries("pack"), (std::vector<std::string>{">Stencils - Shapes", InStencils("a.png") + "|" + InStencils("a_2.png"),
                                                       InStencils("c.png") + "|" + InStencils("c_2.png")}));
  EXPECT_EQ(keeper_.notes.back(), (std::pair<uint32_t, int32_t>{package_file::kInstallEnded, 3}));
}

TEST_F(PackageFileTest, RecordsAreNamedAfterThePackageFileAndFoundByIdentifier) {
  RawPackage first;
  first.groups = {Stencils({{u"a.png", "a"}})};
  RawPackage second = first;
  second.id = 9;
  second.groups = {Stencils({{u"b.png", "b"}})};
  CTN3PackageFile one;
  // The same file name in two folders with different identifiers: the second record can't reuse
  // the name "pack" and becomes "pack_2".
  ASSERT_EQ(Install(one, first, nullptr, "in/x/pack.tpk"), kResultSuccess);
  CTN3PackageFile two;
  ASSERT_EQ(Install(two, second, nullptr, "in/y/pack.tpk"), kResultSuccess);
  EXPECT_EQ(FilesBelow(Resources() / "Extras"), (std::vector<std::string>{"pack", "pack_2"}));
  vCFRef found;
  // The search goes by the identifier inside the record. Going by the package's file name would
  // find "pack", which belongs to the other package.
  ASSERT_EQ(two.FindInstalledRecordFile(&found, vCString()), kResultSuccess);
  EXPECT_EQ(Narrow(found.GetFileName()), "pack_2");

  // The earlier paths of a record, and how a planned path maps.
  vCMemFile record;
  (void)WriteChunkBytes(&record, 7, "0123456789abcdef", 16);
  (void)WriteChunkString(&record, 0, vCString(u">Stencils - Shapes"));
  (void)WriteChunkString(&record, 0, vCString(u"C:\\a.png|C:\\a_2.png"));
  (void)WriteChunkString(&record, 0, vCString(u"C:\\lone.png"));
  ASSERT_EQ(one.ReadInstalledRecordPaths(&record), kResultSuccess);
  // The caption isn't a path, so two of the three entries count.
  EXPECT_EQ(one.GetEarlierPlannedPaths().count, 2);
  // The planned path is matched without regard to case, and the answer is the written path in the
  // record's own spelling.
  EXPECT_EQ(Narrow(one.MapReplacedPath(vCString(u"c:\\A.PNG"))), "C:\\a_2.png");
  // An entry without "|" names no written path, so the answer is empty. A path the record doesn't
  // know, as in the next line, comes back unchanged; callers have to tell the two apart.
  EXPECT_EQ(Narrow(one.MapReplacedPath(vCString(u"C:\\lone.png"))), "");
  EXPECT_EQ(Narrow(one.MapReplacedPath(vCString(u"C:\\other.png"))), "C:\\other.png");
  vCString name;
  // Outputs the caller doesn't want may be null; a null file is refused.
  EXPECT_EQ(CTN3PackageFile::ReadInstalledRecord(&record, &name, nullptr, nullptr, nullptr, nullptr), kResultSuccess);
  EXPECT_EQ(CTN3PackageFile::ReadInstalledRecord(nullptr, &name, nullptr, nullptr, nullptr, nullptr), kResultBadParameter);
}

TEST_F(PackageFileTest, NamesThatLeaveTheirFolderAreRefusedAndNothingIsWrittenOutside) {
  struct Case {
    std::u16string group;
    std::u16string stored;
  };
  // Group names that are a parent or the folder itself, climb with either separator, name a drive,
  // are empty or hold a control character. Then file names whose last component is "..", empty,
  // "." or holds 0x7F.
  const Case refused[] = {
      {u"..", u"a.png"},          {u".", u"a.png"},      {u"x\\..\\..\\..", u"a.png"}, {u"../../outside", u"a.png"},
      {u"C:", u"a.png"},          {u"", u"a.png"},       {u"bad\x01", u"a.png"},       {u"Shapes", u".."},
      {u"Shapes", u"C:\\Work\\"}, {u"Shapes", u"x/."},   {u"Shapes", u"a\x7F.png"},
  };
  uint8_t id = 10;
  for (const Case& c : refused) {
    RawPackage raw;
    // A new id for each case, 10 to 20, below the 40 to 43 used further down. With a repeated id
    // the reinstall question could return success and hide what happened to the name.
    raw.id = id++;
    raw.groups = {Stencils({{c.stored, "evil"}}, c.group)};
    CTN3PackageFile package;
    EXPECT_NE(Install(package, raw), kResultSuccess) << Narrow(vCString(c.group.c_str())) << " / "
                                                     << Narrow(vCString(c.stored.c_str()));
  }
  // The refused packages leave nothing inside the stencil folder either.
  EXPECT_TRUE(FilesBelow(Resources() / "Stencils").empty());
  ExpectNothingOutside();

  // A stored path is only ever its last component, inside the group's folder.
  RawPackage climbing;
  climbing.id = 40;
  climbing.groups = {Stencils({{u"..\\..\\..\\..\\outside\\keep.txt", "evil"}})};
  CTN3PackageFile package;
  // This one succeeds, unlike the cases above: the climbing part is cut off and "keep.txt"
  // remains. It shares its name with the file outside, so a real climb would overwrite that file
  // and be noticed.
  EXPECT_EQ(Install(package, climbing), kResultSuccess);
  EXPECT_EQ(ReadAll(Resources() / "Stencils/Shapes/keep.txt"), "evil");

  // A group folder that is a link out of the kind's folder is no target.
  std::filesystem::create_directories(Resources() / "Stencils");
  std::filesystem::create_directory_symlink(root_ / "outside", Resources() / "Stencils/Linked");
  RawPackage linked;
  linked.id = 41;
  linked.groups = {Stencils({{u"a.png", "evil"}}, u"Linked")};
  CTN3PackageFile through;
  // The name "Linked" is harmless in itself; the refusal has to come from where the folder really
  // leads.
  EXPECT_NE(Install(through, linked), kResultSuccess);
  ExpectNothingOutside();

  // A group named as its kind's folder goes straight into it.
  RawPackage own_name;
  own_name.id = 43;
  // "STENCILS" matches the folder "Stencils" despite its case, so no second folder level is made.
  own_name.groups = {Stencils({{u"top.png", "top"}}, u"STENCILS")};
  CTN3PackageFile straight;
  EXPECT_EQ(Install(straight, own_name), kResultSuccess);
  EXPECT_EQ(ReadAll(Resources() / "Stencils/top.png"), "top");

  // Language files go to the user's resources, never the program's folder.
  RawPackage languages;
  languages.id = 42;
  RawGroup group;
  group.kind = kPackageLanguageFiles;
  group.name = u"FR";
  group.files = {{u"system.vsf", "strings"}};
  languages.groups = {group};
  CTN3PackageFile words;
  EXPECT_EQ(Install(words, languages), kResultSuccess);
  // The group's name becomes a folder below Languages.
  EXPECT_EQ(ReadAll(Resources() / "Languages/FR/system.vsf"), "strings");
  ExpectNothingOutside();
}

TEST_F(PackageFileTest, CaptionsAndTheKindOfAFolder) {
  EXPECT_EQ(Narrow(BuildGroupCaption(kPackageStencils, -1, vCString(u"Shapes"))), "Stencils - Shapes");
  EXPECT_EQ(Narrow(BuildGroupCaption(kPackageToolPresets, static_cast<int32_t>(kOilBrush), vCString(u"Mine"))),
            "Oil Brush Presets - Mine");
  // With a tool number that has no name, here -2, the caption falls back to the plain kind.
  EXPECT_EQ(Narrow(BuildGroupCaption(kPackageToolPresets, -2, vCString(u"Mine"))), "Presets - Mine");
  // An unknown kind isn't an error: its part of the caption is empty and the separator stays.
  EXPECT_EQ(Narrow(BuildGroupCaption(13, -1, vCString(u"Mine"))), " - Mine");

  int32_t kind = 0;
  int32_t tool = 0;
  EXPECT_EQ(FindGroupKindOfPath(Program("data/Vantrel Design/T/Resources/Stickers/Mine/"), &kind, &tool),
            kResultSuccess);
  EXPECT_EQ(kind, kPackageStickerSheets);
  EXPECT_EQ(tool, -1);
  // A folder that belongs to no kind still returns success. The caller has to look at the kind,
  // which is -1, and not at the result.
  EXPECT_EQ(FindGroupKindOfPath(Program("elsewhere/"), &kind, &tool), kResultSuccess);
  EXPECT_EQ(kind, -1);
}

TEST_F(PackageFileTest, APackageDroppedOrChosenFromTheFileMenuInstalls) {
  RawPackage raw;
  raw.groups = {Stencils({{u"a.png", "a"}})};
  (void)Put(raw, "in/drop.tpk");
  const vCString dropped = Program("in/drop.tpk");
  // Goes through the manager as the program does, so no keeper listens and what the user is told
  // has to be read from the prompts.
  EXPECT_EQ(manager_.InstallPackageFile(&dropped), kResultSuccess);
  EXPECT_EQ(ReadAll(Resources() / "Stencils/Shapes/a.png"), "a");
  // The end is told in the program's message prompt.
  EXPECT_EQ(manager_.questions, std::vector<std::string>{"The resources of this package are installed: \"drop.tpk\""});

  // Chosen in the File menu's "Open..." dialog, the same package asks
  // whether to install it again.
  manager_.questions.clear();
  plat::FileDialogAnswer answer;
  answer.outcome = plat::FileDialogOutcome::kChosen;
  answer.path = tintora_test::PathBelow(root_, "in/drop.tpk");
  // The answer must be queued before OpenDocument(), which has no user to wait for and takes it
  // from the queue.
  plat::HeadlessDialogs::QueueFileDialogAnswer(answer);
  EXPECT_EQ(manager_.OpenDocument(nullptr), kResultSuccess);
  EXPECT_EQ(manager_.questions, std::vector<std::string>{"Installed before.\nAgain?"});
  EXPECT_TRUE(ui_test::BoxTexts().empty());

  // A damaged package is named.
  WriteAll(root_ / "in/bad.tpk", package_test::Bytes(raw).substr(0, 80));
  const vCString bad = Program("in/bad.tpk");
  // The call reports success even though the package can't be read; the user learns of the failure
  // from the message box alone.
  EXPECT_EQ(manager_.InstallPackageFile(&bad), kResultSuccess);
  const std::vector<std::u16string> boxes = ui_test::BoxTexts();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_TRUE(ui_test::EndsWith(boxes[0], u"This resource package could not be read: \"bad.tpk\""));
}

}  // namespace
}  // namespace resource_packages_test
