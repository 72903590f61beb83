/*
 * Checks the array's growth arithmetic, element moves, limits and failure answers through its
 * public fields as well as its methods. Most tests fill an int32_t array with 0, 1, 2 and so on,
 * so that a value shows where its element came from, then compare the whole contents. Exact
 * capacities are expected, so a change to the growth rule has to be matched here. A counting
 * element type and an 8-byte record cover object lifetimes and the pair helpers.
 */
#include "framework/core/array.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace {

// Works for an array without storage too: null plus a count of 0 gives an empty range.
std::vector<int32_t> Contents(const vCArray<int32_t>& array) {
  return std::vector<int32_t>(array.data, array.data + array.count);
}

void Fill(vCArray<int32_t>& array, int32_t n) {
  for (int32_t i = 0; i < n; ++i) ASSERT_EQ(array.Add(i), kResultSuccess);
}

TEST(Array, FirstStorageIsExactThenAutomaticStepsStayBetween8And2048) {
  vCArray<int32_t> array;
  EXPECT_EQ(array.data, nullptr);
  EXPECT_EQ(array.growBy, -1);
  ASSERT_EQ(array.Add(7), kResultSuccess);
  EXPECT_EQ(array.capacity, 1);
  ASSERT_EQ(array.Add(8), kResultSuccess);
  // The second element needs growth from a count of 1; below 32 the step is 8, so the capacity
  // becomes 1 + 8 = 9.
  EXPECT_EQ(array.capacity, 9);

  struct Case {
    int32_t count;
    int32_t grow_by;
    int32_t capacity_after_add;
  };
  // Below 32 the step is 8, then a quarter of the count: 40 gives 40 + 10 = 50. At 8195 the
  // quarter is already 2048, the fixed step above that. A step of 0 would leave 10 for 11
  // elements, so the asked count is used instead.
  const Case cases[] = {
      {1, -1, 9},         {31, -1, 39},        {40, -1, 50},  {100, -1, 125},
      {8195, -1, 10243},  {10000, -1, 12048},  {10, 0, 11},   {10, 5, 15},
  };
  for (const Case& c : cases) {
    vCArray<int32_t> sized;
    sized.growBy = c.grow_by;
    ASSERT_EQ(sized.SetCount(c.count), kResultSuccess);
    EXPECT_EQ(sized.capacity, c.count);
    ASSERT_EQ(sized.Add(1), kResultSuccess);
    EXPECT_EQ(sized.capacity, c.capacity_after_add) << "count " << c.count << " step " << c.grow_by;
    EXPECT_EQ(sized.count, c.count + 1);
  }
}

TEST(Array, GrowingPastTheStepAddsTheStepToTheAskedCount) {
  vCArray<int32_t> array;
  ASSERT_EQ(array.SetCount(10), kResultSuccess);
  ASSERT_EQ(array.SetCount(30), kResultSuccess);
  // Count plus step is 10 + 8 = 18, short of 30, so the step goes on top of the request: 30 + 8 =
  // 38.
  EXPECT_EQ(array.capacity, 38);

  // A step below -1 is an owner's mistake; the storage must still hold the count.
  vCArray<int32_t> odd;
  odd.growBy = -7;
  Fill(odd, 10);
  ASSERT_EQ(odd.SetCount(40), kResultSuccess);
  // Here 10 - 7 = 3 is too small and 40 - 7 = 33 still is, so the last fallback takes the asked 40
  // itself.
  EXPECT_GE(odd.capacity, 40);
  for (int32_t i = 0; i < 40; ++i) odd.data[i] = i;
}

