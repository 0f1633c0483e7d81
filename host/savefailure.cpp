#include "host/savefailure.h"

#include <cstdio>
#include <exception>
#include <new>

#include "Graphics/graphicsexceptions.h"
#include "host/hostinterface.h"

namespace {

// The system's reason a failure carries; empty for the library's own refusals.
std::string ReasonOf(const std::exception& failure) {
  const auto* reason = dynamic_cast<const Quorvante::SystemReason*>(&failure);
  return reason != nullptr ? reason->Reason() : std::string();
}

// "Error: " and the failure's own text, cut to fit; built without allocating, since the
// failure may be a lack of memory.
void ShowError(const char* text, const std::string& reason = std::string()) {
  char message[512];
  std::snprintf(message, sizeof message, "Error: %s", text);
  ShowSaveFailure(message, reason);
}

}  // namespace

void ShowSaveFailure(const char* message, const std::string& reason) noexcept {
  char text[1024];
  if (reason.empty()) {
    std::snprintf(text, sizeof text, "%s", message);
  } else {
    std::snprintf(text, sizeof text, "%s\n%s", message, reason.c_str());
  }
  _ErrorBox(text);
  _StatusMsg(nullptr);
}

void ReportSaveFailure() noexcept {
  try {
    throw;
  } catch (const Quorvante::GraphicsAbort&) {
    _StatusMsg("Saving cancelled");
  } catch (const std::bad_alloc&) {
    ShowError("Out of memory!");
  } catch (const std::exception& e) {
    try {
      ShowError(e.what(), ReasonOf(e));
    } catch (const std::bad_alloc&) {
      ShowError(e.what());
    }
  } catch (...) {
    ShowError("Unexpected failure");
  }
}
