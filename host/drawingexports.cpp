// The whole drawing as a picture: the "JPEG File" and "PNG File" export routines, which the
// host calls from its export facility, and the SAVEBMP command. The picture shows the extents
// of the visible entities, drawn by the same rasteriser as a section.
#include <exception>
#include <string>

#include "host/commands.h"
#include "host/exportoptions.h"
#include "host/prompts.h"
#include "host/rasteriser.h"
#include "host/savefailure.h"
#include "host/saveformats.h"
#include "host/sectiongeometry.h"

namespace {

// Host string 3307: the file name of the export the host is running.
constexpr int kExportFileString = 3307;
constexpr std::size_t kExportNameBuffer = 260;

void WINAPI AfterBmpFileName(int cancelled, int, int);

char bmpFileName[kFileNameBuffer];
const char* const kFileNamePrompts[] = {"Filename: "};
ReqDataBlock bmpFileNameRequest = FileNamePrompt(bmpFileName, kFileNamePrompts, AfterBmpFileName);

// How many entities AddEntityExtents passed on: with none the extents are (0, 0)-(0, 0), as
// they are for a point at the origin.
int extentsEntities = 0;

// The DLScan callback that widens the extents: entities on shown layers, and annotations and
// reference marks on any layer (a hidden reference mark counts without being drawn).
int WINAPI AddEntityExtents(void*, const EntityRec* entity, void*, void*) {
  if (entity && (!_AskLayerHidden(entity->layer) || entity->type == kEntityAnnotation ||
                 entity->type == kEntityReferenceMark)) {
    ++extentsEntities;
    _EXCheck(entity);
  }
  return 0;
}

// Draws the extents of the visible entities and writes them in `format` to fileName.
void DrawAndSaveDrawing(const SaveFormat& format, const char* fileName) {
  LoadExportOptions(true);
  extentsEntities = 0;
  _BgnPExtents();
  DLScan(0, AddEntityExtents, 0, 0, 0);
  ExtentsRec extents = {};
  _EndPExtents(&extents);
  WorldRect rect = {extents.x0, extents.y0, extents.x1, extents.y1};
  // A drawing of one point shows it in the middle; an empty one stays refused.
  if (extentsEntities > 0 && rect.x0 == rect.x1 && rect.y0 == rect.y1) {
    rect = AroundPoint(rect.x0, rect.y0);
  }
  DrawAndSave(rect, format, fileName);
}

// An export routine: the drawing written to the file the host names in string 3307.
void ExportDrawing(const SaveFormat& format) {
  try {
    const char* exportName = _RscAdr(kExportFileString);
    char fileName[kExportNameBuffer] = {};
    FullFileName(exportName ? exportName : "", fileName);
    fileName[kExportNameBuffer - 1] = '\0';
    DrawAndSaveDrawing(format, fileName);
  } catch (...) {
    ReportSaveFailure();
  }
}

void WINAPI AfterBmpFileName(int cancelled, int, int) {
  bmpFileName[kFileNameBuffer - 1] = '\0';
  if (!cancelled) {
    try {
      FullFileName(bmpFileName, bmpFileName);
      bmpFileName[kFileNameBuffer - 1] = '\0';
      // BMP whatever the name's extension.
      DrawAndSaveDrawing(kBmpFormat, bmpFileName);
    } catch (...) {
      ReportSaveFailure();
    }
  }
  _CmdEnd();
}

}  // namespace

void WINAPI JpegExportRoutine() {
  ExportDrawing(kJpegFormat);
}

void WINAPI PngExportRoutine() {
  ExportDrawing(kPngFormat);
}

void WINAPI SaveBmpCommand() {
  _ReqData(&bmpFileNameRequest);
}
