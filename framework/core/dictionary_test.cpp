/*
 * Exercises vCDictionary through small records: placement, lookup, refusal of equal keys, removal
 * and destruction. The fixture's dictionary compares with a function that counts its calls, so a
 * test can check what a lookup costs as well as what it answers. The comparison ignores the tags,
 * which therefore show where equal keys landed. Tests that need another setup build a dictionary
 * of their own beside the fixture's.
 */
#include "framework/core/dictionary.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "framework/core/wide_string.h"
#include "platform/dialogs.h"

namespace {

// A record sorted by its key; the tag tells equal keys apart.
struct Stop {
  int32_t key;
  int32_t tag;
};

// Runs on from test to test and counts the comparisons made while adding too, so a test that
// measures lookups sets it to 0 right before them.
int g_calls = 0;

// Keys are compared through a Stop, whether the caller passes a new element or
// a key of its own.
int32_t CompareStops(const void* key, const Stop* element, uintptr_t context) {
  ++g_calls;
  // Shows that the context given to SetKeyFunction arrives unchanged; a dictionary using this
  // function must therefore be set up with 77.
  EXPECT_EQ(context, 77u);
  const int32_t k = static_cast<const Stop*>(key)->key;
  // Follows the key function contract: key 30 against element 20 answers -1, which sends the
  // search on to higher elements. Comparing instead of subtracting keeps keys that lie far apart
  // from overflowing.
  if (k > element->key) return -1;
  if (k < element->key) return 1;
  return 0;
}

class Dictionary : public ::testing::Test {
 protected:
  Dictionary() { stops.SetKeyFunction(CompareStops, 77); }

  ResultCode Add(int32_t key, int32_t tag = 0) { return stops.AddKey(Stop{key, tag}); }
  int32_t Find(int32_t key) const {
    const Stop probe{key, 0};
    return stops.FindKey(&probe);
  }
  std::vector<int32_t> Keys() const {
    std::vector<int32_t> keys;
    for (int32_t i = 0; i < stops.count; ++i) keys.push_back(stops.data[i].key);
    return keys;
  }
  std::vector<int32_t> Tags() const {
    std::vector<int32_t> tags;
    for (int32_t i = 0; i < stops.count; ++i) tags.push_back(stops.data[i].tag);
    return tags;
  }

