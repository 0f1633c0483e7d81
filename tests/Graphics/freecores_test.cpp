// FreeCores: never below one nor above the cores, and one while every core is kept busy; the
// cores this process may use (affinity, a control group's CPU quota) bound it; a system file
// that is no small regular file limits nothing and never stalls the call.
#include "Graphics/freecores.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <future>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "support/testfiles.h"

#if defined(__linux__)
#include <fcntl.h>
#include <sched.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace rasqet::test {
namespace {

using Quorvante::FreeCores;
using Quorvante::SystemFiles;

TEST(FreeCores, BetweenOneAndTheCores) {
  const std::uint32_t cores = std::max(1u, std::thread::hardware_concurrency());
  const std::uint32_t freeCores = FreeCores();
  EXPECT_GE(freeCores, 1u);
  EXPECT_LE(freeCores, cores);
}

#if defined(__linux__)
TEST(FreeCores, OneWhileEveryOtherCoreIsBusy) {
  const std::uint32_t cores = std::max(1u, std::thread::hardware_concurrency());
  std::atomic<bool> stop{false};
  std::atomic<std::uint32_t> spinning{0};
  std::vector<std::thread> spinners;
  for (std::uint32_t i = 0; i < cores; ++i) {
    spinners.emplace_back([&] {
      ++spinning;
      while (!stop.load(std::memory_order_relaxed)) {
      }
    });
  }
  while (spinning < cores) std::this_thread::yield();
  std::this_thread::sleep_for(std::chrono::milliseconds(5));
  const std::uint32_t freeCores = FreeCores();
  stop = true;
  for (std::thread& spinner : spinners) spinner.join();
  EXPECT_EQ(freeCores, 1u);
}

namespace fs = std::filesystem;

constexpr std::uint32_t kUnlimited = UINT32_MAX;

// The calling thread's affinity mask, and the CPUs in it.
cpu_set_t OwnMask() {
  cpu_set_t mask;
  CPU_ZERO(&mask);
  EXPECT_EQ(sched_getaffinity(0, sizeof mask, &mask), 0);
  return mask;
}

std::uint32_t MaskCores() {
  const cpu_set_t mask = OwnMask();
  return static_cast<std::uint32_t>(CPU_COUNT(&mask));
}

// What FreeCores answers when nothing but the affinity mask limits it and nothing else runs.
std::uint32_t AllowedCores() {
  const long online = sysconf(_SC_NPROCESSORS_ONLN);
  return std::max(1u, std::min(MaskCores(), static_cast<std::uint32_t>(std::max(1L, online))));
}

// FreeCores(files) on a thread of its own; nothing when it has not returned within a few
// seconds. The thread is then left behind: a read that hangs or spins fails the test instead
// of stopping it.
std::optional<std::uint32_t> FreeCoresWithin(const SystemFiles& files) {
  auto answer = std::make_shared<std::promise<std::uint32_t>>();
  std::future<std::uint32_t> future = answer->get_future();
  std::thread([answer, files] { answer->set_value(FreeCores(files)); }).detach();
  if (future.wait_for(std::chrono::seconds(10)) != std::future_status::ready) return std::nullopt;
  return future.get();
}

// System files of a test's own: a loadavg that shows the caller alone running, no control
// groups (until a test writes them) under fs/.
class FreeCoresFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    folder = ScratchDir() /
             ("freecores-" +
              std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    fs::create_directories(folder);
    files = {(folder / "loadavg").string(), (folder / "cgroup").string(), (folder / "fs").string()};
    WriteTextFile(files.loadavg, "0.00 0.00 0.00 1/100 4321\n");
  }

  // Writes text at a path under fs/, making its folders.
  void WriteCgroupFile(const std::string& path, const std::string& text) const {
    const fs::path name = fs::path(files.cgroupMount) / path;
    fs::create_directories(name.parent_path());
    WriteTextFile(name.string(), text);
  }

  fs::path folder;
  SystemFiles files;
};

// What stands where a system file is expected.
enum class Odd { kMissing, kEmpty, kGarbage, kFolder, kFifo, kZeroDevice, kHuge, kUnreadable };

