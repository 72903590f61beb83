#include "platform/faults.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <thread>

namespace {

// Each case runs in a child process of its own, which the fault ends.
class FaultKeeperTest : public ::testing::Test {
 protected:
  void SetUp() override { GTEST_FLAG_SET(death_test_style, "threadsafe"); }
};

void Say(const char* text) { (void)!write(2, text, std::strlen(text)); }

// The faults start from the system's own actions, not a sanitizer's.
void DefaultActions() {
  for (int signal_number : {SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT, SIGALRM}) signal(signal_number, SIG_DFL);
}

// A real bad access, which no sanitizer takes for its own: a store to a page
// that may not be written.
void StoreToForbiddenPage() {
  void* page = mmap(nullptr, 4096, PROT_READ, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (page == MAP_FAILED) return;
  *static_cast<volatile int*>(page) = 1;
}

void KeepBySaying() { Say("kept\n"); }

int Deeper(volatile int* depth) {
  if (*depth < 0) return 0;
  volatile char frame[4096];
  frame[0] = static_cast<char>(*depth);
  *depth = *depth + 1;
  return Deeper(depth) + frame[0];
}

// In the child: the system's own actions, the keeper, then the fault: a
// signal raised, a real bad store, or a stack overflow of the thread that
// installed the keeper (which runs on a stack of its own).
constexpr int kBadStore = 0;
constexpr int kStackOverflow = -1;
void FaultWith(plat::FaultKeeper keeper, int fault, unsigned watchdog_seconds = 5) {
  DefaultActions();
  if (!plat::InstallFaultKeeper(keeper, watchdog_seconds)) _exit(2);
  if (fault == kBadStore) {
    StoreToForbiddenPage();
  } else if (fault == kStackOverflow) {
    volatile int depth = 0;
    (void)Deeper(&depth);
  } else {
    raise(fault);
  }
}

TEST_F(FaultKeeperTest, EachFaultRunsTheKeeperOnceAndEndsAsTheSystemEndsIt) {
  for (int signal_number : {SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT}) {
    EXPECT_EXIT(FaultWith(&KeepBySaying, signal_number), ::testing::KilledBySignal(signal_number), "^kept\n$")
        << signal_number;
  }
  EXPECT_EXIT(FaultWith(&KeepBySaying, kBadStore), ::testing::KilledBySignal(SIGSEGV), "^kept\n$") << "a bad store";
}

void EarlierHandler(int) {
  Say("earlier\n");
  _exit(3);
}

TEST_F(FaultKeeperTest, TheFaultGoesOnToWhatHandledItBeforeAndNothingOnceRemoved) {
  EXPECT_EXIT(
      {
        DefaultActions();
        signal(SIGSEGV, EarlierHandler);
        if (!plat::InstallFaultKeeper(&KeepBySaying, 5)) _exit(2);
        StoreToForbiddenPage();
      },
      ::testing::ExitedWithCode(3), "^kept\nearlier\n$");
  EXPECT_EXIT(
      {
        DefaultActions();
        if (!plat::InstallFaultKeeper(&KeepBySaying, 5)) _exit(2);
        plat::RemoveFaultKeeper();
        StoreToForbiddenPage();
      },
      ::testing::KilledBySignal(SIGSEGV), "^$");
}

void HangForever() {
  Say("keeping\n");
  for (;;) pause();
}
void FaultInsideTheKeeper() {
  Say("kept\n");
  StoreToForbiddenPage();
}
void AbortInsideTheKeeper() {
  Say("kept\n");
  abort();
}

TEST_F(FaultKeeperTest, AKeeperThatHangsOrFaultsStillEndsTheProcess) {
  struct Case {
    const char* label;
    plat::FaultKeeper keeper;
    int fault;
    unsigned watchdog_seconds;
    int ending;
    const char* said;
  };
  const Case cases[] = {
      {"the watchdog", &HangForever, SIGSEGV, 1, SIGALRM, "^keeping\n$"},
      {"a bad store while keeping", &FaultInsideTheKeeper, SIGFPE, 5, SIGSEGV, "^kept\n$"},
      {"an abort while keeping", &AbortInsideTheKeeper, kBadStore, 5, SIGABRT, "^kept\n$"},
  };
  for (const Case& c : cases) {
    EXPECT_EXIT(FaultWith(c.keeper, c.fault, c.watchdog_seconds), ::testing::KilledBySignal(c.ending), c.said)
        << c.label;
  }
}

// Another thread faults while the keeper works: the keeper still finishes.
std::atomic<bool> g_fault_now{false};
void FaultWhenTold() {
  while (!g_fault_now.load()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  StoreToForbiddenPage();
}
void KeepWhileAnotherThreadFaults() {
  g_fault_now.store(true);
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  Say("kept\n");
}

TEST_F(FaultKeeperTest, AFaultOfAnotherThreadWaitsForTheKeeper) {
  EXPECT_EXIT(
      {
        std::thread other(FaultWhenTold);
        other.detach();
        FaultWith(&KeepWhileAnotherThreadFaults, SIGBUS);
      },
      [](int status) { return WIFSIGNALED(status) && (WTERMSIG(status) == SIGBUS || WTERMSIG(status) == SIGSEGV); },
      "^kept\n$");
}

TEST_F(FaultKeeperTest, AStackOverflowIsKeptFrom) {
  EXPECT_EXIT(FaultWith(&KeepBySaying, kStackOverflow), ::testing::KilledBySignal(SIGSEGV), "^kept\n$");
}

}  // namespace
