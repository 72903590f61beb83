#include <gtest/gtest.h>

#include <map>
#include <set>

#include "app/layers/layer_base.h"
#include "app/layers/layer_manager.h"
#include "app/tools/base/tool_test_support.h"
#include "app/ui/command_table.h"
#include "app/ui/menu_manager.h"
#include "app/ui/menu_manager_test_support.h"

namespace {

constexpr int32_t V(uint32_t value) { return static_cast<int32_t>(value); }
constexpr int32_t kAny = -1;
constexpr int32_t kEdit = 100001;
constexpr int32_t kLayerMenu = 10057;
constexpr int32_t kLayerLocks = 10056;
constexpr int32_t kTracing = 100008;
constexpr int32_t kSymmetry = 100050;
constexpr int32_t kOtherList = 9001;

// What the backbone answers, by message: plain words, the value word of the
// layer queries, the kinds of the layers by index for the hierarchy query,
// and whether a tracing image exists.
struct Answers {
  Answers& Word(uint32_t message, int32_t value) {
    words[message] = value;
    return *this;
  }
  Answers& Flag(uint32_t message) {
    layerFlags[message] = 1.0f;
    return *this;
  }
  Answers& Value(uint32_t message, uint32_t value) {
    layerValues[message] = value;
    return *this;
  }
  Answers& Kind(int32_t layer, int32_t kind) {
    kinds[layer] = kind;
    return *this;
  }
  Answers& Tracing() {
    tracingImage = true;
    return *this;
  }
  std::map<uint32_t, int32_t> words;
  std::map<uint32_t, float> layerFlags;
  std::map<uint32_t, uint32_t> layerValues;
  std::map<int32_t, int32_t> kinds;
  bool tracingImage = false;
};
using A = Answers;

const std::set<uint32_t> kLayerQueries = {0xFF001029u, 0xFF00102Bu, 0xFF00102Cu, 0xFF00102Du, 0xFF00100Fu,
                                          0xFF00101Cu, 0xFF00101Du, 0xFF001025u, 0xFF001033u, 0xFF001034u};

struct Row {
  int32_t list;
  uint32_t item;
  Answers answers;
  int32_t expected;
};

class MenuItemRulesTest : public menu_test::MenuTest {
 protected:
  // The backbone answers the queries from the row's answers.
  void Answer(const Answers& answers) {
    backbone_.answer = [this, &answers](uint32_t message, int64_t param, int32_t set) -> ResultCode {
      void* record = reinterpret_cast<void*>(static_cast<intptr_t>(param));
      if (set != 0 || record == nullptr) return kResultSuccess;
      if (kLayerQueries.count(message) != 0) {
        auto* query = static_cast<LayerPropertyParam*>(record);
        if (auto flag = answers.layerFlags.find(message); flag != answers.layerFlags.end()) {
          query->SetFloat(flag->second);
        }
        if (auto value = answers.layerValues.find(message); value != answers.layerValues.end()) {
          query->value = value->second;
        }
        return kResultSuccess;
      }
      if (message == kMessageHierarchyInfo) {
        auto* info = static_cast<LayerHierarchyInfo*>(record);
        auto kind = answers.kinds.find(info->callerWord);
        if (kind == answers.kinds.end()) return kResultBadParameter;
        info->layerType = kind->second;
        info->groupIndex = -1;
        return kResultSuccess;
      }
      if (message == 0xFF000030u) {
        *static_cast<void**>(record) = answers.tracingImage ? &tracing_ : nullptr;
        return kResultSuccess;
      }
      if (message == 0xFF00110Cu) {
        *static_cast<void**>(record) = tool_.modulationRows[0].count > 0 ? &tool_ : nullptr;
        return kResultSuccess;
      }
      if (auto word = answers.words.find(message); word != answers.words.end()) {
        *static_cast<int32_t*>(record) = word->second;
      }
      return kResultSuccess;
    };
  }
  int32_t tracing_ = 0;
  tool_test::TestTool tool_;  // the current tool once it has a modulation row
};

TEST_F(MenuItemRulesTest, TicksFollowTheProgramsAnswersInTheirOwnMenusOnly) {
  tool_.modulationRows[0].Add(ModulationEntry{7, 0.0f});
  tool_.modulationRows[0].Add(ModulationEntry{8, 0.5f});
  const Row rows[] = {
      // The layer locks read the layer's flags.
      {kLayerLocks, 0xB2DFA06Bu, A().Flag(0xFF00102Cu), 1},
      {kLayerLocks, 0xB2DFA06Bu, A().Flag(0xFF00102Du), 0},
      {kLayerLocks, 0xB2DFA06Du, A().Flag(0xFF00102Du), 1},
      {kOtherList, 0xB2DFA06Bu, A().Flag(0xFF00102Cu), 0},
      {kLayerMenu, 0xB2DFA069u, A().Flag(0xFF00100Fu), 1},
      // The blend mode of the layer, by its name's id.
      {100014, 0xB2D05EAAu, A().Value(0xFF00101Cu, 0xB2D05EAAu), 1},
      {100014, 0xB2D05EA9u, A().Value(0xFF00101Cu, 0xB2D05EAAu), 0},
      {100016, 0xB2D05EC6u, A().Value(0xFF00101Du, 0xB2D05EC6u), 1},
      // Exactly the current tracing scale mode.
      {kTracing, 0xB2DFA10Fu, A().Word(0xFF000032u, 4), 1},
      {kTracing, 0xB2DFA10Du, A().Word(0xFF000032u, 4), 0},
      {kTracing, 0xB2DFA10Du, A().Word(0xFF000032u, 3), 1},
      {100020, 0xB2DFA107u, A().Word(0xFF00002Fu, 1), 1},
      // The tool menu ticks the current tool's select command.
      {100005, ToolIndexToCommand(1), A().Word(0xFF00003Bu, 4901), 1},
      {100005, ToolIndexToCommand(0), A().Word(0xFF00003Bu, 4901), 0},
      {100005, ToolIndexToCommand(0), A().Word(0xFF00003Bu, 4800), 0},
      // Symmetry's type and switches.
      {kSymmetry, 0xB2DFA166u, A().Word(0xFF00117Fu, 4), 1},
      {kSymmetry, 0xB2DFA167u, A().Word(0xFF00117Fu, 4), 0},
      {kSymmetry, 0xB2DFA165u, A().Word(0xFF00117Eu, 1), 1},
      {100100, 0xB2DFA181u, A().Word(0xFF0011C7u, 1), 1},
      {100106, 0xB2DFA0A7u, A().Word(0xFF00124Du, 1), 1},
      {100106, 0xB2DFA0A6u, A().Word(0xFF00124Du, 1), 0},
      // The UI manager's own state: the HLS picker, the outline cursors the
      // cursor manager starts with, a pod nobody hid; no pane is open.
      {100009, 0xB2DFA0D7u, A(), 1},
      {100009, 0xB2DFA0D8u, A(), 0},
      {V(0xB2DFA138u), 0xB2DFA139u, A(), 0},
      {V(0xB2DFA138u), 0xB2DFA13Au, A(), 1},
      {100042, 0xB2DFA151u, A(), 1},
      {100003, 0xB2DFA0BFu, A(), 0},
      // The tool's modulation menus: row 1, entries from 1 (clamped).
      {V(0xB2D05EA2u), (1u << 16) | 2u, A(), 1},
      {V(0xB2D05EA2u), (1u << 16) | 1u, A(), 0},
      {V(0xB2D05EA2u), (1u << 16) | 9u, A(), 1},
      {V(0xB2D05EA2u), (2u << 16) | 1u, A(), 0},
      // The canvas lighting item in any menu.
      {kOtherList, 0xB2DFA1C1u, A().Word(0xFF0010CAu, 1), 1},
      // The View menu's "Relief Lighting", ticked while the lighting is on.
      {100003, 0xB2DFA09Cu, A().Word(0xFF0010CAu, 1), 1},
      {100003, 0xB2DFA09Cu, A().Word(0xFF0010CAu, 0), 0},
  };
  for (const Row& row : rows) {
    Answer(row.answers);
    EXPECT_EQ(menus_->IsItemTicked(row.list, V(row.item)), row.expected) << row.list << " " << std::hex << row.item;
  }
}

TEST_F(MenuItemRulesTest, DisableRulesHoldInTheirMenusAndTheAnyRowsForShortcuts) {
  const Answers one_layer = A().Word(0xFF001002u, 1);
  const Answers three_layers = A().Word(0xFF001002u, 3).Value(0xFF001025u, 1);
  const Answers lock_all = A().Flag(0xFF00102Du);
  const Answers paint_lock = A().Flag(0xFF00102Cu);
  const Answers on_layer_2 = A().Word(0xFF001004u, 2).Kind(1, 1);
  const Answers on_layer_2_text_below = A().Word(0xFF001004u, 2).Kind(1, 4);
  const Answers symmetry_4_axes_2 = A().Word(0xFF00117Eu, 1).Word(0xFF00117Fu, 4).Word(0xFF001180u, 2);
  const Answers symmetry_4_axes_3 = A().Word(0xFF00117Eu, 1).Word(0xFF00117Fu, 4).Word(0xFF001180u, 3);
  const Row rows[] = {
      // Undo, paste and the selection items.
      {kEdit, 0xB2DFA0AAu, A(), 1},
      {kEdit, 0xB2DFA0AAu, A().Word(0xFF001084u, 1), 0},
      {kAny, 0xB2DFA0AAu, A(), 1},
      {kOtherList, 0xB2DFA0AAu, A(), 0},
      {kEdit, 0xB2DFA0AEu, A().Word(0xFF001024u, 1), 0},
      {kAny, 0xB2DFA12Du, A(), 1},
      {kEdit, 0xB2DFA0AFu, A().Word(0xFF00112Cu, 1), 0},
      {kEdit, 0xB2DFA130u, A().Value(0xFF001033u, 1), 1},
      // A single layer cannot be deleted nor merged, in the menus and by key.
      {kLayerMenu, 0xB2DFA056u, one_layer, 1},
      {kAny, 0xB2DFA056u, one_layer, 1},
      {kLayerMenu, 0xB2DFA056u, three_layers, 0},
      {kLayerMenu, 0xB2DFA056u, A().Word(0xFF001002u, 3), 1},
      {kAny, 0xB2DFA05Fu, one_layer, 1},
      {kLayerMenu, 0xB2DFA05Fu, three_layers, 0},
      // Lock all stops the transform, the paper, the opacity and the other
      // lock toggles; the paint lock only what paints.
      {kLayerMenu, 0xB2DFA05Bu, lock_all, 1},
      {kLayerMenu, 0xB2DFA060u, lock_all, 1},
      {kLayerMenu, 0xB2DFA065u, lock_all, 1},
      {kLayerMenu, 0xB2DFA05Bu, paint_lock, 0},
      {kLayerMenu, 0xB2DFA065u, paint_lock, 1},
      {kLayerMenu, 0xB2DFA05Bu, A().Flag(0xFF00102Bu), 1},
      {kLayerLocks, 0xB2DFA06Bu, lock_all, 1},
      {kLayerLocks, 0xB2DFA06Cu, lock_all, 1},
      {kLayerLocks, 0xB2DFA06Au, paint_lock, 1},
      {kLayerLocks, 0xB2DFA06Bu, paint_lock, 0},
      {kAny, 0xB2DFA06Bu, lock_all, 0},
      // Merging down needs a paint, text or sticker layer below.
      {kLayerMenu, 0xB2DFA05Eu, A(), 1},
      {kLayerMenu, 0xB2DFA05Eu, on_layer_2, 1},
      {kLayerMenu, 0xB2DFA05Eu, on_layer_2_text_below, 0},
      {kLayerMenu, 0xB2DFA05Eu, A().Word(0xFF001004u, 2), 1},
      {kLayerMenu, 0xB2DFA057u, A().Value(0xFF001034u, 1), 0},
      {kLayerMenu, 0xB2DFA057u, A(), 1},
      // The tracing items need a tracing image.
      {kTracing, 0xB2DFA107u, A(), 1},
      {kTracing, 0xB2DFA107u, A().Tracing(), 0},
      {kAny, 0xB2DFA10Au, A(), 1},
      {kTracing, 0xB2DFA10Cu, A().Word(0xFF000032u, 0).Tracing(), 1},
      {kTracing, 0xB2DFA10Cu, A().Word(0xFF000032u, 3).Tracing(), 0},
      {kTracing, 0xB2DFA10Bu, A().Tracing(), 1},  // no canvas answers
      // Symmetry's items while it is off, and the axes it must keep.
      {kSymmetry, 0xB2DFA166u, A(), 1},
      {kSymmetry, 0xB2DFA166u, A().Word(0xFF00117Eu, 1), 0},
      {kSymmetry, 0xB2DFA16Cu, symmetry_4_axes_2, 1},
      {kSymmetry, 0xB2DFA16Cu, symmetry_4_axes_3, 0},
      {kSymmetry, 0xB2DFA16Cu, A().Word(0xFF00117Eu, 1).Word(0xFF001180u, 2), 0},
      {kSymmetry, 0xB2DFA165u, A(), 0},
      // Closing needs a second painting; scripts a script manager.
      {100000, 0xB2DFA04Cu, A(), 1},
      {100000, 0xB2DFA04Cu, A().Word(0xFF001205u, 2), 0},
      {kOtherList, 0xB2DFA04Cu, A(), 0},
      {V(0xB2DFA15Fu), 0xB2DFA160u, A(), 1},
      // The pods' item outside the pod layout; the references without any.
      {100003, 0xB2DFA249u, A(), 1},
      {kAny, 0xB2DFA04Fu, A(), 1},
      {100007, 0xB2DFA116u, A(), 1},
      {100019, 0xB2DFA11Fu, A(), 1},
      {kOtherList, 0xB2DFA11Fu, A(), 0},
  };
  for (const Row& row : rows) {
    Answer(row.answers);
    EXPECT_EQ(menus_->IsItemDisabled(row.list, V(row.item)), row.expected) << row.list << " " << std::hex << row.item;
  }
}

TEST_F(MenuItemRulesTest, SwatchAndToolboxItemsNeedSomethingToWorkOn) {
  CTN3SwatchManager* swatches = ui_.GetSwatchManager();
  ASSERT_NE(swatches, nullptr);
  int32_t id = 0;
  ASSERT_EQ(swatches->AddSwatch(CTN3SwatchManager::kGlobalSet, 0xFF102030u, vCString(u"Red"), 0, &id), kResultSuccess);
  EXPECT_EQ(menus_->IsItemDisabled(100022, V(0xB2DFA0E7u)), 0) << "a global swatch to export";
  EXPECT_EQ(menus_->IsItemDisabled(kAny, V(0xB2DFA0EBu)), 0);
  EXPECT_EQ(menus_->IsItemDisabled(100039, V(0xB2DFA0E8u)), 1) << "no local swatch";
  EXPECT_EQ(menus_->IsItemDisabled(100052, V(0xB2DFA0F5u)), 1);
  EXPECT_EQ(menus_->IsItemDisabled(150557, V(0xB2DFA171u)), 1) << "no toolbox, nothing to save";
  EXPECT_EQ(menus_->IsItemDisabled(kAny, V(0xB2DFA173u)), 1);
}

}  // namespace
