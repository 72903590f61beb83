#include "framework/core/job_group.h"

#include <new>

#include "framework/core/memory_hooks.h"
#include "platform/work_pool.h"

int32_t MultithreadingEnabled = 1;
int32_t WorkerCount = 1;

namespace {

constexpr int32_t kSemaphoreMaximum = 10000;

// Hands the record to the pool; a record the pool refuses runs here at once,
// so it is still counted as ended and Wait still returns.
void SubmitRecord(WorkItemRecord* record) {
  if (!plat::SubmitWork(RunWorkItem, record, record->job)) RunWorkItem(record);
}

// An item queued from a pool thread is part of an item already running in
// parallel: splitting it further would only queue it behind the other
// workers' items while this worker waits for it.
bool RunsInline() { return MultithreadingEnabled == 0 || plat::IsWorkPoolThread(); }

}  // namespace

uint32_t RunWorkItem(void* context) {
  auto* record = static_cast<WorkItemRecord*>(context);
  if (record == nullptr) return 0;
  if (record->twoArguments != 0) {
    record->function.two(record->first, record->second);
  } else {
    record->function.one(record->second);
  }
  if (record->job != nullptr) record->job->EndItem();  // the application's own items have none
  MemFree(record);
  return 1;
}

WorkJob::WorkJob(uint32_t limit) : limit_(limit == 0 ? 1 : limit), semaphore_(0, kSemaphoreMaximum) {}

ResultCode WorkJob::Queue(WorkItemFunction function, void* first, void* second) {
  if (RunsInline()) {
    function(first, second);
    return kResultSuccess;
  }
  void* block = MemAlloc(sizeof(WorkItemRecord));
  if (block == nullptr) return kResultOutOfMemory;
  auto* record = new (block) WorkItemRecord{};
  record->function.two = function;
  record->twoArguments = 1;
  record->first = first;
  record->second = second;
  record->job = this;
  BeginItem();
  SubmitRecord(record);
  return kResultSuccess;
}

ResultCode WorkJob::QueueCall(WorkCallFunction function, void* argument) {
  if (RunsInline()) {
    function(argument);
    return kResultSuccess;
  }
  void* block = MemAlloc(sizeof(WorkItemRecord));
  if (block == nullptr) return kResultOutOfMemory;
  auto* record = new (block) WorkItemRecord{};
  record->function.one = function;
  record->twoArguments = 0;
  record->first = nullptr;
  record->second = argument;
  record->job = this;
  BeginItem();
  SubmitRecord(record);
  return kResultSuccess;
}

void WorkJob::BeginItem() {
  stateLock_.AcquireExclusive();
  ++inFlight_;
  if (inFlight_ >= WaitThreshold()) {
    // Raised before the state lock is dropped, so an item that ends in
    // between already sees a sleeper to wake.
    blocked_.fetch_add(1);
    stateLock_.ReleaseExclusive();
    SleepOnSemaphore();
    stateLock_.AcquireExclusive();
    TakeBlockedOff();
  }
  stateLock_.ReleaseExclusive();
}

void WorkJob::EndItem() {
  stateLock_.AcquireExclusive();
  if (inFlight_ != 0) {
    --inFlight_;
    if ((inFlight_ == 0 && waiting_ != 0) || inFlight_ == WaitThreshold() - 1) {
      releaseLock_.AcquireExclusive();
      const int32_t sleepers = blocked_.load();
      if (sleepers > 0) {
        semaphore_.Release(sleepers);
        blocked_.store(0);
      }
      releaseLock_.ReleaseExclusive();
    }
  }
  stateLock_.ReleaseExclusive();
}

void WorkJob::Wait() {
  stateLock_.AcquireExclusive();
  if (inFlight_ > 0) {
    waiting_ = 1;
    blocked_.fetch_add(1);
    stateLock_.ReleaseExclusive();
    SleepOnSemaphore();
    stateLock_.AcquireExclusive();
    TakeBlockedOff();
  }
  inFlight_ = 0;
  waiting_ = 0;
  stateLock_.ReleaseExclusive();
}

// The semaphore lives as long as the job group; nothing is left to give back.
void WorkJob::Close() {}

uint32_t WorkJob::InFlight() {
  plat::SrwLockGuard guard(stateLock_);
  return inFlight_;
}

void WorkJob::SleepOnSemaphore() {
  while (!semaphore_.TryWait()) {
    if (!plat::RunQueuedWork(this)) {
      // Every item still to end is running on another thread.
      semaphore_.Wait();
      return;
    }
  }
}

void WorkJob::TakeBlockedOff() {
  plat::SrwLockGuard guard(releaseLock_);
  if (blocked_.load() > 0) blocked_.fetch_sub(1);
}
