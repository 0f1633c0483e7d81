// rasqet-host: a small headless CAD host for the Rasqet module on Linux. See
// standin/README.md for its use.

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <new>
#include <utility>

#include "standin/cadhost/hostoptions.h"
#include "standin/cadhost/hostplatform.h"
#include "standin/cadhost/hoststate.h"
#include "standin/cadhost/session.h"
#include "standin/drawing/sampledrawing.h"
#include "standin/dxf/dxfreader.h"

namespace rasqethost {
namespace {

std::string DescribeDrawing(const Drawing& drawing, const std::string& source) {
  int hidden = 0;
  for (const Layer& layer : drawing.layers) hidden += layer.hidden;
  return "drawing: " + source + ", " + std::to_string(drawing.entities.size()) + " entities on " +
         std::to_string(drawing.layers.size()) + " layers (" + std::to_string(hidden) + " hidden)";
}

int RunHost(int argc, char** argv) {
  HostOptions options;
  bool help = false;
  std::string error;
  if (!ParseHostOptions(argc, argv, options, help, error)) {
    std::fprintf(stderr, "rasqet-host: %s\n%s", error.c_str(), HostUsage());
    return 2;
  }
  if (help) {
    std::fputs(HostUsage(), stdout);
    return 0;
  }
  ResolveDefaultPaths(options);

  HostState host(IsTerminal(stdout));
  SetHost(&host);
  host.options = options;
  if (!options.exportCommand.path.empty()) host.console.BeQuiet();
  if (options.times) host.console.ShowTimes();
  auto fail = [](const std::string& what) {
    std::fprintf(stderr, "rasqet-host: %s\n", what.c_str());
    return 1;
  };

  host.palette = DefaultPalette();
  Drawing drawing;
  std::string source = "built-in sample";
  if (options.drawingPath.empty()) {
    drawing = SampleDrawing();
  } else {
    DxfResult read = ReadDxf(options.drawingPath, drawing);
    if (!read.ok) return fail(read.error);
    source = options.drawingPath;
    for (const auto& [kind, count] : read.skipped) {
      host.console.Line("drawing: skipped " + std::to_string(count) + " " + kind + " entities");
    }
    if (read.unknownCharacters > 0) {
      host.console.Line("text: " + std::to_string(read.unknownCharacters) +
                        " characters no font has, drawn as ?");
    }
  }
  if (options.background >= 0) drawing.background = options.background;
  host.SetDrawing(std::move(drawing));
  host.console.Line(DescribeDrawing(host.drawing, source));

  host.clipboard = SysVarRec{};
  host.clipboard.width = options.clipboardWidth;
  host.clipboard.height = options.clipboardHeight;
  if (!host.registry.Load(options.registryPath, error)) return fail(error);
  const ExportCommand& command = options.exportCommand;
  if (command.path.empty()) {
    if (!host.input.Open(options.scriptPath, error)) return fail(error);
  } else {
    std::string script;
    if (!ExportSession(command, script, error)) {
      std::fprintf(stderr, "rasqet-host: %s\n", error.c_str());
      return 2;
    }
    host.input.OpenText("--export", script);
  }
  SetBitmapPixelLimit(options.bitmapPixelLimit);
  // The file an export would replace, to tell a new one from it.
  std::error_code unknown;
  const bool existedBefore =
      !command.path.empty() && std::filesystem::exists(command.path, unknown);
  const auto writtenBefore = existedBefore ? std::filesystem::last_write_time(command.path, unknown)
                                           : std::filesystem::file_time_type();

  host.hostModule = HostModuleOffering(host.options);
  if (!StartModule(error)) return fail(error);
  RunSession();
  StopModule();

  if (!command.path.empty()) {
    // The module says why a write failed in an error box; the file is whole when there was
    // none and it was written now, whatever the host warned about on the way.
    std::error_code ignored;
    const bool written = std::filesystem::is_regular_file(command.path, ignored) &&
                         (!existedBefore ||
                          std::filesystem::last_write_time(command.path, ignored) != writtenBefore);
    if (host.console.ErrorBoxes() > 0 || !written) {
      return fail(command.path + " was not written");
    }
    std::printf("wrote %s\n", command.path.c_str());
    return 0;
  }

  if (host.console.Warnings() > 0) {
    host.console.Line(std::to_string(host.console.Warnings()) + " warnings");
    if (options.strict) return 3;
  }
  return 0;
}

}  // namespace
}  // namespace rasqethost

int main(int argc, char** argv) {
  // A drawing too large for memory, read or drawn, ends the host with a message, not an
  // abort.
  try {
    return rasqethost::RunHost(argc, argv);
  } catch (const std::bad_alloc&) {
    std::fprintf(stderr, "rasqet-host: out of memory\n");
    return 1;
  }
}
