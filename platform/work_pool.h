#pragma once
// The process-wide pool of worker threads that runs fire-and-forget work
// items. A fixed set of threads takes items from one queue, so submitting an
// item costs a queue entry and a wake-up, never a thread.
//
// A thread that waits for items it submitted (on a pool thread or not) runs
// those of them that are still queued itself instead of sleeping on them:
// waits nested inside work items then never hold every worker while the
// items they wait for sit in the queue.
#include <cstdint>

namespace plat {

// The answer of a work function is not looked at.
using WorkFunction = uint32_t (*)(void* context);

// Queues function(context). owner tags the item for RunQueuedWork (null for
// none). false when the pool cannot take the item (no worker could be
// started, or no memory for the queue); the item is then not run.
bool SubmitWork(WorkFunction function, void* context, const void* owner);

// Takes the oldest item still queued with this owner off the queue and runs
// it on the calling thread. false when no such item is queued.
bool RunQueuedWork(const void* owner);

// Worker threads the pool runs (or will start on the next submission).
int WorkPoolThreadCount();

// Test control: stops the workers once the queue is empty and has the pool
// start count of them from the next submission (count <= 0: one per
// processor). Not from a pool thread, which would wait for itself; answers
// false then and changes nothing.
bool SetWorkPoolThreadCount(int count);

// True on a worker thread of the pool.
bool IsWorkPoolThread();

}  // namespace plat
