#include "platform/work_pool.h"

#include <condition_variable>
#include <cstddef>
#include <exception>
#include <mutex>
#include <new>
#include <thread>
#include <vector>

#include "platform/system_info.h"

namespace plat {
namespace {

thread_local bool t_pool_thread = false;

struct WorkEntry {
  WorkFunction function = nullptr;  // null: taken by RunQueuedWork, waiting to be passed over
  void* context = nullptr;
  const void* owner = nullptr;
};

class WorkPool {
 public:
  ~WorkPool() { StopWorkers(); }

  bool Submit(WorkFunction function, void* context, const void* owner) {
    if (function == nullptr) return false;
    std::lock_guard<std::mutex> guard(mutex_);
    if (threads_.empty() && !StartWorkersLocked()) return false;
    if (size_ == ring_.size() && !GrowLocked()) return false;
    ring_[(head_ + size_) & (ring_.size() - 1)] = WorkEntry{function, context, owner};
    ++size_;
    ++live_;
    // Each wake-up is a system call, so the submitting thread wakes one
    // sleeper at most; a woken worker that finds more entries wakes the next.
    if (waking_ == 0) WakeOneLocked();
    return true;
  }

  bool RunQueued(const void* owner) {
    WorkEntry entry;
    {
      std::lock_guard<std::mutex> guard(mutex_);
      const size_t mask = ring_.size() - 1;
      size_t i = 0;
      while (i < size_) {
        WorkEntry& slot = ring_[(head_ + i) & mask];
        if (slot.function != nullptr && slot.owner == owner) break;
        ++i;
      }
      if (i == size_) return false;
      WorkEntry& slot = ring_[(head_ + i) & mask];
      entry = slot;
      slot.function = nullptr;
      --live_;
      TrimLocked();
    }
    entry.function(entry.context);
    return true;
  }

  int ThreadCount() {
    std::lock_guard<std::mutex> guard(mutex_);
    if (!threads_.empty()) return static_cast<int>(threads_.size());
    return WantedCountLocked();
  }

  bool SetThreadCount(int count) {
    if (t_pool_thread) return false;
    StopWorkers();
    std::lock_guard<std::mutex> guard(mutex_);
    wanted_ = count > 0 ? count : 0;
    return true;
  }

 private:
  int WantedCountLocked() const {
    if (wanted_ > 0) return wanted_;
    int processors = ProcessorCount();
    return processors > 0 ? processors : 1;
  }

  bool StartWorkersLocked() {
    const int count = WantedCountLocked();
    try {
      threads_.reserve(static_cast<size_t>(count));
      for (int i = 0; i < count; ++i) threads_.emplace_back([this] { WorkerLoop(); });
    } catch (const std::exception&) {
      // Runs with the workers that did start; none at all refuses the item.
    }
    return !threads_.empty();
  }

  // Lets the workers empty the queue, then ends them.
  void StopWorkers() {
    std::vector<std::thread> threads;
    {
      std::lock_guard<std::mutex> guard(mutex_);
      stopping_ = true;
      threads.swap(threads_);
      wake_.notify_all();
    }
    for (std::thread& thread : threads) thread.join();
    std::lock_guard<std::mutex> guard(mutex_);
    stopping_ = false;
    waking_ = 0;
  }

  void WorkerLoop() {
    t_pool_thread = true;
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
      ++idle_;
      while (live_ == 0 && !stopping_) {
        wake_.wait(lock);
        // Also on a spurious wake-up: counting too few wakers on their way
        // only costs an extra wake-up, too many would leave entries waiting.
        if (waking_ > 0) --waking_;
      }
      --idle_;
      if (live_ == 0) return;
      // The head is never a passed-over entry (TrimLocked), so it is live.
      WorkEntry entry = ring_[head_];
      ring_[head_].function = nullptr;
      --live_;
      TrimLocked();
      if (live_ > waking_) WakeOneLocked();
      lock.unlock();
      entry.function(entry.context);
      lock.lock();
    }
  }

  void WakeOneLocked() {
    if (idle_ > waking_) {
      ++waking_;
      wake_.notify_one();
    }
  }

  // Drops taken entries from both ends of the queue.
  void TrimLocked() {
    const size_t mask = ring_.size() - 1;
    while (size_ > 0 && ring_[head_].function == nullptr) {
      head_ = (head_ + 1) & mask;
      --size_;
    }
    while (size_ > 0 && ring_[(head_ + size_ - 1) & mask].function == nullptr) --size_;
    if (size_ == 0) head_ = 0;
  }

  bool GrowLocked() {
    std::vector<WorkEntry> grown;
    try {
      grown.resize(ring_.empty() ? 64 : ring_.size() * 2);
    } catch (const std::bad_alloc&) {
      return false;
    }
    const size_t mask = ring_.size() - 1;
    for (size_t i = 0; i < size_; ++i) grown[i] = ring_[(head_ + i) & mask];
    ring_.swap(grown);
    head_ = 0;
    return true;
  }

  std::mutex mutex_;
  std::condition_variable wake_;
  std::vector<WorkEntry> ring_;  // a power of two long once anything was queued
  size_t head_ = 0;
  size_t size_ = 0;  // entries from the head, passed-over ones included
  size_t live_ = 0;  // entries still to run
  size_t idle_ = 0;    // workers waiting for an entry
  size_t waking_ = 0;  // of them, woken and not yet back
  std::vector<std::thread> threads_;
  int wanted_ = 0;  // 0: one per processor
  bool stopping_ = false;
};

WorkPool& Pool() {
  static WorkPool pool;
  return pool;
}

}  // namespace

bool SubmitWork(WorkFunction function, void* context, const void* owner) {
  return Pool().Submit(function, context, owner);
}

bool RunQueuedWork(const void* owner) { return Pool().RunQueued(owner); }

int WorkPoolThreadCount() { return Pool().ThreadCount(); }

bool SetWorkPoolThreadCount(int count) { return Pool().SetThreadCount(count); }

bool IsWorkPoolThread() { return t_pool_thread; }

}  // namespace plat
