// The frame around a pane's content: the title bar with its text, drag
// handle and icon sections, the button bar, the resize grip, how they stack,
// the pane's size, its shades and drop shadow, and the controls a pane binds
// to its widgets.
#include "app/ui/controls/borderless_button.h"
#include "app/ui/controls/popup_list.h"
#include "app/ui/controls/push_button.h"
#include "app/ui/controls/scroll_bar.h"
#include "app/ui/controls/slider.h"
#include "app/ui/controls/tab_control.h"
#include "app/ui/controls/text_edit.h"
#include "app/ui/panes/pane.h"
#include "app/ui/panes/pane_placement.h"
#include "app/ui/ui_manager.h"
#include "framework/text_widgets/caption_widget.h"
#include "framework/text_widgets/mask_widget.h"
#include "framework/text_widgets/text_edit_widget.h"
#include "framework/ui/app_base.h"
#include "framework/ui/backdrop.h"
#include "framework/ui/co_widget.h"
#include "framework/ui/image_widget.h"
#include "framework/ui/palette_window.h"
#include "framework/ui/rounded_rect_widget.h"
#include "framework/ui/shadow_effects.h"
#include "framework/ui/transform_widget.h"
#include "framework/ui/widget_resource.h"
#include "framework/ui/window_base.h"

namespace {

// The standard buttons of the button bar and their labels.
constexpr int64_t kOkLabel = 0xB2D05E0F;
constexpr int64_t kCancelLabel = 0xB2D05E0E;
constexpr int64_t kAltOkLabel = 130071;
constexpr int64_t kAltCancelLabel = 130070;
// Used both before the first button and between buttons, so a button bar's content starts 10 in
// from its anchored edge.
constexpr int32_t kSectionSpacing = 10;
// The title text keeps this much room from the last section.
constexpr int32_t kTitleGap = 10;
constexpr float kShadowRadius = 3.0f;
constexpr int32_t kShadowStrength = 128;

// Null for a missing widget and also when the root backdrop is absent or of another type, so a
// caller that uses the result itself has to test it.
CBackdrop* BackdropOf(CWidget* widget) {
  return widget != nullptr ? dynamic_cast<CBackdrop*>(widget->GetRootBackdrop()) : nullptr;
}

// With right set to 1, the x given to SetX counts from the parent's right edge; with 0 it counts
// from the left.
void AnchorRight(CWidget* widget, int32_t right) {
  WidgetLayoutSpec& spec = widget->GetLayoutSpec();
  spec.x_from_right = right;
  spec.x_anchors_right = right;
}

// Whatever it is, the ink of the shade; only a colour that differs is set.
void Ink(CWidget* widget, uint32_t ink) {
  // A null widget or one that is not a CCoWidget is passed over, so callers can hand in whatever
  // child they find.
  auto* coloured = dynamic_cast<CCoWidget*>(widget);
  if (coloured == nullptr) return;
  uint32_t colour = 0;
  coloured->GetColour(&colour);
  if (colour != ink) coloured->SetColour(ink, 0);
}

}  // namespace

// Takes charge of the child either way: on true the parent holds it, on false it has been deleted
// and the caller must not touch it again. AddChild can fail with the child already in the parent's
// list; then the parent has to delete it, so that no entry is left pointing at it.
bool CTN5Pane::AdoptChild(CWidget* parent, CWidget* child) {
  if (parent->AddChild(child, 0) == kResultSuccess) return true;
  if (parent->IndexOfChild(child) >= 0) {
    (void)parent->DeleteChild(child, 0);
  } else {
    child->destroy(1);
  }
  return false;
}

// ---- building the frame ----

