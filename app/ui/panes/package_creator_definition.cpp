// The package creator's work saved to and opened from a package definition
// file (package_definition.h), and the list of the files an opened
// definition named that are gone. Files are written beside the old one and
// moved into its place, so a failed save leaves the earlier file whole.
#include "app/ui/file_location_manager.h"
#include "app/ui/package_definition.h"
#include "app/ui/panes/package_creator.h"
#include "app/ui/panes/package_installer.h"
#include "app/ui/resource_packages.h"
#include "app/ui/ui_manager.h"
#include "app/ui/ui_setup_records.h"
#include "framework/core/file_stream.h"
#include "framework/core/error_report.h"
#include "framework/core/file_messages.h"
#include "framework/core/file_utils.h"
#include "framework/core/mem_file.h"
#include "framework/core/path.h"
#include "framework/imaging/image.h"
#include "framework/ui/image_widget.h"
#include "framework/ui/widget.h"

namespace {

using namespace package_creator;

constexpr uint32_t kNotChosen = 0xB2D05EEFu;
constexpr uint32_t kNotSaved = 0xB2D06481u;
constexpr uint32_t kNotRead = 0xB2D06482u;
constexpr uint32_t kTooNew = 0xB2D06124u;
// One text id holding three texts chosen by index: 0 heads both the report and the saved list, 1
// and 2 come after the paths in the report.
constexpr uint32_t kMissingText = 0xB2D0605Bu;
constexpr int32_t kSaveListButton = static_cast<int32_t>(0xB2D0605Cu);
constexpr uint32_t kUntitled = 0xB2D06019u;
constexpr CommandId kShowYesNoDialog = 0xB2DFA1CAu;
constexpr char16_t kEnglishNotSaved[] = u"This file could not be saved:";
constexpr char16_t kEnglishNotRead[] = u"This package definition could not be read:";

int32_t Value(const CWidget* row, int32_t index) { return ParamLow(row->GetUserData(index)); }

// The chosen file comes back through the request's path pointer, so *chosen must outlive the call.
// Callers tell three outcomes apart: success, kResultHandled for a cancelled choice, which they
// pass over silently, and any other code, including the one for a missing manager, which they
// report.
ResultCode ChooseFile(FileLocationId location, int32_t mode, const vCString& name, vCFRef* chosen) {
  CTN3UIManager* ui = GetAppUIManager();
  if (ui == nullptr || ui->GetFileLocationManager() == nullptr) return kResultCreateFailed;
  FileLocationRequest request;
  request.locationId = location;
  request.mode = mode;
  request.path = chosen;
  request.proposedName = name;
  return ui->GetFileLocationManager()->ResolveFileLocation(request);
}

}  // namespace

// Applies the records of an opened definition to the creator in their order.
class CreatorDefinitionReader : public PackageDefinitionReader {
 public:
  explicit CreatorDefinitionReader(CTN3PackageCreator* creator) : creator_(creator) {}
  // Takes ownership of the image and frees it once SetIcon returns. The image must not be null,
  // since SetIcon would then let the painter pick a picture file.
  void OnIcon(CImage* image) override {
    (void)creator_->SetIcon(0, image);
    delete image;
  }
  // Apply is 1 so that the text is stored; with 0 each setter would open its prompt in the middle
  // of reading. Tags other than these three are ignored.
  void OnText(uint32_t tag, const vCString& text) override {
    if (tag == package_definition::kTagName) (void)creator_->SetPackageName(text, 1, 0);
    if (tag == package_definition::kTagAuthor) (void)creator_->SetPackageAuthor(text, 1, 0);
    if (tag == package_definition::kTagDescription) (void)creator_->SetPackageDescription(text, 1, 0);
  }
  void OnGroup(const vCString& name, int32_t kind, int32_t tool_command) override {
    // Reset before the checks, so that the files following a refused group are skipped instead of
    // landing in the group before it. A kind equal to kPackageKindCount, for example, leaves -1
    // here and OnFile then returns early.
    group_serial_ = -1;
    if (kind < 0 || kind >= kPackageKindCount) return;
    CWidget* group = creator_->AddGroup(kind, name, 0, tool_command);
    // The serial is kept rather than the row pointer, and OnFile looks the row up again for each
    // file.
    if (group != nullptr) group_serial_ = ParamLow(group->GetUserData(kSerialValue));
  }
  // A file belongs to the group record read last. One that exists goes through AddFile with report
  // 0, so a refusal shows no message; one that is gone gets no row and is only noted for the
  // report. Files of a skipped group are not noted as missing.
  void OnFile(const vCString& path) override {
    CWidget* group = group_serial_ != -1 ? creator_->FindGroupBySerial(group_serial_) : nullptr;
    if (group == nullptr) return;
    if (FileExists(vCFRef(path))) {
      (void)creator_->AddFile(group, path, 0);
    } else {
      (void)creator_->missing_files_.Add(path);
    }
  }

