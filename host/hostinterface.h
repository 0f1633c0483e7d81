// The CAD host's extension interface as the module sees it: every record passed across it,
// each followed by the checks that hold it to the host's layout, and every operation the host
// executable (cadhost.exe) exports to extensions. What a host must do to provide them is
// described in standin/README.md.
//
// The records keep the host's byte layout in the 32-bit build, where the host reads them;
// on 64-bit Linux addresses are 8 bytes wide and only the field order holds.
#ifndef RASQET_HOST_HOSTINTERFACE_H
#define RASQET_HOST_HOSTINTERFACE_H

#include <windows.h>

#include <cstddef>
#include <cstdint>

// The module imports the operations; a host that defines them predefines the macro (empty, or
// as its export attribute).
#ifndef RASQET_HOST_IMPORT
#if defined(_WIN32) && !defined(RASQET_HOST_DEFINES_OPERATIONS)
#define RASQET_HOST_IMPORT __declspec(dllimport)
#else
#define RASQET_HOST_IMPORT
#endif
#endif

// The eight operations with @0 names, and how the module calls them.
#include "host/hostcallatzero.h"
// The codes of EntityRec::type.
#include "host/entitytypes.h"

// The host reads the records byte by byte; only the 32-bit build shares its layout.
#if defined(_WIN32) && !defined(_WIN64)
#define RASQET_HOST_LAYOUT(check) static_assert(check, "host record layout: " #check)
#else
#define RASQET_HOST_LAYOUT(check) static_assert(true, "checked in the 32-bit build")
#endif

struct EntityRec;

// Routines the host calls. Each is stdcall (WINAPI), as the host's own operations are: the
// routine takes its arguments off the stack itself (ret N, N bytes of 32-bit words). The
// stand-in cadhost.exe checks every call (standin/cadhost/routinecall.h).
// Command handlers, the start-up routine and the export routines take nothing and return
// nothing (stdcall: ret).
typedef void(WINAPI* XPCommandProc)(void);
// Event hook: the host's event code (stdcall: ret 4).
typedef void(WINAPI* XPEventHook)(int eventCode);
// Step handler of a prompt: nonzero first argument when the user cancelled; the other two are
// the host's and unused (stdcall: ret 12).
typedef void(WINAPI* ReqDataStep)(int cancelled, int hostValue1, int hostValue2);
// DLScan callback: called once per entity, the entity second of four; returns 0 (stdcall:
// ret 16).
typedef int(WINAPI* DLScanCallback)(void* hostValue0, const EntityRec* entity, void* hostValue2,
                                    void* hostValue3);
// Dialog set-up routine and check-box change routine: no arguments, returns 0 (stdcall: ret).
typedef int(WINAPI* DialogRoutine)(void);
// The host's dialog while it is defined (DefDlg to RelDlg).
typedef void* XPDialog;

// The registration block handed to XPRegCmd and XPUnregCmd (96 bytes in the 32-bit build).
// Fields named hostUse* hold 0 as registered; the host may write into them.
struct XPRegBlock {
  int32_t hostUse0;
  const char* commandNames;       // NUL-terminated names, one more NUL at the end
  const XPCommandProc* handlers;  // start-up routine, then one handler per name
  int32_t hostUse12;
  XPEventHook eventHook;
  int32_t hostUse20;
  int32_t hostValue24;  // 61440
  HINSTANCE instance;   // the module's own instance handle
  int32_t hostValue32;  // 603
  int32_t hostUse36;
  int32_t hostUse40;
  int32_t hostValue44;  // 603
  int32_t hostUse48;
  int32_t hostUse52;
  HMODULE hostModule;  // written by the host: where its optional entry points live
  int32_t hostUse60[6];
  const char* menuText;
  const char* label;
  int32_t hostUse92;
};
RASQET_HOST_LAYOUT(sizeof(XPRegBlock) == 96);
RASQET_HOST_LAYOUT(offsetof(XPRegBlock, commandNames) == 4);
RASQET_HOST_LAYOUT(offsetof(XPRegBlock, handlers) == 8);
RASQET_HOST_LAYOUT(offsetof(XPRegBlock, eventHook) == 16);
RASQET_HOST_LAYOUT(offsetof(XPRegBlock, hostValue24) == 24);
RASQET_HOST_LAYOUT(offsetof(XPRegBlock, instance) == 28);
RASQET_HOST_LAYOUT(offsetof(XPRegBlock, hostValue32) == 32);
RASQET_HOST_LAYOUT(offsetof(XPRegBlock, hostValue44) == 44);
RASQET_HOST_LAYOUT(offsetof(XPRegBlock, hostModule) == 56);
RASQET_HOST_LAYOUT(offsetof(XPRegBlock, hostUse60) == 60);
RASQET_HOST_LAYOUT(offsetof(XPRegBlock, menuText) == 84);
RASQET_HOST_LAYOUT(offsetof(XPRegBlock, label) == 88);

