#include "platform/system_info.h"

#include <errno.h>
#include <sched.h>
#include <sys/resource.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>

#include "platform/posix/cpu_quota.h"

namespace plat {

uint64_t AvailableVirtualMemory() {
  uint64_t available = UINT64_MAX;
  long pages = sysconf(_SC_AVPHYS_PAGES);
  long page_size = sysconf(_SC_PAGESIZE);
  if (pages > 0 && page_size > 0) available = static_cast<uint64_t>(pages) * static_cast<uint64_t>(page_size);
  struct rlimit limit;
  if (getrlimit(RLIMIT_AS, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY)
    available = std::min<uint64_t>(available, limit.rlim_cur);
  return available;
}

namespace {

// The processors of the calling thread's affinity mask (the process's, when
// asked at start-up), on machines of any size; 0 when it cannot be read.
int AffinityProcessors() {
  for (int cpus = CPU_SETSIZE; cpus <= 1 << 20; cpus *= 2) {
    cpu_set_t* set = CPU_ALLOC(cpus);
    if (set == nullptr) return 0;
    const size_t size = CPU_ALLOC_SIZE(cpus);
    const int got = sched_getaffinity(0, size, set);
    const int count = got == 0 ? CPU_COUNT_S(size, set) : 0;
    CPU_FREE(set);
    if (got == 0) return count;
    if (errno != EINVAL) return 0;  // EINVAL: the kernel's mask is larger
  }
  return 0;
}

}  // namespace

int ProcessorCount() {
  int count = AffinityProcessors();
  if (count <= 0) {
    const long online = sysconf(_SC_NPROCESSORS_ONLN);
    count = online > 0 ? static_cast<int>(online) : 1;
  }
  const int quota = CpuQuotaProcessors("");
  if (quota > 0 && quota < count) count = quota;
  return count;
}

uint64_t ProcessUniqueSeed() {
  struct timespec now;
  clock_gettime(CLOCK_REALTIME, &now);
  const uint64_t nanoseconds = static_cast<uint64_t>(now.tv_sec) * 1000000000u + static_cast<uint64_t>(now.tv_nsec);
  // Two processes reading the same instant still differ by their ids; the
  // id goes high, clear of the nanoseconds that change from call to call.
  return nanoseconds ^ (static_cast<uint64_t>(static_cast<uint32_t>(getpid())) << 40);
}

}  // namespace plat
