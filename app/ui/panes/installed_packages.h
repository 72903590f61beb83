#pragma once
// CTN3InstalledPackages (pane 129300, "Show Installed Packages"): the
// resource packages installed so far, one row per installed record, with
// the details and the installed files of the package chosen, and Remove,
// which (after its question) deletes the files the installation wrote, the
// folders that left empty and the record, and has the collections of the
// kinds it touched rescanned (package_removal.h).
//
// Main thread only.
#include <cstdint>

#include "app/ui/panes/pane.h"
#include "framework/core/array.h"
#include "framework/core/result_codes.h"

class CTN3ScrollBar;
class CWidget;

namespace installed_packages {
inline constexpr int32_t kPaneId = 129300;
inline constexpr int32_t kLeftBlock = 129310;
inline constexpr int32_t kRightBlock = 129311;
inline constexpr int32_t kPackageList = 129032;
inline constexpr int32_t kRowContainer = 129033;
inline constexpr int32_t kListScrollBar = 129301;
inline constexpr int32_t kDetailsView = 129031;
inline constexpr int32_t kDetailsList = 129032;
inline constexpr int32_t kDetailsScrollBar = 129033;
inline constexpr int32_t kRemoveButton = 129318;
inline constexpr int32_t kRow = 129320;
inline constexpr int32_t kRowText = 129321;
// The removal's question, known by this id.
inline constexpr int32_t kRemoveQuestion = kRemoveButton;
}  // namespace installed_packages

class CTN3InstalledPackages : public CTN5Pane {
 public:
  CTN3InstalledPackages();
  ~CTN3InstalledPackages() override;

  ResultCode Build(int32_t setup_value, int32_t setup_record) override;
  ResultCode OnMessage(uint32_t message, vCCmdTarget* sender, int32_t low, int32_t high, int32_t set) override;
  ResultCode Setup(int32_t zero, int32_t refresh, int32_t setup_value, int32_t setup_record) override;
  ResultCode OnButton(CTN3Control* control, Point point) override;
  void OnContentResized(int32_t width, int32_t height) override;

  // The records' folder listed anew: the failure of finding or making the
  // folder (the list then empty), else 0.
  ResultCode BuildList();
  // Null hides the details.
  ResultCode ShowDetails(CWidget* row, int32_t redraw);
  ResultCode RemoveSelected(int32_t confirmed);
  CWidget* GetSelectedRow() const;

  // ---- a test's view ----
  int32_t GetRowCount() const { return rows_.count; }
  CWidget* GetRowAt(int32_t index) const { return index >= 0 && index < rows_.count ? rows_.data[index] : nullptr; }
  const vCArray<vCString>& GetDetailLines() const { return details_; }

 private:
  CWidget* Content() const { return contentWidget != nullptr ? contentWidget : rootWidget; }
  CWidget* RowOfButton(const vCCmdTarget* sender) const;

  CWidget* row_container_ = nullptr;   // not owned
  CWidget* details_view_ = nullptr;    // not owned
  CWidget* details_list_ = nullptr;    // not owned
  CTN3ScrollBar* list_bar_ = nullptr;     // one of the pane's controls
  CTN3ScrollBar* details_bar_ = nullptr;  // one of the pane's controls
  vCArray<CWidget*> rows_;                // the container owns them
  vCArray<vCString> details_;
};