// A registry request for RMGetValue and RMSetValue (32 bytes in the 32-bit build). A key path
// or value name below 65536 is no address but the number of one of the host's own strings
// (the clipboard settings use 3512 and 3420).
struct RMValueSpec {
  HKEY root;
  const char* keyPath;
  const char* valueName;
  void* data;
  int32_t size;
  int32_t type;  // REG_BINARY (3)
  int32_t sizeAgain;
  int32_t hostUse28;
};
RASQET_HOST_LAYOUT(sizeof(RMValueSpec) == 32);
RASQET_HOST_LAYOUT(offsetof(RMValueSpec, size) == 16);
RASQET_HOST_LAYOUT(offsetof(RMValueSpec, sizeAgain) == 24);

// The host's clipboard settings (40 bytes); the module reads the size in pixels only.
struct SysVarRec {
  uint8_t hostData0[12];
  int32_t width;
  int32_t height;
  uint8_t hostData20[20];
};
RASQET_HOST_LAYOUT(sizeof(SysVarRec) == 40);
RASQET_HOST_LAYOUT(offsetof(SysVarRec, width) == 12);
RASQET_HOST_LAYOUT(offsetof(SysVarRec, height) == 16);

// Answer kinds of ReqDataBlock::answerKind.
enum : int32_t { kAnswerFileName = 1, kAnswerOppositeCorner = 5, kAnswerFirstCorner = 7 };

#pragma pack(push, 1)
// A prompt request handed to ReqData (49 bytes, packed, in the 32-bit build).
struct ReqDataBlock {
  int32_t size;                // 49
  int32_t promptMode;          // 2 for file names, 0 for points
  int32_t promptFlags;         // 524288 for file names, 0 for points
  uint8_t promptStyle;         // 2
  void* answer;                // where the host stores the answer
  const char* const* prompts;  // the first entry is the prompt shown
  int32_t answerKind;          // kAnswer*
  ReqDataStep step;            // called once the prompt is answered or cancelled
  uint8_t hostUse29[20];
};
#pragma pack(pop)
RASQET_HOST_LAYOUT(sizeof(ReqDataBlock) == 49);
RASQET_HOST_LAYOUT(offsetof(ReqDataBlock, promptStyle) == 12);
RASQET_HOST_LAYOUT(offsetof(ReqDataBlock, answer) == 13);
RASQET_HOST_LAYOUT(offsetof(ReqDataBlock, prompts) == 17);
RASQET_HOST_LAYOUT(offsetof(ReqDataBlock, answerKind) == 21);
RASQET_HOST_LAYOUT(offsetof(ReqDataBlock, step) == 25);

// The save dialog request handed to GetSaveFN (32 bytes in the 32-bit build).
struct SaveFNSpec {
  char* fileName;  // in: proposed name; out: chosen name
  int32_t* typeValue;
  const char* defaultExtension;
  const char* typeList;  // pairs of description and pattern, NUL-terminated, one more NUL
  int32_t hostValue16;   // 4096
  int32_t hostValue20;   // 2048
  int32_t hostValue24;   // 1
  const char* mode;      // "SAVE"
};
RASQET_HOST_LAYOUT(sizeof(SaveFNSpec) == 32);
RASQET_HOST_LAYOUT(offsetof(SaveFNSpec, hostValue16) == 16);
RASQET_HOST_LAYOUT(offsetof(SaveFNSpec, mode) == 28);

