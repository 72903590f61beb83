/*
 * Fills a bar's widget tree with sections of buttons and keeps what they show in step with the
 * backbone. Build finds the sections, keeps their pointers in the root's user data, and attaches
 * controls, which are kept in controls_ and looked up by control id. Messages then reach
 * HandleMessage, which passes them to update methods; several of these take -1 to mean that the
 * value must be asked for. Layout has two stages: a section's children are packed, which gives its
 * width, then the sections are placed by those widths and the painting's title gets the room that
 * is left. Build must succeed before the rest has anything to work on.
 */
#include "app/ui/menu_bar.h"

#include <algorithm>
#include <cmath>

#include "app/ui/controls/borderless_button.h"
#include "app/ui/fit_widget_text.h"
#include "app/ui/panes/pane.h"
#include "app/ui/panes/pane_helpers.h"
#include "app/ui/persistency_manager.h"
#include "app/ui/ui_manager.h"
#include "app/ui/ui_messages.h"
#include "app/document/document.h"
#include "framework/core/colour_record.h"
#include "framework/core/text_list.h"
#include "framework/core/wide_string.h"
#include "framework/imaging/image_list.h"
#include "framework/imaging/image_resources.h"
#include "framework/text_widgets/caption_widget.h"
#include "framework/text_widgets/mask_widget.h"
#include "framework/ui/app_base.h"
#include "framework/ui/backdrop.h"
#include "framework/ui/co_widget.h"
#include "framework/ui/rounded_rect_widget.h"
#include "framework/ui/widget.h"
#include "framework/ui/widget_resource.h"
#include "framework/ui/window_base.h"

namespace {

using namespace menu_bar;

constexpr uint32_t kToolSize = 0xFF00002Au;         // 0: into a float; 1: the new size
constexpr uint32_t kTracingSwitched = 0xFF00002Du;
constexpr uint32_t kAutoTrace = 0xFF00002Fu;        // 0: into an int32; 1: the new state
constexpr uint32_t kTracingImage = 0xFF000030u;      // 0: into a CImage*, none without one
constexpr uint32_t kTracingCleared = 0xFF000031u;
constexpr uint32_t kToolHasSize = 0xFF00110Fu;      // 0: into an int32
constexpr uint32_t kViewZoom = 0xFF00106Bu;         // 0: into a float; 1: the new zoom
constexpr uint32_t kCurrentToolObject = 0xFF00110Cu;
constexpr uint32_t kCanUndo = 0xFF001084u;
constexpr uint32_t kCanRedo = 0xFF001085u;
constexpr uint32_t kUndoStateChanged = 0xFF001086u;
constexpr uint32_t kCurrentARGB = 0xFF00118Cu;
constexpr uint32_t kColourChanged = 0xFF001186u;    // a ColourRecord
constexpr uint32_t kDocumentCount = 0xFF001205u;
constexpr uint32_t kFrontDocument = 0xFF00120Bu;
constexpr uint32_t kCanvasResized = 0xFF001081u;
constexpr uint32_t kFrontPaintingRenamed = 0xFF00109Cu;
constexpr uint32_t kFrontPaintingChanged = 0xFF00120Au;
constexpr uint32_t kToolSettingChanged = 0xFF00105Au;
constexpr uint32_t kPaneShownOrDismissed = 0xFF001155u;
constexpr uint32_t kSavedWindowSize = 0xFF003F86u;

constexpr uint32_t kUnitText = 0xB2D05F10u;
constexpr uint32_t kColourLabelsText = 0xB2D060AEu;
constexpr uint32_t kToolSizeName = 0xB2D05E80u;
constexpr uint32_t kZoomName = 128040;
constexpr uint32_t kAutoTraceText = 0xB2D05F1Bu;
constexpr uint32_t kNoPaintingText = 0xB2D06019u;

constexpr float kButtonHoverOpacity = 180.0f;
constexpr uint32_t kDarkBar = 0xF0303030u;
constexpr uint32_t kLightBar = 0xF0FFFFFFu;
constexpr uint32_t kDarkInk = 0xFFFFFFFFu;
constexpr uint32_t kLightInk = 0xFF000000u;
constexpr int32_t kTitleTextChild = 155431;
constexpr int32_t kWorkbenchMenuText = 150422;
constexpr int32_t kWorkbenchMenuSeparator = 155427;
constexpr int32_t kZoomOutIcon = 130058;
constexpr int32_t kZoomInIcon = 130057;
constexpr int32_t kDocumentsIcon = 155451;
// Tool ids count up from here, so the id minus 4900 is the index that ToolIndexToCommand takes.
constexpr int32_t kFirstToolId = 4900;
// Slot of a button's widget that keeps the separator after it.
constexpr int32_t kSeparatorSlot = 0;
// The title of the painting: its room beyond the text, and its sizes.
constexpr int32_t kTitleRoom = 35;
constexpr float kTitleSize = 14.0f;
constexpr float kSmallestTitleSize = 9.0f;

struct ButtonCommand {
  int32_t icon;
  CommandId command;
  bool runs;  // the button runs the command; else it only names it
};

// The order is the order on the bar from left to right. It also decides what the compact bar has,
// since that takes the first kCompactPanelButtons rows; a row inserted near the top pushes another
// one out of it.
constexpr ButtonCommand kPanelButtons[] = {
    {kMoveButton, 0xB2DFA083u, true},      {kGuidesButton, 0xB2DFA18Fu, false},
    {kUndoButton, 0xB2DFA0AAu, true},      {kRedoButton, 0xB2DFA0ABu, true},
    {kLayerButton, 0xB2DFA0BFu, false},    {kReferencesButton, 0xB2DFA0C4u, false},
    {kTracingButton, 0xB2DFA0C1u, false},  {kStencilButton, 0xB2DFA0C6u, false},
};
constexpr int32_t kCompactPanelButtons = 4;

// Placed from the right edge inwards, so the first row ends up rightmost.
constexpr ButtonCommand kWindowButtons[] = {
    {kCloseButton, 0xB2DFA126u, true},
    {kWindowSizeButton, 0xB2DFA133u, true},
    {kHideButton, 0xB2DFA132u, true},
};

struct PaneButton {
  int32_t pane;
  int32_t button;
};

// Read in both directions, by pane and by button. Each pane and each button has one row, which is
// what makes the two lookups each other's inverse.
constexpr PaneButton kPaneButtons[] = {
    {113001, kLayerButton},     {118601, kTracingButton}, {119001, kSwatchButton},
    {124000, kStencilButton},   {124200, kReferencesButton}, {140250, kColourReadout},
    {150200, kToolSettingsButton}, {155100, kGuidesButton}, {155700, kToolButton},
};

struct ToolIcon {
  CommandId command;
  int32_t image;
};

// Commands are unique here but images are not: 120148 serves two of them. Searching by image
// therefore finds the earlier row, so the order of those rows matters.
constexpr ToolIcon kToolIcons[] = {
    {0xB2DFA072u, 120145}, {0xB2DFA073u, 120147}, {0xB2DFA074u, 120150}, {0xB2DFA075u, 120157},
    {0xB2DFA076u, 120156}, {0xB2DFA077u, 120151}, {0xB2DFA078u, 120148}, {0xB2DFA079u, 120149},
    {0xB2DFA07Au, 120159}, {0xB2DFA07Bu, 120148}, {0xB2DFA07Cu, 120160}, {0xB2DFA07Du, 120153},
    {0xB2DFA07Eu, 120164}, {0xB2DFA07Fu, 120158}, {0xB2DFA080u, 120155}, {0xB2DFA081u, 120146},
    {0xB2DFA082u, 120152}, {0xB2DFA083u, 120162}, {0xB2DFA086u, 120154}, {0xB2DFA087u, 120161},
    {0xB2DFA088u, 120163}, {0xB2DFA089u, 120165},
};

// The buttons HighlightButton holds or lets go (not the compact title, not
// the settings button).
constexpr int32_t kHighlighted[] = {kFirstTitle,     kFirstTitle + 1, kFirstTitle + 2,  kFirstTitle + 3,
                                    kLastTitle,      kToolButton,     kReferencesButton, kUndoButton,
                                    kRedoButton,     kGuidesButton,   kStencilButton,   kTracingButton,
                                    kLayerButton,    kSwatchButton};

// Undoes StorePointer. The value goes through intptr_t so that it has the pointer's own width
// before it becomes one; a stored 0 comes back as null.
template <typename T>
T* PointerFromUserData(int64_t data) {
  return reinterpret_cast<T*>(static_cast<intptr_t>(data));
}

// User data takes a number in two 32-bit halves, so the address is widened to 64 bits and split.
// Only the address is kept: the slot owns nothing, and the widget it names must outlive its use.
void StorePointer(CWidget* widget, int32_t slot, const void* pointer) {
  const int64_t value = static_cast<int64_t>(reinterpret_cast<intptr_t>(pointer));
  (void)widget->SetUserData(slot, ParamLow(value), ParamHigh(value));
}

// Children in the order they joined their parent: a new child goes to the
// head of the list, so the list is read from its end.
CWidget* ChildInOrder(const CWidget* parent, int32_t n) { return parent->GetChild(parent->GetChildCount() - 1 - n); }
// The child that joined first, which with three children is the one at index 2. Null and childless
// widgets give null, so callers can pass a lookup straight in and leave the check to the cast that
// follows.
CWidget* FirstChild(const CWidget* widget) {
  return widget != nullptr && widget->GetChildCount() > 0 ? ChildInOrder(widget, 0) : nullptr;
}

// The child's place from its parent's left edge (or, anchored, from its right).
void PlaceAt(CWidget* widget, int32_t x) {
  if (widget != nullptr) (void)widget->SetX(x, 0);
}
void AnchorRight(CWidget* widget, int32_t offset) {
  if (widget == nullptr) return;
  // The spec is changed before the offset is set, so that SetX places the widget with the right
  // edge already chosen as its anchor.
  WidgetLayoutSpec& spec = widget->GetLayoutSpec();
  spec.x_from_right = 1;
  spec.x_anchors_right = 1;
  (void)widget->SetX(offset, 0);
}

// Takes charge of the child. When it cannot be added it is destroyed here, so after a false answer
// the caller must not touch the pointer again. A null child, from a resource that failed to load,
// is also just false.
bool Adopt(CWidget* parent, CWidget* child) {
  if (child == nullptr) return false;
  if (parent == nullptr || parent->AddChild(child, 0) != kResultSuccess) {
    child->destroy(1);
    return false;
  }
  return true;
}

// Rounds to the nearest whole number instead of cutting off: 0.496 becomes 49.6 and is shown as
// 50. Sixteen characters are enough for any 32-bit number with its sign.
vCString HundredthsText(float value) {
  char16_t digits[16];
  FormatWide(digits, 16, u"%d", static_cast<int32_t>(std::lround(value * 100.0f)));
  vCString text(digits);
  text.Append(LoadAppString(kUnitText));
  return text;
}

// A text field shows the text in its widget, a caption.
void ShowText(CTN2Control* field, const vCString& text, int32_t refresh) {
  // A field whose widget is no caption is left alone, as the cast then gives null.
  if (auto* caption = dynamic_cast<CTxWidget*>(field->GetWidget())) (void)caption->SetText(text, 1, refresh);
}

// Sends the address of the caller's variable and expects the answer in it by the time the call
// returns. If nobody answers, the variable keeps its starting value, so callers choose that value
// as their fallback.
template <typename T>
void Ask(vCCmdTarget* asking, uint32_t message, T* answer) {
  const int64_t param = ParamFromPointer(answer);
  (void)asking->SendToBackbone(message, asking, ParamLow(param), ParamHigh(param));
}

// Gives a complete copy or null, never a shortened list. The caller owns the result and has to
// delete it.
CTextList* CopyOf(const CTextList* list) {
  auto* copy = new CTextList();
  if (copy == nullptr) return nullptr;
  copy->SetResourceId(list->GetResourceId());
  for (int32_t i = 0; i < list->GetCount(); ++i) {
    vCString text;
    list->GetTextCopy(text, i);
    if (copy->AddEntry(text, list->GetValue(i)) != kResultSuccess) {
      delete copy;
      return nullptr;
    }
  }
  return copy;
}

void SetInk(CWidget* widget, uint32_t ink) {
  if (auto* coloured = dynamic_cast<CCoWidget*>(widget)) coloured->SetColour(ink, 0);
}

}  // namespace

