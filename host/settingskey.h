// Where the module's settings live: the registry key path under HKEY_CURRENT_USER and the
// requests the host's RMGetValue and RMSetValue take.
#ifndef RASQET_HOST_SETTINGSKEY_H
#define RASQET_HOST_SETTINGSKEY_H

#include <cstddef>
#include <cstdint>

#include "host/hostinterface.h"

// The module's own subkey below the host's key path.
extern const char kSettingsSubkey[];

// Bytes a key path takes at most, terminator included: the event hook's buffer. The commands'
// buffers are a byte longer; cutting every path to this one size keeps the key the hook reads
// the same as the one the commands write.
constexpr std::size_t kKeyPathCapacity = 255;

// Writes "<host key path>\XP\Morvel\RASQET (CadHost)\" into buffer. A host key path too long
// is cut so that the whole path fits in kKeyPathCapacity bytes (and in the buffer).
void BuildKeyPath(char* buffer, std::size_t bufferSize);

// A request for the binary value `valueName` of `size` bytes at `data` under keyPath.
RMValueSpec SettingRequest(const char* keyPath, const char* valueName, void* data,
                           std::int32_t size);

#endif
