// The rules that tick and disable menu items, by the menu's text-list id and
// the item's value. They ask the backbone (and the UI manager) what the
// program holds now, and look at the panes, the pods and the cursor manager.
// List id -1 (any menu) is what the keyboard shortcuts ask with: only the
// disable rules that hold for every menu answer it.
#include <algorithm>
#include <initializer_list>

#include "app/canvas/canvas.h"
#include "app/canvas/canvas_grid.h"
#include "app/core/backbone.h"
#include "app/document/document.h"
#include "app/document/painting_file.h"
#include "app/document/script_manager.h"
#include "app/layers/layer_base.h"
#include "app/layers/layer_manager.h"
#include "app/tools/base/tool_base.h"
#include "app/ui/backbone_requests.h"
#include "app/ui/command_table.h"
#include "app/ui/menu_manager.h"
#include "app/ui/panes/pane.h"
#include "app/ui/toolbox/toolbox.h"
#include "app/ui/ui_manager.h"
#include "app/ui/ui_managers.h"
#include "app/ui/ui_messages.h"

namespace {

constexpr int32_t kAnyMenu = -1;
// Subtracting this from a tool's id gives its index, so id 4909 is index 9. The rules accept
// indices 0 to 26.
constexpr int32_t kFirstToolId = 4900;

using Lists = std::initializer_list<int32_t>;
// Ids above 0x7FFFFFFF do not fit a signed 32-bit value, and the braces of an int32_t list refuse
// such a narrowing, so the cast is spelled out. The bits are kept and the result is negative,
// which still compares equal to a list id made the same way.
constexpr int32_t L(uint32_t id) { return static_cast<int32_t>(id); }

// The menus the rules name.
constexpr Lists kLayerLocks = {10056};
// 100002 is the Layer menu of the menu bar and the main menu, whose entries the
// layer pane's 100006 repeats.
constexpr Lists kLayerMenus = {10057, 10058, 100002, 100006, 100030};
constexpr Lists kPanelMenus = {100003, 100104, L(0xB2DFA0B1u)};
constexpr Lists kTracingMenus = {100008, 100020};
constexpr Lists kColourMenus = {100009, 100022, 100024, 100031, 100039, 100052};
constexpr Lists kBlendModeMenus = {100014, 100015, 100017, 100018};
// The first of five consecutive list ids; IsItemTicked tests the range up to this plus 4.
constexpr int32_t kFirstToolOptionMenu = L(0xB2D05EA2u);

// What the backbone answers that has no name of its own elsewhere.
namespace query {
inline constexpr uint32_t kTracingImage = 0xFF000030u;  // a CImage*
inline constexpr uint32_t kCanvasLighting = 0xFF0010CAu;
inline constexpr uint32_t kHasSelection = 0xFF00112Cu;
inline constexpr uint32_t kSymmetryOn = 0xFF00117Eu;
inline constexpr uint32_t kSymmetryType = 0xFF00117Fu;
inline constexpr uint32_t kSymmetryAxes = 0xFF001180u;
inline constexpr uint32_t kSymmetryAxisDrag = 0xFF001183u;
inline constexpr uint32_t kSymmetryUI = 0xFF001184u;
inline constexpr uint32_t kPerspectiveSnap = 0xFF0011D5u;
inline constexpr uint32_t kGuidesShown = 0xFF0011DEu;
inline constexpr uint32_t kGuidesSnap = 0xFF0011E1u;
}  // namespace query

bool In(int32_t list_id, Lists lists) { return std::find(lists.begin(), lists.end(), list_id) != lists.end(); }
// A disable rule that holds for its menus and for the shortcuts.
bool InOrAny(int32_t list_id, Lists lists) { return list_id == kAnyMenu || In(list_id, lists); }

// The panes the panel menus tick, by their toggle commands.
struct PaneTick {
  // Kept unsigned, like the item it is compared with in IsItemTicked, so that no sign conversion
  // enters the comparison.
  uint32_t command;
  int32_t pane_id;
};
constexpr PaneTick kPanelTicks[] = {
    {0xB2DFA0BBu, 122000}, {0xB2DFA0BCu, 150850}, {0xB2DFA0BDu, 124300}, {0xB2DFA0BFu, 113001},
    {0xB2DFA0C0u, 119001}, {0xB2DFA0C1u, 118601}, {0xB2DFA0C2u, 150200}, {0xB2DFA0C3u, 155800},
    {0xB2DFA0C4u, 124200}, {0xB2DFA0C5u, 124100}, {0xB2DFA0C6u, 124000}, {0xB2DFA0C9u, 140250},
    {0xB2DFA0CAu, 155700}, {0xB2DFA162u, 129700}, {0xB2DFA170u, 150550}, {0xB2DFA18Fu, 155100},
};

// The pods of the pod menu's toggles, from 0xB2DFA151 on.
constexpr int32_t kPodToggles[] = {109021, 109020, 109022, 109023, 109036, 109035, 109032, 109030};

// The tracing scale modes of "Set No Tracing Scale" and the four after it.
constexpr int32_t kTracingScaleModes[] = {3, 0, 4, 1, 2};

// The questions the rules ask, with the menu manager as the sender.
class Asker {
 public:
  // An asker lives for one call of a rule function and owns neither pointer. The UI manager may be
  // null, and the helpers then answer as if nothing were shown. The layer is -1 when the menu has
  // no layer rules.
  Asker(vCCmdTarget* self, CTN3UIManager* ui, int32_t layer) : self_(self), ui_(ui), layer_(layer) {}