// ---- the tables ----

int32_t IsNarrowMenuBar(int32_t width, uint32_t layout_mode) {
  // Strictly below the limit: a bar exactly as wide as the limit still shows the full titles. The
  // limit depends on the layout mode.
  return width < (layout_mode == kLayoutPods ? kNarrowInPods : kNarrow) ? 1 : 0;
}

// Gives 0 for a command without a picture; UpdateToolButton then falls back to the image with the
// button's own id.
int32_t ToolCommandToIcon(CommandId command) {
  for (const ToolIcon& entry : kToolIcons)
    if (entry.command == command) return entry.image;
  return 0;
}

// The first matching row wins: 120148 gives 0xB2DFA078, never 0xB2DFA07B, so the way from command
// to image and back does not always return the same command.
CommandId ToolIconCommand(int32_t image) {
  for (const ToolIcon& entry : kToolIcons)
    if (entry.image == image) return entry.command;
  return kNoCommand;
}

int32_t PaneIdToMenuBarButton(int32_t pane_id) {
  for (const PaneButton& entry : kPaneButtons)
    if (entry.pane == pane_id) return entry.button;
  return -1;
}

int32_t MenuBarButtonToPane(int32_t control_id) {
  for (const PaneButton& entry : kPaneButtons)
    if (entry.button == control_id) return entry.pane;
  return -1;
}

// Two pixels of drag make one hundredth. From 0.5, a drag from 100 to 150 gives 50 / 2 = 25 steps
// and so 0.75. The division is on whole numbers, so a single pixel to either side changes nothing.
float DraggedToolSize(int32_t x, int32_t reference, float start) {
  const float size = static_cast<float>((x - reference) / 2) * 0.01f + start;
  // Written as a negated comparison so that a value that is not a number also ends up as 0.
  if (!(size > 0.0f)) return 0.0f;
  return size > 1.0f ? 1.0f : size;
}

// Typed numbers are hundredths and are limited to 0 to 500: "750" gives 5.0 and "-3" gives 0. Text
// that is no whole number returns false and leaves the output untouched. A typed size can thus go
// beyond the 1.0 at which dragging stops.
bool TypedToolSize(const vCString& text, float* size) {
  if (!text.IsInteger()) return false;
  *size = static_cast<float>(std::clamp(text.ToInt(), 0, 500)) / 100.0f;
  return true;
}

