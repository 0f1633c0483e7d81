// WBS and WBSM: the user picks two corners and a file name, and the section between the
// corners is written as BMP, JPEG or PNG by the name's last three letters. WBS asks for the
// name in the save dialog after the corners, WBSM on the command line before them. Each
// command is a chain of prompts whose step handlers ask the next question or end it.
#include <cctype>
#include <cstring>
#include <string>
#include <utility>

#include "host/blackandwhite.h"
#include "host/commands.h"
#include "host/exportoptions.h"
#include "host/prompts.h"
#include "host/rasteriser.h"
#include "host/savefailure.h"
#include "host/saveformats.h"

namespace {

void WINAPI AfterFileName(int cancelled, int, int);
void WINAPI AfterFirstCorner(int cancelled, int, int);
void WINAPI AfterOppositeCorner(int cancelled, int, int);

// Kept between commands: the last name is proposed next time, and its folder is current while
// the save dialog is open.
char sectionFileName[kFileNameBuffer];
float firstCorner[2];
float oppositeCorner[2];
bool nameTyped = false;  // WBSM: the name came from the command line
std::int32_t saveDialogType = 0;

const char* const kFileNamePrompts[] = {"Filename: "};
const char* const kFirstCornerPrompts[] = {"Pick first corner:"};
const char* const kOppositeCornerPrompts[] = {"Opposite corner:"};

ReqDataBlock fileNameRequest = FileNamePrompt(sectionFileName, kFileNamePrompts, AfterFileName);
ReqDataBlock firstCornerRequest =
    PointPrompt(firstCorner, kFirstCornerPrompts, kAnswerFirstCorner, AfterFirstCorner);
ReqDataBlock oppositeCornerRequest =
    PointPrompt(oppositeCorner, kOppositeCornerPrompts, kAnswerOppositeCorner, AfterOppositeCorner);

const char kSaveTypes[] = "PNG file\0*.PNG\0JPEG file\0*.JPG\0BMP Bitmap file\0*.BMP\0";
SaveFNSpec saveRequest = {
    sectionFileName, &saveDialogType, "PNG", kSaveTypes, 4096, 2048, 1, "SAVE",
};

// Makes the folder of the last file name current, so that the save dialog opens there, and
// puts the directory from before back when asked or at the latest when it goes.
class FolderOfLastName {
 public:
  explicit FolderOfLastName(const char* fileName) {
    // A directory that does not fit could not be restored: then it is not changed at all.
    const DWORD length = GetCurrentDirectoryA(sizeof savedDirectory, savedDirectory);
    if (length == 0 || length >= sizeof savedDirectory) return;
    char folder[kFileNameBuffer];
    std::strncpy(folder, fileName, sizeof folder - 1);
    folder[sizeof folder - 1] = '\0';
    // Windows takes either slash; a separator at position 2 or before is a root (C:\, \, /),
    // which keeps it.
    char* separator = std::strrchr(folder, '\\');
    if (char* slash = std::strrchr(folder, '/'); slash > separator) separator = slash;
    if (separator == nullptr) return;
    separator[separator - folder > 2 ? 0 : 1] = '\0';
    changed = SetCurrentDirectoryA(folder) != FALSE;
  }
  ~FolderOfLastName() { Restore(); }
  FolderOfLastName(const FolderOfLastName&) = delete;
  FolderOfLastName& operator=(const FolderOfLastName&) = delete;

  void Restore() {
    if (changed) SetCurrentDirectoryA(savedDirectory);
    changed = false;
  }

 private:
  char savedDirectory[kFileNameBuffer] = {};
  bool changed = false;
};

// The corners as a rectangle with x0 <= x1 and y0 <= y1.
WorldRect PickedRectangle() {
  WorldRect rect = {firstCorner[0], firstCorner[1], oppositeCorner[0], oppositeCorner[1]};
  if (rect.x1 < rect.x0) std::swap(rect.x0, rect.x1);
  if (rect.y1 < rect.y0) std::swap(rect.y0, rect.y1);
  return rect;
}

void WriteSection() {
  FolderOfLastName folder(sectionFileName);
  if (!nameTyped) {
    const int chosen = _GetSaveFN("Save bitmap section", &saveRequest);
    sectionFileName[kFileNameBuffer - 1] = '\0';
    if (!chosen) return;
  }
  // A relative name means the directory the command started in.
  folder.Restore();
  // An ending no writer takes is refused before the long drawing work.
  const SaveFormat* format = SaveFormatFor(sectionFileName);
  if (format == nullptr) {
    _ErrorBox("Unknown file format");
    return;
  }
  DrawAndSave(PickedRectangle(), *format, sectionFileName);
}

void WINAPI AfterFileName(int cancelled, int, int) {
  sectionFileName[kFileNameBuffer - 1] = '\0';
  if (cancelled) {
    _CmdEnd();
    return;
  }
  LoadExportOptions(true);
  EnterBlackAndWhite();
  _ReqData(&firstCornerRequest);
}

void WINAPI AfterFirstCorner(int cancelled, int, int) {
  if (cancelled) {
    LeaveBlackAndWhite();
    _CmdEnd();
    return;
  }
  _NewCsrOrg(firstCorner[0], firstCorner[1]);
  _ReqData(&oppositeCornerRequest);
}

void WINAPI AfterOppositeCorner(int cancelled, int, int) {
  if (!cancelled) {
    try {
      WriteSection();
    } catch (...) {
      ReportSaveFailure();
    }
  }
  LeaveBlackAndWhite();
  _CmdEnd();
}

}  // namespace

void WINAPI WbsCommand() {
  nameTyped = false;
  LoadExportOptions(true);
  EnterBlackAndWhite();
  _ReqData(&firstCornerRequest);
}

void WINAPI WbsmCommand() {
  nameTyped = true;
  _ReqData(&fileNameRequest);
}