const struct {
  Odd kind;
  const char* what;
} kOddFiles[] = {
    {Odd::kMissing, "missing"},  {Odd::kEmpty, "empty"},           {Odd::kGarbage, "garbage"},
    {Odd::kFolder, "a folder"},  {Odd::kFifo, "a FIFO"},           {Odd::kZeroDevice, "/dev/zero"},
    {Odd::kHuge, "a 2 GB file"}, {Odd::kUnreadable, "unreadable"},
};

// Puts an odd file at name in place of `text`, the file's right content, which shows through
// wherever the odd file is still read. False where this user cannot make it.
bool MakeOdd(Odd kind, const std::string& name, const std::string& text) {
  std::error_code ignored;
  fs::remove_all(name, ignored);
  fs::create_directories(fs::path(name).parent_path());
  switch (kind) {
    case Odd::kMissing:
      return true;
    case Odd::kEmpty:
      WriteTextFile(name, "");
      return true;
    case Odd::kGarbage:
      WriteTextFile(name, "the load is high today\n");
      return true;
    case Odd::kFolder:
      return fs::create_directory(name);
    case Odd::kFifo:
      return mkfifo(name.c_str(), 0600) == 0;
    case Odd::kZeroDevice:
      if (!fs::exists("/dev/zero")) return false;
      fs::create_symlink("/dev/zero", name);
      return true;
    case Odd::kHuge: {
      // Sparse: the right text, then zeros up to 2 GB that take no room.
      WriteTextFile(name, text);
      const int fd = open(name.c_str(), O_WRONLY | O_CLOEXEC);
      if (fd < 0) return false;
      const bool grown = ftruncate(fd, off_t{1} << 31) == 0;
      close(fd);
      return grown;
    }
    case Odd::kUnreadable:
      if (geteuid() == 0) return false;  // root reads anything (ctest reruns this as nobody)
      WriteTextFile(name, text);
      return chmod(name.c_str(), 0) == 0;
  }
  return false;
}

// An odd loadavg is no load: the answer is the cores this process may use. Its right text
// would say every core is busy.
TEST_F(FreeCoresFiles, OddLoadFilesCountNoLoadAndNeverStall) {
  const std::string busy = "9.00 9.00 9.00 4097/5000 4321\n";
  for (const auto& odd : kOddFiles) {
    if (!MakeOdd(odd.kind, files.loadavg, busy)) {
      std::printf("[ skipped  ] %s: cannot be made here\n", odd.what);
      continue;
    }
    EXPECT_EQ(FreeCoresWithin(files), std::optional<std::uint32_t>(AllowedCores())) << odd.what;
  }
  std::error_code ignored;
  fs::remove_all(files.loadavg, ignored);
}

// An odd list of control groups, cpu.max or v1 quota file is no quota. Their right texts
// would grant half a core.
TEST_F(FreeCoresFiles, OddQuotaFilesLimitNothingAndNeverStall) {
  struct Place {
    const char* what;
    std::string cgroups;  // the process's list of control groups; "" where the odd file is it
    std::string file;     // the odd file under fs/
    std::string text;     // its right content
    std::vector<std::pair<std::string, std::string>> others;  // files beside it under fs/
  };
  const std::vector<Place> places = {
      {"the list of groups", "", "", "0::/job\n", {{"job/cpu.max", "50000 100000\n"}}},
      {"v2 cpu.max", "0::/job\n", "job/cpu.max", "50000 100000\n", {}},
      {"v1 quota",
       "4:cpu,cpuacct:/job\n",
       "cpu,cpuacct/job/cpu.cfs_quota_us",
       "50000\n",
       {{"cpu,cpuacct/job/cpu.cfs_period_us", "100000\n"}}},
      {"v1 period",
       "4:cpu,cpuacct:/job\n",
       "cpu,cpuacct/job/cpu.cfs_period_us",
       "100000\n",
       {{"cpu,cpuacct/job/cpu.cfs_quota_us", "50000\n"}}},
  };
  for (const Place& place : places) {
    std::error_code ignored;
    fs::remove_all(files.cgroupMount, ignored);
    for (const auto& [path, text] : place.others) WriteCgroupFile(path, text);
    const std::string odd =
        place.file.empty() ? files.ownCgroups : (fs::path(files.cgroupMount) / place.file).string();
    if (!place.file.empty()) WriteTextFile(files.ownCgroups, place.cgroups);
    for (const auto& kind : kOddFiles) {
      if (!MakeOdd(kind.kind, odd, place.text)) {
        std::printf("[ skipped  ] %s: %s: cannot be made here\n", place.what, kind.what);
        continue;
      }
      EXPECT_EQ(FreeCoresWithin(files), std::optional<std::uint32_t>(AllowedCores()))
          << place.what << ": " << kind.what;
    }
    fs::remove_all(odd, ignored);
  }
}