// Works like TypedToolSize with limits of 1 to 800, so "0" becomes 0.01 and the zoom never reaches
// zero.
bool TypedZoom(const vCString& text, float* zoom) {
  if (!text.IsInteger()) return false;
  *zoom = static_cast<float>(std::clamp(text.ToInt(), 1, 800)) / 100.0f;
  return true;
}

// The has_size passed in is the fallback for an unanswered question. A size of exactly -1 asks for
// the current one and is replaced in place; any other value is left as the caller gave it.
// Comparing floats for equality works here because -1 is passed as a literal.
int32_t AskToolSize(vCCmdTarget* asking, float* size, int32_t has_size) {
  Ask(asking, kToolHasSize, &has_size);
  if (*size == -1.0f) Ask(asking, kToolSize, size);
  return has_size;
}

// A tool without a size shows dashes and its field is made inactive; it becomes active again with
// the next tool that has one.
void ShowToolSizeText(CTN2Control* field, int32_t has_size, float size, int32_t refresh) {
  if (field == nullptr) return;
  ShowText(field, has_size != 0 ? HundredthsText(size) : vCString(u"---"), refresh);
  (void)field->SetActive(has_size != 0 ? 1 : 0, 1, refresh);
}

// Text that is no whole number sends nothing and still counts as success. The lower limit here is
// 5, so "3" is sent as 0.05.
ResultCode SendTypedZoom(vCCmdTarget* from, const vCString& text) {
  if (from == nullptr || !text.IsInteger()) return kResultSuccess;
  float zoom = static_cast<float>(std::clamp(text.ToInt(), 5, 800)) / 100.0f;
  // The address of a local variable is sent, so the receiver has to read the zoom during the call
  // and may not keep the pointer.
  const int64_t sent = ParamFromPointer(&zoom);
  return from->SendToBackboneFlagged(kViewZoom, from, ParamLow(sent), ParamHigh(sent));
}

// ---- life ----

CTN5MenuBar::CTN5MenuBar(vCCmdTarget* owner) : bar_owner_(owner) {}

// The controls are destroyed through the array first; freeing it earlier would lose the only list
// of them held here.
CTN5MenuBar::~CTN5MenuBar() {
  for (int32_t i = 0; i < controls_.count; ++i) {
    if (controls_.data[i] != nullptr) controls_.data[i]->destroy(1);
  }
  controls_.Free();
}

// A linear search that steps over null entries and gives null when the id is not on the bar. The
// compact bar lacks several buttons, so callers have to expect that.
CTN2Control* CTN5MenuBar::FindControl(int32_t control_id) const {
  for (int32_t i = 0; i < controls_.count; ++i)
    if (controls_.data[i] != nullptr && controls_.data[i]->GetControlId() == control_id) return controls_.data[i];
  return nullptr;
}

// Reads the pointer that Build stored in the root. It gives null without a root or for an index
// out of range, which lets the layout methods run early without harm.
CWidget* CTN5MenuBar::GetSection(int32_t index) const {
  if (root_ == nullptr || index < 0 || index >= kSectionCount) return nullptr;
  return PointerFromUserData<CWidget>(root_->GetUserData(index));
}

CWidget* CTN5MenuBar::GetCountBadge() const { return count_badge_; }

// On success the button is held in controls_ and the returned pointer is only borrowed. On
// failure, including that of adding it to the array, it is destroyed here, as nobody else would
// hold it. A null widget is accepted so that a lookup can be passed in directly.
CTN5BorderlessButton* CTN5MenuBar::AttachButton(CWidget* widget, int32_t control_id, int32_t icon_child_id) {
  if (widget == nullptr) return nullptr;
  auto* button = new CTN5BorderlessButton();
  if (button == nullptr) return nullptr;
  button->SetHoverOpacity(kButtonHoverOpacity);
  button->SetIconChildId(icon_child_id);
  if (button->Attach(widget, this, 0, 0, control_id) != kResultSuccess || controls_.Add(button) != kResultSuccess) {
    button->destroy(1);
    return nullptr;
  }
  return button;
}

// One number serves as both the image's resource id and the control id, so FindControl finds the
// button by its icon. A name_id of 0 leaves the tooltip to the caller, who sets it by command or
// by id.
CTN5BorderlessButton* CTN5MenuBar::AddIconButton(int32_t icon_id, CWidget* section, int32_t x, uint32_t name_id) {
  CWidget* widget = NewCoWidget(kIconResource, nullptr, nullptr);
  if (!Adopt(section, widget)) return nullptr;
  PlaceAt(widget, x);
  if (auto* icon = dynamic_cast<CMaskWidget*>(FirstChild(widget))) {
    icon->SetScaleToFit(1);
    // A missing image leaves an empty icon but still a working button.
    if (CImage8* image = LoadImage8Resource(icon_id, nullptr, nullptr)) (void)icon->SetImage(image, 0, 0);
  }
  CWidget* icon_child = FirstChild(widget);
  // The icon's id is passed on so that the control can find its picture inside the widget; -1
  // stands for no picture.
  CTN5BorderlessButton* button = AttachButton(widget, icon_id, icon_child != nullptr ? icon_child->GetResourceId() : -1);
  if (button != nullptr && name_id != 0) button->SetToolTipText(LoadAppString(name_id));
  return button;
}

// Returns null when the separator could not be made or added, and callers then do not advance
// their running position.
CWidget* CTN5MenuBar::AddSeparator(CWidget* section, int32_t x) {
  CWidget* separator = NewCoWidget(kSeparatorResource, nullptr, nullptr);
  if (!Adopt(section, separator)) return nullptr;
  PlaceAt(separator, x);
  return separator;
}

// ---- building ----

ResultCode CTN5MenuBar::Build(CWidget* root, int32_t full) {
  if (root == nullptr) return kResultBadParameter;
  CWidget* sections[kSectionCount] = {};
  // Looks up every section before the bar stores anything, so a layout that lacks one makes Build
  // fail with root_ and the controls unchanged.
  for (int32_t i = 0; i < kSectionCount; ++i) {
    sections[i] = root->FindById(kSectionIds[i]);
    if (sections[i] == nullptr) return kResultCreateFailed;
  }
  root_ = root;
  full_ = full != 0 ? 1 : 0;
  if (auto* strip = dynamic_cast<CRoRectWidget*>(root_)) (void)strip->SetCorners(kNoLeftPanel | kNoRightPanel, 0, 0);
  // The fixed parts of the colour tooltip are loaded once here, since UpdateColourReadout joins
  // them with the three numbers each time the colour changes.
  red_label_ = LoadAppString(kColourLabelsText, 0) + vCString(u": ");
  green_label_ = vCString(u", ") + LoadAppString(kColourLabelsText, 1) + vCString(u": ");
  blue_label_ = vCString(u", ") + LoadAppString(kColourLabelsText, 2) + vCString(u": ");
  // Has to come before the layout call below, which finds the sections through GetSection. The
  // slots are numbered like the sections.
  for (int32_t i = 0; i < kSectionCount; ++i) StorePointer(root_, i, sections[i]);

  BuildMenuSection(sections[kMenuSection]);
  if (full_ != 0) {
    BuildColourSection(sections[kColourSection]);
    BuildToolSection(sections[kToolSection]);
  } else {
    // Hiding alone would not be enough: PositionSections adds up the widths of hidden sections
    // too, so these are also set to 0 to leave no gap.
    for (const int32_t index : {kColourSection, kToolSection}) {
      (void)sections[index]->SetWidth(0, 0);
      sections[index]->SetVisible(0, 0);
    }
  }
  BuildPanelSection(sections[kPanelSection]);
  BuildDocumentSection(sections[kDocumentSection]);
  BuildWindowSection(sections[kWindowSection]);
  // Comes after all the sections are built, because fitting the title needs the final width of the
  // window section.
  LayoutSections(-1);
  ApplyInterfaceTint();
  return kResultSuccess;
}

