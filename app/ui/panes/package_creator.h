#pragma once
// CTN3PackageCreator (pane 129100): where a painter puts a resource package
// together. The package's name, author line, description (each through a
// prompt) and icon (a picture file chosen or dropped) sit above a list of
// groups, each a row of one resource kind (tool presets of one tool,
// sticker sheets, stencils, ...) followed by the rows of its files. Files
// come into a group from the kind's file dialog, from the kind's library
// (its categories as sub-menus of the group's add menu) or by a drop on
// the group; a tool preset of another tool goes to the group of the same
// name for its own tool, and a sticker spray preset brings the library
// sheet it sprays. The create button writes the package file; the pane menu
// expands or collapses every group, clears the work, and saves or opens it
// as a package definition file (package_definition.h), whose files that
// are gone are listed and can be saved as a text file.
//
// A file row holds only the file's path: its bytes are read when the
// package is written. Closing with changes unsaved asks first.
//
// The code is in four parts: the pane, its texts, icon and menus
// (package_creator.cpp); the group list (package_creator_list.cpp); which
// files a group takes and how the package is written
// (package_creator_files.cpp); the definition file
// (package_creator_definition.cpp).
//
// Main thread only.
#include <cstdint>

#include "app/ui/panes/pane.h"
#include "framework/core/array.h"
#include "framework/core/path.h"
#include "framework/core/wide_string.h"

class CImage;
class CTN3DropManagerEvent;
class CTN3ResourceCollection;
class CTN3ScrollBar;
class CWidget;

namespace package_creator {
inline constexpr int32_t kPaneId = 129100;
inline constexpr int32_t kListFrame = 129030;
inline constexpr int32_t kListView = 129031;
inline constexpr int32_t kListContent = 129032;
inline constexpr int32_t kScrollBar = 129033;
inline constexpr int32_t kIconBox = 129105;
inline constexpr int32_t kIconPlaceholder = 129106;
inline constexpr int32_t kTexts = 129015;
inline constexpr int32_t kName = 129016;
inline constexpr int32_t kAuthor = 129017;
inline constexpr int32_t kDescriptionArea = 129110;
inline constexpr int32_t kDescriptionPlaceholder = 129111;
inline constexpr int32_t kDescription = 129021;
inline constexpr int32_t kFooter = 129130;
inline constexpr int32_t kAddGroupButton = 129131;
inline constexpr int32_t kMenuButton = 129132;
// Rows and their parts.
inline constexpr int32_t kGroupRow = 129180;
inline constexpr int32_t kFileRow = 129181;
inline constexpr int32_t kGroupCaption = 129041;
inline constexpr int32_t kGroupArrow = 129042;
inline constexpr int32_t kFileLabel = 129051;
inline constexpr int32_t kRemoveButton = 129190;
inline constexpr int32_t kAddButton = 129191;
inline constexpr int32_t kRenameButton = 129192;
// Menus.
inline constexpr int32_t kAddGroupMenu = 129150;
inline constexpr int32_t kToolMenu = 129151;
inline constexpr int32_t kGroupAddMenu = 129152;
inline constexpr int32_t kPaneMenu = 129153;
inline constexpr int32_t kExpandAll = static_cast<int32_t>(0xB2D05FA0u);
inline constexpr int32_t kCollapseAll = static_cast<int32_t>(0xB2D05FA1u);
inline constexpr int32_t kClearEntry = static_cast<int32_t>(0xB2D0604Fu);
inline constexpr int32_t kSaveEntry = static_cast<int32_t>(0xB2D06056u);
inline constexpr int32_t kSaveAsEntry = static_cast<int32_t>(0xB2D06057u);
inline constexpr int32_t kOpenEntry = static_cast<int32_t>(0xB2D06058u);
inline constexpr int32_t kAddFileEntry = static_cast<int32_t>(0xB2D0604Du);
// The prompts' keys and the dialogs' ids.
inline constexpr int32_t kPurposeKey = static_cast<int32_t>(0xB2DFA225u);
inline constexpr int32_t kKindKey = static_cast<int32_t>(0xB2DFA22Eu);
inline constexpr int32_t kToolKey = static_cast<int32_t>(0xB2DFA22Du);
inline constexpr int32_t kSaveChangesQuestion = static_cast<int32_t>(0xB2D06056u);
inline constexpr int32_t kMissingFilesReport = static_cast<int32_t>(0xB2D0605Au);
inline constexpr int32_t kWrittenMessage = kPaneId;
// Row user values.
inline constexpr int32_t kSerialValue = 0;
inline constexpr int32_t kKindValue = 1;
inline constexpr int32_t kToolValue = 2;
inline constexpr int32_t kCollapsedValue = 3;
// The missing files the report shows at most.
inline constexpr int32_t kMissingShown = 7;
}  // namespace package_creator