// The right texts: a quota grants its cores rounded up, "max" and -1 none, and the least of a
// group's and its parents' quotas binds.
TEST_F(FreeCoresFiles, QuotasOfControlGroups) {
  const struct {
    const char* what;
    const char* cgroups;
    std::vector<std::pair<std::string, std::string>> files;  // under fs/
    std::uint32_t cores;
  } kCases[] = {
      {"v2 half a core", "0::/job\n", {{"job/cpu.max", "50000 100000\n"}}, 1},
      {"v2 no quota", "0::/job\n", {{"job/cpu.max", "max 100000\n"}}, kUnlimited},
      {"v2 one core", "0::/job\n", {{"job/cpu.max", "100000 100000\n"}}, 1},
      {"v2 one and a half", "0::/job\n", {{"job/cpu.max", "150000 100000\n"}}, 2},
      {"v2 a little over two", "0::/job\n", {{"job/cpu.max", "200001 100000\n"}}, 3},
      {"v2 a short period", "0::/job\n", {{"job/cpu.max", "20000 10000\n"}}, 2},
      {"v2 a parent's quota binds",
       "0::/a/b\n",
       {{"a/b/cpu.max", "max 100000\n"}, {"a/cpu.max", "100000 100000\n"}},
       1},
      {"v2 the least of the levels",
       "0::/a/b/\n",
       {{"a/b/cpu.max", "100000 100000\n"}, {"a/cpu.max", "300000 100000\n"}},
       1},
      {"v2 in a container: the group is the mount's root",
       "0::/kubepods/pod1/c1\n",
       {{"cpu.max", "50000 100000\n"}},
       1},
      {"v2 outside the namespace", "0::/../../job\n", {{"cpu.max", "50000 100000\n"}}, 1},
      {"v2 only two words", "0::/job\n", {{"job/cpu.max", "50000 100000 7\n"}}, kUnlimited},
      {"v2 a negative quota", "0::/job\n", {{"job/cpu.max", "-50000 100000\n"}}, kUnlimited},
      {"v2 a zero period", "0::/job\n", {{"job/cpu.max", "50000 0\n"}}, kUnlimited},
      {"v2 a number too large",
       "0::/job\n",
       {{"job/cpu.max", "99999999999999999999999 100000\n"}},
       kUnlimited},
      {"v1 no quota",
       "4:cpu,cpuacct:/job\n",
       {{"cpu,cpuacct/job/cpu.cfs_quota_us", "-1\n"},
        {"cpu,cpuacct/job/cpu.cfs_period_us", "100000\n"}},
       kUnlimited},
      {"v1 half a core",
       "4:cpu,cpuacct:/job\n",
       {{"cpu,cpuacct/job/cpu.cfs_quota_us", "50000\n"},
        {"cpu,cpuacct/job/cpu.cfs_period_us", "100000\n"}},
       1},
      {"v1 one and a half",
       "4:cpu:/job\n",
       {{"cpu/job/cpu.cfs_quota_us", "150000\n"}, {"cpu/job/cpu.cfs_period_us", "100000\n"}},
       2},
      {"v1 cpu last in the list",
       "4:cpuacct,cpu:/\n",
       {{"cpuacct,cpu/cpu.cfs_quota_us", "50000\n"}, {"cpuacct,cpu/cpu.cfs_period_us", "100000\n"}},
       1},
      {"v1 cpuset is not cpu",
       "3:cpuset:/job\n",
       {{"cpuset/job/cpu.cfs_quota_us", "50000\n"}, {"cpuset/job/cpu.cfs_period_us", "100000\n"}},
       kUnlimited},
      {"v1 the unified hierarchy of a mixed system has no cpu controller",
       "9:name=systemd:/\n1:cpu:/job\n0::/\n",
       {{"cpu/job/cpu.cfs_quota_us", "50000\n"}, {"cpu/job/cpu.cfs_period_us", "100000\n"}},
       1},
      {"lines the reader does not know are passed over",
       "garbage\n\n12:pids:/x\n0::/job",
       {{"job/cpu.max", "50000 100000"}},
       1},
  };
  for (const auto& c : kCases) {
    std::error_code ignored;
    fs::remove_all(files.cgroupMount, ignored);
    WriteTextFile(files.ownCgroups, c.cgroups);
    for (const auto& [path, text] : c.files) WriteCgroupFile(path, text);
    EXPECT_EQ(FreeCoresWithin(files),
              std::optional<std::uint32_t>(std::min(AllowedCores(), c.cores)))
        << c.what;
  }
}

