#pragma once
// CTN3PackageInstaller (pane 129000): installs a resource package. Opened
// with the path of a package file whose header was checked (dropped, opened,
// or chosen through "Install Package File"), it shows the package's icon,
// name, author line and description and lists its groups, each followed by
// its files, every row with a check mark: the painter leaves groups or
// single files out, and Install installs the rest (resource_packages.h).
// While it runs both buttons are refused; then the list gives way to a log
// of what was installed, which the second button saves as a text file.
//
// Main thread only.
#include <cstdint>

#include "app/ui/panes/pane.h"
#include "framework/core/array.h"
#include "framework/core/path.h"
#include "framework/core/result_codes.h"
#include "framework/core/wide_string.h"

class CImage;
class CTN3PackageFile;
class CTN3ScrollBar;
class CWidget;

namespace package_installer {
inline constexpr int32_t kPaneId = 129000;
inline constexpr int32_t kIcon = 129010;
inline constexpr int32_t kNames = 129015;
inline constexpr int32_t kName = 129016;
inline constexpr int32_t kAuthor = 129017;
inline constexpr int32_t kDescriptionBlock = 129020;
inline constexpr int32_t kDescription = 129021;
inline constexpr int32_t kStatusBlock = 129025;
inline constexpr int32_t kStatus = 129026;
inline constexpr int32_t kListFrame = 129030;
inline constexpr int32_t kListView = 129031;
inline constexpr int32_t kListContent = 129032;
inline constexpr int32_t kScrollBar = 129033;
inline constexpr int32_t kGroupRow = 129040;
inline constexpr int32_t kGroupCaption = 129041;
inline constexpr int32_t kGroupArrow = 129042;
inline constexpr int32_t kGroupToggle = 129043;
inline constexpr int32_t kFileRow = 129050;
inline constexpr int32_t kFileText = 129051;
inline constexpr int32_t kFileToggle = 129052;
inline constexpr int32_t kCheckMark = 129060;
inline constexpr int32_t kLogLine = 129055;
inline constexpr int32_t kLogText = 129056;
// The message that nothing is left to install, known by this id.
inline constexpr int32_t kNothingMessage = kPaneId;
// Row user data.
inline constexpr int32_t kIsGroupValue = 0;
inline constexpr int32_t kGroupValue = 1;
inline constexpr int32_t kFileValue = 2;
inline constexpr int32_t kCollapsedValue = 3;
inline constexpr int32_t kIncludedValue = 4;
// The states.
inline constexpr int32_t kChoosing = 0;
inline constexpr int32_t kInstalling = 1;
inline constexpr int32_t kFinished = 2;
}  // namespace package_installer

// The header of a package or of an installed record, stacked from the top
// of the content: the icon (shown when it copies into the widget's picture;
// with exact_icon only when it has the widget's size), the name (the
// untitled text when empty), "by" and the author line, and the description
// (hidden when empty). The bottom of the last block shown.
int32_t LayoutPackageHeader(CWidget* content, const CImage* icon, const vCString& name,
                            const vCString& author, const vCString& description, int32_t shade, int32_t exact_icon);
// A log line of the installer or of an installed package's details, at the
// content's end, indented; null when it cannot be made. The content's height
// grows by the line's.
CWidget* AddPackageLogLine(CWidget* content, const vCString& text, int32_t indent, int32_t shade);
// The lines as the file's whole content, each UTF-16LE and CR LF without a
// byte-order mark, written beside the file and moved into its place: 0, or
// the first failing step's code.
ResultCode WritePackageTextFile(const vCFPath& target, const vCArray<vCString>& lines);

class CTN3PackageInstaller : public CTN5Pane {
 public:
  CTN3PackageInstaller();
  ~CTN3PackageInstaller() override;

  ResultCode Build(int32_t setup_value, int32_t setup_record) override;
  ResultCode OnMessage(uint32_t message, vCCmdTarget* sender, int32_t low, int32_t high, int32_t set) override;
  // The set-up words are the address of the package file's path (a vCFRef).
  ResultCode Setup(int32_t zero, int32_t refresh, int32_t setup_value, int32_t setup_record) override;
  ResultCode OnShown() override;
  ResultCode OnEndRequest(int64_t result) override;
  void OnContentResized(int32_t width, int32_t height) override;

  // -1 for every group.
  ResultCode SetGroupsExpanded(int32_t group, int32_t expanded);
  // file -1: the group and all its files. 6 for a group outside the package.
  ResultCode ToggleIncluded(int32_t group, int32_t file);
  ResultCode Install();
  ResultCode AddLogLine(int32_t type, vCCmdTarget* record);
  ResultCode Finish(int32_t type);
  ResultCode SaveLog();

  // ---- a test's view ----
  int32_t GetState() const { return state_; }
  const CTN3PackageFile* GetPackage() const { return package_; }
  int32_t GetRowCount() const { return rows_.count; }
  CWidget* GetRowAt(int32_t index) const { return index >= 0 && index < rows_.count ? rows_.data[index] : nullptr; }
  vCString GetStatusText() const;
  const vCArray<vCString>& GetLogLines() const { return log_; }

 private:
  CWidget* Content() const { return contentWidget != nullptr ? contentWidget : rootWidget; }
  void BuildRows();
  void DeleteRows();
  void LayoutRows(int32_t from, int32_t redraw);
  void UpdateStatus();
  void ShowCheck(CWidget* row, int32_t included);
  CWidget* RowOfButton(const vCCmdTarget* sender, int32_t* slot) const;
  void ScrollToEnd();

  int32_t state_ = -1;
  int32_t not_installable_ = 0;
  CTN3PackageFile* package_ = nullptr;  // owned
  CWidget* list_view_ = nullptr;        // not owned
  CWidget* list_content_ = nullptr;     // not owned
  CTN3ScrollBar* scroll_bar_ = nullptr;  // one of the pane's controls
  vCArray<CWidget*> rows_;              // the content owns them
  vCString install_count_;
  int32_t installing_count_ = 0;
  vCArray<vCString> log_;
  int32_t log_height_ = 0;
};
