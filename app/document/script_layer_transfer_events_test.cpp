// The layer transfer events: the lines an export and an import write, the
// cut of an import the layers took back, and the free name a played export
// writes to.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/document/document_test_support.h"
#include "app/document/script_manager.h"
#include "app/document/script_event_test_support.h"
#include "app/document/script_test_support.h"
#include "framework/core/mem_file.h"
#include "framework/core/path.h"
#include "platform/clock.h"
#include "platform/dialogs.h"
#include "platform/testing/scoped_environment.h"
#include "platform/testing/temp_folder.h"

namespace {

namespace fs = std::filesystem;

// The user interface's exports: what each was asked to write to.
class TransferServices final : public CScriptManagerServices {
 public:
  // Registers this object for as long as it lives, so the manager's requests for exports and
  // imports land here. The destructor registers null, after which the getter answers its
  // do-nothing default instead of a dead object.
  TransferServices() { SetScriptManagerServices(this); }
  ~TransferServices() { SetScriptManagerServices(nullptr); }
  TransferServices(const TransferServices&) = delete;
  TransferServices& operator=(const TransferServices&) = delete;
  ResultCode GetScriptsFolder(vCString* out) override {
    *out = folder;
    return kResultSuccess;
  }
  ResultCode ExportForScript(int32_t layerIndex, vCFRef* target, int32_t channels) override {
    // The path is copied out, because the target is a local of the playing method and gone when
    // that returns. A null target, the request to ask the user, is kept as "(asked)".
    exports.push_back({layerIndex, target != nullptr ? std::u16string(target->GetPath().c_str()) : u"(asked)", channels});
    return answer;
  }
  ResultCode ImportForScript(int32_t layerIndex, vCStream* image, const vCString& name) override {
    imports.push_back({layerIndex, image != nullptr ? image->GetLength() : -1, std::u16string(name.c_str())});
    return answer;
  }
  struct Export {
    int32_t index;
    std::u16string path;
    int32_t channels;
  };
  struct Import {
    int32_t index;
    int64_t bytes;  // -1: the user chooses
    std::u16string name;
    bool operator==(const Import& other) const {
      return index == other.index && bytes == other.bytes && name == other.name;
    }
  };
  vCString folder;
  std::vector<Export> exports;
  std::vector<Import> imports;
  // What both calls return; a test sets a failure here to drive the fallback.
  ResultCode answer = kResultSuccess;
};

class LayerTransferEventsTest : public script_test::CommandEventFixture {
 protected:
  LayerTransferEventsTest() : CommandEventFixture("layer-transfer") {}
  void SetUp() override {
    CommandEventFixture::SetUp();
    fs::create_directories(folder.root() / "out");
    // The scripts folder is the test's own root, so paths under "out" lie inside it and are played
    // without a question to the user.
    services_.folder = vCString(tintora_test::ProgramPath(folder.root().string()).c_str());
    // An export with Idx -1 goes to the backbone and not to the services. Its 64-bit parameter
    // carries the address of the target reference, which is a local of the sender, so the path is
    // copied here.
    backbone.answer = [this](uint32_t message, vCCmdTarget*, int64_t param, int32_t set) {
      void* record = reinterpret_cast<void*>(static_cast<intptr_t>(param));
      if (message == 0xFF000006u && set != 0 && record != nullptr)
        painting_.push_back(std::u16string(static_cast<vCFRef*>(record)->GetPath().c_str()));
      return kResultSuccess;
    };
  }
  std::u16string Out(const std::string& name) {
    return tintora_test::ProgramPath((folder.root() / "out" / name).string());
  }
  void Touch(const std::string& name) { std::ofstream(folder.root() / "out" / name) << "x"; }
  // The line of an export event as a recording holds it.
  static std::u16string ExportLine(int32_t index, const std::u16string& path) {
    const std::string number = std::to_string(index);
    // Read without the script language: the quoted text as it stands.
    const std::u16string& quoted = path;
    return u"CommandID: ExportLayer\tIdx: " + std::u16string(number.begin(), number.end()) +
           u"\tChannels: NO\tPath: \"" + quoted + u"\"";
  }