void CTN5MenuBar::BuildMenuSection(CWidget* section) {
  // The workbench's own menu opens from its button; the pods have none.
  CWidget* menu_button = section->FindById(kMenuButton);
  CWidget* menu_separator = section->FindById(kWorkbenchMenuSeparator);
  if (full_ != 0) {
    (void)AttachButton(menu_button, kMenuButton, kWorkbenchMenuText);
  } else {
    for (CWidget* part : {menu_button, menu_separator}) {
      if (part != nullptr) part->SetVisible(0, 0);
    }
  }
  CTN3UIManager* ui = GetAppUIManager();
  CTextList* shared = ui != nullptr ? ui->LoadUITextList(kTitleList) : nullptr;
  // The compact title joins a copy: the shared list is also the compact
  // title's own menu and the workbench menu's source, where it has no place.
  CTextList* titles = shared != nullptr ? CopyOf(shared) : nullptr;
  // Without a list the section gets no titles, and its width stays as the layout set it.
  if (titles == nullptr) return;
  // Added only if the last entry is not already the compact title, so that it does not appear
  // twice.
  if (titles->GetCount() == 0 || titles->GetValue(titles->GetCount() - 1) != kCompactTitle)
    (void)titles->AddEntry(LoadAppString(kCompactTitle), kCompactTitle);
  // These positions count the full titles and the compact one together. They are provisional: the
  // layout at the end of Build hides one kind and packs the rest again.
  int32_t x = 0;
  for (int32_t i = 0; i < titles->GetCount(); ++i) {
    CWidget* title = NewCoWidget(kTitleResource, nullptr, nullptr);
    if (!Adopt(section, title)) continue;
    const int32_t value = titles->GetValue(i);
    // The title takes the entry's value as its id. LayoutSection recognises the titles by it, and
    // it is the control id as well.
    title->SetResourceId(value);
    vCString text;
    titles->GetTextCopy(text, i);
    // Only the part before the first ">" is shown: an entry "Abc>x" appears as "Abc".
    const int32_t cut = text.FindOneOf(vCString(u">"));
    if (cut >= 0) text = text.Left(cut);
    if (auto* caption = dynamic_cast<CTxWidget*>(FirstChild(title))) {
      (void)caption->SetText(text, 1, 0);
      // The size is fitted before the text is measured, as the width depends on it. A title is
      // only ever widened: text 90 wide needs 100, so a title of 80 grows to 100 and one of 120
      // stays.
      FitWidgetText(caption, 0, 16.0f, 13.0f);
      const int32_t width = caption->GetTextRenderer().MeasureWidth(text);
      if (title->GetWidth() < width + 10) (void)title->SetWidth(width + 10, 0);
    }
    PlaceAt(title, x);
    x += title->GetWidth();
    (void)AttachButton(title, value, kTitleTextChild);
    if (CWidget* separator = AddSeparator(section, x)) x += separator->GetWidth();
  }
  (void)section->SetWidth(x, 0);
  // Only the copy is deleted; the shared list from the manager must stay, since others read it.
  delete titles;
}

void CTN5MenuBar::BuildColourSection(CWidget* section) {
  // Without a readout in the layout, c stays 0 and the swatch button moves to the left edge.
  CWidget* readout = section->FindById(kColourReadout);
  int32_t c = 0;
  if (readout != nullptr) {
    (void)AttachButton(readout, kColourReadout, -1);
    c = readout->GetWidth();
  }
  // The name is passed as 0 because the tooltip is set by command id just below.
  if (CTN5BorderlessButton* swatches = AddIconButton(kSwatchButton, section, c, 0)) {
    swatches->SetToolTipId(static_cast<int32_t>(0xB2DFA0C0u));
    c += swatches->GetWidget()->GetWidth();
  }
  if (CWidget* separator = AddSeparator(section, c)) c += separator->GetWidth();
  (void)section->SetWidth(c, 0);
}

void CTN5MenuBar::BuildToolSection(CWidget* section) {
  // The size field stands in the layout; the tool's picture and the settings
  // button go before it, the separator after it.
  CWidget* size = section->FindById(kToolSizeField);
  // Layout follows the order in which children joined, so the field is taken out here and added
  // again after the picture and the settings button. If it cannot be taken out it is not added a
  // second time and gets no control.
  if (size != nullptr && size->DetachFromParent(0) != kResultSuccess) size = nullptr;
  int32_t d = 0;
  CWidget* tool = NewCoWidget(kIconResource, nullptr, nullptr);
  if (Adopt(section, tool)) {
    if (auto* icon = dynamic_cast<CMaskWidget*>(FirstChild(tool))) {
      icon->SetScaleToFit(1);
      // One widget holds the pictures of the tools as a list. The first is shown until
      // UpdateToolButton selects the current tool's.
      if (vCImageList8* list = LoadImageList8(kToolButton, nullptr, nullptr)) {
        (void)icon->SetImageList(list);
        (void)icon->SetImageIndex(0, 0, 0);
      }
    }
    CWidget* icon_child = FirstChild(tool);
    if (AttachButton(tool, kToolButton, icon_child != nullptr ? icon_child->GetResourceId() : -1) != nullptr)
      d = tool->GetWidth();
  }
  if (CTN5BorderlessButton* settings = AddIconButton(kToolSettingsButton, section, d, 0)) {
    settings->SetToolTipId(static_cast<int32_t>(0xB2DFA0C2u));
    d += settings->GetWidget()->GetWidth();
  }
  // Adopt puts the field back under the section, or destroys it if that fails; either way it no
  // longer floats without a parent.
  if (size != nullptr && Adopt(section, size)) {
    PlaceAt(size, d);
    if (CTN5BorderlessButton* field = AttachButton(size, kToolSizeField, kToolSizeField))
      field->SetToolTipText(LoadAppString(kToolSizeName));
    d += size->GetWidth();
  }
  if (CWidget* separator = AddSeparator(section, d)) d += separator->GetWidth();
  (void)section->SetWidth(d, 0);
}

void CTN5MenuBar::BuildPanelSection(CWidget* section) {
  // The compact bar takes only the first rows of the table.
  const int32_t count = full_ != 0 ? static_cast<int32_t>(std::size(kPanelButtons)) : kCompactPanelButtons;
  // Buttons and separators are all added at 0, since LayoutSection gives them their places. Only
  // the order of adding matters here.
  for (int32_t i = 0; i < count; ++i) {
    const ButtonCommand& entry = kPanelButtons[i];
    CTN5BorderlessButton* button = AddIconButton(entry.icon, section, 0, 0);
    if (button != nullptr) {
      if (entry.runs) {
        button->SetCommand(entry.command, 0);
      } else {
        button->SetToolTipId(static_cast<int32_t>(entry.command));
      }
    }
    CWidget* separator = AddSeparator(section, 0);
    // Hiding a button hides the separator after it; the last one closes the
    // section whatever shows.
    if (button != nullptr && separator != nullptr && i + 1 < count) StorePointer(button->GetWidget(), kSeparatorSlot, separator);
  }
}