// The group kind an entry of the add-group menus stands for (2, tool
// presets, for any value not listed).
int32_t GroupKindOfMenuValue(int32_t value);

class CTN3PackageCreator : public CTN5Pane {
 public:
  CTN3PackageCreator();
  ~CTN3PackageCreator() override;

  // ---- the pane (package_creator.cpp) ----
  // 24 without the list frame, view or content, or a scroll bar that cannot
  // be had.
  ResultCode Build(int32_t setup_value, int32_t setup_record) override;
  ResultCode OnMessage(uint32_t message, vCCmdTarget* sender, int32_t low, int32_t high, int32_t set) override;
  // A drop target while shown.
  ResultCode Setup(int32_t zero, int32_t refresh, int32_t setup_value, int32_t setup_record) override;
  ResultCode OnDismiss(int32_t animate, int32_t refresh, int64_t result) override;
  // 1000 (the create button) writes the package and keeps the pane; any
  // other end asks first about unsaved changes.
  ResultCode OnEndRequest(int64_t result) override;
  ResultCode OnButton(CTN3Control* control, Point point) override;
  ResultCode OnMenuChoice(int32_t text_list_id, int64_t value) override;
  void OnContentResized(int32_t width, int32_t height) override;

  // With apply the text is kept and shown; without, its prompt opens.
  ResultCode SetPackageName(const vCString& text, int32_t apply, int32_t refresh);
  ResultCode SetPackageAuthor(const vCString& text, int32_t apply, int32_t refresh);
  ResultCode SetPackageDescription(const vCString& text, int32_t apply, int32_t refresh);
  // From the image, or from a picture file the painter picks when null.
  ResultCode SetIcon(int32_t refresh, const CImage* image);
  ResultCode LayoutPanel(int32_t refresh);
  ResultCode Clear();
  ResultCode AskSaveChanges(int64_t result);
  // The pane menu's text list and the entries it disables now.
  CTextList* BuildPaneMenu(vCArray<int32_t>* disabled);
  // The tool list of the add-group menu, filled.
  CTextList* BuildToolMenu();

  // ---- the group list (package_creator_list.cpp) ----
  CWidget* FindGroup(int32_t kind, const vCString& name, int32_t tool_command) const;
  CWidget* FindGroupBySerial(int32_t serial) const;
  // Null after an error, and for an empty name (its prompt opens instead).
  CWidget* AddGroup(int32_t kind, const vCString& name, int32_t refresh, int32_t tool_command);
  ResultCode RenameGroup(CWidget* row, const vCString& name, int32_t apply, int32_t refresh);
  ResultCode RemoveGroup(int32_t serial);
  ResultCode RemoveFileRow(CWidget* row);
  // serial -1: every group.
  ResultCode SetGroupsExpanded(int32_t serial, int32_t expanded, int32_t refresh);
  ResultCode LayoutRows(int32_t from, int32_t refresh);
  ResultCode ScrollRowIntoView(CWidget* row, int32_t refresh);

