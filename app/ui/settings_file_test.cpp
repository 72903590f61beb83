/*
 * Writes the UI manager's settings to a chunked file, reads them back, and checks the raw bytes as
 * well as the values. The fixture's fake backbone answers the queries of a write from the
 * fixture's own fields and records what a read sends out, so a test sets a field, calls
 * WriteSettings and parses the result with Records. Hand-made files from Chunk and Int32Chunk
 * drive the read side. The app UI manager is global state that a test repoints when it reads into
 * a second manager. After one full write, later ones do nothing until ClearSettingsWritten is
 * called.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "app/canvas/canvas_grid.h"
#include "app/cells/paint_mixing.h"
#include "app/core/app_core_test_support.h"
#include "app/core/backbone.h"
#include "app/core/menu_lists.h"
#include "app/ui/persistency_manager.h"
#include "app/ui/ui_manager.h"
#include "app/ui/ui_test_support.h"
#include "framework/core/mem_file.h"
#include "framework/core/tagged_chunks.h"
#include "framework/ui/tablet_manager.h"
#include "platform/dialogs.h"

namespace {

using namespace backbone_msg;

// Relative to root_. The folder TintoraTest and the word Build match the two strings SetUp
// installs, so a change to either side needs a look at the other.
constexpr char kSettings[] = "data/Vantrel Design/TintoraTest/TintoraBuild.prs";

struct Record {
  uint32_t tag;
  std::string payload;
};

// The chunks of a settings file.
std::vector<Record> Records(const std::string& bytes) {
  std::vector<Record> out;
  size_t position = 0;
  // A header is 12 bytes: a 4-byte tag, then an 8-byte size. position never passes the end, so the
  // unsigned subtraction cannot wrap.
  while (bytes.size() - position >= 12) {
    uint32_t tag = 0;
    int64_t size = 0;
    // Payload lengths vary, so a header can start at any offset; memcpy avoids an unaligned read.
    std::memcpy(&tag, bytes.data() + position, 4);
    std::memcpy(&size, bytes.data() + position + 4, 8);
    // Compares against the bytes that remain instead of adding to position, so a huge size cannot
    // overflow. A damaged record ends the parse, and the records before it are still returned.
    if (size < 0 || static_cast<size_t>(size) > bytes.size() - position - 12) break;
    out.push_back({tag, bytes.substr(position + 12, static_cast<size_t>(size))});
    position += 12 + static_cast<size_t>(size);
  }
  return out;
}

// A payload shorter than 4 bytes gives 0; of a longer one only the first 4 bytes count.
int32_t Int32Of(const std::string& payload) {
  int32_t value = 0;
  if (payload.size() >= 4) std::memcpy(&value, payload.data(), 4);
  return value;
}

// size is passed apart from payload so that a test can state a length that is untrue, such as 400
// in front of 4 bytes.
std::string Chunk(uint32_t tag, int64_t size, const std::string& payload) {
  std::string out(12, '\0');
  std::memcpy(out.data(), &tag, 4);
  std::memcpy(out.data() + 4, &size, 8);
  return out + payload;
}
// Always 16 bytes long: the 12-byte header and a 4-byte value in the machine's own byte order.
std::string Int32Chunk(uint32_t tag, int32_t value) {
  return Chunk(tag, 4, std::string(reinterpret_cast<const char*>(&value), 4));
}

// A UI object that keeps settings of its own.
class Owner : public CTN3UIBaseObject {
 public:
  ResultCode HandleMessage(uint32_t message, vCCmdTarget*, int32_t low, int32_t high, int32_t) override {
    if (message == 0xFF001111u) {
      ++asked;
      // low and high are the two halves of the stream's address. The chunk goes straight into the
      // settings being written, where it comes out ahead of the manager's own records.
      WriteChunkInt32(PointerFromParam<vCStream>(low, high), 0xFF003E99u, 41);
    }
    return kResultSuccess;
  }
  int32_t asked = 0;
};

class SettingsFileTest : public core_test::CoreFolderTest {
 protected:
  void SetUp() override {
    CoreFolderTest::SetUp();
    strings_ = std::make_unique<ui_test::AppStrings>(
        std::vector<std::pair<uint32_t, std::u16string>>{{100, u"Build"}, {150167, u"TintoraTest"}});
    SetAppUIManager(&manager_);
    // Three different values, so that swapped components would show up in the comparison after
    // reading.
    colours_.primary.hue = 0.25f;
    colours_.primary.lightness = 0.5f;
    colours_.primary.saturation = 0.75f;
    colours_.secondary.hue = 0.5f;
    // set is 0 when the manager asks for a value and 1 when it hands one over. Capturing this
    // means a test can change tool or recent later and the next query sees it. Unknown messages
    // also succeed and leave the record untouched.
    backbone_.answer = [this](uint32_t message, int64_t param, int32_t set) -> ResultCode {
      void* record = PointerFromParam<void>(ParamLow(param), ParamHigh(param));
      if (set == 0 && record != nullptr) {
        switch (message) {
          case kCurrentToolId: *static_cast<int32_t*>(record) = tool; break;
          case kPrimaryARGB: *static_cast<uint32_t*>(record) = 0x00123456u; break;
          case kMetallic: *static_cast<float*>(record) = 0.3f; break;
          case kColourState: *static_cast<ColourState*>(record) = colours_; break;
          // Counts the blank entry too, so the manager asks for 3 entries and has to drop the
          // blank one itself.
          case kRecentFileCount: *static_cast<int32_t*>(record) = static_cast<int32_t>(recent.size()); break;
          case kRecentFilesLimit: *static_cast<int32_t*>(record) = 20; break;
          case kRecentFileEntry: {
            auto* request = static_cast<RecentFileRequest*>(record);
            request->path = vCString(recent[static_cast<size_t>(request->index)].c_str());
            break;
          }
          case kGenerationLimit: *static_cast<int32_t*>(record) = 3; break;
          case kStylusTracking: *static_cast<int32_t*>(record) = 0; break;
          case kScaleGesture:
          case kRotateGesture:
          case kMoveGesture: *static_cast<int32_t*>(record) = 1; break;
          default: break;
        }
      }
      if (set == 1 && message == kAddRecentFile) added.push_back(static_cast<vCString*>(record)->c_str());
      if (set == 1 && message == kColourAnnouncement) announced = *static_cast<ColourState*>(record);
      // Keeps elements 0 and 2, which the read-back test expects to be the primary hue 0.25 and
      // saturation 0.75.
      if (set == 1 && message == kPrimaryHLS) hls = {static_cast<float*>(record)[0], static_cast<float*>(record)[2]};
      return kResultSuccess;
    };
  }
  void TearDown() override {
    // manager_ is destroyed after TearDown, and a test may have left the global pointing at a
    // local manager that is already gone.
    SetAppUIManager(nullptr);
    strings_.reset();
    CoreFolderTest::TearDown();
  }
  vCFRef SettingsFile() {
    vCFRef file;
    // EXPECT, because gtest's ASSERT macros only work in functions returning void.
    EXPECT_EQ(GetSettingsFileRef(&file, 1, 0), kResultSuccess);
    return file;
  }
  std::vector<uint32_t> Tags() {
    std::vector<uint32_t> out;
    for (const Record& r : Records(Content(kSettings))) out.push_back(r.tag);
    return out;
  }

  std::unique_ptr<ui_test::AppStrings> strings_;
  ui_test::FakeBackbone backbone_;
  CTN3UIManager manager_;
  ColourState colours_;
  ColourState announced;
  // Starts outside the values a read sends, so an untouched pair cannot pass for a received one.
  std::pair<float, float> hls{-1.0f, -1.0f};
  int32_t tool = 4903;
  std::vector<std::u16string> recent{u"C:\\a.ptg", u"  ", u"C:\\b.ptg"};
  std::vector<std::u16string> added;
};

TEST_F(SettingsFileTest, TheRecordTableIsWrittenInItsOrderAndReadBack) {
  Owner owner;
  manager_.SetLastUpdateCheck(1234567u);
  manager_.SetRestoreSize(900, 700);
  manager_.SetSoundSwitch(0);
  // SnapDistance is a global. It is put back before the read so that the 17 has to come from the
  // file, and again at the end for the tests that follow.
  const int32_t snap_before = SnapDistance;
  SnapDistance = 17;
  vCFRef file = SettingsFile();
  ASSERT_EQ(manager_.WriteSettings(&file, 1), kResultSuccess);
  EXPECT_EQ(owner.asked, 1) << "asked once";
  const std::vector<uint32_t> expected = {
      0xFF003E99u,  // the owner's
      0xFF003013u, 0xFF003094u, 0xFF00301Fu, 0xFF0030A0u, 0xFF004080u, 0xFF004083u, 0xFF003403u,
      0xFF003F81u, 0xFF003F85u, 0xFF003F8Au, 0xFF003F8Bu, 0xFF004081u, 0xFF003F91u, 0xFF003F92u,
      0xFF003F93u, 0xFF003022u, 0xFF003021u, 0xFF003F86u,  // no main window: no position
      0xFF003004u, 0xFF00301Bu, 0xFF00308Eu, 0xFF004240u, 0xFF004241u,
      0xFF003900u, 0xFF003901u, 0xFF003901u,  // the blank recent file is left out
      0xFF003203u, 0xFF003204u, 0xFF003F90u, 0xFF004000u, 0xFF004600u, 0xFF004200u, 0xFF004202u,
      0xFF0040B0u, 0xFF0040B1u, 0xFF0040B2u, 0xFF003EA8u, 0xFF003F95u, 0xFF003F96u, 0xFF004503u,
      0xFF00468Au, 0xFF003F9Cu, 0xFF004640u};
  EXPECT_EQ(Tags(), expected);
  const std::vector<Record> records = Records(Content(kSettings));
  // Index 24 is 0xFF003900, so 25 is the first recent file. Its text has 2 bytes per character,
  // low byte first: the 8 characters of the path make 16 bytes. The explicit length is needed
  // because the literal contains zero bytes.
  EXPECT_EQ(records[25].payload.substr(0, 16), std::string("C\0:\0\\\0b\0.\0p\0t\0g\0", 16)) << "the last first";
  EXPECT_EQ(Int32Of(records[1].payload), 0);

  // A second UI manager reads them back.
  SnapDistance = snap_before;
  CTN3UIManager later;
  SetAppUIManager(&later);
  ASSERT_EQ(later.ReadSettings(vCString()), kResultSuccess);
  EXPECT_EQ(later.GetSoundSwitch(), 0);
  EXPECT_EQ(later.GetLastUpdateCheck(), 1234567u);
  EXPECT_EQ(later.GetCurrentToolId(), 4903u);
  EXPECT_EQ(SnapDistance, 17);
  // The entries are added in file order, so b arrives before a.
  EXPECT_EQ(added, (std::vector<std::u16string>{u"C:\\b.ptg", u"C:\\a.ptg"}));
  EXPECT_EQ(hls, (std::pair<float, float>{0.25f, 0.75f}));
  EXPECT_EQ(announced.primary.hue, 0.25f) << "the colours go with the closing notice";
  ASSERT_EQ(backbone_.Notified(kColourAnnouncement).size(), 1u);
  SnapDistance = snap_before;
}

TEST_F(SettingsFileTest, PassingToolsAreStoredAsTheToolTheyStandFor) {
  struct Case {
    int32_t tool;
    int32_t remembered;
    int32_t stored;
  };
  // 4910, 4924 and 4926 give way to the remembered tool, or to 4900 when that is -1. 4907 is
  // stored as itself even though 4905 is remembered.
  const Case cases[] = {{4910, -1, 4900}, {4924, 4905, 4905}, {4926, -1, 4900}, {4907, 4905, 4907}};
  for (const Case& c : cases) {
    tool = c.tool;
    manager_.SetRememberedToolId(c.remembered);
    // Without this the second and later passes would write nothing and find the 4900 of the first.
    manager_.ClearSettingsWritten();
    vCFRef file = SettingsFile();
    ASSERT_EQ(manager_.WriteSettings(&file, 1), kResultSuccess);
    for (const Record& r : Records(Content(kSettings))) {
      if (r.tag == 0xFF003004u) {
        EXPECT_EQ(Int32Of(r.payload), c.stored) << c.tool;
      }
    }
  }
  // Reading maps the same way.
  Make(kSettings, Int32Chunk(0xFF003004u, 4924));
  // The loop leaves 4905 remembered, which would otherwise be the answer instead of 4900.
  manager_.SetRememberedToolId(-1);
  ASSERT_EQ(manager_.ReadSettings(vCString()), kResultSuccess);
  EXPECT_EQ(manager_.GetCurrentToolId(), 4900u);
}

TEST_F(SettingsFileTest, ABadSizeEndsTheReadWith16AndKeepsWhatCameBefore) {
  const std::string good = Int32Chunk(0xFF003F93u, 5) + Chunk(kTagStylusStates, 0, "");  // an empty record is fine
  struct Case {
    std::string tail;
    ResultCode answer;
  };
  const Case cases[] = {{Int32Chunk(0xFF003F90u, 800), kResultSuccess},
                        {Chunk(0xFF003F90u, 400, std::string(4, '\0')), kResultFileReadWriteError},
                        {Chunk(0xFF003F90u, -4, std::string(4, '\0')), kResultFileReadWriteError}};
  for (const Case& c : cases) {
    // A new manager for each case: a shared one would still hold the 800 of the first case and
    // hide that the bad record was not applied.
    CTN3UIManager reader;
    SetAppUIManager(&reader);
    // Makes the count of colour notices below cover this read alone.
    backbone_.sent.clear();
    Make(kSettings, good + c.tail);
    EXPECT_EQ(reader.ReadSettings(vCString()), c.answer);
    EXPECT_EQ(reader.GetSwatchDisplayMode(), 5);
    EXPECT_EQ(reader.GetToolTipDelay(), c.answer == kResultSuccess ? 800 : 500);
    // A read that fails part way sends no closing notice, although the values before the damage
    // stay in place.
    EXPECT_EQ(backbone_.Notified(kColourAnnouncement).size(), c.answer == kResultSuccess ? 1u : 0u);
  }
  // The last reader has been destroyed, so the global must point at a live manager again.
  SetAppUIManager(&manager_);
  // Choices outside 0 to 6 read as 2; a missing file reads nothing.
  for (int32_t stored : {7, -1, 4}) {
    Make(kSettings, Int32Chunk(0xFF003F92u, stored));
    ASSERT_EQ(manager_.ReadSettings(vCString()), kResultSuccess);
    EXPECT_EQ(manager_.GetPreciseColourMode(), stored == 4 ? 4 : 2);
  }
  std::filesystem::remove(root_ / kSettings);
  EXPECT_EQ(manager_.ReadSettings(vCString()), kResultHandled);
}

TEST_F(SettingsFileTest, TheFullWriteHappensOnceAndNeverAfterTheFileIsDeleted) {
  vCFRef file = SettingsFile();
  ASSERT_EQ(manager_.WriteSettings(&file, 1), kResultSuccess);
  // With the file gone, a second write that really happened would show by bringing it back.
  std::filesystem::remove(root_ / kSettings);
  ASSERT_EQ(manager_.WriteSettings(&file, 1), kResultSuccess);
  EXPECT_FALSE(std::filesystem::exists(root_ / kSettings)) << "written once per close";
  manager_.ClearSettingsWritten();  // a cancelled save prompt
  ASSERT_EQ(manager_.WriteSettings(&file, 1), kResultSuccess);
  EXPECT_TRUE(std::filesystem::exists(root_ / kSettings));

  auto* store = new CTN3PersistencyManager();
  manager_.SetPersistencyManager(store);
  ASSERT_EQ(store->Initialise(), kResultSuccess);
  ASSERT_EQ(store->DeleteSettingsFile(), kResultSuccess);
  // Clears the once-per-close flag, so that only the deletion can be what holds the next write
  // back.
  manager_.ClearSettingsWritten();
  EXPECT_EQ(manager_.WriteSettings(&file, 1), kResultSuccess);
  EXPECT_FALSE(std::filesystem::exists(root_ / kSettings));
  // The flag is set even though no file was written, so it does not prove that one exists.
  EXPECT_EQ(manager_.GetSettingsWritten(), 1);
}

TEST_F(SettingsFileTest, AFailedWriteKeepsThePreviousFileAndAMissingFolderAsksNothing) {
  Make(kSettings, Int32Chunk(0xFF003F93u, 5));
  // Replaces the fixture's answers, so that the query for the current tool fails and the write
  // with it.
  backbone_.answer = [](uint32_t message, int64_t, int32_t) -> ResultCode {
    return message == kCurrentToolId ? kResultFileReadWriteError : kResultSuccess;
  };
  vCFRef file = SettingsFile();
  EXPECT_EQ(manager_.WriteSettings(&file, 1), kResultFileReadWriteError);
  EXPECT_EQ(Content(kSettings), Int32Chunk(0xFF003F93u, 5));
  // Neither the old settings may change nor a temporary file stay behind.
  EXPECT_FALSE(std::filesystem::exists(root_ / "data/Vantrel Design/TintoraTest/TintoraBuild_Tmp.prs"));

  vCFRef none;  // no per-user folder: no file to write, and no dialog
  // Makes sure the result below comes from the empty file reference and not from the
  // once-per-close flag.
  manager_.ClearSettingsWritten();
  EXPECT_EQ(manager_.WriteSettings(&none, 1), kResultBadParameter);
  EXPECT_TRUE(plat::HeadlessDialogs::FileDialogs().empty());
}

}  // namespace