void CTN5MenuBar::BuildDocumentSection(CWidget* section) {
  CWidget* icon = NewCoWidget(kIconResource, nullptr, nullptr);
  if (Adopt(section, icon)) {
    // The section as a whole becomes the control further down, so the icon inside it is made
    // inactive and gets no button of its own.
    icon->SetActive(0);
    PlaceAt(icon, 0);
    if (auto* mask = dynamic_cast<CMaskWidget*>(FirstChild(icon))) {
      mask->SetScaleToFit(1);
      if (CImage8* image = LoadImage8Resource(kDocumentsIcon, nullptr, nullptr)) (void)mask->SetImage(image, 0, 0);
      CTxWidget* badge = CTxWidget::New(kCountBadgeResource, nullptr, nullptr);
      // The badge belongs to the icon's widget; the member only points to it and is set only if
      // adding it worked.
      if (Adopt(mask, badge)) count_badge_ = badge;
    }
  }
  (void)AttachButton(section, kDocumentsButton, -1);
}

void CTN5MenuBar::BuildWindowSection(CWidget* section) {
  // Here m is a distance from the right edge and grows leftwards, the reverse of the other
  // sections. At the end it is the section's width.
  int32_t m = 0;
  for (const ButtonCommand& entry : kWindowButtons) {
    CTN5BorderlessButton* button = AddIconButton(entry.icon, section, 0, 0);
    if (button != nullptr) {
      AnchorRight(button->GetWidget(), m);
      button->SetCommand(entry.command, 0);
      m += button->GetWidget()->GetWidth();
    }
    if (CWidget* separator = AddSeparator(section, 0)) {
      AnchorRight(separator, m);
      m += separator->GetWidth();
    }
  }
  CWidget* zoom = NewWidget(kZoomGroupResource, nullptr, nullptr);
  if (Adopt(section, zoom)) {
    AnchorRight(zoom, m);
    m += zoom->GetWidth();
    const struct {
      int32_t id;
      int32_t image;
      CommandId command;
    } steps[] = {{kZoomOutButton, kZoomOutIcon, 0xB2DFA096u}, {kZoomInButton, kZoomInIcon, 0xB2DFA095u}};
    for (const auto& step : steps) {
      CWidget* child = zoom->FindById(step.id);
      auto* icon = dynamic_cast<CMaskWidget*>(FirstChild(child));
      // FirstChild accepts null, so one check after both lookups is enough. A step without its
      // widget or icon is skipped and the other one is still set up.
      if (child == nullptr || icon == nullptr) continue;
      icon->SetScaleToFit(1);
      if (CImage8* image = LoadImage8Resource(step.image, nullptr, nullptr)) (void)icon->SetImage(image, 0, 0);
      // Both icons hug the field between them.
      WidgetLayoutSpec& spec = icon->GetLayoutSpec();
      // Centring has to go first, otherwise the edge chosen below would not count. The zoom-out
      // icon is held to the right of its button and the zoom-in icon to the left, both towards the
      // field in the middle.
      spec.x_centred = 0;
      if (step.id == kZoomOutButton) {
        spec.x_from_right = 1;
        spec.x_anchors_right = 1;
      }
      spec.x_value = 0.0f;
      (void)icon->Layout(0);
      if (CTN5BorderlessButton* button = AttachButton(child, step.id, icon->GetResourceId()))
        button->SetCommand(step.command, 0);
    }
    if (CTN5BorderlessButton* field = AttachButton(zoom->FindById(kZoomField), kZoomField, kZoomField))
      field->SetToolTipText(LoadAppString(kZoomName));
  }
  // The mover stands at the left edge, opposite the parts anchored on the right. Its width still
  // has to be added to m: with 200 taken on the right, a mover of 30 and a separator of 1, the
  // section becomes 231 wide and nothing overlaps.
  if (CTN5BorderlessButton* mover = AddIconButton(kCanvasMoverButton, section, 0, 0)) {
    mover->SetCommand(0xB2DFA0CCu, 0);
    const int32_t width = mover->GetWidget()->GetWidth();
    m += width;
    if (CWidget* separator = AddSeparator(section, width)) m += separator->GetWidth();
  }
  (void)section->SetWidth(m, 0);
}

// ---- layout ----

int32_t CTN5MenuBar::ReferenceWidth() const {
  // The live width of the window's backdrop comes first. Before there is a window, the width saved
  // in the settings stands in; with neither, the answer is 0.
  if (CWindowBase* main = GetMainWindow()) {
    if (CWidget* backdrop = main->GetBackdrop()) return backdrop->GetWidth();
  }
  CTN3UIManager* ui = GetAppUIManager();
  CTN3PersistencyManager* settings = ui != nullptr ? ui->GetPersistencyManager() : nullptr;
  int32_t size[2] = {0, 0};
  if (settings != nullptr) (void)settings->ReadRecord(kSavedWindowSize, size, static_cast<int32_t>(sizeof(size)));
  return size[0];
}

void CTN5MenuBar::LayoutSection(int32_t index) {
  CWidget* section = GetSection(index);
  if (section == nullptr) return;
  // Only this section swaps its contents by width: either the compact title shows or the full
  // ones, never both. The ids set in BuildMenuSection tell them apart, and other children are left
  // as they are.
  if (index == kMenuSection) {
    CTN3UIManager* ui = GetAppUIManager();
    const int32_t narrow = IsNarrowMenuBar(ReferenceWidth(), ui != nullptr ? ui->GetLayoutMode() : kLayoutPods);
    for (int32_t i = 0; i < section->GetChildCount(); ++i) {
      CWidget* child = section->GetChild(i);
      const int32_t id = child->GetResourceId();
      if (id == kCompactTitle) {
        child->SetVisible(narrow, 0);
      } else if (id >= kFirstTitle && id <= kLastTitle) {
        child->SetVisible(narrow != 0 ? 0 : 1, 0);
      }
    }
  } else if (section->IsVisible() == 0) {
    return;
  }
  int32_t x = 0;
  for (int32_t n = 0; n < section->GetChildCount(); ++n) {
    CWidget* child = ChildInOrder(section, n);
    if (child->IsVisible() == 0) {
      // The colour section keeps a little room for what it hides.
      if (index == kColourSection && child->GetResourceId() != kColourReadout) x += 5;
      continue;
    }
    PlaceAt(child, x);
    x += child->GetWidth();
  }
  (void)section->SetWidth(x, 0);
}

// A section of -1 packs the menu through panel sections, another value just that one. The document
// and window sections are not packed here: the first is sized by FitDocumentTitle, the second when
// it is built. Positioning follows in each case, as a new width moves what stands to the right.
void CTN5MenuBar::LayoutSections(int32_t section) {
  if (section == -1) {
    for (int32_t i = kMenuSection; i <= kPanelSection; ++i) LayoutSection(i);
  } else if (section >= kMenuSection && section <= kPanelSection) {
    LayoutSection(section);
  }
  PositionSections(section);
}

