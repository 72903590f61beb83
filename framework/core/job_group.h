#pragma once
// Pixel work is split into items that run on the work pool: bands and tiles
// of a stroke, passes of a blur. A WorkJob queues each item of one batch,
// counts the items in flight and lets its creator wait until all of them have
// ended. With multithreading switched off, and on a thread of the pool (an
// item that splits its own work), the same calls run each item at once on the
// calling thread, so callers keep one code path.
//
// Groups are independent: a group's Wait covers only the items queued on it,
// and several groups (of one thread or of several) may have items in flight
// at once.
//
// Usage: construct with -1 on the caller's stack, queue the items, Wait,
// Close. What an item points to must stay alive until Wait returns.
#include <atomic>
#include <cstdint>

#include "framework/core/result_codes.h"
#include "platform/locks.h"

// The program-wide multithreading switch, 1 from the start. Start-up sets it
// from the user's preference and the preferences page when the option
// changes; callers read it to decide how finely to split their work.
extern int32_t MultithreadingEnabled;

// The number of workers, 1 from the start; the after-start-up step sets it to
// the processor count (at least 1). Callers size their batches from it, for
// example min(2 x WorkerCount + 1, 16) bands, and use one band when it is 1.
extern int32_t WorkerCount;

// The answers of item functions are not looked at. Arguments are pointer
// sized: callers pass the object and the record an item works on.
using WorkItemFunction = ResultCode (*)(void* first, void* second);
using WorkCallFunction = ResultCode (*)(void* argument);

class WorkJob;

// One queued item; allocated with MemAlloc by the queuing thread and freed by
// the thread that ran it.
struct WorkItemRecord {
  union {
    WorkItemFunction two;
    WorkCallFunction one;
  } function;
  int32_t twoArguments;  // 1 from WorkJob::Queue, 0 from WorkJob::QueueCall
  void* first;
  void* second;  // the only argument of a one-argument function
  WorkJob* job;
};

// The pool's callback: runs the record's function, ends the item in its job
// group, frees the record. 1; 0 for a null record.
uint32_t RunWorkItem(void* record);

class WorkJob {
 public:
  // limit: when this many items are in flight the queuing thread waits for
  // one to end; 0xFFFFFFFF (-1) means no limit, 0 is taken as 1.
  explicit WorkJob(uint32_t limit);
  WorkJob(const WorkJob&) = delete;
  WorkJob& operator=(const WorkJob&) = delete;

  // function(first, second) on the pool, or at once when multithreading is
  // off or the caller is a pool thread. 5 when the item record cannot be
  // allocated (the item is then not run); else 0.
  ResultCode Queue(WorkItemFunction function, void* first, void* second);
  // The same for a one-argument function.
  ResultCode QueueCall(WorkCallFunction function, void* argument);

  // Returns when every item queued on this group so far has ended. Items of
  // this group that no worker has taken yet are run on the calling thread
  // meanwhile; other groups' items are left to the workers.
  void Wait();

  // The last call on a job group.
  void Close();

  // Counts one item in flight; waits while the limit is reached.
  void BeginItem();
  // Counts one item as ended and wakes the waiting thread when needed.
  void EndItem();

  // Items counted in flight, and threads sleeping on the group.
  uint32_t InFlight();
  int32_t Blocked() const { return blocked_.load(); }

 private:
  // In-flight count from which the queuing thread waits. A limit of 1 would
  // have the first item wait for itself; it runs the items one at a time.
  uint32_t WaitThreshold() const { return limit_ < 2 ? 2 : limit_; }
  // Sleeps until the semaphore is released, running this group's queued
  // items on this thread while there are any.
  void SleepOnSemaphore();
  void TakeBlockedOff();

  uint32_t inFlight_ = 0;
  uint32_t limit_;
  plat::SrwLock stateLock_;  // guards inFlight_ and waiting_; taken before releaseLock_
  int32_t waiting_ = 0;
  plat::Semaphore semaphore_;
  plat::SrwLock releaseLock_;  // guards the release of the semaphore and blocked_
  std::atomic<int32_t> blocked_{0};
};
