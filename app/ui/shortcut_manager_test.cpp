// The shortcut files read and written, the keys they bind run through the
// key handler's checks, and the text menus show for a binding.
#include "app/ui/shortcut_manager.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "app/canvas/canvas.h"
#include "app/core/app_core_test_support.h"
#include "app/tools/base/tool_base.h"
#include "app/ui/panes/assign_shortcut_dialog.h"
#include "app/ui/panes/pane_factory.h"
#include "app/ui/panes/pane_test_support.h"
#include "app/ui/ui_manager.h"
#include "app/ui/ui_test_support.h"
#include "framework/core/file_stream.h"
#include "framework/core/mem_file.h"
#include "framework/core/path.h"

namespace {

// The tests expect the reader to turn "File Save" into kFileSave, "File Save As" into kFileSaveAs
// and "Oil Brush" into kOilBrush. No test registers these names, so the manager must know them
// already.
constexpr CommandId kFileSave = 0xB2DFA044u;
constexpr CommandId kFileSaveAs = 0xB2DFA045u;
constexpr CommandId kFilePrintPreferences = 0xB2DFA049u;
constexpr CommandId kClear = 0xB2DFA0B0u;
constexpr CommandId kOilBrush = 0xB2DFA072u;

// The interface texts of the shortcut files and menus.
std::vector<std::pair<uint32_t, std::u16string>> ShortcutTexts() {
  // Ids 235 to 266 are the words of the shortcut file: labels, On and Off, and key names in
  // capitals. The 0xB2D05E.. ids are the names menus show. Some keys, such as PAGEUP, have only
  // the file name here, which lets the display test meet a key without a shown name.
  std::vector<std::pair<uint32_t, std::u16string>> texts = {
      {235, u"Key="},   {236, u"Shift="},  {237, u"Ctrl="},  {238, u"Alt="},   {239, u"On"},     {240, u"Off"},
      {241, u"TAB"},    {242, u"ENTER"},   {243, u"PAGEUP"}, {244, u"PAGEDOWN"}, {245, u"HOME"}, {246, u"END"},
      {247, u"DELETE"}, {260, u"NONE"},    {261, u"UP"},     {262, u"DOWN"},   {263, u"LEFT"},   {264, u"RIGHT"},
      {265, u"SPACE"},  {266, u"INSERT"},  {0xB2D05E1Du, u"Tab"}, {0xB2D05E23u, u"Delete"},
      {0xB2D05E15u, u"Space"}, {0xB2D05E16u, u"Insert"}, {0xB2D05E32u, u"Left"}};
  // Adds F1 to F12 twice, once for the file and once for menus. The last digit is (i + 1) % 10,
  // with a leading 1 from i = 9 on: i = 9 gives "F10" under 257 and 0xB2D05E2D, i = 11 gives
  // "F12".
  for (uint32_t i = 0; i < 12; ++i) {
    const std::u16string name = u"F" + std::u16string(i >= 9 ? u"1" : u"") + std::u16string(1, u'0' + (i + 1) % 10);
    texts.push_back({248 + i, name});
    texts.push_back({0xB2D05E24u + i, name});
  }
  return texts;
}

// A UI manager that keeps the commands it is asked to run.
class KeepingUIManager : public CTN3UIManager {
 public:
  ResultCode RunMainCommand(CommandId id, vCCmdTarget*) override {
    // The command is only noted, in order of arrival, so a test can check both which commands were
    // asked for and that a consumed key asked for none.
    run.push_back(id);
    return kResultSuccess;
  }
  std::vector<CommandId> run;
};

// UTF-16 little-endian bytes of the text.
std::string Utf16(const std::u16string& text) {
  std::string out;
  for (char16_t unit : text) {
    // The low byte goes first, so 'S' (0x0053) becomes 53 00. No byte order mark is put in front,
    // which is also the form the writer is expected to produce.
    out.push_back(static_cast<char>(unit & 0xFF));
    out.push_back(static_cast<char>(unit >> 8));
  }
  return out;
}

// Tools the handler may find current.
class FakeTool : public CToolBase {
 public:
  // The id is chosen by each test, because the handler treats some tools specially, as the warp
  // tool case with 4926 shows.
  explicit FakeTool(int32_t id) { toolId = id; }
  ResultCode RebuildBrush() override { return kResultSuccess; }
  float GetMinSize() override { return 1.0f; }
  float GetMaxSize() override { return 10.0f; }
  float GetDabSpacing(float) override { return 1.0f; }
  void PaintDab(CPaintCell*, int32_t, const Vec2*, float, int32_t) override {}
  ResultCode OnMessage(uint32_t message, vCCmdTarget*, int32_t low, int32_t high, int32_t) override {
    // The two halves are joined again so that a test can compare the whole 64-bit parameter with a
    // command id. The fixed answer 2 lets it check that the handler passes the tool's own answer
    // back.
    messages.push_back({message, JoinParam(low, high)});
    return 2;
  }
  std::vector<std::pair<uint32_t, int64_t>> messages;
};

// Each test gets a fresh folder, string table, UI manager and shortcut manager. Parse and Bind
// work on manager_'s own list, so bindings pile up through Bind within a test, while a Parse that
// succeeds replaces them.
class ShortcutTest : public core_test::CoreFolderTest {
 protected:
  void SetUp() override {
    CoreFolderTest::SetUp();
    app_strings_ = std::make_unique<ui_test::AppStrings>(
        std::vector<std::pair<uint32_t, std::u16string>>{{150167, u"TintoraTest"}});
    // The application's UI manager and its string table must be in place before the shortcut
    // manager is made and before anything is parsed, since the labels come from that table.
    SetAppUIManager(&ui_);
    ui_.SetStringTable(ui_test::NewStringTable(ShortcutTexts()));
    manager_ = std::make_unique<CTN3ShortcutManager>();
  }
  void TearDown() override {
    // Taken down in the reverse order: the shortcut manager goes while its UI manager is still the
    // application's. The global pointer is then cleared because ui_ dies with the fixture.
    manager_.reset();
    SetAppUIManager(nullptr);
    app_strings_.reset();
    CoreFolderTest::TearDown();
  }
  // The bindings of a file of the lines.
  std::vector<CShortcutKeyData> Parse(const std::u16string& text, ResultCode* result = nullptr) {
    vCMemFile file;
    const std::string bytes = Utf16(text);
    // The size is in bytes, twice the number of UTF-16 units. Writing leaves the position at the
    // end, so without the rewind the parser would find nothing to read.
    file.WriteRaw(bytes.data(), static_cast<int32_t>(bytes.size()));
    file.Rewind();
    // A null list makes the parser fill the manager's own list, which is the one copied out below.
    const ResultCode code = manager_->ParseShortcutFile(&file, nullptr);
    if (result != nullptr) *result = code;
    std::vector<CShortcutKeyData> out;
    // The bindings are copied out by value, so a result stays usable after the next Parse has
    // refilled the list. After a failed parse this returns whatever the manager held before.
    for (int32_t i = 0; i < manager_->GetShortcuts().count; ++i) out.push_back(*manager_->GetShortcuts().data[i]);
    return out;
  }
  // Appends one binding by handing the manager its present list plus the new one. The order is
  // kept, so an earlier binding of the same combination stays in front.
  void Bind(int32_t key, int32_t shift, int32_t ctrl, int32_t alt, CommandId command) {
    CShortcutKeyData binding(key, shift, ctrl, alt);
    binding.command = command;
    ShortcutList list;
    // The list holds the manager's own pointers and the address of a local, so Bind works only if
    // SetShortcuts copies what they point at.
    for (int32_t i = 0; i < manager_->GetShortcuts().count; ++i) (void)list.Add(manager_->GetShortcuts().data[i]);
    (void)list.Add(&binding);
    // ASSERT_EQ returns from Bind alone; the calling test goes on after a failure here.
    ASSERT_EQ(manager_->SetShortcuts(&list), kResultSuccess);
    list.Free();
  }