void CTN5MenuBar::PositionSections(int32_t section) {
  if (root_ == nullptr) return;
  int32_t x = 0;
  // Sections before the given one stay where they are but still count towards x. With widths of
  // 300, 120 and 150, starting at index 2 places that section at 420.
  bool placing = section == -1;
  for (int32_t i = 0; i < kSectionCount; ++i) {
    CWidget* widget = GetSection(i);
    if (i == section) placing = true;
    if (widget == nullptr) continue;
    // The window section is left out and keeps its own place; hidden sections are not moved,
    // though their width is added below.
    if (placing && widget->IsVisible() != 0 && i != kWindowSection) PlaceAt(widget, x);
    x += widget->GetWidth();
  }
  // Last, because the room for the title depends on where the document section has just been put.
  FitDocumentTitle();
}

void CTN5MenuBar::FitDocumentTitle() {
  CWidget* document = GetSection(kDocumentSection);
  CWidget* window = GetSection(kWindowSection);
  auto* title = document != nullptr ? dynamic_cast<CTxWidget*>(document->FindById(kPaintingTitle)) : nullptr;
  if (root_ == nullptr || root_->IsVisible() == 0 || root_->GetWidth() <= 0 || title == nullptr) return;
  // With a bar of 1000, the section starting at 600, a window section of 200 and the fixed 35,
  // there is room for 165. A text of 150 then gives a section of 185 and a title of 151.
  const int32_t available = root_->GetWidth() - document->GetFrame().left -
                            (window != nullptr ? window->GetWidth() : 0) - kTitleRoom;
  vCString text;
  title->GetText(text);
  // Starts from the full size each time, so a title that was shrunk grows again once there is
  // room.
  float size = kTitleSize;
  (void)title->SetPointSize(size, 0, 0);
  int32_t width = title->GetTextRenderer().MeasureWidth(text);
  if (width <= available) {
    (void)document->SetWidth(width + kTitleRoom, 0);
  } else {
    (void)document->SetWidth(std::max(available, 0) + kTitleRoom, 0);
    // Goes down in steps of 1 from 14 and ends at 9, even if the text is still too wide; the
    // title's width is then limited to the room, and to 0 if there is none.
    while (width > available && size > kSmallestTitleSize) {
      size -= 1.0f;
      (void)title->SetPointSize(size, 0, 0);
      width = title->GetTextRenderer().MeasureWidth(text);
    }
  }
  (void)title->SetWidth(std::max(std::min(width, available), 0) + 1, 0);
  (void)title->SetPointSize(size, 1, 0);
}

void CTN5MenuBar::SetRoundedCorners(int32_t first, int32_t second) {
  auto* strip = dynamic_cast<CRoRectWidget*>(root_);
  if (strip == nullptr) return;
  // Both flags are cleared and set anew from the arguments, while the other corner bits stay as
  // they are.
  uint32_t corners = strip->GetCorners() & ~(kNoLeftPanel | kNoRightPanel);
  if (first != 0) corners |= kNoLeftPanel;
  if (second != 0) corners |= kNoRightPanel;
  (void)strip->SetCorners(corners, 0, 0);
  root_->InvalidateFrame(1);
}

void CTN5MenuBar::SetPaneButtonVisible(CTN5Pane* pane, int32_t visible, int32_t refresh) {
  if (pane == nullptr || root_ == nullptr) return;
  const int32_t id = pane->GetPaneId();
  // Only the panes listed here can hide their button. The colour readout has a row in kPaneButtons
  // but no section here, so its pane leaves the bar unchanged.
  int32_t section = -1;
  if (id == 119001) section = kColourSection;
  if (id == 150200 || id == 155700) section = kToolSection;
  if (id == 113001 || id == 118601 || id == 124000 || id == 124200 || id == 155100) section = kPanelSection;
  CTN2Control* button = section != -1 ? FindControl(PaneIdToMenuBarButton(id)) : nullptr;
  if (button == nullptr || button->GetWidget() == nullptr) return;
  CWidget* widget = button->GetWidget();
  widget->SetVisible(visible != 0 ? 1 : 0, 0);
  // BuildPanelSection put the separator's address in the button's widget; hiding both together
  // avoids two separators side by side.
  if (CWidget* separator = PointerFromUserData<CWidget>(widget->GetUserData(kSeparatorSlot)))
    separator->SetVisible(visible != 0 ? 1 : 0, 0);
  // Packs this section again and moves the ones after it, so the gap closes or opens.
  LayoutSections(section);
  if (refresh != 0) root_->InvalidateFrame(1);
}

// ---- what the bar shows ----

void CTN5MenuBar::RefreshAll() {
  if (root_ == nullptr) return;
  CTN3UIManager* ui = GetAppUIManager();
  // Shade and contents are set first, then the titles are packed for the present width and the
  // sections placed. The single repaint at the end covers it all, so refresh is passed as 0 where
  // a method takes it.
  SetShade(ui != nullptr ? ui->GetUILightingMode() : 0, 0);
  (void)UpdateAutoTraceState(-1, 0);
  (void)UpdateColourReadout(0, 1, nullptr, 0);
  (void)UpdateToolSizeText(-1.0f, nullptr, 0);
  (void)UpdateToolButton();
  (void)UpdateZoomText(-1.0f);
  UpdateUndoRedo(0);
  UpdateDocumentCount();
  UpdateDocumentTitle(0);
  LayoutSections(0);
  PositionSections(-1);
  root_->InvalidateFrame(1);
}

ResultCode CTN5MenuBar::UpdateToolSizeText(float size, CTN2Control* control, int32_t refresh) {
  // A size of -1 makes AskToolSize fetch the current one. Without an answer the tool counts as
  // having a size.
  const int32_t has_size = AskToolSize(this, &size, 1);
  CTN2Control* field = control != nullptr ? control : FindControl(kToolSizeField);
  if (field == nullptr) return kResultResourceNotFound;
  ShowToolSizeText(field, has_size, size, refresh);
  return kResultSuccess;
}

ResultCode CTN5MenuBar::UpdateZoomText(float zoom) {
  // Only -1 asks; a zoom that came with a message is shown as it is, so 0.5 reads as 50 and the
  // unit.
  if (zoom == -1.0f) Ask(this, kViewZoom, &zoom);
  CTN2Control* field = FindControl(kZoomField);
  if (field == nullptr) return kResultResourceNotFound;
  ShowText(field, HundredthsText(zoom), 1);
  return kResultSuccess;
}

ResultCode CTN5MenuBar::UpdateColourReadout(uint32_t colour, int32_t ask, CTN2Control* control, int32_t refresh) {
  // With ask set, the colour passed in is ignored. An unanswered question leaves 0, which shows as
  // black.
  if (ask != 0) {
    uint32_t current = 0;
    Ask(this, kCurrentARGB, &current);
    colour = current;
  }
  CTN2Control* readout = control != nullptr ? control : FindControl(kColourReadout);
  if (readout == nullptr || readout->GetWidget() == nullptr) return kResultResourceNotFound;
  CWidget* swatch = readout->GetWidget()->FindById(kColourSwatch);
  // The swatch may be a rounded rectangle, which has a fill of its own, or a plain coloured
  // widget. Either way the alpha is forced to full, so 0x00336699 is drawn as 0xFF336699 and
  // cannot show through.
  if (auto* filled = dynamic_cast<CRoRectWidget*>(swatch)) {
    (void)filled->SetFillColour(colour | 0xFF000000u, 1, refresh);
  } else {
    SetInk(swatch, colour | 0xFF000000u);
  }
  // Takes the lowest byte of what it is given, so the shifts below pick the channels: 0xFF336699
  // gives 51, 102 and 153. The mask also drops the alpha that the shift by 16 leaves above the
  // red.
  const auto channel = [](uint32_t value) {
    char16_t digits[8];
    FormatWide(digits, 8, u"%u", value & 0xFFu);
    return vCString(digits);
  };
  readout->SetToolTipText(red_label_ + channel(colour >> 16) + green_label_ + channel(colour >> 8) + blue_label_ +
                          channel(colour));
  if (refresh != 0) readout->GetWidget()->InvalidateFrame(1);
  return kResultSuccess;
}