ResultCode CTN5Pane::BuildTitleBar() {
  // A pane that wants no title bar, has no frame or has no root yet is a success with nothing
  // built. Past this point a missing bar layout is an error, unlike the button bar and the grip.
  if (hasTitleBar == 0 || framed == 0 || rootWidget == nullptr) return kResultSuccess;
  CCoWidget* bar = NewCoWidget(kPaneTitleBarId, nullptr, nullptr);
  if (bar == nullptr || !AdoptChild(rootWidget, bar)) return kResultCreateFailed;
  // Stored only after the adoption succeeded, so the member never points at a bar that AdoptChild
  // deleted.
  titleBar = bar;
  if (auto* frame = dynamic_cast<CRoRectWidget*>(rootWidget); frame != nullptr && customRoot == 0) {
    (void)frame->SetHeaderHeight(kPaneTopBand, 0, 0);
    (void)frame->SetFillColour(pane_colour::kFillLight, 0, 0);
  }
  // Without a title string of its own the pane uses its id as the string id: pane 124800 with
  // titleStringId -1 loads string 124800. When both are -1 the title stays empty.
  const int32_t title_id = titleStringId != -1 ? titleStringId : paneId;
  vCString title;
  if (title_id != -1) title = LoadAppString(static_cast<uint32_t>(title_id));
  const char16_t* units = title.c_str();
  // A string that begins with two percent signs is treated as no title at all.
  const bool alias = title.GetLength() >= 2 && units[0] == u'%' && units[1] == u'%';
  if (!title.IsEmpty() && !alias) {
    (void)SetTitle(title);
  } else if (auto* text = dynamic_cast<CTxWidget*>(bar->FindById(kPaneTitleTextId))) {
    // No title: the text widget shows nothing rather than its bare colour.
    (void)text->SetText(vCString(), 1, 0);
  }
  // Being in textWidgets is what gives the title its ink when SetShade runs.
  if (CWidget* text = bar->FindById(kPaneTitleTextId)) (void)textWidgets.Add(text);
  if (titleDraggable != 0) {
    if (CWidget* handle = bar->FindById(kPaneDragHandleId)) {
      handle->AddEventMask(handle->GetEventMask(), 1);
      // The last argument but one is 0, so a handle whose button cannot be made stays in the bar;
      // it just has no control.
      if (CTN5BorderlessButton* button = AddBorderlessButton(handle, -1, 0, -1)) button->SetDetectDoubleClicks(1);
    }
  }
  // Sections are placed from the right edge in list order, so the close button, added first, takes
  // the corner and the options button stands to its left.
  if (hasCloseButton != 0) (void)AddSection(0, kPaneCloseButtonId, 0, 0, -1);
  if (hasOptionsButton != 0) (void)AddSection(0, kPaneOptionsButtonId, 0, 0, -1);
  // SetTitle may have laid the bar out already, but before these sections existed; this pass
  // places them and narrows the title to fit.
  return LayoutSections(0);
}

ResultCode CTN5Pane::BuildButtonBar() {
  if (framed == 0 || rootWidget == nullptr) return kResultSuccess;
  // A layout without the bar leaves the pane without one.
  CCoWidget* bar = NewCoWidget(kPaneButtonBarId, nullptr, nullptr);
  if (bar == nullptr) return kResultSuccess;
  if (!AdoptChild(rootWidget, bar)) return kResultCreateFailed;
  buttonBar = bar;
  const bool alt = altButtonLabels != 0;
  // The low two bits of buttonBarButtons choose the standard buttons: 1 gives OK, 2 Cancel, 3 both
  // with OK first, and 0 leaves an empty bar for the pane to fill.
  if ((buttonBarButtons & 1u) != 0) {
    (void)AddSection(1, alt ? kPaneAltOkButtonId : kPaneOkButtonId, alt ? kAltOkLabel : kOkLabel, 0, -1);
  }
  if ((buttonBarButtons & 2u) != 0) {
    (void)AddSection(1, alt ? kPaneAltCancelButtonId : kPaneCancelButtonId, alt ? kAltCancelLabel : kCancelLabel, 0,
                     -1);
  }
  return LayoutSections(1);
}

