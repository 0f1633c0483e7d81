// How the module calls the eight host operations that take arguments although the host
// exports them under @0 names: EDraw1, DevUseBitmap, DevUseColor, DevSRect, SetBMView,
// DsAbCtl, FullFileName and AddMenu. host/hostinterface.h includes this header and declares
// the eight with the two macros defined here.
//
// An @0 name promises a routine that pops nothing, yet each of them reads arguments, and how
// they travel is the host's business. So the 32-bit Windows module calls them through one
// thunk (CallHostAtZero, host/hostcallthunk.cpp) that suits every way the host may take them:
// it pushes the arguments as 32-bit words (last first, as stdcall and cdecl do), also loads
// the first three into EAX, EDX and ECX (as a register convention would take them), and puts
// the stack pointer back afterwards, whether the host popped the words or not. The module
// imports the *AtZero names, which host/cadhost.def binds to the host's exports (_EDraw1@0);
// the inline functions below keep the module's calls typed (EDraw1(entity)).
//
// Everywhere else the eight are plain imports like the other operations. A 32-bit Windows host
// that defines them (it predefines RASQET_HOST_DEFINES_OPERATIONS) makes them cdecl: a routine
// that pops nothing and reads the stack is one the thunk can call.
#ifndef RASQET_HOST_HOSTCALLATZERO_H
#define RASQET_HOST_HOSTCALLATZERO_H

#include <windows.h>

#include <cstdint>

#ifndef RASQET_HOST_IMPORT
#error "include host/hostinterface.h, which includes this header"
#endif

struct EntityRec;
struct PixelRect;

#if defined(_WIN32) && defined(__i386__) && !defined(RASQET_HOST_DEFINES_OPERATIONS)
#define RASQET_AT_ZERO_THUNKS 1
#endif

// How hostinterface.h declares the eight: RASQET_AT_ZERO_DECLARATION before the return type,
// RASQET_AT_ZERO_CONVENTION before the name. With the thunks they are the inline functions
// below, which a differing declaration there would conflict with.
#if defined(RASQET_AT_ZERO_THUNKS)
#define RASQET_AT_ZERO_DECLARATION inline
#define RASQET_AT_ZERO_CONVENTION __cdecl
#elif defined(_WIN32) && defined(__i386__)
#define RASQET_AT_ZERO_DECLARATION RASQET_HOST_IMPORT
#define RASQET_AT_ZERO_CONVENTION __cdecl
#else
#define RASQET_AT_ZERO_DECLARATION RASQET_HOST_IMPORT
#define RASQET_AT_ZERO_CONVENTION WINAPI
#endif

#if defined(RASQET_AT_ZERO_THUNKS)
extern "C" {
// The host's entry points as imported: called only through CallHostAtZero.
typedef void(WINAPI* HostAtZeroEntry)(void);
RASQET_HOST_IMPORT void WINAPI EDraw1AtZero(void);
RASQET_HOST_IMPORT void WINAPI DevUseBitmapAtZero(void);
RASQET_HOST_IMPORT void WINAPI DevUseColorAtZero(void);
RASQET_HOST_IMPORT void WINAPI DevSRectAtZero(void);
RASQET_HOST_IMPORT void WINAPI SetBMViewAtZero(void);
RASQET_HOST_IMPORT void WINAPI DsAbCtlAtZero(void);
RASQET_HOST_IMPORT void WINAPI FullFileNameAtZero(void);
RASQET_HOST_IMPORT void WINAPI AddMenuAtZero(void);

// Most argument words an @0 operation takes (SetBMView's five).
enum { kHostAtZeroMaxWords = 5 };
// Calls `entry` with words[0] to words[count - 1] as described at the top of this file;
// `words` always holds kHostAtZeroMaxWords entries, the unused ones 0.
void __cdecl CallHostAtZero(HostAtZeroEntry entry, const uint32_t* words, int count);
}

namespace hostatzero {
inline uint32_t Word(const void* address) {
  return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(address));
}
inline uint32_t Word(int value) {
  return static_cast<uint32_t>(value);
}
inline uint32_t Word(float value) {
  uint32_t bits;
  static_assert(sizeof bits == sizeof value, "a float is one word");
  __builtin_memcpy(&bits, &value, sizeof bits);
  return bits;
}
template <typename... Args>
inline void Call(HostAtZeroEntry entry, Args... args) {
  static_assert(sizeof...(Args) <= kHostAtZeroMaxWords, "too many words for the thunk");
  const uint32_t words[kHostAtZeroMaxWords] = {Word(args)...};
  CallHostAtZero(entry, words, static_cast<int>(sizeof...(Args)));
}
}  // namespace hostatzero

extern "C" {
inline void __cdecl EDraw1(const EntityRec* entity) {
  hostatzero::Call(EDraw1AtZero, entity);
}
inline void __cdecl DevUseBitmap(HDC memoryDc) {
  hostatzero::Call(DevUseBitmapAtZero, memoryDc);
}
inline void __cdecl DevUseColor(int colourIndex) {
  hostatzero::Call(DevUseColorAtZero, colourIndex);
}
inline void __cdecl DevSRect(const PixelRect* rect) {
  hostatzero::Call(DevSRectAtZero, rect);
}
inline void __cdecl SetBMView(float x0, float y0, float x1, float y1, const PixelRect* pixels) {
  hostatzero::Call(SetBMViewAtZero, x0, y0, x1, y1, pixels);
}
inline void __cdecl DsAbCtl(int id) {
  hostatzero::Call(DsAbCtlAtZero, id);
}
inline void __cdecl FullFileName(const char* source, char* destination) {
  hostatzero::Call(FullFileNameAtZero, source, destination);
}
inline void __cdecl AddMenu(const char* menuText) {
  hostatzero::Call(AddMenuAtZero, menuText);
}
}
#endif

#endif
