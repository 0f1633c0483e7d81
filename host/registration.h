// The module's registration with the host: one static block naming its commands, their
// handlers, the event hook and the menu, plus the two export formats.
#ifndef RASQET_HOST_REGISTRATION_H
#define RASQET_HOST_REGISTRATION_H

#include "host/hostinterface.h"

// Fills in the instance handle, registers the block and then the JPEG and PNG exports.
void RegisterExtension(HINSTANCE instance);
// Withdraws the block registered by RegisterExtension.
void UnregisterExtension();

// The block as registered; the host writes its own module handle into it.
const XPRegBlock& RegistrationBlock();

// An optional entry point of the host ("_GetSysVAdr@4", "_GetPalAdr@0"), looked up by name in
// the module whose handle the host wrote into the block; null when the host has none.
template <typename Routine>
Routine FindHostEntry(const char* name) {
  HMODULE hostModule = RegistrationBlock().hostModule;
  FARPROC entry = hostModule ? GetProcAddress(hostModule, name) : nullptr;
  // The void(*)() step is the portable way between two unrelated function pointer types.
  return reinterpret_cast<Routine>(reinterpret_cast<void (*)()>(entry));
}

#endif