ResultCode CTN5Pane::BuildResizeGrip() {
  // Has to run after BuildButtonBar, because the bar is lifted by the grip's height at the end,
  // and only if it exists by then.
  if (resizable == 0 || framed == 0 || rootWidget == nullptr) return kResultSuccess;
  CCoWidget* grip = NewCoWidget(kPaneResizeGripId, nullptr, nullptr);
  if (grip == nullptr) return kResultSuccess;
  if (!AdoptChild(rootWidget, grip)) return kResultCreateFailed;
  resizeGrip = grip;
  grip->AddEventMask(grip->GetEventMask(), 1);
  (void)AddBorderlessButton(grip, -1, 0, -1);
  // The bar stands on the grip.
  if (buttonBar != nullptr) buttonBar->GetLayoutSpec().y_value = static_cast<float>(grip->GetHeight());
  return kResultSuccess;
}

// ---- sections ----

CTN3Control* CTN5Pane::AddSection(int32_t kind, int32_t resource_id, int64_t label_id, int32_t relayout,
                                  int32_t index) {
  // A kind of 0 puts an icon section in the title bar, and 1 puts a push button in the button bar.
  // Null means nothing was added, and whatever had been built for the section is deleted on the
  // way out.
  if (framed == 0) return nullptr;
  CWidget* section = nullptr;
  CTN3Control* control = nullptr;
  if (kind == 0) {
    if (titleBar == nullptr) return nullptr;
    section = NewCoWidget(kPaneSectionFrameId, nullptr, nullptr);
    if (section == nullptr) return nullptr;
    CMaskWidget* icon = CMaskWidget::New(resource_id, nullptr, nullptr);
    if (icon == nullptr || !AdoptChild(section, icon)) {
      // The section is in no parent yet, so it is deleted here; an icon that could not be adopted
      // is already gone.
      section->destroy(1);
      return nullptr;
    }
    AnchorRight(section, 1);
    if (!AdoptChild(titleBar, section)) return nullptr;
    section->AddEventMask(section->GetEventMask(), 1);
    // The icon's resource id serves both as the control id and as the child the button treats as
    // its icon. The 1 removes the section from the bar again if the button cannot be made.
    control = AddBorderlessButton(section, resource_id, 1, resource_id);
  } else if (kind == 1) {
    if (buttonBar == nullptr) return nullptr;
    section = CRoRectWidget::New(resource_id, nullptr, nullptr);
    if (section == nullptr) return nullptr;
    AnchorRight(section, 1);
    if (!AdoptChild(buttonBar, section)) return nullptr;
    control = AddPushButton(section, -1, label_id, -1);
    // The frame and the bar take no events of their own: they pass the
    // button's presses and heartbeat down to it.
    if (control != nullptr) section->AddEventMask(section->GetEventMask(), 1);
  } else {
    return nullptr;
  }
  // Both helpers have deleted the section by now, so it must not be used or listed after a
  // failure.
  if (control == nullptr) return nullptr;
  vCArray<CWidget*>& list = kind == 0 ? titleSections : buttonSections;
  // The place in the list decides the place in the bar: index 0 of the title sections is the
  // rightmost, and -1 appends.
  if (index != -1) {
    (void)list.InsertAt(index, section);
  } else {
    (void)list.Add(section);
  }
  // SetShade does nothing when the pane already has the shade asked for, so a control added later
  // gets its shade here.
  if (CTN3UIManager* manager = GetOwner()) control->SetShade(manager->GetUILightingMode(), 0);
  if (relayout != 0) (void)LayoutSections(kind);
  return control;
}

// Every section frame is made from the same resource, so the id of its first child, the icon,
// tells the sections apart.
CWidget* CTN5Pane::FindTitleSection(int32_t resource_id) const {
  for (int32_t i = 0; i < titleSections.count; ++i) {
    CWidget* section = titleSections.data[i];
    if (section != nullptr && section->GetChildCount() > 0 && section->GetChild(0)->GetResourceId() == resource_id) {
      return section;
    }
  }
  return nullptr;
}

