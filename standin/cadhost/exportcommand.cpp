/*
 * Turns the export options from the command line into an ExportCommand, then into a script of
 * session lines that drive the module's commands. ParseExportOption is called for each argument in
 * turn and consumes a value when the option needs one. ExportSession runs after parsing and checks
 * the target name before building the script. The script opens the options dialog, clicks and sets
 * its controls by resource id only for settings that were given, confirms with ok, runs one save
 * command and ends with quit.
 */
#include "standin/cadhost/exportcommand.h"

#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>

#include "Graphics/JPEGsource/jpegencoder.h"
#include "resources/resource.h"

namespace rasqethost {
namespace {

// Used only in the error message; the check itself compares against the float maximum.
constexpr char kFloatLimit[] = "3.4e38";

std::string Click(int control) {
  return "click " + std::to_string(control) + "\n";
}

// One session line each; for example, Set(IDC_WIDTH, 800) gives "set", the numeric id and 800.
std::string Set(int control, int value) {
  return "set " + std::to_string(control) + " " + std::to_string(value) + "\n";
}

// Accepts only a text that strtod consumes completely without a range error, so "" and "1," fail
// and "1e999" fails through errno.
bool ParseNumber(const std::string& text, double& value) {
  char* end = nullptr;
  errno = 0;
  value = std::strtod(text.c_str(), &end);
  return !text.empty() && *end == '\0' && errno == 0;
}

// Base 10 only, so "0x10" fails; both bounds are inclusive.
bool ParseInteger(const std::string& text, long low, long high, int& value) {
  char* end = nullptr;
  errno = 0;
  const long number = std::strtol(text.c_str(), &end, 10);
  if (text.empty() || *end != '\0' || errno != 0 || number < low || number > high) return false;
  value = static_cast<int>(number);
  return true;
}

// The lower-cased text after the last dot, or empty when there is no dot or the dot lies in a
// folder name: "out.d/plan" gives "" and "Plan.PNG" gives "png".
std::string Ending(const std::string& path) {
  const std::size_t dot = path.find_last_of('.');
  if (dot == std::string::npos || path.find_first_of("/\\", dot) != std::string::npos) return "";
  std::string ending = path.substr(dot + 1);
  for (char& c : ending) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return ending;
}

std::string Quoted(const std::string& word) {
  return "\"" + word + "\"";
}

std::string Point(double x, double y) {
  char text[80];
  // %.17g keeps enough digits for the double to read back unchanged.
  std::snprintf(text, sizeof text, "%.17g,%.17g", x, y);
  return text;
}

}  // namespace

bool ParseExportOption(int argc, char** argv, int& i, ExportCommand& command, bool& taken,
                       std::string& error) {
  const std::string arg = argv[i];
  // taken is cleared only for options outside both lists, which the caller then handles itself; i
  // moves onto the value when one is consumed.
  taken = true;
  const bool flag = arg == "--progressive" || arg == "--black-and-white";
  const bool valued = arg == "--export" || arg == "--size" || arg == "--section" ||
                      arg == "--quality" || arg == "--spare" || arg == "--png-level";
  if (!flag && !valued) {
    taken = false;
    return true;
  }
  if (flag) {
    (arg == "--progressive" ? command.progressive : command.blackAndWhite) = true;
    return true;
  }
  // A value option given as the last argument fails instead of reading past argv.
  if (i + 1 >= argc) {
    error = arg + " needs a value";
    return false;
  }
  const std::string text = argv[++i];
  if (arg == "--export") {
    // A session takes the name on one line.
    if (text.find_first_of("\r\n") != std::string::npos) {
      error = "--export: a name with a line break cannot be given to the session";
      return false;
    }
    command.path = text;
  } else if (arg == "--size") {
    // Splits at the first lower-case x, so "800x600" gives 800 and 600, while "800X600" fails.
    const std::size_t x = text.find('x');
    if (x == std::string::npos || !ParseInteger(text.substr(0, x), 1, 9999, command.width) ||
        !ParseInteger(text.substr(x + 1), 1, 9999, command.height)) {
      error = "--size takes WIDTHxHEIGHT, each 1 to 9999 (the options dialog's edits)";
      return false;
    }
  } else if (arg == "--section") {
    double v[4];
    std::size_t start = 0;
    for (int k = 0; k < 4; ++k) {
      // The fourth corner runs to the end of the text, so "0,0,10,10,5" fails on "10,5".
      const std::size_t comma = k < 3 ? text.find(',', start) : text.size();
      if (comma == std::string::npos || !ParseNumber(text.substr(start, comma - start), v[k])) {
        error = "--section takes x0,y0,x1,y1";
        return false;
      }
      // The host holds points as 32-bit floats.
      if (!(std::fabs(v[k]) <= std::numeric_limits<float>::max())) {
        error = "--section takes corners within the 32-bit float range (finite, at most " +
                std::string(kFloatLimit) + " from the origin)";
        return false;
      }
      start = comma + 1;
    }
    command.section = true;
    // Written only after all four corners pass, so a rejected --section leaves the command as it
    // was.
    command.x0 = v[0], command.y0 = v[1], command.x1 = v[2], command.y1 = v[3];
  } else if (arg == "--quality") {
    // The encoder's own range, as the options dialog takes it.
    using Quorvante::JpegEncoder;
    if (!ParseInteger(text, JpegEncoder::kMinQuality, JpegEncoder::kMaxQuality, command.quality)) {
      error = "--quality takes " + std::to_string(JpegEncoder::kMinQuality) + " to " +
              std::to_string(JpegEncoder::kMaxQuality);
      return false;
    }
  } else if (arg == "--spare") {
    if (text != "normal" && text != "blank" && text != "crop") {
      error = "--spare takes normal, blank or crop";
      return false;
    }
    command.spare = text;
  } else {
    if (text != "1" && text != "-1" && text != "9") {
      error = "--png-level takes 1, -1 or 9";
      return false;
    }
    // Only the three checked texts reach atoi.
    command.pngLevel = std::atoi(text.c_str());
  }
  return true;
}

bool ExportSession(const ExportCommand& command, std::string& script, std::string& error) {
  // The name is written into the script between double quotes, which a quote inside it would end.
  if (command.path.find('"') != std::string::npos) {
    error = "--export: a name with a double quote cannot be written";
    return false;
  }
  const std::string ending = Ending(command.path);
  if (ending != "png" && ending != "jpg" && ending != "bmp") {
    error = "--export: the name must end in .png, .jpg or .bmp";
    return false;
  }
  // The options dialog, from the module's defaults: the clipboard's size is in use, quality
  // 75, baseline, Normal, the PNG level by default.
  script = "JPEGOPT\n";
  // --size sets width and height together, so checking width is enough.
  if (command.width > 0) {
    script +=
        Click(IDC_CLIPBOARD_SIZE) + Set(IDC_WIDTH, command.width) + Set(IDC_HEIGHT, command.height);
  }
  if (command.quality > 0) script += Set(IDC_QUALITY, command.quality);
  if (command.progressive) script += Click(IDC_PROGRESSIVE);
  if (command.blackAndWhite) script += Click(IDC_BLACK_AND_WHITE);
  // An empty spare clicks none of the three, leaving the dialog's own choice.
  if (command.spare == "normal") script += Click(IDC_AREA_NORMAL);
  if (command.spare == "blank") script += Click(IDC_AREA_BLANK);
  if (command.spare == "crop") script += Click(IDC_AREA_CROP);
  if (command.pngLevel == 1) script += Click(IDC_PNG_FAST);
  if (command.pngLevel == -1) script += Click(IDC_PNG_DEFAULT);
  if (command.pngLevel == 9) script += Click(IDC_PNG_MAXIMUM);
  // Confirms the options dialog before the save command runs.
  script += "ok\n";
  // A section always goes through WBSM, with the name and the two corners each on its own line,
  // whatever the ending. Otherwise BMP uses SAVEBMP, and PNG or JPG use the registered export
  // named by its description, such as export "JPEG File" "plan.jpg".
  if (command.section) {
    script += "WBSM\n" + Quoted(command.path) + "\n" + Point(command.x0, command.y0) + "\n" +
              Point(command.x1, command.y1) + "\n";
  } else if (ending == "bmp") {
    script += "SAVEBMP\n" + Quoted(command.path) + "\n";
  } else {
    script += std::string("export ") + (ending == "png" ? "\"PNG File\" " : "\"JPEG File\" ") +
              Quoted(command.path) + "\n";
  }
  // Ends the session once the picture is written.
  script += "quit\n";
  return true;
}

}  // namespace rasqethost