ResultCode CTN5MenuBar::UpdateAutoTraceState(int32_t state, int32_t refresh) {
  // -1 asks for the state; 0 is set first, so no answer means off.
  if (state == -1) {
    state = 0;
    Ask(this, kAutoTrace, &state);
  }
  CTN2Control* readout = FindControl(kColourReadout);
  if (readout == nullptr || readout->GetWidget() == nullptr) return kResultResourceNotFound;
  if (state != 0) {
    // Without an image to take the colour from, auto trace changes nothing.
    CImage* image = nullptr;
    Ask(this, kTracingImage, &image);
    if (image == nullptr) state = 0;
  }
  CWidget* widget = readout->GetWidget();
  CWidget* mark = widget->FindById(kAutoTraceMark);
  CWidget* swatch = widget->FindById(kColourSwatch);
  if (mark != nullptr) mark->SetVisible(state != 0 ? 1 : 0, 0);
  // While tracing, the swatch is dimmed instead of hidden, since the colour shown is not the one
  // that will be used.
  if (swatch != nullptr) swatch->SetOpacity(state != 0 ? 40 : 255, 0);
  if (state != 0) {
    // The tooltip is shared by two messages. When tracing is off, the colour update writes the
    // colour text back over it.
    readout->SetToolTipText(LoadAppString(kAutoTraceText, 1));
  } else {
    (void)UpdateColourReadout(0, 1, readout, 0);
  }
  if (refresh != 0) widget->InvalidateFrame(1);
  return kResultSuccess;
}

ResultCode CTN5MenuBar::UpdateToolButton() {
  int32_t tool_id = -1;
  Ask(this, ui_msg::kGetCurrentToolId, &tool_id);
  const int32_t index = tool_id - kFirstToolId;
  // Only tools 4900 to 4926 have a place here. Any other, or an unanswered -1, leaves the button
  // as it was and is no error.
  if (index < 0 || index > 26) return kResultSuccess;
  const CommandId command = ToolIndexToCommand(index);
  if (command == kNoCommand) return kResultSuccess;
  // The move button stands for a tool itself, so it stays lit while that tool is current and is
  // released by any other.
  if (CTN2Control* move = FindControl(kMoveButton)) {
    if (command == 0xB2DFA083u) {
      (void)move->ForceHighlight(1, 1, 1);
    } else {
      (void)move->ReleaseHighlight();
    }
  }
  CTN2Control* button = FindControl(kToolButton);
  if (button == nullptr) return kResultResourceNotFound;
  button->SetToolTipId(static_cast<int32_t>(command));
  const int32_t image = ToolCommandToIcon(command);
  if (auto* icon = dynamic_cast<CMaskWidget*>(FirstChild(button->GetWidget()))) {
    // Image 0 means that the command has no picture, and the one with the button's own id is shown
    // instead.
    if (icon->GetImageList() != nullptr) (void)icon->SelectImageById(image != 0 ? image : kToolButton, 0, 1);
  }
  return kResultSuccess;
}

void CTN5MenuBar::UpdateUndoRedo(int32_t refresh) {
  for (const auto& [id, query] : {std::pair{kUndoButton, kCanUndo}, std::pair{kRedoButton, kCanRedo}}) {
    CTN2Control* button = FindControl(id);
    if (button == nullptr) continue;
    // An unanswered question counts as not possible, so the button is dimmed rather than promising
    // something.
    int32_t possible = 0;
    Ask(this, query, &possible);
    CWidget* icon = FirstChild(button->GetWidget());
    if (icon != nullptr) icon->SetOpacity(possible != 0 ? 255 : 48, 0);
    // Releasing undoes the look forced in the other branch, so the button reacts normally again
    // once there is something to undo or redo.
    if (possible != 0) {
      (void)button->ReleaseHighlight();
    } else {
      (void)button->ForceHighlight(0, 1, 0);
    }
  }
  if (refresh != 0 && root_ != nullptr) root_->InvalidateFrame(1);
}

void CTN5MenuBar::UpdateDocumentCount() {
  auto* badge = dynamic_cast<CTxWidget*>(count_badge_);
  if (badge == nullptr) return;
  int32_t count = -1;
  Ask(this, kDocumentCount, &count);
  // At least 1 is shown, even without an answer or with no painting open. From 100 on the badge
  // has no room for the number and keeps the dash: 99 shows as "99", 100 as "-".
  count = std::max(count, 1);
  vCString text(u"-");
  if (count <= 99) {
    char16_t digits[8];
    FormatWide(digits, 8, u"%d", count);
    text = vCString(digits);
  }
  (void)badge->SetText(text, 1, 0);
  // A lone dash or 1 is a narrow character and is moved one unit to the right.
  const bool narrow = text == vCString(u"-") || text == vCString(u"1");
  (void)badge->SetX(narrow ? 1 : 0, 0);
  badge->InvalidateFrame(1);
}

void CTN5MenuBar::UpdateDocumentTitle(int32_t refresh) {
  CWidget* document = GetSection(kDocumentSection);
  // The same conditions as in FitDocumentTitle: without a visible bar of some width there is
  // nothing to fit the text to.
  if (root_ == nullptr || root_->IsVisible() == 0 || root_->GetWidth() <= 0 || document == nullptr) return;
  CDocument* front = nullptr;
  Ask(this, kFrontDocument, &front);
  if (auto* title = dynamic_cast<CTxWidget*>(document->FindById(kPaintingTitle))) {
    (void)title->SetText(front != nullptr ? front->projectInfo.name : LoadAppString(kNoPaintingText), 0, 0);
  }
  // The new name has another width, so the fit has to follow the text; the section's width comes
  // from it too.
  FitDocumentTitle();
  if (refresh != 0) document->InvalidateFrame(1);
}

void CTN5MenuBar::SetShade(int32_t shade, int32_t refresh) {
  // An unchanged shade returns at once, so repeated messages cost nothing. It also means that
  // controls attached later get the shade only when it next changes.
  if (root_ == nullptr || shade == shade_) return;
  shade_ = shade;
  if (auto* strip = dynamic_cast<CRoRectWidget*>(root_)) (void)strip->SetFillColour(shade != 0 ? kDarkBar : kLightBar, 1, 0);
  const uint32_t ink = shade != 0 ? kDarkInk : kLightInk;
  for (int32_t i = 0; i < controls_.count; ++i) {
    CTN2Control* control = controls_.data[i];
    CWidget* widget = control != nullptr ? control->GetWidget() : nullptr;
    if (widget == nullptr) continue;
    // These two are inked part by part. The readout's swatch must be left out, because its colour
    // is the information it shows.
    if (control->GetControlId() == kDocumentsButton) {
      SetInk(widget->FindById(kPaintingTitle), ink);
      SetInk(count_badge_, ink);
      SetInk(widget->FindById(kIconMask), ink);
    } else if (control->GetControlId() == kColourReadout) {
      SetInk(widget->FindById(kColourFrame), ink);
      SetInk(widget->FindById(kAutoTraceMark), ink);
    } else {
      (void)control->SetShade(shade, 0);
    }
  }
  if (refresh != 0) root_->InvalidateFrame(1);
}

