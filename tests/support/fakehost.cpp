/*
 * Plays the host program for the module under test: C-linkage routines with the host's names
 * record each call into the single FakeHost behind Host(), answer from its preset fields (registry
 * map, entities, palette, extents, resource strings) and call module routines back. For dialogs,
 * DefDlg builds a window tree and clears old bindings, the control routines bind ids to the
 * module's fields, and _XPDlog runs the module's setup routine and then the test's user callback.
 * That callback can drive controls through SetEdit, ClickCheckBox and ClickRadioButton. RelDlg
 * destroys the windows, and ResetHost swaps in a fresh host between tests.
 */
#include "support/fakehost.h"

#include <standin/win32standin.h>

#include <algorithm>
#include <cstring>
#include <memory>

// This is the same text the first wsprintfA case builds from the host's key start and the module's
// name.
const char kExpectedKeyPath[] = "Software\\CadHost\\XP\\Morvel\\RASQET (CadHost)\\";

namespace {

// One host for the whole process; ResetHost replaces it and does not clear it.
std::unique_ptr<FakeHost> host = std::make_unique<FakeHost>();

// Controls of "IDD_DLGJPEG" that the module reaches as windows, with their visibility at
// creation.
const struct {
  // DefDlg creates each entry as an enabled child of the dialog window with this visibility, and
  // Visible reads that state back through GetDlgItem.
  int id;
  bool visible;
} kDialogWindows[] = {{1000, true}, {1001, true}, {1014, true}, {2015, false}};

// Only the first "!01" is replaced, by values[0] in decimal: "Saved !01 rows" with 7 gives "Saved
// 7 rows".
std::string Formatted(const StatusLineDescriptor& descriptor) {
  std::string text = descriptor.text;
  const std::size_t placeholder = text.find("!01");
  if (placeholder != std::string::npos) {
    text.replace(placeholder, 3, std::to_string(descriptor.values[0]));
  }
  return text;
}

// Handed to the module as _GetPalAdr@0; the module then reads and writes the host's own palette
// storage.
std::uint32_t* WINAPI FakeGetPalAdr() {
  return host->palette.data();
}

// Values below 0x10000 are numbers passed in place of pointers and are recorded as "#" plus the
// decimal value, e.g. 12 as "#12"; anything else is read as a C string.
std::string HostText(const char* text) {
  auto number = reinterpret_cast<std::uintptr_t>(text);
  if (number < 0x10000) return "#" + std::to_string(number);
  return text;
}

RegistryCall Record(const RMValueSpec* request) {
  return RegistryCall{
      request->root, HostText(request->keyPath), HostText(request->valueName), request->size,
      request->type, request->sizeAgain};
}

int dialogToken;

}  // namespace

FakeHost& Host() {
  return *host;
}

void ResetHost() {
  // The old dialog's windows are destroyed first so they do not count among live windows after the
  // swap.
  if (host->dialogWindow) StandinDestroyWindow(host->dialogWindow);
  host = std::make_unique<FakeHost>();
}

// Reads and writes both build this "path|value" key, so a value that was set can be read back
// later.
std::string FakeHost::Key(const std::string& keyPath, const std::string& valueName) {
  return keyPath + "|" + valueName;
}

// This is a linear scan, so when an id is bound twice the first binding wins.
const Binding* FakeHost::FindBinding(int id) const {
  for (const Binding& binding : bindings) {
    if (binding.id == id) return &binding;
  }
  return nullptr;
}

void FakeHost::SetEdit(int id, std::int32_t value) {
  const Binding* binding = FindBinding(id);
  // Values go only to edit bindings ('E'); other kinds and unknown ids are ignored.
  if (binding && binding->kind == 'E') *binding->field = value;
}

// The mask bits are toggled with XOR, so two clicks restore the field (5 with mask 4 gives 1, then
// 5). The change routine runs only after the toggle.
void FakeHost::ClickCheckBox(int id) {
  const Binding* binding = FindBinding(id);
  if (!binding || binding->kind != 'C') return;
  *binding->field ^= binding->maskOrValue;
  if (binding->change) binding->change();
}