// An entity of the drawing, as DLScan passes it (read only; the host's record is longer).
struct EntityRec {
  uint8_t hostData0[4];
  uint8_t type;  // kEntity* (host/entitytypes.h)
  uint8_t hostData5[7];
  int16_t layer;
};
RASQET_HOST_LAYOUT(offsetof(EntityRec, type) == 4);
RASQET_HOST_LAYOUT(offsetof(EntityRec, layer) == 12);

// The current drawing's header (writable; the host's record is longer).
struct HeaderRec {
  uint8_t hostData0[28];
  int16_t backgroundColour;  // palette index, 0 to 255
};
RASQET_HOST_LAYOUT(offsetof(HeaderRec, backgroundColour) == 28);

// A rectangle in device pixels of the current bitmap, row 0 at the top.
struct PixelRect {
  int32_t x0;
  int32_t y0;
  int32_t x1;
  int32_t y1;
};
RASQET_HOST_LAYOUT(sizeof(PixelRect) == 16);

// A rectangle in drawing units.
struct WorldRect {
  float x0;
  float y0;
  float x1;
  float y1;
};
RASQET_HOST_LAYOUT(sizeof(WorldRect) == 16);

// What EndPExtents fills in (24 bytes); the module uses the x and y ranges only.
struct ExtentsRec {
  float x0;
  float y0;
  int32_t hostValue8;
  float x1;
  float y1;
  int32_t hostValue20;
};
RASQET_HOST_LAYOUT(sizeof(ExtentsRec) == 24);
RASQET_HOST_LAYOUT(offsetof(ExtentsRec, x1) == 12);
RASQET_HOST_LAYOUT(offsetof(ExtentsRec, y1) == 16);

// A status-line text with one number, handed to FormSt with mode 11.
struct StatusLineDescriptor {
  const char* text;  // the number replaces the placeholder "!01"
  const uint32_t* values;
  uint8_t format[4];  // 3, 0, 5, 3
};
RASQET_HOST_LAYOUT(sizeof(StatusLineDescriptor) == 12);
RASQET_HOST_LAYOUT(offsetof(StatusLineDescriptor, format) == 8);

#undef RASQET_HOST_LAYOUT

// Optional host entry points, looked up with GetProcAddress by these exact names in the
// module the host wrote into XPRegBlock::hostModule.
typedef const SysVarRec*(WINAPI* GetSysVAdrProc)(int which);  // "_GetSysVAdr@4", which = 3
typedef uint32_t*(WINAPI* GetPalAdrProc)(void);               // "_GetPalAdr@0": 256 palette entries