  // A plain query: an answer word, 0 unless the backbone writes it.
  int32_t Word(uint32_t message, int32_t initial = 0) const {
    // The result code is ignored, so a failed query that writes nothing returns the initial value.
    // Callers choose it to fall on the right side of their test: -1 where 0 would be a real index,
    // and 1 for the document count.
    int32_t answer = initial;
    (void)ui_backbone::Ask(self_, message, &answer);
    return answer;
  }
  int32_t UIWord(uint32_t message) const {
    // This goes to the UI manager and not to the backbone, for state the manager answers for, such
    // as the swatch display. The answer's address is split over the two parameters, and without a
    // manager the result is 0.
    int32_t answer = 0;
    const int64_t param = ParamFromPointer(&answer);
    if (ui_ != nullptr) (void)ui_->HandleMessage(message, self_, ParamLow(param), ParamHigh(param), 0);
    return answer;
  }
  // A layer query about the layer the rules are about (or another one).
  LayerPropertyParam Layer(uint32_t message) const { return LayerOf(message, layer_); }
  LayerPropertyParam LayerOf(uint32_t message, int32_t layer) const {
    LayerPropertyParam record;
    // The index tells the backbone which layer is meant and must be set before asking. A failed
    // query is not reported: the caller sees whatever values the record was constructed with.
    record.index = layer;
    (void)ui_backbone::Ask(self_, message, &record);
    return record;
  }
  // Layer switches come back as floats, and any value but 0 counts as on. Counts and states from
  // the same record are read with Integer instead.
  bool LayerFlag(uint32_t message) const { return Layer(message).Float() != 0.0f; }
  // The layer's hierarchy record; false when the query fails.
  bool Hierarchy(int32_t layer, LayerHierarchyInfo* info) const {
    // This field carries the question in: it names the layer whose record is wanted. The result is
    // passed on, unlike in the other queries, because a rule must not judge by a record that was
    // not filled.
    info->callerWord = layer;
    return ui_backbone::Ask(self_, kMessageHierarchyInfo, info) == kResultSuccess;
  }
  template <typename T>
  T* Object(uint32_t message) const {
    // The backbone writes a pointer through the address of this one, so null means no answer or no
    // object. Nothing checks T against the message; the caller must name the type that the message
    // delivers.
    T* object = nullptr;
    (void)ui_backbone::Ask(self_, message, &object);
    return object;
  }
  bool HasTracingImage() const { return Object<void>(query::kTracingImage) != nullptr; }
  // The canvas's tracing image cannot be taken over when there is no canvas
  // or the image is only borrowed from a resource pool.
  bool TracingRecordUnusable() const {
    CCanvas* canvas = Object<CCanvas>(ui_msg::kCanvasQuery);
    // A missing canvas and a pooled image give the same answer, because either rules the action
    // out.
    return canvas == nullptr || canvas->tracingManager.pooled != 0;
  }
  bool PaneShown(int32_t pane_id) const {
    CTN5Pane* pane = ui_ != nullptr ? ui_->GetPane(pane_id) : nullptr;
    return pane != nullptr && pane->IsShown();
  }
  bool PodPaneShown(int32_t pane_id) const {
    CTN3PodManager* pods = ui_ != nullptr ? ui_->GetPodManager() : nullptr;
    return pods != nullptr && pods->IsPaneShown(pane_id) != 0;
  }
  int32_t layer() const { return layer_; }
  CTN3UIManager* ui() const { return ui_; }

