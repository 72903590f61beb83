#pragma once
// The CPU quota of the process's control group, which a container or a
// service manager sets in place of (or beside) an affinity mask. Internal to
// the platform layer.
#include <string>

namespace plat {

// The processors the quota lets the process keep busy, rounded up (a quota
// of 1.5 processors gives 2), the tightest of the limits on the group's path
// to its hierarchy's root: cgroup v2's cpu.max, v1's cpu.cfs_quota_us over
// cpu.cfs_period_us. 0 when no group sets one or nothing can be read.
// `root` is put before every path read: "" for the running system, a folder
// laid out like it for tests.
int CpuQuotaProcessors(const std::string& root);

}  // namespace plat
