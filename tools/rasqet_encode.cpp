// rasqet-encode: the image library's front door for people and benchmarks.
// Exit 0 on success, 1 with the library's own message on an encoder error (or when memory
// runs out), 2 for a command line or input file it cannot use. Every message starts with the
// tool's name and says which option or file it concerns.
#include <cstdio>
#include <exception>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "Graphics/graphicsexceptions.h"
#include "Graphics/outputbytestream.h"
#include "tools/encodeoptions.h"
#include "tools/encodewriters.h"
#include "tools/pnmreader.h"
#include "tools/sampleraster.h"

namespace {

int Run(int argc, char** argv) {
  using namespace rasqet;
  EncodeOptions options;
  Quorvante::RasterImage image;
  // JPEG reads a file's rows as it codes them, so the picture is never held whole.
  std::unique_ptr<PnmFileRows> fileRows;
  try {
    options = ParseEncodeOptions(std::vector<std::string>(argv + 1, argv + argc));
    if (options.format == OutputFormat::kJpeg && !options.sample) {
      fileRows = PnmFileRows::Open(options.input);
    }
    if (fileRows == nullptr) image = options.sample ? MakeSampleRaster() : ReadPnm(options.input);
  } catch (const UsageError& e) {
    std::fprintf(stderr, "rasqet-encode: %s\n%s", e.what(), kEncodeUsage);
    return 2;
  } catch (const PnmError& e) {
    std::fprintf(stderr, "rasqet-encode: %s: %s\n", options.input.c_str(), e.what());
    return 2;
  }
  try {
    if (fileRows != nullptr) {
      WriteJpegRows(options, *fileRows);
    } else {
      WriteEncodedImage(options, image);
    }
  } catch (const PnmError& e) {  // the input changed while it was read
    std::fprintf(stderr, "rasqet-encode: %s: %s\n", options.input.c_str(), e.what());
    return 2;
  } catch (const OptionError& e) {
    std::fprintf(stderr, "rasqet-encode: %s\n", e.what());
    return 1;
  } catch (const Quorvante::GraphicsAbort&) {
    std::fprintf(stderr, "rasqet-encode: %s: Cancelled\n", options.output.c_str());
    return 1;
  } catch (const std::bad_alloc&) {
    throw;
  } catch (const std::exception& e) {  // GraphicsException, StreamError, AssertionFailure
    std::fprintf(stderr, "rasqet-encode: %s: %s\n", options.output.c_str(), e.what());
    // The system's reason, where it gave one, on a line of its own.
    const auto* reason = dynamic_cast<const Quorvante::SystemReason*>(&e);
    if (reason != nullptr && !reason->Reason().empty()) {
      std::fprintf(stderr, "rasqet-encode: %s\n", reason->Reason().c_str());
    }
    return 1;
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  try {
    return Run(argc, argv);
  } catch (const std::bad_alloc&) {
    std::fprintf(stderr, "rasqet-encode: out of memory\n");
    return 1;
  }
}