  TransferServices services_;
  std::vector<std::u16string> painting_;
};

TEST_F(LayerTransferEventsTest, ExportsAndImportsAreWrittenAsTheirLines) {
  CScriptManager manager;
  ASSERT_EQ(manager.StartRecording(0), kResultSuccess);
  ASSERT_EQ(manager.RecordExportLayer(-1, vCString(u"C:\\temp\\pic \"1\".png"), 0), kResultSuccess);
  ASSERT_EQ(manager.RecordExportLayer(2, vCString(u"D:\\a.tif"), 1), kResultSuccess);
  vCMemFile picture;
  // Three bytes, with the position then left at 2: the recorder has to go back to the start by
  // itself to write them all.
  for (int32_t i = 0; i < 3; ++i) picture.WriteUInt8(static_cast<uint8_t>(0x41 + i));
  (void)picture.Seek(2);
  ASSERT_EQ(manager.RecordImportLayer(-1, &picture, vCString(u"Sky\tblue")), kResultSuccess);
  // The first wait is 0 because that event starts the recording's clock.
  const std::u16string prefix = u"Wait: 0.000s\tEvType: Command\tCommandID: ";
  const std::vector<std::u16string> lines = script_test::RecordedEventLines(manager);
  // One line for each export and three for the import: its opening, the 3 bytes and the closing
  // brace.
  ASSERT_EQ(lines.size(), 5u);
  EXPECT_EQ(lines[0], prefix + u"ExportLayer\tIdx: -1\tChannels: NO\tPath: \"C:\\\\temp\\\\pic \\\"1\\\".png\"");
  EXPECT_EQ(lines[1], prefix + u"ExportLayer\tIdx: 2\tChannels: YES\tPath: \"D:\\\\a.tif\"");
  EXPECT_EQ(lines[2], prefix + u"ImportLayer\tIdx: -1\tName: \"Sky\\tblue\"\tImage: {");
  EXPECT_EQ(lines[3].substr(0, 4), u"\t\t\t\t") << "the picture's bytes from its start";
  EXPECT_EQ(lines[4], u"    }    // End of layer image binary data.");

  CScriptManager player;
  // The folder counts as the script's own, so no question comes up, but it does not exist.
  // FindFreeExportName answers 0 and the backbone is skipped even for Idx -1, which leaves the one
  // call with a null target.
  services_.folder = vCString(u"C:\\temp");
  EXPECT_EQ(PlayEvent(player, ExportLine(-1, u"C:\\temp\\pic.png")), kResultSuccess);
  ASSERT_EQ(services_.exports.size(), 1u) << "no folder there: the user chooses";
  EXPECT_EQ(services_.exports[0].path, u"(asked)");
  EXPECT_EQ(manager.ResetSession(), kResultSuccess);
}

TEST_F(LayerTransferEventsTest, AnImportTakenBackIsCutFromTheRecording) {
  // RetractImportLayer cuts only while the file still ends at the end mark. The first round meets
  // that; in the second a further line has moved the end, and the recording has to stay whole.
  for (const bool lineAfter : {false, true}) {
    SCOPED_TRACE(lineAfter);
    CScriptManager manager;
    ASSERT_EQ(manager.StartRecording(0), kResultSuccess);
    ASSERT_EQ(manager.WriteBareCommandEvent(vCString(u"Clean Brush")), kResultSuccess);
    vCMemFile picture;
    picture.WriteUInt32(0x12345678u);
    ASSERT_EQ(manager.RecordImportLayer(3, &picture, vCString(u"Layer")), kResultSuccess);
    // The layers place the imported layer (its placement ends the import;
    // a second transform does not), then take it back.
    TransformRecord moved;
    CLayerScriptRecorder& layers = manager;
    ASSERT_EQ(layers.RecordLayerTransform(3, moved), kResultSuccess);
    const int64_t placed = manager.importEndMark;
    EXPECT_GT(placed, manager.importStartMark);
    if (lineAfter) {
      ASSERT_EQ(layers.RecordLayerTransform(2, moved), kResultSuccess);
      EXPECT_EQ(manager.importEndMark, placed);
    }
    // The code is success whether or not anything was cut; the line count below tells the two
    // apart.
    EXPECT_EQ(manager.RetractImportLayer(), kResultSuccess);
    EXPECT_EQ(manager.importStartMark, 0);
    EXPECT_EQ(manager.importEndMark, 0);
    const std::vector<std::u16string> lines = script_test::RecordedEventLines(manager);
    // Bare command 1, import 3, placement 1 and second transform 1 make 6 lines. The cut goes back
    // to the import's start mark, which leaves the bare command alone.
    EXPECT_EQ(lines.size(), lineAfter ? 6u : 1u);
    EXPECT_EQ(manager.RetractImportLayer(), kResultSuccess) << "nothing marked: nothing cut";
    EXPECT_EQ(script_test::RecordedEventLines(manager).size(), lines.size());
    EXPECT_EQ(manager.ResetSession(), kResultSuccess);
  }
}

TEST_F(LayerTransferEventsTest, APlayedExportWritesToTheNextFreeName) {
  struct Case {
    std::vector<std::string> taken;
    std::string recorded;
    std::string written;
  };
  // "shot09" has the value 9, so 10, which fills the two digits. "shot009" gives 10 padded to 010,
  // because its digits begin with 0; "a99" begins with 9, so 100 may grow by a digit. With two
  // names taken the search goes pic, pic_0001, pic_0002.
  const std::vector<Case> cases = {
      {{}, "pic.png", "pic.png"},
      {{"pic.png"}, "pic.png", "pic_0001.png"},
      {{"pic.png", "pic_0001.png"}, "pic.png", "pic_0002.png"},
      {{"shot09.png"}, "shot09.png", "shot10.png"},
      {{"shot009.png"}, "shot009.png", "shot010.png"},
      {{"shot9.png"}, "shot9.png", "shot10.png"},
      {{"a99.png"}, "a99.png", "a100.png"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.recorded + " -> " + c.written);
    // Files of the case before would count as taken names.
    fs::remove_all(folder.root() / "out");
    fs::create_directories(folder.root() / "out");
    for (const std::string& name : c.taken) Touch(name);
    painting_.clear();
    services_.exports.clear();
    CScriptManager player;
    EXPECT_EQ(PlayEvent(player, ExportLine(-1, Out(c.recorded))), kResultSuccess);
    EXPECT_EQ(painting_, std::vector<std::u16string>{Out(c.written)});
    // The first play only noted its path and made no file, so the same recorded name leads to the
    // same free name here, this time through the services.
    EXPECT_EQ(PlayEvent(player, ExportLine(1, Out(c.recorded))), kResultSuccess);
    ASSERT_EQ(services_.exports.size(), 1u);
    EXPECT_EQ(services_.exports[0].path, Out(c.written));
    EXPECT_EQ(services_.exports[0].index, 1);
  }
}

TEST_F(LayerTransferEventsTest, APlayedExportNeedsAPathTheUsersYesAndAWorkingExport) {
  CScriptManager player;
  // Both lines fail before the permission question, since no path could be read.
  EXPECT_EQ(PlayEvent(player, u"CommandID: ExportLayer\tIdx: 0"), kResultBadParameter);
  EXPECT_EQ(PlayEvent(player, u"CommandID: ExportLayer\tIdx: 0\tPath: \"\""), kResultBadParameter);
  // Outside the scripts' folders, and the user says No.
  plat::HeadlessDialogs::Reset();
  plat::HeadlessDialogs::QueueMessageBoxAnswer(plat::kMessageBoxAnswerNo);
  // A No is no error: the event is passed over and the script can go on.
  EXPECT_EQ(PlayEvent(player, ExportLine(0, u"\\elsewhere\\pic.png")), kResultSuccess);
  EXPECT_TRUE(services_.exports.empty()) << "nothing written, nothing asked";
  EXPECT_EQ(plat::HeadlessDialogs::MessageBoxes().size(), 1u);
  plat::HeadlessDialogs::Reset();
  // A failing export falls back to the user's choice.
  services_.answer = kResultFileReadWriteError;
  // The services refuse the named target first and the request to ask the user second; the code of
  // that last call is what the event returns.
  EXPECT_EQ(PlayEvent(player, ExportLine(2, Out("pic.png"))), kResultFileReadWriteError);
  ASSERT_EQ(services_.exports.size(), 2u);
  EXPECT_EQ(services_.exports[0].path, Out("pic.png"));
  EXPECT_EQ(services_.exports[1].path, u"(asked)");
}

TEST_F(LayerTransferEventsTest, APlayedImportTakesTheRecordedPicturesBytes) {
  CScriptManager recorder;
  ASSERT_EQ(recorder.StartRecording(0), kResultSuccess);
  vCMemFile picture;
  // More than the 400 bytes of one data line, so the picture has to be joined again from several.
  for (int32_t i = 0; i < 450; ++i) picture.WriteUInt8(static_cast<uint8_t>(i));
  ASSERT_EQ(recorder.RecordImportLayer(-1, &picture, vCString(u"Sky")), kResultSuccess);
  ASSERT_EQ(recorder.RecordImportLayer(2, &picture, vCString(u"Imported")), kResultSuccess);
  const std::vector<std::u16string> lines = script_test::RecordedEventLines(recorder);
  EXPECT_EQ(recorder.ResetSession(), kResultSuccess);

  CScriptManager player;
  EXPECT_EQ(PlayScriptLines(player, lines), (std::vector<ResultCode>(4, kResultSuccess)));
  using Import = TransferServices::Import;
  EXPECT_EQ(services_.imports, (std::vector<Import>{{-1, 450, u"Sky"}, {2, 450, u"Imported"}}));
  // Idx -1 sends no layer message, so the two imports leave a single one, with the index 2.
  std::vector<std::pair<uint32_t, int64_t>> layerMade;
  for (const document_test::Received& r : backbone.log)
    if (r.set != 0 && r.message == 0xFF001004u) layerMade.push_back({r.message, r.param});
  EXPECT_EQ(layerMade, (std::vector<std::pair<uint32_t, int64_t>>{{0xFF001004u, 2}})) << "the target made current";
}

TEST_F(LayerTransferEventsTest, AHandWrittenImportNamesItsPictureFile) {
  using Import = TransferServices::Import;
  std::ofstream(folder.root() / "out" / "leaf.png") << "12345";
  CScriptManager player;
  struct Case {
    std::u16string line;
    ResultCode result;
    std::vector<Import> imports;
  };
  // An import by path takes its name from the file, without the extension. A missing file becomes
  // a null stream, noted as -1 bytes. An empty Path and an Image without its opening brace are
  // errors, while a line with neither Path nor Image succeeds and imports nothing.
  const std::vector<Case> cases = {
      {u"CommandID: ImportLayer\tIdx: -1\tPath: \"" + Out("leaf.png") + u"\"", kResultSuccess, {{-1, 5, u"leaf"}}},
      // Not there: the user chooses.
      {u"CommandID: ImportLayer\tIdx: 1\tPath: \"" + Out("none.png") + u"\"", kResultSuccess, {{1, -1, u""}}},
      {u"CommandID: ImportLayer\tIdx: 1\tPath: \"\"", kResultBadParameter, {}},
      {u"CommandID: ImportLayer\tIdx: 1\tImage: (", kResultBadParameter, {}},
      {u"CommandID: ImportLayer\tIdx: 1\tName: \"x\"", kResultSuccess, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.line.begin(), c.line.end()));
    services_.imports.clear();
    EXPECT_EQ(PlayEvent(player, c.line), c.result);
    EXPECT_EQ(services_.imports, c.imports);
  }
}

}  // namespace
