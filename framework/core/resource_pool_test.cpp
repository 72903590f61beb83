#include "framework/core/resource_pool.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Records its own deletion, so that tests see who deleted what.
class Tracked : public vCResourceObject {
 public:
  Tracked(int32_t id, const char16_t* name, std::vector<int32_t>* deleted) : deleted_(deleted) {
    SetResourceId(id);
    SetName(name);
  }
  ~Tracked() override { deleted_->push_back(GetResourceId()); }

 private:
  std::vector<int32_t>* deleted_;
};

class Other : public vCResourceObject {};

class ResourcePoolTest : public ::testing::Test {
 protected:
  void TearDown() override { SetAppResourcePools(nullptr); }
  Tracked* Make(int32_t id, const char16_t* name) { return new Tracked(id, name, &deleted_); }
  std::vector<int32_t> deleted_;
};

TEST_F(ResourcePoolTest, AddMarksPooledAndThePoolDeletesWhatItHolds) {
  {
    CResourcePool pool;
    Tracked* a = Make(1, u"A");
    Tracked* b = Make(2, u"B");
    Tracked* c = Make(3, u"C");
    EXPECT_EQ(a->IsPooled(), 0);
    for (Tracked* t : {a, b, c}) ASSERT_EQ(pool.Add(t), kResultSuccess);
    EXPECT_EQ(a->IsPooled(), 1);
    EXPECT_EQ(pool.Add(nullptr), kResultBadParameter);
    // Held once however often it is added: it must be deleted once.
    ASSERT_EQ(pool.Add(b), kResultSuccess);
    EXPECT_EQ(pool.GetCount(), 3);

    pool.RemoveAt(1);
    EXPECT_EQ(deleted_, std::vector<int32_t>{2});
    pool.RemoveAt(5);
    pool.RemoveAt(-1);
    EXPECT_EQ(pool.GetCount(), 2);
    EXPECT_EQ(pool.IndexOf(c), 1);
    EXPECT_EQ(pool.IndexOf(b), -1);
    EXPECT_EQ(pool.GetAt(-4), a);
    EXPECT_EQ(pool.GetAt(9), c);
  }
  EXPECT_EQ(deleted_, (std::vector<int32_t>{2, 3, 1}));
}

TEST_F(ResourcePoolTest, FindsTheFirstMatchInPoolOrder) {
  CResourcePool pool;
  Tracked* first = Make(7, u"Same");
  Tracked* second = Make(7, u"Same");
  Tracked* unnamed = Make(8, u"");
  for (Tracked* t : {first, second, unnamed}) ASSERT_EQ(pool.Add(t), kResultSuccess);
  int32_t index = -1;
  EXPECT_EQ(pool.FindById(7, &index), first);
  EXPECT_EQ(index, 0);
  EXPECT_EQ(pool.FindById(99, &index), nullptr);
  EXPECT_EQ(index, 3);  // the count
  EXPECT_EQ(pool.FindByName(u"Same"), first);
  EXPECT_EQ(pool.FindByName(u"same"), nullptr);
  EXPECT_EQ(pool.FindByName(vCString()), unnamed);
}

TEST_F(ResourcePoolTest, SearchingAllPoolsLeavesOutTheFontPool) {
  CResourcePoolSet pools;
  Tracked* font = Make(5, u"Font");
  Tracked* image = Make(5, u"Image");
  ASSERT_EQ(pools.GetPool(kResourcePoolFonts)->Add(font), kResultSuccess);
  EXPECT_EQ(pools.FindResourceById(kAllResourcePools, 5), nullptr);
  EXPECT_EQ(pools.FindResourceByName(kAllResourcePools, u"Font"), nullptr);
  EXPECT_EQ(pools.FindResourceById(kResourcePoolFonts, 5), font);

  ASSERT_EQ(pools.GetPool(kResourcePoolImages)->Add(image), kResultSuccess);
  EXPECT_EQ(pools.FindResourceById(kAllResourcePools, 5), image);
  EXPECT_EQ(pools.FindResourceById(kResourcePoolLists, 5), nullptr);
  EXPECT_EQ(pools.FindResourceById(6, 5), nullptr);
  EXPECT_EQ(pools.FindResourceById(-2, 5), nullptr);
  EXPECT_EQ(pools.GetPool(6), nullptr);
}

TEST_F(ResourcePoolTest, ApplicationLookUpsUseThePublishedPools) {
  Other* other = new Other;
  other->SetResourceId(4);
  Tracked* mine = Make(4, u"Mine");
  // Without published pools nothing is found and nothing can be added.
  EXPECT_EQ(FindResourceById(kResourcePoolLists, 4), nullptr);
  EXPECT_EQ(AddToResourcePool(kResourcePoolLists, mine), kResultBadParameter);
  EXPECT_EQ(mine->IsPooled(), 0);
  {
    CResourcePoolSet pools;
    SetAppResourcePools(&pools);
    ASSERT_EQ(AddToResourcePool(kResourcePoolLists, other), kResultSuccess);
    ASSERT_EQ(AddToResourcePool(kResourcePoolLists, mine), kResultSuccess);
    EXPECT_EQ(AddToResourcePool(kResourcePoolCount, mine), kResultBadParameter);
    EXPECT_EQ(FindResourceById(kAllResourcePools, 4), other);
    EXPECT_EQ(FindResourceByName(kResourcePoolLists, u"Mine"), mine);
    // The class-checked look-up passes over the other class under the same id.
    EXPECT_EQ(FindPooledById<Tracked>(kResourcePoolLists, 4), mine);
    EXPECT_EQ(FindPooledById<Other>(kResourcePoolLists, 4), other);
    EXPECT_EQ(FindPooledByName<Tracked>(kResourcePoolLists, u"Mine"), mine);
    EXPECT_EQ(FindPooledByName<Other>(kResourcePoolLists, u"Mine"), nullptr);
    SetAppResourcePools(nullptr);
  }
  EXPECT_EQ(deleted_, std::vector<int32_t>{4});
}

}  // namespace