  std::unique_ptr<ui_test::AppStrings> app_strings_;
  KeepingUIManager ui_;
  // Made once the UI manager is the application's, so that it is its owner.
  std::unique_ptr<CTN3ShortcutManager> manager_;
};

// Each row is parsed as a file of its own. A command or key name that is not known drops the whole
// line, whereas an unknown item is passed over and the rest of the binding stays. Items that are
// absent read as 0, so a line without a key item still makes a binding, with key 0.
TEST_F(ShortcutTest, TheReaderTakesOneBindingALine) {
  // A count of 0 means the line makes no binding, and the remaining fields of that row are not
  // looked at.
  struct Case {
    const char* what;
    std::u16string line;
    int32_t count;
    CommandId command;
    int32_t key, shift, ctrl, alt;
  };
  // Named keys have negative codes: F5 is -244 and F12 is -237, so Fn is n - 249. In "Key=,," the
  // first comma is the key and the second ends the item. When two key items stand in one line the
  // later one wins, and the Alt=On between them is kept.
  const Case cases[] = {
      {"the writer's form", u"File Save:\tKey=S, Ctrl=On, Shift=Off, Alt=Off, ", 1, kFileSave, 'S', 0, 1, 0},
      {"any case", u"fILE sAVE:\tkEY=s, cTRL=oN, sHIFT=OFF, alt=off, ", 1, kFileSave, 'S', 0, 1, 0},
      {"a note", u"  // File Save:\tKey=S, Ctrl=On, ", 0, 0, 0, 0, 0, 0},
      {"blanks only", u" \t \t ", 0, 0, 0, 0, 0, 0},
      {"the comma key", u"File Save:\tKey=,, Ctrl=On, Shift=On, ", 1, kFileSave, ',', 1, 1, 0},
      {"the comma key alone", u"File Save:\tKey=,,", 1, kFileSave, ',', 0, 0, 0},
      {"a key item alone", u"File Save:\tKey=Q, ", 1, kFileSave, 'Q', 0, 0, 0},
      {"two key items", u"File Save:\tKey=A, Alt=On, Key=B, ", 1, kFileSave, 'B', 0, 0, 1},
      {"a key name", u"File Save As:\tKey=F5, Shift=On, ", 1, kFileSaveAs, -244, 1, 0, 0},
      {"the space bar", u"Oil Brush:\tKey=SPACE, ", 1, kOilBrush, 32, 0, 0, 0},
      {"Insert", u"Oil Brush:\tKey=INSERT, ", 1, kOilBrush, -228, 0, 0, 0},
      {"no key item", u"Oil Brush:\tCtrl=On", 1, kOilBrush, 0, 0, 1, 0},
      {"no colon", u"Oil Brush", 1, kOilBrush, 0, 0, 0, 0},
      {"an unknown command", u"File Sav:\tKey=S, ", 0, 0, 0, 0, 0, 0},
      {"an unknown key name", u"Oil Brush:\tKey=SHIFTLOCK, ", 0, 0, 0, 0, 0, 0},
      {"the name of no key", u"Oil Brush:\tKey=NONE, ", 0, 0, 0, 0, 0, 0},
      {"Backspace", u"Oil Brush:\tKey=\b, ", 0, 0, 0, 0, 0, 0},
      {"an unknown item", u"Oil Brush:\tKey=B, Meta=On, ", 1, kOilBrush, 'B', 0, 0, 0},
  };
  for (const Case& c : cases) {
    const std::vector<CShortcutKeyData> read = Parse(c.line + u"\r\n");
    // This has to be an ASSERT, because read[0] below would be out of range if the line had been
    // dropped by mistake.
    ASSERT_EQ(static_cast<int32_t>(read.size()), c.count) << c.what;
    if (c.count == 0) continue;
    EXPECT_EQ(read[0].command, c.command) << c.what;
    EXPECT_EQ(read[0].key, c.key) << c.what;
    EXPECT_EQ(read[0].shift, c.shift) << c.what;
    EXPECT_EQ(read[0].ctrl, c.ctrl) << c.what;
    EXPECT_EQ(read[0].alt, c.alt) << c.what;
  }
}

// The shortcut file the program ships reaches what a painter looks for
// first: saving, undoing, the tools, and relief lighting on and off.
TEST_F(ShortcutTest, TheShippedFileBindsTheFirstCommandsAPainterLooksFor) {
  // Binary mode keeps the UTF-16 bytes as they are; text mode on Windows would translate line ends
  // byte by byte and spoil the units.
  std::ifstream in(std::string(TINTORA_RESOURCES_DIR) + "/Languages/EN/defaultshortcuts.sck", std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // A file that cannot be opened gives no bytes, so this also catches a missing file or a wrong
  // resource folder before the lookups fail less clearly.
  ASSERT_FALSE(bytes.empty());
  vCMemFile file;
  file.WriteRaw(bytes.data(), static_cast<int32_t>(bytes.size()));
  file.Rewind();
  ASSERT_EQ(manager_->ParseShortcutFile(&file, nullptr), kResultSuccess);
  // Only these combinations are checked, so the shipped file may bind more without changing the
  // test. The modifiers count in the lookup: 'S' is looked up with Ctrl, the other two with no
  // modifier.
  const struct {
    CShortcutKeyData key;
    CommandId command;
  } bound[] = {
      {{'S', 0, 1, 0}, kFileSave},
      {{'B', 0, 0, 0}, kOilBrush},
      {{'L', 0, 0, 0}, 0xB2DFA09Cu},  // "Canvas Toggle Lighting"
  };
  // Hexadecimal output makes a failing command id match the way the ids are written in this file.
  for (const auto& b : bound) EXPECT_EQ(manager_->FindCommandForKey(&b.key), b.command) << std::hex << b.command;
}

TEST_F(ShortcutTest, ALineThatIsSkippedLeavesTheRestOfTheFile) {
  // Four lines give two bindings: the unknown command and the empty line are dropped, and the last
  // line counts although no line end follows it.
  const std::vector<CShortcutKeyData> read =
      Parse(u"No Such Command:\tKey=Q, \r\nFile Save:\tKey=S, Ctrl=On, \r\n\r\nOil Brush:\tKey=B, ");
  ASSERT_EQ(read.size(), 2u);
  EXPECT_EQ(read[0].command, kFileSave);
  EXPECT_EQ(read[1].command, kOilBrush);
  EXPECT_EQ(read[1].caseless, 0) << "a letter";
  // Reading into the manager's own list starts it afresh; an empty file leaves none.
  EXPECT_TRUE(Parse(u"").empty());
}

TEST_F(ShortcutTest, AMissingLabelReadsNothing) {
  // Leaves one binding in the manager, so that the failed read further down has something it could
  // wrongly clear.
  Parse(u"File Save:\tKey=S, Ctrl=On, ");
  // The new table has the item labels but lacks On and Off (239 and 240). The parser must notice
  // this before it empties the list.
  ui_.SetStringTable(ui_test::NewStringTable({{235, u"Key="}, {236, u"Shift="}, {237, u"Ctrl="}, {238, u"Alt="}}));
  ResultCode result = kResultSuccess;
  const std::vector<CShortcutKeyData> read = Parse(u"Oil Brush:\tKey=B, ", &result);
  EXPECT_EQ(result, kResultResourceNotFound);
  ASSERT_EQ(read.size(), 1u) << "the list is left as it was";
  EXPECT_EQ(read[0].command, kFileSave);
  EXPECT_EQ(manager_->ParseShortcutFile(nullptr, nullptr), kResultBadParameter);
}

TEST_F(ShortcutTest, WrittenBindingsReadBackTheSame) {
  struct Row {
    int32_t key, shift, ctrl, alt;
    CommandId command;
  };
  // Covers a letter with and without Shift, the comma that also separates items, named keys, and
  // the control codes for Tab (9) and Delete (127). Several rows share a command, since a command
  // may have more than one combination and the file must keep them all in order.
  const Row rows[] = {{'S', 0, 1, 0, kFileSave}, {'S', 1, 1, 0, kFileSaveAs}, {',', 0, 1, 1, kOilBrush},
                      {32, 0, 0, 0, kOilBrush},  {-228, 1, 0, 0, kClear},     {127, 0, 0, 0, kClear},
                      {-237, 0, 0, 1, kFileSave}, {-256, 0, 1, 0, kClear},    {9, 0, 0, 0, kOilBrush}};
  for (const Row& row : rows) Bind(row.key, row.shift, row.ctrl, row.alt, row.command);
  // The manager now holds ten bindings and the file must hold nine, which the count check after
  // reading back proves.
  Bind(0, 0, 1, 0, kFileSave);  // no key: left out of the file
  const std::filesystem::path path = root_ / "written.sck";
  const vCFRef file(vCString(tintora_test::ProgramPath(path.string()).c_str()));
  ASSERT_EQ(manager_->WriteShortcutFile(&file, nullptr), kResultSuccess);

  const std::string bytes = Content("written.sck");
  // The line has 49 characters with its tab and CR LF, each two bytes long, so the first 98 bytes
  // are compared. The modifiers are written out even when they are off.
  EXPECT_EQ(bytes.substr(0, 2 * 49), Utf16(u"File Save:\tKey=S, Ctrl=On, Shift=Off, Alt=Off, \r\n"))
      << "UTF-16 little-endian without a mark, CR LF";
  vCFile reading;
  ASSERT_EQ(reading.Open(&file, kFileAccessRead), kResultSuccess);
  ShortcutList again;
  // Reads into a list of the test's own this time, so the comparison cannot be met by bindings
  // still in the manager.
  ASSERT_EQ(manager_->ParseShortcutFile(&reading, &again), kResultSuccess);
  // Guards the indexing of rows below as well as checking the count.
  ASSERT_EQ(again.count, static_cast<int32_t>(std::size(rows)));
  for (int32_t i = 0; i < again.count; ++i) {
    const CShortcutKeyData& b = *again.data[i];
    EXPECT_EQ(b.key, rows[i].key) << i;
    EXPECT_EQ(b.shift, rows[i].shift) << i;
    EXPECT_EQ(b.ctrl, rows[i].ctrl) << i;
    EXPECT_EQ(b.alt, rows[i].alt) << i;
    EXPECT_EQ(b.command, rows[i].command) << i;
    // The caller owns the bindings parsed into its own list: each one is deleted here, and Free
    // then releases only the array of pointers.
    delete again.data[i];
  }
  again.Free();
}

TEST_F(ShortcutTest, TheDisplayTextNamesTheModifiersThenTheKey) {
  struct Case {
    int32_t key, shift, ctrl, alt;
    std::u16string shown;
  };
  // The modifiers come in the order Ctrl, Shift, Alt whatever was pressed first, and a letter is
  // shown as a capital, also beyond ASCII: U+00E9 becomes U+00C9. With no key, or a key without a
  // shown name, the whole text is empty, so no lone "Ctrl+" is left.
  const Case cases[] = {
      {'S', 1, 1, 0, u"Ctrl+Shift+S"}, {-245, 0, 0, 1, u"Alt+F4"},     {'Q', 1, 1, 1, u"Ctrl+Shift+Alt+Q"},
      {127, 0, 0, 0, u"Delete"},       {32, 0, 1, 0, u"Ctrl+Space"},   {-228, 0, 0, 0, u"Insert"},
      {-237, 0, 0, 0, u"F12"},         {'[', 0, 0, 0, u"["},           {u'\u00e9', 0, 0, 0, u"\u00c9"},
      {-250, 0, 1, 0, u""},  // its display name is missing
      {0, 0, 1, 0, u""},
  };
  for (const Case& c : cases) {
    const CShortcutKeyData binding(c.key, c.shift, c.ctrl, c.alt);
    // Copied into a std::u16string so that the characters are compared and not the pointers.
    EXPECT_EQ(std::u16string(GetShortcutDisplayText(binding).c_str()), c.shown) << c.key;
  }
}

TEST_F(ShortcutTest, TheFirstBindingOfACombinationRunsItsCommand) {
  // Two commands share Ctrl+S; the one bound first must win both when the key runs and when it is
  // only looked up. Ctrl+Shift+S is a combination of its own and does not disturb them.
  Bind('S', 0, 1, 0, kFileSave);
  Bind('S', 0, 1, 0, kOilBrush);
  Bind(127, 0, 0, 0, kClear);
  Bind('P', 0, 0, 0, kFilePrintPreferences);
  Bind('S', 1, 1, 0, kFileSaveAs);

  const CShortcutKeyData ctrl_s('S', 0, 1, 0);
  EXPECT_EQ(manager_->HandleKey(&ctrl_s), kResultHandled);
  // No binding for 8 exists, so this is handled only because Backspace falls back to the binding
  // of Delete, 127, which runs kClear.
  const CShortcutKeyData backspace(8, 0, 0, 0);
  EXPECT_EQ(manager_->HandleKey(&backspace), kResultHandled) << "Backspace runs Delete's binding";
  // The print preferences command is bound but must not start from a key. The key still counts as
  // handled, so it goes no further.
  const CShortcutKeyData never('P', 0, 0, 0);
  EXPECT_EQ(manager_->HandleKey(&never), kResultHandled) << "consumed, not run";
  // S without Ctrl matches no binding. kResultSuccess is the answer for a key that was not taken,
  // kResultHandled the one for a key that was.
  const CShortcutKeyData unbound('S', 0, 0, 0);
  EXPECT_EQ(manager_->HandleKey(&unbound), kResultSuccess);
  EXPECT_EQ(manager_->HandleKey(nullptr), kResultBadParameter);
  // Five keys were offered and two commands ran: Ctrl+S ran the first of its two bindings, and
  // Backspace ran Delete's.
  EXPECT_EQ(ui_.run, (std::vector<CommandId>{kFileSave, kClear}));

  EXPECT_EQ(manager_->FindCommandForKey(&ctrl_s), kFileSave);
  EXPECT_EQ(manager_->FindCommandForKey(&unbound), kNoCommand);
  ASSERT_NE(manager_->FindShortcutForCommand(kFileSaveAs), nullptr);
  EXPECT_EQ(manager_->FindShortcutForCommand(kFileSaveAs)->shift, 1);
  EXPECT_EQ(manager_->FindShortcutForCommand(0xB2DFA1C6u), nullptr) << "not a named command";
  // Only the array is freed here, unlike a list filled by the parser, whose bindings the caller
  // deletes too.
  ShortcutList of_save;
  EXPECT_EQ(manager_->GetShortcutsForCommand(kFileSave, &of_save), kResultSuccess);
  EXPECT_EQ(of_save.count, 1);
  of_save.Free();
}

// The handler's checks ahead of the bindings, with a backbone that answers
// the queries as each case sets it up.
TEST_F(ShortcutTest, TheHandlerLeavesKeysToWhatOwnsThem) {
  ui_test::FakeBackbone backbone;
  CTN3ShortcutManager* shortcuts = manager_.get();
  ASSERT_EQ(shortcuts->LoadShortcuts(), kResultSuccess);  // no file: only the handler
  // Undo is the command the overlay and the warp tool take for themselves. Left is bound as well,
  // so that moving a selection can be told apart from running a shortcut.
  CShortcutKeyData undo('Z', 0, 1, 0);
  undo.command = kCommandUndo;
  CShortcutKeyData left(-256, 0, 0, 0);
  left.command = kClear;
  ShortcutList list;
  (void)list.Add(&undo);
  (void)list.Add(&left);
  ASSERT_EQ(shortcuts->SetShortcuts(&list), kResultSuccess);
  list.Free();
  CTN3ShortcutHandler* handler = shortcuts->GetHandler();
  ASSERT_NE(handler, nullptr);

  // The answer function below captures these by reference, so a case changes what the handler sees
  // just by assigning to them. Each case puts its value back before the next, as the checks come
  // one after another.
  int32_t editing = 0, overlay = 0, tool_id = 4900, selection = 0;
  CToolBase* tool = nullptr;
  CCanvas canvas;
  CCanvas* front = nullptr;
  backbone.answer = [&](uint32_t message, int64_t param, int32_t set) -> ResultCode {
    // A nonzero set marks a message that tells something and asks nothing, so its parameter must
    // not be written through.
    if (set != 0) return kResultSuccess;
    // For a query the parameter carries the address of the asker's variable. The type written in
    // each case has to match that variable, an int32_t for the states and a pointer for the tool
    // and the canvas.
    void* out = reinterpret_cast<void*>(static_cast<intptr_t>(param));
    switch (message) {
      case 0xFF001032u: *static_cast<int32_t*>(out) = editing; break;
      case 0xFF001148u: *static_cast<int32_t*>(out) = overlay; break;
      case 0xFF00003Bu: *static_cast<int32_t*>(out) = tool_id; break;
      case 0xFF00112Cu: *static_cast<int32_t*>(out) = selection; break;
      case 0xFF00110Cu: *static_cast<CToolBase**>(out) = tool; break;
      case 0xFF001144u: *static_cast<CCanvas**>(out) = front; break;
      default: break;
    }
    return kResultSuccess;
  };

  // The canvas keeps the keys while it follows a press or is busy.
  front = &canvas;
  for (int32_t* state : {&canvas.strokeActive, &canvas.busy}) {
    *state = 1;
    // kResultSuccess here means the handler stood aside: the key is neither consumed nor run as a
    // shortcut.
    EXPECT_EQ(handler->HandleKey('Z', 0, 1, 0), kResultSuccess);
    *state = 0;
  }
  EXPECT_TRUE(ui_.run.empty());

  // Text being typed into a text layer keeps its characters.
  editing = 1;
  EXPECT_EQ(handler->HandleKey('Z', 0, 1, 0), kResultSuccess);
  editing = 0;

  // The transform overlay is handed the bound command; the widgets still get the key.
  overlay = 1;
  // Clears what the earlier cases sent, so that exactly one notification can be expected.
  backbone.sent.clear();
  EXPECT_EQ(handler->HandleKey('Z', 0, 1, 0), kResultSuccess);
  ASSERT_EQ(backbone.Notified(0xFF001150u).size(), 1u);
  // The parameter is the command and not the key, so the overlay does not need to know which keys
  // are bound to Undo.
  EXPECT_EQ(static_cast<CommandId>(backbone.Notified(0xFF001150u)[0].param), kCommandUndo);
  overlay = 0;
  EXPECT_TRUE(ui_.run.empty());

  // The warp tool undoes its own warps.
  FakeTool warp(4926);
  tool = &warp;
  // The tool's answer is handed back as it is, and the UI manager is not asked to run the command
  // as well.
  EXPECT_EQ(handler->HandleKey('Z', 0, 1, 0), 2) << "the tool's answer";
  ASSERT_EQ(warp.messages.size(), 1u);
  EXPECT_EQ(warp.messages[0].first, 0xFF00124Bu);
  EXPECT_EQ(static_cast<CommandId>(warp.messages[0].second), kCommandUndo);
  EXPECT_TRUE(ui_.run.empty());
  // Without this the warp tool would also take the Undo at the end of the test.
  tool = nullptr;

  // The arrows move a selection while the selection tool is current.
  tool_id = 4922;
  selection = 1;
  struct Nudge {
    int32_t key, shift;
    float dx, dy;
  };
  // An arrow moves by 1 and with Shift by 10. Right and down are positive: -255 with Shift gives
  // (10, 0), and -254 without it gives (0, -1).
  for (const Nudge& n : {Nudge{-255, 1, 10.0f, 0.0f}, Nudge{-256, 0, -1.0f, 0.0f}, Nudge{-254, 0, 0.0f, -1.0f},
                         Nudge{-253, 1, 0.0f, 10.0f}}) {
    float moved[2] = {0.0f, 0.0f};
    backbone.answer = [&, old = backbone.answer](uint32_t message, int64_t param, int32_t set) -> ResultCode {
      if (message == 0xFF00112Fu && set == 1) {
        const float* offset = reinterpret_cast<const float*>(static_cast<intptr_t>(param));
        moved[0] = offset[0];
        moved[1] = offset[1];
      }
      return old(message, param, set);
    };
    EXPECT_EQ(handler->HandleKey(n.key, n.shift, 0, 0), kResultHandled) << n.key;
    EXPECT_EQ(moved[0], n.dx) << n.key;
    EXPECT_EQ(moved[1], n.dy) << n.key;
  }
  EXPECT_TRUE(ui_.run.empty()) << "Left's binding did not run";
  // Without a selection Left runs its binding.
  selection = 0;
  // The same key that moved the selection above now reaches the bindings, though the selection
  // tool is still current.
  EXPECT_EQ(handler->HandleKey(-256, 0, 0, 0), kResultHandled);
  EXPECT_EQ(handler->HandleKey('Z', 0, 1, 0), kResultHandled);
  // These are the first commands to run in the whole test, which confirms that none of the earlier
  // cases let one through.
  EXPECT_EQ(ui_.run, (std::vector<CommandId>{kClear, kCommandUndo}));
}

// The shortcut editor's dialog, keeping the keys it is offered.
struct CapturedKey {
  int32_t key, shift, ctrl, alt;
  // Lets whole vectors of captured keys be compared in one EXPECT_EQ.
  bool operator==(const CapturedKey&) const = default;
};
// The dialog is made by a function without arguments, so the test cannot hand it anything; it
// reaches the test's vector through this pointer. It must be set before a key can reach the
// dialog.
std::vector<CapturedKey>* g_captured = nullptr;
ResultCode g_capture_answer = kResultHandled;
class CapturingDialog : public CTN3AssignShortcutDialog {
 public:
  ResultCode CaptureKey(int32_t key, int32_t shift, int32_t ctrl, int32_t alt) override {
    // The key is noted before the answer is given, so a key the dialog declines is counted too.
    g_captured->push_back({key, shift, ctrl, alt});
    return g_capture_answer;
  }
};

TEST_F(ShortcutTest, TheAssignDialogTakesTheKeysWhileItAsksForOne) {
  ui_test::FakeBackbone backbone;
  ui_test::PaneResources layouts{kAssignShortcutPaneId};
  std::vector<CapturedKey> captured;
  g_captured = &captured;
  g_capture_answer = kResultHandled;
  ui_test::ScopedPaneClass dialog_class(kAssignShortcutPaneId,
                                       [] { return static_cast<CTN5Pane*>(new CapturingDialog()); });
  ui_.SetPaneAnimation(0);
  ASSERT_EQ(manager_->LoadShortcuts(), kResultSuccess);
  // Bound after the load, which fills the list on its own account and also makes the handler used
  // below.
  Bind('Z', 0, 1, 0, kCommandUndo);
  CTN3ShortcutHandler* handler = manager_->GetHandler();

  // Assign mode without the dialog: the shortcut runs.
  handler->SetAlwaysActive(1);
  EXPECT_EQ(handler->HandleKey('Z', 0, 1, 0), kResultHandled);
  CTN5Pane* dialog = ui_.GetPane(kAssignShortcutPaneId, nullptr, 1);
  ASSERT_NE(dialog, nullptr);
  // Making the pane is not enough: while it is not shown the key still runs its shortcut, the
  // second run so far.
  EXPECT_EQ(handler->HandleKey('Z', 0, 1, 0), kResultHandled) << "made but not shown";
  EXPECT_TRUE(captured.empty());
  ASSERT_EQ(ui_.run.size(), 2u);

  ASSERT_EQ(dialog->Show(0, 0, 0, 0, &ui_), kResultSuccess);
  ASSERT_TRUE(dialog->IsShowingForOpen());
  EXPECT_EQ(handler->HandleKey('Z', 0, 1, 0), kResultHandled);
  EXPECT_EQ(handler->HandleKey(-228, 1, 0, 1), kResultHandled) << "unbound keys are offered too";
  EXPECT_EQ(captured, (std::vector<CapturedKey>{{'Z', 0, 1, 0}, {-228, 1, 0, 1}}));
  EXPECT_EQ(ui_.run.size(), 2u) << "nothing ran while the dialog asked";

  // A key the dialog leaves goes on to the shortcuts; assign mode off offers it none.
  g_capture_answer = kResultSuccess;
  // The dialog is asked first and declines, then the shortcut runs: three keys captured and three
  // commands run. With assign mode off only the second number grows, to four.
  EXPECT_EQ(handler->HandleKey('Z', 0, 1, 0), kResultHandled);
  EXPECT_EQ(ui_.run.size(), 3u);
  handler->SetAlwaysActive(0);
  EXPECT_EQ(handler->HandleKey('Z', 0, 1, 0), kResultHandled);
  EXPECT_EQ(captured.size(), 3u);
  EXPECT_EQ(ui_.run.size(), 4u);

  // The dialog is closed and flushed before the pointer is cleared, as CaptureKey writes through
  // it.
  ui_.ClosePane(dialog);
  ui_.FlushClosedPanes();
  g_captured = nullptr;
}

// The dialog itself: assign mode is on while it shows, Enter and Escape end
// it, and the other keys make the combination it keeps.
TEST_F(ShortcutTest, TheAssignDialogKeepsTheCombinationPressedUntilEnterOrEscape) {
  ui_test::FakeBackbone backbone;
  ui_test::PaneResources layouts{kAssignShortcutPaneId};
  ui_.SetPaneAnimation(0);
  ui_test::ScopedPaneClass dialog_class(kAssignShortcutPaneId,
                                       [] { return static_cast<CTN5Pane*>(new CTN3AssignShortcutDialog()); });
  // This test sets a manager of its own on the UI manager and watches assign mode on that one's
  // handler. It is handed over by the call below and not deleted here.
  auto* shortcuts = new CTN3ShortcutManager();
  ui_.SetShortcutManager(shortcuts);
  ASSERT_EQ(shortcuts->LoadShortcuts(), kResultSuccess);
  CTN3ShortcutHandler* handler = shortcuts->GetHandler();
  ASSERT_NE(handler, nullptr);

  // 13 is Enter and 27 is Escape. Both must close the dialog and end assign mode, and the second
  // pass shows that it can be opened again afterwards.
  for (const int32_t ending : {13, 27}) {
    auto* dialog = static_cast<CTN3AssignShortcutDialog*>(ui_.GetPane(kAssignShortcutPaneId, nullptr, 1));
    ASSERT_NE(dialog, nullptr);
    ASSERT_EQ(dialog->Show(0, 0, 0, 0, &ui_), kResultSuccess);
    EXPECT_EQ(handler->IsAlwaysActive(), 1) << "assign mode with the dialog";
    struct Press {
      int32_t key, shift, ctrl, alt;
    };
    // Ctrl+Shift+K is taken; the three keys after it are consumed but must leave it standing.
    for (const Press& p : {Press{'K', 1, 1, 0}, Press{32, 0, 0, 0}, Press{-236, 0, 0, 0}, Press{-229, 0, 1, 0}})
      EXPECT_EQ(handler->HandleKey(p.key, p.shift, p.ctrl, p.alt), kResultHandled) << p.key;
    EXPECT_EQ(dialog->GetCombination().key, 'K') << "the space bar and the input keys are passed over";
    EXPECT_EQ(dialog->GetCombination().shift, 1);
    EXPECT_EQ(dialog->GetCombination().ctrl, 1);
    // A later valid press replaces the whole combination: K with Ctrl and Shift gives way to
    // Delete with Alt.
    EXPECT_EQ(handler->HandleKey(8, 0, 0, 1), kResultHandled);
    EXPECT_EQ(dialog->GetCombination().key, 127) << "Backspace counts as Delete";
    EXPECT_EQ(dialog->GetCombination().alt, 1);
    EXPECT_EQ(handler->HandleKey(ending, 0, 0, 0), kResultHandled);
    EXPECT_EQ(handler->IsAlwaysActive(), 0) << "assign mode ends with the dialog";
    // Checked before the flush, since the closed pane may be gone after it.
    EXPECT_FALSE(dialog->IsShowingForOpen()) << ending;
    ui_.FlushClosedPanes();
  }
  EXPECT_TRUE(ui_.run.empty()) << "no key ran a command";
}

// The first start reads the shipped file and leaves it as the user's; later
// starts read the user's, changed or not.
TEST_F(ShortcutTest, TheShippedFileBecomesTheUsersAtTheFirstStart) {
  MakeLanguages({"EN"});
  core_test::TestApp app;
  ASSERT_EQ(app.LoadCoreResources(), kResultSuccess);
  // The note line at the top is there to show how the user's file comes about, as it is missing
  // from the file expected below.
  const std::string shipped = Utf16(u"// as shipped\r\nFile Save:\tKey=S, Ctrl=On, Shift=Off, Alt=Off, \r\n");
  Make("program/Resources/Languages/EN/defaultshortcuts.sck", shipped);

  ASSERT_EQ(manager_->LoadShortcuts(), kResultSuccess);
  EXPECT_EQ(app.GetShortcutManager(), manager_->GetHandler());
  ASSERT_EQ(manager_->GetShortcuts().count, 1);
  // The note is gone, so the user's file is written from the bindings that were read and is not a
  // byte copy of the shipped one.
  EXPECT_EQ(UserFile("currentshortcuts.sck"), Utf16(u"File Save:\tKey=S, Ctrl=On, Shift=Off, Alt=Off, \r\n"));
  EXPECT_TRUE(plat::HeadlessDialogs::MessageBoxes().empty());

  // Differs from the shipped file in every binding, so the count of two and the first command show
  // which file was read.
  Make("data/Vantrel Design/TintoraTest/currentshortcuts.sck", Utf16(u"Oil Brush:\tKey=B, \r\nUndo:\tKey=Z, Ctrl=On"));
  // A new manager stands for a new start of the program and begins with no bindings of its own.
  CTN3ShortcutManager later;
  ASSERT_EQ(later.LoadShortcuts(), kResultSuccess);
  ASSERT_EQ(later.GetShortcuts().count, 2);
  EXPECT_EQ(later.GetShortcuts().data[0]->command, kOilBrush);

  // Without either file the program goes on without bindings, and says so.
  std::filesystem::remove(root_ / "program/Resources/Languages/EN/defaultshortcuts.sck");
  std::filesystem::remove(root_ / "data/Vantrel Design/TintoraTest/currentshortcuts.sck");
  CTN3ShortcutManager none;
  ASSERT_EQ(none.LoadShortcuts(), kResultSuccess);
  EXPECT_EQ(none.GetShortcuts().count, 0);
  // No box had appeared after the first start, so this single one can only come from the starts
  // after it, and the missing files cause it.
  EXPECT_EQ(plat::HeadlessDialogs::MessageBoxes().size(), 1u);
}

}  // namespace
