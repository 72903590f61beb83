/*
 * Checks the canvas helpers against small fakes that count calls or record their arguments, so a
 * test can tell how often a guard acted as well as what it left behind. The arithmetic tests run
 * tables of inputs with results worked out by hand. The pressure values and the platform's capture
 * count outlive a single test, so the tests that touch them put them back or reset them. Holds are
 * made with MemAlloc, because the code under test frees them with MemFree.
 */
#include "app/canvas/canvas_helpers.h"

#include <gtest/gtest.h>

#include <vector>

#include "framework/core/cmd_target.h"
#include "framework/core/memory_hooks.h"
#include "framework/core/random_gen.h"
#include "platform/windows.h"

namespace {

TEST(RandomGen, SequenceFromZeroSeeds) {
  RandomGen gen;
  gen.Seed(0, 0);
  EXPECT_NEAR(gen.NextFloat(), 0.2773993f, 1e-6f);
  // The state is checked between the two draws, so a wrong step of the generator shows apart from
  // a wrong conversion to float.
  EXPECT_EQ(gen.z, 214013u);
  EXPECT_EQ(gen.w, 0x9E3779B9u);
  EXPECT_NEAR(gen.NextFloat(), 0.5621958f, 1e-6f);
}

TEST(CanvasArithmetic, FloorF) {
  // Negative inputs tell a floor from a cut towards zero: -2.2 must give -3, not -2. The zero case
  // passes with either sign, since -0 and 0 compare equal.
  const float cases[][2] = {{2.7f, 2.0f}, {-2.2f, -3.0f}, {-0.0f, 0.0f}, {5.0f, 5.0f}, {-7.0f, -7.0f},
                            {16777216.0f, 16777216.0f}, {-0.5f, -1.0f}};
  for (const auto& c : cases) EXPECT_EQ(FloorF(c[0]), c[1]) << c[0];
}

TEST(CanvasArithmetic, BilinearPointSpansThePatch) {
  // The corners form no parallelogram: p11 - p01 - p10 + p00 is (2, 10), so the term in a * b
  // counts. At the centre x is (1 + 11 - 3 + 9) / 4 = 4.5 and y is (2 + 0 + 12 + 20) / 4 = 8.5.
  const Vec2 p00{1.0f, 2.0f}, p10{11.0f, 0.0f}, p01{-3.0f, 12.0f}, p11{9.0f, 20.0f};
  const struct {
    float a, b;
    Vec2 expected;
  } cases[] = {
      {0.0f, 0.0f, p00},
      {1.0f, 0.0f, p10},
      {0.0f, 1.0f, p01},
      {1.0f, 1.0f, p11},
      {0.5f, 0.5f, {4.5f, 8.5f}},   // the mean of the corners
      {0.25f, 0.0f, {3.5f, 1.5f}},  // along the top edge
      {0.0f, 0.5f, {-1.0f, 7.0f}},  // along the left edge
  };
  for (const auto& c : cases) {
    // The start value matches no expected result, so a component left unwritten fails the check.
    Vec2 out{-99.0f, -99.0f};
    BilinearPoint(&out, p00, p10, p01, p11, c.a, c.b);
    EXPECT_NEAR(out.x, c.expected.x, 1e-5f) << c.a << "," << c.b;
    EXPECT_NEAR(out.y, c.expected.y, 1e-5f) << c.a << "," << c.b;
  }
}

TEST(BiasCurveInput, StoredClamped) {
  // The input is shared by the whole program; it is put back at the end so that later tests start
  // from the value they would have had.
  const float saved = GetBiasCurveInput();
  const float cases[][2] = {{1.5f, 1.0f}, {-0.2f, 0.0f}, {0.3f, 0.3f}, {0.0f, 0.0f}, {1.0f, 1.0f}};
  for (const auto& c : cases) {
    SetBiasCurveInput(c[0]);
    EXPECT_EQ(GetBiasCurveInput(), c[1]) << c[0];
  }
  SetBiasCurveInput(saved);
}

TEST(BiasCurve, BendsTheInputByThePressureBias) {
  const float savedInput = GetBiasCurveInput();
  const float savedBias = GetPressureBias();
  struct Case {
    float t, b, expected;
  };
  // At t = 0.5 the curve answers the bias itself: for b = 0.75 the denominator is -2/3 * 0.5 + 1 =
  // 2/3, and 0.5 / (2/3) = 0.75.
  const Case cases[] = {
      {0.3f, 0.5f, 0.3f},                        // the middle bias gives the input back
      {0.5f, 0.25f, 0.5f / (2.0f * 0.5f + 1.0f)},  // (1/b - 2) = 2
      {0.5f, 0.75f, 0.5f / ((4.0f / 3.0f - 2.0f) * 0.5f + 1.0f)},
      {1.0f, 0.1f, 1.0f},  // the ends stay where they are
      {0.0f, 0.9f, 0.0f},
      {0.4f, 0.0f, 0.0f},  // the limits of the bias, without a division by zero
      {1.0f, 0.0f, 1.0f},
      {0.0f, 1.0f, 1.0f},
      {0.6f, 1.0f, 1.0f},
  };
  for (const Case& c : cases) {
    SetBiasCurveInput(c.t);
    SetPressureBias(c.b);
    EXPECT_NEAR(c.expected, BiasCurve(), 1e-6f) << c.t << " " << c.b;
  }
  // Far outside the range on both sides, to show that the bias is clamped when it is stored and
  // not just when the curve is read.
  SetPressureBias(7.0f);
  EXPECT_EQ(1.0f, GetPressureBias());
  SetPressureBias(-1.0f);
  EXPECT_EQ(0.0f, GetPressureBias());
  SetBiasCurveInput(savedInput);
  SetPressureBias(savedBias);
}

TEST(CatmullRomPoint, PassesThroughTheInnerPointsAndFollowsALine) {
  const Vec2 p0{0.0f, 0.0f}, p1{1.0f, 2.0f}, p2{3.0f, 3.0f}, p3{4.0f, 7.0f};
  // Exact equality holds here because every term but 2 * p1 is multiplied by t = 0. At t = 1 all
  // the terms take part, so a tolerance is used.
  EXPECT_EQ(p1, CatmullRomPoint(p0, p1, p2, p3, 0.0f));
  const Vec2 end = CatmullRomPoint(p0, p1, p2, p3, 1.0f);
  EXPECT_NEAR(p2.x, end.x, 1e-6f);
  EXPECT_NEAR(p2.y, end.y, 1e-6f);
  // Evenly spaced points on a line give the line back, evenly.
  const Vec2 mid = CatmullRomPoint({0, 0}, {1, 1}, {2, 2}, {3, 3}, 0.25f);
  EXPECT_NEAR(1.25f, mid.x, 1e-6f);
  EXPECT_NEAR(1.25f, mid.y, 1e-6f);
  // Halfway: (-p0 + 9 p1 + 9 p2 - p3) / 16.
  const Vec2 half = CatmullRomPoint(p0, p1, p2, p3, 0.5f);
  // Worked out, x is (9 + 27 - 4) / 16 = 2, and y below is (18 + 27 - 7) / 16 = 2.375.
  EXPECT_NEAR((9.0f * 1.0f + 9.0f * 3.0f - 4.0f) / 16.0f, half.x, 1e-6f);
  EXPECT_NEAR((9.0f * 2.0f + 9.0f * 3.0f - 7.0f) / 16.0f, half.y, 1e-6f);
}

TEST(MemBlockRecord, InitSetsTheValuesAndEmptiesTheBlock) {
  MemBlockRecord record;
  // A new record already has the default values, so some fields are moved away from them first;
  // otherwise the checks on these would pass without the call.
  record.int0 = 9;
  record.float1 = 3.0f;
  record.int4 = 7;
  ASSERT_TRUE(record.block.SetSize(64, 1));
  InitMemBlockRecord(&record);
  EXPECT_EQ(record.int0, -1);
  EXPECT_EQ(record.int1, 4);
  EXPECT_EQ(record.float0, 1.0f);
  EXPECT_EQ(record.float1, 0.1f);
  EXPECT_EQ(record.int2, 0);
  EXPECT_EQ(record.float2, 40.0f);
  EXPECT_EQ(record.int3, 0);
  EXPECT_EQ(record.int4, 0);
  EXPECT_EQ(record.block.size, 0);
  EXPECT_EQ(record.block.data, nullptr);
  // A record that goes with data in its block frees it (the leak check sees it).
  ASSERT_TRUE(record.block.SetSize(16, 1));
}

// ---- layer residency ----

struct FakeLayer : CLayerResidency {
  int32_t resident = 0;
  ResultCode pageInResult = kResultSuccess;
  int32_t pageIns = 0;
  int32_t pageOuts = 0;
  int32_t IsResident() override { return resident; }
  ResultCode PageIn() override {
    ++pageIns;
    // A failed page-in leaves the layer paged out, while pageIns still counts the attempt.
    if (pageInResult == kResultSuccess) resident = 1;
    return pageInResult;
  }
  ResultCode PageOut() override {
    ++pageOuts;
    resident = 0;
    return kResultSuccess;
  }
};

TEST(LayerCellsGuard, PagedOutLayerGoesBackOutResidentOneStays) {
  for (int32_t residentBefore : {0, 1}) {
    SCOPED_TRACE(residentBefore);
    FakeLayer layer;
    layer.resident = residentBefore;
    {
      LayerCellsGuard guard;
      EXPECT_EQ(kResultSuccess, guard.Acquire(&layer));
      EXPECT_EQ(1, layer.resident);
      // The guard calls PageIn for a resident layer too; just the page-out depends on the earlier
      // state.
      EXPECT_EQ(1, layer.pageIns);
      guard.Release();
      EXPECT_EQ(residentBefore, layer.resident);
      // Going out of scope after the release pages nothing out a second time.
    }
    EXPECT_EQ(residentBefore != 0 ? 0 : 1, layer.pageOuts);
  }
}

TEST(LayerCellsGuard, ScopeEndReleasesAndReacquireReleasesTheFirstLayer) {
  FakeLayer first, second;
  {
    LayerCellsGuard guard;
    EXPECT_EQ(kResultSuccess, guard.Acquire(nullptr));
    // After a null acquire there is nothing to page out, and the guard can be used again.
    guard.Release();
    guard.Acquire(&first);
    // The second acquire has to release the first layer at once, before the scope ends, hence the
    // counts 1 and 0 below.
    guard.Acquire(&second);
    EXPECT_EQ(1, first.pageOuts);
    EXPECT_EQ(0, second.pageOuts);
  }
  EXPECT_EQ(1, first.pageOuts);
  EXPECT_EQ(1, second.pageOuts);

  // A page-in that fails is answered; the layer is still given back.
  FakeLayer failing;
  failing.pageInResult = kResultOutOfMemory;
  {
    LayerCellsGuard guard;
    EXPECT_EQ(kResultOutOfMemory, guard.Acquire(&failing));
  }
  // The layer was not resident at the acquire, so the release pages it out once even though the
  // page-in failed.
  EXPECT_EQ(1, failing.pageOuts);
}

// ---- services of the application around the canvas ----

struct FakeBackbone : vCCmdTarget, CFrontDocumentSource {
  CScriptManager* front = nullptr;
  CScriptManager* GetFrontScriptManager() override { return front; }
};

TEST(GetFrontObject, AnswersTheFirstDocumentsScriptManagerOrNull) {
  EXPECT_EQ(nullptr, GetFrontObject(nullptr));
  // A command target without the document interface: the cast inside GetFrontObject fails and the
  // answer is null.
  vCCmdTarget withoutDocuments;
  EXPECT_EQ(nullptr, GetFrontObject(&withoutDocuments));
  FakeBackbone backbone;
  EXPECT_EQ(nullptr, GetFrontObject(&backbone));
  // Its address merely serves as a recognisable pointer value; nothing reads through it as a
  // script manager.
  int32_t marker = 0;
  backbone.front = reinterpret_cast<CScriptManager*>(&marker);
  EXPECT_EQ(backbone.front, GetFrontObject(&backbone));
}

struct FakeTablet : CTabletPenMessages {
  int32_t flushes = 0;
  ResultCode FlushPenMessages() override {
    ++flushes;
    // The helper itself answers success when it has no tablet manager, so this failure code can
    // reach the test just by being passed through.
    return kResultCreateFailed;
  }
};

TEST(FlushPenMessagesIfHeld, FlushesOnlyThroughAHeldTabletManager) {
  EXPECT_EQ(kResultSuccess, FlushPenMessagesIfHeld(nullptr));
  TabletManagerHolder holder;
  EXPECT_EQ(kResultSuccess, FlushPenMessagesIfHeld(&holder));
  FakeTablet tablet;
  holder.tabletManager = &tablet;
  EXPECT_EQ(kResultCreateFailed, FlushPenMessagesIfHeld(&holder));
  EXPECT_EQ(1, tablet.flushes);
}

struct FakeSymmetry : CSymmetryStrokeEnd {
  int32_t active = 0;
  std::vector<std::pair<int32_t, int32_t>> steps;
  int32_t IsActive() override { return active; }
  ResultCode StrokeStep(int32_t first, int32_t second) override {
    steps.emplace_back(first, second);
    return kResultSuccess;
  }
};

struct FakeTool : CSymmetryHoldTool {
  // Differs from each saved word the tests use (3, 4 and 5), so a restore is visible.
  int32_t word = 77;
  CSymmetryStrokeEnd* symmetry = nullptr;
  ResultCode SetStrokeCount(int32_t value) override {
    word = value;
    return kResultSuccess;
  }
  CSymmetryStrokeEnd* GetSymmetryManager() override { return symmetry; }
};

SymmetryHold* NewSymmetryHold(CSymmetryHoldTool* tool, int32_t saved) {
  // The release hands the record to MemFree, so its memory must come from MemAlloc; the placement
  // new then constructs the hold in it.
  auto* hold = static_cast<SymmetryHold*>(MemAlloc(sizeof(SymmetryHold)));
  return new (hold) SymmetryHold{tool, saved};
}

TEST(SymmetryGuard, ReleaseRestoresTheWordAndEndsTheStrokeOnlyWhenSymmetryIsOn) {
  struct Case {
    const char* name;
    bool hasManager;
    int32_t active;
    size_t steps;
  };
  const Case cases[] = {{"active", true, 1, 1}, {"switched off", true, 0, 0}, {"no manager", false, 0, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FakeSymmetry symmetry;
    symmetry.active = c.active;
    FakeTool tool;
    tool.symmetry = c.hasManager ? &symmetry : nullptr;
    ReleaseSymmetryGuard(NewSymmetryHold(&tool, 5));  // the record is freed (the leak check sees it)
    EXPECT_EQ(5, tool.word);
    ASSERT_EQ(c.steps, symmetry.steps.size());
    if (c.steps != 0) {
      EXPECT_EQ((std::pair<int32_t, int32_t>{1, 0}), symmetry.steps[0]);
    }
  }
  ReleaseSymmetryGuard(nullptr);
  // A hold without a tool has no count to restore and no stroke to end, but its record is still
  // freed.
  ReleaseSymmetryGuard(NewSymmetryHold(nullptr, 5));
}

TEST(SymmetryGuard, EndsOnceWhenArmedAndLeavesTheSlotEmpty) {
  FakeSymmetry symmetry;
  symmetry.active = 1;
  FakeTool tool;
  tool.symmetry = &symmetry;
  SymmetryHold* slot = NewSymmetryHold(&tool, 3);
  {
    SymmetryGuard disarmed(&slot, 0);
    EndSymmetryGuard(&disarmed);
  }
  // The disarmed guard has been ended twice by now, once by the call and once by its scope, and
  // has left the hold in the slot for the armed one below.
  ASSERT_NE(nullptr, slot);
  EXPECT_EQ(77, tool.word);
  {
    SymmetryGuard guard(&slot, 1);
    EndSymmetryGuard(&guard);
    EXPECT_EQ(nullptr, slot);
    // The guard's own end at scope exit finds nothing more to release.
  }
  EXPECT_EQ(3, tool.word);
  // Two ends over the same slot gave one stroke step, because the first cleared the slot.
  EXPECT_EQ(1u, symmetry.steps.size());
  // The scope end alone releases too.
  slot = NewSymmetryHold(&tool, 4);
  { SymmetryGuard guard(&slot, 1); }
  EXPECT_EQ(nullptr, slot);
  EXPECT_EQ(4, tool.word);
}

CaptureHold* NewCaptureHold(int32_t captured) {
  auto* hold = static_cast<CaptureHold*>(MemAlloc(sizeof(CaptureHold)));
  return new (hold) CaptureHold{captured};
}

TEST(CaptureGuard, ReleasesTheCaptureOnlyWhenTheHoldHasIt) {
  // The count belongs to the platform layer and may hold releases from earlier tests.
  plat::ResetCaptureReleaseCount();
  CaptureHold* slot = NewCaptureHold(1);
  {
    CaptureGuard disarmed(&slot, 0);
  }
  ASSERT_NE(nullptr, slot);
  EXPECT_EQ(0, plat::CaptureReleaseCount());
  {
    CaptureGuard guard(&slot, 1);
    EndCaptureGuard(&guard);
    EXPECT_EQ(nullptr, slot);
    EXPECT_EQ(1, plat::CaptureReleaseCount());
  }
  // No second release, and no second free of the hold, at the scope end.
  EXPECT_EQ(1, plat::CaptureReleaseCount());

  slot = NewCaptureHold(0);
  { CaptureGuard guard(&slot, 1); }
  EXPECT_EQ(nullptr, slot);
  // A hold that never had the capture is freed and its slot cleared, but the count stays at 1 from
  // the first half.
  EXPECT_EQ(1, plat::CaptureReleaseCount());
  plat::ResetCaptureReleaseCount();
}

}  // namespace
