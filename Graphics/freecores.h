// How many cores a job could have right now without taking one from another busy thread. On a
// machine whose other cores are busy, worker threads only share the caller's core and the
// other programs' (measured: two threads 4-13% slower than one on two cores with one busy).
#ifndef QUORVANTE_FREECORES_H
#define QUORVANTE_FREECORES_H

#include <cstdint>
#include <string>

namespace Quorvante {

// The cores this process may use (its affinity mask and, on Linux, its control groups' CPU
// quota, the least of them), no more than the machine's cores that other threads leave free;
// at least 1. The load is on Linux the kernel's count of runnable threads (/proc/loadavg)
// besides the caller's own; on Windows the busy share of all cores over a short sample.
std::uint32_t FreeCores();

// Where Linux keeps the counts FreeCores reads; tests point them at files of their own. Each
// is read in one small bounded read: anything else (a pipe, a device, a huge or garbled file)
// counts as unknown, and an unknown count limits nothing. Unused on other systems.
struct SystemFiles {
  std::string loadavg;      // "runnable/total" threads in its fourth field
  std::string ownCgroups;   // this process's control groups, "id:controllers:path" a line
  std::string cgroupMount;  // where the control group hierarchies are mounted
};
extern const SystemFiles kSystemFiles;  // the system's own

std::uint32_t FreeCores(const SystemFiles& files);

}  // namespace Quorvante

#endif