// A section is built the first time it is shown; hiding one that was never built does nothing. The
// bar is not laid out here, so the others keep their places until LayoutSections next runs.
void CTN5Pane::ShowTitleSection(int32_t resource_id, int32_t show) {
  CWidget* section = FindTitleSection(resource_id);
  if (section == nullptr && show != 0) {
    CTN3Control* added = AddSection(0, resource_id, 0, 0, -1);
    section = added != nullptr ? added->GetWidget() : nullptr;
  }
  if (section != nullptr) section->SetVisible(show != 0 ? 1 : 0, 0);
}

ResultCode CTN5Pane::LayoutSections(int32_t kind) {
  if (kind == 0) {
    if (titleBar == nullptr) return kResultSuccess;
    // Separators are thrown away and made afresh on each pass, since their number depends on how
    // many sections show. Going backwards keeps the remaining indexes right while children are
    // deleted.
    for (int32_t i = titleBar->GetChildCount() - 1; i >= 0; --i) {
      if (titleBar->GetChild(i)->GetResourceId() == kPaneSeparatorId) (void)titleBar->DeleteChildAt(i, 0);
    }
    int32_t x = 0;
    int32_t shown = 0;
    for (int32_t i = 0; i < titleSections.count; ++i) {
      CWidget* section = titleSections.data[i];
      if (section == nullptr || section->IsVisible() == 0) continue;
      // A separator goes before each shown section but the first. With widths 20 and 24 the first
      // section is at 0, the separator at 20 and the second section at 21, which leaves x at 45. A
      // separator that cannot be made takes no room.
      if (shown++ > 0) {
        if (CCoWidget* separator = NewCoWidget(kPaneSeparatorId, nullptr, nullptr)) {
          AnchorRight(separator, 1);
          if (AdoptChild(titleBar, separator)) {
            (void)separator->SetX(x, 0);
            x += 1;
          }
        }
      }
      AnchorRight(section, 1);
      (void)section->SetX(x, 0);
      x += section->GetWidth();
    }
    if (CWidget* text = titleBar->FindById(kPaneTitleTextId)) {
      const int32_t own = text->GetPosition().x;
      WidgetLayoutSpec& spec = text->GetLayoutSpec();
      spec.width_inset = 1;
      spec.width_relative = 0;
      // The value is taken off the bar's width. For a text that starts at 8, sections reaching 45
      // give 45 + 8 + 10 = 63; with no sections it is 16, the same margin on both sides.
      spec.width_value = static_cast<float>(x < 1 ? 2 * own : x + own + kTitleGap);
      (void)text->Layout(0);
    }
    return kResultSuccess;
  }
  if (kind != 1 || buttonBar == nullptr) return kResultSuccess;
  int32_t x = kSectionSpacing;
  for (int32_t i = 0; i < buttonSections.count; ++i) {
    CWidget* section = buttonSections.data[i];
    if (section == nullptr) continue;
    // An alignment of 4 anchors the buttons on the left and 8 on the right; with other values they
    // keep the right anchor AddSection gave them. Two buttons 80 wide stand at 10 and 100 from
    // that edge.
    if (sectionAlignment == 4 || sectionAlignment == 8) AnchorRight(section, sectionAlignment == 8 ? 1 : 0);
    (void)section->SetX(x, 0);
    x += section->GetWidth() + kSectionSpacing;
  }
  return kResultSuccess;
}

ResultCode CTN5Pane::SetTitle(vCString title) {
  if (framed == 0 || titleBar == nullptr) return kResultSuccess;
  if (auto* text = dynamic_cast<CTxWidget*>(titleBar->FindById(kPaneTitleTextId))) {
    (void)text->SetText(title, 1, 0);
    text->InvalidateFrame(0);
  }
  return LayoutSections(0);
}

// ---- the frame's size ----

