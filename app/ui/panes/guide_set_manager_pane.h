#pragma once
// CTN5GuideSetManagerPane (155300): the named sets the front painting keeps
// of its grid, its guides or its perspective guides, one kind at a time
// chosen with the tabs, as rows in name order (letter case aside). A double
// click on a row applies its set; a row's menu applies, renames or deletes
// it; the pane menu saves the aid's settings as a new set and deletes every
// set of the kind. The sets live in the document: the pane asks for them
// through the backbone, sends its changes there, asks before it deletes or
// gives a name another set has, and follows the document's notices. "Manage
// Guide Set" opens it on the kind of its command. Main thread only.
#include <cstdint>

#include "app/ui/panes/pane.h"

class CTN5BorderlessButton;
class CTextList;

namespace guide_sets {
inline constexpr int32_t kPaneId = 155300;
inline constexpr int32_t kPanelStateId = static_cast<int32_t>(0xFF003EABu);
inline constexpr int32_t kTabs = 155301;
inline constexpr int32_t kScrollBar = 155315;
inline constexpr int32_t kListView = 155316;
inline constexpr int32_t kListContent = 155317;
inline constexpr int32_t kRow = 155320;
inline constexpr int32_t kRowName = 155321;
inline constexpr int32_t kRowMenuButton = 155322;
inline constexpr int32_t kRowMenu = 155324;
inline constexpr int32_t kPaneMenu = 155300;
inline constexpr uint32_t kGridSets = 0xB2DFA194u;
inline constexpr uint32_t kGuideSets = 0xB2DFA193u;
inline constexpr uint32_t kPerspectiveSets = 0xB2DFA195u;
// The menus' entries and the prompts' ids.
inline constexpr int32_t kDeleteEntry = static_cast<int32_t>(0xB2D060A7u);
inline constexpr int32_t kRenameEntry = static_cast<int32_t>(0xB2D060A8u);
inline constexpr int32_t kApplyEntry = static_cast<int32_t>(0xB2D06171u);
inline constexpr int32_t kDeleteAllEntry = static_cast<int32_t>(0xB2D06147u);
inline constexpr int32_t kSetIdKey = static_cast<int32_t>(0xB2DFA252u);
inline constexpr int32_t kNameKey = static_cast<int32_t>(0xB2DFA22Fu);

// What one kind of set is asked and told with.
struct SetKind {
  uint32_t kind;
  uint32_t tab;
  uint32_t count, at, apply, remove, saved, copied, rename;
};
// The kind of the command id, or null.
const SetKind* FindSetKind(uint32_t kind);
}  // namespace guide_sets

class CTN5GuideSetManagerPane : public CTN5Pane {
 public:
  CTN5GuideSetManagerPane();
  ~CTN5GuideSetManagerPane() override;

  ResultCode Build(int32_t setup_value, int32_t setup_record) override;
  ResultCode OnMessage(uint32_t message, vCCmdTarget* sender, int32_t low, int32_t high, int32_t set) override;
  // A set-up word names the kind shown.
  ResultCode Setup(int32_t zero, int32_t refresh, int32_t setup_value, int32_t setup_record) override;
  void OnContentResized(int32_t width, int32_t height) override;
  ResultCode OnValueChanged(CTN3Control* control, float value, int32_t final) override;
  ResultCode OnMenuChoice(int32_t text_list_id, int64_t value) override;
  ResultCode OnOptionsButton(CTN3Control* control, int64_t parameter) override;

  void RebuildList(int32_t redraw);
  void LayoutList(int32_t redraw);
  void RemoveRow(int32_t id);
  // Without a name the name prompt opens; a name another set has (letter
  // case aside) is asked about first unless confirmed.
  ResultCode Rename(int32_t id, const vCString& name, int32_t confirmed);
  ResultCode Delete(int32_t id, int32_t confirmed);
  ResultCode DeleteAll(int32_t confirmed);
  ResultCode ApplySet(int32_t id);

  uint32_t GetKind() const { return kind_; }
  int32_t CountRows() const { return rows_.count; }
  // The rows' widgets in the order they are laid out.
  CWidget* RowWidgetAt(int32_t index) const;
  // The row's button and its menu button of the row shown at the index.
  CTN5BorderlessButton* RowButtonAt(int32_t index) const;
  // The pane menu as its button opens it, and its disabled entries.
  CTextList* BuildPaneMenu(vCArray<int32_t>* disabled);

 private:
  struct Row {
    CTN5BorderlessButton* row = nullptr;   // owned
    CTN5BorderlessButton* menu = nullptr;  // owned
  };
  const guide_sets::SetKind& Kind() const;
  int32_t IndexOfRowFrom(const vCCmdTarget* sender, bool* menu) const;
  int32_t IndexOfId(int32_t id) const;
  void DeleteRow(int32_t index);
  void ShowRowMenu(int32_t index);
  ResultCode Ask(int32_t prompt, uint32_t message_text, int32_t id, const vCString* name);

  uint32_t kind_ = guide_sets::kGridSets;
  CWidget* list_view_ = nullptr;
  CWidget* list_content_ = nullptr;
  vCArray<Row> rows_;
  CTextList* row_menu_ = nullptr;   // owned
  CTextList* pane_menu_ = nullptr;  // owned
};
