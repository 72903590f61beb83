/*
 * Checks the work pool through callbacks that record what ran, where and in what order. Each test
 * forces a thread count, submits plain functions with a context pointer, and waits for the workers
 * before its locals, which those contexts point to, go out of scope. Tally carries results back
 * from the workers under its mutex, while the other callbacks report through atomics that the test
 * polls.
 */
#include "platform/work_pool.h"

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

#include "platform/testing/gate.h"

namespace {

using tintora_test::Gate;

class WorkPoolTest : public ::testing::Test {
 protected:
  // Runs even when a failed ASSERT leaves a test early, so no forced count carries over to the
  // next test.
  void TearDown() override { plat::SetWorkPoolThreadCount(0); }
};

struct Tally {
  std::mutex mutex;
  std::condition_variable cv;
  int done = 0;
  std::set<std::thread::id> threads;
  bool all_on_pool = true;
  std::vector<int> order;

  void Record(int id) {
    std::lock_guard<std::mutex> guard(mutex);
    threads.insert(std::this_thread::get_id());
    all_on_pool = all_on_pool && plat::IsWorkPoolThread();
    order.push_back(id);
    ++done;
    // Notifying under the lock keeps the waiter from returning, and destroying this Tally, before
    // notify_all has finished.
    cv.notify_all();
  }
  void WaitFor(int count) {
    std::unique_lock<std::mutex> guard(mutex);
    cv.wait(guard, [&] { return done >= count; });
  }
};

struct Item {
  Tally* tally;
  int id;
};

uint32_t RecordItem(void* context) {
  auto* item = static_cast<Item*>(context);
  item->tally->Record(item->id);
  return 0;
}

TEST_F(WorkPoolTest, ItemsRunOnTheForcedNumberOfPoolThreads) {
  ASSERT_TRUE(plat::SetWorkPoolThreadCount(3));
  EXPECT_EQ(plat::WorkPoolThreadCount(), 3);
  EXPECT_FALSE(plat::IsWorkPoolThread());
  Tally tally;
  // Sized once and never grown, because queued work holds pointers to the elements.
  std::vector<Item> items(500);  // more than the first queue block holds
  for (int i = 0; i < 500; ++i) {
    items[i] = {&tally, i};
    ASSERT_TRUE(plat::SubmitWork(RecordItem, &items[i], nullptr));
  }
  tally.WaitFor(500);
  EXPECT_EQ(tally.done, 500);
  EXPECT_TRUE(tally.all_on_pool);
  // An upper bound only: a quick worker may take many items before another gets any.
  EXPECT_LE(tally.threads.size(), 3u);
  EXPECT_EQ(tally.threads.count(std::this_thread::get_id()), 0u);
  EXPECT_FALSE(plat::SubmitWork(nullptr, nullptr, nullptr));
}

struct GateItem {
  Gate* gate;
  std::atomic<bool>* started;
};

uint32_t HoldWorker(void* context) {
  auto* item = static_cast<GateItem*>(context);
  // Must come before Pass, or the test would spin forever: it opens the gate only after seeing
  // this flag.
  item->started->store(true);
  item->gate->Pass();
  return 0;
}

TEST_F(WorkPoolTest, RunQueuedWorkTakesOnlyTheOwnersItemsOldestFirst) {
  ASSERT_TRUE(plat::SetWorkPoolThreadCount(1));
  Gate gate;
  std::atomic<bool> started{false};
  GateItem hold{&gate, &started};
  ASSERT_TRUE(plat::SubmitWork(HoldWorker, &hold, nullptr));
  while (!started.load()) std::this_thread::yield();  // the only worker is now held

  int owner_a = 0;
  int owner_b = 0;
  Tally tally;
  Item a1{&tally, 1}, b1{&tally, 2}, a2{&tally, 3};
  ASSERT_TRUE(plat::SubmitWork(RecordItem, &a1, &owner_a));
  ASSERT_TRUE(plat::SubmitWork(RecordItem, &b1, &owner_b));
  ASSERT_TRUE(plat::SubmitWork(RecordItem, &a2, &owner_a));

  EXPECT_TRUE(plat::RunQueuedWork(&owner_a));
  EXPECT_TRUE(plat::RunQueuedWork(&owner_a));
  // Item 2 is still queued, but under the other owner, so nothing is left to run for this one.
  EXPECT_FALSE(plat::RunQueuedWork(&owner_a));
  EXPECT_EQ(tally.order, (std::vector<int>{1, 3}));
  EXPECT_FALSE(tally.all_on_pool);  // they ran here

  gate.Open();
  tally.WaitFor(3);  // the worker passes over the taken entries and runs b1
  EXPECT_EQ(tally.order, (std::vector<int>{1, 3, 2}));
  EXPECT_FALSE(plat::RunQueuedWork(&owner_b));
}

uint32_t TryResizeFromPool(void* context) {
  auto* answer = static_cast<std::atomic<int>*>(context);
  answer->store(plat::SetWorkPoolThreadCount(2) ? 1 : 0);
  return 0;
}

TEST_F(WorkPoolTest, ResizingFromAPoolThreadIsRefused) {
  ASSERT_TRUE(plat::SetWorkPoolThreadCount(1));
  // -1 means no answer yet; the callback stores 0 for refused or 1 for accepted.
  std::atomic<int> answer{-1};
  ASSERT_TRUE(plat::SubmitWork(TryResizeFromPool, &answer, nullptr));
  while (answer.load() < 0) std::this_thread::yield();
  EXPECT_EQ(answer.load(), 0);
  EXPECT_EQ(plat::WorkPoolThreadCount(), 1);
}

}  // namespace
