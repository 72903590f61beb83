/*
 * Drives WorkJob on a pool of worker threads and checks counting, waiting, nesting, inline running
 * and the in-flight limit. Gates and spinning on atomic counters force each situation, so no test
 * depends on timing. The fixture repeats its tests with 1, 2 and 8 workers and restores the
 * program-wide switches; the limit tests set up the pool themselves. Items report through atomics,
 * while plain fields are read back only after a Wait or a join.
 */
#include "framework/core/job_group.h"

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/work_pool.h"
#include "platform/testing/gate.h"

namespace {

using tintora_test::Gate;

// Returns once the value is at least wanted, so overshooting is fine. There is no timeout: a count
// that never arrives hangs the test.
void SpinUntil(const std::atomic<int>& value, int wanted) {
  while (value.load() < wanted) std::this_thread::yield();
}

class JobGroupTest : public ::testing::TestWithParam<int> {
 protected:
  // The switch must be on: otherwise Queue would run a gated item on the test thread, which would
  // then never reach the line that opens the gate.
  void SetUp() override {
    MultithreadingEnabled = 1;
    plat::SetWorkPoolThreadCount(GetParam());
  }
  // Runs even after a failed ASSERT, so a test that switched multithreading off cannot affect the
  // next one.
  void TearDown() override {
    MultithreadingEnabled = 1;
    WorkerCount = 1;
    plat::SetWorkPoolThreadCount(0);
  }
};

INSTANTIATE_TEST_SUITE_P(Workers, JobGroupTest, ::testing::Values(1, 2, 8),
                         [](const ::testing::TestParamInfo<int>& info) {
                           return std::to_string(info.param) + "Workers";
                         });

// With this limit WaitThreshold is 0xFFFFFFFF, a count these batches never reach, so BeginItem
// does not sleep.
constexpr uint32_t kNoLimit = 0xFFFFFFFFu;

TEST(JobGroupSwitches, StartOnWithOneWorker) {
  EXPECT_EQ(MultithreadingEnabled, 1);
  EXPECT_EQ(WorkerCount, 1);
}

// started is raised before the gate and finished after it, so the difference is the number of
// items being held.
struct Counters {
  std::atomic<int> started{0};
  std::atomic<int> finished{0};
  Gate gate;
};

// Each item needs a slot of its own, because the increment of the slot is not atomic.
ResultCode GatedItem(void* first, void* second) {
  auto* counters = static_cast<Counters*>(first);
  auto* slot = static_cast<int*>(second);
  counters->started.fetch_add(1);
  counters->gate.Pass();
  *slot += 1;  // the data an item points to is only read back after Wait
  counters->finished.fetch_add(1);
  return 0;
}

TEST_P(JobGroupTest, QueuesABatchWithoutWaitingAndWaitsForEveryItem) {
  Counters counters;
  std::vector<int> slots(64, 0);
  WorkJob job(kNoLimit);
  // Every item is held at the gate: a queue call that waited would never return.
  for (int& slot : slots) ASSERT_EQ(job.Queue(GatedItem, &counters, &slot), kResultSuccess);
  // Exact for any number of workers: items are counted when queued, whether or not a worker has
  // taken them.
  EXPECT_EQ(job.InFlight(), 64u);
  EXPECT_EQ(counters.finished.load(), 0);
  counters.gate.Open();
  // The test thread runs the items no worker has taken, then sleeps until the last one ends.
  job.Wait();
  EXPECT_EQ(counters.finished.load(), 64);
  for (int slot : slots) EXPECT_EQ(slot, 1);
  EXPECT_EQ(job.InFlight(), 0u);
  // EndItem sets the count to 0 when it wakes the sleepers, and TakeBlockedOff subtracts only from
  // a positive count, so it does not drop below 0 here.
  EXPECT_EQ(job.Blocked(), 0);

  // Idle again: a second batch on the same group, then a wait with nothing queued.
  for (int& slot : slots) ASSERT_EQ(job.Queue(GatedItem, &counters, &slot), kResultSuccess);
  job.Wait();
  // The counter carries on from the first batch: 64 + 64.
  EXPECT_EQ(counters.finished.load(), 128);
  // Nothing is in flight, so Wait skips the semaphore; sleeping here would never end.
  job.Wait();
  job.Close();
}

ResultCode AddArgument(void* argument) {
  static_cast<std::atomic<int>*>(argument)->fetch_add(1);
  return 0;
}

TEST_P(JobGroupTest, WaitAfterTheItemsHaveEndedReturnsAtOnce) {
  std::atomic<int> runs{0};
  WorkJob job(kNoLimit);
  for (int i = 0; i < 8; ++i) ASSERT_EQ(job.QueueCall(AddArgument, &runs), kResultSuccess);
  while (job.InFlight() != 0) std::this_thread::yield();  // ended on the workers
  // RunWorkItem calls EndItem after the function returns, so a count of 0 in flight means that all
  // 8 additions are done.
  EXPECT_EQ(runs.load(), 8);
  job.Wait();  // nothing to sleep for: no sleeper was ever counted
  EXPECT_EQ(job.Blocked(), 0);
  job.Close();
}

struct Nest {
  std::atomic<int> outer_started{0};
  std::atomic<int> inner_done{0};
  std::atomic<int> outer_done{0};
  std::atomic<int> outer_on_pool{0};
  // Set before the first item is queued and only read afterwards, so it need not be atomic.
  int outer_count = 0;
};

ResultCode InnerItem(void* first, void* second) {
  static_cast<Nest*>(first)->inner_done.fetch_add(1);
  (void)second;
  return 0;
}

// Runs on a pool thread and waits there for a group of its own.
ResultCode OuterItem(void* first, void*) {
  auto* nest = static_cast<Nest*>(first);
  if (plat::IsWorkPoolThread()) nest->outer_on_pool.fetch_add(1);
  nest->outer_started.fetch_add(1);
  // Hold every worker in an outer item before queuing: no worker is left
  // free, so only the waiting threads themselves can run the inner items.
  SpinUntil(nest->outer_started, nest->outer_count);
  // On a pool thread Queue runs each inner item before it returns, so nothing is in flight when
  // Wait is called.
  WorkJob inner(kNoLimit);
  for (int i = 0; i < 16; ++i) inner.Queue(InnerItem, nest, nullptr);
  inner.Wait();
  inner.Close();
  nest->outer_done.fetch_add(1);
  return 0;
}

TEST_P(JobGroupTest, GroupWaitedOnInsideAPoolItemCompletes) {
  Nest nest;
  nest.outer_count = GetParam();  // one outer item per worker
  WorkJob outer(kNoLimit);
  for (int i = 0; i < nest.outer_count; ++i) ASSERT_EQ(outer.Queue(OuterItem, &nest, nullptr), kResultSuccess);
  // Without this, Wait could take an outer item onto the test thread, and outer_on_pool would fall
  // short of the worker count.
  SpinUntil(nest.outer_started, nest.outer_count);  // all of them taken by workers
  outer.Wait();
  outer.Close();
  EXPECT_EQ(nest.outer_on_pool.load(), nest.outer_count);
  EXPECT_EQ(nest.outer_done.load(), nest.outer_count);
  EXPECT_EQ(nest.inner_done.load(), 16 * nest.outer_count);
}

// The thread ids are plain fields: the item writes them and the test reads them after Wait.
struct Inline {
  std::thread::id outer;
  std::thread::id inner;
  std::atomic<int> innerRanBeforeQueueReturned{0};
  std::atomic<int> innerRuns{0};
  std::atomic<int> outerRuns{0};
};

ResultCode InlineInner(void* first, void*) {
  auto* run = static_cast<Inline*>(first);
  run->inner = std::this_thread::get_id();
  run->innerRuns.fetch_add(1);
  return 0;
}

ResultCode InlineOuter(void* first, void*) {
  auto* run = static_cast<Inline*>(first);
  run->outer = std::this_thread::get_id();
  WorkJob inner(kNoLimit);
  inner.Queue(InlineInner, run, nullptr);
  // Looked at before Wait, which could otherwise have run the item itself. An inline item is never
  // counted in flight, hence the 0.
  if (run->innerRuns.load() == 1 && inner.InFlight() == 0) run->innerRanBeforeQueueReturned.fetch_add(1);
  inner.Wait();
  inner.Close();
  run->outerRuns.fetch_add(1);
  return 0;
}

TEST_P(JobGroupTest, AnItemQueuedFromAPoolThreadRunsAtOnceOnThatThread) {
  Inline run;
  WorkJob job(kNoLimit);
  ASSERT_EQ(job.Queue(InlineOuter, &run, nullptr), kResultSuccess);
  // The outer item must reach a worker, not the waiting thread.
  while (run.outerRuns.load() == 0) std::this_thread::yield();
  // Still needed after the spin: outerRuns goes up inside the item, before EndItem touches the
  // job, and the job lives on this stack.
  job.Wait();
  job.Close();
  EXPECT_NE(run.outer, std::this_thread::get_id());
  EXPECT_EQ(run.inner, run.outer);
  EXPECT_EQ(run.innerRanBeforeQueueReturned.load(), 1);
}

TEST_P(JobGroupTest, AGroupsWaitCoversOnlyItsOwnItemsWhileAnotherGroupIsInFlight) {
  const int workers = GetParam();
  Counters held;
  std::vector<int> heldSlots(static_cast<size_t>(workers), 0);
  WorkJob first(kNoLimit);
  // Every worker holds an item of the first group.
  for (int& slot : heldSlots) ASSERT_EQ(first.Queue(GatedItem, &held, &slot), kResultSuccess);
  SpinUntil(held.started, workers);

  Counters open;
  // Opened before anything is queued, so the second group's items pass straight through on
  // whichever thread runs them.
  open.gate.Open();
  std::vector<int> slots(16, 0);
  WorkJob second(kNoLimit);
  for (int& slot : slots) ASSERT_EQ(second.Queue(GatedItem, &open, &slot), kResultSuccess);
  second.Wait();  // run here: no worker is free
  second.Close();
  EXPECT_EQ(open.finished.load(), 16);
  EXPECT_EQ(held.finished.load(), 0) << "the first group's items are still held";
  // Waiting on the second group must leave the first group's count as it was.
  EXPECT_EQ(first.InFlight(), static_cast<uint32_t>(workers));

  held.gate.Open();
  first.Wait();
  first.Close();
  EXPECT_EQ(held.finished.load(), workers);
  for (int slot : heldSlots) EXPECT_EQ(slot, 1);
}

// depth is fixed before the tree is started; leaves counts the branches that reach it.
struct Nested {
  std::atomic<int> leaves{0};
  int depth = 0;
};

// The second argument carries the level itself as an integer, not an address. Below the final
// depth each branch queues four more and waits for them, as its job is on its own stack.
ResultCode Branch(void* first, void* second) {
  auto* tree = static_cast<Nested*>(first);
  const auto level = reinterpret_cast<intptr_t>(second);
  if (level == tree->depth) {
    tree->leaves.fetch_add(1);
    return 0;
  }
  WorkJob job(kNoLimit);
  for (int i = 0; i < 4; ++i) job.Queue(Branch, tree, reinterpret_cast<void*>(level + 1));
  job.Wait();
  job.Close();
  return 0;
}

TEST_P(JobGroupTest, NestedGroupsThreeDeepComplete) {
  Nested tree;
  tree.depth = 3;
  // The root is called directly on the test thread, so its four children go to the pool. A worker
  // that takes one runs the whole subtree inline. The levels hold 1, 4, 16 and 64 branches.
  Branch(&tree, reinterpret_cast<void*>(intptr_t{0}));
  EXPECT_EQ(tree.leaves.load(), 4 * 4 * 4);
}

TEST_P(JobGroupTest, SwitchedOffRunsEachItemAtOnceOnTheCallingThread) {
  MultithreadingEnabled = 0;
  struct Seen {
    std::thread::id thread;
    void* first = nullptr;
    void* second = nullptr;
  };
  // Static, so that the lambdas can use it without a capture and still convert to plain function
  // pointers. It outlives one run of the test, hence the reset for each worker count.
  static Seen seen;
  seen = Seen{};
  int a = 0;
  int b = 0;
  WorkJob job(kNoLimit);
  ASSERT_EQ(job.Queue(
                [](void* first, void* second) -> ResultCode {
                  seen = {std::this_thread::get_id(), first, second};
                  return 7;  // not looked at
                },
                &a, &b),
            kResultSuccess);
  EXPECT_EQ(seen.thread, std::this_thread::get_id());
  EXPECT_EQ(seen.first, &a);
  EXPECT_EQ(seen.second, &b);

  ASSERT_EQ(job.QueueCall(
                [](void* argument) -> ResultCode {
                  seen = {std::this_thread::get_id(), nullptr, argument};
                  return 0;
                },
                &b),
            kResultSuccess);
  EXPECT_EQ(seen.second, &b);
  // The inline path returns before BeginItem, so the items were never counted.
  EXPECT_EQ(job.InFlight(), 0u);
  job.Wait();
  job.Close();
}

TEST_P(JobGroupTest, ItemsGetTheirArgumentsOnThePool) {
  struct Pair {
    std::atomic<int> good{0};
  } pair;
  // Static for the same reason: a lambda without captures can compare against its address.
  static int marker = 0;
  WorkJob job(kNoLimit);
  for (int i = 0; i < 10; ++i) {
    job.Queue(
        [](void* first, void* second) -> ResultCode {
          if (second == &marker) static_cast<Pair*>(first)->good.fetch_add(1);
          return 0;
        },
        &pair, &marker);
    job.QueueCall(
        [](void* argument) -> ResultCode {
          static_cast<Pair*>(argument)->good.fetch_add(1);
          return 0;
        },
        &pair);
  }
  job.Wait();
  job.Close();
  // Ten from each form of call. A two-argument item counts only if its second argument arrived
  // intact.
  EXPECT_EQ(pair.good.load(), 20);
}

// The queuing thread stands apart from the test thread, which opens the gates.
struct LimitRun {
  // One gate for each of the first two items, so that exactly one can be let go.
  Gate gates[2];
  std::atomic<int> started{0};
  std::atomic<int> ended{0};
  std::atomic<int> held_ended{0};
  std::atomic<bool> third_queued{false};
  // Written by the queuing thread and read after the join; -1 means it was never written.
  int held_ended_when_third_queued = -1;
};

ResultCode HeldItem(void* first, void* second) {
  auto* run = static_cast<LimitRun*>(first);
  auto index = reinterpret_cast<intptr_t>(second);
  run->started.fetch_add(1);
  if (index < 2) {
    run->gates[index].Pass();
    // Raised before the item ends in its group, so a queue call woken by that end already sees it.
    run->held_ended.fetch_add(1);
  }
  run->ended.fetch_add(1);
  return 0;
}

// The third BeginItem raises the count to 3, which meets the threshold, and sleeps before its
// record reaches the pool. The end of one held item brings the count to 2, one below the
// threshold, and that wakes it.
TEST(JobGroupLimit, ThirdItemOfALimitOfThreeWaitsForOneToEnd) {
  MultithreadingEnabled = 1;
  plat::SetWorkPoolThreadCount(2);
  LimitRun run;
  WorkJob job(3);
  std::thread queuing([&] {
    job.Queue(HeldItem, &run, reinterpret_cast<void*>(intptr_t{0}));
    job.Queue(HeldItem, &run, reinterpret_cast<void*>(intptr_t{1}));
    // An item left in the queue could be picked up by the queuing thread while it waits for room.
    // Held at the second gate, which opens only after the join, it would hang the test.
    SpinUntil(run.started, 2);  // both taken by the workers, none left queued
    job.Queue(HeldItem, &run, reinterpret_cast<void*>(intptr_t{2}));
    run.held_ended_when_third_queued = run.held_ended.load();
    run.third_queued.store(true);
  });
  // Either the queuing thread goes to sleep on the group or, wrongly, the
  // third queue call returns while both items are still held.
  while (job.Blocked() == 0 && !run.third_queued.load()) std::this_thread::yield();
  EXPECT_FALSE(run.third_queued.load());
  // Only one gate is opened, so the third call must get through on a single ended item.
  run.gates[0].Open();
  queuing.join();
  EXPECT_EQ(run.held_ended_when_third_queued, 1);
  run.gates[1].Open();
  job.Wait();
  job.Close();
  EXPECT_EQ(run.ended.load(), 3);
  plat::SetWorkPoolThreadCount(0);
}

// running is the number of items inside the function now, most the highest number seen.
struct Overlap {
  std::atomic<int> running{0};
  std::atomic<int> most{0};
  std::atomic<int> done{0};
};

ResultCode CountOverlap(void* argument) {
  auto* overlap = static_cast<Overlap*>(argument);
  const int now = overlap->running.fetch_add(1) + 1;
  int most = overlap->most.load();
  // Raises the maximum without a lock. A failed exchange reloads most, and the loop ends once
  // another thread has stored a value at least as high.
  while (now > most && !overlap->most.compare_exchange_weak(most, now)) {
  }
  // Stretches the item, so that two items let through together would very likely be seen
  // overlapping.
  for (int i = 0; i < 1000; ++i) std::this_thread::yield();
  overlap->running.fetch_sub(1);
  overlap->done.fetch_add(1);
  return 0;
}

// The constructor turns 0 into 1, and a limit of 1 gives a threshold of 2. The second item raises
// the count to 2 and is handed over only when the first has ended.
TEST(JobGroupLimit, LimitOfOneOrZeroRunsTheItemsOneAtATime) {
  MultithreadingEnabled = 1;
  // Several workers are needed: with a single one the items could hardly overlap, whatever the
  // limit did.
  plat::SetWorkPoolThreadCount(4);
  for (uint32_t limit : {0u, 1u}) {
    SCOPED_TRACE(limit);
    Overlap overlap;
    WorkJob job(limit);
    for (int i = 0; i < 12; ++i) ASSERT_EQ(job.QueueCall(CountOverlap, &overlap), kResultSuccess);
    job.Wait();
    job.Close();
    EXPECT_EQ(overlap.done.load(), 12);
    EXPECT_EQ(overlap.most.load(), 1);
  }
  plat::SetWorkPoolThreadCount(0);
}

}  // namespace