TEST(Array, AddingAnElementOfTheArrayItselfSurvivesTheMove) {
  // Nine elements fill the storage exactly, so each call below moves it.
  vCArray<int32_t> added;
  Fill(added, 9);
  ASSERT_EQ(added.capacity, added.count);
  // The argument is a reference into the storage that is about to move. Add notes its index, 3,
  // beforehand and reads the value from the new storage.
  ASSERT_EQ(added.Add(added.ElementAt(3)), kResultSuccess);
  EXPECT_EQ(Contents(added), (std::vector<int32_t>{0, 1, 2, 3, 4, 5, 6, 7, 8, 3}));

  vCArray<int32_t> behind;  // the source moves up with the tail
  Fill(behind, 9);
  // The source index 8 is not below the insertion index 0, so it becomes 9 once the tail has moved
  // up by one.
  ASSERT_EQ(behind.InsertAt(0, behind.ElementAt(8)), kResultSuccess);
  EXPECT_EQ(Contents(behind), (std::vector<int32_t>{8, 0, 1, 2, 3, 4, 5, 6, 7, 8}));

  vCArray<int32_t> ahead;  // the source stays in front of the gap
  Fill(ahead, 9);
  ASSERT_EQ(ahead.InsertAt(3, ahead.ElementAt(1)), kResultSuccess);
  EXPECT_EQ(Contents(ahead), (std::vector<int32_t>{0, 1, 2, 1, 3, 4, 5, 6, 7, 8}));
}

TEST(Array, InsertAtMovesTheTailOrExtendsPastTheEnd) {
  vCArray<int32_t> array;
  Fill(array, 4);
  ASSERT_EQ(array.InsertAt(1, 50), kResultSuccess);
  EXPECT_EQ(Contents(array), (std::vector<int32_t>{0, 50, 1, 2, 3}));
  ASSERT_EQ(array.InsertAt(5, 60), kResultSuccess);  // at the count: appends
  EXPECT_EQ(Contents(array), (std::vector<int32_t>{0, 50, 1, 2, 3, 60}));
  ASSERT_EQ(array.InsertAt(-2, 70), kResultSuccess);  // below 0: at the front
  EXPECT_EQ(array.ElementAt(0), 70);

  ASSERT_EQ(array.InsertAt(40, 99), kResultSuccess);
  EXPECT_EQ(array.count, 41);
  EXPECT_EQ(array.data[40], 99);
  // Slots 7 to 39 are uninitialised for plain elements, so only the old last element and the new
  // one can be checked.
  EXPECT_EQ(array.data[6], 60);
}

TEST(Array, RemoveAtLimitsTheRangeAndKeepsTheStorage) {
  struct Case {
    int32_t index;
    int32_t n;
    std::vector<int32_t> left;
  };
  // A count past the end is cut to what is left, 2 of the 10 asked from index 4. A negative index,
  // an index equal to the count and a negative count each remove nothing.
  const Case cases[] = {
      {1, 2, {0, 3, 4, 5}},  {4, 10, {0, 1, 2, 3}},        {0, 6, {}},
      {-1, 2, {0, 1, 2, 3, 4, 5}}, {6, 1, {0, 1, 2, 3, 4, 5}}, {2, -3, {0, 1, 2, 3, 4, 5}},
  };
  for (const Case& c : cases) {
    vCArray<int32_t> array;
    Fill(array, 6);
    const int32_t capacity = array.capacity;
    array.RemoveAt(c.index, c.n);
    EXPECT_EQ(Contents(array), c.left) << "index " << c.index << " n " << c.n;
    EXPECT_EQ(array.capacity, capacity);
    // Even removing all six elements keeps the block, unlike SetCount(0), which releases it.
    EXPECT_NE(array.data, nullptr);
  }
}

TEST(Array, ElementAccessClampsTheIndex) {
  vCArray<int32_t> array;
  Fill(array, 5);
  EXPECT_EQ(array.ElementAt(-3), 0);
  EXPECT_EQ(array.ElementAt(array.count + 5), 4);
  EXPECT_EQ(array.ElementAt(2), 2);
  array.RemoveAt(0, 5);
  EXPECT_EQ(&array.ElementAt(3), array.data);  // empty: the start of the storage
}

TEST(Array, FreeAndResizeToZeroReleaseTheStorage) {
  vCArray<int32_t> array;
  array.growBy = 16;
  Fill(array, 3);
  array.Free();
  EXPECT_EQ(array.data, nullptr);
  EXPECT_EQ(array.count, 0);
  EXPECT_EQ(array.capacity, 0);
  EXPECT_EQ(array.growBy, 16);

  Fill(array, 3);
  ASSERT_EQ(array.SetCount(0), kResultSuccess);
  EXPECT_EQ(array.data, nullptr);
  EXPECT_EQ(array.capacity, 0);
  EXPECT_EQ(array.SetCount(-1), kResultBadParameter);
}

