#pragma once
// The program uses slim reader/writer locks only, always taken exclusively,
// and counting semaphores for the job group.
#include <condition_variable>
#include <cstdint>
#include <mutex>

namespace plat {

class SrwLock {
 public:
  void AcquireExclusive() { mutex_.lock(); }
  bool TryAcquireExclusive() { return mutex_.try_lock(); }
  void ReleaseExclusive() { mutex_.unlock(); }

 private:
  std::mutex mutex_;
};

// Scope guard for an SrwLock.
class SrwLockGuard {
 public:
  explicit SrwLockGuard(SrwLock& lock) : lock_(lock) { lock_.AcquireExclusive(); }
  ~SrwLockGuard() { lock_.ReleaseExclusive(); }
  SrwLockGuard(const SrwLockGuard&) = delete;
  SrwLockGuard& operator=(const SrwLockGuard&) = delete;

 private:
  SrwLock& lock_;
};

class Semaphore {
 public:
  Semaphore(int32_t initial, int32_t maximum) : count_(initial), maximum_(maximum) {}

  // Adds count (never past the maximum). Answers false when the count would pass it.
  bool Release(int32_t count = 1) {
    std::lock_guard<std::mutex> guard(mutex_);
    if (count_ + count > maximum_) return false;
    count_ += count;
    cv_.notify_all();
    return true;
  }
  void Wait() {
    std::unique_lock<std::mutex> guard(mutex_);
    cv_.wait(guard, [this] { return count_ > 0; });
    --count_;
  }
  bool TryWait() {
    std::lock_guard<std::mutex> guard(mutex_);
    if (count_ <= 0) return false;
    --count_;
    return true;
  }

 private:
  std::mutex mutex_;
  std::condition_variable cv_;
  int32_t count_;
  int32_t maximum_;
};

}  // namespace plat
