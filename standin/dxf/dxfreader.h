// Reads an ASCII DXF drawing (R12 to R2018) into a drawing, group by group as the file
// streams past. Layers come from the LAYER table (a layer that is off or frozen is hidden);
// entities from the ENTITIES section, block references expanded from the BLOCKS section.
// What can be drawn becomes host entities of the kinds the host knows (see dxfentities.h);
// other kinds are skipped and counted. Comments (999) may stand anywhere; sections, tables
// and objects not needed here are read past.
#ifndef RASQET_STANDIN_DXF_DXFREADER_H
#define RASQET_STANDIN_DXF_DXFREADER_H

#include <cstddef>
#include <cstdint>
#include <istream>
#include <map>
#include <string>

#include "standin/drawing/drawing.h"

namespace rasqethost {

struct DxfResult {
  bool ok = false;
  std::string error;                   // "FILE:LINE: what" when not ok
  std::map<std::string, int> skipped;  // entity names read past, with their counts
  std::map<std::string, int> drawn;    // entities of the ENTITIES section drawn, by name
  // Characters of text the font has no glyph for, drawn as '?': counted where the text is
  // read, once for a block's text however often the block is placed.
  size_t unknownCharacters = 0;
};

struct DxfLimits {
  // The drawing's entities may take this much memory, block references expanded; a file
  // that needs more is refused rather than taking the machine's memory.
  uint64_t maxDrawingBytes = uint64_t{4} << 30;
};

// The drawing is replaced only when the whole file was read.
DxfResult ReadDxf(const std::string& path, Drawing& drawing, const DxfLimits& limits = {});
// The same from a stream or from text in memory; name is used in messages.
DxfResult ReadDxfStream(std::istream& in, const std::string& name, Drawing& drawing,
                        const DxfLimits& limits = {});
DxfResult ParseDxf(const std::string& text, const std::string& name, Drawing& drawing,
                   const DxfLimits& limits = {});

}  // namespace rasqethost

#endif
