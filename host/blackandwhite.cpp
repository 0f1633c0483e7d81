/*
 * Switches the host's palette to black-and-white and back. EnterBlackAndWhite saves all 256
 * entries and the background, blanks every entry but white, and records the switched palette. The
 * matching LeaveBlackAndWhite copies the saved state back and clears that record.
 */
#include "host/blackandwhite.h"

#include <algorithm>
#include <iterator>

#include "host/exportoptions.h"
#include "host/registration.h"

namespace {

constexpr int kPaletteEntries = 256;

// What EnterBlackAndWhite replaced, kept until the matching LeaveBlackAndWhite.
std::uint32_t savedPalette[kPaletteEntries];
std::int16_t savedBackground = 0;
std::uint32_t* switchedPalette = nullptr;  // the palette while it is switched

}  // namespace

void EnterBlackAndWhite() {
  // A non-null switchedPalette means the palette is already switched, so a second Enter returns
  // early instead of saving the blanked palette over the original.
  if (!exportOptions.blackAndWhite || switchedPalette) return;
  auto getPalAdr = FindHostEntry<GetPalAdrProc>("_GetPalAdr@0");
  std::uint32_t* palette = getPalAdr ? getPalAdr() : nullptr;
  HeaderRec* header = _GetHeaderAdr();
  if (!palette || !header) return;
  std::copy(palette, palette + kPaletteEntries, savedPalette);
  for (int i = 0; i < kPaletteEntries; ++i) {
    if (i != kWhiteIndex) palette[i] = 0;
  }
  savedBackground = header->backgroundColour;
  header->backgroundColour = kWhiteIndex;
  switchedPalette = palette;
  Redraw();
}

void LeaveBlackAndWhite() {
  if (!switchedPalette) return;
  // The palette is restored even when no header is returned.
  std::copy(std::begin(savedPalette), std::end(savedPalette), switchedPalette);
  if (HeaderRec* header = _GetHeaderAdr()) header->backgroundColour = savedBackground;
  switchedPalette = nullptr;
  Redraw();
}