void FakeHost::ClickRadioButton(int id) {
  const Binding* binding = FindBinding(id);
  // A radio button overwrites the whole field with its value, and no change routine runs.
  if (binding && binding->kind == 'R') *binding->field = binding->maskOrValue;
}

bool FakeHost::Visible(int id) const {
  return IsWindowVisible(GetDlgItem(dialogWindow, id)) != FALSE;
}

extern "C" {

// _GetPalAdr@0 is exported or removed according to offersPalette when the module registers, so
// GetProcAddress answers only what this host offers.
void WINAPI _XPRegCmd(XPRegBlock* block) {
  block->hostModule = host->module;
  StandinExportProc(host->module, "_GetPalAdr@0",
                    host->offersPalette
                        ? reinterpret_cast<FARPROC>(reinterpret_cast<void (*)()>(FakeGetPalAdr))
                        : nullptr);
  host->registered.push_back(block);
}

void WINAPI _XPUnregCmd(XPRegBlock* block) {
  host->unregistered.push_back(block);
}

void WINAPI _XPRegExport(XPCommandProc routine, const char* description, const char* extension) {
  host->exports.push_back({routine, description, extension});
}

void WINAPI _CmdEnd(void) {
  ++host->cmdEnds;
}

void WINAPI _InfoBox(const char* text) {
  host->infoBoxes.push_back(text);
}

void WINAPI _ErrorBox(const char* text) {
  host->errorBoxes.push_back(text);
}

void WINAPI AddMenu(const char* menuText) {
  host->menusAdded.push_back(menuText);
}

const char* WINAPI _RscAdr(int number) {
  // Only resource numbers 3307 and 3053 resolve; each returns a pointer into the host's own
  // string, which stays valid until that string changes or ResetHost runs.
  if (number == 3307) return host->exportFileName.c_str();
  return number == 3053 ? host->keyPathStart.c_str() : nullptr;
}

void WINAPI _ReqData(ReqDataBlock* request) {
  host->prompts.push_back(request);
}

void WINAPI _StatusMsg(const char* text) {
  // A null text is recorded as an empty line.
  host->statusLines.push_back(text ? text : "");
}

void WINAPI _FormSt(const StatusLineDescriptor* descriptor, int) {
  host->statusLines.push_back(Formatted(*descriptor));
}

int WINAPI _GetSaveFN(const char*, SaveFNSpec* request) {
  return host->saveDialog(*request);
}

void WINAPI _NewCsrOrg(float x, float y) {
  host->anchors.emplace_back(x, y);
}

void WINAPI FullFileName(const char* source, char* destination) {
  // memmove lets source and destination overlap; the name is copied unchanged with its NUL.
  std::memmove(destination, source, std::strlen(source) + 1);
}

HeaderRec* WINAPI _GetHeaderAdr(void) {
  return &host->header;
}

// Entities are offered in order until the callback returns nonzero; the result is 0 either way.
int WINAPI DLScan(int, DLScanCallback callback, int, int, int) {
  for (const EntityRec& entity : host->entities) {
    if (callback(nullptr, &entity, nullptr, nullptr) != 0) break;
  }
  return 0;
}

int WINAPI _AskLayerHidden(int layer) {
  const auto& hidden = host->hiddenLayers;
  return std::find(hidden.begin(), hidden.end(), layer) != hidden.end() ? 1 : 0;
}

void WINAPI EDraw1(const EntityRec* entity) {
  host->drawnTypes.push_back(entity->type);
}

// Begin clears the list, _EXCheck appends each checked type, and end hands back the preset extents
// whatever was checked.
void WINAPI _BgnPExtents(void) {
  host->extentsTypes.clear();
}

void WINAPI _EXCheck(const EntityRec* entity) {
  host->extentsTypes.push_back(entity->type);
}

void WINAPI _EndPExtents(ExtentsRec* extents) {
  *extents = host->extents;
}

// The devices form a stack: DevUsePrior pops the one most recently pushed.
void WINAPI DevUseBitmap(HDC memoryDc) {
  host->devices.push_back(memoryDc);
}

void WINAPI DevUsePrior(void) {
  host->devices.pop_back();
}

void WINAPI DevUseColor(int colourIndex) {
  host->colours.push_back(colourIndex);
}

void WINAPI DevSRect(const PixelRect* rect) {
  host->fills.push_back(*rect);
}

void WINAPI SetBMView(float x0, float y0, float x1, float y1, const PixelRect* pixels) {
  host->views.push_back({x0, y0, x1, y1, *pixels});
}

void WINAPI Redraw(void) {
  ++host->redraws;
}

// A missing key returns 0 and leaves the caller's data untouched; a found value is copied up to
// request->size bytes, so a longer stored value is cut short.
int WINAPI _RMGetValue(const RMValueSpec* request) {
  RegistryCall call = Record(request);
  host->reads.push_back(call);
  auto found = host->registry.find(FakeHost::Key(call.keyPath, call.valueName));
  if (found == host->registry.end()) return 0;
  std::size_t size = std::min<std::size_t>(found->second.size(), request->size);
  std::memcpy(request->data, found->second.data(), size);
  return 1;
}

int WINAPI _RMSetValue(const RMValueSpec* request) {
  RegistryCall call = Record(request);
  host->writes.push_back(call);
  const auto* bytes = static_cast<const std::uint8_t*>(request->data);
  // The stored value becomes exactly request->size bytes, replacing any earlier value.
  host->registry[FakeHost::Key(call.keyPath, call.valueName)].assign(bytes, bytes + request->size);
  return 1;
}

// The template name is recorded even when noDialog makes the call fail with nullptr; only the
// address of dialogToken serves as the handle.
XPDialog WINAPI DefDlg(const char* templateName, int, int, DialogRoutine setup, int, int) {
  host->dialogTemplate = templateName;
  if (host->noDialog) return nullptr;
  host->setUp = setup;
  host->bindings.clear();
  host->enabled.clear();
  host->dialogWindow = StandinCreateWindow(nullptr, 0, TRUE, TRUE);
  for (const auto& control : kDialogWindows) {
    StandinCreateWindow(host->dialogWindow, control.id, control.visible, TRUE);
  }
  return &dialogToken;
}

void WINAPI _EDCTL(XPDialog, int id, int, int typeCode, int length, int32_t* field, int) {
  host->bindings.push_back({'E', id, typeCode, length, field, 0, nullptr});
}

void WINAPI _CHKCTL(XPDialog, int id, int, int, int32_t* bits, int mask, DialogRoutine change) {
  host->bindings.push_back({'C', id, 0, 0, bits, mask, change});
}

void WINAPI _RBCTL(XPDialog, int id, int, int, int32_t* field, int value, int) {
  host->bindings.push_back({'R', id, 0, 0, field, value, nullptr});
}

// Setup runs first so the module can bind and fill its controls; the user callback's result
// becomes the dialog's result.
int WINAPI _XPDlog(XPDialog, HINSTANCE instance, int) {
  host->dialogInstance = instance;
  if (host->setUp) host->setUp();
  return host->user(*host);
}

void WINAPI RelDlg(XPDialog) {
  ++host->dialogsReleased;
  // The dialog window and its child controls go together.
  StandinDestroyWindow(host->dialogWindow);
}

void WINAPI _EnAbCtl(int id) {
  // The map keeps only the last enable or disable per id.
  host->enabled[id] = true;
}

void WINAPI DsAbCtl(int id) {
  host->enabled[id] = false;
}

HWND WINAPI _GetDlgWin(void) {
  return host->dialogWindow;
}

}  // extern "C"
