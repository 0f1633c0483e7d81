// The host's status line as the save drivers use it: a text with a percentage in place of its
// "!01" placeholder.
#ifndef RASQET_HOST_STATUSLINE_H
#define RASQET_HOST_STATUSLINE_H

#include <cstdint>

// Shows `text` (such as "Saving JPG file... !01%") with percent in place of "!01".
void ShowPercent(const char* text, std::uint32_t percent);

// True while the user holds Esc down.
bool EscapeHeld();

#endif
