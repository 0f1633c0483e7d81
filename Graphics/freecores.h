// How many cores a job could have right now without taking one from another busy thread. On a
// machine whose other cores are busy, worker threads only share the caller's core and the
// other programs' (measured: two threads 4-13% slower than one on two cores with one busy).
#ifndef QUORVANTE_FREECORES_H
#define QUORVANTE_FREECORES_H

#include <cstdint>

namespace Quorvante {

// The cores, less the threads of the whole system that run or wait to run besides the
// caller's own; at least 1. On Linux from the kernel's count of runnable threads
// (/proc/loadavg); elsewhere, where no such count is at hand, every core.
std::uint32_t FreeCores();

}  // namespace Quorvante

#endif