  vCDictionary<Stop> stops;
};

TEST_F(Dictionary, StartsEmptyWithoutKeyFunction) {
  vCDictionary<int32_t> fresh;
  EXPECT_EQ(fresh.keyFunction, nullptr);
  EXPECT_EQ(fresh.context, 0u);
  EXPECT_EQ(fresh.allowDuplicates, 0);
  EXPECT_EQ(fresh.growBy, -1);
  // Any address serves as the key here, since an empty dictionary answers -1 before the key is
  // looked at.
  EXPECT_EQ(fresh.FindKey(&fresh), -1);
}

// Every size from 0 to 40: odd keys added in a scrambled order land sorted, every
// key present is found at its index and every gap is reported absent.
TEST_F(Dictionary, AddKeyKeepsOrderAndFindKeyFindsEveryKeyAtEverySize) {
  for (int32_t n = 0; n <= 40; ++n) {
    // One dictionary serves all sizes, so it is emptied for each; the key function is not set
    // again and has to survive Free.
    stops.Free();
    for (int32_t i = 0; i < n; ++i) {
      // No size up to 40 shares a factor with 41, so no key comes twice. With n = 7 the keys
      // arrive as 1, 13, 11, 9, 7, 5, 3.
      const int32_t key = 2 * ((i * 41) % n) + 1;  // 41 is prime: a permutation
      ASSERT_EQ(Add(key), kResultSuccess);
    }
    std::vector<int32_t> expected;
    for (int32_t i = 0; i < n; ++i) expected.push_back(2 * i + 1);
    ASSERT_EQ(Keys(), expected) << "size " << n;
    for (int32_t key = 0; key <= 2 * n + 1; ++key) {
      // Key 2i + 1 belongs at index i, so 7 is expected at 3 once n is at least 4. Even keys are
      // the gaps, and 0 and 2n + 1 lie outside the two ends.
      EXPECT_EQ(Find(key), key % 2 == 1 && key / 2 < n ? key / 2 : -1) << "size " << n << " key " << key;
    }
  }
}

TEST_F(Dictionary, KeysOutsideTheEndsAreRejectedWithoutBisecting) {
  ASSERT_EQ(Add(10), kResultSuccess);
  g_calls = 0;
  EXPECT_EQ(Find(10), 0);
  EXPECT_EQ(Find(11), -1);
  EXPECT_EQ(g_calls, 2);  // one element: one comparison each

  for (int32_t key = 20; key <= 100; key += 10) ASSERT_EQ(Add(key), kResultSuccess);
  g_calls = 0;
  EXPECT_EQ(Find(5), -1);
  EXPECT_EQ(Find(105), -1);
  // FindKey compares with both ends before it decides, so each of the two keys costs two calls,
  // even 5, which is already below the first element.
  EXPECT_EQ(g_calls, 4);  // first and last only
}

TEST_F(Dictionary, DuplicateKeysAreRefusedWith29UnlessAllowed) {
  for (int32_t key : {10, 20, 30, 40, 50}) ASSERT_EQ(Add(key), kResultSuccess);
  // 10 meets its equal at the first element, 50 at the last, and 30 in the bisection, which starts
  // at index 5 / 2 = 2. The single dictionary below covers the separate branch for one element.
  for (int32_t key : {10, 30, 50}) EXPECT_EQ(Add(key, 1), kResultDuplicateKey) << key;
  EXPECT_EQ(Keys(), (std::vector<int32_t>{10, 20, 30, 40, 50}));

  vCDictionary<Stop> single;
  single.SetKeyFunction(CompareStops, 77);
  ASSERT_EQ(single.AddKey(Stop{5, 0}), kResultSuccess);
  EXPECT_EQ(single.AddKey(Stop{5, 1}), kResultDuplicateKey);
  EXPECT_EQ(single.count, 1);
}

// An equal key met at the first element or by the bisection goes before that
// element; one met at the last element goes after it.
TEST_F(Dictionary, AllowedDuplicatesGoBeforeTheFirstAndMiddleAndAfterTheLast) {
  stops.allowDuplicates = 1;
  for (int32_t key : {10, 20, 30, 40, 50}) ASSERT_EQ(Add(key), kResultSuccess);
  ASSERT_EQ(Add(50, 1), kResultSuccess);
  ASSERT_EQ(Add(10, 2), kResultSuccess);
  // Seven elements are present by now, so the bisection starts at 7 / 2 = 3, where the old 30
  // stands, and the new one takes index 3 in front of it.
  ASSERT_EQ(Add(30, 3), kResultSuccess);
  EXPECT_EQ(Keys(), (std::vector<int32_t>{10, 10, 20, 30, 30, 40, 50, 50}));
  EXPECT_EQ(Tags(), (std::vector<int32_t>{2, 0, 0, 3, 0, 0, 0, 1}));

  vCDictionary<Stop> single;
  single.allowDuplicates = 1;
  single.SetKeyFunction(CompareStops, 77);
  ASSERT_EQ(single.AddKey(Stop{5, 0}), kResultSuccess);
  // With one element the first is also the last, and the rule for the last applies: the new one
  // goes behind it.
  ASSERT_EQ(single.AddKey(Stop{5, 1}), kResultSuccess);
  EXPECT_EQ(single.data[1].tag, 1);
}

// InsertSorted places as AddKey does and says where; a refused or impossible
// insertion answers -1 and changes nothing.
TEST_F(Dictionary, InsertSortedAnswersTheIndexAddKeyWouldHaveUsed) {
  vCDictionary<Stop> added;
  added.SetKeyFunction(CompareStops, 77);
  added.allowDuplicates = 1;
  stops.allowDuplicates = 1;
  const std::vector<std::pair<int32_t, int32_t>> steps = {{30, 0}, {10, 0}, {50, 0}, {30, 1}, {10, 1},
                                                          {50, 1}, {40, 0}, {5, 0},  {60, 0}};
  // For the 40, the keys are 10, 10, 30, 30, 50, 50: the bisection looks at index 3 (30), then at
  // 4 (50), and answers 4, the higher side of the gap. The second 50 is met at the last element
  // and so goes to 5, the end.
  const std::vector<int32_t> indexes = {0, 0, 2, 1, 0, 5, 4, 0, 8};
  for (size_t i = 0; i < steps.size(); ++i) {
    EXPECT_EQ(stops.InsertSorted(Stop{steps[i].first, steps[i].second}), indexes[i]) << i;
    ASSERT_EQ(added.AddKey(Stop{steps[i].first, steps[i].second}), kResultSuccess);
  }
  for (int32_t i = 0; i < stops.count; ++i) {
    EXPECT_EQ(stops.data[i].key, added.data[i].key) << i;
    EXPECT_EQ(stops.data[i].tag, added.data[i].tag) << i;
  }
  stops.allowDuplicates = 0;
  // The bisection meets the 40 and the first element is the 5, so both ways of refusing are tried
  // and the nine elements stay.
  EXPECT_EQ(stops.InsertSorted(Stop{40, 9}), -1);
  EXPECT_EQ(stops.InsertSorted(Stop{5, 9}), -1);
  EXPECT_EQ(stops.count, 9);
  vCDictionary<Stop> keyless;
  EXPECT_EQ(keyless.InsertSorted(Stop{1, 0}), -1);
  EXPECT_EQ(keyless.count, 0);
}

TEST_F(Dictionary, FindNearestBelowTakesTheLastKeyNotAboveAndMinusOneBelowAll) {
  const Stop probe{10, 0};
  // With no elements both bounds start at 0, and the answer is 0 - 1 without a comparison.
  EXPECT_EQ(stops.FindNearestBelow(&probe), -1);
  stops.allowDuplicates = 1;
  for (int32_t key : {10, 20, 20, 20, 40}) ASSERT_EQ(Add(key), kResultSuccess);
  // The three 20s stand at indexes 1 to 3 and the last is wanted: unlike FindKey, this search does
  // not stop at an equal key but moves its lower bound past it.
  const struct {
    int32_t key;
    int32_t index;
  } cases[] = {{9, -1}, {10, 0}, {19, 0}, {20, 3}, {39, 3}, {40, 4}, {1000, 4}};
  for (const auto& c : cases) {
    const Stop key{c.key, 0};
    EXPECT_EQ(stops.FindNearestBelow(&key), c.index) << c.key;
  }
}

TEST_F(Dictionary, RemoveKeyAnswers31ForAnAbsentKey) {
  for (int32_t key : {10, 20, 30}) ASSERT_EQ(Add(key), kResultSuccess);
  // 25 lies between two keys, so its absence is found by the bisection and not at the ends.
  const Stop absent{25, 0};
  EXPECT_EQ(stops.RemoveKey(&absent), kResultKeyNotFound);
  EXPECT_EQ(Keys(), (std::vector<int32_t>{10, 20, 30}));
  const Stop present{20, 0};
  EXPECT_EQ(stops.RemoveKey(&present), kResultSuccess);
  EXPECT_EQ(Keys(), (std::vector<int32_t>{10, 30}));
}

TEST_F(Dictionary, AddKeyWithoutKeyFunctionTellsTheUserAndAddsNothing) {
  plat::HeadlessDialogs::Reset();
  vCDictionary<Stop> unset;
  // The result is success here, so only the count and the box show that nothing was added.
  EXPECT_EQ(unset.AddKey(Stop{1, 0}), kResultSuccess);
  EXPECT_EQ(unset.count, 0);
  const std::vector<plat::MessageBoxRecord> boxes = plat::HeadlessDialogs::MessageBoxes();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].text, u"vCDictionary::AddKey() called without a valid key return function set");
  EXPECT_EQ(boxes[0].caption, u"Message");
  EXPECT_EQ(boxes[0].owner, nullptr);  // no main window in this test
  plat::HeadlessDialogs::Reset();
}