ResultCode CTN5Pane::LayoutFrame(int32_t fit_window) {
  // Stacks the visible parts from the top and makes the root as high as their sum and as wide as
  // the content, or 200 without content. A title bar of 24, content of 300 by 400, a button bar of
  // 40 and a grip of 16 give 300 by 480.
  if (rootWidget == nullptr || customRoot != 0) return kResultSuccess;
  int32_t y = 0;
  int32_t width = 200;
  if (titleBar != nullptr && titleBar->IsVisible() != 0) y += titleBar->GetHeight();
  if (contentWidget != nullptr) {
    (void)contentWidget->SetY(y, 0);
    y += contentWidget->GetHeight();
    width = contentWidget->GetWidth();
  }
  const bool bar = buttonBar != nullptr && buttonBar->IsVisible() != 0;
  if (bar) y += buttonBar->GetHeight();
  if (resizeGrip != nullptr && resizeGrip->IsVisible() != 0) y += resizeGrip->GetHeight();
  ResultCode sized = kResultSuccess;
  // A collapsed pane keeps its present root size, though its content has still been moved into
  // place above.
  if (collapsed == 0) sized = rootWidget->SetSize(width, y, 0);
  if (bar) {
    // Its place and width follow the frame's size even when that stayed.
    (void)buttonBar->Layout(0);
    (void)LayoutSections(1);
  }
  // The host is told the root's actual height, not the sum, so for a collapsed pane it hears the
  // collapsed height.
  if (dockHost != nullptr) (void)dockHost->HandleMessage(pane_msg::kHeightChanged, this, rootWidget->GetHeight(), 0, 1);
  if (fit_window != 0) FitWindowToRoot();
  return sized;
}

void CTN5Pane::FitWindowToRoot() {
  if (rootWidget == nullptr || window == nullptr) return;
  // The top left corner stays where it is on the screen; only the window's size follows the root,
  // with the margin added on both sides.
  const Rect at = window->GetClientScreenRect();
  (void)window->SetPlacement(at.left, at.top, rootWidget->GetWidth() + 2 * kPaneWindowMargin,
                             rootWidget->GetHeight() + 2 * kPaneWindowMargin, 0);
}

ResultCode CTN5Pane::ResizeContent(int32_t width, int32_t height) {
  const ResultCode asked = OnContentResizing(width, height);
  // The pane can take the resizing over by answering kResultHandled or 3; then the content is left
  // to it. OnContentResized follows in either case.
  if (asked != kResultHandled && asked != 3 && contentWidget != nullptr) (void)contentWidget->SetSize(width, height, 0);
  OnContentResized(width, height);
  return kResultSuccess;
}

