// Session lines for the export tests: the options dialog's settings and a WBSM section.
#ifndef RASQET_TESTS_HOST_EXPORTSCRIPTS_H
#define RASQET_TESTS_HOST_EXPORTSCRIPTS_H

#include <sstream>
#include <string>

namespace rasqet::test {

// Options stored through the dialog: the size w x h, and the controls to click (1011 Normal,
// 1012 Blank, 1013 Crop, 1004 progressive, 2015 black and white; check boxes toggle). The
// first call in a registry also clears "Use clipboard resolution" (1010), so that the size
// edits apply.
inline std::string Options(int width, int height, const std::string& clicks = "",
                           bool firstInRegistry = false) {
  std::string script = "JPEGOPT\n";
  if (firstInRegistry) script += "click 1010\n";
  script += "set 1000 " + std::to_string(width) + "\nset 1001 " + std::to_string(height) + "\n";
  std::istringstream ids(clicks);
  for (std::string id; ids >> id;) script += "click " + id + "\n";
  return script + "ok\n";
}

inline std::string FirstOptions(int width, int height, const std::string& clicks = "") {
  return Options(width, height, clicks, true);
}

// WBSM with the name first, then the corners.
inline std::string Section(const std::string& name, const std::string& first = "0,0",
                           const std::string& opposite = "16,10") {
  return "WBSM\n" + name + "\n" + first + "\n" + opposite + "\n";
}

}  // namespace rasqet::test

#endif
