#include "platform/faults.h"

#include <signal.h>
#include <sys/mman.h>
#include <sys/syscall.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <cstddef>

#include "platform/backend.h"
#include "platform/x11/x11_connection.h"

namespace plat {

namespace {

constexpr int kFaultSignals[] = {SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT};
constexpr int kFaultSignalCount = static_cast<int>(sizeof kFaultSignals / sizeof kFaultSignals[0]);

// The keeper's stack on the main thread, with a page below it that faults
// should the keeper overflow it too. Large, because the keeper writes files
// and the sanitizer builds' frames are large; untouched pages cost nothing.
constexpr size_t kStackBytes = size_t{8} << 20;

enum KeepState : int { kIdle = 0, kKeeping = 1, kKept = 2 };

std::atomic<FaultKeeper> g_keeper{nullptr};
std::atomic<unsigned> g_watchdog_seconds{30};
std::atomic<int> g_state{kIdle};
std::atomic<long> g_keeping_thread{0};
struct sigaction g_before[kFaultSignalCount];
bool g_installed = false;
void* g_stack_block = nullptr;
size_t g_stack_block_bytes = 0;
stack_t g_stack_before = {};

long ThreadId() { return static_cast<long>(syscall(SYS_gettid)); }

int IndexOf(int signal_number) {
  for (int i = 0; i < kFaultSignalCount; ++i)
    if (kFaultSignals[i] == signal_number) return i;
  return -1;
}

void SetDefault(int signal_number) {
  struct sigaction action = {};
  action.sa_handler = SIG_DFL;
  sigemptyset(&action.sa_mask);
  (void)sigaction(signal_number, &action, nullptr);
}

// Runs the keeper under the watchdog: SIGALRM's own action ends the process.
void Keep() {
  SetDefault(SIGALRM);
  sigset_t alarm_only;
  sigemptyset(&alarm_only);
  sigaddset(&alarm_only, SIGALRM);
  (void)pthread_sigmask(SIG_UNBLOCK, &alarm_only, nullptr);
  (void)alarm(g_watchdog_seconds.load());
  // The fault may have come inside Xlib, whose lock its thread then holds:
  // what the keeper would show goes nowhere rather than wait on it.
  if (CurrentBackend() == Backend::kX11) x11::ForsakeConnection();
  if (FaultKeeper keeper = g_keeper.load()) keeper();
  (void)alarm(0);
}

void OnFault(int signal_number, siginfo_t* info, void* context) {
  const long self = ThreadId();
  int idle = kIdle;
  if (g_state.compare_exchange_strong(idle, kKeeping)) {
    g_keeping_thread.store(self);
    Keep();
    g_state.store(kKept);
  } else if (g_keeping_thread.load() != self) {
    // Another thread is keeping: its work is not cut short by this fault.
    while (g_state.load() == kKeeping) {
      const timespec pause{0, 10 * 1000 * 1000};
      (void)nanosleep(&pause, nullptr);
    }
  }
  // The keeper itself faulted (an abort inside it), or the work is kept: the
  // fault goes on as if no keeper had been there.
  const int index = IndexOf(signal_number);
  if (index >= 0) {
    const struct sigaction& before = g_before[index];
    if ((before.sa_flags & SA_SIGINFO) != 0) {
      if (before.sa_sigaction != nullptr) before.sa_sigaction(signal_number, info, context);
    } else if (before.sa_handler != SIG_DFL && before.sa_handler != SIG_IGN && before.sa_handler != nullptr) {
      before.sa_handler(signal_number);
    }
  }
  // The system's own action: a fault comes again from the same instruction
  // once the handler returns; a signal that was sent is sent again (it stays
  // pending while the handler runs).
  SetDefault(signal_number);
  (void)raise(signal_number);
}

void RestoreHandlers(int count) {
  for (int i = 0; i < count; ++i) (void)sigaction(kFaultSignals[i], &g_before[i], nullptr);
}

bool SetStack() {
  const long page_size = sysconf(_SC_PAGESIZE);
  const size_t page = page_size > 0 ? static_cast<size_t>(page_size) : 4096;
  const size_t bytes = kStackBytes + page;
  void* block = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
  if (block == MAP_FAILED) return false;
  if (mprotect(block, page, PROT_NONE) != 0) {
    (void)munmap(block, bytes);
    return false;
  }
  stack_t stack = {};
  stack.ss_sp = static_cast<char*>(block) + page;
  stack.ss_size = kStackBytes;
  stack.ss_flags = 0;
  if (sigaltstack(&stack, &g_stack_before) != 0) {
    (void)munmap(block, bytes);
    return false;
  }
  g_stack_block = block;
  g_stack_block_bytes = bytes;
  return true;
}

void UnsetStack() {
  if (g_stack_block == nullptr) return;
  // Only the thread that installed the stack uses it; it is not on it here.
  if (sigaltstack(&g_stack_before, nullptr) == 0) (void)munmap(g_stack_block, g_stack_block_bytes);
  g_stack_block = nullptr;
  g_stack_block_bytes = 0;
}

}  // namespace

bool InstallFaultKeeper(FaultKeeper keeper, unsigned watchdog_seconds) {
  if (keeper == nullptr || g_installed) return false;
  g_keeper.store(keeper);
  g_watchdog_seconds.store(watchdog_seconds > 0 ? watchdog_seconds : 1);
  g_state.store(kIdle);
  g_keeping_thread.store(0);
  // Without a stack of its own the keeper still runs, on the faulting
  // thread's stack, except after a stack overflow.
  (void)SetStack();
  struct sigaction action = {};
  action.sa_sigaction = OnFault;
  sigemptyset(&action.sa_mask);
  for (int signal_number : kFaultSignals) sigaddset(&action.sa_mask, signal_number);
  action.sa_flags = SA_SIGINFO | SA_ONSTACK;
  for (int i = 0; i < kFaultSignalCount; ++i) {
    if (sigaction(kFaultSignals[i], &action, &g_before[i]) != 0) {
      RestoreHandlers(i);
      UnsetStack();
      g_keeper.store(nullptr);
      return false;
    }
  }
  g_installed = true;
  return true;
}

void RemoveFaultKeeper() {
  if (!g_installed) return;
  RestoreHandlers(kFaultSignalCount);
  UnsetStack();
  g_keeper.store(nullptr);
  g_installed = false;
}

}  // namespace plat
