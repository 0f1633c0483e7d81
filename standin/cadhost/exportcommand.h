// A picture of a drawing in one command: rasqet-host --drawing plan.dxf --export plan.png with
// the settings as options. The host runs the module's own commands with them, as a session
// would (the options dialog, then the "PNG File" or "JPEG File" export, SAVEBMP, or WBSM for a
// section), so the picture is the one a session makes.
#ifndef RASQET_STANDIN_CADHOST_EXPORTCOMMAND_H
#define RASQET_STANDIN_CADHOST_EXPORTCOMMAND_H

#include <string>

namespace rasqethost {

struct ExportCommand {
  std::string path;  // empty: no export command
  int width = 0;     // 0: the host's clipboard size
  int height = 0;
  bool section = false;  // the corners below, else the whole drawing
  double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  int quality = 0;  // 0: the module's default
  bool progressive = false;
  bool blackAndWhite = false;
  std::string spare;  // "", "normal", "blank" or "crop"
  int pngLevel = 0;   // 0: the module's default; else 1, -1 or 9
};

// Takes the option argv[i] (and its value) if it is one of the export command's; false with
// error set for a bad value. taken tells whether it was one.
bool ParseExportOption(int argc, char** argv, int& i, ExportCommand& command, bool& taken,
                       std::string& error);

// The session lines that make the picture; false with error set for a name the session cannot
// carry (a double quote) or an ending no writer takes.
bool ExportSession(const ExportCommand& command, std::string& script, std::string& error);

}  // namespace rasqethost

#endif