// The sanitizer's leak check shows storage or elements that destroy leaves behind.
TEST_F(Dictionary, DestroyReleasesTheStorageAndTheStrings) {
  vCDictionary<vCString>* names = new vCDictionary<vCString>;
  ASSERT_NE(names, nullptr);
  names->SetKeyFunction(
      [](const void* key, const vCString* element, uintptr_t) -> int32_t {
        const vCString& k = *static_cast<const vCString*>(key);
        const std::u16string a(k.c_str()), b(element->c_str());
        return a > b ? -1 : (a < b ? 1 : 0);
      },
      0);
  for (const char16_t* name : {u"pear", u"apple", u"fig"}) ASSERT_EQ(names->AddKey(vCString(name)), kResultSuccess);
  EXPECT_EQ(names->data[0], u"apple");
  const vCString fig(u"fig");
  EXPECT_EQ(names->RemoveKey(&fig), kResultSuccess);
  EXPECT_EQ(names->data[1], u"pear");
  names->destroy(1);

  alignas(vCDictionary<Stop>) unsigned char storage[sizeof(vCDictionary<Stop>)];
  auto* embedded = new (storage) vCDictionary<Stop>();
  embedded->SetKeyFunction(CompareStops, 77);
  ASSERT_EQ(embedded->AddKey(Stop{1, 0}), kResultSuccess);
  // The array's own storage still goes; only the block holding the dictionary object is left
  // alone.
  embedded->destroy(0);  // destructors only: the storage is not the hooks'
}

}  // namespace