 private:
  vCCmdTarget* self_;
  CTN3UIManager* ui_;
  int32_t layer_;
};

// The rule functions answer in integers, so this turns a condition into exactly 1 or 0. For the
// disable rules, 1 means disabled.
int32_t Tick(bool on) { return on ? 1 : 0; }

// The current tool's modulation menus: the row in the value's upper 16 bits
// and the entry in its lower 16 bits, both counted from 1.
int32_t ToolOptionTicked(const Asker& ask, int32_t value) {
  CToolBase* tool = ask.Object<CToolBase>(ui_msg::kGetCurrentTool);
  if (tool == nullptr) return 0;
  // The shift is made unsigned so that a set top bit does not fill the row with ones. Both halves
  // count from 1: 0x00020003 gives row 1 and entry 2. An upper half of 0 gives row -1, which the
  // next line rejects.
  const int32_t row = static_cast<int32_t>(static_cast<uint32_t>(value) >> 16) - 1;
  if (row < 0 || row >= kModulationRowCount) return 0;
  const ModulationRow& entries = tool->modulationRows[row];
  // This has to come before the clamp, whose upper bound would otherwise be -1, below its lower
  // bound, and that is undefined for std::clamp.
  if (entries.count <= 0) return 0;
  // An entry number outside the row is drawn to the nearest real one. With two entries, a lower
  // half of 5 gives index 1, and a lower half of 0 gives index 0.
  const int32_t entry = std::clamp((value & 0xFFFF) - 1, 0, entries.count - 1);
  return Tick(entries.data[entry].amount != 0.0f);
}

}  // namespace

