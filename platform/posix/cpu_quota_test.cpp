/*
 * Runs the quota reader on small copies of /proc and /sys laid out in a temporary folder, whose
 * path goes in as the root before every file name. The tests write the group and mount lines, then
 * change limit files and ask again, which works because each call reads the files anew. The last
 * test leaves the copies and compares the processor count with the real affinity mask and quota.
 */
#include "platform/posix/cpu_quota.h"

#include <gtest/gtest.h>
#include <sched.h>

#include <string>
#include <thread>

#include "platform/system_info.h"
#include "platform/testing/temp_folder.h"

namespace {

// A system laid out below a folder: the group lines, the mounts, and the
// limit files of the groups.
struct FakeSystem {
  tintora_test::TempFolder folder{"cpu-quota"};
  std::string Root() const { return folder.root().string(); }
  // Tests write the same path more than once and count on the new content replacing the old.
  void Write(const std::string& relative, const std::string& content) const { folder.Make(relative, content); }
};

// The first line has the optional field shared:9 before the dash, so the type has to be found from
// the dash and not at a fixed place. The ext4 line is one the search must pass over.
constexpr const char* kV2Mounts =
    "25 30 0:22 / /sys/fs/cgroup rw,nosuid,nodev,noexec,relatime shared:9 - cgroup2 cgroup2 rw,nsdelegate\n"
    "30 1 8:1 / / rw,relatime shared:1 - ext4 /dev/sda1 rw\n";

TEST(CpuQuota, CgroupV2TakesTheTightestLimitAlongThePathRoundedUp) {
  FakeSystem system;
  system.Write("proc/self/cgroup", "0::/user.slice/app.scope\n");
  system.Write("proc/self/mountinfo", kV2Mounts);
  EXPECT_EQ(plat::CpuQuotaProcessors(system.Root()), 0) << "no limit files";
  system.Write("sys/fs/cgroup/user.slice/app.scope/cpu.max", "max 100000\n");
  system.Write("sys/fs/cgroup/user.slice/cpu.max", "max 100000\n");
  EXPECT_EQ(plat::CpuQuotaProcessors(system.Root()), 0) << "max is no limit";
  // (250000 + 99999) / 100000 is 3 in whole numbers. The child's "max" gives 0 and is left out of
  // the comparison.
  system.Write("sys/fs/cgroup/user.slice/cpu.max", "250000 100000\n");
  EXPECT_EQ(plat::CpuQuotaProcessors(system.Root()), 3) << "2.5 processors round up";
  system.Write("sys/fs/cgroup/user.slice/app.scope/cpu.max", "50000 100000\n");
  EXPECT_EQ(plat::CpuQuotaProcessors(system.Root()), 1) << "half a processor is still one";
  // The child alone would allow 8, but the walk up to the mount point also finds the parent's 3.
  system.Write("sys/fs/cgroup/user.slice/app.scope/cpu.max", "800000 100000\n");
  EXPECT_EQ(plat::CpuQuotaProcessors(system.Root()), 3) << "a parent's limit binds its children";
}

TEST(CpuQuota, CgroupV1ReadsTheCpuControllersHierarchy) {
  FakeSystem system;
  // Of the three lines, just the second lists cpu among its controllers, so the other two are
  // skipped before their mounts are looked up.
  system.Write("proc/self/cgroup",
               "12:memory:/docker/abc\n"
               "4:cpu,cpuacct:/docker/abc\n"
               "1:name=systemd:/docker/abc\n");
  // The comma in "cpu,cpuacct" is part of the folder name in the mount point, while in the last
  // field it separates options.
  system.Write("proc/self/mountinfo",
               "40 30 0:35 / /sys/fs/cgroup/memory rw - cgroup cgroup rw,memory\n"
               "41 30 0:36 / /sys/fs/cgroup/cpu,cpuacct rw - cgroup cgroup rw,cpu,cpuacct\n");
  system.Write("sys/fs/cgroup/cpu,cpuacct/docker/abc/cpu.cfs_quota_us", "-1\n");
  system.Write("sys/fs/cgroup/cpu,cpuacct/docker/abc/cpu.cfs_period_us", "100000\n");
  EXPECT_EQ(plat::CpuQuotaProcessors(system.Root()), 0) << "-1 is no quota";
  system.Write("sys/fs/cgroup/cpu,cpuacct/docker/abc/cpu.cfs_quota_us", "400000\n");
  EXPECT_EQ(plat::CpuQuotaProcessors(system.Root()), 4);
  // The memory hierarchy's files say nothing about processors.
  system.Write("sys/fs/cgroup/memory/docker/abc/cpu.cfs_quota_us", "100000\n");
  system.Write("sys/fs/cgroup/memory/docker/abc/cpu.cfs_period_us", "100000\n");
  EXPECT_EQ(plat::CpuQuotaProcessors(system.Root()), 4);
}

TEST(CpuQuota, AContainersViewAndEscapedMountPoints) {
  FakeSystem system;
  // Inside a container the group's path is "/" and the hierarchy's mount
  // shows the container's own group; a mount point with a space is escaped.
  system.Write("proc/self/cgroup", "0::/\n");
  // The group path "/" does not begin with the mounted folder /kubepods/pod1, so the limit is read
  // at the mount point itself. \040 is octal for 32, a space.
  system.Write("proc/self/mountinfo",
               "25 30 0:22 /kubepods/pod1 /sys/fs/my\\040cgroup rw - cgroup2 cgroup2 rw\n");
  system.Write("sys/fs/my cgroup/cpu.max", "200000 100000\n");
  EXPECT_EQ(plat::CpuQuotaProcessors(system.Root()), 2);
}

TEST(CpuQuota, NothingToReadIsNoQuota) {
  FakeSystem system;
  EXPECT_EQ(plat::CpuQuotaProcessors(system.Root()), 0);
  system.Write("proc/self/cgroup", "0::/a\n");
  // "garbage" has no dash, and in "- - -" the dash comes before the five fields a mount needs, so
  // neither line is taken as a mount.
  system.Write("proc/self/mountinfo", "garbage\n- - -\n");
  EXPECT_EQ(plat::CpuQuotaProcessors(system.Root()), 0);
  system.Write("proc/self/mountinfo", kV2Mounts);
  // "lots" has no leading digits, so it fails as a number and counts as no limit.
  system.Write("sys/fs/cgroup/a/cpu.max", "lots 100000\n");
  EXPECT_EQ(plat::CpuQuotaProcessors(system.Root()), 0);
}

// The processor count follows the affinity mask, as under taskset -c 0-3.
TEST(ProcessorCount, FollowsTheAffinityMask) {
  const int all = plat::ProcessorCount();
  ASSERT_GE(all, 1);
  cpu_set_t mine;
  ASSERT_EQ(sched_getaffinity(0, sizeof(mine), &mine), 0);
  int seen = 0;
  // Stays -1 if the mask can't be set, which makes the comparison below fail.
  int inside = -1;
  // A pid of 0 sets the mask of the calling thread alone. Doing it in a thread that then ends
  // leaves the test's own thread with its full mask.
  std::thread([&] {
    cpu_set_t four;
    CPU_ZERO(&four);
    // The first four processors this test may run on.
    for (int cpu = 0; cpu < CPU_SETSIZE && CPU_COUNT(&four) < 4; ++cpu)
      if (CPU_ISSET(cpu, &mine)) CPU_SET(cpu, &four);
    seen = CPU_COUNT(&four);
    if (sched_setaffinity(0, sizeof(four), &four) == 0) inside = plat::ProcessorCount();
  }).join();
  const int quota = plat::CpuQuotaProcessors("");
  // The tighter of mask and quota is expected: with four processors in the mask and a quota of 2,
  // the count is 2. On a machine with fewer than four, seen is that smaller number.
  const int expected = quota > 0 && quota < seen ? quota : seen;
  EXPECT_EQ(inside, expected);
  EXPECT_LE(inside, all);
}

}  // namespace
