#include "platform/posix/cpu_quota.h"

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <vector>

namespace plat {
namespace {

std::vector<std::string> Lines(const std::string& file) {
  std::vector<std::string> lines;
  std::ifstream in(file);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

std::vector<std::string> Split(const std::string& text, char separator) {
  std::vector<std::string> parts;
  std::string part;
  std::istringstream in(text);
  while (std::getline(in, part, separator)) parts.push_back(part);
  return parts;
}

// mountinfo writes space, tab, newline and backslash in paths as \ooo.
std::string Unescape(const std::string& field) {
  std::string out;
  for (size_t i = 0; i < field.size(); ++i) {
    const auto octal = [&](size_t at, char highest) { return field[at] >= '0' && field[at] <= highest; };
    if (field[i] == '\\' && i + 3 < field.size() && octal(i + 1, '3') && octal(i + 2, '7') && octal(i + 3, '7')) {
      out += static_cast<char>((field[i + 1] - '0') * 64 + (field[i + 2] - '0') * 8 + (field[i + 3] - '0'));
      i += 3;
    } else {
      out += field[i];
    }
  }
  return out;
}

bool ReadInteger(const std::string& text, int64_t& value) {
  char* end = nullptr;
  const long long v = std::strtoll(text.c_str(), &end, 10);
  if (end == text.c_str()) return false;
  value = v;
  return true;
}

// Processors for quota microseconds in each period, rounded up; 0 for none.
int Processors(int64_t quota, int64_t period) {
  if (quota <= 0 || period <= 0) return 0;
  const int64_t processors = (quota + period - 1) / period;
  return processors > 1 << 20 ? 1 << 20 : static_cast<int>(processors);
}

// cgroup v2: "max 100000" or "<quota> <period>".
int LimitV2(const std::string& folder) {
  std::ifstream in(folder + "/cpu.max");
  std::string quota, period;
  if (!(in >> quota >> period) || quota == "max") return 0;
  int64_t q = 0, p = 0;
  return ReadInteger(quota, q) && ReadInteger(period, p) ? Processors(q, p) : 0;
}

// cgroup v1: a quota of -1 means none.
int LimitV1(const std::string& folder) {
  std::ifstream quota_in(folder + "/cpu.cfs_quota_us");
  std::ifstream period_in(folder + "/cpu.cfs_period_us");
  int64_t quota = 0, period = 0;
  if (!(quota_in >> quota) || !(period_in >> period)) return 0;
  return Processors(quota, period);
}

struct Mount {
  std::string root;   // the folder of the hierarchy mounted
  std::string point;  // where it is mounted
};

// The mount of the cgroup v2 hierarchy, or of the v1 hierarchy that carries
// the cpu controller.
bool FindMount(const std::vector<std::string>& mountinfo, bool v2, Mount& mount) {
  for (const std::string& line : mountinfo) {
    const std::vector<std::string> fields = Split(line, ' ');
    size_t dash = 0;
    while (dash < fields.size() && fields[dash] != "-") ++dash;
    if (dash < 5 || dash + 3 >= fields.size()) continue;
    const std::string& type = fields[dash + 1];
    if (v2 ? type != "cgroup2" : type != "cgroup") continue;
    if (!v2) {
      bool cpu = false;
      for (const std::string& option : Split(fields[dash + 3], ',')) cpu |= option == "cpu";
      if (!cpu) continue;
    }
    mount = {Unescape(fields[3]), Unescape(fields[4])};
    return true;
  }
  return false;
}

// The tightest limit from the group's folder up to the mount point.
int LimitAlongPath(const std::string& root, const Mount& mount, const std::string& group, bool v2) {
  std::string relative = group;
  if (mount.root != "/") {
    // A mount of part of the hierarchy (a container's view): the group's
    // path lies below the mounted folder, or the process sees none of it.
    if (relative.compare(0, mount.root.size(), mount.root) == 0) {
      relative = relative.substr(mount.root.size());
    } else {
      relative.clear();
    }
  }
  std::string folder = root + mount.point;
  const std::string top = folder;
  if (!relative.empty() && relative != "/") folder += relative[0] == '/' ? relative : "/" + relative;
  int tightest = 0;
  for (;;) {
    const int limit = v2 ? LimitV2(folder) : LimitV1(folder);
    if (limit > 0 && (tightest == 0 || limit < tightest)) tightest = limit;
    if (folder.size() <= top.size()) break;
    const size_t slash = folder.rfind('/');
    if (slash == std::string::npos || slash < top.size()) break;
    folder.resize(slash);
  }
  return tightest;
}

}  // namespace

int CpuQuotaProcessors(const std::string& root) {
  const std::vector<std::string> groups = Lines(root + "/proc/self/cgroup");
  if (groups.empty()) return 0;
  const std::vector<std::string> mountinfo = Lines(root + "/proc/self/mountinfo");
  int tightest = 0;
  for (const std::string& line : groups) {
    // "<id>:<controllers>:<path>"; v2's line is "0::<path>".
    const size_t first = line.find(':');
    const size_t second = first == std::string::npos ? first : line.find(':', first + 1);
    if (second == std::string::npos) continue;
    const std::string controllers = line.substr(first + 1, second - first - 1);
    const std::string path = line.substr(second + 1);
    const bool v2 = line.compare(0, first, "0") == 0 && controllers.empty();
    if (!v2) {
      bool cpu = false;
      for (const std::string& c : Split(controllers, ',')) cpu |= c == "cpu";
      if (!cpu) continue;
    }
    Mount mount;
    if (!FindMount(mountinfo, v2, mount)) continue;
    const int limit = LimitAlongPath(root, mount, path, v2);
    if (limit > 0 && (tightest == 0 || limit < tightest)) tightest = limit;
  }
  return tightest;
}

}  // namespace plat