  // ---- the files (package_creator_files.cpp) ----
  // 0 when added, reported, or handed to another tool's group; 2 when
  // refused unreported.
  ResultCode AddFile(CWidget* group, const vCString& path, int32_t report);
  bool ContainsFile(int32_t serial, const vCString& path) const;
  bool CheckFileForGroup(int32_t serial, const vCString& path, int32_t* tool_command);
  ResultCode AddFileForOtherTool(CWidget* group, const vCString& path, int32_t tool_command, int32_t report);
  ResultCode AddPresetStickerSheet(int32_t serial, const vCString& preset_path);
  vCString AskFileForKind(int32_t kind);
  ResultCode ShowGroupAddMenu(CWidget* group);
  ResultCode AddLibraryItem(int32_t serial, int32_t category_key, int32_t item_index);
  ResultCode OnFilesDropped(CTN3DropManagerEvent* drop);
  ResultCode AddDroppedFiles(CWidget* group, CTN3DropManagerEvent* drop);
  ResultCode BuildPackage();
  // The resource collection a group of the kind offers, or null.
  CTN3ResourceCollection* LibraryOfKind(int32_t kind, int32_t tool_command) const;

  // ---- the definition file (package_creator_definition.cpp) ----
  // 2 when the choice of the file was cancelled, else 0.
  ResultCode SaveDefinition(int32_t save_as);
  ResultCode OpenDefinition();
  ResultCode SaveMissingFileList();

  // ---- a test's view ----
  int32_t GetRowCount() const { return rows_.count; }
  CWidget* GetRowAt(int32_t index) const { return index >= 0 && index < rows_.count ? rows_.data[index] : nullptr; }
  int32_t IsModified() const { return modified_; }
  const vCString& GetPackageName() const { return name_; }
  const vCString& GetPackageAuthor() const { return author_; }
  const vCString& GetPackageDescription() const { return description_; }
  const vCFRef* GetDefinitionFile() const { return definition_file_; }
  const vCArray<vCString>& GetMissingFiles() const { return missing_files_; }
  CWidget* GetListContent() const { return list_content_; }
  CWidget* GetListView() const { return list_view_; }

 private:
  friend class CreatorDefinitionReader;
  void MarkModified() { modified_ = 1; }
  CWidget* Content() const { return contentWidget != nullptr ? contentWidget : rootWidget; }
  void AskForText(int32_t purpose, const vCString& start, uint32_t title, int32_t limit, int32_t lines,
                  int32_t kind, int32_t tool_command, const CWidget* row);
  // The row a row button belongs to (its control slot in *slot), or null.
  CWidget* RowOfButton(const vCCmdTarget* sender, int32_t* slot) const;
  bool HoldsRow(const CWidget* row) const;
  void DeleteAllRows();
  void ClearIcon();
  void EnableCreateButton();
  ResultCode OnRowButton(CWidget* row, int32_t slot);
  ResultCode OnYesNoAnswer(const CTN5Pane* dialog, int64_t answer);
  ResultCode OnPromptAnswer(const vCString& text, const CTN4DialogCustomDataArray* data);
  void ReportFailure(ResultCode code, uint32_t text_id) const;
  void ReportFileFailure(ResultCode code, uint32_t text_id, const vCString& path) const;
  void GatherDefinition(struct PackageDefinition* definition) const;

  CWidget* list_view_ = nullptr;     // not owned
  CWidget* list_content_ = nullptr;  // not owned
  CTN3ScrollBar* scroll_bar_ = nullptr;  // one of the pane's controls
  vCArray<CWidget*> rows_;           // the content owns them
  vCString name_;
  vCString author_;
  vCString description_;
  int32_t next_serial_ = 0;
  vCFRef* definition_file_ = nullptr;  // owned
  int32_t modified_ = 0;
  vCArray<vCString> missing_files_;
  CTextList* pane_menu_ = nullptr;     // owned
  CTextList* group_add_menu_ = nullptr;  // owned
};
