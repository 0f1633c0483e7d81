// How the host calls the module's routines: command handlers, the start-up routine, export
// routines, the event hook, prompt steps, DLScan callbacks and dialog routines. They are
// stdcall (host/hostinterface.h): each takes its own arguments off the stack (ret N).
//
// Our host shares that header with the module, so the compiler cannot see a module built with
// another convention. cadhost.exe (32-bit Windows) therefore calls each routine through a
// thunk (callcheckthunk.cpp) that measures how far the stack pointer moved across the call
// and warns when it is not where a stdcall routine of that many arguments leaves it; the
// thunk puts the stack pointer back itself, so the session goes on. Elsewhere the call is a
// plain one.
#ifndef RASQET_STANDIN_CADHOST_ROUTINECALL_H
#define RASQET_STANDIN_CADHOST_ROUTINECALL_H

#include <cstdint>
#include <string>
#include <type_traits>

#include "host/hostinterface.h"

#if defined(_WIN32) && defined(__i386__)
#define RASQET_CHECKED_ROUTINE_CALLS 1

extern "C" {
// Pushes words[count - 1] to words[0] (the stack aligned to 16 bytes at the call), calls
// `routine` and returns its EAX; *popped is the bytes of arguments the routine took off the
// stack (4 * count for stdcall, 0 for cdecl).
std::uint32_t __cdecl CallCountingPops(void (*routine)(), const std::uint32_t* words, int count,
                                       std::int32_t* popped);
}

namespace rasqethost {

// Warns (once for each routine) that `what` took `popped` bytes off the stack, not `expected`.
void ReportUnbalancedCall(const std::string& what, void (*routine)(), int expected, int popped);

inline std::uint32_t RoutineWord(int value) {
  return static_cast<std::uint32_t>(value);
}
inline std::uint32_t RoutineWord(const void* address) {
  return static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(address));
}

}  // namespace rasqethost
#endif

namespace rasqethost {

// Calls the module's `routine` with `args`; `what` names it in a warning (any string type:
// it is converted only then).
template <typename What, typename R, typename... Params, typename... Args>
R CallRoutine(const What& what, R(WINAPI* routine)(Params...), Args... args) {
  static_assert(sizeof...(Params) == sizeof...(Args), "one argument for each parameter");
#if defined(RASQET_CHECKED_ROUTINE_CALLS)
  static_assert(std::is_void<R>::value || std::is_same<R, int>::value, "EAX holds the result");
  const std::uint32_t words[sizeof...(Params) + 1] = {RoutineWord(static_cast<Params>(args))..., 0};
  const auto entry = reinterpret_cast<void (*)()>(routine);
  std::int32_t popped = 0;
  const std::uint32_t result =
      CallCountingPops(entry, words, static_cast<int>(sizeof...(Params)), &popped);
  const int expected = static_cast<int>(4 * sizeof...(Params));
  if (popped != expected) ReportUnbalancedCall(std::string(what), entry, expected, popped);
  if constexpr (std::is_void<R>::value) {
    (void)result;
  } else {
    return static_cast<R>(result);
  }
#else
  (void)what;
  return routine(static_cast<Params>(args)...);
#endif
}

}  // namespace rasqethost

#endif