// The width and height are those of the content; the frame's own size comes out of LayoutFrame.
ResultCode CTN5Pane::SetSize(int32_t width, int32_t height, int32_t store, int32_t anchor_flags) {
  if (contentWidget == nullptr || rootWidget == nullptr) return kResultSuccess;
  const int32_t old_width = contentWidget->GetWidth();
  const int32_t old_height = contentWidget->GetHeight();
  // A -1 always goes on: the frame is laid out again at the size there is.
  if (width == old_width && height == old_height) return kResultSuccess;
  // A -1 keeps that dimension. It cannot equal a real size, so it passes the test above and forces
  // a new layout even when nothing changes.
  if (width == -1) width = old_width;
  if (height == -1) height = old_height;

  // A root that is a transform widget has no frame to stack: it takes the content's size directly,
  // and the anchors and store are not looked at.
  if (auto* transform = dynamic_cast<CXFormWidget*>(rootWidget)) {
    HoldBackdrop hold(BackdropOf(rootWidget));
    (void)contentWidget->SetSize(width, height, 0);
    (void)transform->SetSize(width, height, 0);
    contentWidget->InvalidateFrame(0);
    return kResultSuccess;
  }

  // A pane with a window is placed in screen coordinates, one without in those of its root's
  // parent.
  Point at = rootWidget->GetPosition();
  if (window != nullptr) {
    const Rect screen = window->GetClientScreenRect();
    at = {screen.left, screen.top};
  }
  if (anchor_flags != 0) {
    const int32_t down = height - old_height;
    const int32_t across = width - rootWidget->GetWidth();
    // kKeepTop overrides the other vertical flags. Growing from 400 to 500 moves the pane up by
    // 100 with kBottom, which holds the bottom edge still, and by 50 with kCentreY. The horizontal
    // flags work the same way.
    if ((anchor_flags & pane_anchor::kKeepTop) == 0) {
      if ((anchor_flags & pane_anchor::kBottom) != 0) {
        at.y -= down;
      } else if ((anchor_flags & pane_anchor::kCentreY) != 0) {
        at.y -= down / 2;
      }
    }
    if ((anchor_flags & pane_anchor::kKeepLeft) == 0) {
      if ((anchor_flags & pane_anchor::kRight) != 0) {
        at.x -= across;
      } else if ((anchor_flags & pane_anchor::kCentreX) != 0) {
        at.x -= across / 2;
      }
    }
  }
  {
    HoldBackdrop hold(BackdropOf(rootWidget));
    // Taken before the resizing, so that the window is resized only if the root really changed;
    // otherwise, as with a collapsed pane, it is only moved.
    const int32_t root_width = rootWidget->GetWidth();
    const int32_t root_height = rootWidget->GetHeight();
    (void)ResizeContent(width, height);
    (void)LayoutFrame(0);
    if (window != nullptr) {
      if (rootWidget->GetWidth() != root_width || rootWidget->GetHeight() != root_height) {
        (void)window->SetPlacement(at.x, at.y, rootWidget->GetWidth() + 2 * kPaneWindowMargin,
                                   rootWidget->GetHeight() + 2 * kPaneWindowMargin, 0);
      } else {
        (void)window->MoveTo(at.x, at.y, 0);
      }
      if (CWindowBase* main = GetMainWindow()) main->BringToTop();
    } else {
      (void)rootWidget->SetPosition(at.x, at.y, 0);
    }
  }
  // Comes after the hold has ended. Only a resizable pane has its state stored, but the backdrop
  // is redrawn for any pane when store is set.
  if (store != 0) {
    if (resizable != 0) (void)StorePanelState();
    if (CBackdrop* backdrop = BackdropOf(rootWidget)) backdrop->InvalidateFrame(1);
  }
  return kResultSuccess;
}

// ---- shades and the shadow ----

void CTN5Pane::SetFrameColours(uint32_t fill, uint32_t outline) {
  auto* frame = dynamic_cast<CRoRectWidget*>(rootWidget);
  if (frame == nullptr || framed == 0 || customRoot != 0) return;
  (void)frame->SetFillColour(fill, 0, 0);
  (void)frame->SetBorderColour(outline, 0, 0);
}

ResultCode CTN5Pane::SetShade(int32_t new_shade, int32_t refresh) {
  // The frame's colours also depend on solo and window, but a change in those alone does not get
  // past this test; the shade has to differ.
  if (new_shade == shade) return kResultSuccess;
  shade = new_shade;
  const bool dark = new_shade != 0;
  {
    HoldBackdrop hold(BackdropOf(rootWidget));
    // An answer of 3 means the pane did its own colouring, and the controls, frame, icons and
    // texts are all left alone.
    if (OnShadeChanged(new_shade) != 3) {
      for (int32_t i = 0; i < controls.count; ++i) {
        if (controls.data[i] != nullptr) controls.data[i]->SetShade(new_shade, 0);
      }
      const uint32_t fill = solo != 0 ? (dark ? pane_colour::kSoloFillDark : pane_colour::kSoloFillLight)
                                      : (dark ? pane_colour::kFillDark : pane_colour::kFillLight);
      const uint32_t outline = window != nullptr ? (dark ? pane_colour::kWindowOutlineDark
                                                         : pane_colour::kWindowOutlineLight)
                                                 : (dark ? pane_colour::kOutlineDark : pane_colour::kOutlineLight);
      SetFrameColours(fill, outline);
      const uint32_t ink = dark ? pane_colour::kInkDark : pane_colour::kInkLight;
      if (hasTitleBar != 0 && titleBar != nullptr) {
        for (int32_t i = titleBar->GetChildCount() - 1; i >= 0; --i) {
          CWidget* child = titleBar->GetChild(i);
          // Separators keep their colour, and a child without children, such as the title text, is
          // no icon section; the text gets its ink from the textWidgets loop below.
          if (child->GetResourceId() == kPaneSeparatorId || child->GetChildCount() == 0) continue;
          if (child->GetChild(0)->GetTypeTag() == WidgetTypeTag::kMaskWidget) Ink(child->GetChild(0), ink);
        }
      }
      for (int32_t i = 0; i < textWidgets.count; ++i) Ink(textWidgets.data[i], ink);
    }
  }
  // Outside the hold's scope, so the redraw is asked for once all the colours are in place.
  if (refresh != 0 && rootWidget != nullptr) rootWidget->InvalidateFrame(1);
  return kResultSuccess;
}