// RASQET_AT_ZERO_DECLARATION and RASQET_AT_ZERO_CONVENTION mark the eight with @0 names.
extern "C" {
// Registration.
RASQET_HOST_IMPORT void WINAPI _XPRegCmd(XPRegBlock* block);
RASQET_HOST_IMPORT void WINAPI _XPUnregCmd(XPRegBlock* block);
RASQET_HOST_IMPORT void WINAPI _XPRegExport(XPCommandProc routine, const char* description,
                                            const char* extension);
RASQET_AT_ZERO_DECLARATION void RASQET_AT_ZERO_CONVENTION AddMenu(const char* menuText);

// Commands, prompts and messages.
RASQET_HOST_IMPORT void WINAPI _ReqData(ReqDataBlock* request);
RASQET_HOST_IMPORT void WINAPI _CmdEnd(void);
RASQET_HOST_IMPORT void WINAPI _StatusMsg(const char* text);  // null clears the line
RASQET_HOST_IMPORT void WINAPI _FormSt(const StatusLineDescriptor* descriptor, int mode);
RASQET_HOST_IMPORT void WINAPI _ErrorBox(const char* text);
RASQET_HOST_IMPORT void WINAPI _InfoBox(const char* text);
RASQET_HOST_IMPORT const char* WINAPI _RscAdr(int number);
RASQET_HOST_IMPORT int WINAPI _GetSaveFN(const char* title, SaveFNSpec* request);
RASQET_HOST_IMPORT void WINAPI _NewCsrOrg(float x, float y);
// The full path of `source` into `destination` (which may be the same buffer).
RASQET_AT_ZERO_DECLARATION void RASQET_AT_ZERO_CONVENTION FullFileName(const char* source,
                                                                       char* destination);

// Settings in the registry; an absent value leaves the destination unchanged.
RASQET_HOST_IMPORT int WINAPI _RMGetValue(const RMValueSpec* request);
RASQET_HOST_IMPORT int WINAPI _RMSetValue(const RMValueSpec* request);

// The drawing and its output.
RASQET_HOST_IMPORT HeaderRec* WINAPI _GetHeaderAdr(void);
RASQET_HOST_IMPORT int WINAPI DLScan(int hostValue0, DLScanCallback callback, int hostValue2,
                                     int hostValue3, int hostValue4);
RASQET_HOST_IMPORT int WINAPI _AskLayerHidden(int layer);
RASQET_AT_ZERO_DECLARATION void RASQET_AT_ZERO_CONVENTION EDraw1(const EntityRec* entity);
RASQET_HOST_IMPORT void WINAPI _BgnPExtents(void);
RASQET_HOST_IMPORT void WINAPI _EXCheck(const EntityRec* entity);
RASQET_HOST_IMPORT void WINAPI _EndPExtents(ExtentsRec* extents);
// Output goes to the bitmap selected into `memoryDc` until DevUsePrior.
RASQET_AT_ZERO_DECLARATION void RASQET_AT_ZERO_CONVENTION DevUseBitmap(HDC memoryDc);
RASQET_HOST_IMPORT void WINAPI DevUsePrior(void);
RASQET_AT_ZERO_DECLARATION void RASQET_AT_ZERO_CONVENTION DevUseColor(int colourIndex);
// Fills the rectangle in the current colour.
RASQET_AT_ZERO_DECLARATION void RASQET_AT_ZERO_CONVENTION DevSRect(const PixelRect* rect);
// Maps the world rectangle (x0, y0)-(x1, y1) onto `pixels` of the current bitmap.
RASQET_AT_ZERO_DECLARATION void RASQET_AT_ZERO_CONVENTION SetBMView(float x0, float y0, float x1,
                                                                    float y1,
                                                                    const PixelRect* pixels);
RASQET_HOST_IMPORT void WINAPI Redraw(void);

// Dialogs: the host builds the dialog from the module's template and moves values between
// controls and the bound fields itself.
RASQET_HOST_IMPORT XPDialog WINAPI DefDlg(const char* templateName, int hostValue1, int hostValue2,
                                          DialogRoutine setup, int hostValue4, int hostValue5);
// Edit control: the field as a decimal integer of at most `length` characters.
RASQET_HOST_IMPORT void WINAPI _EDCTL(XPDialog dialog, int id, int hostValue2, int typeCode,
                                      int length, int32_t* field, int hostValue6);
// Check box: ticked while the mask bits are set in the field; `change` (or null) runs after
// each toggle.
RASQET_HOST_IMPORT void WINAPI _CHKCTL(XPDialog dialog, int id, int hostValue2, int hostValue3,
                                       int32_t* bits, int mask, DialogRoutine change);
// Radio button: selected while the field equals `value`; selecting it writes `value`.
RASQET_HOST_IMPORT void WINAPI _RBCTL(XPDialog dialog, int id, int hostValue2, int hostValue3,
                                      int32_t* field, int value, int hostValue6);
// Runs the dialog modally; 1 on OK.
RASQET_HOST_IMPORT int WINAPI _XPDlog(XPDialog dialog, HINSTANCE instance, int hostValue2);
RASQET_HOST_IMPORT void WINAPI RelDlg(XPDialog dialog);
// Enable or disable one control of the running dialog.
RASQET_HOST_IMPORT void WINAPI _EnAbCtl(int id);
RASQET_AT_ZERO_DECLARATION void RASQET_AT_ZERO_CONVENTION DsAbCtl(int id);
RASQET_HOST_IMPORT HWND WINAPI _GetDlgWin(void);
}

#endif
