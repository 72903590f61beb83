#pragma once
// Test support: a gate that holds work items on their threads until the test
// opens it, so a test can see what is in flight. Only tests include this.
#include <condition_variable>
#include <mutex>

namespace tintora_test {

class Gate {
 public:
  void Open() {
    std::lock_guard<std::mutex> guard(mutex_);
    open_ = true;
    cv_.notify_all();
  }
  void Pass() {
    std::unique_lock<std::mutex> guard(mutex_);
    cv_.wait(guard, [this] { return open_; });
  }

 private:
  std::mutex mutex_;
  std::condition_variable cv_;
  bool open_ = false;
};

}  // namespace tintora_test