ResultCode CTN5Pane::ApplyDropShadow() {
  if (rootWidget == nullptr) return kResultSuccess;
  auto* shadow = dynamic_cast<CWidgetEffectShadow*>(rootWidget->GetEffect0(0));
  if (shadow == nullptr) {
    // Without an effect there is nothing to switch off. An existing one is kept when the shadow
    // goes and only has its opacity set to 0, so it can be used again.
    if (dropShadow == 0) return kResultSuccess;
    shadow = new CWidgetEffectShadow();
    if (shadow == nullptr) return kResultOutOfMemory;
    if (rootWidget->SetEffect0(shadow, 0, 0) != kResultSuccess) {
      // The root did not take the effect, so it is still ours to delete. The pane simply goes
      // without a shadow, and the result is still success.
      delete shadow;
      return kResultSuccess;
    }
  }
  (void)shadow->SetRadius(kShadowRadius, 0);
  (void)shadow->SetOffset(1, 1, 0);
  // Only outside the frame: a translucent fill must not darken over it.
  (void)shadow->SetKnockOut(1, 0);
  (void)shadow->SetOpacity(dropShadow != 0 ? kShadowStrength : 0, 0);
  return kResultSuccess;
}

// ---- the controls a pane binds ----

CTN3PushButton* CTN5Pane::AddPushButton(CWidget* widget, int32_t control_id, int64_t label_id, int32_t command_id) {
  // On success the pane's controls list holds the button. On failure the widget is deleted from
  // its parent along with the button, so a caller must not use the widget after a null.
  if (widget == nullptr) return nullptr;
  auto* button = new CTN3PushButton();
  if (button == nullptr || button->Attach(widget, this, label_id, 0, control_id) != kResultSuccess ||
      controls.Add(button) != kResultSuccess) {
    if (button != nullptr) button->destroy(1);
    if (CWidget* parent = widget->GetParent()) (void)parent->DeleteChild(widget, 0);
    return nullptr;
  }
  if (command_id != -1) button->SetCommand(static_cast<CommandId>(command_id), 1);
  return button;
}

CTN5BorderlessButton* CTN5Pane::AddBorderlessButton(CWidget* widget, int32_t control_id, int32_t remove_on_failure,
                                                    int32_t icon_child_id) {
  if (widget == nullptr) return nullptr;
  auto* button = new CTN5BorderlessButton();
  // The icon child is set before Attach, so it is already known while the button is being
  // attached.
  if (button != nullptr) button->SetIconChildId(icon_child_id);
  if (button == nullptr || button->Attach(widget, this, 0, 0, control_id) != kResultSuccess ||
      controls.Add(button) != kResultSuccess) {
    if (button != nullptr) button->destroy(1);
    // The caller chooses whether the widget survives a failure: sections are removed, while the
    // drag handle and the grip stay as plain widgets.
    if (remove_on_failure != 0) {
      if (CWidget* parent = widget->GetParent()) (void)parent->DeleteChild(widget, 0);
    }
    return nullptr;
  }
  return button;
}