// The rules are tried from top to bottom and the first that knows the item answers. A menu may
// belong to several groups, so a block that does not know the item falls through to the next. List
// id -1 matches none of the groups here; it reaches just the canvas lighting rule at the end,
// which looks at the item alone.
int32_t CTN3MenuManager::IsItemTicked(int32_t list_id, int32_t value) {
  const uint32_t item = static_cast<uint32_t>(value);
  // The context layer is looked up only for menus whose rules ask about a layer. A new layer rule
  // for another menu must be added to this condition, or its queries would be about layer -1.
  const bool layer_rule = In(list_id, kLayerLocks) || In(list_id, kLayerMenus) || In(list_id, kBlendModeMenus) ||
                          list_id == 100016;
  const Asker ask(this, owner_, layer_rule ? ContextLayer() : -1);
  CTN3UIManager* ui = owner_;

  if (In(list_id, kLayerLocks)) {
    switch (item) {
      case 0xB2DFA06Au: return Tick(ask.LayerFlag(kMessagePreserveTransparency));
      case 0xB2DFA06Bu: return Tick(ask.LayerFlag(kMessagePreservePixels));
      case 0xB2DFA06Cu: return Tick(ask.LayerFlag(kMessagePreservePosition));
      case 0xB2DFA06Du: return Tick(ask.LayerFlag(kMessageLockAll));
      default: break;
    }
  }
  if (In(list_id, kLayerMenus)) {
    if (item == 0xB2DFA069u) return Tick(ask.LayerFlag(kMessageLayerVisibility));
    if (item == 0xB2DFA06Fu) return Tick(ui != nullptr && ui->GetLargeLayerDisplay() != 0);
  }
  if (In(list_id, kPanelMenus)) {
    for (const PaneTick& row : kPanelTicks) {
      if (row.command == item) return Tick(ask.PaneShown(row.pane_id));
    }
    // This one is a pane of the pod manager, so it cannot stand in the table above, whose entries
    // are looked up through the UI manager's GetPane.
    if (item == 0xB2DFA0D1u) return Tick(ask.PodPaneShown(109100));
  }
  // The tool commands have a gap: 0xB2DFA084 and 0xB2DFA085 lie between the two ranges and are not
  // handled by this rule.
  if (list_id == 100005 && ((item >= 0xB2DFA072u && item <= 0xB2DFA083u) || (item >= 0xB2DFA086u && item <= 0xB2DFA088u))) {
    // Without an answer the id is -1 and the index becomes -4901, which the range test turns down
    // before ToolIndexToCommand is called. Thus no tool is ticked when none is known.
    const int32_t index = ask.Word(ui_msg::kGetCurrentToolId, -1) - kFirstToolId;
    return Tick(index >= 0 && index <= 26 && ToolIndexToCommand(index) == item);
  }
  if (list_id == 100007 && item == 0xB2DFA0C6u) return Tick(ask.PaneShown(124000));
  if (In(list_id, kTracingMenus)) {
    if (item == 0xB2DFA107u) return Tick(ask.Word(painting_msg::kMessageTracingAutoTrace) != 0);
    if (item == 0xB2DFA108u) return Tick(ask.Word(painting_msg::kMessageTracingShown) != 0);
    if (item >= 0xB2DFA10Du && item <= 0xB2DFA111u) {
      // The items' order is not that of the mode numbers, hence the table. Item 0xB2DFA10F is at
      // offset 2, where the table holds 4, so it is ticked in mode 4. The range test above must
      // match the table's five entries.
      return Tick(ask.Word(painting_msg::kMessageTracingFitMode) == kTracingScaleModes[item - 0xB2DFA10Du]);
    }
  }
  if (In(list_id, kColourMenus)) {
    if (item == 0xB2DFA0C0u) return Tick(ask.PaneShown(119001));
    // The seven items follow the mode numbers 0 to 6, so the offset is the mode. Without a UI
    // manager the mode is -1, which equals no offset and ticks nothing.
    if (item >= 0xB2DFA0D7u && item <= 0xB2DFA0DDu) {
      // The precise colour pane's menu ticks that pane's own mode.
      const int32_t mode = ui == nullptr ? -1 : list_id == 100031 ? ui->GetPreciseColourMode() : ui->GetColourPickerMode();
      return Tick(mode == static_cast<int32_t>(item - 0xB2DFA0D7u));
    }
    if (item == 0xB2DFA0E0u) return Tick(ask.Word(painting_msg::kMessagePigmentMixingSwitch) != 0);
    if (item == 0xB2DFA0EDu) return Tick(ask.UIWord(ui_msg::kSwatchDisplayMode) != 0);
  }
  if (In(list_id, kBlendModeMenus) && item >= 0xB2D05EA9u && item <= 0xB2D05EC3u) {
    // The item values are the blend modes themselves, so the layer's value is compared directly
    // and needs no table.
    return Tick(ask.Layer(kMessageBlendMode).value == item);
  }
  if (list_id == 100016 && item >= 0xB2D05EC5u && item <= 0xB2D05EC7u) {
    return Tick(ask.Layer(kMessageBumpBlendMode).value == item);
  }
  if (list_id == 100032 && item == 0xB2DFA0CCu) return Tick(ask.PaneShown(128000));
  if (list_id == 100042) {
    if (item == 0xB2DFA0CFu) return Tick(ask.PodPaneShown(109200));
    if (item == 0xB2DFA0D0u) return Tick(ask.PodPaneShown(122300));
    if (item >= 0xB2DFA151u && item <= 0xB2DFA158u) {
      CTN3PodManager* pods = ui != nullptr ? ui->GetPodManager() : nullptr;
      // The manager tells whether a pod is hidden, so the tick is the reverse. The range above
      // holds eight items, one for each entry of the pod table; for example, 0xB2DFA153 is offset
      // 2 and asks about pod 109022.
      return Tick(pods != nullptr && pods->IsPodHidden(kPodToggles[item - 0xB2DFA151u]) == 0);
    }
  }
  if (list_id == 100050) {
    switch (item) {
      case 0xB2DFA165u: return Tick(ask.Word(query::kSymmetryOn) != 0);
      // This item and the next stand for two values of the same setting, so at most one of them is
      // ticked.
      case 0xB2DFA166u: return Tick(ask.Word(query::kSymmetryType) == 4);
      case 0xB2DFA167u: return Tick(ask.Word(query::kSymmetryType) == 3);
      case 0xB2DFA16Du: return Tick(ask.Word(query::kSymmetryUI) != 0);
      case 0xB2DFA16Eu: return Tick(ask.Word(query::kSymmetryAxisDrag) != 0);
      default: break;
    }
  }
  if (list_id == 100053 && item == 0xB2DFA0BEu) {
    CTN3PanelStateManager* panels = ui != nullptr ? ui->GetPanelStateManager() : nullptr;
    return Tick(panels != nullptr && panels->GetClearCanvas() != 0);
  }
  if (list_id == 100100 && (item == 0xB2DFA180u || item == 0xB2DFA181u)) {
    // The item picks which switch is asked, the grid's visibility or its snapping. The condition
    // above has let only these two items through. The guides and perspective rules below work the
    // same way.
    return Tick(ask.Word(item == 0xB2DFA180u ? kMessageGridVisible : kMessageGridSnap) != 0);
  }
  if (list_id == 100101 && (item == 0xB2DFA186u || item == 0xB2DFA187u)) {
    return Tick(ask.Word(item == 0xB2DFA186u ? query::kGuidesShown : query::kGuidesSnap) != 0);
  }
  if (list_id == 100102 && (item == 0xB2DFA18Du || item == 0xB2DFA18Eu)) {
    return Tick(ask.Word(item == 0xB2DFA18Du ? kMessagePerspectiveShown : query::kPerspectiveSnap) != 0);
  }
  if ((list_id == 100101 || list_id == 100102) && item == 0xB2DFA18Fu) return Tick(ask.PaneShown(155100));
  if (list_id == 100103 && ui != nullptr) {
    if (item == 0xB2DFA0D3u) return Tick(ui->GetLayoutMode() == kLayoutPods);
    if (item == 0xB2DFA0D4u) return Tick(ui->GetLayoutMode() == kLayoutTray);
    if (item == 0xB2DFA0D5u) return Tick(ui->GetUILightingMode() == 1);
  }
  if (list_id == 100106) {
    switch (item) {
      case 0xB2DFA0A6u: return Tick(ask.Word(backbone_msg::kMoveGesture) != 0);
      case 0xB2DFA0A7u: return Tick(ask.Word(backbone_msg::kScaleGesture) != 0);
      case 0xB2DFA0A8u: return Tick(ask.Word(backbone_msg::kRotateGesture) != 0);
      default: break;
    }
  }
  if (list_id == L(0xB2DFA138u)) {
    CTN2CursorManager* cursors = ui != nullptr ? ui->GetCursorManager() : nullptr;
    if (cursors != nullptr && item >= 0xB2DFA139u && item <= 0xB2DFA13Bu) {
      // The three items follow the outline modes 0 to 2, so the offset is compared with the mode
      // directly.
      return Tick(cursors->GetOutlineMode() == static_cast<int32_t>(item - 0xB2DFA139u));
    }
    if (cursors != nullptr && item == 0xB2DFA13Cu) return Tick(cursors->GetFadeToolCursor() != 0);
    if (cursors != nullptr && item == 0xB2DFA13Du) return Tick(cursors->GetMagnifyPreciseCursor() != 0);
  }
  // The list ids are negative as signed numbers but still consecutive, so the range test holds.
  // The full value is passed on because it packs a row and an entry instead of naming a command.
  if (list_id >= kFirstToolOptionMenu && list_id <= kFirstToolOptionMenu + 4) return ToolOptionTicked(ask, value);
  // "Canvas Toggle Lighting" of the View menu is ticked as its setter is.
  if (item == 0xB2DFA1C1u || item == 0xB2DFA09Cu) return Tick(ask.Word(query::kCanvasLighting) != 0);
  return 0;
}

