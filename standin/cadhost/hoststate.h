// Everything the stand-in host knows while it runs: its options, the drawing, the palette,
// the registry, the loaded module's registrations, and the state of the command, the
// output device and the dialogs. The host operations the module calls work on this one
// state.
#ifndef RASQET_STANDIN_CADHOST_HOSTSTATE_H
#define RASQET_STANDIN_CADHOST_HOSTSTATE_H

#include <memory>
#include <string>
#include <vector>

#include "host/hostinterface.h"
#include "standin/cadhost/console.h"
#include "standin/cadhost/dialogtemplate.h"
#include "standin/cadhost/exportcommand.h"
#include "standin/cadhost/registry.h"
#include "standin/cadhost/scriptinput.h"
#include "standin/drawing/drawing.h"
#include "standin/drawing/palette.h"
#include "standin/drawing/viewmapping.h"

namespace rasqethost {

class HostDialog;

struct HostOptions {
  std::string modulePath;
  std::string drawingPath;  // empty: the built-in sample
  std::string scriptPath;   // empty: standard input
  std::string registryPath;
  std::string resourcesPath;  // empty: found next to the module or in the source tree
  int clipboardWidth = 1024;
  int clipboardHeight = 768;
  bool clipboardStored = true;  // the host's registry holds its clipboard settings
  bool sysvarEntry = true;      // "_GetSysVAdr@4" is offered
  bool paletteEntry = true;     // "_GetPalAdr@0" is offered
  bool strict = false;          // warnings make the exit status 3
  bool times = false;           // each line starts with the milliseconds since the start
  long long bitmapPixelLimit = 0;
  int background = -1;            // -1: the drawing's own
  bool farEdgeInclusive = false;  // SetBMView puts the window's edges on pixel centres
  bool thinLines = false;         // every line one pixel wide, whatever its lineweight
  ExportCommand exportCommand;    // --export and its settings: a picture in one command
};

struct ExportFormat {
  XPCommandProc routine = nullptr;
  std::string description;
  std::string extension;
};

// The host's record of the current drawing, longer than what extensions read of it.
struct HostHeader {
  HeaderRec record;
  uint8_t more[100];
};

// What passing over an entity that misses a band looks at, kept apart from the entity so that
// a band reads a short record of each instead: its bounds as a box that holds them, and its
// width rounded up.
struct EntityReach {
  FloatBox box;
  float width;
};

struct HostState {
  explicit HostState(bool terminal);
  ~HostState();
  HostState(const HostState&) = delete;
  HostState& operator=(const HostState&) = delete;

  HostOptions options;
  Console console;
  ScriptInput input;

  Drawing drawing;
  std::vector<EntityRec> records;    // what extensions see of drawing.entities, same order
  std::vector<EntityReach> reaches;  // empty, or each entity's (ReachOf), same order
  Palette palette{};
  HostHeader header{};
  SysVarRec clipboard{};
  Registry registry;
  TemplateSet templates;
  bool templatesRead = false;

  HMODULE hostModule = nullptr;  // this executable, as GetProcAddress takes it
  void* module = nullptr;        // the extension's dlopen handle, also its instance
  XPRegBlock* registration = nullptr;
  std::vector<std::string> commandNames;
  std::vector<ExportFormat> exports;
  std::string exportFileName;  // host string 3307
  std::string menuText;        // as last added

  // The command or export routine running now.
  std::string activity;
  bool inCommand = false;
  int commandEnds = 0;
  ReqDataBlock* pendingPrompt = nullptr;
  bool escapeArmed = false;
  bool hasAnchor = false;
  float anchorX = 0, anchorY = 0;

  // Output: the screen when the stack is empty.
  std::vector<HDC> devices;
  int colour = 0;
  ViewMapping view;

  bool extentsOpen = false;
  Bounds extents;

  std::vector<std::unique_ptr<HostDialog>> dialogs;  // defined and not yet released
  HostDialog* runningDialog = nullptr;

  // The entity behind a record an extension handed back, or null (with a warning).
  const Entity* EntityOf(const EntityRec* record, const char* operation);
  // The reach of the entity behind a record EntityOf took. Those of all entities are made
  // when the first is asked for: a picture drawn in bands looks at every entity's reach in
  // every band, to pass over those that miss the band.
  const EntityReach& ReachOf(const EntityRec* record);
  // The host's drawing and palette, and the records extensions see.
  void SetDrawing(Drawing drawing);
};

HostState& Host();
void SetHost(HostState* host);

// Exits with status 2 after a malformed script line, or on a terminal reports it and
// returns so the person can type again.
void ScriptError(const std::string& what);

}  // namespace rasqethost

#endif