CTN4Slider* CTN5Pane::AddSlider(CWidget* widget, const CTN4SliderCreator& creator) {
  if (widget == nullptr) return nullptr;
  auto* slider = new CTN4Slider();
  // The creator is passed on by address, so it must stay valid for the whole call.
  if (slider == nullptr || slider->Attach(widget, this, ParamFromPointer(&creator), 0, -1) != kResultSuccess ||
      controls.Add(slider) != kResultSuccess) {
    if (slider != nullptr) slider->destroy(1);
    if (CWidget* parent = widget->GetParent()) (void)parent->DeleteChild(widget, 0);
    return nullptr;
  }
  return slider;
}

CTN3ScrollBar* CTN5Pane::AddScrollBar(CWidget* bar, CWidget* view, CWidget* content, int32_t remove_on_failure) {
  if (bar == nullptr || view == nullptr || content == nullptr) return nullptr;
  // Lives only until this method returns; the control gets its address during Attach.
  CTN3ScrollBarConstruction construction(view, content);
  auto* scroll = new CTN3ScrollBar();
  if (scroll == nullptr || scroll->Attach(bar, this, ParamFromPointer(&construction), 0, -1) != kResultSuccess ||
      controls.Add(scroll) != kResultSuccess) {
    if (scroll != nullptr) scroll->destroy(1);
    if (remove_on_failure != 0) {
      // What is removed on failure is the view, with everything in it; the bar itself stays.
      if (CWidget* parent = view->GetParent()) (void)parent->DeleteChild(view, 0);
    }
    return nullptr;
  }
  return scroll;
}

CTN4TabControl* CTN5Pane::AddTabControl(CWidget* widget, int32_t text_list_id, int32_t image_list_id) {
  if (widget == nullptr || text_list_id == -1) return nullptr;
  CTN4TabControlData data(text_list_id, image_list_id);
  auto* tabs = new CTN4TabControl();
  if (tabs == nullptr || tabs->Attach(widget, this, ParamFromPointer(&data), 0, -1) != kResultSuccess) {
    if (tabs != nullptr) tabs->destroy(1);
    if (CWidget* parent = widget->GetParent()) (void)parent->DeleteChild(widget, 0);
    return nullptr;
  }
  // Starts the control at value 0. The message carries the float's address, split into a low and a
  // high half to fit its two parameters.
  float first = 0.0f;
  const int64_t value = ParamFromPointer(&first);
  (void)tabs->HandleMessage(pane_msg::kSetValue, this, ParamLow(value), ParamHigh(value), 1);
  // Joins the list only after the first value is set. If that fails the control is deleted but the
  // widget stays, unlike a failure to attach.
  if (controls.Add(tabs) != kResultSuccess) {
    tabs->destroy(1);
    return nullptr;
  }
  return tabs;
}

CTN3PopupListControl* CTN5Pane::AddPopupList(CWidget* widget, int32_t text_list_id, int32_t control_id) {
  if (widget == nullptr) return nullptr;
  auto* popup = new CTN3PopupListControl();
  if (popup == nullptr) return nullptr;
  // The widget is kept on failure, and it is given its event mask only once the control is in
  // place.
  if (popup->Attach(widget, this, text_list_id, 0, control_id) != kResultSuccess || controls.Add(popup) != kResultSuccess) {
    popup->destroy(1);
    return nullptr;
  }
  widget->AddEventMask(widget->GetEventMask(), 1);
  return popup;
}

CTN3TextEdit* CTN5Pane::AddTextEntry(CWidget* widget, int32_t control_id, KeyHandler on_key) {
  if (widget == nullptr) return nullptr;
  auto* field = new CTN3TextEdit();
  if (field == nullptr) return nullptr;
  if (field->Attach(widget, this, 0, 0, control_id) != kResultSuccess || controls.Add(field) != kResultSuccess) {
    field->destroy(1);
    return nullptr;
  }
  // The key handler goes on the inner entry, with this pane as its context. A field without an
  // entry is still returned, but then on_key is not installed.
  if (CTxEdWidget* entry = field->GetEntry()) {
    entry->SetKeyDownHandler(on_key, this);
    entry->AddEventMask(entry->GetEventMask(), 1);
  }
  return field;
}
