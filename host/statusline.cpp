#include "host/statusline.h"

#include "host/hostinterface.h"

namespace {
// FormSt's mode for a descriptor with numbers, and the format of its one number.
constexpr int kFormatted = 11;
constexpr std::uint8_t kPercentFormat[4] = {3, 0, 5, 3};
}  // namespace

void ShowPercent(const char* text, std::uint32_t percent) {
  StatusLineDescriptor descriptor = {text, &percent, {}};
  for (int i = 0; i < 4; ++i) descriptor.format[i] = kPercentFormat[i];
  _FormSt(&descriptor, kFormatted);
}

bool EscapeHeld() {
  // The most significant bit says the key is down now.
  return (GetAsyncKeyState(VK_ESCAPE) & 0x8000) != 0;
}
