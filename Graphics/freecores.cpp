#include "Graphics/freecores.h"

#include <algorithm>
#include <cstdint>
#include <thread>

#if defined(__linux__)
#include <fcntl.h>
#include <sched.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <optional>
#include <string>
#include <vector>
#elif defined(_WIN32)
#include <windows.h>
#endif

namespace Quorvante {

const SystemFiles kSystemFiles = {"/proc/loadavg", "/proc/self/cgroup", "/sys/fs/cgroup"};

namespace {

constexpr std::uint32_t kUnlimited = UINT32_MAX;

// The machine's cores, whatever this process may use of them (the load counts the whole
// machine's threads); 1 when unknown.
std::uint32_t MachineCores() {
#if defined(__linux__)
  const long online = sysconf(_SC_NPROCESSORS_ONLN);
  if (online > 0) return static_cast<std::uint32_t>(std::min<long>(online, kUnlimited));
#endif
  return std::max(1u, std::thread::hardware_concurrency());
}

#if defined(__linux__)

// Bounded reads: /proc and /sys may be mounted over by anything, and a pipe, a device or a
// huge file there must not stall a save. These files hold a few dozen bytes.
constexpr std::size_t kSmallFile = 256;
// A process's list of control groups: a dozen v1 hierarchies with container paths.
constexpr std::size_t kCgroupList = 4096;

// The whole text of a regular file of at most `limit` bytes; nothing for anything else. Never
// blocks: opened non-blocking, and only a regular file is read.
std::optional<std::string> ReadSmallFile(const std::string& name, std::size_t limit) {
  const int fd = open(name.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return std::nullopt;
  std::optional<std::string> text;
  struct stat info;
  if (fstat(fd, &info) == 0 && S_ISREG(info.st_mode)) {
    // /proc's files say 0 bytes, so the size shows only by reading; one byte more than the
    // limit shows a file too large.
    std::string buffer(limit + 1, '\0');
    std::size_t have = 0;
    bool ended = false;
    while (have < buffer.size()) {
      const ssize_t got = read(fd, &buffer[have], buffer.size() - have);
      if (got < 0 && errno == EINTR) continue;
      if (got <= 0) {
        ended = got == 0;
        break;
      }
      have += static_cast<std::size_t>(got);
    }
    if (ended) text = buffer.substr(0, have);
  }
  close(fd);
  return text;
}

bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}

// A decimal number at text[at], which then follows it; nothing unless there are digits and
// the number stays below 2^63.
std::optional<std::uint64_t> Number(const std::string& text, std::size_t& at) {
  const std::size_t start = at;
  std::uint64_t value = 0;
  while (at < text.size() && IsDigit(text[at])) {
    if (value > (UINT64_MAX / 2 - 9) / 10) return std::nullopt;
    value = value * 10 + static_cast<std::uint64_t>(text[at++] - '0');
  }
  if (at == start) return std::nullopt;
  return value;
}

// The space-separated words of a line.
std::vector<std::string> Words(const std::string& line) {
  std::vector<std::string> words;
  std::size_t at = 0;
  while (at < line.size()) {
    const std::size_t start = line.find_first_not_of(" \t\n", at);
    if (start == std::string::npos) break;
    at = std::min(line.find_first_of(" \t\n", start), line.size());
    words.push_back(line.substr(start, at - start));
  }
  return words;
}

// A word that is a whole decimal number.
std::optional<std::uint64_t> WholeNumber(const std::string& word) {
  std::size_t at = 0;
  const auto value = Number(word, at);
  if (!value || at != word.size()) return std::nullopt;
  return value;
}

// The threads running or ready to run, the caller among them; nothing when unknown. The
// fourth field of /proc/loadavg is "runnable/total".
std::optional<std::uint64_t> RunnableThreads(const std::string& loadavg) {
  const auto text = ReadSmallFile(loadavg, kSmallFile);
  if (!text) return std::nullopt;
  const std::vector<std::string> words = Words(*text);
  if (words.size() < 4) return std::nullopt;
  std::size_t at = 0;
  const auto runnable = Number(words[3], at);
  if (!runnable || at >= words[3].size() || words[3][at] != '/') return std::nullopt;
  ++at;
  if (!Number(words[3], at) || at != words[3].size()) return std::nullopt;
  return runnable;
}

// The least of a few readings: a thread that has just woken for a moment counts as runnable
// in one of them, a thread that keeps a core busy in all. 0 when unknown.
std::uint32_t OtherRunnableThreads(const std::string& loadavg) {
  constexpr int kReadings = 3;
  std::uint64_t least = UINT64_MAX;
  for (int i = 0; i < kReadings; ++i) {
    const auto runnable = RunnableThreads(loadavg);
    if (!runnable) return 0;
    least = std::min(least, *runnable);
  }
  return least == 0 ? 0
                    : static_cast<std::uint32_t>(std::min<std::uint64_t>(least - 1, kUnlimited));
}

// Cores a quota of `quota` microseconds of CPU time in every `period` grants, rounded up: a
// quota of one and a half cores keeps a second one half busy.
std::uint32_t QuotaCores(std::uint64_t quota, std::uint64_t period) {
  if (quota == 0 || period == 0) return kUnlimited;
  return static_cast<std::uint32_t>(std::min<std::uint64_t>((quota - 1) / period + 1, kUnlimited));
}

// cgroup v2's cpu.max: "quota period", or "max period" for none.
std::uint32_t CpuMaxCores(const std::string& folder) {
  const auto text = ReadSmallFile(folder + "/cpu.max", kSmallFile);
  if (!text) return kUnlimited;
  const std::vector<std::string> words = Words(*text);
  if (words.size() != 2) return kUnlimited;
  const auto quota = WholeNumber(words[0]), period = WholeNumber(words[1]);
  return quota && period ? QuotaCores(*quota, *period) : kUnlimited;
}

// cgroup v1's cpu.cfs_quota_us (-1 for none) and cpu.cfs_period_us.
std::uint32_t CfsQuotaCores(const std::string& folder) {
  const auto quotaText = ReadSmallFile(folder + "/cpu.cfs_quota_us", kSmallFile);
  if (!quotaText) return kUnlimited;
  const std::vector<std::string> quotaWords = Words(*quotaText);
  if (quotaWords.size() != 1) return kUnlimited;
  const auto quota = WholeNumber(quotaWords[0]);  // -1 is no number: no quota
  if (!quota) return kUnlimited;
  const auto periodText = ReadSmallFile(folder + "/cpu.cfs_period_us", kSmallFile);
  if (!periodText) return kUnlimited;
  const std::vector<std::string> periodWords = Words(*periodText);
  if (periodWords.size() != 1) return kUnlimited;
  const auto period = WholeNumber(periodWords[0]);
  return period ? QuotaCores(*quota, *period) : kUnlimited;
}

// The least quota of a control group and of the groups above it, up to the hierarchy's root:
// a parent's quota binds its children. A container sees its own group as the root, where the
// path the kernel gives leads nowhere: the levels that are missing count as unlimited.
std::uint32_t HierarchyCores(const std::string& root, const std::string& path,
                             std::uint32_t (*cores)(const std::string&)) {
  std::string below = path;
  // A group outside the reader's namespace shows as "/..": only the mount's own quota is known.
  if (below.empty() || below[0] != '/' || below.find("/..") != std::string::npos) below.clear();
  while (!below.empty() && below.back() == '/') below.pop_back();
  std::uint32_t least = kUnlimited;
  while (true) {
    least = std::min(least, cores(root + below));
    if (below.empty()) return least;
    below.erase(below.find_last_of('/'));
  }
}

// Whether a comma-separated list of v1 controllers holds "cpu".
bool HasCpuController(const std::string& controllers) {
  std::size_t start = 0;
  while (true) {
    const std::size_t comma = controllers.find(',', start);
    if (controllers.compare(start, comma - start, "cpu") == 0) return true;
    if (comma == std::string::npos) return false;
    start = comma + 1;
  }
}

// The cores the CPU quota of this process's control groups grants; unlimited when none is
// set or none can be read. Lines of /proc/self/cgroup: "0::path" for the unified hierarchy
// (cgroup v2), "id:controllers:path" for a v1 hierarchy, mounted at cgroupMount/controllers.
std::uint32_t CgroupCores(const SystemFiles& files) {
  const auto text = ReadSmallFile(files.ownCgroups, kCgroupList);
  if (!text) return kUnlimited;
  std::uint32_t least = kUnlimited;
  std::size_t start = 0;
  while (start < text->size()) {
    std::size_t end = text->find('\n', start);
    if (end == std::string::npos) end = text->size();
    const std::string line = text->substr(start, end - start);
    start = end + 1;
    const std::size_t first = line.find(':');
    const std::size_t second = first == std::string::npos ? first : line.find(':', first + 1);
    if (second == std::string::npos) continue;
    const std::string id = line.substr(0, first);
    const std::string controllers = line.substr(first + 1, second - first - 1);
    const std::string path = line.substr(second + 1);
    if (id == "0" && controllers.empty()) {
      least = std::min(least, HierarchyCores(files.cgroupMount, path, CpuMaxCores));
    } else if (HasCpuController(controllers)) {
      least = std::min(least,
                       HierarchyCores(files.cgroupMount + "/" + controllers, path, CfsQuotaCores));
    }
  }
  return least;
}

// The CPUs of the calling thread's affinity mask; unlimited when unknown.
std::uint32_t AffinityCores() {
  // The mask grows with the CPUs the kernel supports: try larger ones where 1024 is too few.
  for (std::size_t cpus = CPU_SETSIZE; cpus <= 65536; cpus *= 2) {
    cpu_set_t* set = CPU_ALLOC(cpus);
    if (set == nullptr) return kUnlimited;
    const std::size_t size = CPU_ALLOC_SIZE(cpus);
    CPU_ZERO_S(size, set);
    const bool read = sched_getaffinity(0, size, set) == 0;
    const int error = errno;
    const int count = read ? CPU_COUNT_S(size, set) : 0;
    CPU_FREE(set);
    if (read) return count > 0 ? static_cast<std::uint32_t>(count) : kUnlimited;
    if (error != EINVAL) return kUnlimited;
  }
  return kUnlimited;
}

std::uint32_t AllowedCores(const SystemFiles& files) {
  return std::min(AffinityCores(), CgroupCores(files));
}

std::uint32_t OtherBusyCores(const SystemFiles& files, std::uint32_t /*machineCores*/) {
  return OtherRunnableThreads(files.loadavg);
}

#elif defined(_WIN32)

std::uint32_t AllowedCores(const SystemFiles&) {
  DWORD_PTR process = 0, system = 0;
  if (!GetProcessAffinityMask(GetCurrentProcess(), &process, &system)) return kUnlimited;
  std::uint32_t count = 0;
  for (; process != 0; process &= process - 1) ++count;
  return count > 0 ? count : kUnlimited;
}

std::uint64_t Ticks(const FILETIME& time) {
  return (static_cast<std::uint64_t>(time.dwHighDateTime) << 32) | time.dwLowDateTime;
}

// The cores that other programs keep busy: the busy share of all cores' time over a short
// sample (the caller sleeps through it), as whole cores; 0 when unknown. The system's times
// advance by clock ticks of about 16 ms, so the sample spans at least one.
std::uint32_t OtherBusyCores(const SystemFiles&, std::uint32_t machineCores) {
  FILETIME idle[2], kernel[2], user[2];
  if (!GetSystemTimes(&idle[0], &kernel[0], &user[0])) return 0;
  Sleep(20);
  if (!GetSystemTimes(&idle[1], &kernel[1], &user[1])) return 0;
  // Kernel time includes the idle time.
  const std::uint64_t total =
      (Ticks(kernel[1]) - Ticks(kernel[0])) + (Ticks(user[1]) - Ticks(user[0]));
  const std::uint64_t idled = Ticks(idle[1]) - Ticks(idle[0]);
  if (total == 0 || idled > total) return 0;
  const std::uint64_t busy = total - idled;
  return static_cast<std::uint32_t>((busy * machineCores + total / 2) / total);
}

#else

std::uint32_t AllowedCores(const SystemFiles&) {
  return kUnlimited;
}

std::uint32_t OtherBusyCores(const SystemFiles&, std::uint32_t) {
  return 0;
}

#endif

}  // namespace

std::uint32_t FreeCores(const SystemFiles& files) {
  const std::uint32_t machine = MachineCores();
  const std::uint32_t allowed = std::min(AllowedCores(files), machine);
  if (allowed <= 1) return 1;
  // The load is the whole machine's: the cores it leaves free may be fewer than ours, or more
  // where a quota or a mask keeps this process to a part of a busy machine.
  const std::uint32_t others = OtherBusyCores(files, machine);
  const std::uint32_t machineFree = machine > others ? machine - others : 1;
  return std::min(allowed, machineFree);
}

std::uint32_t FreeCores() {
  return FreeCores(kSystemFiles);
}

}  // namespace Quorvante