 private:
  CTN3PackageCreator* creator_;
  int32_t group_serial_ = -1;
};

// Flattens the pane into one list in display order. That order is what ties files to groups: a
// group, two files and another group give is_group 1, 0, 0, 1, and both files belong to the first
// group.
void CTN3PackageCreator::GatherDefinition(PackageDefinition* definition) const {
  definition->name = name_;
  definition->author = author_;
  definition->description = description_;
  CWidget* content = Content();
  auto* icon = content != nullptr ? dynamic_cast<CImWidget*>(content->FindById(kIconBox)) : nullptr;
  // The icon box's picture counts only while its user value 0 is 1; otherwise the definition gets
  // no icon.
  definition->icon = icon != nullptr && icon->GetUserData(0) == 1 ? icon->GetImage() : nullptr;
  for (int32_t i = 0; i < rows_.count; ++i) {
    const CWidget* row = rows_.data[i];
    if (row == nullptr) continue;
    PackageDefinitionRow entry;
    entry.is_group = row->GetResourceId() == kGroupRow ? 1 : 0;
    entry.text = row->GetName();
    entry.kind = Value(row, kKindValue);
    // Only group rows carry a tool command into the definition; file rows get -1.
    entry.tool_command = entry.is_group != 0 ? Value(row, kToolValue) : -1;
    (void)definition->rows.Add(entry);
  }
}

// Asks for a file only when none is remembered or save_as is set. Failures are reported here and
// still return success, so the result does not tell a caller that the file was written; modified_
// is cleared only after the write succeeded.
ResultCode CTN3PackageCreator::SaveDefinition(int32_t save_as) {
  if (definition_file_ == nullptr || save_as != 0) {
    vCFRef chosen;
    const ResultCode picked =
        ChooseFile(file_location::kPackageFiles, file_location::kSave, LoadAppString(kUntitled), &chosen);
    // Cancelling returns before anything is touched, so the remembered file and the modified mark
    // stay as they were.
    if (picked == kResultHandled) return kResultHandled;
    if (picked != kResultSuccess) {
      delete definition_file_;
      definition_file_ = nullptr;
      ReportFailure(kResultCreateFailed, kNotChosen);
      return kResultSuccess;
    }
    delete definition_file_;
    definition_file_ = new vCFRef(chosen);
    if (definition_file_ == nullptr) return kResultSuccess;
  }
  PackageDefinition definition;
  GatherDefinition(&definition);
  // The whole definition is built in memory first, so an error while composing it never reaches
  // the file on disk.
  vCMemFile bytes;
  ResultCode code = WritePackageDefinition(&bytes, definition);
  if (code == kResultSuccess) code = bytes.Rewind();
  if (code == kResultSuccess) code = WriteFileReplacing(*definition_file_, bytes);
  if (code != kResultSuccess) {
    ReportError(kResultCreateFailed, FileMessageText(kNotSaved, kEnglishNotSaved, definition_file_->GetPath()));
    // Forgotten only after the message has used its path. With no file remembered, the next save
    // asks for a place again.
    delete definition_file_;
    definition_file_ = nullptr;
    return kResultSuccess;
  }
  modified_ = 0;
  return kResultSuccess;
}