void CTN5MenuBar::ApplyInterfaceTint() {
  CTN3UIManager* ui = GetAppUIManager();
  if (ui == nullptr) return;
  const uint32_t tint = ui->GetInterfaceTint();
  for (int32_t i = 0; i < controls_.count; ++i) {
    CTN2Control* control = controls_.data[i];
    if (control == nullptr) continue;
    // The bar's plain buttons draw nothing of their own but their widget's
    // colour; every other control tints as its kind does.
    CWidget* widget = control->GetWidget();
    // The tag has to match exactly, which is what makes the static casts below valid. Widgets of
    // other kinds take the general way.
    if (control->GetTypeCode() == kControlBorderlessButton && widget != nullptr &&
        widget->GetTypeTag() == WidgetTypeTag::kCoWidget) {
      uint32_t colour = 0;
      static_cast<CCoWidget*>(widget)->GetColour(&colour);
      // The icons' ground stays clear: only its colour follows the tint.
      static_cast<CCoWidget*>(widget)->SetColour((tint & 0x00FFFFFFu) | (colour & 0xFF000000u), 0);
    } else {
      (void)control->SetUIColour(tint, 1);
    }
  }
}

// Lights one button and lets go of the others in the list. An id that is not in the list, such as
// -1, therefore turns them all off.
void CTN5MenuBar::HighlightButton(int32_t control_id) {
  for (const int32_t id : kHighlighted) {
    CTN2Control* button = FindControl(id);
    if (button == nullptr) continue;
    if (id == control_id) {
      (void)button->ForceHighlight(1, 1, 0);
    } else {
      (void)button->ReleaseHighlight();
      (void)button->ResetLook();
    }
  }
  if (root_ != nullptr) root_->InvalidateFrame(1);
}

// ---- messages ----

ResultCode CTN5MenuBar::HandleMessage(uint32_t message, vCCmdTarget* sender, int32_t low, int32_t high, int32_t set) {
  // Several updates are skipped while the bar is hidden; RefreshAll asks for the values again.
  const bool shown = root_ != nullptr && root_->IsVisible() != 0;
  // A control's report counts only from one of the bar's own controls (a
  // menu's choice names its list where a sender stands: it is no object).
  const auto own_control = [this, sender]() -> CTN2Control* {
    // Only addresses are compared and the sender is not read, which is why a value that is no
    // object can be passed through here.
    for (int32_t i = 0; i < controls_.count; ++i) {
      if (controls_.data[i] != nullptr && static_cast<vCCmdTarget*>(controls_.data[i]) == sender) return controls_.data[i];
    }
    return nullptr;
  };
  switch (message) {
    case ui_msg::kApplySettings:
      if (shown) {
        UpdateDocumentTitle(0);
        (void)UpdateZoomText(-1.0f);
      }
      return kResultSuccess;
    case pane_msg::kMenuBarClosed:
      return OnDropDownClosed(PointerFromParam<const int32_t>(low, high));
    case kToolSize:
      // The same message with set at 0 is somebody's question about the size; only a change
      // concerns the bar.
      if (set != 0 && shown) {
        if (const float* size = PointerFromParam<const float>(low, high)) (void)UpdateToolSizeText(*size, nullptr, 1);
      }
      return kResultSuccess;
    case kTracingSwitched:
    case kTracingCleared: {
      // Neither message is relied on for the state, so it is asked for again.
      int32_t state = 0;
      Ask(this, kAutoTrace, &state);
      (void)UpdateAutoTraceState(state, 1);
      return kResultSuccess;
    }
    case kAutoTrace:
      if (set != 0) {
        if (const int32_t* state = PointerFromParam<const int32_t>(low, high)) (void)UpdateAutoTraceState(*state, 1);
      }
      return kResultSuccess;
    case ui_msg::kCurrentToolChanged:
    case kToolSettingChanged:
      if (shown) {
        (void)UpdateToolButton();
        (void)UpdateToolSizeText(-1.0f, nullptr, 1);
      }
      return kResultSuccess;
    case control_msg::kPressed:
      if (CTN2Control* control = own_control()) return OnControlPressed(control);
      return kResultSuccess;
    case control_msg::kClicked:
      if (CTN2Control* control = own_control()) return OnButton(control);
      return kResultSuccess;
    case control_msg::kRightClicked:
      if (CTN2Control* control = own_control()) return OnContextClick(control);
      return kResultSuccess;
    case ui_msg::kStringAnswer:
      if (const vCString* text = PointerFromParam<const vCString>(low, high)) return OnTypedValue(sender, *text);
      return kResultSuccess;
    case kViewZoom:
      if (set != 0 && shown) {
        if (const float* zoom = PointerFromParam<const float>(low, high)) (void)UpdateZoomText(*zoom);
      }
      return kResultSuccess;
    case kCanvasResized:
      if (shown) (void)UpdateZoomText(-1.0f);
      return kResultSuccess;
    case kUndoStateChanged:
      UpdateUndoRedo(1);
      return kResultSuccess;
    // Another painting has its own zoom and name, and the number of open ones may have changed
    // with it.
    case kFrontPaintingRenamed:
    case kFrontPaintingChanged:
      (void)UpdateZoomText(-1.0f);
      UpdateDocumentCount();
      UpdateDocumentTitle(1);
      return kResultSuccess;
    case ui_msg::kToolSettingChanging:
      if (shown) {
        int64_t current = 0;
        Ask(this, kCurrentToolObject, &current);
        const int64_t changed = JoinParam(low, high);
        // Only a change to the tool in hand matters here, matched by the low half of the
        // parameter. A changed object of 0 matches nothing, even if the question above went
        // unanswered.
        if (changed != 0 && ParamLow(changed) == ParamLow(current)) {
          (void)UpdateToolButton();
          (void)UpdateToolSizeText(-1.0f, nullptr, 1);
        }
      }
      return kResultSuccess;
    case ui_msg::kInterfaceTint:
      ApplyInterfaceTint();
      return kResultSuccess;
    case ui_msg::kUILightingMode:
      SetShade(low, 1);
      return kResultSuccess;
    case control_msg::kMenuChoice:
      if (static_cast<int32_t>(reinterpret_cast<intptr_t>(sender)) == kDocumentsMenu)
        return OnDocumentChosen(JoinParam(low, high));
      return kResultSuccess;
    case kPaneShownOrDismissed:
      // A sender that is no pane becomes null in the cast, and the method ignores it. The low half
      // says whether the pane is shown.
      SetPaneButtonVisible(dynamic_cast<CTN5Pane*>(sender), low, 1);
      return kResultSuccess;
    case kColourChanged:
      if (shown) {
        // The message brings the colour with it, so it is converted and used without asking the
        // backbone.
        if (const ColourRecord* colour = PointerFromParam<const ColourRecord>(low, high))
          (void)UpdateColourReadout(ColourRecordToARGB(*colour), 0, nullptr, 0);
      }
      return kResultSuccess;
    default:
      return kResultSuccess;
  }
}