TEST(Array, WantOfMemoryAnswers5AndLeavesTheArrayAsItWas) {
  vCArray<int32_t> array;
  Fill(array, 3);
  int32_t* const data = array.data;
  EXPECT_EQ(array.InsertAt(INT32_MAX - 1, 1), kResultOutOfMemory);
  // The largest index is refused before 1 is added to it, which would overflow.
  EXPECT_EQ(array.InsertAt(INT32_MAX, 1), kResultOutOfMemory);
  // The byte size must fit 32 bits, which allows 1073741823 four-byte elements; this asks for one
  // more.
  EXPECT_EQ(array.SetCount(1 << 30), kResultOutOfMemory);  // 4 GiB of elements
  EXPECT_EQ(array.data, data);
  EXPECT_EQ(Contents(array), (std::vector<int32_t>{0, 1, 2}));
  EXPECT_EQ(array.capacity, 9);
}

// Elements with a constructor start in their default state; elements with a
// destructor are destroyed exactly once when they leave the array.
struct Tracked {
  // Objects alive now, including those outside an array. Both constructors add one and the
  // destructor takes one away; assignment leaves it alone, so storing into an existing slot does
  // not change it.
  static int live;
  float pressure = 1.0f;
  Tracked() { ++live; }
  Tracked(const Tracked& other) : pressure(other.pressure) { ++live; }
  Tracked& operator=(const Tracked&) = default;
  ~Tracked() { --live; }
};
int Tracked::live = 0;

TEST(Array, ElementsWithConstructorsAndDestructorsAreLookedAfter) {
  {
    vCArray<Tracked> array;
    ASSERT_EQ(array.SetCount(3), kResultSuccess);
    EXPECT_EQ(Tracked::live, 3);
    for (int32_t i = 0; i < 3; ++i) EXPECT_EQ(array.data[i].pressure, 1.0f);

    Tracked light;
    light.pressure = 0.25f;
    ASSERT_EQ(array.InsertAt(1, light), kResultSuccess);
    ASSERT_EQ(array.InsertAt(9, light), kResultSuccess);  // slots 4 to 8 are new
    // The 1 is the local object; the array went from 3 elements to 4, then to 10 by storing at
    // index 9.
    EXPECT_EQ(Tracked::live, 1 + 10);
    EXPECT_EQ(array.data[1].pressure, 0.25f);
    EXPECT_EQ(array.data[6].pressure, 1.0f);

    array.RemoveAt(0, 2);
    EXPECT_EQ(Tracked::live, 1 + 8);
    ASSERT_EQ(array.SetCount(5), kResultSuccess);
    EXPECT_EQ(Tracked::live, 1 + 5);
    array.Free();
    EXPECT_EQ(Tracked::live, 1);
    // Leaves one element in the array, so the check after the block also covers destruction by the
    // array's own destructor.
    ASSERT_EQ(array.Add(light), kResultSuccess);
  }
  EXPECT_EQ(Tracked::live, 0);
}

struct Pair {
  int32_t first;
  int32_t second;
};

TEST(Array, PairArraysAppendAndCopy) {
  vCArray<Pair> source;
  for (int32_t i = 0; i < 5; ++i) ASSERT_EQ(AppendPair(source, Pair{i, -i}), kResultSuccess);

  vCArray<Pair> copy;
  // The target starts longer than the source, so the copy has to drop the surplus as well as
  // overwrite the rest.
  for (int32_t i = 0; i < 12; ++i) ASSERT_EQ(AppendPair(copy, Pair{99, 99}), kResultSuccess);
  ASSERT_EQ(CopyPairArray(copy, source), kResultSuccess);
  ASSERT_EQ(copy.count, 5);
  for (int32_t i = 0; i < 5; ++i) {
    EXPECT_EQ(copy.data[i].first, i);
    EXPECT_EQ(copy.data[i].second, -i);
  }
  ASSERT_EQ(CopyPairArray(copy, copy), kResultSuccess);
  EXPECT_EQ(copy.count, 5);

  vCArray<Pair> empty;
  // An empty source releases the target's storage, and the block copy is skipped.
  ASSERT_EQ(CopyPairArray(copy, empty), kResultSuccess);
  EXPECT_EQ(copy.count, 0);
}

}  // namespace