// Returns 1 to disable. When a shortcut asks with list id -1, the item passes through each block
// that accepts any menu until one returns. The switches therefore break on unknown items rather
// than return, and an item's value must mean the same in all those menus. An item without a rule
// stays enabled.
int32_t CTN3MenuManager::IsItemDisabled(int32_t list_id, int32_t value) {
  const uint32_t item = static_cast<uint32_t>(value);
  // The lock menu is tested with In and not InOrAny, here and at its rules below, so a shortcut
  // for a lock is not disabled by them.
  const bool layer_rule = InOrAny(list_id, {100001}) || InOrAny(list_id, kLayerMenus) || In(list_id, kLayerLocks);
  const Asker ask(this, owner_, layer_rule ? ContextLayer() : -1);
  CTN3UIManager* ui = owner_;

  if (InOrAny(list_id, {100001})) {
    switch (item) {
      case 0xB2DFA0AAu: return Tick(ask.Word(backbone_msg::kCanUndo) == 0);
      case 0xB2DFA0ABu: return Tick(ask.Word(backbone_msg::kCanRedo) == 0);
      case 0xB2DFA0AEu: return Tick(ask.Word(kMessageCanPaste) == 0);
      case 0xB2DFA0AFu:
      case 0xB2DFA0B0u:
      case 0xB2DFA12Du:
      case 0xB2DFA12Fu: return Tick(ask.Word(query::kHasSelection) == 0);
      // An empty layer has no contents to select.
      case 0xB2DFA130u: return Tick(ask.Layer(kMessageLayerIsEmpty).Integer() > 0);
      default: break;
    }
  }
  // Available only in the pod layout; without a UI manager there is no layout to confirm, so the
  // item is disabled.
  if (InOrAny(list_id, {100003}) && item == 0xB2DFA249u) return Tick(ui == nullptr || ui->GetLayoutMode() != kLayoutPods);
  if (InOrAny(list_id, kLayerMenus)) {
    // Locking everything implies each single lock, so an item barred by one of them must test
    // both. For instance, 0xB2DFA05B is disabled by the position lock or by lock all, but not by
    // the pixel lock.
    const auto lock_all_or = [&](uint32_t lock) {
      return ask.LayerFlag(kMessageLockAll) || ask.LayerFlag(lock);
    };
    switch (item) {
      case 0xB2DFA056u: {
        // The only layer cannot be removed, so no further question is needed. Otherwise the query
        // is about the current layer, not the context layer that the other rules in this switch
        // use.
        if (ask.Word(kMessageLayerCount) <= 1) return 1;
        const int32_t current = ask.Word(kMessageCurrentLayerIndex, -1);
        return Tick(ask.LayerOf(kMessageCanDeleteLayer, current).Integer() == 0);
      }
      case 0xB2DFA057u: return Tick(ask.Layer(kMessageLayerHasContent).Integer() == 0);
      case 0xB2DFA05Bu: return Tick(lock_all_or(kMessagePreservePosition));
      case 0xB2DFA05Du: return Tick(ask.Layer(kMessageLayerIsEmpty).Integer() == 1);
      case 0xB2DFA05Eu: {
        LayerHierarchyInfo below;
        // Layer 0 has nothing beneath it, and -1 means there is no layer, so both disable the item
        // before index minus one is used. A failed query disables it too.
        if (ask.layer() <= 0 || !ask.Hierarchy(ask.layer() - 1, &below)) return 1;
        return Tick(below.layerType != kLayerTypePaint && below.layerType != kLayerTypeText &&
                    below.layerType != kLayerTypeSticker);
      }
      case 0xB2DFA05Fu: return Tick(ask.Word(kMessageLayerCount) < 2);
      case 0xB2DFA060u:
      case 0xB2DFA065u:
      case 0xB2DFA23Eu:
      case 0xB2DFA240u: return Tick(lock_all_or(kMessagePreservePixels));
      case 0xB2DFA062u: {
        LayerHierarchyInfo info;
        // The rule concerns paint layers. Another type, or a layer whose record cannot be read,
        // leaves the item enabled.
        if (!ask.Hierarchy(ask.layer(), &info) || info.layerType != kLayerTypePaint) return 0;
        // A negative group index means the layer is in no group. Otherwise the index is itself a
        // layer index, and the item stays enabled only if that layer is an expanded group.
        if (info.groupIndex < 0) return 1;
        LayerHierarchyInfo group;
        return Tick(!ask.Hierarchy(info.groupIndex, &group) || group.layerType != kLayerTypeGroupExpanded);
      }
      default: break;
    }
  }
  if (In(list_id, kLayerLocks)) {
    // Preserving pixels already covers transparency, so either stronger lock takes this choice
    // away. The lock-all item 0xB2DFA06D has no rule here, so it stays enabled and can be switched
    // off again.
    if (item == 0xB2DFA06Au) return Tick(ask.LayerFlag(kMessageLockAll) || ask.LayerFlag(kMessagePreservePixels));
    if (item == 0xB2DFA06Bu || item == 0xB2DFA06Cu) return Tick(ask.LayerFlag(kMessageLockAll));
  }
  if (InOrAny(list_id, kTracingMenus)) {
    switch (item) {
      case 0xB2DFA107u:
      case 0xB2DFA108u:
      case 0xB2DFA10Au:
      case 0xB2DFA10Du:
      case 0xB2DFA10Eu:
      case 0xB2DFA10Fu:
      case 0xB2DFA110u:
      case 0xB2DFA111u:
      case 0xB2DFA174u:
      case 0xB2DFA242u: return Tick(!ask.HasTracingImage());
      // Needs an image and also a canvas whose tracing record is its own. The item 0xB2DFA23D
      // below asks just for the second, so it is available with no image at all.
      case 0xB2DFA10Bu: return Tick(!ask.HasTracingImage() || ask.TracingRecordUnusable());
      case 0xB2DFA10Cu: {
        if (!ask.HasTracingImage()) return 1;
        const int32_t mode = ask.Word(painting_msg::kMessageTracingFitMode);
        // Modes 3 and 4 are the ones ticked by items 0xB2DFA10D and 0xB2DFA10F. In the other modes
        // the item is disabled.
        return Tick(mode != 3 && mode != 4);
      }
      case 0xB2DFA23Du: return Tick(ask.TracingRecordUnusable());
      default: break;
    }
  }
  if (InOrAny(list_id, {100036}) && item >= 0xB2DFA04Fu && item <= 0xB2DFA051u) {
    CTN3ReferenceManager* references = ui != nullptr ? ui->GetReferenceManager() : nullptr;
    return Tick(references == nullptr || references->CountReferences() == 0);
  }
  if (InOrAny(list_id, {100007}) && item >= 0xB2DFA116u && item <= 0xB2DFA118u) {
    // The count comes from the UI manager; with no manager it is 0, which disables the three
    // items.
    return Tick(ask.UIWord(painting_msg::kMessageStencilCount) < 1);
  }
  if (InOrAny(list_id, {100019}) && item == 0xB2DFA11Fu) {
    return Tick(ask.Object<CToolBase>(ui_msg::kGetCurrentTool) == nullptr);
  }
  if (InOrAny(list_id, {100000, L(0xB2DFA15Fu)})) {
    // The initial 1 matters: an unanswered query counts as one open painting, and the item is then
    // disabled.
    if (item == 0xB2DFA04Cu) return Tick(ask.Word(ui_msg::kDocumentCount, 1) < 2);
    if (item == 0xB2DFA160u || item == 0xB2DFA161u) {
      CScriptManager* script = ui != nullptr ? ui->GetFrontScriptManager() : nullptr;
      if (script == nullptr) return 1;
      const ScriptState state = script->GetState();
      // Both items are barred while a script is being recorded or played, and also when there is
      // no front script manager.
      return Tick(state == kScriptRecording || state == kScriptPlaying);
    }
  }
  // The range begins just after 0xB2DFA165, the item ticked while symmetry is on. That one stays
  // enabled, so symmetry can be turned on again from the same menu.
  if (InOrAny(list_id, {100050}) && item >= 0xB2DFA166u && item <= 0xB2DFA16Eu) {
    if (ask.Word(query::kSymmetryOn) == 0) return 1;
    if (item != 0xB2DFA16Cu) return 0;
    // Type 4 needs three axes and the other types two. With two axes, 0xB2DFA16C is disabled in
    // type 4 but enabled in type 3.
    const int32_t least = ask.Word(query::kSymmetryType) == 4 ? 3 : 2;
    return Tick(ask.Word(query::kSymmetryAxes) < least);
  }
  if (InOrAny(list_id, {100022, 100039, 100052})) {
    CTN3SwatchManager* swatches = ui != nullptr ? ui->GetSwatchManager() : nullptr;
    // A missing swatch manager counts as an empty set, so the items that need swatches are
    // disabled in either case. The first group of items looks at the global set, the second at the
    // local one.
    const auto none_in = [swatches](int32_t set) { return swatches == nullptr || swatches->CountSwatches(set) == 0; };
    if (item == 0xB2DFA0E7u || item == 0xB2DFA0EBu || item == 0xB2DFA0F4u) {
      return Tick(none_in(CTN3SwatchManager::kGlobalSet));
    }
    if (item == 0xB2DFA0E8u || item == 0xB2DFA0ECu || item == 0xB2DFA0F5u) {
      return Tick(none_in(CTN3SwatchManager::kLocalSet));
    }
  }
  if (InOrAny(list_id, {100051, 150557}) && (item == 0xB2DFA171u || item == 0xB2DFA173u)) {
    CTN4Toolbox* toolbox = ui != nullptr ? ui->GetToolbox() : nullptr;
    // The two items need something in the toolbox, and a toolbox that does not exist is treated
    // like an empty one.
    return Tick(toolbox == nullptr || !toolbox->HasContent());
  }
  return 0;
}
