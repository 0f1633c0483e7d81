// A module whose routines break the host's stdcall convention on purpose, one of each kind
// the host calls, for cadhost.exe's check of every call (standin/cadhost/routinecall.h).
// Routines with arguments are cdecl here: they leave their arguments on the stack. Without
// arguments the two conventions are the same code, so those routines are wrong another way:
// stdcall routines of one argument (ret 4), which take a word too many off the stack. GOOD
// and GOODDIALOG run the same kinds of routines declared rightly.
#include "host/hostinterface.h"

namespace {

XPRegBlock block;
HINSTANCE instance;

// The host's callback types take these through a cast; void (*)() is the neutral step.
template <typename Routine, typename Wrong>
Routine As(Wrong wrong) {
  return reinterpret_cast<Routine>(reinterpret_cast<void (*)()>(wrong));
}

void __cdecl CdeclEventHook(int) {}
void WINAPI StartUpOfOneArgument(int) {}
void WINAPI HandlerOfOneArgument(int) {
  _CmdEnd();
}
void WINAPI ExportOfOneArgument(int) {}

void __cdecl CdeclStep(int, int, int) {
  _CmdEnd();
}
void WINAPI Step(int, int, int) {
  _CmdEnd();
}
char name[256];
const char* prompt[] = {"Name:"};
ReqDataBlock wrongRequest = {
    49, 2, 524288, 2, name, prompt, kAnswerFileName, As<ReqDataStep>(CdeclStep), {}};
ReqDataBlock rightRequest = {49, 2, 524288, 2, name, prompt, kAnswerFileName, Step, {}};

int __cdecl CdeclScanCallback(void*, const EntityRec*, void*, void*) {
  return 0;
}
int WINAPI ScanCallback(void*, const EntityRec*, void*, void*) {
  return 0;
}

int WINAPI SetUpOfOneArgument(int) {
  return 0;
}
int WINAPI ChangeOfOneArgument(int) {
  return 0;
}
int WINAPI SetUp() {
  return 0;
}
int WINAPI Change() {
  return 0;
}
int32_t box;
// The dialog IDD_CONVENTION (conventionmodule.rc) with its check box 100.
void RunDialog(DialogRoutine setUp, DialogRoutine change) {
  XPDialog dialog = DefDlg("IDD_CONVENTION", 0, 0, setUp, 0, 0);
  _CHKCTL(dialog, 100, 0, 0, &box, 1, change);
  _XPDlog(dialog, instance, 0);
  RelDlg(dialog);
  _CmdEnd();
}

void WINAPI StepCommand() {
  _ReqData(&wrongRequest);
}
void WINAPI ScanCommand() {
  DLScan(0, As<DLScanCallback>(CdeclScanCallback), 0, 0, 0);
  _CmdEnd();
}
void WINAPI DialogCommand() {
  RunDialog(As<DialogRoutine>(SetUpOfOneArgument), As<DialogRoutine>(ChangeOfOneArgument));
}
void WINAPI Good() {
  DLScan(0, ScanCallback, 0, 0, 0);
  _ReqData(&rightRequest);
}
void WINAPI GoodDialog() {
  RunDialog(SetUp, Change);
}

const char names[] = "ONEARG\0STEP\0SCAN\0DIALOG\0GOOD\0GOODDIALOG\0";
const XPCommandProc handlers[] = {As<XPCommandProc>(StartUpOfOneArgument),
                                  As<XPCommandProc>(HandlerOfOneArgument),
                                  StepCommand,
                                  ScanCommand,
                                  DialogCommand,
                                  Good,
                                  GoodDialog};

}  // namespace

extern "C" BOOL WINAPI DllMain(HINSTANCE self, DWORD reason, LPVOID) {
  if (reason == DLL_PROCESS_ATTACH) {
    instance = self;
    block.commandNames = names;
    block.handlers = handlers;
    block.eventHook = As<XPEventHook>(CdeclEventHook);
    block.instance = self;
    _XPRegCmd(&block);
    _XPRegExport(As<XPCommandProc>(ExportOfOneArgument), "Wrong File", "WRG");
  } else if (reason == DLL_PROCESS_DETACH) {
    _XPUnregCmd(&block);
  }
  return TRUE;
}