// The current work stays untouched until the file has been opened and its version accepted. Unlike
// SaveDefinition, a cancelled choice returns success.
ResultCode CTN3PackageCreator::OpenDefinition() {
  vCFRef chosen;
  const ResultCode picked = ChooseFile(file_location::kPackageFiles, file_location::kOpen, vCString(), &chosen);
  if (picked == kResultHandled) return kResultSuccess;
  if (picked != kResultSuccess) {
    ReportFailure(kResultCreateFailed, kNotChosen);
    return kResultSuccess;
  }
  vCFile file;
  const ResultCode opened = file.Open(&chosen, kFileAccessRead);
  if (opened != kResultSuccess) {
    ReportError(kResultCreateFailed, FileMessageText(kNotRead, kEnglishNotRead, chosen.GetPath()));
    return kResultSuccess;
  }
  int32_t version = -1;
  const ResultCode checked = ReadPackageDefinitionVersion(&file, &version);
  if (checked != kResultSuccess) {
    ReportError(checked, FileMessageText(kNotRead, kEnglishNotRead, chosen.GetPath()));
    return checked;
  }
  if (version > package_definition::kVersion) {
    ReportError(kResultBadParameter, FileMessageText(kTooNew, u"This file was made by a newer Tintora:",
                                                     chosen.GetPath()));
    return kResultSuccess;
  }

  // From here the earlier work is gone, even if reading fails later. The missing list must be
  // emptied too, because the reader only appends to it.
  missing_files_.Free();
  delete definition_file_;
  definition_file_ = nullptr;
  ClearIcon();
  (void)SetPackageName(vCString(), 1, 0);
  (void)SetPackageAuthor(vCString(), 1, 0);
  (void)SetPackageDescription(vCString(), 1, 0);
  DeleteAllRows();
  (void)LayoutRows(0, 0);

  CreatorDefinitionReader reader(this);
  const ResultCode read = ReadPackageDefinition(&file, &reader);
  (void)file.Close();
  (void)LayoutRows(0, 0);
  // The groups read so far stay in the pane, but no file is remembered, so a later save asks for a
  // name instead of writing over the unreadable file.
  if (read != kResultSuccess) {
    ReportError(read, FileMessageText(kNotRead, kEnglishNotRead, chosen.GetPath()));
    if (CWidget* content = Content()) content->InvalidateFrame(1);
    return read;
  }
  definition_file_ = new vCFRef(chosen);
  // Cleared after reading, because the reader fills the pane through the same methods that serve
  // the painter's own edits.
  modified_ = 0;
  if (CWidget* content = Content()) content->InvalidateFrame(1);
  if (missing_files_.count == 0) return kResultSuccess;

  CTN3UIManager* ui = GetOwner();
  if (ui == nullptr) return kResultSuccess;
  vCString message = LoadAppString(kMissingText, 0);
  // Lists at most the first seven paths: with 10 missing, three are left out here, but
  // SaveMissingFileList still writes all ten.
  for (int32_t i = 0; i < missing_files_.count && i < kMissingShown; ++i) {
    message.Append(vCString(u"\n"));
    message.Append(missing_files_.data[i]);
  }
  if (missing_files_.count > kMissingShown - 1) {
    message.Append(vCString(u"\n\n"));
    message.Append(LoadAppString(kMissingText, 1));
  }
  message.Append(vCString(u"\n\n"));
  message.Append(LoadAppString(kMissingText, 2));
  CTN3YesNoDialogSetup setup;
  setup.title_string_id = kMissingFilesReport;
  setup.message_text = message;
  setup.second_button_label = kSaveListButton;
  setup.target = this;
  // The command takes two 32-bit values, so the address is split into halves. The setup is a
  // local, so its address is valid only until this method returns.
  const int64_t address = ParamFromPointer(&setup);
  (void)ui->ExecuteCommand(kShowYesNoDialog, ParamLow(address), ParamHigh(address), this, 0);
  return kResultSuccess;
}

// Writes the heading and then every missing path, so 10 missing files give 11 entries. The list is
// kept afterwards and can be saved again.
ResultCode CTN3PackageCreator::SaveMissingFileList() {
  if (missing_files_.count == 0) return kResultSuccess;
  vCFRef chosen;
  const ResultCode picked = ChooseFile(file_location::kPackageTexts, file_location::kSave, vCString(), &chosen);
  if (picked == kResultHandled) return kResultSuccess;
  if (picked != kResultSuccess) {
    ReportFailure(picked, kNotChosen);
    return kResultSuccess;
  }
  vCArray<vCString> lines;
  (void)lines.Add(LoadAppString(kMissingText, 0));
  for (int32_t i = 0; i < missing_files_.count; ++i) (void)lines.Add(missing_files_.data[i]);
  const ResultCode code = WritePackageTextFile(chosen, lines);
  lines.Free();
  if (code != kResultSuccess) ReportError(code, FileMessageText(kNotSaved, kEnglishNotSaved, chosen.GetPath()));
  return kResultSuccess;
}
