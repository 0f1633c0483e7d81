// What the coding stages report progress to (the encoder): the percent of the pass under way.
// A report is also where a cancel takes effect: ReportProgress throws GraphicsAbort.
#ifndef QUORVANTE_JPEGPROGRESSTARGET_H
#define QUORVANTE_JPEGPROGRESSTARGET_H

#include <cstdint>

namespace Quorvante {

class JpegProgressTarget {
 public:
  // Reports percent of the pass under way; throws GraphicsAbort on cancel.
  virtual void ReportProgress(std::uint32_t percent) = 0;

 protected:
  ~JpegProgressTarget() = default;
};

}  // namespace Quorvante

#endif
