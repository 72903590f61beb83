#pragma once
// CTN5MenuBar: the strip across the top of the main window that the
// workbench's top bar hosts. It builds itself into the strip it is given:
// the menu button, the tool size field and the zoom field, each found by its
// id in the strip's layout (a part the layout lacks is left out). It shows
// the current tool's size and the zoom and keeps them current from the
// notifications the UI manager hands every UI object; it follows the
// interface shade and keeps the strip's lower corners rounded only on the
// sides without a side panel.
//
// What the bar does not answer itself goes to its owner, the object whose bar
// it is: a press on the menu button (kPressed, the button as sender), and the
// value typed into a field, which arrives as a prompt's text would
// (0xFF001063 with the text; the field's control as sender, its control id
// naming the field). A field is typed into where it stands: a click selects
// its text for typing, Enter or a press elsewhere hands the text on, Escape
// puts back what it showed.
//
// The menu titles, the colour, tool and panel sections, the painting's title
// and the window buttons come with the panes that open from them; none is
// built here.
//
// Main thread only.
#include <cstdint>

#include "app/ui/ui_base_object.h"
#include "framework/core/array.h"
#include "framework/core/geometry.h"
#include "framework/core/result_codes.h"
#include "framework/core/wide_string.h"

class CTN2Control;
class CTN3TextEdit;
class CTN5Pane;
class CWidget;

namespace menu_bar {
inline constexpr int32_t kRootResource = 155420;
inline constexpr int32_t kMenuButton = 150421;
inline constexpr int32_t kToolSizeLabel = 155444;
inline constexpr int32_t kToolSizeField = 155441;
inline constexpr int32_t kZoomLabel = 155449;
inline constexpr int32_t kZoomField = 155448;
// Corner flags of the strip: set while no side panel shows on that side.
inline constexpr uint32_t kNoLeftPanel = 4;
inline constexpr uint32_t kNoRightPanel = 8;
}  // namespace menu_bar

// Whether the current tool has a size (the answer starts as has_size), and
// its size in place of a size of -1.
int32_t AskToolSize(vCCmdTarget* asking, float* size, int32_t has_size);
// The field shows the size in hundredths followed by the unit text, active;
// without a size "---", inactive.
void ShowToolSizeText(CTN2Control* field, int32_t has_size, float size, int32_t refresh);
// A zoom typed into a bar's zoom field, in hundredths (5 to 800 once
// clamped), set through the backbone; nothing for text that is no integer.
ResultCode SendTypedZoom(vCCmdTarget* from, const vCString& text);

class CTN5MenuBar : public CTN3UIBaseObject {
 public:
  explicit CTN5MenuBar(vCCmdTarget* owner = nullptr);
  ~CTN5MenuBar() override;

  // Into the strip: 6 without one. The full form (1, the workbench's) has
  // the tool size field; the compact one (0, the pods') leaves it out, the
  // pods showing the size themselves.
  ResultCode Build(CWidget* root, int32_t full);
  // The size and zoom texts and the shade, as they stand now.
  void RefreshAll();
  // The strip's parts laid out again for its width (section -1: all), then
  // placed from the section on.
  void LayoutSections(int32_t section);
  void PositionSections(int32_t section);
  // The pane's button hides while the pane is docked or shown; the bar has
  // no pane buttons yet.
  void SetPaneButtonVisible(CTN5Pane* pane, int32_t visible, int32_t refresh);
  // Sets (non-zero) or clears corner flag 4 by the first and 8 by the second.
  void SetRoundedCorners(int32_t first, int32_t second);

  // -1 asks the current tool's size; 22 without the field.
  ResultCode UpdateToolSizeText(float size, CTN2Control* control, int32_t refresh);
  // -1 asks the current zoom; 22 without the field.
  ResultCode UpdateZoomText(float zoom);
  void SetShade(int32_t shade, int32_t refresh);

  CTN2Control* FindControl(int32_t control_id) const;
  CWidget* GetRoot() const { return root_; }
  vCCmdTarget* GetBarOwner() const { return bar_owner_; }

  ResultCode HandleMessage(uint32_t message, vCCmdTarget* sender, int32_t low, int32_t high, int32_t set) override;

  static int32_t OnFieldClick(void* bar, CWidget* widget, CWidget** out, Point point);
  static int32_t OnFieldKey(void* bar, CWidget* widget, CWidget** out, int32_t key);
  static int32_t OnFieldMessage(void* bar, CWidget* widget, uint32_t message, CWidget* source, int32_t low,
                                int32_t high);

 private:
  void LeaveOutToolSize();
  CTN3TextEdit* FieldOfEntry(const CWidget* entry) const;
  ResultCode AttachField(int32_t id);
  int32_t FieldClick(CTN3TextEdit* field, CWidget** out, Point point);
  int32_t FieldKey(CTN3TextEdit* field, CWidget** out, int32_t key);
  // The edit ends; with commit the text goes to the owner, else the field
  // shows what it showed before.
  void EndFieldEdit(CTN3TextEdit* field, bool commit);

  vCCmdTarget* bar_owner_ = nullptr;
  CWidget* root_ = nullptr;
  vCArray<CTN2Control*> controls_;  // owned
  int32_t shade_ = -1;
};
