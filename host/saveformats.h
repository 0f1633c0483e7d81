// The save formats, each one record: the file ending that chooses it, its save routine, the
// checks that refuse a picture before it is drawn, and whether it is written behind the
// drawing. Callers ask the record; nothing else tells the formats apart.
#ifndef RASQET_HOST_SAVEFORMATS_H
#define RASQET_HOST_SAVEFORMATS_H

#include <cstdint>
#include <memory>
#include <string>

#include "Graphics/drawnrows.h"
#include "Graphics/rasterimage.h"

// A file written on a thread of its own while the picture's bands are still being drawn.
class WriteBehind {
 public:
  virtual ~WriteBehind() = default;
  // Where the drawing says which rows are done.
  virtual Quorvante::DrawnRows& Rows() = 0;
  // Every row is drawn: shows the write's progress until the file is whole and reports as
  // the format's save routine does. Exceptions of the write pass on from here.
  virtual void Finish() = 0;
};

struct SaveFormat {
  // The last three letters of a file name that choose the format, in capitals.
  const char* ending;
  // Writes a finished picture, its progress on the status line; failures are thrown, as the
  // image library's exceptions, for the command to report (PNG shows its own).
  void (*save)(const Quorvante::RasterImage& image, const char* fileName);
  // The writer's limits on a picture's size: throws its refusal.
  void (*checkSize)(std::int32_t width, std::int32_t height);
  // The current settings the writer would refuse: throws its refusal. Null where none can be.
  void (*checkSettings)();
  // Starts writing fileName while image is drawn; null for a format written after the
  // drawing. Abandoned unless finished.
  std::unique_ptr<WriteBehind> (*startBehind)(const Quorvante::RasterImage& image,
                                              const char* fileName);
};

extern const SaveFormat kBmpFormat;
extern const SaveFormat kJpegFormat;
extern const SaveFormat kPngFormat;

// The format a file name's ending chooses (case aside); null for an ending none takes.
const SaveFormat* SaveFormatFor(const char* fileName);

// Why `format` would refuse to write a width x height picture to fileName with the current
// settings, found before the picture is drawn (which may take long): a target that exists and
// is no regular file, at the end of its symbolic links as the writer follows them (a pipe
// would hang the write, a device takes nothing), a chain of links too long to follow, a file
// that could not be replaced, a size the format cannot hold, a setting it refuses. The
// writer's own message; empty when the write may go ahead.
std::string SaveRefusal(const SaveFormat& format, const char* fileName, std::int32_t width,
                        std::int32_t height);

#endif
