// Black-and-white output: while a section command runs with blackAndWhite set, every palette
// entry but white (15) is black and the background is white, so the host draws black on white.
#ifndef RASQET_HOST_BLACKANDWHITE_H
#define RASQET_HOST_BLACKANDWHITE_H

#include <cstdint>

// The palette index drawn as white, and the background of black-and-white output.
constexpr std::int32_t kWhiteIndex = 15;

// Switches the host's palette and background when blackAndWhite is set and the host offers
// its palette; otherwise does nothing.
void EnterBlackAndWhite();
// Restores what the matching EnterBlackAndWhite switched, if it switched anything.
void LeaveBlackAndWhite();

#endif