// The load is the whole machine's: other runnable threads take cores from its count, the
// caller's own thread does not.
TEST_F(FreeCoresFiles, OtherRunnableThreadsTakeCores) {
  const std::uint32_t machine =
      static_cast<std::uint32_t>(std::max(1L, sysconf(_SC_NPROCESSORS_ONLN)));
  const std::uint32_t allowed = AllowedCores();
  const auto loadavg = [](std::uint32_t runnable) {
    return "0.50 0.40 0.30 " + std::to_string(runnable) + "/900 4321\n";
  };
  const struct {
    const char* what;
    std::string text;
    std::uint32_t cores;
  } kCases[] = {
      {"the caller alone", loadavg(1), allowed},
      {"nothing runnable", loadavg(0), allowed},
      {"one other", loadavg(2), std::max(1u, std::min(allowed, machine - 1))},
      {"every core busy", loadavg(machine + 1), 1},
      {"far more than the cores", loadavg(machine * 50), 1},
      {"no slash", "0.50 0.40 0.30 7 900\n", allowed},
      {"no runnable count", "0.50 0.40 0.30 /900\n", allowed},
      {"nothing after the slash", "0.50 0.40 0.30 9999/\n", allowed},
      {"three fields", "0.50 0.40 0.30\n", allowed},
  };
  for (const auto& c : kCases) {
    WriteTextFile(files.loadavg, c.text);
    EXPECT_EQ(FreeCoresWithin(files), std::optional<std::uint32_t>(c.cores)) << c.what;
  }
}

// The affinity mask bounds the count: pinned to one CPU, one thread; to two, two at most.
TEST_F(FreeCoresFiles, AffinityMaskBindsTheCount) {
  const cpu_set_t saved = OwnMask();
  std::vector<int> cpus;
  for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu) {
    if (CPU_ISSET(cpu, &saved)) cpus.push_back(cpu);
  }
  ASSERT_FALSE(cpus.empty());
  for (std::size_t pinned = 1; pinned <= std::min<std::size_t>(2, cpus.size()); ++pinned) {
    cpu_set_t mask;
    CPU_ZERO(&mask);
    for (std::size_t i = 0; i < pinned; ++i) CPU_SET(cpus[i], &mask);
    ASSERT_EQ(sched_setaffinity(0, sizeof mask, &mask), 0);
    const std::uint32_t own = FreeCores(files), system = FreeCores();
    ASSERT_EQ(sched_setaffinity(0, sizeof saved, &saved), 0);
    EXPECT_EQ(own, std::min<std::size_t>(pinned, AllowedCores())) << pinned << " CPUs";
    EXPECT_GE(system, 1u);
    EXPECT_LE(system, pinned);
    if (pinned == 1) {
      EXPECT_EQ(system, 1u);
    }
  }
}
#endif

}  // namespace
}  // namespace rasqet::test
